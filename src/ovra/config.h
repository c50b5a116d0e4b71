// The overview-lens context inside the library: its defaults, the reading of
// its configuration file and the atomic rewrite of that file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>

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
int write_float(FILE *out, const char *key, float value);
int write_common_group(const vantro_ovra_context &c, FILE *out);
int write_lens_group(const vantro_ovra_context &c, FILE *out);
int write_compensator(const ovra_compensator &comp, const char *group, FILE *out);

// The file operations of a save, replaceable so that tests can make any step
// fail. Each has the contract of the POSIX call it stands for.
struct SaveOps {
    FILE *(*open_temp)(const char *path);  // fopen(path, "w")
    int (*chmod_file)(int fd, mode_t mode); // fchmod
    int (*flush)(FILE *out);                // fflush
    int (*sync_file)(int fd);               // fsync
    int (*close_file)(FILE *out);           // fclose
    int (*rename_file)(const char *from, const char *to);
    int (*open_dir)(const char *path);      // open read-only
    int (*sync_dir)(int fd);                // fsync
    int (*close_dir)(int fd);               // close
};
extern const SaveOps system_save_ops;

// Writes c to path through path + ".tmp"; 0, or -1 after logging the code.
int save(const vantro_ovra_context &c, const char *path, const SaveOps &ops = system_save_ops);

}  // namespace vantro::ovra
