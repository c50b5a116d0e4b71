#include "remote/store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "context/context.h"
#include "files/config_file.h"
#include "files/paths.h"
#include "files/scan.h"
#include "outside/kvini.h"

namespace vantro::remote {

namespace {

// "channel_" and at most six characters of the number, with its NUL.
constexpr std::size_t section_name_size = 15;
// The rewrite reads a line in pieces of at most this many bytes, so that a
// line of any length needs no more memory than that.
constexpr std::size_t chunk_size = 100;

// The values of a channel's section: read each once, in any order; written
// in this order.
constexpr files::KeyField<ChannelValues> channel_keys[] = {
    {"center_pan", &ChannelValues::center_pan},
    {"center_tilt", &ChannelValues::center_tilt},
    {"calibration_status", &ChannelValues::calibration_status},
    {"auto_calibrated", &ChannelValues::auto_calibrated},
};
constexpr std::size_t channel_key_count = sizeof channel_keys / sizeof channel_keys[0];

}  // namespace

int load_channel_group(int channel, float *center_pan, float *center_tilt, int *calibration_status,
                       int *auto_calibrated)
{
    char name[section_name_size];
    int length = std::snprintf(name, sizeof name, "channel_%d", channel);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof name)
        return 0;

    // A value that does not convert leaves what an earlier entry gave.
    ChannelValues values{};
    bool found[channel_key_count] = {};
    std::size_t found_count = 0;
    files::each_entry(paths::remote_config, [&](const kvini_entry &e) {
        if (std::strcmp(e.group, name) != 0 || e.value == nullptr)
            return true;
        if (const files::KeyField<ChannelValues> *k = files::find_key(channel_keys, e.key)) {
            const std::size_t i = static_cast<std::size_t>(k - channel_keys);
            if (files::scan_field(values, *k, e.value) && !found[i]) {
                found[i] = true;
                ++found_count;
            }
        }
        return found_count < channel_key_count;
    });
    // found is in channel_keys' order.
    if (found[0])
        *center_pan = values.center_pan;
    if (found[1])
        *center_tilt = values.center_tilt;
    if (found[2])
        *calibration_status = values.calibration_status;
    if (found[3])
        *auto_calibrated = values.auto_calibrated;
    return found_count == channel_key_count ? 1 : 0;
}

bool set_center(vantro_context &ctx, int channel)
{
    if (!files::exists(paths::remote_config))
        return false;
    float pan, tilt;
    int status, automatic;
    if (load_channel_group(channel, &pan, &tilt, &status, &automatic) == 0)
        return false;
    context::set_pantilt_f(ctx, pan, tilt);
    return true;
}

std::optional<CalibrationFlags> read_calibration(int channel)
{
    if (!files::exists(paths::remote_config))
        return std::nullopt;
    float pan, tilt;
    CalibrationFlags flags;
    if (load_channel_group(channel, &pan, &tilt, &flags.calibration_status, &flags.auto_calibrated) == 0)
        return std::nullopt;
    return flags;
}

bool set_lens_fov(vantro_context &ctx)
{
    // The area itself, not its low 32 bits: no real picture is empty by
    // overflow.
    if (static_cast<int64_t>(ctx.pic_width) * ctx.pic_height == 0)
        return false;
    if (!files::exists(paths::remote_config))
        return false;
    bool found = false;
    float vfov = 0.0f;
    files::each_entry(paths::remote_config, [&](const kvini_entry &e) {
        if (std::strcmp(e.group, "lens_fov") == 0 && std::strcmp(e.key, "vfov") == 0 && e.value != nullptr)
            found = files::scan_float(e.value, &vfov) || found;
    });
    if (!found)
        return false;

    if (context::float_mode(ctx)) {
        const float ratio = static_cast<float>(ctx.pic_width) / static_cast<float>(ctx.pic_height);
        context::set_vert_fov_f(ctx, vfov);
        context::set_horiz_fov_f(ctx, ratio * vfov);
    } else {
        const q16 v = q16_from_float(vfov);
        context::set_vert_fov_x(ctx, v);
        const q16 ratio = q16_div(q16_from_int(ctx.pic_width), q16_from_int(ctx.pic_height));
        context::set_horiz_fov_x(ctx, q16_mul(v, ratio));
    }
    return true;
}

namespace {

// What the rewrite needs to know of a line, gathered from its bytes as they
// go by, so that a line of any length is judged whole. A header starts with
// '[' and has ']' right before its newline; this channel's header is one that
// scanf's "[channel_%d]\n" reads as the channel ([channel_02] and
// [channel_2x] are channel 2, [ channel_2] is no channel).
class LineKind {
  public:
    explicit LineKind(int channel) : channel_(channel) {}

    // Takes the line's bytes in order, its newline last.
    void take(char c)
    {
        if (c == '\n') {
            newline_ = true;
            return;
        }
        if (length_ == 0)
            first_ = c;
        last_ = c;
        if (length_ < sizeof channel_prefix - 1)
            prefix_ = prefix_ && c == channel_prefix[length_];
        else if (prefix_)
            number_.take(c);
        ++length_;
    }

    bool ends_with_newline() const { return newline_; }
    bool header() const { return newline_ && first_ == '[' && last_ == ']'; }
    bool this_channel() const
    {
        return header() && prefix_ && number_.converted() && number_.value() == channel_;
    }

  private:
    static constexpr char channel_prefix[] = "[channel_";
    int channel_;
    std::size_t length_ = 0;
    char first_ = '\0';
    char last_ = '\0';
    bool newline_ = false;
    bool prefix_ = true;
    files::IntScan number_;
};

// The new file's lines; the first failure sticks.
class Writer {
  public:
    explicit Writer(const files::Output &out) : out_(out) {}

    void raw(const char *data, std::size_t size) { ok_ = ok_ && out_.write(data, size); }

    template <typename... Args>
    void line(const char *format, Args... args)
    {
        ok_ = ok_ && out_.format(format, args...);
    }

    // The value lines in channel_keys' order; floats with six decimals.
    void values(const ChannelValues &v)
    {
        for (const files::KeyField<ChannelValues> &k : channel_keys) {
            if (k.is_int())
                line("%s = %d\n", k.key, v.*k.whole);
            else
                line("%s = %f\n", k.key, static_cast<double>(v.*k.real));
        }
    }

    void section(int channel, const ChannelValues &v)
    {
        line("[channel_%d]\n", channel);
        values(v);
    }

    void fail() { ok_ = false; }
    bool ok() const { return ok_; }

  private:
    files::Output out_;
    bool ok_ = true;
};

// Reads the line at in's position, through its newline or to the end of the
// file, in pieces of chunk_size bytes (a NUL byte is copied like any other),
// showing every byte to kind and copying the line to out unless out is null.
// Returns the number of bytes read, 0 at the end of the file.
std::size_t pass_line(FILE *in, Writer *out, LineKind &kind)
{
    std::size_t total = 0;
    for (;;) {
        char chunk[chunk_size];
        std::size_t n = 0;
        bool line_done = false;
        while (n < chunk_size && !line_done) {
            const int c = std::getc(in);
            if (c == EOF) {
                line_done = true;
                break;
            }
            chunk[n++] = static_cast<char>(c);
            kind.take(static_cast<char>(c));
            line_done = c == '\n';
        }
        if (out != nullptr && n > 0)
            out->raw(chunk, n);
        total += n;
        if (line_done)
            return total;
    }
}

// Copies the old file into the new one with this channel's value lines
// replaced (after every header of the channel) or, when it has no section,
// appended. A failed write or seek is left in the writer.
void rewrite(FILE *old_file, Writer &out, int channel, const ChannelValues &values)
{
    bool written = false;
    bool skipping = false;
    bool ends_with_newline = true;  // an empty file needs no line end added
    for (;;) {
        // While skipping, only the line's end tells whether it is a header
        // to keep or a line to drop; a header is then read again from its
        // start, which keeps a line of any length out of memory.
        const off_t start = skipping ? ::ftello(old_file) : 0;
        if (start < 0) {
            out.fail();
            return;
        }
        LineKind kind(channel);
        if (pass_line(old_file, skipping ? nullptr : &out, kind) == 0)
            break;
        ends_with_newline = kind.ends_with_newline();
        if (!kind.header())
            continue;
        if (skipping) {
            if (::fseeko(old_file, start, SEEK_SET) != 0) {
                out.fail();
                return;
            }
            LineKind again(channel);
            pass_line(old_file, &out, again);
        }
        if (kind.this_channel()) {
            out.values(values);
            written = true;
            skipping = true;
        } else {
            skipping = false;
        }
    }
    if (!written) {
        // Someone else's last line without its line end would otherwise run
        // into the new header.
        if (!ends_with_newline)
            out.raw("\n", 1);
        out.section(channel, values);
    }
}

}  // namespace

int save_channel(int channel, const ChannelValues &values, const files::FileOps &ops)
{
    files::AtomicSave save(ops, paths::remote_config_new);
    if (!save.lock(paths::config_dir))
        return -1;

    // Only a file that is not there may be replaced by a fresh one; one that
    // is there but unreadable holds someone's configuration.
    FILE *old_file = ops.open_old(paths::remote_config);
    if (old_file == nullptr && errno != ENOENT)
        return -1;
    if (!save.create_temp()) {
        if (old_file != nullptr)
            std::fclose(old_file);
        return -1;
    }

    Writer out(save.output());
    if (old_file == nullptr)
        out.section(channel, values);
    else
        rewrite(old_file, out, channel, values);

    bool ok = out.ok() && save.flush() && save.sync();
    ok = save.close() && ok;
    if (old_file != nullptr) {
        // A read error would have cut the copy short.
        ok = !std::ferror(old_file) && ok;
        std::fclose(old_file);
    }
    if (!ok) {
        save.discard();
        return -1;
    }

    // Other components read the file under its mode and group, so they are
    // part of what the rename publishes: synced with the contents before it,
    // or a power cut could leave the new contents with the default ones.
    struct stat old_stat;
    if (ops.stat_path(paths::remote_config, &old_stat) == 0) {
        if (!save.set_mode_by_path(old_stat.st_mode & 07777))
            return -1;
        if (!save.set_owner_by_path(::getuid(), old_stat.st_gid))
            return -1;
        if (!save.sync_by_path())
            return -1;
    }
    if (!save.rename_to(paths::remote_config))
        return -1;
    if (!save.sync_locked_dir())
        return -1;
    return save.unlock();
}

}  // namespace vantro::remote
