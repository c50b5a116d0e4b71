/* Stand-in for the camera platform's configuration file reader, libkvini.so.
 *
 * A file is read whole and split in place: the strings handed out point into
 * the file's own bytes, so a loaded file costs two allocations (its text and
 * its entry table) however many entries it has, and there is nothing to leak
 * per entry.
 *
 * What a line means:
 *   - Line ends are '\n'; one '\r' before it is dropped, so CRLF files read
 *     the same. A last line without a line end still counts. Lines have no
 *     length limit.
 *   - A NUL byte ends the content of its line: the rest of that line, up to
 *     its line end, is ignored. (The strings handed out are C strings, so
 *     bytes after a NUL could never be seen anyway.)
 *   - Blanks are spaces and tabs. A line that is blank, or whose first
 *     non-blank character is '#' or ';', is a comment.
 *   - A line whose first non-blank character is '[' and whose last non-blank
 *     character is ']' starts a group; its name is what lies between the
 *     brackets, blanks trimmed. Any other line starting with '[' (no closing
 *     bracket, or text after it) is skipped and leaves the group unchanged:
 *     guessing at a half-written group name would file entries under a group
 *     that nobody wrote.
 *   - Any other line is split at its first '='. The key is the text before
 *     it and the value the text after it, both trimmed of blanks; the value
 *     is otherwise verbatim, so ',', ';', '#' and further '=' belong to it.
 *     A line without '=' or with an empty key is skipped.
 *   - Entries before the first group line have the group "".
 *
 * group, key and value are never null, from either family: a key written
 * with "=" and nothing after it has the value "". The header allows a null
 * value from kvini_get_next_cfg, but no line produces one here.
 */
#define _POSIX_C_SOURCE 200809L

#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Everything is built with -fvisibility=hidden; the header's declarations,
 * and nothing else, are the library's exported interface. */
#pragma GCC visibility push(default)
#include "kvini.h"
#pragma GCC visibility pop

#ifdef KVINI_FAULT_INJECTION
/* A test build routes every allocation through hooks that can make any one
 * of them fail, to prove each failure path returns cleanly without leaking. */
void *kvini_fault_malloc(size_t size);
void *kvini_fault_realloc(void *ptr, size_t size);
void kvini_fault_free(void *ptr);
#define malloc kvini_fault_malloc
#define realloc kvini_fault_realloc
#define free kvini_fault_free
#endif

struct kvini {
    /* The file's bytes at text + 1, with a NUL after them. text[0] is always
     * NUL: it is the "" group of entries before the first group line. */
    char *text;
    struct kvini_entry *entries;
    size_t count;
    size_t capacity;
    size_t next; /* the entry kvini_get_next_cfg returns next */
};

static void release_contents(struct kvini *reader)
{
    free(reader->text);
    free(reader->entries);
    *reader = (struct kvini){0};
}

/* Reads the whole file into text + 1 with room for the leading and trailing
 * NUL. The size is not taken from stat: the buffer grows as bytes arrive, so
 * files whose size is unknown up front (pipes, /proc) read the same way. */
static char *read_file(const char *path, size_t *length)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return NULL;
    size_t capacity = 4096;
    size_t used = 1;
    char *text = malloc(capacity);
    while (text) {
        if (capacity - used < 2) {
            char *bigger = capacity <= SIZE_MAX / 2 ? realloc(text, capacity * 2) : NULL;
            if (!bigger) {
                free(text);
                text = NULL;
                break;
            }
            text = bigger;
            capacity *= 2;
        }
        size_t got = fread(text + used, 1, capacity - used - 1, file);
        used += got;
        if (got == 0) {
            /* A directory opens fine on Linux and fails only here. */
            if (ferror(file)) {
                free(text);
                text = NULL;
            }
            break;
        }
    }
    fclose(file);
    if (!text)
        return NULL;
    text[0] = '\0';
    text[used] = '\0';
    *length = used - 1;
    return text;
}

static int is_blank(char c)
{
    return c == ' ' || c == '\t';
}

static char *skip_blanks(char *begin, char *end)
{
    while (begin < end && is_blank(*begin))
        begin++;
    return begin;
}

static char *trim_end(char *begin, char *end)
{
    while (end > begin && is_blank(end[-1]))
        end--;
    return end;
}

static int add_entry(struct kvini *reader, char *group, char *key, char *value)
{
    if (reader->count == reader->capacity) {
        size_t capacity = reader->capacity ? reader->capacity * 2 : 16;
        if (capacity > SIZE_MAX / sizeof *reader->entries)
            return 0;
        struct kvini_entry *bigger = realloc(reader->entries, capacity * sizeof *bigger);
        if (!bigger)
            return 0;
        reader->entries = bigger;
        reader->capacity = capacity;
    }
    reader->entries[reader->count++] = (struct kvini_entry){group, key, value};
    return 1;
}

/* Splits reader->text in place. Every NUL written lands inside the line being
 * split (at most on its line end, or on the NUL after the last line), and the
 * next line's start is found before any is written. */
static int parse(struct kvini *reader, size_t length)
{
    char *group = reader->text;
    char *line = reader->text + 1;
    char *end = line + length;
    while (line < end) {
        char *newline = memchr(line, '\n', (size_t)(end - line));
        char *line_end = newline ? newline : end;
        char *next = newline ? newline + 1 : end;
        char *nul = memchr(line, '\0', (size_t)(line_end - line));
        char *content_end = nul ? nul : line_end;
        if (content_end > line && content_end[-1] == '\r')
            content_end--;

        char *first = skip_blanks(line, content_end);
        char *last = trim_end(first, content_end);
        if (first == last || *first == '#' || *first == ';') {
            /* comment or blank line */
        } else if (*first == '[') {
            if (last - first >= 2 && last[-1] == ']') {
                char *name = skip_blanks(first + 1, last - 1);
                *trim_end(name, last - 1) = '\0';
                group = name;
            }
        } else {
            char *equals = memchr(first, '=', (size_t)(last - first));
            char *key_end = equals ? trim_end(first, equals) : first;
            if (key_end > first) {
                char *value = skip_blanks(equals + 1, last);
                *key_end = '\0';
                *last = '\0';
                if (!add_entry(reader, group, first, value))
                    return 0;
            }
        }
        line = next;
    }
    return 1;
}

struct kvini *kvini_new(int flags)
{
    (void)flags; /* no flags are defined; 0 is the only value callers pass */
    struct kvini *reader = malloc(sizeof *reader);
    if (reader)
        *reader = (struct kvini){0};
    return reader;
}

/* A second load replaces the first file's entries and starts reading from the
 * top again. A failed load leaves the reader empty rather than holding on to
 * the previous file, so a caller that misses the failure reads nothing
 * instead of stale settings. */
int kvini_load_cfg(struct kvini *reader, const char *path)
{
    if (!reader)
        return 0;
    release_contents(reader);
    if (!path)
        return 0;
    size_t length;
    reader->text = read_file(path, &length);
    if (!reader->text)
        return 0;
    if (!parse(reader, length)) {
        release_contents(reader);
        return 0;
    }
    return 1;
}

struct kvini_entry *kvini_get_next_cfg(struct kvini *reader)
{
    if (!reader || reader->next >= reader->count)
        return NULL;
    return &reader->entries[reader->next++];
}

void kvini_free(struct kvini *reader)
{
    if (!reader)
        return;
    release_contents(reader);
    free(reader);
}

/* The sequential family keeps each thread's current file under a thread key
 * rather than in a _Thread_local variable: TLS in a shared library would need
 * __tls_get_addr and so the dynamic loader as a dependency, while thread keys
 * live in libc. The key's destructor also releases the file of a thread that
 * ends without calling kvini_closecfg. */
static pthread_once_t current_once = PTHREAD_ONCE_INIT;
static pthread_key_t current_key;
static int current_key_made;

static void release_current(void *reader)
{
    kvini_free(reader);
}

static void make_current_key(void)
{
    current_key_made = pthread_key_create(&current_key, release_current) == 0;
}

static int have_current_key(void)
{
    return pthread_once(&current_once, make_current_key) == 0 && current_key_made;
}

/* The returned pointer only signals success; it stays the library's and is
 * released by kvini_closecfg. */
void *kvini_opencfg(const char *path)
{
    kvini_closecfg();
    if (!have_current_key())
        return NULL;
    struct kvini *reader = kvini_new(0);
    if (!reader)
        return NULL;
    if (!kvini_load_cfg(reader, path) || pthread_setspecific(current_key, reader) != 0) {
        kvini_free(reader);
        return NULL;
    }
    return reader;
}

struct kvini_entry *kvini_getcfg(void)
{
    if (!have_current_key())
        return NULL;
    return kvini_get_next_cfg(pthread_getspecific(current_key));
}

void kvini_closecfg(void)
{
    if (!have_current_key())
        return;
    struct kvini *reader = pthread_getspecific(current_key);
    if (reader) {
        pthread_setspecific(current_key, NULL);
        kvini_free(reader);
    }
}
