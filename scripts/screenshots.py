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
import shutil
import subprocess
import sys
import tempfile

from knbox_driver import Program, SocketLine, crlf, door_sys, faked_clock

HERE = os.path.dirname(os.path.abspath(__file__))
SCREENS = os.path.join(HERE, "..", "screens")
CLEAR = b"\x1b[2J"
COMMAND_PROMPT = b"Enter Command "
CONTINUE = b"to Continue "

# Earlier callers fill the top-ten list; the last one is pictured. No
# caller bets more than the day's starting cash in all.
CALLERS = [
    ("Jane Doe", [(300, 3), (400, 2), (200, 4)]),
    ("Max Power", [(500, 1), (400, 3)]),
    ("Ann Dice", [(250, 5), (300, 2), (350, 3)]),
    ("Bob Baker", [(600, 3)]),
]
PICTURED = ("Sam Player", [(500, 3)])


def start_program(binary, play_dir, fake_start):
    """One call of the door with this side as the caller's terminal."""
    env = faked_clock(dict(os.environ, KNBOX_CONSOLE="none"), f"@{fake_start} x10")
    return Program([binary, "door.cfg", "/FD"],
                   play_dir, env, SocketLine(), answer_probes=True)


def screen(call):
    """What the caller's screen shows now: everything since the last clear."""
    start = call.received.rfind(CLEAR, 0, call.mark)
    return bytes(call.received[max(start, 0):call.mark]).replace(b"\0", b"")


def finish(call):
    """Answers every pause until the door ends; the exit code."""
    code = call.finish(pause=CONTINUE)
    call.line.close()
    return code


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
        f.write(door_sys(name, port="COM1:", alias=name.split()[0]))
    call = start_program(binary, play_dir, f"2026-06-01 20:{minute:02d}:00")
    call.wait_for(b"Press ")
    call.send(b"\r")
    call.wait_for(COMMAND_PROMPT)
    return call


def leave(call):
    call.send(b"Q")
    code = finish(call)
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
    pictures = {"play": screen(call)}

    call.send(b"P")
    call.wait_for(CONTINUE)
    pictures["payoff"] = screen(call)
    call.send(b"\r")
    call.wait_for(COMMAND_PROMPT)

    call.send(b"Q")
    while "topten" not in pictures:
        call.wait_for(CONTINUE)
        if b"Top Ten Scores" in screen(call):
            pictures["topten"] = screen(call)
        call.send(b"\r")
    code = finish(call)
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
            f.write(crlf(config))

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
