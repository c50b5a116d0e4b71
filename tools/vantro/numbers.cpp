// Reading and printing numbers, and result records.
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
        size_t exp_digits = 0;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i, ++exp_digits;
        if (exp_digits == 0)
            return false;
    }
    return i == n;
}

std::string quoted(const std::string &t) { return "'" + t + "'"; }

}  // namespace

std::string format_float(float v)
{
    if (std::isnan(v))
        return "nan";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string format_q16(q16 v)
{
    int64_t raw = v;
    bool negative = raw < 0;
    uint64_t m = static_cast<uint64_t>(negative ? -raw : raw);
    std::string s = (negative ? "-" : "") + std::to_string(m >> 16);
    // 1/65536 = 5^16 / 10^16, so the fraction has 16 exact decimal digits.
    uint64_t frac = (m & 0xFFFFu) * 152587890625ull;
    if (frac != 0) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%016llu", static_cast<unsigned long long>(frac));
        std::string digits(buf);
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
    if (std::isinf(v))
        throw BadInput(what + ": " + quoted(text) + " is out of the float range");
    return v;
}

int parse_int(const std::string &what, const std::string &text)
{
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    bool digits = i < text.size();
    for (size_t k = i; k < text.size(); ++k)
        digits = digits && text[k] >= '0' && text[k] <= '9';
    if (!digits)
        throw BadInput(what + ": " + quoted(text) + " is not an integer");
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        throw BadInput(what + ": " + quoted(text) + " is out of the int range");
    return static_cast<int>(v);
}

q16 parse_q16(const std::string &what, const std::string &text)
{
    if (!is_decimal(text))
        throw BadInput(what + ": " + quoted(text) + " is not a number");
    double scaled = std::round(std::strtod(text.c_str(), nullptr) * 65536.0);
    if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0))
        throw BadInput(what + ": " + quoted(text) + " is outside the q16 range (-32768 to 32767.99998)");
    return static_cast<q16>(scaled);
}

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

float parse_ratio_f(const std::string &what, const std::string &text)
{
    std::string a, b;
    if (!split_ratio(text, a, b))
        return parse_float(what, text);
    float den = parse_float(what, b);
    if (den == 0.0f)
        throw BadInput(what + ": " + quoted(text) + " divides by zero");
    return parse_float(what, a) / den;
}

q16 parse_ratio_x(const std::string &what, const std::string &text)
{
    std::string a, b;
    if (!split_ratio(text, a, b))
        return parse_q16(what, text);
    if (!is_decimal(a) || !is_decimal(b))
        throw BadInput(what + ": " + quoted(text) + " is not a number or a ratio like 16/9");
    double den = std::strtod(b.c_str(), nullptr);
    if (den == 0.0)
        throw BadInput(what + ": " + quoted(text) + " divides by zero");
    double scaled = std::round(std::strtod(a.c_str(), nullptr) / den * 65536.0);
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

Record &Record::f(const std::string &key, float v)
{
    std::string t = format_float(v);
    fields_.push_back({key, t, std::isfinite(v) ? t : "null"});
    return *this;
}

Record &Record::i(const std::string &key, long long v)
{
    fields_.push_back({key, std::to_string(v), std::to_string(v)});
    return *this;
}

Record &Record::x(const std::string &key, q16 v)
{
    std::string d = format_q16(v);
    fields_.push_back({key, d, d});
    fields_.push_back({key + "_raw", std::to_string(v), std::to_string(v)});
    return *this;
}

Record &Record::s(const std::string &key, const std::string &v)
{
    fields_.push_back({key, v, json_string(v)});
    return *this;
}

std::string Record::text() const
{
    std::string o;
    for (const auto &f : fields_)
        o += (o.empty() ? "" : " ") + f.text;
    return o;
}

std::string Record::json() const
{
    std::string o = "{";
    for (const auto &f : fields_)
        o += (o.size() > 1 ? ", " : "") + json_string(f.key) + ": " + f.json;
    return o + "}";
}

}  // namespace vantro::tool
