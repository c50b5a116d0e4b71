// The scanf conversions the configuration and calibration files are read
// with: "%d", "%f", and the compound forms "%d,%d" and "%f,%d,%d".
//
// "%d" is written out rather than left to the C library. A number beyond the
// int range saturates at the nearest limit, as it does on the camera's 32-bit
// C library (there "%d" reads a long, which is int-sized); a 64-bit C library
// keeps the low 32 bits of its 64-bit long instead ("4294967298" would read
// as 2), and the standard leaves it undefined. Written out, a file reads the
// same on every target. "%f" stays the C library's: its result does not
// depend on the width of long.
//
// Each conversion skips leading white space, takes an optional sign, and
// ends at the first character that cannot continue the number; what follows
// is the caller's. A text with no number where one is due fails that
// conversion and leaves its variable as it was.
#pragma once

#include <cstdint>

namespace vantro::files {

// The white space scanf skips in the C locale.
inline bool is_scanf_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// "%d" fed one character at a time, for text that does not sit in one
// buffer (a line read in pieces).
class IntScan {
  public:
    // Takes the next character. Returns false when the character is not part
    // of the conversion: the conversion ended before it, and every later
    // character is refused too.
    bool take(char c);
    // Whether at least one digit was read, that is whether "%d" converted.
    bool converted() const { return digits_; }
    // The number, saturated at the int limits; 0 when nothing converted.
    int value() const;

  private:
    enum class Stage : unsigned char { blanks, after_sign, digits, ended };
    Stage stage_ = Stage::blanks;
    bool negative_ = false;
    bool digits_ = false;
    // Stops growing at the magnitude of the limit of its sign.
    uint32_t magnitude_ = 0;
};

// One "%d" conversion at text: where it ended, or null when no number
// converts (then *out is left as it was).
const char *convert_int(const char *text, int *out);

// One "%f" conversion at text, the same way.
const char *convert_float(const char *text, float *out);

// sscanf(text, "%d", out) == 1.
inline bool scan_int(const char *text, int *out) { return convert_int(text, out) != nullptr; }

// sscanf(text, "%f", out) == 1.
inline bool scan_float(const char *text, float *out) { return convert_float(text, out) != nullptr; }

// sscanf(text, "%d,%d", first, second): the number of conversions, 0 to 2.
// The comma must follow the first number directly; blanks after it are
// skipped by the second conversion.
int scan_int_pair(const char *text, int *first, int *second);

// sscanf(text, "%f,%d,%d", real, first, second): the number of
// conversions, 0 to 3, with the same comma rule.
int scan_float_int_pair(const char *text, float *real, int *first, int *second);

}  // namespace vantro::files
