#!/usr/bin/env python3
"""Checks the scores' web page in a real browser, as a visitor sees it.

Plays real calls of the built door on one play directory, as a door server
starts it for its member boards' callers (`knbox -D DOOR.SYS --boards
--web-dir web /FD`), one of them named with an HTML script and an "&".
Then:

- KNBOX.json and each board's JSON file must validate against
  docs/knbox-scores.schema.json and list the ten places of KNBOX.BLT;
- KNBOX.html, opened in headless Chromium, must show in its table the same
  ten names and amounts as KNBOX.BLT, in the same order, the script name as
  text (no script in the page, none run), on the ANSI bulletin's black;
- the page, as Chromium draws it, is saved as a PNG.

    web_check.py KNBOX_BINARY SCREENSHOT.png

Chromium is the one named by the environment variable CHROMIUM, else
`chromium` (or `chromium-browser`) on PATH. It is driven over its DevTools
protocol on a pipe (--remote-debugging-pipe), so nothing listens on a port.
Needs faketime (a fixed date for the picture, ten times fast) and the
jsonschema module.
"""
import base64
import json
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import jsonschema

from knbox_driver import DriverError, Program, SocketLine, door_sys, faked_clock

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, "..", "docs", "knbox-scores.schema.json")
SCREENS = os.path.join(HERE, "..", "screens")
TODAY = "2026-12-22"
CONTINUE = b"to Continue "
SCRIPT_NAME = "Tom & <script>document.title='run'</script>"
# Each caller comes back today with this much cash and plays this many
# rounds of a 100 bet on one roll before he leaves.
CALLERS = [
    ("[ABC] ANN", 1500, 2), ("[ABC]BOB", 2500, 1), ("[XYZ] ANN", 1200, 3), ("CAROL", 1800, 0),
    (SCRIPT_NAME, 2100, 0), ("DAVE", 900, 0), ("EVE", 1300, 1), ("FRANK", 1100, 0),
    ("GINA", 1700, 0), ("HANK", 800, 0), ("IVY", 1000, 0),
]
# The months before this one.
HALL_OF_FAME = [(" 10/26", "MARY MAJOR", 3100), (" 11/26", "[XYZ] BOB", 2750)]
PAGE_WIDTH = 800
DEADLINE = 60.0


class CheckFailed(Exception):
    pass


def player_record(name, cash):
    """A USER.DAT record of today: name, date, 5 games, the cash as best."""
    key = name.upper()[:30].ljust(30).encode("cp437")
    date = "12-22-2026".encode("ascii")
    return key + date + struct.pack("<hii", 5, cash, cash)


def fame_files():
    """HOF.DAT with HALL_OF_FAME, and HOF.CHK saying this month was seen."""
    fame = b"".join(p.ljust(6).encode() + n.ljust(30).encode() + struct.pack("<i", c) for p, n, c in HALL_OF_FAME)
    check = struct.pack("<f", 12).ljust(128, b"\0") + struct.pack("<f", 26)
    return fame, check


def play(binary, play_dir, name, rounds):
    """One call: the rounds, then the caller leaves with the cash he has."""
    with open(os.path.join(play_dir, "DOOR.SYS"), "wb") as f:
        f.write(door_sys(name, port="COM1:", alias=name))
    env = faked_clock(dict(os.environ, KNBOX_CONSOLE="none"), f"@{TODAY} 20:00:00 x10")
    argv = [binary, "-D", "DOOR.SYS", "--boards", "--web-dir", "web", "/FD"]
    call = Program(argv, play_dir, env, SocketLine(), answer_probes=True)
    call.wait_for(b"Press ")
    call.send(b"\r")
    call.wait_for(b"Enter Command ")
    for _ in range(rounds):
        call.send(b"B")
        call.wait_for(b"Bet How Much?")
        call.send(b"100\r")
        call.wait_for(b"How many rolls to match?")
        call.send(b"1\r")
        call.wait_for(b"Enter Command ")
        call.send(b"R")
        call.wait_for(b"Enter Command ")
    call.send(b"Q")
    code = call.finish(pause=CONTINUE)
    call.line.close()
    if code != 0:
        raise CheckFailed(f"the call of {name} ended with exit code {code}")


def bulletin_places(plain):
    """The ten places of KNBOX.BLT: (name, amount), a long name's score on
    the line below it."""
    text = plain.decode("cp437").replace("\r\n", "\n")
    places = []
    for match in re.finditer(r"^ +(\d+)\. (.*?) *\n? *(-?\d+)$", text, re.M):
        places.append((match.group(2), int(match.group(3))))
    if [int(m.group(1)) for m in re.finditer(r"^ +(\d+)\. ", text, re.M)] != list(range(1, 11)):
        raise CheckFailed(f"KNBOX.BLT has no ten places:\n{text}")
    return places


def check_json(web_dir, places):
    with open(SCHEMA) as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)
    names = sorted(n for n in os.listdir(web_dir) if n.endswith(".json"))
    for name in names:
        with open(os.path.join(web_dir, name), encoding="utf-8") as f:
            scores = json.load(f)
        errors = [f"{'/'.join(map(str, e.path))}: {e.message}" for e in validator.iter_errors(scores)]
        if errors:
            raise CheckFailed(f"{name} does not follow the schema:\n" + "\n".join(errors))
    with open(os.path.join(web_dir, "KNBOX.json"), encoding="utf-8") as f:
        listed = [(p["name"], p["cash"]) for p in json.load(f)["top_ten"]]
    if listed != places:
        raise CheckFailed(f"KNBOX.json lists {listed}, KNBOX.BLT {places}")
    if names != ["KNBOX-ABC.json", "KNBOX-XYZ.json", "KNBOX.json"]:
        raise CheckFailed(f"the web folder's JSON files are {names}")
    return names


class Browser:
    """Headless Chromium driven over the DevTools protocol on a pipe: the
    browser reads commands from its descriptor 3 and answers on 4, each
    message a JSON text ended by a NUL byte."""

    def __init__(self, executable, profile):
        commands_read, self._commands = os.pipe()
        self._answers, answers_write = os.pipe()
        argv = [executable, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                f"--user-data-dir={profile}", "--remote-debugging-pipe", "--hide-scrollbars"]
        # Chromium's sandbox refuses root; a sysop's account keeps it.
        if os.geteuid() == 0:
            argv.append("--no-sandbox")
        argv.append("about:blank")

        # The pipe's ends go to 3 and 4 in the child; every other descriptor
        # of this script is close-on-exec, so none leaks into the browser.
        def descriptors():
            high_read, high_write = os.dup(commands_read), os.dup(answers_write)
            os.dup2(high_read, 3)
            os.dup2(high_write, 4)

        self._process = subprocess.Popen(argv, preexec_fn=descriptors, close_fds=False,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
        os.close(commands_read)
        os.close(answers_write)
        self._next_id = 0
        self._buffer = b""
        self._events = []

    def _read_message(self, until):
        while b"\0" not in self._buffer:
            left = until - time.monotonic()
            if left <= 0:
                raise CheckFailed("Chromium did not answer in time")
            ready, _, _ = select.select([self._answers], [], [], left)
            if ready:
                data = os.read(self._answers, 1 << 20)
                if not data:
                    raise CheckFailed("Chromium closed its pipe")
                self._buffer += data
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=None, **params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self._commands, json.dumps(message).encode() + b"\0")
        until = time.monotonic() + DEADLINE
        while True:
            answer = self._read_message(until)
            if answer.get("id") != self._next_id:
                self._events.append(answer)
                continue
            if "error" in answer:
                raise CheckFailed(f"{method}: {answer['error']}")
            return answer["result"]

    def wait_event(self, method, session):
        until = time.monotonic() + DEADLINE
        while True:
            for event in self._events:
                if event.get("method") == method and event.get("sessionId") == session:
                    self._events.remove(event)
                    return event
            self._events.append(self._read_message(until))

    def close(self):
        try:
            self.call("Browser.close")
        except CheckFailed:
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        os.close(self._commands)
        os.close(self._answers)


READ_PAGE = """JSON.stringify({
  rows: Array.from(document.querySelectorAll('table.knbox-top-ten tbody tr'),
                   row => Array.from(row.cells, cell => cell.innerText)),
  scripts: document.scripts.length,
  title: document.title,
  background: getComputedStyle(document.body).backgroundColor,
  height: document.documentElement.scrollHeight
})"""


def chromium():
    named = os.environ.get("CHROMIUM")
    found = named or shutil.which("chromium") or shutil.which("chromium-browser")
    if not found:
        raise CheckFailed("no Chromium: install Debian's chromium or name one in CHROMIUM")
    return found


def check_page(page, places, screenshot, work_dir):
    browser = Browser(chromium(), os.path.join(work_dir, "profile"))
    try:
        target = browser.call("Target.createTarget", url="about:blank")["targetId"]
        session = browser.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        browser.call("Page.enable", session)
        browser.call("Emulation.setDeviceMetricsOverride", session, width=PAGE_WIDTH, height=600,
                     deviceScaleFactor=1, mobile=False)
        browser.call("Page.navigate", session, url="file://" + page)
        browser.wait_event("Page.loadEventFired", session)
        shown = json.loads(browser.call("Runtime.evaluate", session, expression=READ_PAGE,
                                        returnByValue=True)["result"]["value"])
        browser.call("Emulation.setDeviceMetricsOverride", session, width=PAGE_WIDTH, height=shown["height"],
                     deviceScaleFactor=1, mobile=False)
        picture = browser.call("Page.captureScreenshot", session, format="png")["data"]
    finally:
        browser.close()

    rows = [tuple(cell.strip() for cell in row) for row in shown["rows"]]
    want = [(f"{n}.", name, str(cash)) for n, (name, cash) in enumerate(places, 1)]
    if rows != want:
        raise CheckFailed("the page's table shows\n" + "\n".join(map(str, rows)) +
                          "\nKNBOX.BLT lists\n" + "\n".join(map(str, want)))
    if not any("<Script>" in name and "&" in name for _, name, _ in rows):
        raise CheckFailed("the name holding a script is not shown as text")
    if shown["scripts"] != 0 or shown["title"] != "KNUCKLEBOX Top Ten Scores":
        raise CheckFailed(f"a script is in the page or ran: {shown['scripts']} scripts, title {shown['title']!r}")
    if shown["background"] != "rgb(0, 0, 0)":
        raise CheckFailed(f"the page's background is {shown['background']}, not the bulletin's black")
    os.makedirs(os.path.dirname(os.path.abspath(screenshot)), exist_ok=True)
    with open(screenshot, "wb") as f:
        f.write(base64.b64decode(picture))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    screenshot = os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="knbox-web-") as play_dir:
        os.mkdir(os.path.join(play_dir, "web"))
        for screen in ("INTRO.SCR", "INSTRUCT.REG", "PAYOFF.SCR"):
            shutil.copy(os.path.join(SCREENS, screen), play_dir)
        with open(os.path.join(play_dir, "USER.DAT"), "wb") as f:
            f.write(b"".join(player_record(name, cash) for name, cash, _ in CALLERS))
        fame, check = fame_files()
        for name, data in (("HOF.DAT", fame), ("HOF.CHK", check)):
            with open(os.path.join(play_dir, name), "wb") as f:
                f.write(data)
        try:
            for name, _, rounds in CALLERS:
                play(binary, play_dir, name, rounds)
            with open(os.path.join(play_dir, "KNBOX.BLT"), "rb") as f:
                places = bulletin_places(f.read())
            names = check_json(os.path.join(play_dir, "web"), places)
            check_page(os.path.join(play_dir, "web", "KNBOX.html"), places, screenshot, play_dir)
        except (CheckFailed, DriverError) as failure:
            print(f"web check: FAILED: {failure}", file=sys.stderr)
            return 1
    print(f"web check: {len(CALLERS)} calls; {', '.join(names)} follow the schema; KNBOX.html in Chromium "
          f"shows KNBOX.BLT's ten places; picture {screenshot}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
