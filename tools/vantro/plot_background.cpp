// Camera frames under the grid of vantro plot: a PNG or JPEG file, its size
// from its header, embedded as a base64 data: URI. No image library is
// needed, so the tool runs on the camera as it does on a workstation.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "plot.h"

namespace vantro::tool {

std::string base64(const std::string &bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string o;
    o.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
        o += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
    }
    if (i + 1 == bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        o += {digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
        o += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
    }
    return o;
}

namespace {

unsigned byte_at(const std::string &b, size_t i) { return static_cast<unsigned char>(b[i]); }

unsigned long big_endian(const std::string &b, size_t at, int n)
{
    unsigned long v = 0;
    for (int k = 0; k < n; ++k)
        v = v << 8 | byte_at(b, at + k);
    return v;
}

// The eight-byte signature, then the first chunk, which must be IHDR:
// length 13, type, width and height as 32-bit big-endian numbers.
Background png_header(const std::string &what, const std::string &b)
{
    if (b.size() < 24 || b.compare(12, 4, "IHDR") != 0 || big_endian(b, 8, 4) != 13)
        throw BadInput(what + ": a PNG file without its IHDR header");
    unsigned long w = big_endian(b, 16, 4), h = big_endian(b, 20, 4);
    if (w == 0 || h == 0 || w > 0x7fffffffUL || h > 0x7fffffffUL)
        throw BadInput(what + ": the PNG header gives the size " + std::to_string(w) + "x" + std::to_string(h));
    return {"", "image/png", "", static_cast<int>(w), static_cast<int>(h)};
}

// Start-of-frame markers C0 to CF carry the size, except C4 (Huffman
// tables), C8 (reserved) and CC (arithmetic coding conditions).
bool start_of_frame(unsigned marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The segments after the start-of-image marker, up to the first frame
// header: its length, precision, then height and width as 16-bit numbers.
Background jpeg_header(const std::string &what, const std::string &b)
{
    auto broken = [&] {
        return BadInput(what + ": a JPEG file that breaks off or has a broken marker before its frame header");
    };
    size_t i = 2;
    for (;;) {
        if (i >= b.size() || byte_at(b, i) != 0xFF)
            throw broken();
        while (i < b.size() && byte_at(b, i) == 0xFF)  // fill bytes
            ++i;
        if (i >= b.size())
            throw broken();
        unsigned marker = byte_at(b, i++);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))  // no length follows
            continue;
        if (marker == 0x00 || marker == 0xD8)
            throw broken();
        if (marker == 0xD9 || marker == 0xDA)
            throw BadInput(what + ": a JPEG file with no frame header (SOF) before its picture data");
        if (i + 2 > b.size() || big_endian(b, i, 2) < 2)
            throw broken();
        size_t length = big_endian(b, i, 2);
        if (start_of_frame(marker)) {
            if (length < 8 || i + 7 > b.size())
                throw broken();
            unsigned long h = big_endian(b, i + 3, 2), w = big_endian(b, i + 5, 2);
            if (w == 0 || h == 0)
                throw BadInput(what + ": the JPEG frame header gives the size " + std::to_string(w) + "x" +
                               std::to_string(h));
            return {"", "image/jpeg", "", static_cast<int>(w), static_cast<int>(h)};
        }
        i += length;
    }
}

// The chunks after the signature, each length, type, data and CRC, up to
// IEND; a file cut short has none.
void check_whole_png(const std::string &what, const std::string &b)
{
    for (size_t i = 8;;) {
        if (i + 8 > b.size())
            throw BadInput(what + ": a PNG file that breaks off before its IEND chunk");
        const unsigned long length = big_endian(b, i, 4);
        const std::string type = b.substr(i + 4, 4);
        if (length > b.size() || i + 12 + length > b.size())
            throw BadInput(what + ": a PNG file that breaks off in its " + type + " chunk");
        if (type == "IEND")
            return;
        i += 12 + length;
    }
}

// The segments and scans up to the end-of-image marker: entropy-coded data
// runs to the next marker that is not a stuffed 00 or a restart.
void check_whole_jpeg(const std::string &what, const std::string &b)
{
    const BadInput cut(what + ": a JPEG file that breaks off before its end-of-image marker");
    for (size_t i = 2;;) {
        if (i >= b.size() || byte_at(b, i) != 0xFF)
            throw cut;
        while (i < b.size() && byte_at(b, i) == 0xFF)
            ++i;
        if (i >= b.size())
            throw cut;
        const unsigned marker = byte_at(b, i++);
        if (marker == 0xD9)
            return;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (i + 2 > b.size() || i + big_endian(b, i, 2) > b.size())
            throw cut;
        i += big_endian(b, i, 2);
        if (marker != 0xDA)
            continue;
        for (;; ++i) {
            if (i + 1 >= b.size())
                throw cut;
            const unsigned next = byte_at(b, i + 1);
            if (byte_at(b, i) == 0xFF && next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7))
                break;
        }
    }
}

}  // namespace

void check_whole_picture(const std::string &what, const Background &header, const std::string &bytes)
{
    if (header.mime == "image/png")
        check_whole_png(what, bytes);
    else
        check_whole_jpeg(what, bytes);
}

Background picture_header(const std::string &what, const std::string &bytes)
{
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return png_header(what, bytes);
    if (bytes.size() >= 3 && byte_at(bytes, 0) == 0xFF && byte_at(bytes, 1) == 0xD8 && byte_at(bytes, 2) == 0xFF)
        return jpeg_header(what, bytes);
    throw BadInput(what + ": not a PNG or JPEG picture");
}

Background read_background(const std::string &path)
{
    // A camera frame is a few megabytes; the limit keeps a wrong file from
    // exhausting a camera's memory.
    constexpr size_t limit = 64u << 20;
    const std::string what = "--background " + path;
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f)
        throw BadInput(what + ": " + std::strerror(errno));
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        bytes.append(buf, n);
        if (bytes.size() > limit)
            throw BadInput(what + ": larger than 64 MiB");
    }
    if (std::ferror(f.get()))
        throw BadInput(what + ": " + std::strerror(errno));
    Background b = picture_header(what, bytes);
    check_whole_picture(what, b, bytes);
    b.name = path;
    b.bytes = std::move(bytes);
    return b;
}

}  // namespace vantro::tool
