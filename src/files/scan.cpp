/*
 * Turns text into numbers in place, returning where each number ended so that conversions can be
 * chained. convert_int feeds an IntScan one character at a time; the compound forms run a first
 * conversion, then comma_then_int for each further field, and return how many fields converted.
 * Fields converted before a failure stay written.
 */
#include "files/scan.h"

#include <climits>
#include <cstdio>

namespace vantro::files {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The comma of a compound form, then one "%d" after it: past the number, or
// null when either is missing.
const char *comma_then_int(const char *p, int *out)
{
    if (*p != ',')
        return nullptr;
    return convert_int(p + 1, out);
}

}  // namespace

bool IntScan::take(char c)
{
    switch (stage_) {
    case Stage::blanks:
        if (is_scanf_space(c))
            return true;
        if (c == '+' || c == '-') {
            negative_ = c == '-';
            stage_ = Stage::after_sign;
            return true;
        }
        break;
    case Stage::after_sign:
    case Stage::digits:
        break;
    case Stage::ended:
        return false;
    }
    // No blank or second sign may follow a sign: "- 5" ends at the blank with no digit read, so
    // nothing converts.
    if (!is_digit(c)) {
        stage_ = Stage::ended;
        return false;
    }
    stage_ = Stage::digits;
    digits_ = true;
    // The negative limit is one larger because int reaches down to -2147483648. The product is
    // formed in 64 bits so that it cannot wrap before the comparison: 214748364 followed by 9
    // gives 2147483649, kept as 2147483647, or as 2147483648 after a minus.
    const uint32_t limit = negative_ ? 2147483648u : 2147483647u;
    if (magnitude_ < limit) {
        const uint64_t grown = uint64_t{magnitude_} * 10 + static_cast<uint32_t>(c - '0');
        magnitude_ = grown < limit ? static_cast<uint32_t>(grown) : limit;
    }
    return true;
}

int IntScan::value() const
{
    if (!negative_)
        return static_cast<int>(magnitude_);
    // -2147483648 has no positive int to negate.
    return magnitude_ == 2147483648u ? INT_MIN : -static_cast<int>(magnitude_);
}

const char *convert_int(const char *text, int *out)
{
    IntScan scan;
    const char *p = text;
    while (scan.take(*p))  // the terminating NUL ends it too
        ++p;
    if (!scan.converted())
        return nullptr;
    *out = scan.value();
    return p;
}

const char *convert_float(const char *text, float *out)
{
    int used = 0;
    // "%n" is not counted in sscanf's result, so 1 means the number converted and used holds its
    // length, leading blanks included.
    if (std::sscanf(text, "%f%n", out, &used) != 1)
        return nullptr;
    return text + used;
}

int scan_int_pair(const char *text, int *first, int *second)
{
    const char *p = convert_int(text, first);
    if (p == nullptr)
        return 0;
    return comma_then_int(p, second) == nullptr ? 1 : 2;
}

int scan_float_int_pair(const char *text, float *real, int *first, int *second)
{
    const char *p = convert_float(text, real);
    if (p == nullptr)
        return 0;
    if ((p = comma_then_int(p, first)) == nullptr)
        return 1;
    return comma_then_int(p, second) == nullptr ? 2 : 3;
}

}  // namespace vantro::files
