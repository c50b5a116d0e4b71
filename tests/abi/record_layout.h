/* The layout of the public records of vantro.h, in bytes, on 32-bit ARM (the
 * camera: armhf, EABI with hardware float), on x86-64 and on 64-bit ARM
 * (AArch64, LP64, the newer cameras). Programs are not rebuilt when the
 * library is replaced, so every number here is part of the ABI: a row that
 * changes means programs read the wrong bytes.
 * record_layout.c checks the compiler's numbers for its target against
 * these; the abi_baseline test compares the same layout through abidiff.
 *
 *   LAYOUT_RECORD(record,        ARM: size, alignment,  x86-64: size, alignment,  AArch64: size, alignment)
 *   LAYOUT_FIELD(record, field,  ARM: size, offset,     x86-64: size, offset,     AArch64: size, offset)
 */
LAYOUT_RECORD(vantro_angle,                             4,  4,     4,  4,     4,  4)
LAYOUT_FIELD(vantro_angle,        f,                    4,  0,     4,  0,     4,  0)
LAYOUT_FIELD(vantro_angle,        x,                    4,  0,     4,  0,     4,  0)

LAYOUT_RECORD(mo_entry,                                12,  4,    12,  4,    12,  4)
LAYOUT_FIELD(mo_entry,            zoom,                 4,  0,     4,  0,     4,  0)
LAYOUT_FIELD(mo_entry,            pan_offset,           4,  4,     4,  4,     4,  4)
LAYOUT_FIELD(mo_entry,            tilt_offset,          4,  8,     4,  8,     4,  8)

LAYOUT_RECORD(vantro_context,                          68,  4,    88,  8,    88,  8)
LAYOUT_FIELD(vantro_context,      pan,                  4,  0,     4,  0,     4,  0)
LAYOUT_FIELD(vantro_context,      tilt,                 4,  4,     4,  4,     4,  4)
LAYOUT_FIELD(vantro_context,      horiz_fov,            4,  8,     4,  8,     4,  8)
LAYOUT_FIELD(vantro_context,      vert_fov,             4, 12,     4, 12,     4, 12)
LAYOUT_FIELD(vantro_context,      vert_fov_set,         1, 16,     1, 16,     1, 16)
LAYOUT_FIELD(vantro_context,      pic_width,            4, 20,     4, 20,     4, 20)
LAYOUT_FIELD(vantro_context,      pic_height,           4, 24,     4, 24,     4, 24)
LAYOUT_FIELD(vantro_context,      pic_rot,              4, 28,     4, 28,     4, 28)
LAYOUT_FIELD(vantro_context,      mo_table,             4, 32,     8, 32,     8, 32)
LAYOUT_FIELD(vantro_context,      mo_count,             4, 36,     4, 40,     4, 40)
LAYOUT_FIELD(vantro_context,      opt_offset,           4, 40,     8, 48,     8, 48)
LAYOUT_FIELD(vantro_context,      mech_offset,          4, 44,     8, 56,     8, 56)
LAYOUT_FIELD(vantro_context,      pan_rotation_steps,   4, 48,     4, 64,     4, 64)
LAYOUT_FIELD(vantro_context,      tilt_rotation_steps,  4, 52,     4, 68,     4, 68)
LAYOUT_FIELD(vantro_context,      mo_status,            4, 56,     4, 72,     4, 72)
LAYOUT_FIELD(vantro_context,      flags,                1, 60,     1, 76,     1, 76)
LAYOUT_FIELD(vantro_context,      projection_type,      4, 64,     4, 80,     4, 80)

LAYOUT_RECORD(ovra_compensator,                        20,  4,    20,  4,    20,  4)
LAYOUT_FIELD(ovra_compensator,    type,                 4,  0,     4,  0,     4,  0)
LAYOUT_FIELD(ovra_compensator,    A,                    4,  4,     4,  4,     4,  4)
LAYOUT_FIELD(ovra_compensator,    B,                    4,  8,     4,  8,     4,  8)
LAYOUT_FIELD(ovra_compensator,    C,                    4, 12,     4, 12,     4, 12)
LAYOUT_FIELD(ovra_compensator,    D,                    4, 16,     4, 16,     4, 16)

LAYOUT_RECORD(vantro_ovra_context,                    116,  4,   116,  4,   116,  4)
LAYOUT_FIELD(vantro_ovra_context, center_x,             4,  0,     4,  0,     4,  0)
LAYOUT_FIELD(vantro_ovra_context, center_y,             4,  4,     4,  4,     4,  4)
LAYOUT_FIELD(vantro_ovra_context, field_angle,          4,  8,     4,  8,     4,  8)
LAYOUT_FIELD(vantro_ovra_context, radius_x,             4, 12,     4, 12,     4, 12)
LAYOUT_FIELD(vantro_ovra_context, radius_y,             4, 16,     4, 16,     4, 16)
LAYOUT_FIELD(vantro_ovra_context, rotation,             4, 20,     4, 20,     4, 20)
LAYOUT_FIELD(vantro_ovra_context, mirror,               1, 24,     1, 24,     1, 24)
LAYOUT_FIELD(vantro_ovra_context, pan_comp,            20, 28,    20, 28,    20, 28)
LAYOUT_FIELD(vantro_ovra_context, tilt_comp,           20, 48,    20, 48,    20, 48)
LAYOUT_FIELD(vantro_ovra_context, x_comp,              20, 68,    20, 68,    20, 68)
LAYOUT_FIELD(vantro_ovra_context, y_comp,              20, 88,    20, 88,    20, 88)
LAYOUT_FIELD(vantro_ovra_context, ovra_center_pan,      4, 108,    4, 108,    4, 108)
LAYOUT_FIELD(vantro_ovra_context, ovra_center_tilt,     4, 112,    4, 112,    4, 112)
