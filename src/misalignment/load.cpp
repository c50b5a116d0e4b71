#include "misalignment/load.h"

#include <sys/stat.h>
#include <syslog.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "context/context.h"
#include "files/paths.h"
#include "files/scan.h"
#include "numbers/numeric.h"
#include "outside/kvini.h"

namespace vantro::misalignment {
namespace {

constexpr char default_mech[] = "0,0";
// Two points with zero offsets, so that the mechanical offset alone applies, equally at every
// zoom.
constexpr char default_opt[] = "1,0,0;100,0,0";
constexpr char load_failed[] = "Failed to load misalignment data at %s.";

struct MechOffset {
    int pan;
    int tilt;
};

struct OptItem {
    float zoom;
    int pan;
    int tilt;
};

bool read_mech(const char *text, MechOffset &m) { return files::scan_int_pair(text, &m.pan, &m.tilt) == 2; }

bool read_opt_item(const char *item, OptItem &o)
{
    return files::scan_float_int_pair(item, &o.zoom, &o.pan, &o.tilt) == 3;
}

// Calls visit on each ";"-separated item of text, the last one included (so
// a trailing ";" yields an empty last item), until visit returns false.
// The items are read in place rather than from a split copy: no conversion of
// "%f,%d,%d" can consume a ';', so each one stops at the separator exactly as
// it would at the end of a separated item, and nothing needs allocating.
template <class Visit>
bool each_item(const char *text, Visit &&visit)
{
    for (const char *item = text;;) {
        if (!visit(item))
            return false;
        const char *separator = std::strchr(item, ';');
        if (separator == nullptr)
            return true;
        item = separator + 1;
    }
}

bool opt_text_valid(const char *text)
{
    OptItem o;
    // One bad item rejects the whole text, and so does a trailing ";", because the empty last item
    // converts nothing.
    return each_item(text, [&](const char *item) { return read_opt_item(item, o); });
}

char *copy_text(const char *text)
{
    size_t size = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(std::malloc(size));
    if (copy != nullptr)
        std::memcpy(copy, text, size);
    return copy;
}

// Keeps a copy of value in kept, replacing an earlier one; an earlier text
// stays when no memory is left for the copy.
void keep(char *&kept, const char *value)
{
    if (char *copy = copy_text(value)) {
        // Freed only once the copy exists, so kept never points at released memory.
        std::free(kept);
        kept = copy;
    }
}

void release_table(vantro_context &ctx)
{
    std::free(ctx.mo_table);
    ctx.mo_table = nullptr;
    ctx.mo_count = 0;
}

// What the file gave, before it goes into the context.
struct Found {
    // Both texts are owned here until they are moved into the context or released; there is no
    // destructor to free them.
    char *mech = nullptr;
    char *opt = nullptr;
    // Stays 0 when the file gives no usable count, which the lookup treats as an uncalibrated
    // axis.
    int pan_steps = 0;
    int tilt_steps = 0;
    bool all_valid = true;

    void release()
    {
        std::free(mech);
        std::free(opt);
        mech = opt = nullptr;
    }
};

void read_steps(const char *value, int &steps, bool &all_valid)
{
    int v;
    if (files::scan_int(value, &v))
        steps = v;
    else
        all_valid = false;
}

// Unknown keys are ignored. For a repeated key the last valid value wins; an invalid one clears
// all_valid but leaves the earlier value in place. An empty offset text counts as not given, while
// an empty step count counts as invalid.
void take_entry(const kvini_entry &e, Found &found)
{
    if (e.value == nullptr)
        return;
    if (std::strcmp(e.key, mech_key) == 0) {
        if (e.value[0] == '\0')
            return;
        MechOffset m;
        if (read_mech(e.value, m))
            keep(found.mech, e.value);
        else
            found.all_valid = false;
    } else if (std::strcmp(e.key, opt_key) == 0) {
        if (e.value[0] == '\0')
            return;
        if (opt_text_valid(e.value))
            keep(found.opt, e.value);
        else
            found.all_valid = false;
    } else if (std::strcmp(e.key, pan_steps_key) == 0) {
        read_steps(e.value, found.pan_steps, found.all_valid);
    } else if (std::strcmp(e.key, tilt_steps_key) == 0) {
        read_steps(e.value, found.tilt_steps, found.all_valid);
    }
}

}  // namespace

int build_table(vantro_context &ctx)
{
    // This failure, like an unreadable mech_offset below, returns before the old table is
    // released, so that table stays in use.
    if (ctx.opt_offset == nullptr || ctx.mech_offset == nullptr)
        return -1;
    if (ctx.opt_offset[0] == '\0' && ctx.mech_offset[0] == '\0') {
        release_table(ctx);
        return 0;
    }
    MechOffset mech;
    if (!read_mech(ctx.mech_offset, mech))
        return -1;
    // Integer division: halves toward zero (-7 gives -3).
    const int32_t mech_pan = mech.pan / 2;
    const int32_t mech_tilt = mech.tilt / 2;

    // From here the old table is gone: if an item fails below, the context is left with no table
    // and lookups give zero offsets.
    release_table(ctx);
    // Decides which form of zoom is stored. Lookups pick the form to read by the same test, so a
    // change of mode requires a rebuild.
    const bool float_mode = context::float_mode(ctx);
    mo_entry *table = nullptr;
    int32_t count = 0;
    bool complete = each_item(ctx.opt_offset, [&](const char *item) {
        OptItem o;
        if (!read_opt_item(item, o))
            return false;
        // The result goes into its own variable because a failed realloc leaves the old block
        // allocated, and table must still point at it to be freed below.
        auto *grown = static_cast<mo_entry *>(std::realloc(table, (static_cast<size_t>(count) + 1) * sizeof(mo_entry)));
        if (grown == nullptr)
            return false;
        table = grown;
        mo_entry &e = table[count++];
        if (float_mode)
            e.zoom.f = o.zoom;
        else
            e.zoom.x = q16_from_float(o.zoom);
        // With mech_offset "-7,4" the halves are -3 and 2, so the item "1,10,2" stores -13 and 0.
        // Parsed values can lie at the int limits, where a plain subtraction could overflow.
        e.pan_offset = wrapping_sub(mech_pan, o.pan);
        e.tilt_offset = wrapping_sub(mech_tilt, o.tilt);
        return true;
    });
    if (!complete) {
        std::free(table);
        return -1;
    }
    ctx.mo_table = table;
    ctx.mo_count = count;
    return 0;
}

}  // namespace vantro::misalignment

using namespace vantro::misalignment;

void load_misalignment_data(vantro_context *ctx)
{
    const char *path = vantro::paths::misalignment_data;
    struct stat st;
    if (stat(path, &st) != 0)
        return;
    // Set before the file is read: any non-zero status stops later lookups from loading again,
    // whatever happens below.
    ctx->mo_status = 1;

    kvini *reader = kvini_new(0);
    if (reader == nullptr || kvini_load_cfg(reader, path) == 0) {
        if (reader != nullptr)
            kvini_free(reader);
        syslog(LOG_ERR, load_failed, path);
        ctx->mo_status = 2;
        return;
    }
    Found found;
    while (const kvini_entry *e = kvini_get_next_cfg(reader))
        take_entry(*e, found);
    // The texts kept in found are copies, so they outlive the reader.
    kvini_free(reader);
    // An invalid entry is logged but does not stop the load; the valid ones are still used.
    if (!found.all_valid)
        syslog(LOG_ERR, load_failed, path);

    // Step counts alone are not a calibration: at least one of the texts must have been accepted.
    if (found.mech == nullptr && found.opt == nullptr) {
        ctx->mo_status = 2;
        return;
    }
    if (found.mech == nullptr)
        found.mech = copy_text(default_mech);
    if (found.opt == nullptr)
        found.opt = copy_text(default_opt);
    if (found.mech == nullptr || found.opt == nullptr) {
        found.release();
        return;
    }
    // Old texts are freed only now that both new ones are in hand; the context then owns the new
    // pair.
    std::free(ctx->opt_offset);
    std::free(ctx->mech_offset);
    ctx->opt_offset = found.opt;
    ctx->mech_offset = found.mech;
    ctx->pan_rotation_steps = static_cast<uint32_t>(found.pan_steps);
    ctx->tilt_rotation_steps = static_cast<uint32_t>(found.tilt_steps);
    // Must come after the texts are in place. They have already passed the same parsers, so this
    // can fail only for lack of memory, which leaves no table.
    build_table(*ctx);
}
