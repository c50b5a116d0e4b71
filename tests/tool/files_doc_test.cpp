// docs/files.md: its example of each file, put under --root, gives what the
// text says it gives, and its ovra.conf is what the library writes.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tool_test_support.h"

namespace {

using vantro::test::vantro_tool;

// The ```ini blocks of the document, in order.
std::vector<std::string> ini_blocks()
{
    const std::string doc = vantro::test::read_file(VANTRO_DOCS_DIR "/files.md");
    std::vector<std::string> blocks;
    for (size_t at = 0; (at = doc.find("```ini\n", at)) != std::string::npos;) {
        // Skips the opening fence, which is 7 characters with its newline.
        at += 7;
        // An unclosed block gives npos here: the rest of the document becomes the block, and the
        // next search finds nothing and ends the loop.
        size_t end = doc.find("```\n", at);
        blocks.push_back(doc.substr(at, end - at));
        at = end;
    }
    return blocks;
}

// Each test gets an empty root of its own below the scratch directory, so what a command prints
// comes from the documented files alone.
class FilesDoc : public ::testing::Test {
  protected:
    void SetUp() override { vantro::test::remove_tree(camera); }
    void TearDown() override { vantro::test::remove_tree(camera); }
    // Returns the status and stdout as two strings, so that one comparison covers both. stderr is
    // dropped; --root goes before the subcommand.
    std::vector<std::string> run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--root", camera});
        auto r = vantro_tool(args);
        return {std::to_string(r.status), r.out};
    }
    const std::string camera = vantro::test::scratch_dir() + "/documented";
};

TEST_F(FilesDoc, TheExamplesGiveWhatTheTextSays)
{
    const std::vector<std::string> blocks = ini_blocks();
    // The blocks are used by position: the misalignment file, remoteptz.conf, then ovra.conf. A
    // block added to the document or moved within it needs the indexes below changed.
    ASSERT_EQ(blocks.size(), 3u);
    vantro::test::write_file(camera + "/var/run/ptz/mo_data_file", blocks[0]);
    vantro::test::write_file(camera + "/etc/vantro/remoteptz.conf", blocks[1]);
    EXPECT_EQ(run({"misalignment", "offset", "10", "0"}), (std::vector<std::string>{"0", "-6 4\n"}));
    EXPECT_EQ(run({"misalignment", "show"})[1].substr(0, 14), "status loaded\n");
    // Without a step count, that axis's offset is 0, as the text says.
    const std::string doc = vantro::test::read_file(VANTRO_DOCS_DIR "/files.md");
    // The sentence is searched with its line breaks and indentation, so rewrapping that paragraph
    // of the document fails this check.
    EXPECT_NE(doc.find("Without the line\n  `PAN_ROTATION_STEPS = 720`, the example above gives for\n"
                       "  `vantro misalignment offset 10 0` the output `0 4`, status 0."),
              std::string::npos);
    std::string no_pan_steps = blocks[0];
    // 25 is the length of the line with its newline. If the document's example loses the line,
    // erase throws on npos instead of letting the test go on with an unchanged file.
    no_pan_steps.erase(no_pan_steps.find("PAN_ROTATION_STEPS = 720\n"), 25);
    vantro::test::write_file(camera + "/var/run/ptz/mo_data_file", no_pan_steps);
    EXPECT_EQ(run({"misalignment", "offset", "10", "0"}), (std::vector<std::string>{"0", "0 4\n"}));
    // The whole example goes back because the compensate checks below need the pan offset of -6.
    vantro::test::write_file(camera + "/var/run/ptz/mo_data_file", blocks[0]);
    EXPECT_EQ(run({"remote", "show", "--channel", "2"}), (std::vector<std::string>{"0", "12.5 -3.25 7 1\n"}));
    // Each angle is printed in degrees and then as q16: 55.5 * 65536 = 3637248.
    EXPECT_EQ(run({"remote", "lens-fov", "--size", "1920x1080"})[1], "98.666290283203125 6466194 55.5 3637248\n");
    // A save of channel 2 leaves the example as it is.
    EXPECT_EQ(run({"remote", "set-center", "2", "12.5", "-3.25"})[0], "0");
    EXPECT_EQ(vantro::test::read_file(camera + "/etc/vantro/remoteptz.conf"), blocks[1]);
    // The help explains surprising results on these files with the numbers
    // they give.
    const auto help = [](std::vector<std::string> command) {
        command.insert(command.begin(), "help");
        std::string text = vantro_tool(command).out;
        // Joins the lines and squeezes runs of spaces to one, so the phrases below are found
        // wherever the help text happens to wrap.
        for (size_t at; (at = text.find('\n')) != std::string::npos;)
            text.replace(at, 1, " ");
        while (text.find("  ") != std::string::npos)
            text.replace(text.find("  "), 2, " ");
        return text;
    };
    const std::string compensate = help({"misalignment", "compensate"});
    EXPECT_NE(compensate.find("10 20 0 gives 14 4, and --undo 10 14 4 gives 19.985262 -0.021839103"),
              std::string::npos)
        << compensate;
    // The offset -6 4 at zoom 10 takes 20 0 to 14 4. Undoing 14 4 does not come back to exactly 20
    // 0, which is why the help quotes the figures.
    EXPECT_EQ(run({"misalignment", "compensate", "10", "20", "0"}), (std::vector<std::string>{"0", "14 4\n"}));
    EXPECT_EQ(run({"misalignment", "compensate", "--undo", "10", "14", "4"}),
              (std::vector<std::string>{"0", "19.985262 -0.021839103\n"}));
    const std::string to_ptz = help({"remote", "to-ptz"});
    EXPECT_NE(to_ptz.find("centre 12.5 -3.25, gives 12.5 -3.2452545166015625 at 960 540 of 1920x1080"),
              std::string::npos)
        << to_ptz;
    EXPECT_EQ(run({"remote", "to-ptz", "--channel", "2", "--size", "1920x1080", "960", "540"})[1],
              "12.5 819200 -3.2452545166015625 -212681\n");
    const std::string to_pixel = help({"to-pixel"});
    EXPECT_NE(to_pixel.find("at rotation 90 on 1920x1080: 1194 705, and with --fixed 672 1253"), std::string::npos)
        << to_pixel;
    // In the second pair "--model" only marks the run without --fixed; it is not meant to reach
    // the tool.
    for (const auto &[fixed, pixel] : {std::pair{"--fixed", "672 1253 "}, {"--model", "1194 705 "}}) {
        std::vector<std::string> args = {"to-pixel", "--hfov", "60", "--vfov", "40", "--size", "1920x1080",
                                         "--rotation", "90", "--model", "rectilinear", fixed, "10", "5"};
        // The marker stands third from the end, before the pan and tilt values, and is erased
        // there, leaving the real --model rectilinear.
        if (std::string(fixed) == "--model")
            args.erase(args.end() - 3);
        // Both expected texts are 9 characters with the closing space, which makes sure that the
        // second number is complete. The rest of the line is left open.
        EXPECT_EQ(run(args)[1].substr(0, 9), pixel);
    }
    // The defaults as the library writes them.
    EXPECT_EQ(run({"ovra", "save", "--defaults"})[0], "0");
    EXPECT_EQ(vantro::test::read_file(camera + "/etc/vantro/ovra.conf"), blocks[2]);
}

}  // namespace
