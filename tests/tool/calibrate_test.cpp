// vantro calibrate on synthetic observations made with the library, its
// refusals of bad input, --write, --json and --plot, and the example of
// docs/calibration.md.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "calibration/synthetic.h"
#include "numbers.h"
#include "support/test_support.h"
#include "tool_test_support.h"
#include "vantro.h"

namespace {

namespace synthetic = vantro::test::synthetic;
using vantro::test::vantro_tool;
using vantro::tool::format_float;

// expect_offsets puts a fitted file here for the library to load, so the fixture clears this path
// both before and after each test.
const std::string calibration = vantro::test::rooted("/var/run/ptz/mo_data_file");

// The rows as a CSV file: header on line 1, row k on line k + 2.
std::string csv(const std::vector<synthetic::Row> &rows, bool with_fov)
{
    std::ostringstream o;
    o << "zoom,pan,tilt,landmark,x,y" << (with_fov ? ",hfov,vfov" : "") << "\n";
    for (const auto &r : rows) {
        // The angles go through format_float because a stream prints only six significant digits
        // of a float by default, and the fit would then see rounded poses.
        o << format_float(r.zoom) << "," << format_float(r.pan) << "," << format_float(r.tilt) << ","
          << r.landmark << "," << r.x << "," << r.y;
        if (with_fov)
            o << "," << format_float(r.hfov) << "," << format_float(r.vfov);
        o << "\n";
    }
    return o.str();
}

// Gives each test fresh rows of one scene, a way to run the tool on them, and a check of the
// fitted file through the library. What the tool prints is thus judged by the offsets the library
// gets from it, not by its numbers as text.
class ToolCalibrate : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Cleared here as well as in TearDown, since a run that was interrupted leaves its files
        // behind. This has to come before observe, which is given the same path.
        vantro::test::remove_file(calibration);
        vantro::test::remove_tree(camera);
        rows = synthetic::observe(scene, calibration);
    }
    void TearDown() override
    {
        vantro::test::remove_file(calibration);
        vantro::test::remove_tree(camera);
    }

    // The default name is shared: a second call replaces the text behind the path returned by the
    // first. Pass another name if a test needs two files at once.
    std::string observations(const std::string &text, const std::string &name = "observations.csv")
    {
        const std::string path = vantro::test::scratch_dir() + "/" + name;
        vantro::test::write_file(path, text);
        return path;
    }

    vantro::test::ToolResult calibrate(std::vector<std::string> args, const std::string &file)
    {
        // The fixed options go in front and the test's own after them, so a test can repeat an
        // option. The "bad steps" case does so: its --steps 36000 follows the 36000,36000 given
        // here.
        args.insert(args.begin(), {"calibrate", "--size", "1920x1080", "--model", "rectilinear", "--steps",
                                   "36000,36000"});
        args.push_back(file);
        return vantro_tool(args);
    }

    // The offsets the library reads from `text` at each zoom of the scene.
    void expect_offsets(const std::string &text)
    {
        // The file must be in place before the context exists, so that whichever library call
        // loads it finds the fitted text.
        vantro::test::write_file(calibration, text);
        vantro_context *ctx = vantro_context_create_f();
        for (const auto &z : scene.zooms) {
            float pan = 0, tilt = 0;
            vantro_get_misalignment_offset_f(ctx, z.zoom, 0.0f, &pan, &tilt);
            // At 36000 steps a turn one motor step is 360 / 36000 = 0.01 degrees, so the fit may
            // be off by no more than one step.
            EXPECT_NEAR(pan, synthetic::truth_deg(scene, z.pan_steps), 0.01f) << z.zoom;
            EXPECT_NEAR(tilt, synthetic::truth_deg(scene, z.tilt_steps), 0.01f) << z.zoom;
        }
        vantro_context_delete(ctx);
        // Removed at once because a test may run calibrate again after this check, and that run
        // should not find fitted offsets in place.
        vantro::test::remove_file(calibration);
    }

    const synthetic::Scene scene = synthetic::standard_scene();
    std::vector<synthetic::Row> rows;
    const std::string camera = vantro::test::scratch_dir() + "/calibrated_camera";
};

TEST_F(ToolCalibrate, PrintsTheFileThatGivesTheOffsets)
{
    auto r = calibrate({}, observations(csv(rows, true)));
    ASSERT_EQ(r.status, 0) << r.err;
    // The 46 characters are the first two lines, 9 and 25 long with their newlines, and 12
    // characters of the third. The fitted numbers further on are left to expect_offsets, which
    // allows a tolerance.
    EXPECT_EQ(r.out.substr(0, 46), "[ptzcal]\nPTZCAL_MECH_OFFSET = 0,0\nPTZCAL_OPT_O");
    expect_offsets(r.out);
    EXPECT_NE(r.err.find("vantro calibrate: 3 zooms, 3 landmarks, " + std::to_string(rows.size()) +
                         " rows, 0 set aside"),
              std::string::npos)
        << r.err;
    // Half of the 0.01 degree step that --steps 36000,36000 gives.
    EXPECT_NE(r.err.find("zoom 10: half a motor step is 0.0050 deg ="), std::string::npos) << r.err;
}

TEST_F(ToolCalibrate, FitsTheFieldsOfViewAndSetsAsideTheMisclickedLines)
{
    std::vector<synthetic::Row> moved = rows;
    std::string lines;
    for (size_t i = 5; i < moved.size(); i += 10) {
        moved[i].x += (i % 20 == 5) ? 50 : -50;
        lines += (lines.empty() ? "" : ", ") + std::to_string(i + 2);
    }
    // The CSV has no field-of-view columns here, so --fit-fov has to find the fields from the
    // pixels alone, with the moved rows still in the input.
    auto r = calibrate({"--fit-fov"}, observations(csv(moved, false)));
    ASSERT_EQ(r.status, 0) << r.err;
    expect_offsets(r.out);
    EXPECT_NE(r.err.find("  set aside: lines " + lines + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("zoom 30: hfov 4.00"), std::string::npos) << r.err;

    // The same as one JSON object, with the file's text in it.
    auto j = calibrate({"--fit-fov", "--json"}, observations(csv(moved, false)));
    ASSERT_EQ(j.status, 0) << j.err;
    // The report that otherwise goes to stderr is part of the object with --json, so a program
    // reading stdout gets everything and stderr stays empty.
    EXPECT_EQ(j.err, "");
    EXPECT_NE(j.out.find("\"set_aside\": [" + lines + "]"), std::string::npos);
    std::string text = r.out;
    // Turns each newline into the two characters of its JSON escape and goes on after them. Only
    // newlines are escaped, so the comparison also relies on the file's text holding no quote or
    // backslash.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
        text.replace(at, 1, "\\n");
    EXPECT_NE(j.out.find("\"text\": \"" + text + "\"}"), std::string::npos) << j.out;
}

TEST_F(ToolCalibrate, WritesTheFileUnderTheRootOnly)
{
    const std::string file = observations(csv(rows, true));
    // Without --root the tool must refuse with status 2, the status of bad arguments; a save that
    // is tried and fails gives 1 further down.
    auto refused = calibrate({"--write"}, file);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("vantro calibrate: --write saves under --root DIR only"), std::string::npos)
        << refused.err;

    // The directory has to exist first: the tool does not create it, as the last part of this test
    // shows.
    vantro::test::make_dirs(camera + "/var/run/ptz");
    auto r = calibrate({"--root", camera, "--write"}, file);
    ASSERT_EQ(r.status, 0) << r.err;
    // --write saves the same bytes that the tool prints, and still prints them.
    EXPECT_EQ(vantro::test::read_file(camera + "/var/run/ptz/mo_data_file"), r.out);
    EXPECT_FALSE(vantro::test::file_exists(camera + "/var/run/ptz/mo_data_file.tmp"));
    EXPECT_NE(r.err.find("note: saved " + camera + "/var/run/ptz/mo_data_file"), std::string::npos) << r.err;
    // The tool reads back what it wrote.
    auto back = vantro_tool({"--root", camera, "misalignment", "show"});
    EXPECT_EQ(back.out.substr(0, 14), "status loaded\n");

    // Without the directory the save fails, named with its step.
    vantro::test::remove_tree(camera + "/var/run/ptz");
    auto failed = calibrate({"--root", camera, "--write"}, file);
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("cannot save " + camera + "/var/run/ptz/mo_data_file: lock: "), std::string::npos)
        << failed.err;
}

TEST_F(ToolCalibrate, DrawsTheResiduals)
{
    const std::string svg = vantro::test::scratch_dir() + "/residuals.svg";
    // A picture left from an earlier run would otherwise pass the checks even if this run drew
    // nothing.
    vantro::test::remove_file(svg);
    auto r = calibrate({"--plot", svg}, observations(csv(rows, true)));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string picture = vantro::test::read_file(svg);
    EXPECT_EQ(picture.substr(0, 5), "<?xml");
    EXPECT_NE(picture.find("zoom 10: rms"), std::string::npos);
    size_t arrows = 0;
    for (size_t at = 0; (at = picture.find("<polyline", at)) != std::string::npos; ++at)
        ++arrows;
    // One polyline for each row, so the picture may use that element for nothing but the arrows;
    // an axis drawn with it would break the count.
    EXPECT_EQ(arrows, rows.size());
}

TEST_F(ToolCalibrate, RefusesBadInputWithAClearMessage)
{
    const std::string good = csv(rows, true);
    std::string no_tilt = good;
    // Only the header line changes: tilt becomes height, and the data below it stays valid.
    no_tilt.replace(0, no_tilt.find('\n'), "zoom,pan,height,landmark,x,y,hfov,vfov");
    std::string not_a_number = good;
    const size_t third = not_a_number.find('\n', not_a_number.find('\n') + 1) + 1;
    const size_t x_at = [&] {
        size_t at = third;
        for (int k = 0; k < 4; ++k)
            at = not_a_number.find(',', at) + 1;
        return at;
    }();
    not_a_number.replace(x_at, not_a_number.find(',', x_at) - x_at, "12o4");

    std::vector<synthetic::Row> front = rows, two_at_10, one_pose = rows;
    // Tilts beyond 90 degrees either way are the camera's other face; without those rows each
    // landmark is seen from one face only.
    front.erase(std::remove_if(front.begin(), front.end(), [](auto &r) { return std::fabs(r.tilt) > 90.0f; }),
                front.end());
    int at_10 = 0;
    // The counter moves only on rows of zoom 10, because || stops at the first true operand. The
    // first two of them pass with 0 and 1, the later ones fail, and the rows of other zooms all
    // stay.
    for (const auto &r : rows)
        if (r.zoom != 10.0f || at_10++ < 2)
            two_at_10.push_back(r);
    // The pose now depends on the landmark alone: landmark 0 is at pan 1 in all its rows, landmark
    // 2 at pan 3. The rows still number as many as before, so the refusal is about poses, not
    // about too few rows.
    for (auto &r : one_pose) {
        r.pan = 1.0f + static_cast<float>(r.landmark);
        r.tilt = 2.0f;
    }
    struct Case {
        std::string name, text;
        std::vector<std::string> flags;
        std::string message;
    } cases[] = {
        {"missing", no_tilt, {}, "observations.csv:1: the header has no column 'tilt'"},
        {"not a number", not_a_number, {}, "observations.csv:3: column x: '12o4' is not a number"},
        {"few rows", csv(two_at_10, true), {}, "zoom 10 has 2 rows; fitting its offsets needs at least 3"},
        {"one pose", csv(one_pose, true), {}, "every landmark is seen from one pose only"},
        {"one face", csv(front, true), {}, "no landmark is seen from both faces"},
        {"not converging", good, {"--max-iterations", "1"}, "the fit did not converge (final cost "},
        {"no fov", csv(rows, false), {}, "line 2: no horizontal field of view for zoom 1"},
        {"bad steps", good, {"--steps", "36000"}, "--steps: '36000' is not PAN,TILT"},
    };
    // Bad input gives status 2 and an empty stdout, so a caller that redirects the output never
    // takes a partial file for a fit.
    for (const Case &c : cases) {
        auto r = calibrate(c.flags, observations(c.text));
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_NE(r.err.find("vantro calibrate: "), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
    // One face is enough with a zoom pinned.
    auto pinned = calibrate({"--relative-to", "1"}, observations(csv(front, true)));
    // These are the rows that the "one face" case refuses; only the pinned zoom makes them enough.
    EXPECT_EQ(pinned.status, 0) << pinned.err;
    EXPECT_NE(pinned.err.find("zoom 1: offsets 0 (--relative-to)"), std::string::npos) << pinned.err;
}

// The ```LANG blocks of docs/calibration.md, in order.
std::vector<std::string> blocks(const std::string &lang)
{
    const std::string doc = vantro::test::read_file(VANTRO_DOCS_DIR "/calibration.md");
    std::vector<std::string> found;
    const std::string open = "```" + lang + "\n";
    for (size_t at = 0; (at = doc.find(open, at)) != std::string::npos;) {
        at += open.size();
        // The search goes on from the closing fence, which cannot match as an opening one because
        // the language name is missing. A block that is never closed runs to the end of the
        // document and ends the loop.
        const size_t end = doc.find("```\n", at);
        found.push_back(doc.substr(at, end - at));
        at = end;
    }
    return found;
}

TEST_F(ToolCalibrate, TheDocumentedExampleGivesItsOutput)
{
    const std::vector<std::string> csvs = blocks("csv"), commands = blocks("console"), files = blocks("ini"),
                                   reports = blocks("text");
    ASSERT_EQ(csvs.size(), 1u);
    ASSERT_GE(commands.size(), 1u);
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(reports.size(), 1u);
    const std::string file = observations(csvs[0]);
    // "$ vantro calibrate ... observations.csv" on the first line.
    std::istringstream words(commands[0].substr(0, commands[0].find('\n')));
    std::vector<std::string> args;
    // Splits at white space with no shell quoting, so the documented command must not need any.
    // The documented file name is replaced by the path of the scratch copy.
    for (std::string w; words >> w;)
        args.push_back(w == "observations.csv" ? file : w);
    // Guards the two reads and the erase below, which would run past the end of a shorter command.
    ASSERT_GE(args.size(), 3u);
    ASSERT_EQ(args[0], "$");
    ASSERT_EQ(args[1], "vantro");
    args.erase(args.begin(), args.begin() + 2);
    auto r = vantro_tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The document is compared byte for byte, so a change to the tool's output or report wording
    // has to be made in docs/calibration.md too.
    EXPECT_EQ(r.out, files[0]);
    EXPECT_EQ(r.err, reports[0]);
}

}  // namespace
