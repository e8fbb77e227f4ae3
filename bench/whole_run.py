#!/usr/bin/env python3
"""Whole-run benchmark: converts generated scenes of several sizes on one
processor core and sets the converter against the I/O floor measured in the
same sitting, with the scene checker and a re-conversion beside it.

Each round runs, in turn:
  I/O floor        bench/io_floor: the scene read twice through 64 KiB and a
                   new file of the map's size written from user memory, the
                   converter's own I/O with no work;
  zandrel          the conversion to a new map file;
  re-conversion    the same conversion again, onto the map that run left,
                   once it is written to disk: what a user does after an edit;
  zandrel-check    the checker on the scene.
Every run is pinned to one core (taskset), after a sync. Each figure is the
median over the rounds and each ratio the median of the rounds' own ratios, so
that a noisy sitting shows as spread rather than as a change.

    bench/whole_run.py [--build DIR] [--work DIR] [--runs N] [--cpu N] [--sizes 1000,100000,1000000]
"""
import argparse
import os
import statistics
import subprocess
import sys


def timed(cpu, launcher, argv):
    """Runs argv on one core through the launcher: (wall s, peak KiB, status, user s, system s)."""
    result = subprocess.run(["taskset", "-c", str(cpu), launcher] + argv, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True)
    wall, peak, status, user, system = result.stderr.split()[-5:]
    return float(wall), int(peak), int(status), float(user), float(system)


def settle(*paths):
    """Removes the files and lets the system write out what it holds."""
    for path in paths:
        if os.path.exists(path):
            os.remove(path)
    os.sync()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(here, "..", "build-bench"))
    parser.add_argument("--work", default="/tmp/zandrel-bench")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--cpu", type=int, default=os.cpu_count() - 1, help="the core to pin every run to")
    parser.add_argument("--sizes", default="1000,100000,1000000")
    args = parser.parse_args()

    zandrel = os.path.join(args.build, "zandrel")
    checker = os.path.join(args.build, "zandrel-check")
    generator = os.path.join(args.build, "bench", "generate_scene")
    io_floor = os.path.join(args.build, "bench", "io_floor")
    launcher = os.path.join(args.build, "measure_run")
    os.makedirs(args.work, exist_ok=True)
    print(f"pinned to cpu {args.cpu}; medians of {args.runs} rounds")

    for boxes in [int(n) for n in args.sizes.split(",")]:
        scene = os.path.join(args.work, f"scene_{boxes}.pov")
        output = os.path.join(args.work, f"scene_{boxes}.map")
        copy = os.path.join(args.work, f"copy_{boxes}.map")
        if not os.path.exists(scene):
            with open(scene, "wb") as out:
                subprocess.run([generator, str(boxes)], stdout=out, check=True)
        timed(args.cpu, launcher, [zandrel, scene, output])  # warms the page cache, gives the map's size
        map_bytes = os.path.getsize(output)
        steps = [
            ("I/O floor", [io_floor, scene, copy, str(map_bytes)], lambda: settle(copy)),
            ("zandrel", [zandrel, scene, output], lambda: settle(output, copy)),
            ("re-conversion", [zandrel, scene, output], lambda: settle()),
            ("zandrel-check", [checker, scene], lambda: settle()),
        ]
        runs = {name: [] for name, _, _ in steps}
        for _ in range(args.runs):
            for name, argv, prepare in steps:
                prepare()
                run = timed(args.cpu, launcher, argv)
                if run[2] != 0 and name != "zandrel-check":
                    sys.exit(f"{name} failed on {scene} with status {run[2]}")
                runs[name].append(run)

        print(f"{boxes:,} boxes: scene {os.path.getsize(scene) / 1e6:.1f} MB, map {map_bytes / 1e6:.1f} MB; seconds")
        print(f"  {'':<14} {'wall':>7} {'user':>7} {'system':>7} {'peak memory':>12}")
        for name, rounds in runs.items():
            wall, user, system = (statistics.median(r[i] for r in rounds) for i in (0, 3, 4))
            peak = f"{max(r[1] for r in rounds) / 1024:.2f} MiB"
            print(f"  {name:<14} {wall:>7.3f} {user:>7.3f} {system:>7.3f} {peak:>12}")

        def ratio(name, over, what, index=0):
            ratios = [a[index] / b[index] for a, b in zip(runs[name], runs[over])]
            print(f"  {what}: median {statistics.median(ratios):.2f} (min {min(ratios):.2f}, max {max(ratios):.2f})")

        ratio("zandrel", "I/O floor", "zandrel / I/O floor")
        ratio("re-conversion", "zandrel", "re-conversion / new map")
        ratio("zandrel-check", "zandrel", "zandrel-check / zandrel")
        per_box = [r[3] / boxes * 1e6 for r in runs["zandrel"]]
        print(f"  zandrel user time a box: median {statistics.median(per_box):.3f} us "
              f"(min {min(per_box):.3f}, max {max(per_box):.3f})")
        settle(copy)


if __name__ == "__main__":
    main()
