// Numbers in and out of the tool: parsing the decimal text of arguments and
// input lines, and printing results exactly.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "vantro.h"

namespace vantro::tool {

// Bad arguments or input: exit status 2.
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The library gave no result: exit status 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// --- numbers -------------------------------------------------------------------
// The shortest decimal that reads back as the same float ("nan", "inf" and
// "-inf" for the others).
std::string format_float(float v);
// A q16 value as exact decimal degrees (raw / 65536 has at most 16 fraction
// digits), e.g. raw 1441920 -> "22.001953125".
std::string format_q16(q16 v);

// `what` names the argument in messages. Decimal numbers only; the whole text
// must be the number.
float parse_float(const std::string &what, const std::string &text);
int parse_int(const std::string &what, const std::string &text);
// Whether the text has the syntax parse_float and parse_q16 read (a decimal
// number, whatever its size), and the one parse_int reads.
bool is_decimal_text(const std::string &text);
bool is_integer_text(const std::string &text);
// A decimal number or two of them around "/" or ":", as parse_ratio_f reads.
bool is_ratio_text(const std::string &text);
// Degrees to q16: the decimal text times 65536, rounded to the nearest
// integer with halves away from zero, computed exactly on the digits (through
// a float the low bits of angles above 256 degrees would be lost, through a
// double the halves of long texts). -32768 and 32767.9999847412109375 are the
// ends of the range.
q16 parse_q16(const std::string &what, const std::string &text);
// "1920x1080" (also "1920X1080"); both positive.
void parse_size(const std::string &what, const std::string &text, int &width, int &height);
// A positive number or a ratio "16/9" or "16:9" (the quotient of the two
// numbers, in float or rounded to q16).
float parse_ratio_f(const std::string &what, const std::string &text);
q16 parse_ratio_x(const std::string &what, const std::string &text);

// --- results -------------------------------------------------------------------
// How results print: with `decimals` >= 0 every float and the degrees of every
// q16 value with that many decimals, else in the shortest exact form.
struct Format {
    int decimals = -1;
};

// One result: named values in a fixed order. Text output is the values
// separated by blanks, JSON output one object, CSV one row. A q16 value is two
// columns (exact degrees, then raw) and two keys in JSON (name, name_raw). A
// flag is a JSON value only.
class Record {
public:
    Record &f(const std::string &key, float v);
    Record &i(const std::string &key, long long v);
    Record &x(const std::string &key, q16 v);
    Record &s(const std::string &key, const std::string &v);
    Record &flag(const std::string &key, bool v);

    // The names and values of the text and CSV columns.
    std::vector<std::string> names() const;
    std::vector<std::string> columns(const Format &format) const;
    std::string text(const Format &format = {}) const;
    // The JSON members, without the braces.
    std::string json_members(const Format &format = {}) const;
    std::string json(const Format &format = {}) const;
    // Whether every float is a finite number.
    bool finite() const;

private:
    enum class Kind { floating, integer, fixed, text, flag };
    struct Field {
        std::string key;
        Kind kind;
        float floating;
        long long integer;  // also the raw q16 value and the flag
        std::string text;
    };
    std::vector<Field> fields_;
};

std::string json_string(const std::string &s);

}  // namespace vantro::tool
