// The camera platform's configuration file reader (libkvini.so).
// Files are "[group]" lines and "key = value" lines; every entry comes back as
// three strings owned by the reader.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

struct kvini_entry {
    char *group;  // section name without brackets; "" before the first section
    char *key;
    char *value;  // may be null from kvini_get_next_cfg
};

// Sequential family: one current file. The platform promises one for the
// whole process, so no two readings may overlap within it; the repository's
// stand-in (platform/kvini) keeps one per thread, which is more.
// kvini_opencfg returns non-null when the file was read and became current.
void *kvini_opencfg(const char *path);
// Next entry of the current file in file order, or null at its end.
struct kvini_entry *kvini_getcfg(void);
// Ends reading of the current file.
void kvini_closecfg(void);

// Handle family.
struct kvini;
struct kvini *kvini_new(int flags);                    // an empty reader; flags: pass 0
int kvini_load_cfg(struct kvini *reader, const char *path);  // non-zero when loaded
struct kvini_entry *kvini_get_next_cfg(struct kvini *reader); // next entry or null
void kvini_free(struct kvini *reader);                 // also after a failed load

#ifdef __cplusplus
}
#endif
