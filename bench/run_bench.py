#!/usr/bin/env python3
"""Whole-program benchmark of the KNBOX door, beside a busy-polling reference and cat.

Runs the built knbox as a BBS would: a play directory with the bundled
screens, a DOOR.SYS and a configuration file, a pseudo-terminal as the
caller's serial line (COM2=/dev/pts/N) and no console (KNBOX_CONSOLE=none);
the socket figures hand the door a TCP connection as standard input and
output (/FD), and the screen-file figure attaches a pseudo-terminal console
(TERM=xterm). Each figure is taken in the same run for reference_poller,
which waits for the caller the way a DOS door does under an emulator, and
for cat on the same kind of line, the floor of a program that only moves
bytes. The ledger at scale (FindPlayer, a new player and the month's
maintenance on USER.DATs of 1,000 to 10,000,000 players, grown one record at
a time and written in one piece) is the wall time the caller waits, from his
Enter to his prompt. The Google Benchmark figures (files at scale,
RedrawPlay, Display) come from knbox_bench. Prints the tables;
--update-doc rewrites them in docs/PERFORMANCE.md.

Python 3 standard library only (and strace for the writes per screen). Run
time is the scheduler's exact figure, se.sum_exec_runtime in
/proc/<pid>/sched; wake-ups are the context switches in /proc/<pid>/status;
peak memory is VmHWM.
"""

import argparse
import fcntl
import json
import os
import platform
import re
import resource
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from knbox_driver import (DEADLINE, PRESS_ENTER, PROBE, PROBE_ANSWER, PROMPT, DriverError, Program,  # noqa: E402
                          Pty, SocketLine, crlf, door_sys, lead_to_prompt, pump_all)

BET_PROMPT = b"Bet How Much?"
ROLLS_PROMPT = b"How many rolls"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
# A caller silent for 50 seconds gets the line reset; an idle window ends
# before that, and each starts with a key that makes the door count again.
IDLE_WINDOW = 40.0
PLAYER = struct.Struct("<30s10shii")  # one USER.DAT record

CONFIG = ["DOOR.SYS", "Bench BBS", "Sam", "Sysop", "0", "N", "10", "1000", "N", "NONE"]


# --- /proc readers --------------------------------------------------------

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


def write_calls(pid):
    """System calls that wrote (write, writev, ...) so far, on any descriptor."""
    with open(f"/proc/{pid}/io") as f:
        for line in f:
            if line.startswith("syscw:"):
                return int(line.split()[1])
    raise DriverError(f"no syscw in /proc/{pid}/io")


def exec_ms(pid):
    """Run time in milliseconds, exact: the scheduler's sum, where the
    clock ticks of /proc/<pid>/stat undercount short runs."""
    with open(f"/proc/{pid}/sched") as f:
        for line in f:
            if line.startswith("se.sum_exec_runtime"):
                return float(line.split(":")[1])
    raise DriverError(f"no se.sum_exec_runtime in /proc/{pid}/sched")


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
        run time has stopped moving."""
        end = time.perf_counter() + DEADLINE
        quiet, last = 0, None
        while quiet < 3:
            if time.perf_counter() > end:
                raise DriverError("the program never came to rest")
            sent = self.console_bytes + len(self.received)
            self.pump(0.02)
            moved = self.console_bytes + len(self.received) != sent
            ran = exec_ms(self.pid)
            resting = not moved and ran == last and run_state(self.pid) == "S"
            quiet = quiet + 1 if resting else 0
            last = ran

    def feed(self, data):
        """Sends data as fast as the line takes it while reading what comes
        back, then waits for the program to come to rest."""
        sent = 0
        while sent < len(data):
            try:
                sent += os.write(self.line.master, data[sent:sent + 65536])
            except BlockingIOError:
                pass
            self.pump(0.001)
        self.settle()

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


class CatPty(Pty):
    """A pseudo-terminal that is the program's standard input and output,
    as cat is run on the caller's line."""

    def spawn_actions(self):
        return [(os.POSIX_SPAWN_OPEN, 0, self.name, os.O_RDWR, 0), (os.POSIX_SPAWN_DUP2, 0, 1),
                (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_RDWR, 0)]


class TcpLine(SocketLine):
    """A TCP connection over the loopback: the caller's end here, the
    program's end its standard input and output, as a BBS hands a telnet
    caller to a door with /FD. The caller's end sends each key at once, as
    a terminal does."""

    def __init__(self):
        listener = socket.create_server(("127.0.0.1", 0))
        self._mine = socket.create_connection(listener.getsockname())
        self._door, _ = listener.accept()
        listener.close()
        self._mine.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.master = self._mine.fileno()
        os.set_blocking(self.master, False)


# --- the play directory ------------------------------------------------------

def make_play_dir(root, name, screens, instructions=None, port="COM2:"):
    path = os.path.join(root, name)
    os.makedirs(path)
    for screen in ("INTRO.SCR", "INSTRUCT.REG", "PAYOFF.SCR"):
        shutil.copy(os.path.join(screens, screen), path)
    if instructions is not None:
        with open(os.path.join(path, "INSTRUCT.REG"), "wb") as f:
            f.write(instructions)
    with open(os.path.join(path, "DOOR.SYS"), "wb") as f:
        f.write(door_sys(port=port))
    with open(os.path.join(path, "KNBOX.CFG"), "wb") as f:
        f.write(crlf(CONFIG))
    return path


def player_record(name, date):
    """One USER.DAT record: 4 games left, 2,500 cash, best 3,000."""
    return PLAYER.pack(name.encode().ljust(30), date.encode(), 4, 2500, 3000)


def month_player(i):
    """Player i of the month, last seen yesterday, so that his call today
    finds his record and writes it back with the day's allowance."""
    yesterday = time.strftime("%m-%d-%Y", time.localtime(time.time() - 86400))
    return player_record(f"PLAYER NUMBER {i:08d}", yesterday)


def existing_player(i):
    """The name on DOOR.SYS of player i of the month."""
    return f"Player Number {i:08d}"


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
                        "startup_runs": args.startup_runs, "paste_bytes": args.paste_bytes,
                        "flood_bytes": args.flood_bytes, "find_runs": args.find_runs,
                        "maintenance_runs": args.maintenance_runs}
        self.plays = 0

    def env(self, line=None, console=None):
        env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "FAKETIME")}
        if line is not None:
            env["COM2"] = line.name
        if console:
            env["KNBOX_CONSOLE"] = console.name
            env["TERM"] = "xterm"
        else:
            env["KNBOX_CONSOLE"] = "none"
        return env

    def play_dir(self, **kwargs):
        self.plays += 1
        return make_play_dir(self.root, f"play{self.plays}", self.screens, **kwargs)

    def door(self, play, console=None):
        line = Pty()
        return BenchProgram([self.args.knbox, "KNBOX.CFG"], play, self.env(line, console), line, console)

    def socket_door(self):
        return BenchProgram([self.args.knbox, "KNBOX.CFG", "/FD"], self.play_dir(port="COM1:"),
                            self.env(), TcpLine())

    def poller(self):
        line = Pty()
        return BenchProgram([self.args.poller, line.name], self.root, self.env(line), line)

    def cat(self, line):
        return BenchProgram(["cat"], self.root, self.env(), line)

    def answerer(self, answer):
        return BenchProgram([self.args.answerer, answer], self.root, self.env(), CatPty())

    # --- ways of measuring ---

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

    @staticmethod
    def watch(programs, seconds):
        """Run time (ms) and wake-ups of the programs over seconds, reading
        their lines meanwhile; the seconds actually spent."""
        ran = sum(exec_ms(p.pid) for p in programs)
        woken = sum(wakeups(p.pid) for p in programs)
        begun = time.perf_counter()
        while time.perf_counter() - begun < seconds:
            pump_all(programs, seconds - (time.perf_counter() - begun))
        spent = time.perf_counter() - begun
        return (sum(exec_ms(p.pid) for p in programs) - ran,
                sum(wakeups(p.pid) for p in programs) - woken, spent)

    def idle(self, programs, seconds, nudged):
        """Share of one core (percent) of the programs together and their
        wake-ups a second each, waiting for seconds in all. nudged: doors,
        watched in windows that stay outside the line reset."""
        ran = woken = spent = 0.0
        while spent < seconds - 0.5:
            window = min(seconds - spent, IDLE_WINDOW if nudged else seconds)
            if nudged:
                # An unknown command: the prompt comes back and the caller
                # counts as active again.
                for door in programs:
                    door.send(b"X")
                for door in programs:
                    door.wait_for(PROMPT)
                time.sleep(0.5)
            r, w, s = self.watch(programs, window)
            ran, woken, spent = ran + r, woken + w, spent + s
        return ran / spent / 10, woken / spent / len(programs)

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

    def burst_ms(self, program, data):
        """Run time the program spends on data sent as fast as it takes it."""
        return self.burst(program, data)[0]

    @staticmethod
    def burst(program, data):
        """Run time (ms) and write calls the program spends on data sent as
        fast as it takes it."""
        program.settle()
        ran, wrote = exec_ms(program.pid), write_calls(program.pid)
        program.feed(data)
        return exec_ms(program.pid) - ran, write_calls(program.pid) - wrote

    def traced_writes(self, door, keys, until):
        """Write calls and bytes the door makes on its line for what keys
        bring, up to the text until, traced with strace."""
        if not shutil.which("strace"):
            return None
        door.settle()
        trace = os.path.join(self.root, "writes.trace")
        tracer = subprocess.Popen(["strace", "-qq", "-y", "-e", "trace=write,writev", "-e", "signal=none",
                                   "-s", "0", "-o", trace, "-p", str(door.pid)], stderr=subprocess.DEVNULL)
        deadline = time.perf_counter() + DEADLINE
        while status_field(door.pid, "TracerPid") == 0:
            if time.perf_counter() > deadline or tracer.poll() is not None:
                tracer.kill()
                return None
            time.sleep(0.01)
        door.send(keys)
        door.wait_for(until)
        door.settle()
        tracer.send_signal(signal.SIGINT)
        tracer.wait()
        with open(trace, errors="replace") as f:
            calls = [c for c in f if c.startswith("write") and door.line.name in c]
        sizes = [int(re.search(r"= (\d+)$", c.strip()).group(1)) for c in calls]
        return {"writes": len(sizes), "bytes": sum(sizes)}

    def leave(self, door):
        """Quits the game, answering its pauses; the call's peak memory in MiB."""
        door.sample_memory()
        door.send(b"Q")
        door.finish(pause=PRESS_ENTER)
        return door.peak_kib / 1024

    # --- figures ---

    def start_ups(self):
        runs = self.args.startup_runs
        play = self.play_dir()
        self.results["startup"] = self.start_up(lambda: self.door(play), runs)
        self.results["poller_startup"] = self.start_up(self.poller, runs)

    def whole_call(self):
        """One door at the prompt: idle, writes per screen, echo, memory."""
        door = self.door(self.play_dir())
        self.to_prompt(door)
        r = self.results
        r["idle_cpu"], r["idle_wakeups"] = self.idle([door], self.args.idle_seconds, True)
        r["writes_prompt"] = self.traced_writes(door, b"X", PROMPT)
        r["writes_draw"] = self.traced_writes(door, b"D", PROMPT)
        r["writes_page"] = self.traced_writes(door, b"I", PRESS_ENTER)
        door.send(b"\r")
        door.wait_for(PROMPT)
        door.send(b"B")
        door.wait_for(BET_PROMPT)
        door.settle()
        r["writes_echo"] = self.traced_writes(door, b"7", b"7")
        door.send(b"\b")
        door.wait_for(b"\b")
        r["echo_median"], r["echo_p99"] = self.echo(door, self.args.keystrokes, lambda d: d + b"\x1b[0m")
        door.send(b"100\r")
        door.wait_for(ROLLS_PROMPT)
        door.send(b"3\r")
        door.wait_for(PROMPT)
        r["max_rss"] = self.leave(door)
        r["exit_code"] = door.exit_code
        door.line.close()

    def bursts(self):
        """A NUL flood and then a paste at the bet prompt, cat and
        reference_answer given the same. Taken in --paste-runs rounds, each
        with a fresh door and the three programs in turn, so that the load of
        the moment weighs on all of them; the figures are the medians."""
        paste = (b"1234567890" * (self.args.paste_bytes // 10 + 1))[:self.args.paste_bytes]
        flood = b"\0" * self.args.flood_bytes
        r = self.results
        cat, answerer = self.cat(CatPty()), None
        floods = {"": [], "cat_": []}
        pastes = {"": [], "answer_": [], "cat_": []}
        for _ in range(self.args.paste_runs):
            door = self.door(self.play_dir())
            self.to_prompt(door)
            door.send(b"B")
            door.wait_for(BET_PROMPT)
            floods[""].append(self.burst_ms(door, flood))
            pastes[""].append(self.burst(door, paste))
            if answerer is None:
                answer = self.answer_to_one(door)
                answerer = self.answerer(answer)
                r["paste_answer_bytes"] = len(answer) * len(paste)
            door.kill()
            door.line.close()
            pastes["answer_"].append(self.burst(answerer, paste))
            floods["cat_"].append(self.burst_ms(cat, flood))
            pastes["cat_"].append(self.burst(cat, paste))
        for program in (cat, answerer):
            program.kill()
            program.line.close()
        for name, taken in floods.items():
            r[f"{name}flood_ms"] = statistics.median(taken)
        for name, taken in pastes.items():
            r[f"{name}paste_runs"] = taken
            r[f"{name}paste_ms"] = statistics.median(ms for ms, _ in taken)
            r[f"{name}paste_writes"] = statistics.median(writes for _, writes in taken)

    @staticmethod
    def answer_to_one(door):
        """What the door sends for one more character once the line is full."""
        door.settle()
        start = len(door.received)
        door.send(b"1")
        door.settle()
        answer = bytes(door.received[start:])
        if not answer:
            raise DriverError("the door did not answer a character at a full line")
        return answer

    def socket_echo(self):
        """Echo on a TCP connection: the door at the bet prompt, and cat."""
        door = self.socket_door()
        self.to_prompt(door)
        door.send(b"B")
        door.wait_for(BET_PROMPT)
        door.settle()
        r = self.results
        r["socket_echo_median"], r["socket_echo_p99"] = self.echo(
            door, self.args.keystrokes, lambda d: d + b"\x1b[0m")
        door.kill()
        door.line.close()
        cat = self.cat(TcpLine())
        r["cat_socket_echo_median"], r["cat_socket_echo_p99"] = self.echo(
            cat, self.args.keystrokes, lambda d: d)
        cat.kill()
        cat.line.close()

    def references(self):
        """The busy poller and cat on a pseudo-terminal: idle and echo."""
        r = self.results
        seconds = self.args.reference_seconds
        for name, program in (("poller", self.poller()), ("cat", self.cat(CatPty()))):
            if name == "poller":
                program.wait_for(PROBE)
            r[f"{name}_idle_cpu"], r[f"{name}_idle_wakeups"] = self.idle([program], seconds, False)
            r[f"{name}_echo_median"], r[f"{name}_echo_p99"] = self.echo(
                program, self.args.keystrokes, lambda d: d)
            r[f"{name}_max_rss"] = program.sample_memory() / 1024
            program.kill()
            program.line.close()

    # --- the ledger at scale ---

    def ledger_at_scale(self):
        """FindPlayer, a new player and the month's maintenance as the
        caller waits for them: the wall time from his Enter at the intro's
        pause to his command prompt, on USER.DATs of each size, grown one
        record at a time as the door grows it and written in one piece,
        with USER.IDX in place (made by a call before). Beside them the
        call that makes USER.IDX again from a scan, and how long another
        node's call start waits for the ledger's gate meanwhile. The floor
        of each is the same call with the caller alone in the ledger."""
        r = self.results
        r["ledger"] = {}
        r["ledger_floor"] = self.ledger_figures(FLOOR_PLAYERS, "piece", runs=self.args.find_runs,
                                                maintenance_runs=self.args.maintenance_runs)
        for count in self.args.ledger_sizes:
            for kind in ("grown", "piece"):
                print(f"...   {count:,} players, {kind}", file=sys.stderr, flush=True)
                r["ledger"][f"{count}/{kind}"] = self.ledger_figures(count, kind, runs=self.args.find_runs,
                                                                     maintenance_runs=self.args.maintenance_runs)

    def ledger_figures(self, count, kind, runs, maintenance_runs):
        play = self.play_dir()
        users = os.path.join(play, "USER.DAT")
        self.write_ledger(users, count, kind)
        figures = {}
        # The first call makes USER.IDX from a scan, while the script takes
        # and lets go the ledger's gate as another node's call start does.
        figures["make_index_ms"], figures["gate_wait_max_ms"], figures["gate_looks"], figures["gate_held"] = \
            self.call_with_gate_probe(play, existing_player(count))
        figures["found_ms"] = statistics.median(
            self.enter_to_prompt_ms(play, existing_player(count - i * (count // (runs + 1)))) for i in range(1, runs + 1))
        figures["new_ms"] = statistics.median(
            self.enter_to_prompt_ms(play, f"New Caller {i:03d}") for i in range(runs))
        times = []
        for i in range(maintenance_runs):
            month = self.play_dir()
            ledger_path = os.path.join(month, "USER.DAT")
            if kind == "grown":
                # The grown file itself, under a second name: growing it
                # again for each run would take minutes at ten million.
                os.link(users, ledger_path)
            else:
                self.write_ledger(ledger_path, count, kind)
            # A call of this month makes the index, then the month turns.
            self.enter_to_prompt_ms(month, existing_player(count))
            self.write_fame_check(month, last_month=True)
            times.append(self.enter_to_prompt_ms(month, f"First Caller {i:03d}"))
            if os.path.exists(ledger_path) and os.path.getsize(ledger_path) != PLAYER.size:
                raise DriverError("the month's maintenance did not start USER.DAT again")
            shutil.rmtree(month, ignore_errors=True)
        figures["maintenance_ms"] = statistics.median(times)
        shutil.rmtree(play, ignore_errors=True)
        return figures

    def write_ledger(self, path, count, kind):
        """USER.DAT of count players last seen yesterday, grown one record
        at a time or written in one piece, and on the disk."""
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        try:
            if kind == "grown":
                for i in range(count):
                    os.pwrite(fd, month_player(i + 1), i * PLAYER.size)
            else:
                block = 100000
                for first in range(0, count, block):
                    os.write(fd, b"".join(month_player(i + 1) for i in range(first, min(count, first + block))))
            os.fsync(fd)
        finally:
            os.close(fd)

    @staticmethod
    def write_fame_check(play, last_month):
        today = time.localtime()
        month, year = today.tm_mon, today.tm_year % 100
        if last_month:
            month, year = (month - 2) % 12 + 1, (today.tm_year - (today.tm_mon == 1)) % 100
        with open(os.path.join(play, "HOF.CHK"), "wb") as f:
            f.write(struct.pack("<f", month).ljust(128, b"\0") + struct.pack("<f", year))

    def caller_at_intro(self, play, name):
        """A call of the named caller led to the intro's pause, at rest."""
        with open(os.path.join(play, "DOOR.SYS"), "wb") as f:
            f.write(door_sys(name=name))
        door = self.door(play)
        door.wait_for(PROBE)
        door.send(PROBE_ANSWER)
        door.wait_for(PRESS_ENTER)
        door.settle()
        return door

    def enter_to_prompt_ms(self, play, name):
        """Wall time from the caller's Enter at the intro's pause to his
        command prompt."""
        door = self.caller_at_intro(play, name)
        begun = time.perf_counter()
        door.send(b"\r")
        door.wait_for(PROMPT)
        took = (time.perf_counter() - begun) * 1000
        door.kill()
        door.line.close()
        return took

    def call_with_gate_probe(self, play, name):
        """The call that makes USER.IDX again (none there), its wall time
        from Enter to prompt, and the longest wait for the ledger's gate
        that a node starting its call meanwhile would have: the script
        takes the gate (one byte at 2^40 of USER.DAT) and lets it go again
        and again while the door works. A look that finds the gate free
        waited for nothing, however long the script itself was kept from
        running; one that finds it held waits for it (F_OFD_SETLKW)."""
        index = os.path.join(play, "USER.IDX")
        if os.path.exists(index):
            os.remove(index)
        door = self.caller_at_intro(play, name)
        gate = os.open(os.path.join(play, "USER.DAT"), os.O_RDWR)
        lock = struct.pack("hh4xqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 1 << 40, 1, 0)
        unlock = struct.pack("hh4xqqi4x", fcntl.F_UNLCK, os.SEEK_SET, 1 << 40, 1, 0)
        waits = []
        try:
            begun = time.perf_counter()
            door.send(b"\r")
            while door.received.find(PROMPT, door.mark) < 0:
                try:
                    fcntl.fcntl(gate, fcntl.F_OFD_SETLK, lock)
                    waits.append(0.0)
                except OSError:
                    asked = time.perf_counter()
                    fcntl.fcntl(gate, fcntl.F_OFD_SETLKW, lock)
                    waits.append(time.perf_counter() - asked)
                fcntl.fcntl(gate, fcntl.F_OFD_SETLK, unlock)
                door.pump(0.0002)
                if time.perf_counter() - begun > DEADLINE:
                    raise DriverError("the call that makes the index never came to its prompt")
            took = (time.perf_counter() - begun) * 1000
        finally:
            os.close(gate)
        door.mark = door.received.find(PROMPT, door.mark) + len(PROMPT)
        door.kill()
        door.line.close()
        if not os.path.exists(index):
            raise DriverError("the call made no USER.IDX")
        return took, max(waits) * 1000, len(waits), sum(1 for w in waits if w > 0)

    def screen_file(self):
        """CPU time of the door to show a 5,000-line ANSI screen file with a
        console attached, and what the console view sends for small and
        full changes."""
        art = ansi_screen(self.args.screen_lines)
        console = Pty(25, 80)
        door = self.door(self.play_dir(instructions=art), console)
        self.to_prompt(door)
        door.settle()
        before, woken, begun = door.console_bytes, wakeups(door.pid), time.perf_counter()
        end = begun + self.args.console_idle_seconds
        while time.perf_counter() < end:
            door.pump(end - time.perf_counter())
        self.results["console_idle_bytes"] = door.console_bytes - before
        self.results["console_idle_wakeups"] = (wakeups(door.pid) - woken) / (time.perf_counter() - begun)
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
        doors = [self.door(self.play_dir()) for _ in range(count)]
        try:
            lead_to_prompt(doors)
            self.results["many_cpu"], self.results["many_wakeups"] = self.idle(doors, seconds, True)
        finally:
            for d in doors:
                d.line.close()
            for d in doors:
                try:
                    d.finish(deadline=10)
                except DriverError:
                    d.kill()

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
                 ("a whole call: idle, writes per screen, echo, memory", self.whole_call),
                 ("the reference poller and cat: idle and echo", self.references),
                 ("echo on a TCP connection", self.socket_echo),
                 ("a paste and a NUL flood", self.bursts),
                 ("the ledger at scale: FindPlayer, a new player, the month's maintenance", self.ledger_at_scale),
                 ("a 5,000-line ANSI screen with a console", self.screen_file),
                 (f"{self.args.doors} doors waiting at once", lambda: self.many(self.args.doors, self.args.many_seconds))]
        if self.args.bursts_only:
            steps = [("a paste and a NUL flood", self.bursts)]
        try:
            for title, step in steps:
                print(f"... {title}", file=sys.stderr, flush=True)
                step()
        finally:
            shutil.rmtree(self.root, ignore_errors=True)


# --- the table -----------------------------------------------------------

def google_ms(results, name, kind="real_time"):
    run = results["google"].get(name)
    if run is None:
        return None
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run[kind] * scale


def ms(value, digits=2):
    return "-" if value is None else f"{value:.{digits}f} ms"


def writes(traced):
    return "no strace here" if traced is None else f"{traced['writes']} ({traced['bytes']:,} B)"


def one_write(traced):
    return None if traced is None else traced["writes"] == 1


def ratio(ours, floor):
    return ours / floor if floor > 0 else float("inf")


def spread(r, name, digits=1):
    """The median of the paste's rounds and their range."""
    taken = sorted(ms for ms, _ in r[f"{name}paste_runs"])
    return f"{r[name + 'paste_ms']:.{digits}f} ms ({taken[0]:.{digits}f} to {taken[-1]:.{digits}f})"


def write_spread(r, name):
    taken = sorted(writes for _, writes in r[f"{name}paste_runs"])
    return f"{r[name + 'paste_writes']:,.0f} ({taken[0]:,} to {taken[-1]:,})"


def burst_rows(r):
    """The paste beside reference_answer, its floor, and the NUL flood."""
    time_ratio = ratio(r["paste_ms"], r["answer_paste_ms"])
    write_ratio = ratio(r["paste_writes"], r["answer_paste_writes"])
    rounds = len(r["paste_runs"])
    return [
        (f"{r['paste_bytes'] / 1024:.0f} KiB pasted at the bet prompt, run time (median of {rounds})",
         spread(r, ""), "-", spread(r, "cat_"), f"<= 1.2 x reference_answer (now {time_ratio:.2f} x)",
         time_ratio <= 1.2),
        (f"{r['paste_bytes'] / 1024:.0f} KiB pasted at the bet prompt, writes to the line (median of {rounds})",
         write_spread(r, ""), "-", write_spread(r, "cat_"),
         f"<= 2 x reference_answer's (now {write_ratio:.2f} x)", write_ratio <= 2),
        (f"The same paste answered with the door's bytes ({r['paste_answer_bytes'] / 2**20:.1f} MiB) "
         "by reference_answer: run time; writes", f"{spread(r, 'answer_')}; {write_spread(r, 'answer_')}",
         "-", "-", "the floor", None),
        (f"{r['flood_bytes'] / 2**20:.0f} MiB of NUL from the line, run time (median of {rounds})",
         ms(r["flood_ms"], 1), "-", ms(r["cat_flood_ms"], 1), "< 50 ms", r["flood_ms"] < 50),
    ]


def rows(r, doors):
    """Figure, knbox, reference poller, cat, goal, met."""
    find_micro = google_ms(r, "BM_FindPlayerLastOfMillion")
    make_micro = google_ms(r, "BM_MakeIndexOfMillion")
    maintenance = google_ms(r, "BM_MonthlyMaintenanceOfMillion", "cpu_time"), \
        google_ms(r, "BM_MonthlyMaintenanceOfMillion")
    if None in maintenance:
        maintenance = None
    return [
        ("Idle door at the prompt, wake-ups a second", f"{r['idle_wakeups']:.2f}",
         f"{r['poller_idle_wakeups']:.1f}", f"{r['cat_idle_wakeups']:.2f}", "<= 1", r["idle_wakeups"] <= 1),
        ("Idle door at the prompt, share of one core", f"{r['idle_cpu']:.4f}%", f"{r['poller_idle_cpu']:.1f}%",
         f"{r['cat_idle_cpu']:.4f}%", "-", None),
        ("Idle door with a console attached, wake-ups a second", f"{r['console_idle_wakeups']:.2f}", "-", "-",
         "<= 1", r["console_idle_wakeups"] <= 1),
        (f"{doors} idle doors, share of one core together", f"{r['many_cpu']:.3f}%",
         f"{r['poller_idle_cpu'] * doors:,.0f}% (est.)", f"{r['cat_idle_cpu'] * doors:.3f}% (est.)",
         "< 1%", r["many_cpu"] < 1),
        (f"{doors} idle doors, wake-ups a second each", f"{r['many_wakeups']:.2f}", "-", "-", "<= 1",
         r["many_wakeups"] <= 1),
        ("Writes for a prompt after a key (X)", writes(r["writes_prompt"]), "-", "-", "1",
         one_write(r["writes_prompt"])),
        ("Writes for a play-screen draw (D)", writes(r["writes_draw"]), "-", "-", "1",
         one_write(r["writes_draw"])),
        ("Writes for a screen-file page (I)", writes(r["writes_page"]), "-", "-", "1",
         one_write(r["writes_page"])),
        ("Writes for a typed key's echo", writes(r["writes_echo"]), "-", "-", "1", one_write(r["writes_echo"])),
        ("Echo on a pseudo-terminal, median", ms(r["echo_median"], 3), ms(r["poller_echo_median"], 3),
         ms(r["cat_echo_median"], 3), "<= 1 ms", r["echo_median"] <= 1),
        ("Echo on a pseudo-terminal, 99th percentile", ms(r["echo_p99"], 3), ms(r["poller_echo_p99"], 3),
         ms(r["cat_echo_p99"], 3), "<= 5 ms", r["echo_p99"] <= 5),
        ("Echo on a TCP connection, median", ms(r["socket_echo_median"], 3), "-",
         ms(r["cat_socket_echo_median"], 3), "<= 1 ms", r["socket_echo_median"] <= 1),
        ("Echo on a TCP connection, 99th percentile", ms(r["socket_echo_p99"], 3), "-",
         ms(r["cat_socket_echo_p99"], 3), "<= 5 ms", r["socket_echo_p99"] <= 5),
        *burst_rows(r),
        ("FindPlayer, last of 1,000,000 players, USER.IDX in place (knbox_bench)", ms(find_micro, 3), "-", "-",
         "-", None),
        ("The same with no USER.IDX: the scan that makes it (knbox_bench)", ms(make_micro, 1), "-", "-", "-",
         None),
        ("Monthly maintenance over 1,000,000 players, no USER.IDX to name the champion (knbox_bench), "
         "CPU / wall with the disk flushes",
         "-" if maintenance is None else f"{maintenance[0]:.1f} / {maintenance[1]:.1f} ms", "-", "-", "-", None),
    ] + ledger_goal_rows(r) + [
        (f"Start-up, exec to the ANSI probe (median of {r['startup_runs']})", ms(r["startup"]),
         ms(r["poller_startup"]), "-", "<= 5 ms", r["startup"] <= 5),
        ("Peak resident memory of a whole call", f"{r['max_rss']:.1f} MiB", f"{r['poller_max_rss']:.1f} MiB",
         f"{r['cat_max_rss']:.1f} MiB", "<= 8 MiB", r["max_rss"] <= 8),
        ("5,000-line ANSI screen with a console, door run time", f"{r['screen_cpu_ms']:.1f} ms "
         f"({r['screen_bytes'] / 1024:.0f} KiB; console view sent {r['screen_console_bytes'] / 1024:.1f} KiB)",
         "-", "-", "-", None),
        ("Console view: bytes sent idle / after H / after D",
         f"{r['console_idle_bytes']} / {r['console_h_bytes']} / {r['console_d_bytes']}", "-", "-",
         "only changes", None),
    ]


# The ledger of the floor: a few players, one for each call that finds
# one (each finds another, for the first call of his day writes his record).
FLOOR_PLAYERS = 10

LEDGER_GOALS = (
    # (players, what, figure, goal in ms)
    (1000000, "FindPlayer", "found_ms", 1), (1000000, "A new player", "new_ms", 1),
    (10000000, "FindPlayer", "found_ms", 2), (10000000, "A new player", "new_ms", 2),
    (1000000, "The month's maintenance", "maintenance_ms", 10),
    (10000000, "The month's maintenance", "maintenance_ms", 50),
)


def ledger_goal_rows(r):
    """The ledger's goals, on grown ledgers, the floor beside each."""
    out = []
    floor = r["ledger_floor"]
    for players, what, figure, goal in LEDGER_GOALS:
        got = r["ledger"].get(f"{players}/grown")
        if got is None:
            continue
        out.append((f"{what}, {players:,} players grown one at a time, Enter to prompt (floor, "
                    f"{FLOOR_PLAYERS} players: {floor[figure]:.2f} ms)", ms(got[figure], 2), "-", "-", f"< {goal} ms",
                    got[figure] < goal))
    worst = max(f["gate_wait_max_ms"] for f in r["ledger"].values()) if r["ledger"] else None
    if worst is not None:
        out.append(("Another node's call start, its wait for the ledger's gate while one node scans USER.DAT "
                    "(the longest of every size)", ms(worst, 3), "-", "-", "<= 1 ms", worst <= 1))
    return out


def ledger_table(r, runs, maintenance_runs):
    lines = [f"The ledger at scale, as the caller waits: wall time from his Enter at the intro's pause to his "
             f"command prompt, USER.IDX in place (medians of {runs} calls, the maintenance of "
             f"{maintenance_runs}); then the call that finds no USER.IDX and makes it from a scan, and the "
             "longest that another node's call start waited for the ledger's gate meanwhile. The first row, "
             f"a ledger of {FLOOR_PLAYERS} players, is the floor.", "",
             "| Players | USER.DAT | FindPlayer | a new player | the month's maintenance "
             "| no USER.IDX: made from a scan | gate wait meanwhile |",
             "|---|---|---|---|---|---|---|"]

    def row(players, kind, f):
        return (f"| {players} | {kind} | {f['found_ms']:.2f} ms | {f['new_ms']:.2f} ms | "
                f"{f['maintenance_ms']:.2f} ms | {f['make_index_ms']:.1f} ms | "
                f"{f['gate_wait_max_ms']:.3f} ms (held at {f['gate_held']} of {f['gate_looks']:,} looks) |")
    lines.append(row(f"{FLOOR_PLAYERS} (floor)", "in one piece", r["ledger_floor"]))
    for key, f in r["ledger"].items():
        players, kind = key.split("/")
        lines.append(row(f"{int(players):,}", "grown one record at a time" if kind == "grown" else "in one piece", f))
    return "\n".join(lines)


def table(r, doors, info, bursts_only=False):
    lines = [f"Machine: {info['model']}, {info['cores']} cores, {info['memory_gib']} GiB, "
             f"Linux {info['kernel']}", "",
             "| Figure | knbox | reference poller | cat | goal | met |",
             "|---|---|---|---|---|---|"]
    for figure, ours, poller, cat, goal, met in burst_rows(r) if bursts_only else rows(r, doors):
        mark = "-" if met is None else ("yes" if met else "NO")
        lines.append(f"| {figure} | {ours} | {poller} | {cat} | {goal} | {mark} |")
    if bursts_only:
        return "\n".join(lines)
    lines += ["", ledger_table(r, r["find_runs"], r["maintenance_runs"])]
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
    parser.add_argument("--idle-seconds", type=float, default=80,
                        help="one idle door, in windows of at most 40 s")
    parser.add_argument("--reference-seconds", type=float, default=20)
    parser.add_argument("--keystrokes", type=int, default=1000)
    parser.add_argument("--startup-runs", type=int, default=20)
    parser.add_argument("--doors", type=int, default=200)
    parser.add_argument("--many-seconds", type=float, default=40)
    parser.add_argument("--paste-bytes", type=int, default=100 * 1024)
    parser.add_argument("--paste-runs", type=int, default=11,
                        help="rounds of the flood and the paste, each with a fresh door, beside reference_answer and cat")
    parser.add_argument("--flood-bytes", type=int, default=1 << 20)
    parser.add_argument("--ledger-sizes", default="1000,100000,1000000,10000000",
                        help="USER.DAT sizes, players, comma-separated")
    parser.add_argument("--find-runs", type=int, default=5)
    parser.add_argument("--maintenance-runs", type=int, default=3)
    parser.add_argument("--screen-lines", type=int, default=5000)
    parser.add_argument("--screen-runs", type=int, default=5)
    parser.add_argument("--console-idle-seconds", type=float, default=20)
    parser.add_argument("--bursts-only", action="store_true",
                        help="take only the paste and the NUL flood (with cat and reference_answer) and print their rows")
    parser.add_argument("--json", help="also write the raw figures here")
    parser.add_argument("--update-doc", help="rewrite the table in this Markdown file")
    args = parser.parse_args()
    if args.bursts_only and args.update_doc:
        parser.error("--update-doc needs the whole table; leave out --bursts-only")
    args.build = os.path.abspath(args.build)
    args.ledger_sizes = [int(size) for size in args.ledger_sizes.split(",")]
    args.knbox = os.path.join(args.build, "knbox")
    args.bench = os.path.join(args.build, "bench", "knbox_bench")
    args.poller = os.path.join(args.build, "bench", "reference_poller")
    args.answerer = os.path.join(args.build, "bench", "reference_answer")
    for program in (args.knbox, args.bench, args.poller, args.answerer):
        if not os.access(program, os.X_OK):
            sys.exit(f"run_bench: {program} is missing; build it first (make bench)")

    bench = Bench(args)
    try:
        bench.run()
    except DriverError as e:
        sys.exit(f"run_bench: {e}")
    info = machine()
    text = table(bench.results, args.doors, info, args.bursts_only)
    print(text)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"machine": info, "results": bench.results}, f, indent=1, default=str)
    if args.update_doc:
        update_doc(args.update_doc, text)


if __name__ == "__main__":
    main()
