#include "remote/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "context/directory_lock.h"
#include "context/paths.h"
#include "files/scan.h"
#include "outside/kvini.h"

namespace vantro::remote {

namespace {

// "channel_" and at most six characters of the number, with its NUL.
constexpr std::size_t section_name_size = 15;
// The rewrite handles a line in chunks of at most 99 characters.
constexpr std::size_t line_buffer_size = 100;

}  // namespace

const FileOps system_file_ops = {
    [](FILE *out, const char *data, std::size_t size) { return std::fwrite(data, 1, size, out) == size; },
    [](FILE *out) { return std::fflush(out); },
    [](int fd) { return ::fsync(fd); },
    [](const char *path, mode_t mode) { return ::chmod(path, mode); },
    [](const char *path, uid_t owner, gid_t group) { return ::chown(path, owner, group); },
    [](const char *from, const char *to) { return std::rename(from, to); },
    [](int fd) { return ::fsync(fd); },
};

int load_channel_group(int channel, float *center_pan, float *center_tilt, int *calibration_status,
                       int *auto_calibrated)
{
    char name[section_name_size];
    int length = std::snprintf(name, sizeof name, "channel_%d", channel);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof name)
        return 0;
    if (kvini_opencfg(paths::remote_config) == nullptr)
        return 0;

    bool have_pan = false, have_tilt = false, have_status = false, have_auto = false;
    while (const kvini_entry *e = kvini_getcfg()) {
        if (std::strcmp(e->group, name) != 0 || e->value == nullptr)
            continue;
        if (std::strcmp(e->key, "center_pan") == 0)
            have_pan = files::scan_float(e->value, center_pan) || have_pan;
        else if (std::strcmp(e->key, "center_tilt") == 0)
            have_tilt = files::scan_float(e->value, center_tilt) || have_tilt;
        else if (std::strcmp(e->key, "calibration_status") == 0)
            have_status = files::scan_int(e->value, calibration_status) || have_status;
        else if (std::strcmp(e->key, "auto_calibrated") == 0)
            have_auto = files::scan_int(e->value, auto_calibrated) || have_auto;
        if (have_pan && have_tilt && have_status && have_auto) {
            kvini_closecfg();
            return 1;
        }
    }
    kvini_closecfg();
    return 0;
}

namespace {

// The chunks fgets would give with a 100-byte buffer, with their length kept,
// so that a NUL byte inside a line of someone else's is copied like any other
// byte instead of cutting the rest of the chunk off.
std::size_t read_chunk(FILE *in, char (&chunk)[line_buffer_size])
{
    std::size_t n = 0;
    while (n < line_buffer_size - 1) {
        int c = std::getc(in);
        if (c == EOF)
            break;
        chunk[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    chunk[n] = '\0';
    return n;
}

bool is_header(const char *chunk, std::size_t n)
{
    return n >= 2 && chunk[0] == '[' && chunk[n - 2] == ']' && chunk[n - 1] == '\n';
}

// scanf's "[channel_%d]\n": only the number has to convert, so [channel_02]
// and [channel_2x] are channel 2 as well.
bool is_channel_header(const char *chunk, int channel)
{
    static constexpr char prefix[] = "[channel_";
    if (std::strncmp(chunk, prefix, sizeof prefix - 1) != 0)
        return false;
    int n;
    return files::scan_int(chunk + sizeof prefix - 1, &n) && n == channel;
}

class Writer {
  public:
    Writer(FILE *out, const FileOps &ops) : out_(out), ops_(ops) {}

    void raw(const char *data, std::size_t size)
    {
        if (ok_ && !ops_.write(out_, data, size))
            ok_ = false;
    }

    template <typename... Args>
    void line(const char *format, Args... args)
    {
        // Wide enough for any float with six decimals (FLT_MAX has 39
        // integer digits) after the longest key.
        char text[128];
        int n = std::snprintf(text, sizeof text, format, args...);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof text)
            ok_ = false;
        else
            raw(text, static_cast<std::size_t>(n));
    }

    void values(const ChannelValues &v)
    {
        line("center_pan = %f\n", static_cast<double>(v.center_pan));
        line("center_tilt = %f\n", static_cast<double>(v.center_tilt));
        line("calibration_status = %d\n", v.calibration_status);
        line("auto_calibrated = %d\n", v.auto_calibrated);
    }

    void section(int channel, const ChannelValues &v)
    {
        line("[channel_%d]\n", channel);
        values(v);
    }

    bool ok() const { return ok_; }

  private:
    FILE *out_;
    const FileOps &ops_;
    bool ok_ = true;
};

// Copies the old file into the new one with this channel's value lines
// replaced (after every header of the channel) or, when it has no section,
// appended. A failed write is left in the writer.
void rewrite(FILE *old_file, Writer &out, int channel, const ChannelValues &values)
{
    char chunk[line_buffer_size];
    bool written = false;
    bool skipping = false;
    bool ends_with_newline = true;  // an empty file needs no line end added
    while (std::size_t n = read_chunk(old_file, chunk)) {
        ends_with_newline = chunk[n - 1] == '\n';
        if (is_header(chunk, n)) {
            out.raw(chunk, n);
            if (is_channel_header(chunk, channel)) {
                out.values(values);
                written = true;
                skipping = true;
            } else {
                skipping = false;
            }
        } else if (!skipping) {
            out.raw(chunk, n);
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

int save_channel(int channel, const ChannelValues &values, const FileOps &ops)
{
    DirectoryLock lock(paths::config_dir);
    if (!lock.held())
        return -1;

    // Only a file that is not there may be replaced by a fresh one; one that
    // is there but unreadable holds someone's configuration.
    FILE *old_file = std::fopen(paths::remote_config, "r");
    if (old_file == nullptr && errno != ENOENT)
        return -1;
    FILE *new_file = std::fopen(paths::remote_config_new, "w");
    if (new_file == nullptr) {
        if (old_file != nullptr)
            std::fclose(old_file);
        return -1;
    }

    Writer out(new_file, ops);
    if (old_file == nullptr)
        out.section(channel, values);
    else
        rewrite(old_file, out, channel, values);

    bool ok = out.ok();
    ok = ok && ops.flush(new_file) == 0;
    ok = ok && ops.sync_file(fileno(new_file)) == 0;
    ok = std::fclose(new_file) == 0 && ok;
    if (old_file != nullptr) {
        // A read error would have cut the copy short.
        ok = !std::ferror(old_file) && ok;
        std::fclose(old_file);
    }
    if (!ok) {
        ::unlink(paths::remote_config_new);
        return -1;
    }

    struct stat old_stat;
    if (::stat(paths::remote_config, &old_stat) == 0) {
        if (ops.change_mode(paths::remote_config_new, old_stat.st_mode & 07777) != 0)
            return -1;
        if (ops.change_owner(paths::remote_config_new, ::getuid(), old_stat.st_gid) != 0)
            return -1;
    }
    if (ops.rename(paths::remote_config_new, paths::remote_config) != 0)
        return -1;
    if (ops.sync_dir(lock.fd()) != 0)
        return -1;
    return lock.release();
}

}  // namespace vantro::remote
