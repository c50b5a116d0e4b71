// A wide-lens vantro_remote_to_pixel search against the same search run the
// plain way, with a new, fully created context for every evaluation (what
// vantro_to_remote_ptz does per call): same pixels, and how long each takes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "numbers/q16.h"
#include "remote/search.h"
#include "support/test_support.h"
#include "vantro.h"

namespace vantro {
namespace {

// Deletes the context through the library when its owner goes out of scope, which also covers a
// failed ASSERT, since that returns from the test body.
struct ContextDeleter {
    void operator()(vantro_context *c) const { vantro_context_delete(c); }
};
using Context = std::unique_ptr<vantro_context, ContextDeleter>;

const std::string config = test::rooted("/etc/vantro/remoteptz.conf");

struct Outcome {
    int result, x, y;
    bool operator==(const Outcome &) const = default;
};

Context picture()
{
    Context c(vantro_context_create());
    vantro_set_pic_dim(c.get(), 1920, 1080);
    vantro_set_horiz_fov_x(c.get(), q16_from_int(110));
    vantro_set_vert_fov_x(c.get(), q16_from_int(62));
    vantro_set_pic_rot(c.get(), 180);
    return c;
}

// The search with vantro_to_remote_ptz as its mapping.
Outcome plain_search(vantro_context *c, q16 pan, q16 tilt, int channel, int &evaluations)
{
    // Also stores the channel's centre in the context, so the p and t read below are that centre
    // and must be read after this call.
    if (vantro_get_remote_center(c, channel) != 0)
        return {-1, 0, 0};
    const int rotation = c->pic_rot;
    // The mapping reads the rotation from the context, so it is cleared while the search runs. The
    // search gets the real value through the setup and applies it to the pixel it found.
    c->pic_rot = 0;
    q16 vfov, hfov, p, t;
    vantro_get_vert_fov_x(c, &vfov);
    vantro_get_horiz_fov_x(c, &hfov);
    vantro_get_pantilt_x(c, &p, &t);
    remote::SearchSetup s{c->pic_width, c->pic_height, hfov, vfov, p, t, pan, tilt, rotation};
    remote::SearchResult r = remote::search_pixel(s, [&](int x, int y, q16 *rp, q16 *rt) {
        ++evaluations;
        return vantro_to_remote_ptz(c, rp, rt, x, y) == 0;
    });
    // Put back because the same context serves the next direction, which reads its rotation from
    // here.
    c->pic_rot = rotation;
    return {r.found ? 0 : -1, r.x, r.y};
}

TEST(RemoteSearchBenchmark, WideLensSearchGivesThePlainResultFaster)
{
    test::remove_tree(test::root());
    test::remove_file(config);
    test::make_dirs(test::rooted("/etc/vantro"));
    // Both searches look up this centre in the file on every call, so the cost of reading it is in
    // both times.
    ASSERT_EQ(vantro_set_remote_center(1, 20.0f, -10.0f, 0, 0), 0);

    std::vector<std::pair<q16, q16>> wanted;
    // 15 pans times 7 tilts make 105 directions.
    for (int pan = -50; pan <= 90; pan += 10)
        for (int tilt = -60; tilt <= 30; tilt += 15)
            wanted.push_back({q16_from_int(pan), q16_from_int(tilt)});

    using clock = std::chrono::steady_clock;
    // One context for each side, as either search writes the centre into the context it is given.
    Context fast_ctx = picture(), plain_ctx = picture();
    std::vector<Outcome> fast, plain;
    int evaluations = 0;
    auto t0 = clock::now();
    for (auto [pan, tilt] : wanted) {
        Outcome o{};
        o.result = vantro_remote_to_pixel(fast_ctx.get(), &o.x, &o.y, pan, tilt, 1);
        fast.push_back(o);
    }
    auto t1 = clock::now();
    for (auto [pan, tilt] : wanted)
        plain.push_back(plain_search(plain_ctx.get(), pan, tilt, 1, evaluations));
    auto t2 = clock::now();

    // Compares result and pixel for each direction, failed searches included.
    EXPECT_EQ(fast, plain);
    int found = 0;
    for (const Outcome &o : fast)
        found += o.result == 0;
    EXPECT_GT(found, 0);
    EXPECT_LT(found, static_cast<int>(fast.size()));

    // The times are only printed, so a loaded machine cannot fail the test.
    auto us = [](clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    std::printf("wide-lens search: %zu calls, %.1f evaluations each; %.1f us per call, plain %.1f us per call\n",
                wanted.size(), static_cast<double>(evaluations) / static_cast<double>(wanted.size()),
                us(t1 - t0) / static_cast<double>(wanted.size()), us(t2 - t1) / static_cast<double>(wanted.size()));
    test::remove_tree(test::root());
    test::remove_file(config);
}

}  // namespace
}  // namespace vantro
