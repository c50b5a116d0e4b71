/* The public records as this target's compiler lays them out, against the
 * table of record_layout.h: each record's size and alignment, each field's
 * size and offset. */
#include "vantro.h"

#include <stddef.h>
#include <stdio.h>

#if defined(__arm__) && defined(__ARM_EABI__) && defined(__ARM_PCS_VFP)
#define LAYOUT_TARGET "32-bit ARM"
#define LAYOUT_PICK(arm_a, arm_b, x86_a, x86_b, a64_a, a64_b) arm_a, arm_b
#elif defined(__x86_64__) && defined(__LP64__)
#define LAYOUT_TARGET "x86-64"
#define LAYOUT_PICK(arm_a, arm_b, x86_a, x86_b, a64_a, a64_b) x86_a, x86_b
#elif defined(__aarch64__) && defined(__LP64__)
#define LAYOUT_TARGET "64-bit ARM"
#define LAYOUT_PICK(arm_a, arm_b, x86_a, x86_b, a64_a, a64_b) a64_a, a64_b
#endif

#ifdef LAYOUT_TARGET
struct row {
    const char *record, *field; /* field "" for the record itself */
    size_t size, place;         /* place: alignment of a record, offset of a field */
    size_t actual_size, actual_place;
};

#define LAYOUT_RECORD(r, as, aa, xs, xa, ys, ya) {#r, "", LAYOUT_PICK(as, aa, xs, xa, ys, ya), sizeof(r), _Alignof(r)},
#define LAYOUT_FIELD(r, f, as, ao, xs, xo, ys, yo) \
    {#r, #f, LAYOUT_PICK(as, ao, xs, xo, ys, yo), sizeof(((r *)0)->f), offsetof(r, f)},
static const struct row rows[] = {
#include "record_layout.h"
};
#endif

int main(void)
{
#ifndef LAYOUT_TARGET
    puts("record layout: no column for this target in record_layout.h");
    return 77;
#else
    int failures = 0;
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const struct row *r = &rows[i];
        if (r->size == r->actual_size && r->place == r->actual_place)
            continue;
        printf("%s%s%s: size %zu, %s %zu; the table says size %zu, %s %zu\n", r->record, *r->field ? "." : "",
               r->field, r->actual_size, *r->field ? "offset" : "alignment", r->actual_place, r->size,
               *r->field ? "offset" : "alignment", r->place);
        failures++;
    }
    if (failures == 0)
        printf("record layout on %s: %zu rows as in the table\n", LAYOUT_TARGET, sizeof rows / sizeof rows[0]);
    return failures == 0 ? 0 : 1;
#endif
}
