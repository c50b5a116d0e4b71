/*
 * Turns a version number into a complete set of settings for the remote file or the overview-lens
 * file, saves such a set through the library, and works out from a file on disk which version it
 * holds. One number fixes every value, so a checker reads the number back from one field, rebuilds
 * the whole version from it and compares. Values are compared first as the library loads them,
 * then the raw file byte for byte. Both checkers return the version, or -1 with the reason in why,
 * so usable versions are not negative.
 */
#include "versions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "numbers/numeric.h"
#include "files/paths.h"
#include "ovra/config.h"
#include "support/test_support.h"

namespace vantro::robustness {

namespace {

std::string format(const char *pattern, double value)
{
    // Longer results are cut to 127 characters without any sign, so patterns must stay short.
    char text[128];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The pattern has to suit the overload: %d here, %f for the double one, because variadic arguments
// are not converted to match it.
std::string format(const char *pattern, int value)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

struct OvraDeleter {
    void operator()(vantro_ovra_context *c) const { vantro_ovra_context_delete(c); }
};

// Quarters of a degree and 64ths print exactly with six decimals.
float quarters(int n) { return static_cast<float>(n) * 0.25f; }
float sixty_fourths(int n) { return static_cast<float>(n) / 64.0f; }

// Stricter than ==: 0.0 and -0.0 differ, while a NaN equals a NaN of the same bits.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Version 7 gives pan 1.75 - 180 = -178.25, tilt -1.75, status 7 and flag 50. Pan repeats after
// 1440 versions and tilt after 360, but the status is v itself, which is what lets
// check_remote_file recover the version.
RemoteVersion remote_version(int v)
{
    return {quarters(v % 1440) - 180.0f, -quarters(v % 360), v, (v * 7 + 1) % 1000};
}

std::string remote_values_text(int v)
{
    const RemoteVersion r = remote_version(v);
    return format("center_pan = %f\n", static_cast<double>(r.center_pan)) +
           format("center_tilt = %f\n", static_cast<double>(r.center_tilt)) +
           format("calibration_status = %d\n", r.calibration_status) +
           format("auto_calibrated = %d\n", r.auto_calibrated);
}

std::string remote_section_text(int channel, int v) { return format("[channel_%d]\n", channel) + remote_values_text(v); }

// Content that a save of the saved channel has to carry over unchanged: a comment, a foreign
// section, a long line, a blank line and channel 1 at version 42. As this string is built during
// static initialization, remote_file_text must not be called from another file's static
// initializers.
const std::string foreign_head = "# remote camera, written by the installer\n"
                                 "[lens_fov]\n"
                                 "vfov = 55.5\n"
                                 "; " + std::string(150, 'x') + "\n"
                                 "\n" +
                                 remote_section_text(1, 42);
const std::string foreign_tail = "[other_component]\n"
                                 "key = value, with; punctuation = and more\n";

std::string remote_file_text(int v) { return foreign_head + remote_section_text(saved_channel, v) + foreign_tail; }

bool save_remote_channel(int channel, int v)
{
    const RemoteVersion r = remote_version(v);
    return vantro_set_remote_center(channel, r.center_pan, r.center_tilt, r.calibration_status, r.auto_calibrated) ==
           0;
}

bool save_remote(int v) { return save_remote_channel(saved_channel, v); }

// Takes the version from the stored status and expects everything else to follow from it. Status 8
// beside flag 50 is a mixture, since version 8 has flag 57.
int check_remote_file(std::string *why)
{
    std::unique_ptr<int, decltype(&std::free)> flags(vantro_get_remote_calibrated(saved_channel), &std::free);
    if (!flags) {
        *why = "the saved channel does not read";
        return -1;
    }
    const int v = flags.get()[0];
    const RemoteVersion r = remote_version(v);
    test::Context c(vantro_context_create_f());
    float pan = 0, tilt = 0;
    if (!c || vantro_get_remote_center(c.get(), saved_channel) != 0) {
        *why = "the saved channel's centre does not read";
        return -1;
    }
    vantro_get_pantilt_f(c.get(), &pan, &tilt);
    if (flags.get()[1] != r.auto_calibrated || !same_bits(pan, r.center_pan) || !same_bits(tilt, r.center_tilt)) {
        *why = "values of more than one version, calibration_status " + std::to_string(v);
        return -1;
    }
    // Matching values say nothing about the other sections, so the whole text is compared as well.
    const std::string text = test::read_file(paths::remote_config);
    if (text != remote_file_text(v)) {
        *why = "the file is not version " + std::to_string(v) + " byte for byte:\n" + text;
        return -1;
    }
    return v;
}

// Slot 0 receives v itself as its first float, which check_ovra_file reads back as pan_comp.A; a
// float holds every integer only up to 16777216. For version 7 the four slots get 7, 8, 9 and 10
// there, so swapped slots show up.
vantro_ovra_context ovra_version(int v)
{
    vantro_ovra_context c{};
    set_context_to_default(&c);
    vantro_set_ovra_angles(&c, quarters(v % 1440) - 180.0f, -quarters(v % 360));
    vantro_set_lens_characteristics(&c, sixty_fourths(v % 64), sixty_fourths((v + 1) % 64),
                                    sixty_fourths((v + 2) % 64), sixty_fourths((v + 3) % 64),
                                    90.0f + quarters(v % 40));
    for (unsigned i = 0; i < 4; ++i) {
        const int n = static_cast<int>(i);
        vantro_set_ovra_compensator(&c, i, (v + n) % 3, i == 0 ? static_cast<float>(v) : static_cast<float>(v % 1000 + n),
                                    -static_cast<float>(v % 500) * 0.5f, quarters(n), static_cast<float>(v % 7));
    }
    return c;
}

std::string ovra_file_text(int v)
{
    const vantro_ovra_context c = ovra_version(v);
    char *text = nullptr;
    std::size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    if (out == nullptr)
        return "";
    // The order of these calls is the order of groups in the expected file, and the byte
    // comparison depends on it.
    save_common_group(&c, out);
    save_lens_group(&c, out);
    save_compensator(&c.pan_comp, "pan_comp", out);
    save_compensator(&c.tilt_comp, "tilt_comp", out);
    save_compensator(&c.x_comp, "x_comp", out);
    save_compensator(&c.y_comp, "y_comp", out);
    // The stream must be closed before text and size are used: only a flush or close brings them
    // up to date. The buffer then belongs to this function, which frees it after copying.
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

bool save_ovra(int v)
{
    const vantro_ovra_context c = ovra_version(v);
    return vantro_ovra_context_save(&c) == 0;
}

namespace {

template <class Record>
bool same_field(const Record &a, const Record &b, const files::KeyField<Record> &k)
{
    // Float keys are compared by bits, so a lost minus sign on zero counts as a difference.
    return k.is_int() ? a.*k.whole == b.*k.whole : same_bits(a.*k.real, b.*k.real);
}

// Every field: the file's through the key tables, so that a key added there
// is compared too, then the two kept only in memory.
bool same_context(const vantro_ovra_context &a, const vantro_ovra_context &b)
{
    for (const ovra::OverviewKey &k : ovra::overview_keys)
        if (!same_field(a, b, k.field))
            return false;
    for (const ovra::CompensatorSlot &slot : ovra::compensators)
        for (const files::KeyField<ovra_compensator> &k : ovra::compensator_keys)
            if (!same_field(a.*slot.field, b.*slot.field, k))
                return false;
    return a.rotation == b.rotation && a.mirror == b.mirror;
}

// A header per group and a line per key.
constexpr std::size_t ovra_file_lines =
    2 + std::size(ovra::overview_keys) + ovra::compensator_count * (1 + std::size(ovra::compensator_keys));

}  // namespace

// Separates a missing file, one that does not load, one with mixed fields and one whose text
// differs, each with its own message.
int check_ovra_file(std::string *why)
{
    if (!test::file_exists(paths::ovra_config)) {
        *why = "no overview-lens file";
        return -1;
    }
    std::unique_ptr<vantro_ovra_context, OvraDeleter> c(vantro_ovra_context_create());
    if (!c) {
        *why = "the overview-lens file does not load";
        return -1;
    }
    // Any float a torn file may hold, converted as the camera converts it.
    const int v = to_int_saturating(c->pan_comp.A);
    if (!same_context(*c, ovra_version(v))) {
        *why = "fields of more than one version, pan_comp.A " + std::to_string(v);
        return -1;
    }
    const std::string text = test::read_file(paths::ovra_config);
    std::size_t lines = 0;
    for (char ch : text)
        lines += ch == '\n';
    // The line count is tested first, which also keeps back() from running on an empty text: that
    // has 0 lines and at least 2 are expected.
    if (lines != ovra_file_lines || text.back() != '\n' || text != ovra_file_text(v)) {
        *why = "the file is not the " + std::to_string(ovra_file_lines) + " lines of version " + std::to_string(v) + ":\n" + text;
        return -1;
    }
    return v;
}

}  // namespace vantro::robustness
