// What every reader of a configuration or calibration file shares: the one
// existence check, the walk over a file's entries with either family of the
// configuration reader (outside/kvini.h), and the matching of an entry's key
// against a table.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "files/scan.h"
#include "outside/kvini.h"

namespace vantro::files {

// Whether something exists at path: stat succeeds. A file that exists but
// cannot be read exists; what reads it finds that out.
bool exists(const char *path);

// visit(entry) for each entry of the file, in file order. A visit that
// returns a bool stops the walk with false; one that returns nothing sees
// every entry.
template <class Visit>
inline bool visit_one(Visit &visit, const kvini_entry &e)
{
    if constexpr (std::is_void_v<decltype(visit(e))>) {
        visit(e);
        return true;
    } else {
        return visit(e);
    }
}

// Through the sequential family (one current file per thread). False, with
// nothing visited, when the reader cannot read the file.
template <class Visit>
bool each_entry(const char *path, Visit &&visit)
{
    if (kvini_opencfg(path) == nullptr)
        return false;
    while (const kvini_entry *e = kvini_getcfg())
        if (!visit_one(visit, *e))
            break;
    kvini_closecfg();
    return true;
}

// Through the handle family. False, with nothing visited, when no reader can
// be made or it cannot read the file.
template <class Visit>
bool each_entry_by_handle(const char *path, Visit &&visit)
{
    kvini *reader = kvini_new(0);
    if (reader == nullptr)
        return false;
    if (kvini_load_cfg(reader, path) == 0) {
        kvini_free(reader);
        return false;
    }
    while (const kvini_entry *e = kvini_get_next_cfg(reader))
        if (!visit_one(visit, *e))
            break;
    kvini_free(reader);
    return true;
}

// A key of a file and the field of a record it gives: a float ("%f") or an
// int ("%d").
template <class Record>
struct KeyField {
    const char *key;
    float Record::*real = nullptr;
    int Record::*whole = nullptr;

    constexpr KeyField(const char *k, float Record::*f) : key(k), real(f) {}
    constexpr KeyField(const char *k, int Record::*i) : key(k), whole(i) {}
    constexpr bool is_int() const { return whole != nullptr; }
};

// Converts value into the record's field; false, with the field as it was,
// when nothing converts.
template <class Record>
bool scan_field(Record &r, const KeyField<Record> &k, const char *value)
{
    return k.is_int() ? scan_int(value, &(r.*k.whole)) : scan_float(value, &(r.*k.real));
}

inline bool same_key(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// A row's key: row.key, or row.field.key for a row that holds a KeyField.
template <class Row>
constexpr const char *key_of(const Row &row)
{
    if constexpr (requires { row.field.key; })
        return row.field.key;
    else
        return row.key;
}

// The row of `table` whose key is `key`, or null.
template <class Row, std::size_t N>
const Row *find_key(const Row (&table)[N], const char *key)
{
    for (const Row &row : table)
        if (same_key(key_of(row), key))
            return &row;
    return nullptr;
}

}  // namespace vantro::files
