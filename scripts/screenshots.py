#!/usr/bin/env python3
"""Draws the README's pictures from real calls.

Runs the built door as a BBS would, once for each of a few callers in one
play directory (so the top-ten list has several names), plays a few rounds
as the caller, and keeps the bytes the door sent. Each picture is what the
caller's screen showed at one moment: the bytes from the last clear-screen
up to then, rendered by ansilove.

    screenshots.py KNBOX_BINARY OUTPUT_DIR

Needs ansilove and faketime; the fake clock fixes the dates shown and runs
ten times fast, so the door's pauses take little time.
"""
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCREENS = os.path.join(HERE, "..", "screens")
CLEAR = b"\x1b[2J"
PROBE = b"\x1b[6n"
COMMAND_PROMPT = b"Enter Command "
CONTINUE = b"to Continue "
DEADLINE = 60.0

# Earlier callers fill the top-ten list; the last one is pictured. No
# caller bets more than the day's starting cash in all.
CALLERS = [
    ("Jane Doe", [(300, 3), (400, 2), (200, 4)]),
    ("Max Power", [(500, 1), (400, 3)]),
    ("Ann Dice", [(250, 5), (300, 2), (350, 3)]),
    ("Bob Baker", [(600, 3)]),
]
PICTURED = ("Sam Player", [(500, 3)])


def door_sys(name):
    """A DOOR.SYS for a caller on the BBS's connection with an hour left."""
    lines = ["COM1:", "38400", "8", "1", "38400", "Y", "N", "Y", "Y", name,
             "Springfield", "555-1234", "555-5678", "SECRET", "100", "5",
             "06-01-26", "3600", "60", "GR", "23", "Y", "1,2,3", "1",
             "12-31-99", "42", "Z", "3", "7", "100", "1000", "01-01-70",
             "C:\\BBS\\", "C:\\BBS\\GEN\\", "Sam Sysop", name.split()[0],
             "00:00", "Y", "Y", "N", "7", "0", "05-31-26", "09:30", "08:00",
             "99", "1", "50", "60", "A comment", "3", "12"]
    return "".join(line + "\r\n" for line in lines).encode("ascii")


class Call:
    """One call of the door with this side as the caller's terminal."""

    def __init__(self, binary, play_dir, fake_start):
        self.line, door_end = socket.socketpair()
        env = dict(os.environ, KNBOX_CONSOLE="none")
        self.door = subprocess.Popen(
            ["faketime", "-f", f"@{fake_start} x10", binary, "door.cfg", "/FD"],
            stdin=door_end, stdout=door_end, cwd=play_dir, env=env)
        door_end.close()
        self.received = b""
        self.mark = 0

    def pump(self, seconds):
        ready, _, _ = select.select([self.line], [], [], seconds)
        if not ready:
            return True
        data = self.line.recv(65536)
        if not data:
            return False
        self.received += data
        if PROBE in data:
            self.line.sendall(b"\x1b[1;1R")
        return True

    def wait_for(self, text):
        """Waits until text arrives after the mark; moves the mark past it."""
        waited = 0.0
        while True:
            at = self.received.find(text, self.mark)
            if at >= 0:
                self.mark = at + len(text)
                return
            if waited > DEADLINE or not self.pump(0.1):
                raise RuntimeError(f"the door never sent {text!r}; last bytes: "
                                   f"{self.received[-400:]!r}")
            waited += 0.1

    def send(self, text):
        self.line.sendall(text)

    def screen(self):
        """What the caller's screen shows now: everything since the last clear."""
        start = self.received.rfind(CLEAR, 0, self.mark)
        return self.received[max(start, 0):self.mark].replace(b"\0", b"")

    def finish(self):
        """Answers every pause until the door ends; the exit code."""
        while self.door.poll() is None:
            if self.received.find(CONTINUE, self.mark) >= 0:
                self.wait_for(CONTINUE)
                self.send(b"\r")
            if not self.pump(0.1):
                break
        self.line.close()
        return self.door.wait(timeout=DEADLINE)


def play_round(call, bet, rolls):
    """Bets, chooses the rolls and rolls until the round is decided."""
    call.send(b"B")
    call.wait_for(b"Bet How Much?")
    call.send(str(bet).encode() + b"\r")
    call.wait_for(b"How many rolls to match?")
    call.send(str(rolls).encode() + b"\r")
    call.wait_for(COMMAND_PROMPT)
    for _ in range(rolls):
        start = call.mark
        call.send(b"R")
        call.wait_for(COMMAND_PROMPT)
        decided = call.received[start:call.mark]
        if b"YOU WIN" in decided or b"GAME OVER" in decided:
            return


def start_call(binary, play_dir, name, minute):
    with open(os.path.join(play_dir, "DOOR.SYS"), "wb") as f:
        f.write(door_sys(name))
    call = Call(binary, play_dir, f"2026-06-01 20:{minute:02d}:00")
    call.wait_for(b"Press ")
    call.send(b"\r")
    call.wait_for(COMMAND_PROMPT)
    return call


def leave(call):
    call.send(b"Q")
    code = call.finish()
    if code != 0:
        raise RuntimeError(f"the door ended with exit code {code}")


def pictured_call(binary, play_dir, minute):
    """The last call: the play screen after a roll, the payoff screen, and
    the top-ten bulletin shown on the way out."""
    name, rounds = PICTURED
    call = start_call(binary, play_dir, name, minute)
    bet, rolls = rounds[0]
    call.send(b"B")
    call.wait_for(b"Bet How Much?")
    call.send(str(bet).encode() + b"\r")
    call.wait_for(b"How many rolls to match?")
    call.send(str(rolls).encode() + b"\r")
    call.wait_for(COMMAND_PROMPT)
    call.send(b"R")
    call.wait_for(COMMAND_PROMPT)
    pictures = {"play": call.screen()}

    call.send(b"P")
    call.wait_for(CONTINUE)
    pictures["payoff"] = call.screen()
    call.send(b"\r")
    call.wait_for(COMMAND_PROMPT)

    call.send(b"Q")
    while "topten" not in pictures:
        call.wait_for(CONTINUE)
        if b"Top Ten Scores" in call.screen():
            pictures["topten"] = call.screen()
        call.send(b"\r")
    code = call.finish()
    if code != 0:
        raise RuntimeError(f"the door ended with exit code {code}")
    return pictures


def render(ansi_bytes, png_path, work_dir):
    source = os.path.join(work_dir, os.path.basename(png_path) + ".ans")
    with open(source, "wb") as f:
        f.write(ansi_bytes)
    subprocess.run(["ansilove", "-q", "-o", png_path, source], check=True,
                   stdout=subprocess.DEVNULL)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    out_dir = os.path.abspath(sys.argv[2])
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="knbox-shots-") as play_dir:
        for name in ("INTRO.SCR", "INSTRUCT.REG", "PAYOFF.SCR"):
            shutil.copy(os.path.join(SCREENS, name), play_dir)
        config = ["DOOR.SYS", "The Knuckle Board BBS", "Sam", "Sysop",
                  "0", "N", "10", "1000", "N", "NONE"]
        with open(os.path.join(play_dir, "door.cfg"), "wb") as f:
            f.write("".join(line + "\r\n" for line in config).encode("ascii"))

        for minute, (name, rounds) in enumerate(CALLERS):
            call = start_call(binary, play_dir, name, minute)
            for bet, rolls in rounds:
                play_round(call, bet, rolls)
            leave(call)
        pictures = pictured_call(binary, play_dir, len(CALLERS))
        for name, ansi in pictures.items():
            png = os.path.join(out_dir, name + ".png")
            render(ansi, png, play_dir)
            print(f"wrote {png}")


if __name__ == "__main__":
    main()
