#include "ovra/config.h"

#include <libgen.h>
#include <syslog.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <memory>

#include "files/config_file.h"
#include "files/scan.h"
#include "outside/kvini.h"

namespace vantro::ovra {

namespace {

bool same(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// A key written with nothing after its "=" carries no value; it changes
// nothing, not even a compensator type.
bool has_value(const kvini_entry &e) { return e.value != nullptr && e.value[0] != '\0'; }

// "%d", 0 when it converts nothing. A number beyond the int range gives the
// nearest limit, so a huge type can never read as a valid 1 or 2.
int read_int(const char *value)
{
    int v = 0;
    files::scan_int(value, &v);
    return v;
}

// An int key always takes a value (0 when nothing converts); a float that
// does not convert leaves the field as it was.
template <class Record>
bool read_value(Record &r, const files::KeyField<Record> &k, const char *value)
{
    if (k.is_int()) {
        r.*k.whole = read_int(value);
        return true;
    }
    return files::scan_float(value, &(r.*k.real));
}

// The entry's key among the overview keys of its group.
bool apply_overview_key(vantro_ovra_context &c, const char *group, const kvini_entry &e)
{
    if (!has_value(e))
        return false;
    for (const OverviewKey &k : overview_keys)
        if (same(k.group, group) && same(k.field.key, e.key))
            return read_value(c, k.field, e.value);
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
    if (same(e.group, common_group))
        apply_common_entry(c, e);
    else if (same(e.group, lens_group))
        apply_lens_entry(c, e);
    else if (ovra_compensator *comp = compensator_named(c, e.group))
        apply_compensator_entry(*comp, e);
}

// The table's keys are short: key and value are one line of one write.
int write_int(const files::Output &out, const char *key, int value)
{
    if (!out.format("%s = %d\n", key, value)) {
        syslog(LOG_ERR, "Failed to print %s to config.", key);
        return -1;
    }
    return 0;
}

template <class Record>
int write_value(const Record &r, const files::KeyField<Record> &k, const files::Output &out)
{
    return k.is_int() ? write_int(out, k.key, r.*k.whole) : write_float(out, k.key, r.*k.real);
}

// The group's header, then its keys; a failed header is logged as `what`
// group's.
int write_overview_group(const vantro_ovra_context &c, const char *group, const char *what,
                         const files::Output &out)
{
    int result = 0;
    if (!out.format("[%s]\n", group)) {
        syslog(LOG_ERR, "Failed to print %s group header to config.", what);
        result = -1;
    }
    for (const OverviewKey &k : overview_keys)
        if (same(k.group, group))
            result += write_value(c, k.field, out);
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

bool apply_common_entry(vantro_ovra_context &c, const kvini_entry &e)
{
    return apply_overview_key(c, common_group, e);
}

bool apply_lens_entry(vantro_ovra_context &c, const kvini_entry &e)
{
    return apply_overview_key(c, lens_group, e);
}

bool apply_compensator_entry(ovra_compensator &comp, const kvini_entry &e)
{
    if (!has_value(e))
        return false;
    const files::KeyField<ovra_compensator> *k = files::find_key(compensator_keys, e.key);
    return k != nullptr && read_value(comp, *k, e.value);
}

void load(vantro_ovra_context **slot, const char *path)
{
    if (*slot == nullptr) {
        *slot = static_cast<vantro_ovra_context *>(std::calloc(1, sizeof(vantro_ovra_context)));
        if (*slot == nullptr)
            return;
    }
    set_defaults(**slot);
    if (!files::exists(path))
        return;
    vantro_ovra_context &c = **slot;
    if (!files::each_entry(path, [&](const kvini_entry &e) { apply_entry(c, e); })) {
        std::free(*slot);
        *slot = nullptr;
        syslog(LOG_ERR, "Failed to load vantro_ovra_context at %s.", path);
    }
}

// The key is the caller's and may be of any length, so it is written apart
// from the formatted value.
int write_float(const files::Output &out, const char *key, float value)
{
    if (!(out.text(key) && out.format(" = %f\n", static_cast<double>(value)))) {
        syslog(LOG_ERR, "Failed to print %s to config.", key);
        return -1;
    }
    return 0;
}

int write_common_group(const vantro_ovra_context &c, const files::Output &out)
{
    return write_overview_group(c, common_group, "common", out);
}

int write_lens_group(const vantro_ovra_context &c, const files::Output &out)
{
    return write_overview_group(c, lens_group, "lens", out);
}

// A failed header and a failed type line together count once.
int write_compensator(const ovra_compensator &comp, const char *group, const files::Output &out)
{
    int result = 0;
    if (!(out.text("[") && out.text(group) && out.text("]\n"))) {
        syslog(LOG_ERR, "Failed to print compensator group header to config.");
        result = -1;
    }
    // The type line comes first and counts with the header.
    static_assert(compensator_keys[0].is_int(), "a compensator group starts with its type");
    const files::KeyField<ovra_compensator> &type = compensator_keys[0];
    if (!out.format("%s = %d\n", type.key, comp.*type.whole)) {
        syslog(LOG_ERR, "Failed to print compensator type to config.");
        result = -1;
    }
    for (const auto &k : compensator_keys)
        if (&k != &type)
            result += write_value(comp, k, out);
    return result;
}

// Each failure is logged with the errno of the step that failed, not that of
// the clean-up that follows it.
int save(const vantro_ovra_context &c, const char *path, const files::FileOps &ops)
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

    files::AtomicSave save(ops, temp);
    // Taking the lock belongs to opening the temporary file: both fail alike
    // when the directory is missing, with the same code.
    if (!save.lock(dir) || !save.create_temp())
        return fail(path, errno, -2);

    const files::Output out = save.output();
    int lines = write_common_group(c, out);
    lines += write_lens_group(c, out);
    for (const auto &slot : compensators)
        lines += write_compensator(c.*slot.field, slot.group, out);
    // A file with lines missing must never replace a good one.
    if (lines != 0) {
        save.discard();
        return fail(path, errno, lines);
    }

    // Until the file is closed whole, what it holds may be incomplete (a full
    // disk fails the flush of lines that seemed written); it is removed, so
    // that it does not keep the space a full disk lacks.
    int code = 0;
    if (!save.set_mode(0664))
        code = -3;
    else if (!save.flush())
        code = -4;
    else if (!save.sync())
        code = -5;
    else if (!save.close())
        code = -6;
    if (code != 0) {
        save.discard();
        return fail(path, errno, code);
    }
    if (!save.rename_to(path))
        return fail(path, errno, -7);

    switch (save.sync_dir(dir)) {
    case files::AtomicSave::DirSync::not_opened:
        return fail(path, errno, -8);
    case files::AtomicSave::DirSync::not_synced:
        return fail(path, errno, -9);
    case files::AtomicSave::DirSync::not_closed:
        return fail(path, errno, -10);
    case files::AtomicSave::DirSync::synced:
        break;
    }
    return 0;
}

}  // namespace vantro::ovra
