#!/usr/bin/env python3
"""How long `knbox --who` takes over many nodes, half of them in a pause.

Runs the built knbox as a BBS would, NODES doors (100 unless given) on one
play directory, each with its own DOOR.SYS (node N, caller "Caller N") and
its own pseudo-terminal as the line, no console. Every door is led to the
command prompt; then half of them are sent Q, which shows "UPDATING HIGH
SCORES..." and pauses five seconds (90 ticks of the PC's timer). While
those doors are in their pause, `knbox --who` is run RUNS times; each run's
wall time is taken from its start to its exit, and its listing is checked:
every node listed with its caller, none "not answering". A run that ends
after the pauses could have is not counted. Prints the median and the
slowest run; the goal is under a second. Python 3 standard library only.
"""

import argparse
import os
import resource
import statistics
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from knbox_driver import DriverError, Program, Pty, crlf, door_sys, lead_to_prompt  # noqa: E402

LEAVING = b"UPDATING HIGH SCORES..."
# The pause after LEAVING, 90 ticks of 18.2065 a second, less a margin.
PAUSE_SECONDS = 4.9
GOAL_SECONDS = 1.0


def play_dir(root, screens, nodes):
    path = os.path.join(root, "play")
    os.makedirs(path)
    for screen in ("INTRO.SCR", "INSTRUCT.REG", "PAYOFF.SCR"):
        shutil.copy(os.path.join(screens, screen), path)
    for node in range(1, nodes + 1):
        folder = os.path.join(path, f"node{node}")
        os.makedirs(folder)
        with open(os.path.join(folder, "DOOR.SYS"), "wb") as f:
            f.write(door_sys(name=f"Caller {node}", node=node))
        with open(os.path.join(path, f"node{node}.cfg"), "wb") as f:
            f.write(crlf([f"node{node}/DOOR.SYS", "Bench BBS", "Sam", "Sysop", "0", "N", "10", "1000", "N",
                          "NONE"]))
    return path


def env(line):
    out = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "FAKETIME")}
    out["COM2"] = line.name
    out["KNBOX_CONSOLE"] = "none"
    return out


def check_listing(output, nodes):
    lines = [line for line in output.splitlines() if line.strip()]
    if len(lines) != nodes:
        raise DriverError(f"--who listed {len(lines)} nodes of {nodes}:\n{output}")
    for node, line in enumerate(lines, 1):
        if not line.startswith(f"Node {node:<4d} Caller {node} "):
            raise DriverError(f"--who line {node}: {line!r}")


def measure(args):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 8 * args.nodes + 64)), hard))
    root = tempfile.mkdtemp(prefix="knbox-who-")
    doors = []
    try:
        path = play_dir(root, os.path.join(args.source, "screens"), args.nodes)
        for node in range(1, args.nodes + 1):
            line = Pty()
            doors.append(Program([args.knbox, f"node{node}.cfg"], path, env(line), line))
        lead_to_prompt(doors)
        pausing = doors[::2]
        left = time.perf_counter()
        for d in pausing:
            d.send(b"Q")
        for d in pausing:
            d.wait_for(LEAVING)
        times = []
        for _ in range(args.runs):
            begun = time.perf_counter()
            who = subprocess.run([args.knbox, "--who"], cwd=path, capture_output=True, text=True, timeout=30)
            done = time.perf_counter()
            if done - left > PAUSE_SECONDS:
                break
            if who.returncode != 0:
                raise DriverError(f"--who exited {who.returncode}: {who.stderr}")
            check_listing(who.stdout, args.nodes)
            times.append(done - begun)
        if not times:
            raise DriverError("the pauses ended before the first --who did: the machine is too busy to tell")
        return times
    finally:
        for d in doors:
            d.kill()
            d.line.close()
        shutil.rmtree(root, ignore_errors=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(source, "build"), help="build directory holding knbox")
    parser.add_argument("--source", default=source)
    parser.add_argument("--nodes", type=int, default=100)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    args.knbox = os.path.join(os.path.abspath(args.build), "knbox")
    if not os.access(args.knbox, os.X_OK):
        sys.exit(f"who_bench: {args.knbox} is missing; build it first")
    try:
        times = measure(args)
    except DriverError as e:
        sys.exit(f"who_bench: {e}")
    median, slowest = statistics.median(times), max(times)
    met = "yes" if slowest < GOAL_SECONDS else "NO"
    print(f"| --who over {args.nodes} nodes, {args.nodes // 2} in a pause, every node listed "
          f"({len(times)} runs), median / slowest | {median * 1000:.1f} / {slowest * 1000:.1f} ms "
          f"| < {GOAL_SECONDS * 1000:.0f} ms | {met} |")
    if slowest >= GOAL_SECONDS:
        sys.exit(1)


if __name__ == "__main__":
    main()
