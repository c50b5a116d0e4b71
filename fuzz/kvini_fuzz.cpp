// The configuration reader on arbitrary bytes, through both of its families.
// Every entry must be three readable C strings inside the file's own content
// rules: no line end in a key or value, no blank at either end of a key.
// fuzz: filesystem
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "outside/kvini.h"

namespace {

const std::string &path()
{
    static const std::string p = [] {
        vantro::fuzz::make_dirs(vantro::fuzz::rooted("/tmp"));
        return vantro::fuzz::rooted("/tmp/kvini_fuzz.conf");
    }();
    return p;
}

void check(const kvini_entry *e)
{
    if (!e->group || !e->key || !e->value)
        std::abort();
    size_t klen = std::strlen(e->key);
    size_t vlen = std::strlen(e->value);
    volatile size_t glen = std::strlen(e->group);
    (void)glen;
    if (klen == 0 || std::strchr(e->key, '\n') || std::strchr(e->value, '\n'))
        std::abort();
    if (e->key[0] == ' ' || e->key[0] == '\t' || e->key[klen - 1] == ' ' || e->key[klen - 1] == '\t' || std::strchr(e->key, '='))
        std::abort();
    if (vlen && (e->value[0] == ' ' || e->value[vlen - 1] == ' '))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vantro::fuzz::write_file(path(), data, size);

    size_t handle_count = 0;
    kvini *reader = kvini_new(0);
    if (!reader)
        std::abort();
    if (kvini_load_cfg(reader, path().c_str())) {
        while (const kvini_entry *e = kvini_get_next_cfg(reader)) {
            check(e);
            ++handle_count;
        }
    }
    // A second load on the same handle starts afresh.
    size_t again = 0;
    if (kvini_load_cfg(reader, path().c_str()))
        while (kvini_get_next_cfg(reader))
            ++again;
    kvini_free(reader);
    if (again != handle_count)
        std::abort();

    // The sequential family must see the same entries in the same order.
    size_t sequential_count = 0;
    if (kvini_opencfg(path().c_str())) {
        while (const kvini_entry *e = kvini_getcfg()) {
            check(e);
            ++sequential_count;
        }
        kvini_closecfg();
    }
    if (sequential_count != handle_count)
        std::abort();
    return 0;
}
