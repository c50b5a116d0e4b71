// The overview-lens context inside the library: its defaults, the reading of
// its configuration file and the atomic rewrite of that file.
//
// Adding a key to the overview file, say an int one:
//   1. Its field in the public record vantro_ovra_context (include/vantro.h),
//      with the comment that says what it holds, after the last field and
//      nowhere else: every offset then stays, and programs that are not
//      rebuilt keep working as long as they only use records the library
//      allocates (vantro_ovra_context_create and _restore). The size still
//      grows, and a program that holds a record of its own (on its stack, in
//      a struct of its own) and hands it to set_context_to_default or the
//      loaders has the new field written past its end: that is a change of
//      the ABI, which abidiff reports and scripts/update-abi-baselines.sh
//      refuses, so the key takes that decision first. Then the record's size
//      and the field's offset go into tests/abi/record_layout.h and the
//      RecordLayout test (tests/ovra/config_test.cpp), and the three
//      descriptions of tests/abi/baseline/ are written again with
//      tests/abi/check_abi.sh describe, from the libvantro.so.0 of the test,
//      arm and aarch64 presets.
//   2. Its row in overview_keys below, after the last row of its group (the
//      rows' order is the file's, and a row in between moves every line
//      after it): group, file key and field (the field's type makes it a
//      float or an int key), the tool's flag, the name of the flag's value,
//      the help text and the Python name.
//   3. Its default in set_defaults (ovra/config.cpp).
//   4. Its line in the tests' one copy of the default file's bytes,
//      tests/ovra/default.conf, and the failed-line messages and codes that
//      tests/ovra/save_test.cpp pins line by line.
//   5. Its line in what tests/tool/ovra_test.cpp expects of ovra show: the
//      test pins the whole text output.
//   6. Its property in the stubs (python/vantro/__init__.pyi), which
//      python/tests/test_stubs.py holds to the package.
//   7. In docs/files.md, the file's format: the key's row of the table, its
//      line in the default file (which tests/tool/files_doc_test.cpp holds
//      to what the library writes) and the count of the file's lines.
// What follows from the row without another edit: reading and writing the
// file (ovra/config.cpp), the flag of every vantro ovra command and of plot
// --overview and the line of ovra show, text and JSON (tools/vantro/ovra.cpp),
// the property of vantro.Overview (python/src/core.cpp and
// python/vantro/__init__.py read the table), the tests that compare records
// field by field (tests/ovra/ovra_test_support.h,
// tests/robustness/versions.cpp, which also counts the file's lines from the
// tables; tests/robustness/crash_test.cpp finds a version's code by its
// group, not its line) and the tests that take the default file from
// default.conf (tests/ovra, tests/tool/write_test.cpp,
// python/tests/test_files.py). The manual page names no overview flag but
// --field-angle.
#pragma once

#include "files/atomic_save.h"
#include "files/config_file.h"
#include "vantro.h"

namespace vantro::ovra {

// The overview file's keys outside the compensators, in the order they are
// written, and the names the vantro tool and the Python package give each:
// the file and the public record keep their names, the tool and the package
// have theirs (--axis-pan and center_pan for the file's ovra_center_pan).
// Entries are read in any order. A float key reads with "%f" and an int key
// with "%d", 0 when nothing converts.
struct OverviewKey {
    const char *group;  // the file's group
    files::KeyField<vantro_ovra_context> field;  // the file's key and the record's field
    const char *tool_flag;    // the tool's option, without its dashes
    const char *value_name;   // the tool's name for the option's value
    const char *help;         // the tool's help text of the option
    const char *python_name;  // the Python package's property
};
inline constexpr OverviewKey overview_keys[] = {
    {"common", {"ovra_center_pan", &vantro_ovra_context::ovra_center_pan}, "axis-pan", "DEG",
     "PTZ pan of the lens axis, degrees", "center_pan"},
    {"common", {"ovra_center_tilt", &vantro_ovra_context::ovra_center_tilt}, "axis-tilt", "DEG",
     "PTZ tilt of the lens axis, degrees (-90: looking down)", "center_tilt"},
    {"lens_charac", {"center_x", &vantro_ovra_context::center_x}, "center-x", "FRACTION",
     "Centre of the lens circle, fraction of the picture width", "center_x"},
    {"lens_charac", {"center_y", &vantro_ovra_context::center_y}, "center-y", "FRACTION",
     "Centre of the lens circle, fraction of the picture height", "center_y"},
    {"lens_charac", {"radius_x", &vantro_ovra_context::radius_x}, "radius-x", "FRACTION",
     "Radius of the lens circle, fraction of the picture width", "radius_x"},
    {"lens_charac", {"radius_y", &vantro_ovra_context::radius_y}, "radius-y", "FRACTION",
     "Radius as a fraction of the height (kept, not used by the mapping)", "radius_y"},
    {"lens_charac", {"field_angle", &vantro_ovra_context::field_angle}, "field-angle", "DEG",
     "Angle from the lens axis at the circle's edge, degrees", "field_angle"},
};

// The groups of overview_keys, in the order they are written.
inline constexpr const char *common_group = "common";
inline constexpr const char *lens_group = "lens_charac";

// The four compensators in index order; their groups are the file's.
struct CompensatorSlot {
    const char *group;
    ovra_compensator vantro_ovra_context::*field;
    const char *tool_flag;    // the tool's option, TYPE,A,B,C,D, without its dashes
    const char *help;         // what it corrects
    const char *python_name;  // the Python package's property
};
inline constexpr CompensatorSlot compensators[] = {
    {"pan_comp", &vantro_ovra_context::pan_comp, "pan-comp", "added to the pan found for a pixel", "pan_comp"},
    {"tilt_comp", &vantro_ovra_context::tilt_comp, "tilt-comp", "added to the tilt found for a pixel", "tilt_comp"},
    {"x_comp", &vantro_ovra_context::x_comp, "x-comp", "added to the x found for a direction", "x_comp"},
    {"y_comp", &vantro_ovra_context::y_comp, "y-comp", "added to the y found for a direction", "y_comp"},
};
inline constexpr unsigned compensator_count = sizeof compensators / sizeof compensators[0];

// A compensator group's keys, in the order they are written: the type
// first, then the coefficients.
inline constexpr files::KeyField<ovra_compensator> compensator_keys[] = {
    {"type", &ovra_compensator::type},
    {"A", &ovra_compensator::A},
    {"B", &ovra_compensator::B},
    {"C", &ovra_compensator::C},
    {"D", &ovra_compensator::D},
};

// Null for an index outside 0 to 3: callers then touch nothing.
inline ovra_compensator *compensator_at(vantro_ovra_context &c, unsigned index)
{
    return index < compensator_count ? &(c.*compensators[index].field) : nullptr;
}
inline const ovra_compensator *compensator_at(const vantro_ovra_context &c, unsigned index)
{
    return index < compensator_count ? &(c.*compensators[index].field) : nullptr;
}

void set_defaults(vantro_ovra_context &c);

// Reading. Each returns true when the entry changed a field.
bool apply_common_entry(vantro_ovra_context &c, const kvini_entry &e);
bool apply_lens_entry(vantro_ovra_context &c, const kvini_entry &e);
bool apply_compensator_entry(ovra_compensator &comp, const kvini_entry &e);
// Allocates into *slot when it is null, defaults, then reads the file at path.
void load(vantro_ovra_context **slot, const char *path);

// Writing, one line at a time; each returns 0 or the negative count of the
// lines that failed, after logging each of them.
int write_float(const files::Output &out, const char *key, float value);
int write_common_group(const vantro_ovra_context &c, const files::Output &out);
int write_lens_group(const vantro_ovra_context &c, const files::Output &out);
int write_compensator(const ovra_compensator &comp, const char *group, const files::Output &out);

// Writes c to path through path + ".tmp"; 0, or -1 after logging the code.
// Every file operation goes through ops.
int save(const vantro_ovra_context &c, const char *path, const files::FileOps &ops = files::system_file_ops);

}  // namespace vantro::ovra
