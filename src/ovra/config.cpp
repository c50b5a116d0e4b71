#include "ovra/config.h"

#include "files/directory_lock.h"

#include <fcntl.h>
#include <libgen.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "files/scan.h"
#include "outside/kvini.h"

namespace vantro::ovra {

namespace {

struct FloatKey {
    const char *key;
    float vantro_ovra_context::*field;
};

// Written in this order; read in any order.
constexpr FloatKey common_keys[] = {
    {"ovra_center_pan", &vantro_ovra_context::ovra_center_pan},
    {"ovra_center_tilt", &vantro_ovra_context::ovra_center_tilt},
};
constexpr FloatKey lens_keys[] = {
    {"center_x", &vantro_ovra_context::center_x},
    {"center_y", &vantro_ovra_context::center_y},
    {"radius_x", &vantro_ovra_context::radius_x},
    {"radius_y", &vantro_ovra_context::radius_y},
    {"field_angle", &vantro_ovra_context::field_angle},
};

struct CoefficientKey {
    const char *key;
    float ovra_compensator::*field;
};
constexpr CoefficientKey coefficient_keys[] = {
    {"A", &ovra_compensator::A},
    {"B", &ovra_compensator::B},
    {"C", &ovra_compensator::C},
    {"D", &ovra_compensator::D},
};

bool same(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// A key written with nothing after its "=" carries no value; it changes
// nothing, not even a compensator type.
bool has_value(const kvini_entry &e) { return e.value != nullptr && e.value[0] != '\0'; }

// A value that does not convert leaves the field as it was.
bool read_float(const char *value, float *field) { return files::scan_float(value, field); }

// "%d", 0 when it converts nothing. A number beyond the int range gives the
// nearest limit, so a huge type can never read as a valid 1 or 2.
int read_type(const char *value)
{
    int type = 0;
    files::scan_int(value, &type);
    return type;
}

template <class Table>
bool apply_float_key(vantro_ovra_context &c, const Table &keys, const kvini_entry &e)
{
    if (!has_value(e))
        return false;
    for (const auto &k : keys)
        if (same(e.key, k.key))
            return read_float(e.value, &(c.*k.field));
    return false;
}

ovra_compensator *compensator_named(vantro_ovra_context &c, const char *group)
{
    for (const auto &slot : compensators)
        if (same(group, slot.group))
            return &(c.*slot.field);
    return nullptr;
}

void apply_entry(vantro_ovra_context &c, const kvini_entry &e)
{
    if (same(e.group, "common"))
        apply_common_entry(c, e);
    else if (same(e.group, "lens_charac"))
        apply_lens_entry(c, e);
    else if (ovra_compensator *comp = compensator_named(c, e.group))
        apply_compensator_entry(*comp, e);
}

int write_floats(const vantro_ovra_context &c, const FloatKey *begin, const FloatKey *end, FILE *out)
{
    int result = 0;
    for (const FloatKey *k = begin; k != end; ++k)
        result += write_float(out, k->key, c.*k->field);
    return result;
}

int fail(const char *path, int error, int code)
{
    syslog(LOG_ERR, "Failed to save vantro_ovra_context at %s, error code: %d/%d", path, error, code);
    return -1;
}

struct FreeDeleter {
    void operator()(char *p) const { std::free(p); }
};


}  // namespace

const SaveOps system_save_ops = {
    [](const char *path) { return std::fopen(path, "w"); },
    [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
    [](FILE *out) { return std::fflush(out); },
    [](int fd) { return ::fsync(fd); },
    [](FILE *out) { return std::fclose(out); },
    [](const char *from, const char *to) { return std::rename(from, to); },
    [](const char *path) { return ::open(path, O_RDONLY | O_CLOEXEC); },
    [](int fd) { return ::fsync(fd); },
    [](int fd) { return ::close(fd); },
};

bool file_exists(const char *path)
{
    struct stat st;
    return ::stat(path, &st) == 0;
}

void set_defaults(vantro_ovra_context &c)
{
    c.center_x = 0.5f;
    c.center_y = 0.5f;
    c.field_angle = 99.0f;
    c.radius_x = 0.3046875f;
    c.radius_y = 0.5416667f;  // 13/24 rounded to float
    c.rotation = 0;
    c.mirror = 0;
    for (const auto &slot : compensators)
        c.*slot.field = ovra_compensator{0, 0.0f, 0.0f, 0.0f, 0.0f};
    c.ovra_center_pan = 0.0f;
    c.ovra_center_tilt = -90.0f;
}

bool apply_common_entry(vantro_ovra_context &c, const kvini_entry &e) { return apply_float_key(c, common_keys, e); }

bool apply_lens_entry(vantro_ovra_context &c, const kvini_entry &e) { return apply_float_key(c, lens_keys, e); }

bool apply_compensator_entry(ovra_compensator &comp, const kvini_entry &e)
{
    if (!has_value(e))
        return false;
    if (same(e.key, "type")) {
        comp.type = read_type(e.value);
        return true;
    }
    for (const auto &k : coefficient_keys)
        if (same(e.key, k.key))
            return read_float(e.value, &(comp.*k.field));
    return false;
}

void load(vantro_ovra_context **slot, const char *path)
{
    if (*slot == nullptr) {
        *slot = static_cast<vantro_ovra_context *>(std::calloc(1, sizeof(vantro_ovra_context)));
        if (*slot == nullptr)
            return;
    }
    set_defaults(**slot);
    if (!file_exists(path))
        return;
    if (kvini_opencfg(path) == nullptr) {
        std::free(*slot);
        *slot = nullptr;
        syslog(LOG_ERR, "Failed to load vantro_ovra_context at %s.", path);
        return;
    }
    while (const kvini_entry *e = kvini_getcfg())
        apply_entry(**slot, *e);
    kvini_closecfg();
}

int write_float(FILE *out, const char *key, float value)
{
    if (std::fprintf(out, "%s = %f\n", key, static_cast<double>(value)) < 0) {
        syslog(LOG_ERR, "Failed to print %s to config.", key);
        return -1;
    }
    return 0;
}

int write_common_group(const vantro_ovra_context &c, FILE *out)
{
    int result = 0;
    if (std::fputs("[common]\n", out) == EOF) {
        syslog(LOG_ERR, "Failed to print common group header to config.");
        result = -1;
    }
    return result + write_floats(c, std::begin(common_keys), std::end(common_keys), out);
}

int write_lens_group(const vantro_ovra_context &c, FILE *out)
{
    int result = 0;
    if (std::fputs("[lens_charac]\n", out) == EOF) {
        syslog(LOG_ERR, "Failed to print lens group header to config.");
        result = -1;
    }
    return result + write_floats(c, std::begin(lens_keys), std::end(lens_keys), out);
}

// A failed header and a failed type line together count once.
int write_compensator(const ovra_compensator &comp, const char *group, FILE *out)
{
    int result = 0;
    if (std::fprintf(out, "[%s]\n", group) < 0) {
        syslog(LOG_ERR, "Failed to print compensator group header to config.");
        result = -1;
    }
    if (std::fprintf(out, "type = %d\n", static_cast<int>(comp.type)) < 0) {
        syslog(LOG_ERR, "Failed to print compensator type to config.");
        result = -1;
    }
    for (const auto &k : coefficient_keys)
        result += write_float(out, k.key, comp.*k.field);
    return result;
}

// Each failure is logged with the errno of the step that failed, not that of
// the clean-up that follows it.
int save(const vantro_ovra_context &c, const char *path, const SaveOps &ops)
{
    // One buffer for the temporary path and for the copy dirname may cut up.
    const std::size_t size = std::strlen(path) + 5;
    std::unique_ptr<char, FreeDeleter> buffer(static_cast<char *>(std::malloc(2 * size)));
    if (!buffer)
        return fail(path, errno, -1);
    char *temp = buffer.get();
    std::memcpy(temp, path, size - 5);
    std::memcpy(temp + size - 5, ".tmp", 5);
    char *scratch = temp + size;
    std::memcpy(scratch, temp, size);
    const char *dir = dirname(scratch);

    // Taking the lock belongs to opening the temporary file: both fail alike
    // when the directory is missing, with the same code.
    DirectoryLock lock(dir);
    if (!lock.held())
        return fail(path, errno, -2);
    FILE *out = ops.open_temp(temp);
    if (!out)
        return fail(path, errno, -2);

    int lines = write_common_group(c, out);
    lines += write_lens_group(c, out);
    for (const auto &slot : compensators)
        lines += write_compensator(c.*slot.field, slot.group, out);
    // A file with lines missing must never replace a good one.
    if (lines != 0) {
        int error = errno;
        ops.close_file(out);
        ::unlink(temp);
        return fail(path, error, lines);
    }

    // Until the file is closed whole, what it holds may be incomplete (a full
    // disk fails the flush of lines that seemed written); it is removed, so
    // that it does not keep the space a full disk lacks.
    int code = 0;
    if (ops.chmod_file(fileno(out), 0664) != 0)
        code = -3;
    else if (ops.flush(out) != 0)
        code = -4;
    else if (ops.sync_file(fileno(out)) != 0)
        code = -5;
    if (code != 0) {
        int error = errno;
        ops.close_file(out);
        ::unlink(temp);
        return fail(path, error, code);
    }
    if (ops.close_file(out) != 0) {
        int error = errno;
        ::unlink(temp);
        return fail(path, error, -6);
    }
    if (ops.rename_file(temp, path) != 0)
        return fail(path, errno, -7);

    int dir_fd = ops.open_dir(dir);
    if (dir_fd < 0)
        return fail(path, errno, -8);
    if (ops.sync_dir(dir_fd) != 0) {
        int error = errno;
        ops.close_dir(dir_fd);
        return fail(path, error, -9);
    }
    if (ops.close_dir(dir_fd) != 0)
        return fail(path, errno, -10);
    return 0;
}

}  // namespace vantro::ovra
