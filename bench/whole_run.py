#!/usr/bin/env python3
"""Whole-run benchmark: converts generated scenes of several sizes and sets the
converter's wall time against the I/O floor measured in the same sitting, and
runs the scene checker on the same scene.

The I/O floor is bench/io_floor: the scene read twice through a 64 KiB buffer
and a file of the map's size written from one, the converter's own I/O with
no work. For comparison with earlier figures the old floor is run too,
`cat scene scene >/dev/null; cat map >copy`; but cat copies the map inside the
kernel (copy_file_range), so it never moves the map through a program's
memory as any converter must, and it swings with the kernel's handling of that
copy.

The commands run in turn, N rounds; each figure is the median over the rounds,
and each ratio the median of the rounds' own ratios, so that a noisy sitting
shows as spread rather than as a change. Every timed run writes a new file
after a sync.

    bench/whole_run.py [--build DIR] [--work DIR] [--runs N] [--sizes 1000,100000,1000000]
"""
import argparse
import os
import statistics
import subprocess
import sys


def timed(launcher, argv):
    """Runs argv through the launcher: (wall s, peak KiB, status, user s, system s)."""
    result = subprocess.run([launcher] + argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    wall, peak, status, user, system = result.stderr.split()[-5:]
    return float(wall), int(peak), int(status), float(user), float(system)


def settle(*paths):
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
    parser.add_argument("--sizes", default="1000,100000,1000000")
    args = parser.parse_args()

    zandrel = os.path.join(args.build, "zandrel")
    checker = os.path.join(args.build, "zandrel-check")
    generator = os.path.join(args.build, "bench", "generate_scene")
    io_floor = os.path.join(args.build, "bench", "io_floor")
    launcher = os.path.join(args.build, "measure_run")
    os.makedirs(args.work, exist_ok=True)

    for boxes in [int(n) for n in args.sizes.split(",")]:
        scene = os.path.join(args.work, f"scene_{boxes}.pov")
        output = os.path.join(args.work, f"scene_{boxes}.map")
        copy = os.path.join(args.work, f"copy_{boxes}.map")
        if not os.path.exists(scene):
            with open(scene, "wb") as out:
                subprocess.run([generator, str(boxes)], stdout=out, check=True)
        timed(launcher, [zandrel, scene, output])  # warm the page cache and make the map
        map_bytes = os.path.getsize(output)
        commands = {
            "zandrel": [zandrel, scene, output],
            "I/O floor": [io_floor, scene, copy, str(map_bytes)],
            "cat floor": ["sh", "-c", f"cat '{scene}' '{scene}' >/dev/null; cat '{output}' >'{copy}'"],
            "zandrel-check": [checker, scene],
        }
        runs = {name: [] for name in commands}
        for _ in range(args.runs):
            for name, argv in commands.items():
                # Each run writes a new file from a settled page cache: on ext4,
                # overwriting a large file that is still being written back
                # costs seconds that belong to no program.
                if name == "zandrel":
                    settle(output, copy)
                else:
                    settle(copy)
                run = timed(launcher, argv)
                if name == "zandrel" and run[2] != 0:
                    sys.exit(f"zandrel failed on {scene} with status {run[2]}")
                runs[name].append(run)

        print(f"{boxes:,} boxes: scene {os.path.getsize(scene) / 1e6:.1f} MB, map {map_bytes / 1e6:.1f} MB; "
              f"medians of {args.runs} rounds, seconds")
        print(f"  {'':<14} {'wall':>7} {'user':>7} {'system':>7} {'peak memory':>12}")
        for name, rounds in runs.items():
            wall, user, system = (statistics.median(r[i] for r in rounds) for i in (0, 3, 4))
            peak = f"{max(r[1] for r in rounds) / 1024:.2f} MiB" if name.startswith("zandrel") else ""
            print(f"  {name:<14} {wall:>7.3f} {user:>7.3f} {system:>7.3f} {peak:>12}")
        for floor in ("I/O floor", "cat floor"):
            ratios = [z[0] / f[0] for z, f in zip(runs["zandrel"], runs[floor])]
            print(f"  zandrel / {floor}: median {statistics.median(ratios):.2f} "
                  f"(min {min(ratios):.2f}, max {max(ratios):.2f})")
        settle(copy)


if __name__ == "__main__":
    main()
