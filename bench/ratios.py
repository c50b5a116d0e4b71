#!/usr/bin/env python3
"""Runs the benchmarks and prints the tables of docs/performance.md.

Each benchmark runs --repetitions times in each of --runs runs of the whole
program; the table takes the fastest of all (interference from other work on
the machine only ever adds time, and a run now and then is slow as a whole
for a benchmark or two).

The run opens with the goals side by side: the float single-point ratios
(time / floor), the fixed-point ratios on 32-bit ARM (instructions / floor,
counted under qemu-arm by bench/count-instructions-arm.sh after the timings,
so that the counting does not disturb them) and every batch against OpenCV's
batch plus the pan/tilt conversion (the float batches against the goal of
coming in below it, the fixed-point ones beside it for comparison). The ARM
counts need the bench-arm build and qemu-arm, OpenCV's columns an OpenCV the
bench build found; without them those rows say so and the rest is printed as
usual. The full tables follow.

usage: bench/ratios.py [build/bench/bench/vantro_bench] [--runs R] [--repetitions N] [--min-time S]
                       [--arm-exe build/bench-arm/bench/vantro_count | --no-arm] [--arm-jobs J]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys


def run(exe, repetitions, min_time):
    out = subprocess.run(
        [exe, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
         f"--benchmark_min_time={min_time}"],
        check=True, capture_output=True, text=True).stdout
    best = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        ns = b["real_time"]
        if "items_per_second" in b:  # a batch: time per point
            ns = 1e9 / b["items_per_second"]
        name = b["run_name"]
        best[name] = min(best.get(name, ns), ns)
    return best


SINGLE = [
    # conversion, floor, note
    ("ptz_to_screen/{m}", "floor_forward/{m}/0", "vantro_ptz_to_screen"),
    ("to_pixel_f2/{m}", "floor_forward/{m}/0", "vantro_to_pixel_f2"),
    ("to_ptz_f/{m}", "floor_inverse/{m}/0", "vantro_to_ptz_f"),
    ("to_ptz_f_rel/{m}", "floor_inverse/{m}/0", "vantro_to_ptz_f_rel"),
]
FIXED = [
    ("to_pixel_x2/{m}", "floor_to_pixel_x2/{m}", "vantro_to_pixel_x2"),
    ("to_ptz_x/{m}", "floor_to_ptz_x/{m}", "vantro_to_ptz_x"),
    ("to_ptz_x_rel/{m}", "floor_to_ptz_x/{m}", "vantro_to_ptz_x_rel"),
]
UTILITIES = [
    ("great_circle", "floor_great_circle", "vantro_get_great_circle"),
    ("great_circle_x", "floor_great_circle_x", "vantro_get_great_circle_x"),
    ("zoom_magnification", "floor_zoom_magnification", "vantro_get_zoom_magnification_f"),
    ("zoom_magnification_x", "floor_zoom_magnification_x", "vantro_get_zoom_magnification"),
    ("zoom_fov", "floor_zoom_fov", "vantro_get_zoom_fov"),
    ("zoom_fov_x", "floor_zoom_fov_x", "vantro_get_zoom_fov_x"),
    ("ptz_to_cartesian", "floor_ptz_to_cartesian", "vantro_ptz_to_cartesian_f"),
    ("cartesian_to_ptz", "floor_cartesian_to_ptz", "vantro_cartesian_to_ptz_f"),
    ("panorama_to_ptz", "floor_panorama_to_ptz", "vantro_panorama_spherical_to_remote_ptz"),
    ("misalignment_compensation", "floor_misalignment_compensation", "vantro_compensate_misalignment_offset_f"),
    ("misalignment_compensation_x", "floor_misalignment_compensation", "vantro_compensate_misalignment_offset"),
    ("ovra_to_ptz", "floor_ovra_to_ptz", "vantro_ovra_to_ptz_f"),
    ("ovra_to_pixel", "floor_ovra_to_pixel", "vantro_ovra_to_pixel_f"),
    ("to_remote_ptz/60", "floor_to_ptz_x/2", "vantro_to_remote_ptz, ordinary lens (60 degrees)"),
]
PLAIN = [
    ("pan_delta", "vantro_get_pan_delta (no math call)"),
    ("pan_delta_x", "vantro_get_pan_delta_x (no math call)"),
    ("wrap_pan", "vantro_wrap_pan (no math call)"),
    ("misalignment_offset", "vantro_get_misalignment_offset_f (no math call)"),
    ("misalignment_offset_x", "vantro_get_misalignment_offset (no math call)"),
    ("to_remote_ptz/110", "vantro_to_remote_ptz, wide lens (110 degrees): a window context per call"),
    ("remote_to_pixel", "vantro_remote_to_pixel, wide lens: a whole search per call"),
    ("remote_to_pixel_context_per_evaluation",
     "the same search with a window context per evaluation (vantro_to_remote_ptz as its mapping)"),
]
# The library's lens models, code -> name, as the benchmark registers them.
MODELS = {}

# Goals of the summary: a ratio at most this, per lens model's name (the
# equidistant floor is the smallest, so the fixed cost of a call weighs most
# there) and otherwise the default.
FORWARD_GOAL = ({"equidistant": 1.30}, 1.15)
INVERSE_GOAL = ({"equidistant": 1.30}, 1.10)
ARM_GOAL = ({}, 1.35)
SINGLE_GOALS = [
    ("ptz_to_screen/{m}", "floor_forward/{m}/0", "vantro_ptz_to_screen", FORWARD_GOAL),
    ("to_pixel_f2/{m}", "floor_forward/{m}/0", "vantro_to_pixel_f2", FORWARD_GOAL),
    ("to_ptz_f/{m}", "floor_inverse/{m}/0", "vantro_to_ptz_f", INVERSE_GOAL),
    ("to_ptz_f_rel/{m}", "floor_inverse/{m}/0", "vantro_to_ptz_f_rel", INVERSE_GOAL),
]
ARM_GOALS = [(conv, floor, name, ARM_GOAL) for conv, floor, name in FIXED]
# Batch, OpenCV's batch of the same direction, the OpenCV user's conversion
# (pan/tilt to its vectors, or its normalised points to pan/tilt), per-point
# floor of the batch (None: the fixed-point batches have none).
BATCHES = [
    ("ptz_to_screen_batch", "opencv_project_batch", "opencv_user_directions_to_vectors", "floor_forward/{m}/1"),
    ("to_pixel_f2_batch", "opencv_project_batch", "opencv_user_directions_to_vectors", "floor_forward/{m}/1"),
    ("to_ptz_f_batch", "opencv_unproject_batch", "opencv_user_points_to_directions", "floor_inverse/{m}/1"),
    ("to_ptz_f_rel_batch", "opencv_unproject_batch", "opencv_user_points_to_directions", "floor_inverse/{m}/1"),
    ("to_pixel_x2_batch", "opencv_project_batch", "opencv_user_directions_to_vectors", None),
    ("to_ptz_x_batch", "opencv_unproject_batch", "opencv_user_points_to_directions", None),
]
ARM_EXE = "build/bench-arm/bench/vantro_count"
COUNT_ARM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "count-instructions-arm.sh")
# Each of the benchmarks' 1024 inputs once, as bench/budgets.sh counts.
ARM_ITERATIONS = 1024


def arm_counts(exe, jobs):
    """ARM instructions per call of the fixed-point paths and their floors,
    or the reason there are none."""
    if not os.path.exists(exe):
        return None, (f"{exe} is not built (cmake --preset bench-arm && "
                      "cmake --build --preset bench-arm --target vantro_count)")
    if shutil.which("qemu-arm") is None:
        return None, "qemu-arm is not installed (Debian: qemu-user)"
    names = sorted({r.format(m="[0-9]+") for conv, floor, _ in FIXED for r in (conv, floor)})
    regex = "^(" + "|".join(names) + ")$"
    out = subprocess.run([COUNT_ARM, exe, regex, str(ARM_ITERATIONS)], check=True, capture_output=True, text=True,
                         env=dict(os.environ, JOBS=str(jobs))).stdout
    counts = {}
    for line in out.splitlines()[1:]:
        name, count = line.split()[:2]
        counts[name] = float(count)
    return counts, None


def goal_of(goal, m):
    by_model, default = goal
    return by_model.get(MODELS[m], default)


def lens_models(exe):
    out = subprocess.run([exe, "--lens-models"], check=True, capture_output=True, text=True).stdout
    return {int(code): name for code, name in (line.split() for line in out.splitlines())}


def ratio_rows(best, rows, models):
    for conv, floor, name in rows:
        for m in models:
            c, f = conv.format(m=m), floor.format(m=m)
            if c in best and f in best:
                label = f"`{name}`" + (f", {MODELS[m]}" if m is not None else "")
                print(f"| {label} | {best[c]:.1f} | {best[f]:.1f} | {best[c] / best[f]:.2f} |")


def summary(best, arm, arm_missing):
    """The goals side by side: float single point (time), fixed point on ARM
    (instructions), batches against OpenCV (time)."""
    print("Goals, side by side\n")
    print("| Path | model | measured as | conversion | floor or OpenCV | ratio | goal | |")
    print("|---|---|---|---:|---:|---:|---:|---|")

    def row(label, m, measure, ours, theirs, goal, strict=False, digits=1):
        r = ours / theirs
        if goal is None:
            print(f"| {label} | {MODELS[m]} | {measure} | {ours:.{digits}f} | {theirs:.{digits}f} | {r:.2f} "
                  f"| | for comparison |")
            return
        ok = r < goal if strict else r <= goal
        sign = "<" if strict else "<="
        print(f"| {label} | {MODELS[m]} | {measure} | {ours:.{digits}f} | {theirs:.{digits}f} | {r:.2f} "
              f"| {sign} {goal:.2f} | {'met' if ok else 'MISSED'} |")

    for conv, floor, name, goal in SINGLE_GOALS:
        for m in MODELS:
            c, f = conv.format(m=m), floor.format(m=m)
            if c in best and f in best:
                row(f"`{name}`", m, "ns / floor ns", best[c], best[f], goal_of(goal, m))
    if arm is None:
        print(f"| fixed point on 32-bit ARM | | instructions | | | | | not counted: {arm_missing} |")
    else:
        for conv, floor, name, goal in ARM_GOALS:
            for m in MODELS:
                c, f = conv.format(m=m), floor.format(m=m)
                if c in arm and f in arm:
                    row(f"`{name}`", m, "ARM instructions / floor", arm[c], arm[f], goal_of(goal, m))
    opencv = False
    for conv, cv, user_name, floor in BATCHES:
        user = best.get(user_name)
        # The goal is the float batches'; the fixed-point ones are shown beside
        # the same OpenCV totals for comparison.
        goal = 1.0 if floor is not None else None
        for m in MODELS:
            ours, ocv = best.get(f"{conv}/{m}"), best.get(f"{cv}/{m}")
            if ours is not None and ocv is not None and user is not None:
                opencv = True
                row(f"`vantro_{conv}`", m, "ns per point / OpenCV + conversion", ours, ocv + user, goal, strict=True)
    if not opencv:
        print("| batches against OpenCV | | ns per point | | | | | not measured: the bench build found no OpenCV |")
    print()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe", nargs="?", default="build/bench/bench/vantro_bench")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--repetitions", type=int, default=3)
    ap.add_argument("--min-time", type=float, default=0.2)
    ap.add_argument("--arm-exe", default=ARM_EXE, help="the bench-arm build's vantro_count")
    ap.add_argument("--no-arm", action="store_true", help="leave out the ARM instruction counts")
    ap.add_argument("--arm-jobs", type=int, default=4, help="benchmarks counted at a time under qemu-arm")
    a = ap.parse_args()
    MODELS.update(lens_models(a.exe))
    best = {}
    for _ in range(a.runs):
        for name, ns in run(a.exe, a.repetitions, a.min_time).items():
            best[name] = min(best.get(name, ns), ns)
    if a.no_arm:
        arm, arm_missing = None, "left out (--no-arm)"
    else:
        arm, arm_missing = arm_counts(a.arm_exe, a.arm_jobs)
    summary(best, arm, arm_missing)

    print("Single point, float\n")
    print("| Conversion | ns | floor ns | ratio |\n|---|---:|---:|---:|")
    ratio_rows(best, SINGLE, MODELS)
    print("\nSingle point, fixed point (time on this machine; the goal is in ARM instructions, above)\n")
    print("| Conversion | ns | floor ns | ratio |\n|---|---:|---:|---:|")
    ratio_rows(best, FIXED, MODELS)
    print("\nUtilities\n")
    print("| Conversion | ns | floor ns | ratio |\n|---|---:|---:|---:|")
    ratio_rows(best, UTILITIES, [None])
    for b, name in PLAIN:
        if b in best:
            print(f"| {name} | {best[b]:.1f} | | |")

    print("\nBatches of 100,000 points, ns per point\n")
    print("| Conversion | model | vantro batch | per-point floor | OpenCV batch | + pan/tilt conversion | OpenCV total |")
    print("|---|---|---:|---:|---:|---:|---:|")
    for conv, cv, user_name, floor in BATCHES:
        user = best.get(user_name)
        for m in MODELS:
            ours = best.get(f"{conv}/{m}")
            if ours is None:
                continue
            fl = best.get(floor.format(m=m)) if floor else None
            ocv = best.get(f"{cv}/{m}")
            cells = [f"{ours:.1f}", f"{fl:.1f}" if fl else "",
                     f"{ocv:.1f}" if ocv else "", f"{user:.1f}" if user and ocv else "",
                     f"{ocv + user:.1f}" if user and ocv else ""]
            print(f"| `vantro_{conv}` | {MODELS[m]} | " + " | ".join(cells) + " |")
    print("\nSingle point, OpenCV\n")
    print("| Call | model | ns |\n|---|---|---:|")
    for b, name in [("opencv_project", "projectPoints / fisheye::projectPoints"),
                    ("opencv_unproject", "undistortPoints / fisheye::undistortPoints")]:
        for m in MODELS:
            if f"{b}/{m}" in best:
                print(f"| {name} | {MODELS[m]} | {best[f'{b}/{m}']:.1f} |")

    print("\nFixed-point math stand-in (target: at most half the C library's double sin)\n")
    print("| Function | ns | / sin |\n|---|---:|---:|")
    s = best["libc_sin"]
    print(f"| `sin` (C library, double) | {s:.2f} | 1.00 |")
    for f in ("sin", "cos", "sqrt", "acos"):
        v = best[f"fixed_{f}"]
        print(f"| `fx_{f}x` | {v:.2f} | {v / s:.2f} |")


if __name__ == "__main__":
    sys.exit(main())
