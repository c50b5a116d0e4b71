// The search of a wide-lens pixel on mappings made up for the purpose, so that
// each rule of the search shows on its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "numbers/q16.h"
#include "remote/search.h"

namespace vantro {
namespace {

using remote::SearchResult;
using remote::SearchSetup;

constexpr q16 deg(int d) { return q16_from_int(d); }

struct Pixel {
    int x, y;
    bool operator==(const Pixel &) const = default;
};

// 1920 x 1080, fovs 110 and 62, centre pan 20 and tilt -10.
SearchSetup setup(q16 pan, q16 tilt, int rotation = 0)
{
    return {1920, 1080, deg(110), deg(62), deg(20), deg(-10), pan, tilt, rotation};
}

// pan = P + (x - W/2) F / W, tilt = T - (y - H/2) V / H.
struct LinearMapping {
    SearchSetup s;
    std::vector<Pixel> calls;
    bool operator()(int x, int y, q16 *pan, q16 *tilt)
    {
        calls.push_back({x, y});
        *pan = q16_add(s.center_pan, q16_mul(q16_from_int(x - s.width / 2), q16_div(s.hfov, q16_from_int(s.width))));
        *tilt = q16_sub(s.center_tilt,
                        q16_mul(q16_from_int(y - s.height / 2), q16_div(s.vfov, q16_from_int(s.height))));
        return true;
    }
};

// Always the same direction, whatever the pixel.
struct FixedMapping {
    q16 pan, tilt;
    std::vector<Pixel> calls;
    bool operator()(int x, int y, q16 *p, q16 *t)
    {
        calls.push_back({x, y});
        *p = pan;
        *t = tilt;
        return true;
    }
};

TEST(RemoteSearch, LinearMappingIsFoundAtTheFirstEvaluation)
{
    struct Case {
        q16 pan, tilt;
    } cases[] = {
        {deg(20), deg(-10)}, {deg(-30), deg(15)}, {deg(70), deg(-40)}, {q16_from_float(21.3f), q16_from_float(-9.7f)},
    };
    for (const Case &c : cases) {
        SearchSetup s = setup(c.pan, c.tilt);
        LinearMapping map{s, {}};
        SearchResult r = remote::search_pixel(s, map);
        ASSERT_TRUE(r.found) << q16_to_float(c.pan);
        ASSERT_EQ(map.calls.size(), 1u) << q16_to_float(c.pan);
        EXPECT_EQ((Pixel{r.x, r.y}), map.calls[0]);
    }
    // The centre direction is the centre pixel.
    SearchSetup s = setup(deg(20), deg(-10));
    LinearMapping map{s, {}};
    SearchResult r = remote::search_pixel(s, map);
    EXPECT_EQ((Pixel{r.x, r.y}), (Pixel{960, 540}));
}

TEST(RemoteSearch, EstimateBeyondThePictureStartsAtTenOrNinetyPercent)
{
    struct Case {
        q16 pan, tilt;
        Pixel start;
    } cases[] = {
        {deg(110), deg(-10), {1727, 540}},  // 90 degrees right of the centre
        {deg(-70), deg(-10), {192, 540}},
        {deg(20), deg(50), {960, 108}},     // far above
        {deg(20), deg(-80), {960, 971}},
        {deg(75), deg(-10), {1920, 540}},   // exactly the right edge stays
    };
    for (const Case &c : cases) {
        FixedMapping map{0, 0, {}};
        (void)remote::search_pixel(setup(c.pan, c.tilt), map);
        ASSERT_FALSE(map.calls.empty());
        EXPECT_EQ(map.calls[0], c.start) << q16_to_float(c.pan) << " " << q16_to_float(c.tilt);
    }
    EXPECT_EQ(remote::clamp_estimate(-1, 1080), 108);
    EXPECT_EQ(remote::clamp_estimate(1081, 1080), 971);
}

TEST(RemoteSearch, InitialColumnTakesThePanTheShortWayRound)
{
    // Centre pan 170: a wanted pan of -170 lies 20 degrees to the right,
    // that is 960 + 20 * 1920 / 110 = 1309 (rounded down).
    SearchSetup s = setup(deg(-170), deg(-10));
    s.center_pan = deg(170);
    FixedMapping map{0, 0, {}};
    (void)remote::search_pixel(s, map);
    EXPECT_EQ(map.calls[0].x, 1309);
    s.center_pan = deg(-170);
    s.wanted_pan = deg(170);
    map.calls.clear();
    (void)remote::search_pixel(s, map);
    EXPECT_EQ(map.calls[0].x, 1920 - 1309 - 1);  // 20 left, rounded down
}

TEST(RemoteSearch, StepsAreTwoPixelsPerDegreeAndHalfADegreeStandsStill)
{
    // Errors of 3 degrees in pan and exactly 0.5 in tilt: the column moves
    // by 6 pixels each time, the row never; with nothing ever found the
    // search ends after exactly 151 evaluations.
    SearchSetup s = setup(deg(20), deg(-10));
    FixedMapping map{q16_sub(deg(20), deg(3)), q16_sub(deg(-10), q16_half), {}};
    map.pan = deg(20);  // no pan error: the column stays too
    SearchResult r = remote::search_pixel(s, map);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.x, -1);
    EXPECT_EQ(r.y, -1);
    ASSERT_EQ(map.calls.size(), 151u);
    for (const Pixel &p : map.calls)
        ASSERT_EQ(p, (Pixel{960, 540}));

    FixedMapping moving{q16_sub(deg(20), deg(3)), q16_sub(deg(-10), q16_half), {}};
    (void)remote::search_pixel(s, moving);
    ASSERT_GE(moving.calls.size(), 3u);
    EXPECT_EQ(moving.calls[1], (Pixel{966, 540}));
    EXPECT_EQ(moving.calls[2], (Pixel{972, 540}));
}

TEST(RemoteSearch, RowMovesAgainstTheTiltError)
{
    // Seen 2 degrees too low: the wanted point is higher, the row smaller.
    SearchSetup s = setup(deg(20), deg(-10));
    FixedMapping map{deg(20), deg(-12), {}};
    (void)remote::search_pixel(s, map);
    ASSERT_GE(map.calls.size(), 2u);
    EXPECT_EQ(map.calls[1], (Pixel{960, 536}));
}

TEST(RemoteSearch, PanErrorFoldsFrom181DegreesOn)
{
    struct Case {
        q16 seen_pan;
        int next_x;
    } cases[] = {
        // Wanted 0: an error of 180.5 is kept, 960 + 361.
        {q16_neg(q16_add(deg(180), q16_half)), 1321},
        // An error of -180.5 becomes 179.5: 960 + 359.
        {q16_add(deg(180), q16_half), 1319},
        // 181 is folded to -179.
        {deg(-181), 960 - 358},
    };
    for (const Case &c : cases) {
        SearchSetup s = setup(0, deg(-10));
        s.center_pan = 0;
        FixedMapping map{c.seen_pan, deg(-10), {}};
        (void)remote::search_pixel(s, map);
        ASSERT_GE(map.calls.size(), 2u);
        EXPECT_EQ(map.calls[0], (Pixel{960, 540}));
        EXPECT_EQ(map.calls[1].x, c.next_x) << q16_to_float(c.seen_pan);
    }
}

TEST(RemoteSearch, ErrorsBeyondTheQ16SquareAreNeverAHit)
{
    // A tilt error of 256 degrees squares to 2^32 in q16, which wraps to 0.
    SearchSetup s = setup(deg(20), deg(-10));
    FixedMapping map{deg(20), q16_sub(deg(-10), deg(256)), {}};
    SearchResult r = remote::search_pixel(s, map);
    EXPECT_FALSE(r.found);
    ASSERT_GE(map.calls.size(), 2u);
    EXPECT_EQ(map.calls[1], (Pixel{960, 28}));  // stepped by 512 rows
    EXPECT_EQ(remote::error_size(deg(256)), INT32_MAX);
    EXPECT_EQ(remote::error_size(deg(-256)), INT32_MAX);
    // Within the range the size is the root of the square.
    EXPECT_EQ(remote::error_size(deg(181)), deg(181));
    EXPECT_EQ(remote::error_size(-q16_half), q16_half);
    EXPECT_EQ(remote::error_size(0), 0);
}

TEST(RemoteSearch, LeavingThePictureRestartsOnceFromTheCentre)
{
    // A pan error of 170 degrees pushes the column 340 pixels right on every
    // step: off the picture, back to the centre once, then off again.
    SearchSetup s = setup(deg(20), deg(-10));
    FixedMapping map{q16_sub(deg(20), deg(170)), deg(-10), {}};
    SearchResult r = remote::search_pixel(s, map);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.x, -1);
    EXPECT_EQ(r.y, -1);
    const std::vector<Pixel> expected = {{960, 540}, {1300, 540}, {1640, 540}, {960, 540}, {1300, 540}, {1640, 540}};
    EXPECT_EQ(map.calls, expected);
}

TEST(RemoteSearch, RestartThatLandsWithinHalfADegreeSucceeds)
{
    // Only the centre pixel sees the wanted direction; the first estimate's
    // step goes off the picture and the restart finds it.
    SearchSetup s = setup(deg(60), deg(-10));
    std::vector<Pixel> calls;
    auto map = [&](int x, int y, q16 *pan, q16 *tilt) {
        calls.push_back({x, y});
        *pan = x == 960 ? deg(60) : deg(-100);
        *tilt = deg(-10);
        return true;
    };
    SearchResult r = remote::search_pixel(s, map);
    ASSERT_TRUE(r.found);
    EXPECT_EQ((Pixel{r.x, r.y}), (Pixel{960, 540}));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].x, 1658);
}

TEST(RemoteSearch, HalfTurnRotationMirrorsTheResult)
{
    struct Case {
        int rotation;
        bool mirrored;
    } cases[] = {{0, false}, {90, false}, {180, true}, {270, false}, {360, false}};
    for (const Case &c : cases) {
        SearchSetup s = setup(deg(50), deg(-25), c.rotation);
        LinearMapping map{s, {}};
        SearchResult r = remote::search_pixel(s, map);
        ASSERT_TRUE(r.found);
        Pixel found = map.calls.back();
        Pixel expected = c.mirrored ? Pixel{1920 - found.x, 1080 - found.y} : found;
        EXPECT_EQ((Pixel{r.x, r.y}), expected) << c.rotation;
    }
}

TEST(RemoteSearch, FailuresWriteMinusOne)
{
    // No vertical fov: nothing is evaluated.
    SearchSetup s = setup(deg(20), deg(-10));
    s.vfov = 0;
    FixedMapping map{0, 0, {}};
    SearchResult r = remote::search_pixel(s, map);
    EXPECT_FALSE(r.found);
    EXPECT_EQ((Pixel{r.x, r.y}), (Pixel{-1, -1}));
    EXPECT_TRUE(map.calls.empty());

    // A vertical fov of raw 1 still has a half (halves away from zero).
    s.vfov = 1;
    (void)remote::search_pixel(s, map);
    EXPECT_FALSE(map.calls.empty());

    // A mapping that cannot be evaluated stops the search at once.
    int calls = 0;
    r = remote::search_pixel(setup(deg(20), deg(-10)), [&](int, int, q16 *, q16 *) {
        ++calls;
        return false;
    });
    EXPECT_FALSE(r.found);
    EXPECT_EQ((Pixel{r.x, r.y}), (Pixel{-1, -1}));
    EXPECT_EQ(calls, 1);
}

// Found by fuzzing: on a picture too wide for q16 the estimate wraps to a
// negative column, and turning a hit there by 180 degrees overflowed int.
TEST(RemoteSearch, TurnedHitOnAHugePictureWrapsInsteadOfOverflowing)
{
    SearchSetup s{INT32_MAX, 1080, deg(110), deg(62), deg(20), deg(-10), deg(20), deg(-10), 180};
    FixedMapping map{deg(20), deg(-10), {}};
    SearchResult r = remote::search_pixel(s, map);
    ASSERT_TRUE(r.found);
    ASSERT_EQ(map.calls.size(), 1u);
    EXPECT_EQ(map.calls[0].x, -1);  // 10 % of a width that wrapped in q16
    EXPECT_EQ(r.x, INT32_MIN);      // INT32_MAX - (-1), wrapped
    EXPECT_EQ(r.y, 1080 - map.calls[0].y);
}

}  // namespace
}  // namespace vantro
