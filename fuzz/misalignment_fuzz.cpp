// The misalignment calibration on arbitrary texts: as a whole calibration file
// read at context creation, and as the two offset texts handed to
// vantro_set_misalignment_data. Whatever the texts, the context stays
// consistent (a table of mo_count entries, or none) and every lookup and
// compensation runs on it.
// fuzz: filesystem
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "context/context.h"
#include "files/paths.h"
#include "fuzz_support.h"
#include "vantro.h"

namespace {

char *owned(const std::string &s)
{
    char *p = static_cast<char *>(std::malloc(s.size() + 1));
    if (!p)
        std::abort();
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

void check_and_use(vantro_context *c, FuzzedDataProvider &in)
{
    if (c->mo_count < 0 || (c->mo_count > 0 && c->mo_table == nullptr))
        std::abort();
    float fa, fb;
    q16 xa, xb;
    for (int i = 0; i < 3; ++i) {
        float zoom = in.ConsumeFloatingPoint<float>();
        float tilt = in.ConsumeFloatingPoint<float>();
        vantro_get_misalignment_offset_f(c, zoom, tilt, &fa, &fb);
        vantro_compensate_misalignment_offset_f(c, zoom, in.ConsumeIntegral<int>(), in.ConsumeFloatingPoint<float>(),
                                                tilt, &fa, &fb);
        q16 xz = in.ConsumeIntegral<q16>();
        q16 xt = in.ConsumeIntegral<q16>();
        vantro_get_misalignment_offset(c, xz, xt, &xa, &xb);
        vantro_compensate_misalignment_offset(c, xz, in.ConsumeIntegral<int>(), in.ConsumeIntegral<q16>(), xt, &xa, &xb);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string file = [] {
        vantro::fuzz::make_dirs(vantro::fuzz::rooted("/var/run/ptz"));
        return std::string(vantro::paths::misalignment_data);
    }();
    FuzzedDataProvider in(data, size);
    bool float_mode = in.ConsumeBool();

    if (in.ConsumeBool()) {
        // A whole calibration file, read when the context is made.
        vantro::fuzz::write_file(file, in.ConsumeRandomLengthString(2048));
        vantro_context *c = vantro::context::create(float_mode, vantro::context::Calibration::load);
        if (!c)
            return 0;
        if (c->mo_status != 1 && c->mo_status != 2)
            std::abort();
        check_and_use(c, in);
        vantro::context::destroy(c);
        vantro::fuzz::take_log_count();
        return 0;
    }

    // The two texts straight into the table builder.
    vantro::fuzz::remove_file(file);
    vantro_context *c = vantro::context::create(float_mode, vantro::context::Calibration::skip);
    if (!c)
        return 0;
    c->pan_rotation_steps = in.ConsumeIntegral<uint32_t>();
    c->tilt_rotation_steps = in.ConsumeIntegral<uint32_t>();
    c->mo_status = 1;
    c->opt_offset = owned(in.ConsumeRandomLengthString(1024));
    c->mech_offset = in.ConsumeBool() ? owned(in.ConsumeRandomLengthString(64)) : nullptr;
    int r = vantro_set_misalignment_data(c);
    if (r != 0 && r != -1)
        std::abort();
    check_and_use(c, in);
    vantro::context::destroy(c);
    return 0;
}
