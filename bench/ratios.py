#!/usr/bin/env python3
"""Runs the benchmarks and prints the tables of docs/performance.md.

Each benchmark runs --repetitions times in each of --runs runs of the whole
program; the table takes the fastest of all (interference from other work on
the machine only ever adds time, and a run now and then is slow as a whole
for a benchmark or two).

usage: bench/ratios.py [build/bench/bench/vantro_bench] [--runs R] [--repetitions N] [--min-time S]
"""
import argparse
import json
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe", nargs="?", default="build/bench/bench/vantro_bench")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--repetitions", type=int, default=3)
    ap.add_argument("--min-time", type=float, default=0.2)
    a = ap.parse_args()
    MODELS.update(lens_models(a.exe))
    best = {}
    for _ in range(a.runs):
        for name, ns in run(a.exe, a.repetitions, a.min_time).items():
            best[name] = min(best.get(name, ns), ns)

    print("Single point, float (target: conversion / floor <= 1.15)\n")
    print("| Conversion | ns | floor ns | ratio |\n|---|---:|---:|---:|")
    ratio_rows(best, SINGLE, MODELS)
    print("\nSingle point, fixed point\n")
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
    fwd_user = best.get("opencv_user_directions_to_vectors")
    inv_user = best.get("opencv_user_points_to_directions")
    for conv, floor, cv, user in [
            ("ptz_to_screen_batch", "floor_forward/{m}/1", "opencv_project_batch", fwd_user),
            ("to_pixel_f2_batch", "floor_forward/{m}/1", "opencv_project_batch", fwd_user),
            ("to_ptz_f_batch", "floor_inverse/{m}/1", "opencv_unproject_batch", inv_user),
            ("to_ptz_f_rel_batch", "floor_inverse/{m}/1", "opencv_unproject_batch", inv_user),
            ("to_pixel_x2_batch", None, "opencv_project_batch", fwd_user),
            ("to_ptz_x_batch", None, "opencv_unproject_batch", inv_user)]:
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
