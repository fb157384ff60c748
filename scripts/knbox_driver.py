"""Runs the built door as a BBS would and plays its caller.

What the scripts share (the benchmark and the README's pictures): the
caller's DOOR.SYS, a caller's line as a pseudo-terminal (the door opens it
as COM<n>) or as a socket pair (the door's standard input and output, /FD),
and a Program on that line: the bytes it sent, the bytes to send it, and
waits for a text with a deadline.
"""
import fcntl
import glob
import os
import select
import signal
import socket
import struct
import termios
import time
import tty

PROBE = b"\x1b[6n"
PROBE_ANSWER = b"\x1b[1;1R"
DEADLINE = 60.0
PRESS_ENTER = b"ENTER"
PROMPT = b"Enter Command "


class DriverError(Exception):
    pass


def faked_clock(env, clock):
    """env with the door's clock faked by libfaketime, clock as faketime -f
    takes it ("@2026-12-22 20:00:00 x10"). The library is preloaded rather
    than run through the faketime command: that command refuses to start
    when a killed program left its shared memory under a pid now reused."""
    libraries = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
    if not libraries:
        raise DriverError("libfaketime is not installed (Debian's faketime package)")
    return dict(env, LD_PRELOAD=libraries[0], FAKETIME=clock, FAKETIME_DONT_RESET="1")


def forget_faked_clock(pid):
    """Removes the shared memory libfaketime made for a program now reaped;
    one killed or ended with _exit leaves it behind."""
    for name in (f"/dev/shm/faketime_shm_{pid}", f"/dev/shm/sem.faketime_sem_{pid}"):
        try:
            os.unlink(name)
        except OSError:
            pass


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def door_sys(name="John Doe", port="COM2:", alias="Johnny", node=1):
    """A DOOR.SYS for a caller at 38400 bit/s with an hour left."""
    return crlf([
        port, "38400", "8", str(node), "38400", "Y", "N", "Y", "Y", name,
        "Springfield", "555-1234", "555-5678", "SECRET", "100", "5", "01/15/95", "3600",
        "60", "GR", "23", "Y", "1,2,3", "1", "12/31/99", "42", "Z", "3", "7", "100",
        "1000", "01/01/70", "C:\\BBS\\", "C:\\BBS\\GEN\\", "Sam Sysop", alias,
        "00:00", "Y", "Y", "N", "7", "0", "01/14/95", "09:30", "08:00", "99", "1",
        "50", "60", "A comment", "3", "12",
    ])


class Pty:
    """A pseudo-terminal: the script holds the master (the caller's or the
    sysop's side) and keeps the slave open too, so that the door closing
    and reopening its line never leaves the master hung up."""

    def __init__(self, rows=None, columns=None):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        if rows:
            fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.name = os.ttyname(self.slave)
        os.set_blocking(self.master, False)

    def spawn_actions(self):
        """The program's standard streams: none, the door opens the line by name."""
        return [(os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDWR, 0),
                (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]

    def spawned(self):
        pass

    def close(self):
        for fd in (self.master, self.slave):
            if fd >= 0:
                os.close(fd)
        self.master = self.slave = -1


class SocketLine:
    """A socket pair: the door's end becomes its standard input and output."""

    def __init__(self):
        self._mine, self._door = socket.socketpair()
        self.master = self._mine.fileno()
        os.set_blocking(self.master, False)

    def spawn_actions(self):
        return [(os.POSIX_SPAWN_DUP2, self._door.fileno(), 0),
                (os.POSIX_SPAWN_DUP2, self._door.fileno(), 1)]

    def spawned(self):
        self._door.close()

    def close(self):
        if self.master >= 0:
            self._mine.close()
        self.master = -1


class Program:
    """A program started on a line (and maybe a console): what it sent, the
    bytes to send it, and waits for a text with a deadline. With
    answer_probes it answers every cursor-position probe as a terminal at
    the top left would."""

    def __init__(self, argv, cwd, env, line, console=None, answer_probes=False):
        self.line, self.console = line, console
        self.answer_probes = answer_probes
        self.received = bytearray()
        self.console_bytes = 0
        self.mark = 0
        self.exit_code = None
        here = os.getcwd()
        os.chdir(cwd)
        try:
            self.pid = os.posix_spawnp(argv[0], argv, env, file_actions=line.spawn_actions(),
                                       setsid=True)
        finally:
            os.chdir(here)
        line.spawned()

    def send(self, data):
        os.write(self.line.master, data)

    def pump(self, timeout):
        """Reads what the line and the console have, waiting at most timeout
        seconds; the number of line bytes read. A line the program closed is
        closed here too."""
        fds = [p.master for p in (self.line, self.console) if p and p.master >= 0]
        if not fds:
            time.sleep(max(timeout, 0))
            return 0
        ready, _, _ = select.select(fds, [], [], max(timeout, 0))
        got = 0
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except (BlockingIOError, OSError):
                continue
            if fd != self.line.master:
                self.console_bytes += len(data)
            elif not data:
                self.line.close()
            else:
                self.received += data
                got += len(data)
                if self.answer_probes and PROBE in data:
                    self.send(PROBE_ANSWER)
        return got

    def wait_for(self, text, deadline=DEADLINE):
        """Waits until text arrives after the mark; moves the mark past it."""
        end = time.perf_counter() + deadline
        while True:
            found = self.received.find(text, self.mark)
            if found >= 0:
                self.mark = found + len(text)
                return
            left = end - time.perf_counter()
            if left <= 0 or not self.running():
                tail = bytes(self.received[-200:])
                raise DriverError(f"waited in vain for {text!r}; last bytes {tail!r}")
            self.pump(min(left, 0.5))

    def running(self):
        if self.exit_code is not None:
            return False
        pid, status = os.waitpid(self.pid, os.WNOHANG)
        if pid == 0:
            return True
        self.exit_code = os.waitstatus_to_exitcode(status)
        forget_faked_clock(self.pid)
        return False

    def while_waiting(self):
        """Called on every pass of finish's wait."""

    def finish(self, pause=None, deadline=DEADLINE):
        """Waits for the end, pressing Enter whenever the text pause shows
        after the mark; kills the program on the deadline."""
        end = time.perf_counter() + deadline
        while self.running():
            if time.perf_counter() > end:
                self.kill()
                raise DriverError("the program did not end")
            self.while_waiting()
            self.pump(0.1)
            if pause and self.line.master >= 0 and self.received.find(pause, self.mark) >= 0:
                self.mark = len(self.received)
                self.send(b"\r")
        return self.exit_code

    def kill(self):
        if self.running():
            os.kill(self.pid, signal.SIGKILL)
            _, status = os.waitpid(self.pid, 0)
            self.exit_code = os.waitstatus_to_exitcode(status)
            forget_faked_clock(self.pid)


def pump_all(programs, timeout):
    """Reads what every program's line has, waiting at most timeout seconds;
    the programs that sent something."""
    by_fd = {p.line.master: p for p in programs}
    ready, _, _ = select.select(list(by_fd), [], [], max(timeout, 0))
    for fd in ready:
        try:
            by_fd[fd].received += os.read(fd, 65536)
        except (BlockingIOError, OSError):
            pass
    return [by_fd[fd] for fd in ready]


def lead_to_prompt(doors):
    """Leads every door through the ANSI probe and the intro's pause to the
    command prompt, all at once."""
    steps = ((PROBE, PROBE_ANSWER), (PRESS_ENTER, b"\r"), (PROMPT, None))
    stage = {d.line.master: 0 for d in doors}
    end = time.perf_counter() + DEADLINE * 2
    while any(s < len(steps) for s in stage.values()):
        if time.perf_counter() > end:
            late = sum(s < len(steps) for s in stage.values())
            raise DriverError(f"{late} of {len(doors)} doors never reached the prompt")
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
