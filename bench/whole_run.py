#!/usr/bin/env python3
"""Whole-run benchmark: converts generated scenes of several sizes and sets the
converter's wall time against the I/O floor measured in the same sitting
(reading the scene twice and writing a file of the map's size), and runs the
scene checker on the same scene. The three are run in turn, N rounds; each
figure is the median over the rounds, and the ratio is the median of each
round's own converter / floor ratio, so that a noisy sitting shows as spread
rather than as a change. Every timed run writes a new file after a sync.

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
    launcher = os.path.join(args.build, "measure_run")
    os.makedirs(args.work, exist_ok=True)

    print("Medians of interleaved rounds; wall, user and system times in seconds.")
    print(f"{'boxes':>9} {'scene MB':>8} {'map MB':>7} {'peak':>8} | {'zandrel':>7} {'user':>6} {'sys':>6} | "
          f"{'floor':>6} {'user':>6} {'sys':>6} | {'ratio':>5} {'min':>5} {'max':>5} | "
          f"{'check':>6} {'user':>6} {'peak':>8}")
    for boxes in [int(n) for n in args.sizes.split(",")]:
        scene = os.path.join(args.work, f"scene_{boxes}.pov")
        output = os.path.join(args.work, f"scene_{boxes}.map")
        copy = os.path.join(args.work, f"copy_{boxes}.map")
        if not os.path.exists(scene):
            with open(scene, "wb") as out:
                subprocess.run([generator, str(boxes)], stdout=out, check=True)
        runs = {"zandrel": [], "floor": [], "check": []}
        floor_command = f"cat '{scene}' '{scene}' >/dev/null; cat '{output}' >'{copy}'"
        timed(launcher, [zandrel, scene, output])  # warm the page cache and make the map
        for _ in range(args.runs):
            # Both sides write a new file from a settled page cache: on ext4,
            # overwriting a large file that is still being written back costs
            # seconds that belong to neither program.
            settle(output, copy)
            run = timed(launcher, [zandrel, scene, output])
            if run[2] != 0:
                sys.exit(f"zandrel failed on {scene} with status {run[2]}")
            runs["zandrel"].append(run)
            settle(copy)
            runs["floor"].append(timed(launcher, ["sh", "-c", floor_command]))
            runs["check"].append(timed(launcher, [checker, scene]))
        median = {name: [statistics.median(r[i] for r in rounds) for i in range(5)] for name, rounds in runs.items()}
        ratios = [z[0] / f[0] for z, f in zip(runs["zandrel"], runs["floor"])]
        conv, floor, check = median["zandrel"], median["floor"], median["check"]
        peak = max(r[1] for r in runs["zandrel"])
        print(f"{boxes:>9} {os.path.getsize(scene) / 1e6:>8.1f} {os.path.getsize(output) / 1e6:>7.1f} "
              f"{peak / 1024:>4.2f} MiB | {conv[0]:>7.3f} {conv[3]:>6.3f} {conv[4]:>6.3f} | "
              f"{floor[0]:>6.3f} {floor[3]:>6.3f} {floor[4]:>6.3f} | "
              f"{statistics.median(ratios):>5.2f} {min(ratios):>5.2f} {max(ratios):>5.2f} | "
              f"{check[0]:>6.3f} {check[3]:>6.3f} {max(r[1] for r in runs['check']) / 1024:>4.2f} MiB")
        os.remove(copy)


if __name__ == "__main__":
    main()
