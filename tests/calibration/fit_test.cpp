// The fit against ground truth made with the library: offsets read back
// through the written file, fields of view, mis-clicked rows, the jump at
// 0.1 rad, and every case the fit refuses.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

#include "calibration.h"
#include "calibration/synthetic.h"
#include "files/paths.h"
#include "support/test_support.h"
#include "vantro.h"

namespace vantro {
namespace {

namespace cal = calibration;
using test::synthetic::Row;
using test::synthetic::Scene;

// Both sides of the tests meet in this file: cal::save writes it and, once the root is set to the
// test directory, the library looks its offsets up in it. The part after the root has to stay the
// one that cal::path_under appends.
const std::string calibration_path = test::rooted("/var/run/ptz/mo_data_file");

std::vector<cal::Observation> observations(const std::vector<Row> &rows, bool with_fov = true)
{
    std::vector<cal::Observation> out;
    long line = 2;  // after a CSV header
    for (const Row &r : rows) {
        cal::Observation o;
        o.line = line++;
        o.zoom = r.zoom;
        o.pan_deg = r.pan;
        o.tilt_deg = r.tilt;
        o.landmark = r.landmark;
        o.x_px = r.x;
        o.y_px = r.y;
        if (with_fov) {
            o.hfov_deg = r.hfov;
            o.vfov_deg = r.vfov;
        }
        out.push_back(o);
    }
    return out;
}

cal::Camera camera_of(const Scene &s) { return {s.width, s.height, 0, s.model}; }

// Both axes get the scene's single step count, so the whole steps the fit writes can be compared
// directly with the scene's pan_steps and tilt_steps.
cal::Options options_of(const Scene &s)
{
    cal::Options o;
    o.pan_steps = o.tilt_steps = s.steps;
    return o;
}

// Each test starts and ends without a calibration file, so offsets saved by one test cannot reach
// the lookups of the next.
class Fit : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Has to come before any library call that reads the calibration, or the lookup would go
        // to a path outside the test directory.
        paths::set_root(test::root());
        test::make_dirs(test::rooted("/var/run/ptz"));
        test::remove_file(calibration_path);
    }
    void TearDown() override { test::remove_file(calibration_path); }

    // The offsets the library reads from the file the fit writes, at each of
    // the scene's zooms, against the truth.
    void expect_offsets_read_back(const Scene &s, const cal::Result &r, float tolerance_deg)
    {
        // A null step means that the save went through. ASSERT in a helper leaves only the helper:
        // after a failed save the lookups below are skipped, but the calling test carries on with
        // its own checks.
        ASSERT_EQ(cal::save(cal::file_text(r), calibration_path).step, nullptr);
        vantro_context *ctx = vantro_context_create_f();
        for (const auto &z : s.zooms) {
            float pan = 0, tilt = 0;
            vantro_get_misalignment_offset_f(ctx, z.zoom, 0.0f, &pan, &tilt);
            // The scene holds whole motor steps and the lookup returns degrees, so the truth is
            // converted before comparing. The tolerance therefore covers both the error of the fit
            // and its rounding to whole steps in the file.
            EXPECT_NEAR(pan, test::synthetic::truth_deg(s, z.pan_steps), tolerance_deg) << "zoom " << z.zoom;
            EXPECT_NEAR(tilt, test::synthetic::truth_deg(s, z.tilt_steps), tolerance_deg) << "zoom " << z.zoom;
        }
        vantro_context_delete(ctx);
    }
};

TEST_F(Fit, RecoversTheOffsetsFromBothFaces)
{
    const Scene s = test::synthetic::standard_scene();
    const std::vector<Row> rows = test::synthetic::observe(s, calibration_path);
    for (const auto &z : s.zooms)
        ASSERT_GE(std::count_if(rows.begin(), rows.end(), [&](const Row &r) { return r.zoom == z.zoom; }), 20);
    // The rows carry their fields of view here, so the fit has only the offsets and the landmark
    // directions to find.
    const cal::Outcome out = cal::fit(observations(rows), camera_of(s), options_of(s));
    ASSERT_EQ(out.problem, cal::Problem::none) << out.message;
    expect_offsets_read_back(s, out.result, 0.01f);
    EXPECT_TRUE(out.result.set_aside.empty());
    // Fatal, because the loop below indexes the first three zooms, and compares them with the
    // scene's by position.
    ASSERT_EQ(out.result.zooms.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        // The whole steps that read back within 0.01 degree are the truth's.
        EXPECT_EQ(out.result.zooms[k].pan_steps_written, s.zooms[k].pan_steps);
        EXPECT_EQ(out.result.zooms[k].tilt_steps_written, s.zooms[k].tilt_steps);
        EXPECT_LT(out.result.zooms[k].rms_px, 0.6);
        EXPECT_LT(out.result.zooms[k].pan_sd_deg, 0.01);
    }
    // Directions are checked in absolute terms, which takes rows from both faces. With one face a
    // common shift could move between offsets and landmarks, as the one-face test further down
    // shows.
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(out.result.landmarks[k].pan_deg, s.landmarks[k].pan, 0.01);
        EXPECT_NEAR(out.result.landmarks[k].tilt_deg, s.landmarks[k].tilt, 0.01);
    }
}

TEST_F(Fit, FitsTheFieldsOfViewWithinTheTolerance)
{
    const Scene s = test::synthetic::standard_scene();
    cal::Options o = options_of(s);
    o.fit_fov = true;
    // Passing false withholds the true fields of view from the fit, so the values compared below
    // cannot simply be copies of the input.
    const cal::Outcome out = cal::fit(observations(test::synthetic::observe(s, calibration_path), false),
                                      camera_of(s), o);
    ASSERT_EQ(out.problem, cal::Problem::none) << out.message;
    expect_offsets_read_back(s, out.result, 0.01f);
    for (size_t k = 0; k < s.zooms.size(); ++k) {
        EXPECT_TRUE(out.result.zooms[k].fov_fitted);
        // The tolerance is relative, 0.05 % of the true angle: a field of 60 degrees may be off by
        // 0.03 degrees, one of 2 degrees by 0.001.
        EXPECT_NEAR(out.result.zooms[k].hfov_deg, s.zooms[k].hfov, 0.0005 * s.zooms[k].hfov) << k;
        EXPECT_NEAR(out.result.zooms[k].vfov_deg, s.zooms[k].vfov, 0.0005 * s.zooms[k].vfov) << k;
    }
}

TEST_F(Fit, SetsAsideExactlyTheMisclickedRows)
{
    const Scene s = test::synthetic::standard_scene();
    std::vector<cal::Observation> rows = observations(test::synthetic::observe(s, calibration_path), false);
    std::vector<long> moved;
    for (size_t i = 3; i < rows.size(); i += 10) {
        // 50 pixels in turning directions.
        const double a = 0.7 * static_cast<double>(i);
        // For i = 3 the angle is 2.1 rad and the click moves by (-25, +43). Each further moved row
        // turns by another 7 rad, about 41 degrees past a full turn, so the errors do not add up
        // to one common shift that the offsets could absorb.
        rows[i].x_px += std::round(50.0 * std::cos(a));
        rows[i].y_px += std::round(50.0 * std::sin(a));
        moved.push_back(rows[i].line);
    }
    // Guards the share of moved rows: 93 rows give 9 moved ones, and 90 >= 84 holds. With fewer
    // than nine rows the unsigned subtraction wraps to a huge number and the check fails, so a
    // nearly empty scene does not pass either.
    ASSERT_GE(moved.size() * 10, rows.size() - 9);
    cal::Options o = options_of(s);
    o.fit_fov = true;
    const cal::Outcome out = cal::fit(rows, camera_of(s), o);
    ASSERT_EQ(out.problem, cal::Problem::none) << out.message;
    // Compares whole lists in order, so a good row set aside fails the test just as a moved row
    // kept does. The moved lines were collected in ascending order, and set_aside has to be in
    // that order too.
    EXPECT_EQ(out.result.set_aside, moved);
    expect_offsets_read_back(s, out.result, 0.01f);
    for (size_t k = 0; k < s.zooms.size(); ++k)
        EXPECT_NEAR(out.result.zooms[k].hfov_deg, s.zooms[k].hfov, 0.0005 * s.zooms[k].hfov) << k;
}

// At 12 degrees across the picture's edges lie just beyond 0.1 rad off the
// axis, where the rectilinear law takes over from the sine law and a pixel
// jumps by several pixels: rows on both sides of it, close to it.
TEST_F(Fit, CopesWithTheJumpAtTheSmallAngleLimit)
{
    Scene s = test::synthetic::standard_scene();
    // Half of 12 degrees is 6 degrees or 0.105 rad, just past the limit of 0.1 rad (5.73 degrees).
    // The zooms share their fields of view and differ only in their offsets.
    s.zooms = {{4.0f, 40, -25, 12.0f, 6.8f}, {8.0f, 47, -18, 12.0f, 6.8f}};
    s.poses.clear();
    // From 5.6 to 5.85 degrees to either side, some within hundredths of a
    // degree of the limit, and rows near the centre.
    for (bool back : {false, true}) {
        // The first number is a fraction of the half field: 0.933 * 6 is 5.6 degrees, inside the
        // limit, and 0.975 * 6 is 5.85, outside it.
        for (float a : {-0.975f, -0.933f, 0.0f, 0.3f, 0.933f, 0.975f})
            for (float b : {-0.5f, 0.0f, 0.5f})
                s.poses.push_back({a, b, back});
        // The limit lies at a fraction of 0.9549, so 0.954 falls just inside and 0.957 just
        // outside. The vertical fraction is zero because any vertical part would add to the angle
        // off the axis and blur the distance to the limit.
        for (float a : {-0.957f, -0.954f, 0.951f, 0.953f, 0.955f, 0.957f})
            s.poses.push_back({a, 0.0f, back});
    }
    const std::vector<Row> rows = test::synthetic::observe(s, calibration_path);
    int near_limit = 0;
    // Each comparison adds 0 or 1. The count makes sure that the scene really puts rows near the
    // jump; without them the fit could pass without ever meeting it.
    for (const Row &r : rows)
        near_limit += std::abs(r.x - s.width / 2) > 850;
    ASSERT_GT(near_limit, 20);
    cal::Options o = options_of(s);
    // Runs the same rows both ways: fields of view given and held, then withheld and fitted. The
    // flag passed to observations is the opposite of fit_fov for that reason.
    for (bool fit_fov : {false, true}) {
        o.fit_fov = fit_fov;
        const cal::Outcome out = cal::fit(observations(rows, !fit_fov), camera_of(s), o);
        ASSERT_EQ(out.problem, cal::Problem::none) << out.message;
        EXPECT_TRUE(out.result.set_aside.empty()) << out.result.set_aside.size();
        expect_offsets_read_back(s, out.result, 0.01f);
        // A row placed on the wrong side of the jump would miss by several pixels, so a largest
        // error below one pixel shows that the rows sit on the right branch.
        for (const auto &z : out.result.zooms)
            EXPECT_LT(z.max_px, 1.0) << z.zoom;
    }
}

// Landmarks low enough that the lookup fades the offsets out (from 20
// degrees above the nadir) or drops them (within 5): the model fades them
// the same way.
TEST_F(Fit, FadesTheOffsetsNearTheNadirAsTheLookupDoes)
{
    Scene s = test::synthetic::standard_scene();
    // The first two landmarks lie 14 and 10 degrees above the nadir, inside the fade. The third,
    // 70 degrees above it, stays clear of the fade and shows the offsets at full strength.
    s.landmarks = {{0, 10.0f, -76.0f}, {1, 40.0f, -80.0f}, {2, -30.0f, -20.0f}};
    const std::vector<Row> rows = test::synthetic::observe(s, calibration_path);
    const long faded = std::count_if(rows.begin(), rows.end(), [](const Row &r) { return r.tilt < -70.0f; });
    ASSERT_GT(faded, 40);
    const cal::Outcome out = cal::fit(observations(rows), camera_of(s), options_of(s));
    ASSERT_EQ(out.problem, cal::Problem::none) << out.message;
    EXPECT_TRUE(out.result.set_aside.empty()) << out.result.set_aside.size();
    expect_offsets_read_back(s, out.result, 0.01f);
}

// With the library's compensation reading the written file, each landmark
// lands where it was seen, within a pixel and what half a motor step spans.
TEST_F(Fit, TheWrittenFileBringsEveryLandmarkWhereItIsSeen)
{
    const Scene s = test::synthetic::standard_scene();
    const std::vector<Row> rows = test::synthetic::observe(s, calibration_path);
    cal::Options o = options_of(s);
    o.fit_fov = true;
    const cal::Outcome out = cal::fit(observations(rows, false), camera_of(s), o);
    ASSERT_EQ(out.problem, cal::Problem::none) << out.message;
    const cal::Result &r = out.result;
    ASSERT_EQ(cal::save(cal::file_text(r), calibration_path).step, nullptr);
    vantro_context *ctx = vantro_context_create_f();
    vantro_set_pic_dim(ctx, s.width, s.height);
    vantro_set_projection_type(ctx, s.model);
    for (const Row &row : rows) {
        // Zooms are matched by exact float equality, and both results are dereferenced without a
        // check. The fit must therefore return each zoom unchanged and each landmark that occurs
        // in the rows.
        const auto z = std::find_if(r.zooms.begin(), r.zooms.end(), [&](auto &q) { return q.zoom == row.zoom; });
        const auto l = std::find_if(r.landmarks.begin(), r.landmarks.end(),
                                    [&](auto &q) { return q.landmark == row.landmark; });
        float pan = 0, tilt = 0;
        // Turns the motor position of the row into the direction the camera really looks in, by
        // way of the file just saved. That direction becomes the context's aim, and projecting the
        // fitted landmark must then give the pixel of the row.
        vantro_compensate_misalignment_offset_f(ctx, row.zoom, 1, row.pan, row.tilt, &pan, &tilt);
        vantro_set_pantilt_f(ctx, pan, tilt);
        vantro_set_horiz_fov_f(ctx, z->hfov_deg);
        // Set explicitly, because the context otherwise derives the vertical field of view instead
        // of using the fitted one.
        vantro_set_vert_fov_f(ctx, z->vfov_deg);
        int x = 0, y = 0;
        vantro_to_pixel_f2(ctx, &x, &y, static_cast<float>(l->pan_deg), static_cast<float>(l->tilt_deg));
        // The file holds whole steps while the landmarks keep their fitted directions, so each
        // axis may be off by half a step. Half steps of 0.3 and 0.4 pixels give 1 + 0.5 = 1.5
        // pixels.
        const double allowed = 1.0 + std::hypot(z->half_pan_step_px, z->half_tilt_step_px);
        EXPECT_LE(std::hypot(x - row.x, y - row.y), allowed) << "zoom " << row.zoom << " landmark " << row.landmark;
    }
    vantro_context_delete(ctx);
}

TEST_F(Fit, WithoutTheOtherFaceOnlyRelativeOffsets)
{
    Scene s = test::synthetic::standard_scene();
    s.poses.erase(std::remove_if(s.poses.begin(), s.poses.end(), [](auto &p) { return p.back; }), s.poses.end());
    const std::vector<cal::Observation> rows = observations(test::synthetic::observe(s, calibration_path));
    cal::Options o = options_of(s);
    const cal::Outcome refused = cal::fit(rows, camera_of(s), o);
    EXPECT_EQ(refused.problem, cal::Problem::one_face);
    EXPECT_NE(refused.message.find("no landmark is seen from both faces"), std::string::npos) << refused.message;

    // Pinned at zoom 1, the other zooms' offsets come out relative to it,
    // and the landmarks' directions absorb zoom 1's offsets. The rotation of
    // the compensation makes that no exact difference of the true offsets,
    // and from one face the tilt offsets trade off with the landmarks'
    // tilts but weakly: the rows are still explained within a few pixels.
    o.relative_to = 1.0f;
    const cal::Outcome out = cal::fit(rows, camera_of(s), o);
    ASSERT_EQ(out.problem, cal::Problem::none) << out.message;
    ASSERT_EQ(out.result.zooms.size(), 3u);
    EXPECT_TRUE(out.result.zooms[0].pinned);
    EXPECT_EQ(out.result.zooms[0].pan_steps_written, 0);
    EXPECT_EQ(out.result.zooms[0].tilt_steps_written, 0);
    for (size_t k = 0; k < 3; ++k) {
        // With 40 true steps at the pinned zoom and 47 here, the expected value is 7 and anything
        // from 4 to 10 passes. Tilt gets the wider margin because it is the weakly determined
        // axis.
        EXPECT_NEAR(out.result.zooms[k].pan_steps_written, s.zooms[k].pan_steps - s.zooms[0].pan_steps, 3) << k;
        EXPECT_NEAR(out.result.zooms[k].tilt_steps_written, s.zooms[k].tilt_steps - s.zooms[0].tilt_steps, 10) << k;
        EXPECT_LT(out.result.zooms[k].max_px, 3.0) << k;
    }
}

TEST_F(Fit, RefusesWhatTheDataCannotGive)
{
    const Scene s = test::synthetic::standard_scene();
    const std::vector<cal::Observation> all = observations(test::synthetic::observe(s, calibration_path));
    // Keeps all rows of the other zooms and the first keep rows of this one. The short circuit
    // matters: kept is counted up only for rows at the given zoom.
    auto at_zoom = [&](float zoom, size_t keep) {
        std::vector<cal::Observation> rows;
        size_t kept = 0;
        for (const auto &o : all)
            if (o.zoom != zoom || kept++ < keep)
                rows.push_back(o);
        return rows;
    };
    // Gives each row the pose of the first row with the same landmark but leaves its pixel alone.
    // The search runs over the untouched list the rows were copied from, so it finds a match.
    auto one_pose = [&] {
        std::vector<cal::Observation> rows = all;
        for (auto &o : rows) {
            const auto &first = *std::find_if(all.begin(), all.end(), [&](auto &a) { return a.landmark == o.landmark; });
            o.pan_deg = first.pan_deg;
            o.tilt_deg = first.tilt_deg;
        }
        return rows;
    };
    // Zoom 30 seen only within 5 degrees of the zenith, where the lookup
    // gives no offset: nothing there tells its offsets.
    auto at_zenith = [&] {
        std::vector<cal::Observation> rows;
        for (const auto &o : all)
            if (o.zoom != 30.0f)
                rows.push_back(o);
        // Six rows at tilts from 88 to 90.5 degrees. That is more than the minimum of 3, so the
        // refusal has to come from the missing influence of the offsets and not from the number of
        // rows.
        for (int k = 0; k < 6; ++k) {
            cal::Observation o = all.front();
            o.zoom = 30.0f;
            o.tilt_deg = 88.0f + static_cast<float>(k) * 0.5f;
            o.line = 1000 + k;
            rows.push_back(o);
        }
        return rows;
    };
    auto with = [&](auto change) {
        std::vector<cal::Observation> rows = all;
        change(rows);
        return rows;
    };
    // Each variant below changes a single field of base, so a refusal can be put down to that
    // field.
    cal::Options base = options_of(s);
    cal::Options fov = base;
    fov.fit_fov = true;
    cal::Options no_steps = base;
    no_steps.tilt_steps = 0;
    cal::Options capped = base;
    capped.max_iterations = 2;
    cal::Options elsewhere = base;
    elsewhere.relative_to = 5.0f;
    // The message is a fragment to be found in the full text, which lets a case stop before a
    // computed number such as the final cost. The two row-count cases lie one below their minimum,
    // and the 4 rows refused with fields of view would be enough for the offsets alone.
    struct Case {
        const char *name;
        std::vector<cal::Observation> rows;
        cal::Options options;
        cal::Problem problem;
        std::string message;
    } cases[] = {
        {"two rows at zoom 10", at_zoom(10.0f, 2), base, cal::Problem::too_few_rows,
         "zoom 10 has 2 rows; fitting its offsets needs at least 3"},
        {"four rows at zoom 10, with fovs", at_zoom(10.0f, 4), fov, cal::Problem::too_few_rows,
         "zoom 10 has 4 rows; fitting its offsets and its fields of view needs at least 5"},
        {"one pose per landmark", one_pose(), base, cal::Problem::one_pose,
         "every landmark is seen from one pose only"},
        {"offsets at the zenith only", at_zenith(), base, cal::Problem::not_determined,
         "offset at zoom 30 is not determined by the observations"},
        {"too few iterations", all, capped, cal::Problem::not_converged, "the fit did not converge (final cost "},
        {"no tilt steps", all, no_steps, cal::Problem::bad_value, "motor steps of a full turn"},
        {"pinned zoom not observed", all, elsewhere, cal::Problem::bad_value,
         "--relative-to 5: no observations at that zoom"},
        {"no fov", with([](auto &r) { r[7].hfov_deg = NAN; }), base, cal::Problem::bad_value,
         "line 9: no horizontal field of view for zoom"},
        {"tilt beyond 270", with([](auto &r) { r[4].tilt_deg = 271.0f; }), base, cal::Problem::bad_value,
         "line 6: tilt 271 lies beyond 270 degrees"},
        {"a NaN pixel", with([](auto &r) { r[0].x_px = NAN; }), base, cal::Problem::bad_value, "line 2: zoom, pan"},
        {"no rows", {}, base, cal::Problem::too_few_rows, "no observations"},
    };
    // Uses EXPECT throughout, so one wrong refusal does not hide the cases after it.
    for (const Case &c : cases) {
        const cal::Outcome out = cal::fit(c.rows, camera_of(s), c.options);
        EXPECT_EQ(out.problem, c.problem) << c.name << ": " << out.message;
        EXPECT_NE(out.message.find(c.message), std::string::npos) << c.name << ": " << out.message;
    }
}

// The text carries each offset with its sign reversed: 12 and -7 written steps appear as -12,7,
// and zero stays a plain 0. Entries keep the order of the vector, unsorted by zoom, and 1/3 takes
// eight digits to read back as the same float.
TEST_F(Fit, TheFileTextIsWhatTheLibraryReads)
{
    cal::Result r;
    // The two step counts differ so that a swap of the pan and tilt lines would show.
    r.pan_steps = 36000;
    r.tilt_steps = 18000;
    r.zooms.resize(3);
    r.zooms[0].zoom = 1.0f;
    r.zooms[0].pan_steps_written = 12;
    r.zooms[0].tilt_steps_written = -7;
    r.zooms[1].zoom = 2.5f;
    r.zooms[1].pan_steps_written = -3;
    r.zooms[1].tilt_steps_written = 0;
    r.zooms[2].zoom = 1.0f / 3.0f;  // no short decimal
    EXPECT_EQ(cal::file_text(r),
              "[ptzcal]\nPTZCAL_MECH_OFFSET = 0,0\nPTZCAL_OPT_OFFSET = 1,-12,7;2.5,3,0;0.33333334,0,0\n"
              "PAN_ROTATION_STEPS = 36000\nTILT_ROTATION_STEPS = 18000\n");
    EXPECT_EQ(cal::path_under("/srv/cam"), "/srv/cam/var/run/ptz/mo_data_file");
}

// Each step of the save fails once: the old file stays, no temporary file
// is left, and the failing step is named with its errno.
TEST_F(Fit, AFailedSaveLeavesTheOldFile)
{
    const std::string old_text = "PTZCAL_MECH_OFFSET = 0,0\n";
    // Has to match the temporary name that save uses, or the check that nothing is left behind
    // would look at the wrong file.
    const std::string temp = calibration_path + ".tmp";
    struct Case {
        const char *step;
        // The injected functions capture nothing and so convert to plain function pointers. In
        // their bodies the comma operator sets errno first and then yields the failure value: -1,
        // null, false or EOF, depending on the operation.
        void (*inject)(files::FileOps &);
        int error;
    } cases[] = {
        {"lock", [](files::FileOps &o) { o.lock_dir = [](const char *) { return errno = ENOLCK, -1; }; }, ENOLCK},
        {"open", [](files::FileOps &o) { o.open_temp = [](const char *) { return errno = EROFS, (FILE *)nullptr; }; },
         EROFS},
        {"write", [](files::FileOps &o) { o.write = [](FILE *, const char *, size_t) { return errno = ENOSPC, false; }; },
         ENOSPC},
        {"chmod", [](files::FileOps &o) { o.chmod_file = [](int, mode_t) { return errno = EPERM, -1; }; }, EPERM},
        {"flush", [](files::FileOps &o) { o.flush = [](FILE *) { return errno = ENOSPC, EOF; }; }, ENOSPC},
        {"fsync", [](files::FileOps &o) { o.sync_file = [](int) { return errno = EIO, -1; }; }, EIO},
        {"rename", [](files::FileOps &o) { o.rename_file = [](const char *, const char *) { return errno = EXDEV, -1; }; },
         EXDEV},
    };
    for (const Case &c : cases) {
        test::write_file(calibration_path, old_text);
        // A fresh copy for each case, so that only one operation fails at a time and the rest run
        // for real.
        files::FileOps ops = files::system_file_ops;
        c.inject(ops);
        const cal::SaveFailure f = cal::save("new\n", calibration_path, ops);
        ASSERT_NE(f.step, nullptr) << c.step;
        EXPECT_STREQ(f.step, c.step);
        // The reported error must be the one from the failing step, so save has to keep errno
        // before its clean-up makes further calls that may change it.
        EXPECT_EQ(f.error, c.error) << c.step;
        EXPECT_EQ(test::read_file(calibration_path), old_text) << c.step;
        EXPECT_FALSE(test::file_exists(temp)) << c.step;
    }
    // After the rename the new file is in place even when the directory
    // cannot be synced; the failure is still reported.
    files::FileOps ops = files::system_file_ops;
    ops.sync_dir = [](int) { return errno = EINVAL, -1; };
    const cal::SaveFailure f = cal::save("new\n", calibration_path, ops);
    EXPECT_STREQ(f.step, "fsync directory");
    EXPECT_EQ(test::read_file(calibration_path), "new\n");
    // An ordinary save still goes through after the failed ones, so none of them left anything
    // behind that blocks the next.
    EXPECT_EQ(cal::save("newer\n", calibration_path).step, nullptr);
    EXPECT_EQ(test::read_file(calibration_path), "newer\n");
}

}  // namespace
}  // namespace vantro
