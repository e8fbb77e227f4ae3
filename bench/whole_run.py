#!/usr/bin/env python3
"""Whole-run benchmark: converts generated scenes of several sizes and sets the
converter's wall time against the I/O floor measured in the same run (reading
the scene twice and writing a file of the map's size), runs interleaved, the
median of each. Every timed run writes a new file after a sync.

    bench/whole_run.py [--build DIR] [--work DIR] [--runs N] [--sizes 1000,100000,1000000]
"""
import argparse
import os
import statistics
import subprocess
import sys


def timed(launcher, argv):
    """Runs argv through the launcher; returns (wall seconds, peak resident KiB, exit status)."""
    result = subprocess.run([launcher] + argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    wall, peak, status = result.stderr.split()[-3:]
    return float(wall), int(peak), int(status)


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
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="1000,100000,1000000")
    args = parser.parse_args()

    zandrel = os.path.join(args.build, "zandrel")
    generator = os.path.join(args.build, "bench", "generate_scene")
    launcher = os.path.join(args.build, "bench", "measure_run")
    os.makedirs(args.work, exist_ok=True)

    print(f"{'boxes':>9} {'scene MB':>9} {'map MB':>8} {'boxes/s':>11} {'input MB/s':>10} "
          f"{'peak RSS':>9} {'wall s':>7} {'floor s':>7} {'ratio':>6}")
    for boxes in [int(n) for n in args.sizes.split(",")]:
        scene = os.path.join(args.work, f"scene_{boxes}.pov")
        output = os.path.join(args.work, f"scene_{boxes}.map")
        copy = os.path.join(args.work, f"copy_{boxes}.map")
        if not os.path.exists(scene):
            with open(scene, "wb") as out:
                subprocess.run([generator, str(boxes)], stdout=out, check=True)
        walls, floors, peaks = [], [], []
        floor_command = f"cat '{scene}' '{scene}' >/dev/null; cat '{output}' >'{copy}'"
        timed(launcher, [zandrel, scene, output])  # warm the page cache and make the map
        for _ in range(args.runs):
            # Both sides write a new file from a settled page cache: on ext4,
            # overwriting a large file that is still being written back costs
            # seconds that belong to neither program.
            settle(output, copy)
            wall, peak, status = timed(launcher, [zandrel, scene, output])
            if status != 0:
                sys.exit(f"zandrel failed on {scene} with status {status}")
            walls.append(wall)
            peaks.append(peak)
            settle(copy)
            floors.append(timed(launcher, ["sh", "-c", floor_command])[0])
        scene_mb = os.path.getsize(scene) / 1e6
        map_mb = os.path.getsize(output) / 1e6
        wall, floor = statistics.median(walls), statistics.median(floors)
        print(f"{boxes:>9} {scene_mb:>9.1f} {map_mb:>8.1f} {boxes / wall:>11,.0f} {scene_mb / wall:>10.1f} "
              f"{max(peaks) / 1024:>6.2f} MiB {wall:>7.3f} {floor:>7.3f} {wall / floor:>6.2f}")
        os.remove(copy)


if __name__ == "__main__":
    main()
