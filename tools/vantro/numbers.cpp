// Reading and printing numbers, and result records.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "numbers.h"

namespace vantro::tool {

namespace {

// Decimal syntax only: [+-]digits[.digits][(e|E)[+-]digits], at least one
// digit in the mantissa. strtof alone would also take hex, "inf" and "nan".
bool is_decimal(const std::string &t)
{
    size_t i = 0, n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." and "+"
    // do not.
    size_t digits = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9')
        ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        // An exponent mark needs at least one digit after it: "1e" and "1e+" are refused.
        size_t exp_digits = 0;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i, ++exp_digits;
        if (exp_digits == 0)
            return false;
    }
    // Anything left over, such as a trailing blank, a unit or a second point, makes the text
    // invalid.
    return i == n;
}

std::string quoted(const std::string &t) { return "'" + t + "'"; }

}  // namespace

// Gives the shortest text that reads back as the same float, so 0.1f prints as "0.1" rather than
// its longer exact value. Infinities come out as "inf" and "-inf".
std::string format_float(float v)
{
    // Handled apart so that the sign or payload of a NaN never shows in the output.
    if (std::isnan(v))
        return "nan";
    char buf[64];
    // to_chars writes no terminating null, so the string must be built up to r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Prints the exact value, without rounding. Raw -98304 has magnitude 98304: the upper part is 1,
// the lower 32768 x 152587890625 = 5000000000000000, and without its trailing zeros that gives
// "-1.5".
std::string format_q16(q16 v)
{
    // Widened before negating, since the magnitude of the lowest q16, 2147483648, does not fit 32
    // bits.
    int64_t raw = v;
    bool negative = raw < 0;
    uint64_t m = static_cast<uint64_t>(negative ? -raw : raw);
    std::string s = (negative ? "-" : "") + std::to_string(m >> 16);
    // 1/65536 = 5^16 / 10^16, so the fraction has 16 exact decimal digits.
    uint64_t frac = (m & 0xFFFFu) * 152587890625ull;
    if (frac != 0) {
        char buf[24];
        // Padding to 16 digits keeps the zeros after the point: raw 1 must give
        // 0.0000152587890625.
        std::snprintf(buf, sizeof buf, "%016llu", static_cast<unsigned long long>(frac));
        std::string digits(buf);
        // A nonzero fraction has at least one digit other than 0, so the search always finds a
        // place to cut.
        digits.erase(digits.find_last_not_of('0') + 1);
        s += "." + digits;
    }
    return s;
}

float parse_float(const std::string &what, const std::string &text)
{
    if (!is_decimal(text))
        throw BadInput(what + ": " + quoted(text) + " is not a number");
    errno = 0;
    float v = std::strtof(text.c_str(), nullptr);
    // is_decimal has already refused "inf" as text, so an infinity here means overflow, as for
    // "1e39". Values too small for a float are accepted, as 0 or a subnormal.
    if (std::isinf(v))
        throw BadInput(what + ": " + quoted(text) + " is out of the float range");
    return v;
}

bool is_decimal_text(const std::string &text) { return is_decimal(text); }

// A sign alone or an empty text is refused because `digits` starts false when nothing follows the
// sign. "5.0" and "1e3" are not integers here either.
bool is_integer_text(const std::string &text)
{
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    bool digits = i < text.size();
    for (size_t k = i; k < text.size(); ++k)
        digits = digits && text[k] >= '0' && text[k] <= '9';
    return digits;
}

int parse_int(const std::string &what, const std::string &text)
{
    if (!is_integer_text(text))
        throw BadInput(what + ": " + quoted(text) + " is not an integer");
    // strtoll sets errno on overflow but never clears it, so an older ERANGE would otherwise
    // reject a good number.
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        throw BadInput(what + ": " + quoted(text) + " is out of the int range");
    return static_cast<int>(v);
}

namespace {

// The digits of a decimal text with the decimal exponent that makes them its
// magnitude: "12.5e1" is 125 x 10^0.
struct Decimal {
    bool negative = false;
    std::string digits;
    long exponent = 0;
};

// Expects text that is_decimal accepted; it indexes without further checks. "-0.05e2" collects the
// digits "005" with exponent -2, the e2 brings that to 0, and dropping the leading zeros leaves
// "5", so the value is -5.
Decimal decompose(const std::string &t)
{
    Decimal d;
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-')
        d.negative = t[i++] == '-';
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        d.digits += t[i];
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, --d.exponent)
            d.digits += t[i];
    if (i < t.size()) {  // the exponent; beyond a million it means the same as a million
        long e = 0;
        bool minus = t[++i] == '-';
        if (t[i] == '+' || t[i] == '-')
            ++i;
        // Capping at each step keeps e from overflowing, however many digits the exponent has.
        for (; i < t.size(); ++i)
            e = std::min(e * 10 + (t[i] - '0'), 1000000L);
        d.exponent += minus ? -e : e;
    }
    // For a zero, whatever its length, this removes all digits; parse_q16 relies on empty digits
    // meaning 0.
    d.digits.erase(0, std::min(d.digits.find_first_not_of('0'), d.digits.size()));
    return d;
}

}  // namespace

// Converts on the decimal digits, without passing through a float, and rounds to the nearest step
// with halves away from zero. "1.5" splits into integer "1" and fraction "5"; 5 x 65536 = 327680
// leaves digit 0 and carry 32768, so the result is 65536 + 32768 = 98304.
q16 parse_q16(const std::string &what, const std::string &text)
{
    if (!is_decimal(text))
        throw BadInput(what + ": " + quoted(text) + " is not a number");
    const Decimal d = decompose(text);
    // How many digits stand before the point: 2 for "12.5". A negative count is the number of
    // zeros between the point and the first digit: -2 for "0.001".
    const long integer_digits = static_cast<long>(d.digits.size()) + d.exponent;
    if (d.digits.empty() || integer_digits < -6)  // below 10^-6: less than half a step
        return 0;
    // Leading zeros are gone, so six digits mean at least 100000. This also bounds the padding
    // below and keeps stoull from overflowing.
    if (integer_digits > 5)
        throw BadInput(what + ": " + quoted(text) + " is outside the q16 range (-32768 to 32767.99998)");
    std::string integer = integer_digits > 0 ? d.digits.substr(0, integer_digits) : "0";
    // Pads with the zeros a positive exponent implies: "12e2" has four integer digits, so "12"
    // becomes "1200".
    integer.resize(std::max<long>(integer_digits, 1), '0');
    std::string fraction = integer_digits >= 0 ? d.digits.substr(std::min<size_t>(integer_digits, d.digits.size()))
                                               : std::string(-integer_digits, '0') + d.digits;
    // fraction x 65536, digit by digit from the last: the carry out is its
    // integer part, the digits left are what remains below one step.
    unsigned carry = 0;
    for (size_t k = fraction.size(); k-- > 0;) {
        // The carry stays at 65535 or less, since (9 x 65536 + 65535) / 10 is 65535, so v cannot
        // overflow.
        unsigned v = static_cast<unsigned>(fraction[k] - '0') * 65536u + carry;
        fraction[k] = static_cast<char>('0' + v % 10);
        carry = v / 10;
    }
    // The first digit left is the first decimal of the remainder, so 5 or more rounds up. That may
    // reach the next integer: "0.999999" gives carry 65535, plus 1 is 65536, exactly 1.
    uint64_t scaled = std::stoull(integer) * 65536u + carry + (!fraction.empty() && fraction[0] >= '5');
    // Checked after rounding, with one step more on the negative side: "-32768" passes, while
    // "32768" and "32767.999995" do not.
    if (scaled > (d.negative ? 2147483648u : 2147483647u))
        throw BadInput(what + ": " + quoted(text) + " is outside the q16 range (-32768 to 32767.99998)");
    return static_cast<q16>(d.negative ? -static_cast<int64_t>(scaled) : static_cast<int64_t>(scaled));
}

// Splits at the first x of either case. A second x stays in the height text, where parse_int
// refuses it, as it does an empty side like "1920x". The outputs are assigned before the check for
// positive values, so ignore them after a throw.
void parse_size(const std::string &what, const std::string &text, int &width, int &height)
{
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        throw BadInput(what + ": " + quoted(text) + " is not a size WIDTHxHEIGHT, e.g. 1920x1080");
    width = parse_int(what + " width", text.substr(0, x));
    height = parse_int(what + " height", text.substr(x + 1));
    if (width <= 0 || height <= 0)
        throw BadInput(what + ": " + quoted(text) + ": width and height must be positive");
}

namespace {

// Cuts at the first "/" or ":" and leaves a and b alone when there is none. "1/2/3" gives "1" and
// "2/3", which the callers then refuse as a number.
bool split_ratio(const std::string &text, std::string &a, std::string &b)
{
    size_t p = text.find_first_of("/:");
    if (p == std::string::npos)
        return false;
    a = text.substr(0, p);
    b = text.substr(p + 1);
    return true;
}

}  // namespace

// Checks the syntax only: "1/0" passes here and is refused by the parse functions.
bool is_ratio_text(const std::string &text)
{
    std::string a, b;
    if (!split_ratio(text, a, b))
        return is_decimal(text);
    return is_decimal(a) && is_decimal(b);
}

float parse_ratio_f(const std::string &what, const std::string &text)
{
    std::string a, b;
    if (!split_ratio(text, a, b))
        return parse_float(what, text);
    float den = parse_float(what, b);
    // Tested after conversion, so a denominator too small for a float, such as 1e-60, counts as
    // zero too.
    if (den == 0.0f)
        throw BadInput(what + ": " + quoted(text) + " divides by zero");
    return parse_float(what, a) / den;
}

// A plain number takes the exact path of parse_q16; only a ratio goes through double. "16/9" gives
// 1.777... x 65536 = 116508.44, rounded to 116508.
q16 parse_ratio_x(const std::string &what, const std::string &text)
{
    std::string a, b;
    if (!split_ratio(text, a, b))
        return parse_q16(what, text);
    // strtod would also take hex, "inf" and "nan", so the syntax is checked before it is called.
    if (!is_decimal(a) || !is_decimal(b))
        throw BadInput(what + ": " + quoted(text) + " is not a number or a ratio like 16/9");
    double den = std::strtod(b.c_str(), nullptr);
    if (den == 0.0)
        throw BadInput(what + ": " + quoted(text) + " divides by zero");
    double scaled = std::round(std::strtod(a.c_str(), nullptr) / den * 65536.0);
    // Written as a negated range so that a NaN, as from "1e999/1e999", is refused as well; the
    // cast below would be undefined for it.
    if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0))
        throw BadInput(what + ": " + quoted(text) + " is outside the q16 range");
    return static_cast<q16>(scaled);
}

std::string json_string(const std::string &s)
{
    std::string o = "\"";
    for (char c : s) {
        switch (c) {
        case '"': o += "\\\""; break;
        case '\\': o += "\\\\"; break;
        case '\n': o += "\\n"; break;
        case '\t': o += "\\t"; break;
        default:
            // The cast keeps bytes from 0x80 up, which are negative where char is signed, from
            // being taken for control characters; UTF-8 text passes unchanged.
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                o += buf;
            } else {
                o += c;
            }
        }
    }
    return o + "\"";
}

namespace {

std::string fixed_decimals(double v, int decimals)
{
    // Holds 511 characters and longer results are cut; the largest float needs 39 digits before
    // the point.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

// Like the other adders, appends a field and returns the record for chaining. The order of the
// calls is the order of the output, and a repeated key is not merged.
Record &Record::f(const std::string &key, float v)
{
    fields_.push_back({key, Kind::floating, v, 0, {}});
    return *this;
}

Record &Record::i(const std::string &key, long long v)
{
    fields_.push_back({key, Kind::integer, 0, v, {}});
    return *this;
}

// Keeps the raw q16 in the integer member; the output later derives both the value and the "_raw"
// column from it.
Record &Record::x(const std::string &key, q16 v)
{
    fields_.push_back({key, Kind::fixed, 0, v, {}});
    return *this;
}

Record &Record::s(const std::string &key, const std::string &v)
{
    fields_.push_back({key, Kind::text, 0, 0, v});
    return *this;
}

// Kept as 0 or 1 in the integer member. Flags appear only in the JSON form, not among names or
// columns.
Record &Record::flag(const std::string &key, bool v)
{
    fields_.push_back({key, Kind::flag, 0, v, {}});
    return *this;
}

// Must match columns() one for one: a flag gives no name and a q16 field gives two, such as "pan"
// and "pan_raw".
std::vector<std::string> Record::names() const
{
    std::vector<std::string> n;
    for (const auto &f : fields_) {
        if (f.kind == Kind::flag)
            continue;
        n.push_back(f.key);
        if (f.kind == Kind::fixed)
            n.push_back(f.key + "_raw");
    }
    return n;
}

// Negative decimals select the shortest float and the exact q16 text; otherwise that many decimals
// are printed. Raw 98304 with 2 decimals gives "1.50" and "98304", the raw column staying an
// integer.
std::vector<std::string> Record::columns(const Format &format) const
{
    std::vector<std::string> c;
    for (const auto &f : fields_) {
        switch (f.kind) {
        case Kind::floating:
            c.push_back(format.decimals < 0 || !std::isfinite(f.floating) ? format_float(f.floating)
                                                                          : fixed_decimals(f.floating, format.decimals));
            break;
        case Kind::integer: c.push_back(std::to_string(f.integer)); break;
        case Kind::fixed:
            c.push_back(format.decimals < 0 ? format_q16(static_cast<q16>(f.integer))
                                            : fixed_decimals(static_cast<double>(f.integer) / 65536.0, format.decimals));
            c.push_back(std::to_string(f.integer));
            break;
        case Kind::text: c.push_back(f.text); break;
        case Kind::flag: break;
        }
    }
    return c;
}

std::string Record::text(const Format &format) const
{
    std::string o;
    for (const auto &c : columns(format))
        o += (o.empty() ? "" : " ") + c;
    return o;
}

// Walks the fields and the texts from columns() side by side, so `column` must advance by exactly
// what each kind produced there.
std::string Record::json_members(const Format &format) const
{
    const std::vector<std::string> values = columns(format);
    std::string o;
    size_t column = 0;
    auto member = [&o](const std::string &key, const std::string &value) {
        o += (o.empty() ? "" : ", ") + json_string(key) + ": " + value;
    };
    for (const auto &f : fields_) {
        switch (f.kind) {
        // JSON has no NaN or infinity, so null takes their place.
        case Kind::floating: member(f.key, std::isfinite(f.floating) ? values[column] : "null"); break;
        case Kind::integer: member(f.key, values[column]); break;
        case Kind::fixed:
            member(f.key, values[column]);
            // The extra step passes the value's column to reach the raw one; the increment after
            // the switch then passes that.
            member(f.key + "_raw", values[++column]);
            break;
        case Kind::text: member(f.key, json_string(f.text)); break;
        // A flag has no column, so `continue` skips the increment; a `break` would shift every
        // later value by one.
        case Kind::flag: member(f.key, f.integer ? "true" : "false"); continue;
        }
        ++column;
    }
    return o;
}

std::string Record::json(const Format &format) const { return "{" + json_members(format) + "}"; }

// Only floating fields can fail this; a record without any counts as finite.
bool Record::finite() const
{
    for (const auto &f : fields_)
        if (f.kind == Kind::floating && !std::isfinite(f.floating))
            return false;
    return true;
}

}  // namespace vantro::tool
