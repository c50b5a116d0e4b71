// The wide-lens search of vantro_remote_to_pixel beside the same search with
// a window context created for every evaluation, as vantro_to_remote_ptz
// creates one per call: what sharing one window context per search saves.
// "found" is the share of the directions for which the search succeeds.
// tests/remote/pointing_test.cpp checks that both find the same pixels.
#include "bench_support.h"
#include "remote/search.h"
#include "vantro.h"

namespace bench {
namespace {

int search_with_context_per_evaluation(vantro_context *c, int *px, int *py, q16 pan, q16 tilt)
{
    if (vantro_get_remote_center(c, 1) != 0)
        return -1;
    const int rotation = c->pic_rot;
    c->pic_rot = 0;
    q16 vfov, hfov, p, t;
    vantro_get_vert_fov_x(c, &vfov);
    vantro_get_horiz_fov_x(c, &hfov);
    vantro_get_pantilt_x(c, &p, &t);
    const vantro::remote::SearchSetup s{c->pic_width, c->pic_height, hfov, vfov, p, t, pan, tilt, rotation};
    const vantro::remote::SearchResult r = vantro::remote::search_pixel(
        s, [&](int x, int y, q16 *rp, q16 *rt) { return vantro_to_remote_ptz(c, rp, rt, x, y) == 0; });
    c->pic_rot = rotation;
    *px = r.x;
    *py = r.y;
    return r.found ? 0 : -1;
}

using Search = int (*)(vantro_context *c, int *px, int *py, q16 pan, q16 tilt);

// Searches for the benchmark directions on a 110-degree picture of channel 1.
void run_searches(benchmark::State &state, Search search)
{
    if (!remote_config()) {
        state.SkipWithError("cannot write the remote configuration");
        return;
    }
    vantro_context *c = remote_camera(110);
    const Directions &d = directions();
    unsigned i = 0;
    int found = 0;
    for (auto _ : state) {
        const unsigned k = i++ & (inputs - 1);
        int x = 0, y = 0;
        found += search(c, &x, &y, d.pan_x[k], d.tilt_x[k]) == 0;
        benchmark::DoNotOptimize(x + y);
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
    vantro_context_delete(c);
}

void remote_to_pixel(benchmark::State &state)
{
    run_searches(state, [](vantro_context *c, int *px, int *py, q16 pan, q16 tilt) {
        return vantro_remote_to_pixel(c, px, py, pan, tilt, 1);
    });
}

void remote_to_pixel_context_per_evaluation(benchmark::State &state)
{
    run_searches(state, search_with_context_per_evaluation);
}

}  // namespace

VANTRO_BENCH(remote_to_pixel);
VANTRO_BENCH(remote_to_pixel_context_per_evaluation);

}  // namespace bench
