// The remote-camera file rewrite on arbitrary old files. The new file must be
// exactly the old one with this channel's section rewritten: its header kept,
// its old lines replaced by the four value lines (or the section appended),
// and every other line byte for byte where it was. The model below follows
// the rewrite's rules on whole lines (a header starts with '[' and ends with
// ']' before its newline, whatever its length; this channel's header is one
// "[channel_%d]" reads as the channel), independently of the library's
// rewrite; only the "%d" conversion is the library's, the one rule every
// target reads numbers with. Reading the channel back must give the new
// values whenever no other header could shadow the section.
// fuzz: filesystem
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "context/context.h"
#include "files/paths.h"
#include "files/scan.h"
#include "fuzz_support.h"
#include "remote/store.h"
#include "vantro.h"

namespace {

std::string values_text(float pan, float tilt, int status, int automatic)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "center_pan = %f\ncenter_tilt = %f\ncalibration_status = %d\nauto_calibrated = %d\n",
                  static_cast<double>(pan), static_cast<double>(tilt), status, automatic);
    return buf;
}

std::string expected_rewrite(const std::string &old, bool had_file, int channel, const std::string &values)
{
    char header[64];
    std::snprintf(header, sizeof header, "[channel_%d]\n", channel);
    if (!had_file)
        return header + values;
    std::string out;
    bool written = false, skipping = false;
    size_t at = 0;
    static const std::string prefix = "[channel_";
    while (at < old.size()) {
        const size_t newline = old.find('\n', at);
        const size_t end = newline == std::string::npos ? old.size() : newline + 1;
        const std::string line = old.substr(at, end - at);
        at = end;
        const bool is_header =
            line.size() >= 2 && line[0] == '[' && line.compare(line.size() - 2, 2, "]\n") == 0;
        int n;
        if (is_header && line.compare(0, prefix.size(), prefix) == 0 &&
            vantro::files::scan_int(line.c_str() + prefix.size(), &n) && n == channel) {
            out += line + values;
            written = skipping = true;
        } else if (is_header) {
            out += line;
            skipping = false;
        } else if (!skipping) {
            out += line;
        }
    }
    if (!written) {
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        out += header + values;
    }
    return out;
}

int pick_channel(FuzzedDataProvider &in)
{
    static const int channels[] = {0, 1, 2, -1, 999999, -99999, 1000000, INT32_MIN};
    if (in.ConsumeBool())
        return channels[in.ConsumeIntegralInRange<size_t>(0, std::size(channels) - 1)];
    return in.ConsumeIntegral<int>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        vantro::fuzz::make_dirs(vantro::fuzz::rooted("/etc/vantro"));
        return true;
    }();
    (void)ready;
    const std::string file = vantro::paths::remote_config;

    FuzzedDataProvider in(data, size);
    int channel = pick_channel(in);
    float pan = in.ConsumeFloatingPoint<float>();
    float tilt = in.ConsumeFloatingPoint<float>();
    int status = in.ConsumeIntegral<int>();
    int automatic = in.ConsumeIntegral<int>();
    bool had_file = in.ConsumeBool();
    // A camera to aim the channel from afterwards.
    const bool float_mode = in.ConsumeBool();
    const float hfov = in.ConsumeFloatingPoint<float>();
    const float vfov = in.ConsumeFloatingPoint<float>();
    const int width = in.ConsumeIntegral<int>(), height = in.ConsumeIntegral<int>();
    const int rotation = in.ConsumeBool() ? 180 : in.ConsumeIntegral<int>();
    const q16 aim_pan = in.ConsumeIntegral<q16>(), aim_tilt = in.ConsumeIntegral<q16>();
    std::string old = in.ConsumeRemainingBytesAsString();
    // Lines are text: a NUL inside one is outside what a line model can say.
    for (char &c : old)
        if (c == '\0')
            c = '?';

    vantro::fuzz::remove_file(vantro::paths::remote_config_new);
    if (had_file)
        vantro::fuzz::write_file(file, old);
    else
        vantro::fuzz::remove_file(file);

    if (vantro_set_remote_center(channel, pan, tilt, status, automatic) != 0)
        std::abort();
    const std::string values = values_text(pan, tilt, status, automatic);
    if (vantro::fuzz::read_file(file) != expected_rewrite(old, had_file, channel, values))
        std::abort();

    // Without any other group line, the section the writer produced is the
    // only one the reader can see, so it must read back as written.
    if (old.find('[') == std::string::npos && channel >= -99999 && channel <= 999999 && pan == pan && tilt == tilt) {
        float rp, rt;
        int rs, ra;
        if (vantro::remote::load_channel_group(channel, &rp, &rt, &rs, &ra) != 1)
            std::abort();
        char a[64], b[64];
        std::snprintf(a, sizeof a, "%f %f", static_cast<double>(pan), static_cast<double>(tilt));
        std::snprintf(b, sizeof b, "%f %f", static_cast<double>(rp), static_cast<double>(rt));
        if (std::string(a) != b || rs != status || ra != automatic)
            std::abort();
    }

    // The search runs on whatever the channel now holds and whatever the
    // camera is; it may fail, but it must leave the rotation as it was.
    vantro_context *c = vantro::context::create(float_mode, vantro::context::Calibration::skip);
    if (!c)
        return 0;
    vantro_set_horiz_fov_f(c, hfov);
    vantro_set_vert_fov_f(c, vfov);
    vantro_set_pic_dim(c, width, height);
    vantro_set_pic_rot(c, rotation);
    int px = 0, py = 0;
    int r = vantro_remote_to_pixel(c, &px, &py, aim_pan, aim_tilt, channel);
    if ((r != 0 && r != -1) || c->pic_rot != rotation)
        std::abort();
    vantro::context::destroy(c);
    return 0;
}
