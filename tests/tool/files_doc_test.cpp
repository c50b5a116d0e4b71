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
        at += 7;
        size_t end = doc.find("```\n", at);
        blocks.push_back(doc.substr(at, end - at));
        at = end;
    }
    return blocks;
}

class FilesDoc : public ::testing::Test {
  protected:
    void SetUp() override { vantro::test::remove_tree(camera); }
    void TearDown() override { vantro::test::remove_tree(camera); }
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
    ASSERT_EQ(blocks.size(), 3u);
    vantro::test::write_file(camera + "/var/run/ptz/mo_data_file", blocks[0]);
    vantro::test::write_file(camera + "/etc/vantro/remoteptz.conf", blocks[1]);
    EXPECT_EQ(run({"misalignment", "offset", "10", "0"}), (std::vector<std::string>{"0", "-6 4\n"}));
    EXPECT_EQ(run({"misalignment", "show"})[1].substr(0, 14), "status loaded\n");
    // Without a step count, that axis's offset is 0, as the text says.
    const std::string doc = vantro::test::read_file(VANTRO_DOCS_DIR "/files.md");
    EXPECT_NE(doc.find("Without the line\n  `PAN_ROTATION_STEPS = 720`, the example above gives for\n"
                       "  `vantro misalignment offset 10 0` the output `0 4`, status 0."),
              std::string::npos);
    std::string no_pan_steps = blocks[0];
    no_pan_steps.erase(no_pan_steps.find("PAN_ROTATION_STEPS = 720\n"), 25);
    vantro::test::write_file(camera + "/var/run/ptz/mo_data_file", no_pan_steps);
    EXPECT_EQ(run({"misalignment", "offset", "10", "0"}), (std::vector<std::string>{"0", "0 4\n"}));
    vantro::test::write_file(camera + "/var/run/ptz/mo_data_file", blocks[0]);
    EXPECT_EQ(run({"remote", "show", "--channel", "2"}), (std::vector<std::string>{"0", "12.5 -3.25 7 1\n"}));
    EXPECT_EQ(run({"remote", "lens-fov", "--size", "1920x1080"})[1], "98.666290283203125 6466194 55.5 3637248\n");
    // A save of channel 2 leaves the example as it is.
    EXPECT_EQ(run({"remote", "set-center", "2", "12.5", "-3.25"})[0], "0");
    EXPECT_EQ(vantro::test::read_file(camera + "/etc/vantro/remoteptz.conf"), blocks[1]);
    // The defaults as the library writes them.
    EXPECT_EQ(run({"ovra", "save", "--defaults"})[0], "0");
    EXPECT_EQ(vantro::test::read_file(camera + "/etc/vantro/ovra.conf"), blocks[2]);
}

}  // namespace
