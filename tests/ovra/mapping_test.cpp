/*
 * Checks the mapping of an overview lens between picture pixels and pan/tilt angles, in both
 * directions, and the two helpers under it, the quadrant code and the error compensators. The
 * fixture gives each test a fresh default lens and a 1920 x 1080 view, which the test then bends
 * through the library's setters. Pixel to angle is pinned by decimals and by exact float bits,
 * angle to pixel by whole coordinates, and a sweep over the lens circle ties the two together. The
 * quadrant and compensator tests call their functions directly and need no lens.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "vantro.h"

namespace {

// Where an expected value is known only to some decimals, the result must
// print as those decimals.
testing::AssertionResult PrintsAs(float value, const char *decimals)
{
    // The number of decimals is taken from the expected text: "57.804264" compares six places,
    // "-90" none. As the comparison is of text, a negative zero prints as "-0" and does not match
    // "0".
    const char *point = std::strchr(decimals, '.');
    const int places = point ? static_cast<int>(std::strlen(point + 1)) : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, static_cast<double>(value));
    if (std::string(text) == decimals)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::hexfloat << value << " prints as " << text << ", not " << decimals;
}

// The defaults on a 1920 x 1080 picture: centre (960, 540), 585 pixels from
// the centre are 99 degrees from the lens axis.
class OvraMapping : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The defaults come first, so that a test changes only the settings it names. They put the
        // axis at pan 0, tilt -90, which is why absolute tilts below are the relative ones minus
        // 90.
        set_context_to_default(&lens);
        vantro_set_pic_dim(&view, 1920, 1080);
    }

    vantro_ovra_context lens{};
    vantro_context view{};
};

struct PixelToPtzCase {
    int x, y;
    // Kept as text because the number of decimals is part of the expectation, see PrintsAs.
    const char *pan;       // relative and absolute alike (ovra_center_pan is 0)
    const char *rel_tilt;  // null where not checked
    const char *abs_tilt;
};

TEST_F(OvraMapping, PixelToPtzAtTheKnownPoints)
{
    // Tilt grows linearly with the distance from the centre: 540 pixels give 540 * 99 / 585 =
    // 91.3846 degrees, one pixel 0.1692. Pan 0 points up the picture and 90 to the right. The
    // codes are those of ovra_get_movement_dir for centre minus pixel, so (1500, 200) has dx =
    // -540, dy = 340 and code 0.
    const PixelToPtzCase cases[] = {
        {960, 540, "0", "0", "-90"},
        {960, 0, "0", "91.384613", "1.384613"},
        {1500, 540, "90", "91.384613", "1.384613"},  // code 4, dx < 0
        {100, 540, "-90", nullptr, nullptr},         // code 4, dx > 0
        {960, 1079, "180", nullptr, nullptr},        // code 2 with a = 0
        {1500, 200, "57.804264", "107.98991", "17.989914"},  // code 0
        {400, 900, "-122.73521", "112.66245", nullptr},      // code 3
        {961, 540, "90", "0.16923077", nullptr},
        {960, 541, "180", "0.16923077", nullptr},
        {960, 539, "0", "0.16923077", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel (" << c.x << ", " << c.y << ")");
        // NAN makes an output that the call leaves unwritten fail: it prints as no number and
        // compares unequal even to itself.
        float rel_pan = NAN, rel_tilt = NAN, pan = NAN, tilt = NAN;
        vantro_ovra_to_ptz_f_rel(&lens, &view, &rel_pan, &rel_tilt, c.x, c.y);
        vantro_ovra_to_ptz_f(&lens, &view, &pan, &tilt, c.x, c.y);
        EXPECT_TRUE(PrintsAs(rel_pan, c.pan));
        // These two compare exactly: with the axis at pan 0 and tilt -90 the absolute result is
        // the relative one plus a single float addition.
        EXPECT_EQ(pan, rel_pan);
        EXPECT_EQ(tilt, rel_tilt + -90.0f);
        if (c.rel_tilt) {
            EXPECT_TRUE(PrintsAs(rel_tilt, c.rel_tilt));
        }
        if (c.abs_tilt) {
            EXPECT_TRUE(PrintsAs(tilt, c.abs_tilt));
        }
    }
}

// The decimals above leave two floats possible for some results; these are
// the bits the steps give on the camera and on every test target.
TEST_F(OvraMapping, PixelToPtzBitsOfTheInexactResults)
{
    float pan, tilt;
    vantro_ovra_to_ptz_f_rel(&lens, &view, &pan, &tilt, 1500, 200);
    EXPECT_EQ(pan, 0x1.ce6f22p+5f);
    EXPECT_EQ(tilt, 0x1.aff5acp+6f);
    vantro_ovra_to_ptz_f_rel(&lens, &view, &pan, &tilt, 400, 900);
    EXPECT_EQ(pan, -0x1.eaf0dcp+6f);
    EXPECT_EQ(tilt, 0x1.c2a658p+6f);
}

TEST_F(OvraMapping, PixelToPtzIgnoresRotationAndMirror)
{
    ptz_set_ovra_rotation(&lens, 90);
    ptz_set_ovra_mirror(&lens, 1);
    float pan, tilt;
    vantro_ovra_to_ptz_f_rel(&lens, &view, &pan, &tilt, 1500, 200);
    // The same bits as without rotation and mirror. Only the way from angles to pixels applies
    // these two, so a round trip returns to its pixel only while both are off.
    EXPECT_EQ(pan, 0x1.ce6f22p+5f);
    EXPECT_EQ(tilt, 0x1.aff5acp+6f);
}

TEST_F(OvraMapping, PixelToPtzWrapsTheAbsolutePanOnceAndLeavesTheTilt)
{
    vantro_set_ovra_angles(&lens, 170.0f, 10.0f);
    float pan, tilt;
    vantro_ovra_to_ptz_f(&lens, &view, &pan, &tilt, 1500, 540);  // relative 90
    // 170 + 90 = 260 lies past 180 and comes back by 360 to -100. The tilt has no such step:
    // 101.38 stays above 90.
    EXPECT_EQ(pan, -100.0f);
    EXPECT_EQ(tilt, 91.384613f + 10.0f);
    vantro_set_ovra_angles(&lens, -170.0f, 0.0f);
    vantro_ovra_to_ptz_f(&lens, &view, &pan, &tilt, 100, 540);  // relative -90
    // The other side: -170 - 90 = -260, plus 360 is 100.
    EXPECT_EQ(pan, 100.0f);
}

TEST_F(OvraMapping, PixelToPtzAppliesTheCompensatorsAtTheUncorrectedPan)
{
    // Slot 0 corrects the pan, slot 1 the tilt. Type 1 gives 0.01 * 57.804264 + 0.5 = 1.078, hence
    // 58.882; type 2 has only its constant, which takes 1 off the tilt.
    vantro_set_ovra_compensator(&lens, 0, 1, 0.0f, 0.01f, 0.5f, 0.0f);
    vantro_set_ovra_compensator(&lens, 1, 2, 0.0f, 0.0f, 0.0f, -1.0f);
    float pan, tilt;
    vantro_ovra_to_ptz_f_rel(&lens, &view, &pan, &tilt, 1500, 200);
    EXPECT_TRUE(PrintsAs(pan, "58.882305"));
    EXPECT_TRUE(PrintsAs(tilt, "106.98991"));

    // The pan correction is taken at pan + ovra_center_pan, not at the
    // corrected pan: a tilt correction of 0.01 * pan shows which pan it saw.
    vantro_set_ovra_compensator(&lens, 1, 1, 0.0f, 0.01f, 0.0f, 0.0f);
    vantro_set_ovra_angles(&lens, 100.0f, -90.0f);
    vantro_ovra_to_ptz_f_rel(&lens, &view, &pan, &tilt, 1500, 540);  // uncorrected 90
    // The compensator sees 90 + 100 = 190, not wrapped to -170, and gives 1.9 + 0.5 = 2.4. Had the
    // tilt seen the corrected pan it would have used 192.4.
    EXPECT_EQ(pan, 90.0f + (190.0f * 0.01f + 0.5f));
    vantro_ovra_context plain = lens;
    // Type 0 corrects by nothing, so this copy yields the bare tilt to which the correction is
    // added.
    vantro_set_ovra_compensator(&plain, 1, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    float plain_pan, plain_tilt;
    vantro_ovra_to_ptz_f_rel(&plain, &view, &plain_pan, &plain_tilt, 1500, 540);
    EXPECT_EQ(tilt, plain_tilt + 190.0f * 0.01f);
}

struct PtzToPixelCase {
    float pan, tilt;
    int rotation, mirror;
    int x, y;
};

TEST_F(OvraMapping, PtzToPixelAtTheKnownPoints)
{
    // Worked example for (45, -45): the tilt is 45 degrees off the axis, so the radius is 45 * 585
    // / 99 = 265.9 pixels. Its sine and cosine parts are both 188.03, giving x = 960 + 188 = 1148
    // and y = 540 - 188 = 352. The mirror turns the x part round (772), and a rotation is added to
    // the pan first.
    const PtzToPixelCase cases[] = {
        {0.0f, -90.0f, 0, 0, 960, 540},
        {90.0f, 1.3846154f, 0, 0, 1500, 540},
        {-90.0f, 1.3846154f, 0, 0, 420, 540},
        {180.0f, 0.0f, 0, 0, 960, 1072},
        {45.0f, -45.0f, 0, 0, 1148, 352},
        {0.0f, -89.0f, 0, 0, 960, 534},
        {0.0f, -45.0f, 90, 0, 1226, 540},
        {45.0f, -45.0f, 0, 1, 772, 352},
        {45.0f, -45.0f, 0, 256, 1148, 352},  // only the low 8 bits count
        {-135.0f, -45.0f, 360, 0, 772, 728}, // 225 comes back once to -135
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "pan " << c.pan << " tilt " << c.tilt << " rotation " << c.rotation
                                        << " mirror " << c.mirror);
        ptz_set_ovra_rotation(&lens, c.rotation);
        ptz_set_ovra_mirror(&lens, c.mirror);
        int x = -1, y = -1;
        vantro_ovra_to_pixel_f(&lens, &view, &x, &y, c.pan, c.tilt);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// The picture's compensators see the pan after the rotation, brought back
// only from above 180: -190 stays -190 (where -190 + 360 would move x by
// 360 pixels), 225 becomes -135.
TEST_F(OvraMapping, PtzToPixelCompensatesAtThePanBroughtBackOnlyFromAbove)
{
    // With a slope of 1 in slot 2, x moves by as many pixels as the pan has degrees, so x reveals
    // which pan was used: 1006.17 - 190 = 816 in the first case, 771.97 - 135 = 637 in the second.
    vantro_set_ovra_compensator(&lens, 2, 1, 0.0f, 1.0f, 0.0f, 0.0f);
    const PtzToPixelCase cases[] = {
        {-190.0f, -45.0f, 0, 0, 816, 802},
        {-135.0f, -45.0f, 360, 0, 637, 728},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "pan " << c.pan << " rotation " << c.rotation);
        ptz_set_ovra_rotation(&lens, c.rotation);
        int x = -1, y = -1;
        vantro_ovra_to_pixel_f(&lens, &view, &x, &y, c.pan, c.tilt);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(OvraMapping, PtzToPixelAtTheAxisSkipsCompensatorsAndRounding)
{
    vantro_set_ovra_compensator(&lens, 2, 1, 0.0f, 0.0f, 7.0f, 0.0f);
    vantro_set_ovra_compensator(&lens, 3, 1, 0.0f, 0.0f, 7.0f, 0.0f);
    // A centre of 0.4997 falls between pixels (1920 * 0.4997 = 959.42), without which truncating
    // and rounding could not be told apart.
    vantro_set_lens_characteristics(&lens, 0.4997f, 0.4997f, 0.3046875f, 0.5f, 99.0f);
    int x, y;
    vantro_ovra_to_pixel_f(&lens, &view, &x, &y, 0.0f, -90.0f);
    EXPECT_EQ(x, 959);  // 959.42 truncated, not rounded, not corrected
    EXPECT_EQ(y, 539);  // 539.68 truncated
    vantro_ovra_to_pixel_f(&lens, &view, &x, &y, 0.0f, -89.0f);
    EXPECT_EQ(x, 966);  // 959.42 + 7 rounded
    EXPECT_EQ(y, 541);  // 533.68 + 7 rounded
}

TEST_F(OvraMapping, PtzToPixelWithAZeroFieldAngleSaturates)
{
    // The scale is the radius divided by the field angle, so an angle of zero makes it infinite.
    // Converting an infinity or NaN to int is undefined in C++; the cases pin the clamped results,
    // with NaN becoming 0.
    vantro_set_lens_characteristics(&lens, 0.5f, 0.5f, 0.3046875f, 0.5f, 0.0f);
    struct {
        float pan, tilt;
        int x, y;
    } cases[] = {
        {0.0f, 0.0f, 0, INT_MIN},         // 0 * inf is NaN; -(1 * inf) + 540
        {90.0f, 0.0f, INT_MAX, INT_MAX},  // cos of pi/2 in float is just below 0
        {90.0f, -90.0f, 0, 0},            // 0 / 0
    };
    for (const auto &c : cases) {
        int x = 1, y = 1;
        vantro_ovra_to_pixel_f(&lens, &view, &x, &y, c.pan, c.tilt);
        EXPECT_EQ(x, c.x) << c.pan << " " << c.tilt;
        EXPECT_EQ(y, c.y) << c.pan << " " << c.tilt;
    }
}

// Every pixel of the lens circle comes back from PTZ angles to itself, also
// with the lens axis elsewhere (absolute pans then wrap past 180).
TEST_F(OvraMapping, RoundTripOverTheWholeCircle)
{
    const struct {
        float center_x, center_y, axis_pan, axis_tilt;
    } lenses[] = {{0.5f, 0.5f, 0.0f, -90.0f}, {0.45f, 0.55f, 150.0f, -80.0f}, {0.5f, 0.5f, -120.0f, 10.0f}};
    for (const auto &l : lenses) {
        vantro_set_lens_characteristics(&lens, l.center_x, l.center_y, 0.3046875f, 0.5416667f, 99.0f);
        vantro_set_ovra_angles(&lens, l.axis_pan, l.axis_tilt);
        // The centre in whole pixels, (864, 594) for the second lens. The square around it reaches
        // outside the picture, for the first lens from y = -45 to 1125, so the mapping must not
        // clip to the picture.
        const int cx = static_cast<int>(1920 * l.center_x), cy = static_cast<int>(1080 * l.center_y);
        int mismatches = 0, total = 0;
        for (int y = cy - 585; y <= cy + 585; ++y) {
            for (int x = cx - 585; x <= cx + 585; ++x) {
                const int dx = x - cx, dy = y - cy;
                if (dx * dx + dy * dy > 585 * 585)
                    continue;
                float pan, tilt;
                vantro_ovra_to_ptz_f(&lens, &view, &pan, &tilt, x, y);
                int bx, by;
                vantro_ovra_to_pixel_f(&lens, &view, &bx, &by, pan, tilt);
                if (bx != x || by != y) {
                    // Only the first five are printed; the count below carries the rest.
                    if (++mismatches <= 5)
                        ADD_FAILURE() << "(" << x << ", " << y << ") came back as (" << bx << ", " << by << ")";
                }
                ++total;
            }
        }
        EXPECT_EQ(mismatches, 0) << "of " << total << " with the axis at " << l.axis_pan << ", " << l.axis_tilt;
        // A circle of radius 585 holds about 1.075 million pixels, so this fails if the loops skip
        // most of them.
        EXPECT_GT(total, 1000000);
    }
}

TEST(OvraMovementDir, QuadrantCodes)
{
    // For dy other than 0 the code is 1 if dx > 0, plus 2 if dy < 0; dy = 0 gives 4 whatever dx
    // is. The INT_MIN and INT_MAX rows would expose arithmetic that overflows on the way.
    const struct {
        int dx, dy, code;
    } cases[] = {
        {1, 1, 1}, {0, 1, 0}, {-5, 1, 0}, {1, -1, 3}, {0, -1, 2}, {-5, -7, 2},
        {5, 0, 4}, {0, 0, 4}, {-5, 0, 4}, {INT_MAX, INT_MIN, 3}, {INT_MIN, INT_MAX, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ovra_get_movement_dir(c.dx, c.dy), c.code) << c.dx << " " << c.dy;
}

TEST(OvraCompensator, EvaluatesByTypeWithFloatStepsInTheirOrder)
{
    // Summed in another order or in double these give a different last bit.
    EXPECT_EQ(compensate_quadr(0.1f, 0.1f, 0.5f, 0.1f), 0x1.353f7cp-3f);
    EXPECT_EQ(compensate_cubic(0.1f, 0.1f, 0.1f, 0.5f, 0.01f), 0x1.f487fcp-5f);
    // 3 * 4 + 5 * 2 + 7 = 29, and below 3 * 8 + 5 * 4 + 7 * 2 + 11 = 69. Whole numbers this small
    // are exact in float, so these check which coefficient goes where, not the order of summing.
    EXPECT_EQ(compensate_quadr(2.0f, 3.0f, 5.0f, 7.0f), 29.0f);
    EXPECT_EQ(compensate_cubic(2.0f, 3.0f, 5.0f, 7.0f, 11.0f), 69.0f);

    const struct {
        int type;
        float expected;
    } cases[] = {{1, 29.0f}, {2, 69.0f}, {0, 0.0f}, {3, 0.0f}, {-1, 0.0f}};
    // Type 1 reads three coefficients and leaves the 11 unused, type 2 reads all four, and the
    // other types tried give 0.
    for (const auto &c : cases) {
        ovra_compensator comp{c.type, 3.0f, 5.0f, 7.0f, 11.0f};
        EXPECT_EQ(compensate_error(&comp, 2.0f), c.expected) << c.type;
    }
}

}  // namespace
