// Every save of the library under a power cut after each of its steps: the
// remote camera's set-center, the overview lens's save, backup and restore,
// and the calibration writer's save of the misalignment calibration. What a cut may leave is disk.h's model; what must hold in each
// state is power_cut.h's list.
//
// Crash states beyond a bound per step are drawn at random; the seed is
// printed, and VANTRO_POWER_LOSS_SEED=<seed> draws the same ones again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "calibration.h"
#include "files/config_file.h"
#include "files/paths.h"
#include "outside/kvini.h"
#include "ovra/config.h"
#include "power_loss/power_cut.h"
#include "remote/store.h"
#include "robustness/versions.h"
#include "support/test_support.h"
#include "vantro.h"

namespace vantro::power_loss {
namespace {

// Crash states checked at most per step; beyond, a sample of this many.
constexpr std::size_t bound = 64;

std::uint64_t seed()
{
    static const std::uint64_t s = [] {
        if (const char *given = std::getenv("VANTRO_POWER_LOSS_SEED"))
            return static_cast<std::uint64_t>(std::strtoull(given, nullptr, 10));
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    return s;
}

void report(const Scenario &s, const Counts &c)
{
    std::printf("%s: %zu steps, %zu crash states checked of %zu (sampled at %zu steps), seed %llu\n", s.what.c_str(),
                c.steps, c.states, c.possible, c.sampled_steps, static_cast<unsigned long long>(seed()));
}

std::string hex(float f)
{
    char text[32];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(f));
    return text;
}

// --- the model's rules -------------------------------------------------------------

// A file of 1000 unsynced bytes created as t, given a mode and renamed over
// a, with the directory not synced: every state the rules allow, and only
// those.
TEST(PowerLossModel, AnUnsyncedFileRenamedOverAnother)
{
    const File old = created_file("old");
    File fresh = created_file("");
    File written = created_file(std::string(1000, 'x'));
    written.mode = fresh.mode == 0640 ? 0604 : 0640;
    Snapshot s;
    s.durable = {{"a", 0}};
    s.live = {{"a", 1}};
    s.pending = {{DirOp::create, "t", "", 1}, {DirOp::rename, "t", "a", 1}};
    s.inodes = {{old, old}, {fresh, written}};
    std::mt19937_64 rng(1);
    std::size_t total = 0;
    const std::vector<CrashState> states = crash_states(s, 100, rng, 1, &total);

    // Seven versions of the data (lost; the first sector kept; a garbage
    // first or second sector; zeros from byte 0 or 512; all kept), each with
    // the mode kept or lost; t is there only while the rename is lost, and
    // the rename never without the create.
    EXPECT_EQ(total, 1u + 14u + 14u);
    ASSERT_EQ(states.size(), total);
    std::size_t renamed = 0, both = 0;
    std::set<std::string> data;
    for (const CrashState &c : states) {
        SCOPED_TRACE(c.how);
        ASSERT_EQ(c.files.count("a"), 1u);
        const File &a = c.files.at("a");
        if (c.files.count("t") != 0) {
            ++both;
            EXPECT_EQ(a, old);
        } else if (a != old) {
            ++renamed;
            EXPECT_TRUE(a.mode == fresh.mode || a.mode == written.mode);
            data.insert(a.data);
        }
    }
    EXPECT_EQ(renamed, 14u);
    EXPECT_EQ(both, 14u);
    const std::string x(512, 'x');
    const std::set<std::string> plain = {"", x, std::string(1000, 'x'), std::string(1000, '\0'),
                                         x + std::string(488, '\0')};
    ASSERT_EQ(data.size(), 7u);
    std::vector<std::string> garbage;
    for (const std::string &d : data)
        if (plain.count(d) == 0)
            garbage.push_back(d);
    ASSERT_EQ(garbage.size(), 2u);  // the first sector, or the second after the first
    std::sort(garbage.begin(), garbage.end(), [](const auto &p, const auto &q) { return p.size() < q.size(); });
    EXPECT_EQ(garbage[0].size(), 512u);
    EXPECT_EQ(garbage[1].size(), 1000u);
    EXPECT_EQ(garbage[1].substr(0, 512), x);
}

// --- the remote camera's file -------------------------------------------------

const std::string remote_name = "remoteptz.conf";
const std::string remote_temp = "remoteptz.conf.new";

// Every channel the cases write or keep, the lens section, and every entry
// the configuration reader gives, so that other components' lines count.
std::string read_remote()
{
    std::string out;
    for (int channel : {1, 2, 3, 4, 7}) {
        float pan = -1000.0f, tilt = -1000.0f;
        int status = -7, automatic = -7;
        const int found = remote::load_channel_group(channel, &pan, &tilt, &status, &automatic);
        out += "channel " + std::to_string(channel) + ": " + std::to_string(found) + " " + hex(pan) + " " +
               hex(tilt) + " " + std::to_string(status) + " " + std::to_string(automatic) + "\n";
    }
    vantro_context *c = vantro_context_create_f();
    vantro_set_pic_dim(c, 1920, 1080);
    const int fov = vantro_get_remote_fov(c);
    float vfov = 0.0f;
    vantro_get_vert_fov_f(c, &vfov);
    vantro_context_delete(c);
    out += "fov: " + std::to_string(fov) + " " + hex(vfov) + "\n";
    if (kvini_opencfg(paths::remote_config) == nullptr)
        return out + "the reader opens nothing\n";
    while (const kvini_entry *e = kvini_getcfg())
        out += std::string("[") + e->group + "] " + e->key + " = " + e->value + "\n";
    kvini_closecfg();
    return out;
}

Save set_center(int channel, int v)
{
    const robustness::RemoteVersion r = robustness::remote_version(v);
    return {"set-center " + std::to_string(channel) + " version " + std::to_string(v), remote_name, remote_temp,
            [=](const files::FileOps &ops) {
                return remote::save_channel(channel, {r.center_pan, r.center_tilt, r.calibration_status,
                                                      r.auto_calibrated},
                                            ops);
            }};
}

// The file as another component left it: its mode and group, another owner.
File foreign(std::string data)
{
    File f = created_file(std::move(data));
    f.mode = f.mode == 0640 ? 0604 : 0640;
    f.uid = f.uid + 1000;
    f.gid = f.gid == 55 ? 56 : 55;
    return f;
}

// Longer than the stream's buffer too, so that part of the new file reaches
// the file before the flush.
std::string long_lines()
{
    return "# " + std::string(9000, 'a') + "\n[channel_3]\n; " + std::string(700, 'b') +
           "\ncenter_pan = 1\n[" + std::string(600, 'h') + "]\nkey = " + std::string(900, 'v') +
           "\n[lens_fov]\nvfov = 50\n" + robustness::foreign_tail;
}

std::vector<Scenario> remote_cases()
{
    using robustness::foreign_head;
    using robustness::foreign_tail;
    using robustness::remote_file_text;
    const Files existing = {{remote_name, foreign(remote_file_text(0))}};
    return {
        {"set-center, no file", {}, {set_center(3, 1)}, set_center(3, 2), read_remote},
        {"set-center, channel rewritten twice", existing, {set_center(3, 1), set_center(3, 2)}, set_center(3, 5),
         read_remote},
        {"set-center, channel appended", existing, {set_center(7, 4)}, set_center(3, 5), read_remote},
        {"set-center, appended after a last line without its newline",
         {{remote_name, foreign(foreign_head + "[other_component]\nkey = value")}}, {set_center(7, 4)},
         set_center(7, 5), read_remote},
        {"set-center, lines longer than a sector", {{remote_name, foreign(long_lines())}}, {set_center(3, 1)},
         set_center(4, 2), read_remote},
        {"set-center, a torn temporary file left behind",
         {{remote_name, foreign(remote_file_text(0))},
          {remote_temp, created_file(remote_file_text(9).substr(0, 300))}},
         {set_center(3, 1)}, set_center(3, 2), read_remote},
    };
}

TEST(PowerLoss, RemoteSetCenter)
{
    for (const Scenario &s : remote_cases()) {
        SCOPED_TRACE(s.what);
        report(s, check_power_cuts(paths::config_dir, s, seed(), bound));
    }
}

// --- the overview lens's file and its backup -------------------------------------

const std::string ovra_name = "ovra.conf";
const std::string ovra_backup_name = "ovra.bak";

std::string read_ovra_file(const char *path)
{
    if (!files::exists(path))
        return "absent\n";
    vantro_ovra_context *c = nullptr;
    ovra::load(&c, path);
    if (c == nullptr)
        return "does not load\n";
    std::string out;
    for (float f : {c->center_x, c->center_y, c->field_angle, c->radius_x, c->radius_y, c->ovra_center_pan,
                    c->ovra_center_tilt})
        out += hex(f) + " ";
    for (const ovra::CompensatorSlot &slot : ovra::compensators) {
        const ovra_compensator &k = c->*slot.field;
        out += std::to_string(k.type) + " " + hex(k.A) + " " + hex(k.B) + " " + hex(k.C) + " " + hex(k.D) + " ";
    }
    std::free(c);
    return out + "\n";
}

std::string read_ovra() { return read_ovra_file(paths::ovra_config) + read_ovra_file(paths::ovra_backup); }

Save ovra_save(const char *path, const std::string &name, int v)
{
    return {"save version " + std::to_string(v) + " as " + name, name, name + ".tmp", [=](const files::FileOps &ops) {
                return ovra::save(robustness::ovra_version(v), path, ops);
            }};
}

// vantro_ovra_context_restore through the seam: the backup loaded, then
// saved as the configuration.
Save ovra_restore()
{
    return {"restore", ovra_name, ovra_name + ".tmp", [](const files::FileOps &ops) {
                vantro_ovra_context *restored = nullptr;
                ovra::load(&restored, paths::ovra_backup);
                if (restored == nullptr)
                    return -1;
                const int r = ovra::save(*restored, paths::ovra_config, ops);
                std::free(restored);
                return r;
            }};
}

File ovra_file(int v)
{
    File f = created_file(robustness::ovra_file_text(v));
    f.mode = 0664;
    return f;
}

std::vector<Scenario> ovra_cases()
{
    const Files both = {{ovra_name, ovra_file(1)}, {ovra_backup_name, ovra_file(5)}};
    return {
        {"overview save, no file", {}, {ovra_save(paths::ovra_config, ovra_name, 1)},
         ovra_save(paths::ovra_config, ovra_name, 9), read_ovra},
        {"overview save over the old file, twice",
         both,
         {ovra_save(paths::ovra_config, ovra_name, 2), ovra_save(paths::ovra_config, ovra_name, 3)},
         ovra_save(paths::ovra_config, ovra_name, 9),
         read_ovra},
        {"overview backup", both, {ovra_save(paths::ovra_backup, ovra_backup_name, 1)},
         ovra_save(paths::ovra_backup, ovra_backup_name, 9), read_ovra},
        {"overview restore", both, {ovra_restore()}, ovra_restore(), read_ovra},
    };
}

TEST(PowerLoss, OverviewSaveBackupAndRestore)
{
    for (const Scenario &s : ovra_cases()) {
        SCOPED_TRACE(s.what);
        report(s, check_power_cuts(paths::config_dir, s, seed(), bound));
    }
}

// --- the misalignment calibration, as the calibration writer saves it ----------

const std::string calibration_name = "mo_data_file";

// A calibration file as the writer makes it, one of a few versions.
std::string calibration_text(int v)
{
    return "[ptzcal]\nPTZCAL_MECH_OFFSET = 0,0\nPTZCAL_OPT_OFFSET = 1," + std::to_string(-40 - v) + "," +
           std::to_string(20 + v) + ";10," + std::to_string(-50 - v) + ",18\nPAN_ROTATION_STEPS = 36000\n" +
           "TILT_ROTATION_STEPS = 36000\n";
}

// What a fresh context loads: its status and the offsets at both zooms.
std::string read_calibration()
{
    vantro_context *c = vantro_context_create_f();
    std::string out;
    for (float zoom : {1.0f, 10.0f}) {
        float pan = -1000.0f, tilt = -1000.0f;
        vantro_get_misalignment_offset_f(c, zoom, 0.0f, &pan, &tilt);
        out += hex(pan) + " " + hex(tilt) + " ";
    }
    out += "status " + std::to_string(c->mo_status) + "\n";
    vantro_context_delete(c);
    return out;
}

Save calibration_save(int v)
{
    return {"calibration version " + std::to_string(v), calibration_name, calibration_name + ".tmp",
            [=](const files::FileOps &ops) {
                return calibration::save(calibration_text(v), paths::misalignment_data, ops).step == nullptr ? 0
                                                                                                             : -1;
            }};
}

std::vector<Scenario> calibration_cases()
{
    const Files old = {{calibration_name, created_file(calibration_text(1))}};
    return {
        {"calibration write, no file", {}, {calibration_save(2)}, calibration_save(3), read_calibration},
        {"calibration write over the old file, twice", old, {calibration_save(2), calibration_save(3)},
         calibration_save(4), read_calibration},
        {"calibration write, a torn temporary file left behind",
         {{calibration_name, created_file(calibration_text(1))},
          {calibration_name + ".tmp", created_file(calibration_text(5).substr(0, 40))}},
         {calibration_save(2)}, calibration_save(3), read_calibration},
    };
}

TEST(PowerLoss, CalibrationWrite)
{
    const std::string path = paths::misalignment_data;
    const std::string dir = path.substr(0, path.rfind('/'));
    // The reader tells the versions apart, so the checks below compare loaded tables.
    test::make_dirs(dir);
    test::write_file(path, calibration_text(2));
    const std::string two = read_calibration();
    test::write_file(path, calibration_text(3));
    EXPECT_NE(read_calibration(), two);
    EXPECT_NE(two.find("status 1"), std::string::npos) << two;
    test::remove_file(path);
    for (const Scenario &s : calibration_cases()) {
        SCOPED_TRACE(s.what);
        report(s, check_power_cuts(dir, s, seed(), bound));
    }
}

}  // namespace
}  // namespace vantro::power_loss
