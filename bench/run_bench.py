#!/usr/bin/env python3
"""Whole-program benchmark of the KNBOX door, beside a busy-polling reference.

Runs the built knbox as a BBS would: a play directory with the bundled
screens, a DOOR.SYS and a configuration file, a pseudo-terminal as the
caller's serial line (COM2=/dev/pts/N) and no console (KNBOX_CONSOLE=none),
except for the screen-file figure, which attaches a pseudo-terminal console
(TERM=xterm). The same idle and echo figures are taken for reference_poller,
which waits for the caller the way a DOS door does under an emulator. The
Google Benchmark figures (files at scale, RedrawPlay, Display) come from
knbox_bench. Prints one table; --update-doc rewrites the table in
docs/PERFORMANCE.md.

Python 3 standard library only. CPU time is read from /proc/<pid>/stat
(clock ticks), wake-ups from the context switches in /proc/<pid>/status,
peak memory from VmHWM.
"""

import argparse
import json
import os
import platform
import re
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from knbox_driver import (DEADLINE, PROBE, PROBE_ANSWER, DriverError, Program, Pty,  # noqa: E402
                          crlf, door_sys, pump_all)

PROMPT = b"Enter Command "
PRESS_ENTER = b"ENTER"
BET_PROMPT = b"Bet How Much?"
ROLLS_PROMPT = b"How many rolls"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

CONFIG = ["DOOR.SYS", "Bench BBS", "Sam", "Sysop", "0", "N", "10", "1000", "N", "NONE"]


def cpu_ticks(pid):
    """utime + stime of the process, in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def run_state(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def status_field(pid, name):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    raise DriverError(f"no {name} in /proc/{pid}/status")


def wakeups(pid):
    return (status_field(pid, "voluntary_ctxt_switches")
            + status_field(pid, "nonvoluntary_ctxt_switches"))


def exec_ms(pid):
    """Scheduler run time in milliseconds, finer than the clock ticks of
    /proc/<pid>/stat where the kernel shows it; else the ticks."""
    try:
        with open(f"/proc/{pid}/sched") as f:
            for line in f:
                if line.startswith("se.sum_exec_runtime"):
                    return float(line.split(":")[1])
    except OSError:
        pass
    return cpu_ticks(pid) * 1000.0 / CLOCK_TICKS


def machine():
    model, cores = platform.processor() or "unknown", os.cpu_count()
    try:
        out = subprocess.run(["lscpu"], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            key, _, value = line.partition(":")
            if key.strip() == "Model name":
                model = value.strip()
            elif key.strip() == "CPU(s)":
                cores = int(value.strip())
    except (OSError, subprocess.CalledProcessError):
        pass
    return {"model": model, "cores": cores, "kernel": platform.release(),
            "memory_gib": round(os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30)}


# --- the programs under measurement ----------------------------------------

class BenchProgram(Program):
    """A program under measurement: when it started and the most memory it
    has held."""

    def __init__(self, argv, cwd, env, line, console=None):
        super().__init__(argv, cwd, env, line, console)
        self.peak_kib = 0
        self.started = time.perf_counter()

    def settle(self):
        """Waits until the program sleeps with nothing more to send and its
        CPU time has stopped moving."""
        end = time.perf_counter() + DEADLINE
        quiet, last = 0, None
        while quiet < 3:
            if time.perf_counter() > end:
                raise DriverError("the program never came to rest")
            sent = self.console_bytes + len(self.received)
            self.pump(0.02)
            moved = self.console_bytes + len(self.received) != sent
            ticks = cpu_ticks(self.pid)
            resting = not moved and ticks == last and run_state(self.pid) == "S"
            quiet = quiet + 1 if resting else 0
            last = ticks

    def sample_memory(self):
        """VmHWM so far. wait4's maximum resident size cannot stand in for
        it: a child spawned from this script inherits the script's own."""
        try:
            self.peak_kib = max(self.peak_kib, status_field(self.pid, "VmHWM"))
        except (OSError, DriverError):
            pass
        return self.peak_kib

    def while_waiting(self):
        self.sample_memory()


# --- the play directory ------------------------------------------------------

def make_play_dir(root, name, screens, instructions=None):
    path = os.path.join(root, name)
    os.makedirs(path)
    for screen in ("INTRO.SCR", "INSTRUCT.REG", "PAYOFF.SCR"):
        shutil.copy(os.path.join(screens, screen), path)
    if instructions is not None:
        with open(os.path.join(path, "INSTRUCT.REG"), "wb") as f:
            f.write(instructions)
    with open(os.path.join(path, "DOOR.SYS"), "wb") as f:
        f.write(door_sys())
    with open(os.path.join(path, "KNBOX.CFG"), "wb") as f:
        f.write(crlf(CONFIG))
    return path


def ansi_screen(lines):
    """A screen file of coloured lines, as BBS art is drawn."""
    out = bytearray()
    for i in range(lines):
        colour = 31 + i % 7
        out += f"\x1b[{i % 2};{colour}m{i + 1:5d} ".encode()
        out += (b"\xdb\xb2\xb1\xb0 KNUCKLEBOX " * 5)[:64]
        out += b"\x1b[0m\r\n"
    return bytes(out)


class Bench:
    def __init__(self, args):
        self.args = args
        self.root = tempfile.mkdtemp(prefix="knbox-bench-")
        self.screens = os.path.join(args.source, "screens")
        self.results = {"idle_seconds": args.idle_seconds, "many_seconds": args.many_seconds,
                        "startup_runs": args.startup_runs}

    def env(self, line, console=None):
        env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "FAKETIME")}
        env["COM2"] = line.name
        if console:
            env["KNBOX_CONSOLE"] = console.name
            env["TERM"] = "xterm"
        else:
            env["KNBOX_CONSOLE"] = "none"
        return env

    def door(self, play, console=None):
        line = Pty()
        return BenchProgram([self.args.knbox, "KNBOX.CFG"], play, self.env(line, console), line, console)

    def poller(self):
        line = Pty()
        return BenchProgram([self.args.poller, line.name], self.root, self.env(line), line)

    # --- figures ---

    def start_up(self, start, runs):
        """Milliseconds from exec to the ANSI probe on the line."""
        times = []
        for _ in range(runs):
            program = start()
            program.wait_for(PROBE)
            times.append((time.perf_counter() - program.started) * 1000)
            program.kill()
            program.line.close()
        return statistics.median(times)

    def to_prompt(self, door):
        door.wait_for(PROBE)
        door.send(PROBE_ANSWER)
        door.wait_for(PRESS_ENTER)
        door.send(b"\r")
        door.wait_for(PROMPT)

    def idle(self, program, seconds):
        """Share of one core (percent) and wake-ups a second while waiting."""
        ticks, woken, begun = cpu_ticks(program.pid), wakeups(program.pid), time.perf_counter()
        end = begun + seconds
        while time.perf_counter() < end:
            program.pump(end - time.perf_counter())
        spent = time.perf_counter() - begun
        share = (cpu_ticks(program.pid) - ticks) / CLOCK_TICKS / spent * 100
        return share, (wakeups(program.pid) - woken) / spent

    def echo(self, program, keystrokes, echoed):
        """Milliseconds from a digit written to the line to its echo read
        back: median and 99th percentile. A backspace after each digit keeps
        the line short."""
        times = []
        for i in range(keystrokes):
            digit = str(i % 10).encode()
            program.mark = len(program.received)
            begun = time.perf_counter()
            program.send(digit)
            program.wait_for(echoed(digit), 5)
            times.append((time.perf_counter() - begun) * 1000)
            program.send(b"\b")
            program.wait_for(b"\b", 5)
        times.sort()
        return statistics.median(times), times[int(len(times) * 0.99) - 1]

    def redraw_writes(self, door):
        """Write calls and bytes of one RedrawPlay on the line, traced with
        strace: from the clear screen it starts with to the prompt after it."""
        if not shutil.which("strace"):
            return None
        trace = os.path.join(self.root, "redraw.trace")
        tracer = subprocess.Popen(["strace", "-qq", "-e", "trace=write", "-e", "signal=none",
                                   "-s", "64", "-o", trace, "-p", str(door.pid)],
                                  stderr=subprocess.PIPE)
        # strace reports nothing when attached with -qq; a write it sees is
        # the sign that it is in place.
        deadline = time.perf_counter() + DEADLINE
        while not (os.path.exists(trace) and os.path.getsize(trace) > 0):
            door.send(b"X")
            door.wait_for(PROMPT)
            if time.perf_counter() > deadline or tracer.poll() is not None:
                tracer.kill()
                return None
        door.send(b"D")
        door.wait_for(PROMPT)
        door.settle()
        tracer.send_signal(signal.SIGINT)
        tracer.wait()
        with open(trace, errors="replace") as f:
            calls = [line for line in f if line.startswith("write(")]
        start = next(i for i, c in reversed(list(enumerate(calls))) if "[2J" in c)
        stop = next(i for i in range(start, len(calls)) if "Mins. Left:" in calls[i])
        sizes = [int(re.search(r"= (\d+)$", c.strip()).group(1)) for c in calls[start:stop]]
        return {"writes": len(sizes), "bytes": sum(sizes)}

    def leave(self, door):
        """Quits the game, answering its pauses; the call's peak memory in MiB."""
        door.sample_memory()
        door.send(b"Q")
        door.finish(pause=PRESS_ENTER)
        return door.peak_kib / 1024

    def whole_call(self):
        play = make_play_dir(self.root, "call", self.screens)
        door = self.door(play)
        self.to_prompt(door)
        share, woken = self.idle(door, self.args.idle_seconds)
        self.results["idle_cpu"], self.results["idle_wakeups"] = share, woken
        door.send(b"B")
        door.wait_for(BET_PROMPT)
        door.settle()
        self.results["echo_median"], self.results["echo_p99"] = self.echo(
            door, self.args.keystrokes, lambda d: d + b"\x1b[0m")
        door.send(b"100\r")
        door.wait_for(ROLLS_PROMPT)
        door.send(b"3\r")
        door.wait_for(PROMPT)
        self.results["redraw_traced"] = self.redraw_writes(door)
        self.results["max_rss"] = self.leave(door)
        self.results["exit_code"] = door.exit_code
        door.line.close()

    def reference(self):
        poller = self.poller()
        poller.wait_for(PROBE)
        share, woken = self.idle(poller, self.args.idle_seconds)
        self.results["poller_idle_cpu"], self.results["poller_idle_wakeups"] = share, woken
        self.results["poller_echo_median"], self.results["poller_echo_p99"] = self.echo(
            poller, self.args.keystrokes, lambda d: d)
        self.results["poller_max_rss"] = poller.sample_memory() / 1024
        poller.line.close()
        poller.finish()

    def screen_file(self):
        """CPU time of the door to show a 5,000-line ANSI screen file with a
        console attached, and what the console view sends for small and
        full changes."""
        art = ansi_screen(self.args.screen_lines)
        play = make_play_dir(self.root, "screen", self.screens, instructions=art)
        console = Pty(25, 80)
        door = self.door(play, console)
        self.to_prompt(door)
        door.settle()
        before = door.console_bytes
        door.pump(0)
        self.idle(door, self.args.console_idle_seconds)
        self.results["console_idle_bytes"] = door.console_bytes - before
        # "H" changes three cells of the screen, "D" draws it all again; the
        # second "H" (typed with Enter while hot keys are off) turns them back on.
        for keys, name in ((b"H", "console_h_bytes"), (b"H\r", None), (b"D", "console_d_bytes")):
            door.settle()
            before = door.console_bytes
            door.send(keys)
            door.wait_for(PROMPT)
            door.settle()
            if name:
                self.results[name] = door.console_bytes - before
        times, console_bytes = [], []
        for _ in range(self.args.screen_runs):
            door.settle()
            cpu, shown = exec_ms(door.pid), door.console_bytes
            door.send(b"I")
            door.wait_for(PRESS_ENTER)
            door.settle()
            times.append(exec_ms(door.pid) - cpu)
            console_bytes.append(door.console_bytes - shown)
            door.send(b"\r")
            door.wait_for(PROMPT)
        self.results["screen_cpu_ms"] = statistics.median(times)
        self.results["screen_console_bytes"] = statistics.median(console_bytes)
        self.results["screen_bytes"] = len(art)
        self.leave(door)
        door.line.close()
        console.close()

    def many(self, count, seconds):
        """Total share of one core of count doors waiting at the prompt, and
        their wake-ups a second per door."""
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 8 * count + 64)), hard))
        doors = [self.door(make_play_dir(self.root, f"node{n}", self.screens)) for n in range(count)]
        try:
            # Each door is led through the probe and the intro's pause.
            steps = ((PROBE, PROBE_ANSWER), (PRESS_ENTER, b"\r"), (PROMPT, None))
            stage = {d.line.master: 0 for d in doors}
            end = time.perf_counter() + DEADLINE * 2
            while any(s < len(steps) for s in stage.values()):
                if time.perf_counter() > end:
                    late = sum(s < len(steps) for s in stage.values())
                    raise DriverError(f"{late} of {count} doors never reached the prompt")
                for d in pump_all(doors, 0.5):
                    while stage[d.line.master] < len(steps):
                        text, answer = steps[stage[d.line.master]]
                        found = d.received.find(text, d.mark)
                        if found < 0:
                            break
                        d.mark = found + len(text)
                        if answer:
                            d.send(answer)
                        stage[d.line.master] += 1
            ticks = sum(cpu_ticks(d.pid) for d in doors)
            woken = sum(wakeups(d.pid) for d in doors)
            begun = time.perf_counter()
            while time.perf_counter() - begun < seconds:
                pump_all(doors, seconds - (time.perf_counter() - begun))
            spent = time.perf_counter() - begun
            used = (sum(cpu_ticks(d.pid) for d in doors) - ticks) / CLOCK_TICKS
            self.results["many_cpu"] = used / spent * 100
            self.results["many_wakeups"] = (sum(wakeups(d.pid) for d in doors) - woken) / spent / count
        finally:
            for d in doors:
                d.line.close()
            for d in doors:
                try:
                    d.finish(deadline=10)
                except DriverError:
                    pass

    def google_benchmarks(self):
        out = os.path.join(self.root, "bench.json")
        subprocess.run([self.args.bench, "--benchmark_format=console", f"--benchmark_out={out}",
                        "--benchmark_out_format=json", "--benchmark_min_time=0.2"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=self.root)
        with open(out) as f:
            runs = json.load(f)["benchmarks"]
        self.results["google"] = {r["name"]: r for r in runs if r.get("run_type") != "aggregate"}

    def run(self):
        steps = [("Google Benchmark figures", self.google_benchmarks),
                 (f"start-up, {self.args.startup_runs} runs each", self.start_ups),
                 ("a whole call: idle, echo, redraw, memory", self.whole_call),
                 ("the reference poller: idle and echo", self.reference),
                 ("a 5,000-line ANSI screen with a console", self.screen_file),
                 (f"{self.args.doors} doors waiting at once", lambda: self.many(self.args.doors, self.args.many_seconds))]
        try:
            for title, step in steps:
                print(f"... {title}", file=sys.stderr, flush=True)
                step()
        finally:
            shutil.rmtree(self.root, ignore_errors=True)

    def start_ups(self):
        runs = self.args.startup_runs
        play = make_play_dir(self.root, "startup", self.screens)
        self.results["startup"] = self.start_up(lambda: self.door(play), runs)
        self.results["poller_startup"] = self.start_up(self.poller, runs)


# --- the table -----------------------------------------------------------

def google_ms(results, name):
    run = results["google"][name]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["real_time"] * scale


def rows(r, doors):
    g = r["google"]
    display_writes = max(v["writes_per_display"] for k, v in g.items() if k.startswith("BM_Display/"))
    redraw = g["BM_RedrawPlay"]
    traced = r.get("redraw_traced")
    traced_text = f"{traced['bytes']} B in {traced['writes']} writes" if traced else "no strace here"

    def ratio(ours, theirs, floor):
        """How many times more the poller costs; when the door used less
        than one clock tick, the ratio is at least that against one tick."""
        if ours > 0:
            return f"{theirs / ours:,.0f}x"
        return f"> {theirs / floor:,.0f}x"

    tick_share = 100 / CLOCK_TICKS / r["idle_seconds"]
    many_tick_share = 100 / CLOCK_TICKS / r["many_seconds"]

    return [
        (f"Idle at the prompt over {r['idle_seconds']:g} s, share of one core", f"{r['idle_cpu']:.3f}%", f"{r['poller_idle_cpu']:.1f}%",
         ratio(r["idle_cpu"], r["poller_idle_cpu"], tick_share), "<= 0.2%", r["idle_cpu"] <= 0.2),
        ("Idle wake-ups a second", f"{r['idle_wakeups']:.1f}", f"{r['poller_idle_wakeups']:.1f}", "-",
         "<= 25", r["idle_wakeups"] <= 25),
        (f"{doors} doors waiting, total share of one core", f"{r['many_cpu']:.2f}%",
         f"{r['poller_idle_cpu'] * doors:,.0f}% (est.)",
         ratio(r["many_cpu"], r["poller_idle_cpu"] * doors, many_tick_share),
         "< 20%", r["many_cpu"] < 20),
        (f"{doors} doors, wake-ups a second per door", f"{r['many_wakeups']:.1f}", "-", "-", "<= 25",
         r["many_wakeups"] <= 25),
        ("Echo latency, median", f"{r['echo_median']:.3f} ms", f"{r['poller_echo_median']:.3f} ms",
         "-", "<= 1 ms", r["echo_median"] <= 1),
        ("Echo latency, 99th percentile", f"{r['echo_p99']:.3f} ms", f"{r['poller_echo_p99']:.3f} ms",
         "-", "<= 5 ms", r["echo_p99"] <= 5),
        (f"Start-up, exec to the ANSI probe (median of {r['startup_runs']})", f"{r['startup']:.2f} ms",
         f"{r['poller_startup']:.2f} ms", "-", "<= 5 ms", r["startup"] <= 5),
        ("Peak resident memory of a whole call", f"{r['max_rss']:.1f} MiB",
         f"{r['poller_max_rss']:.1f} MiB", "-", "<= 8 MiB", r["max_rss"] <= 8),
        ("FindPlayer, last of 1,000,000 players", f"{google_ms(r, 'BM_FindPlayerLastOfMillion'):.1f} ms",
         "-", "-", "<= 50 ms", google_ms(r, "BM_FindPlayerLastOfMillion") <= 50),
        ("Monthly maintenance over 1,000,000 players", f"{google_ms(r, 'BM_MonthlyMaintenanceOfMillion'):.1f} ms",
         "-", "-", "<= 100 ms", google_ms(r, "BM_MonthlyMaintenanceOfMillion") <= 100),
        ("RecordScore (top-ten list and both bulletins)", f"{google_ms(r, 'BM_RecordScore'):.2f} ms",
         "-", "-", "-", None),
        ("ShowHallOfFame, 10,000 months, every page", f"{google_ms(r, 'BM_ShowHallOfFame'):.1f} ms",
         "-", "-", "-", None),
        ("RedrawPlay on the line", f"{redraw['bytes']:.0f} B in {redraw['writes']:.0f} writes; traced: {traced_text}",
         "-", "-", "-", None),
        ("Write calls per Display", f"{display_writes:g}", "-", "-", "1", display_writes == 1),
        ("5,000-line ANSI screen with a console, door CPU", f"{r['screen_cpu_ms']:.1f} ms "
         f"({r['screen_bytes'] / 1024:.0f} KiB; console view sent {r['screen_console_bytes'] / 1024:.1f} KiB)",
         "-", "-", "-", None),
        ("Console view: bytes sent idle / after H / after D",
         f"{r['console_idle_bytes']} / {r['console_h_bytes']} / {r['console_d_bytes']}", "-", "-",
         "only changes", None),
    ]


def table(r, doors, info):
    lines = [f"Machine: {info['model']}, {info['cores']} cores, {info['memory_gib']} GiB, "
             f"Linux {info['kernel']}", "",
             "| Figure | knbox | reference poller | ratio | target | met |",
             "|---|---|---|---|---|---|"]
    for figure, ours, theirs, ratio, target, met in rows(r, doors):
        mark = "-" if met is None else ("yes" if met else "NO")
        lines.append(f"| {figure} | {ours} | {theirs} | {ratio} | {target} | {mark} |")
    lines += ["", "Google Benchmark (knbox_bench):", "",
              "| Benchmark | time | CPU | counters |", "|---|---|---|---|"]
    for name, run in r["google"].items():
        counters = ", ".join(f"{k}={v:,.4g}" for k, v in run.items()
                             if k not in ("name", "family_index", "per_family_instance_index", "run_name",
                                          "run_type", "repetitions", "repetition_index", "threads",
                                          "iterations", "real_time", "cpu_time", "time_unit", "label",
                                          "error_occurred", "error_message")
                             and isinstance(v, (int, float)))
        label = f" ({run['label']})" if run.get("label") else ""
        lines.append(f"| {name}{label} | {run['real_time']:,.4g} {run['time_unit']} | "
                     f"{run['cpu_time']:,.4g} {run['time_unit']} | {counters} |")
    return "\n".join(lines)


def update_doc(path, text):
    with open(path) as f:
        doc = f.read()
    begin, end = "<!-- bench:begin -->", "<!-- bench:end -->"
    if begin not in doc or end not in doc:
        raise DriverError(f"{path} has no {begin} ... {end} section")
    head, rest = doc.split(begin, 1)
    tail = rest.split(end, 1)[1]
    stamp = time.strftime("%Y-%m-%d")
    with open(path, "w") as f:
        f.write(f"{head}{begin}\nRun of {stamp}.\n\n{text}\n{end}{tail}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(source, "build"),
                        help="build directory holding knbox, bench/knbox_bench and bench/reference_poller")
    parser.add_argument("--source", default=source)
    parser.add_argument("--idle-seconds", type=float, default=60)
    parser.add_argument("--keystrokes", type=int, default=1000)
    parser.add_argument("--startup-runs", type=int, default=20)
    parser.add_argument("--doors", type=int, default=200)
    parser.add_argument("--many-seconds", type=float, default=30)
    parser.add_argument("--screen-lines", type=int, default=5000)
    parser.add_argument("--screen-runs", type=int, default=5)
    parser.add_argument("--console-idle-seconds", type=float, default=10)
    parser.add_argument("--json", help="also write the raw figures here")
    parser.add_argument("--update-doc", help="rewrite the table in this Markdown file")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.knbox = os.path.join(args.build, "knbox")
    args.bench = os.path.join(args.build, "bench", "knbox_bench")
    args.poller = os.path.join(args.build, "bench", "reference_poller")
    for program in (args.knbox, args.bench, args.poller):
        if not os.access(program, os.X_OK):
            sys.exit(f"run_bench: {program} is missing; build it first (make bench)")

    bench = Bench(args)
    try:
        bench.run()
    except DriverError as e:
        sys.exit(f"run_bench: {e}")
    info = machine()
    text = table(bench.results, args.doors, info)
    print(text)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"machine": info, "results": bench.results}, f, indent=1, default=str)
    if args.update_doc:
        update_doc(args.update_doc, text)


if __name__ == "__main__":
    main()
