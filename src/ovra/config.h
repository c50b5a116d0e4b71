// The overview-lens context inside the library: its defaults, the reading of
// its configuration file and the atomic rewrite of that file.
#pragma once

#include "files/atomic_save.h"
#include "vantro.h"

struct kvini_entry;

namespace vantro::ovra {

// The four compensators in index order; the same names are the file's groups.
struct CompensatorSlot {
    const char *group;
    ovra_compensator vantro_ovra_context::*field;
};
inline constexpr CompensatorSlot compensators[] = {
    {"pan_comp", &vantro_ovra_context::pan_comp},
    {"tilt_comp", &vantro_ovra_context::tilt_comp},
    {"x_comp", &vantro_ovra_context::x_comp},
    {"y_comp", &vantro_ovra_context::y_comp},
};
inline constexpr unsigned compensator_count = sizeof compensators / sizeof compensators[0];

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
bool file_exists(const char *path);  // stat succeeds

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
