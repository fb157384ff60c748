#!/usr/bin/env python3
"""Checks the Debian package that `make deb` builds, as a sysop uses it.

lintian must find no error and no warning in it (its every tag is shown).
The package must hold exactly the files below: the dynamically linked
program as /usr/games/knbox, stripped, depending on the C and C++ run-times,
ncursesw, tinfo and libtelnet; the screens and sample configuration; the
compressed manual; the documentation. The program's version, the manual's
and the changelog's must be the package's. As root it is then installed for
real with `apt-get install ./knbox_<version>_<arch>.deb`, a call is played
with the installed program in a node made from the installed screens and
sample configuration, and the package is purged again: afterwards none of
its files is left and the packages apt added for it are taken away too, so
the machine is as it was. Without root the package is unpacked with
dpkg-deb and the call is played from there.

    check_deb.py PACKAGE.deb
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

from knbox_driver import DriverError, Program, SocketLine, door_sys

PROGRAM = "usr/games/knbox"
MANUAL = "usr/share/man/man6/knbox.6.gz"
CHANGELOG = "usr/share/doc/knbox/changelog.gz"
FILES = {
    PROGRAM,
    "usr/share/knbox/INTRO.SCR",
    "usr/share/knbox/INSTRUCT.REG",
    "usr/share/knbox/PAYOFF.SCR",
    "usr/share/knbox/knbox.cfg",
    MANUAL,
    CHANGELOG,
    "usr/share/doc/knbox/copyright",
    "usr/share/doc/knbox/README.md.gz",
    "usr/share/doc/knbox/BBS-SETUP.md.gz",
    "usr/share/doc/knbox/DOOR-SERVER.md.gz",
    "usr/share/doc/knbox/knbox-scores.schema.json",
}
DEPENDS = ["libc6", "libstdc++6", "libncursesw6", "libtinfo6", "libtelnet2"]
QUIET_APT = {**os.environ, "DEBIAN_FRONTEND": "noninteractive"}


class CheckFailed(Exception):
    pass


def run(*argv, env=None):
    done = subprocess.run(argv, capture_output=True, text=True, env=env)
    if done.returncode != 0:
        raise CheckFailed(f"{' '.join(argv)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done.stdout


def with_parents(files):
    found = set()
    for name in files:
        while name:
            found.add(name)
            name = os.path.dirname(name)
    return found


def check_contents(package):
    listed = set()
    for line in run("dpkg-deb", "--contents", package).splitlines():
        name = line.split()[-1].removeprefix("./").rstrip("/")
        if name:
            listed.add(name)
    if listed != with_parents(FILES):
        raise CheckFailed(f"the package holds {sorted(listed)}, not {sorted(with_parents(FILES))}")
    depends = run("dpkg-deb", "--field", package, "Depends")
    names = {part.split()[0] for part in depends.replace("|", ",").split(",") if part.strip()}
    missing = [name for name in DEPENDS if name not in names]
    if missing:
        raise CheckFailed(f"Depends: {depends.strip()} lacks {missing}")


def check_lintian(package):
    """Every tag lintian gives is shown; an error or a warning fails, as does lintian failing."""
    done = subprocess.run(["lintian", "--display-info", "--pedantic", "--fail-on", "error,warning", package],
                          capture_output=True, text=True)
    print(done.stdout, end="")
    faults = [line for line in done.stdout.splitlines() if line.startswith(("E:", "W:"))]
    if faults or done.returncode != 0:
        raise CheckFailed("\n".join([f"lintian ended with {done.returncode}:", *faults, done.stderr.strip()]))


def check_stripped(root):
    sections = run("readelf", "--section-headers", "--wide", os.path.join(root, PROGRAM))
    if ".symtab" in sections or ".debug_info" in sections:
        raise CheckFailed(f"/{PROGRAM} is not stripped")


def check_versions(root, version):
    """The program, its manual and the changelog all say the package's version."""
    shown = run(os.path.join(root, PROGRAM), "--version").strip()
    if shown != f"KNUCKLEBOX v{version}":
        raise CheckFailed(f"/{PROGRAM} --version says {shown!r}, not version {version}")
    with gzip.open(os.path.join(root, MANUAL), "rt") as page:
        header = page.readline().strip()
    if not re.match(rf'\.TH KNBOX 6 \S+ "KNBOX {re.escape(version)}" ', header):
        raise CheckFailed(f"the manual's header {header!r} does not name version {version}")
    with gzip.open(os.path.join(root, CHANGELOG), "rt") as changes:
        latest = changes.readline().strip()
    if not latest.startswith(f"knbox ({version}) "):
        raise CheckFailed(f"the changelog's latest entry {latest!r} is not version {version}")


def play_call(binary, share):
    """A caller on the BBS's connection, in a node set up as the README says."""
    play = tempfile.mkdtemp(prefix="knbox-deb-node-")
    try:
        for name in os.listdir(share):
            shutil.copy(os.path.join(share, name), play)
        # The sample configuration's drop file is C:\BBS\NODE1\DOOR.SYS.
        os.makedirs(os.path.join(play, "c", "BBS", "NODE1"))
        drop_file = os.path.join(play, "c", "BBS", "NODE1", "DOOR.SYS")
        with open(drop_file, "wb") as out:
            out.write(door_sys(port="COM1:"))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DRIVE_C": os.path.join(play, "c"),
               "KNBOX_CONSOLE": "none", "TERM": "dumb"}
        line = SocketLine()
        program = Program([binary, "knbox.cfg", "/FD"], play, env, line, answer_probes=True)
        try:
            program.wait_for(b"Press ")
            program.send(b"\r")
            program.wait_for(b"Enter Command ")
            line.close()
            code = program.finish()
        finally:
            program.kill()
        if code != 0:
            raise CheckFailed(f"{binary} ended with {code}")
        with open(drop_file, "rb") as back:
            if b"\r\nJohn Doe\r\n" not in back.read():
                raise CheckFailed(f"{binary} did not write the drop file back")
        for name, wanted in (("USER.DAT", True), ("PORTICO.ERR", False)):
            if os.path.exists(os.path.join(play, name)) != wanted:
                raise CheckFailed(f"{binary}: {name} {'missing' if wanted else 'written'} after the call")
    finally:
        shutil.rmtree(play, ignore_errors=True)


def installed_packages():
    out = run("dpkg-query", "--show", "--showformat=${Package}:${Architecture} ${db:Status-Abbrev}\n")
    return {line.split()[0] for line in out.splitlines() if line.split()[1:] == ["ii"]}


def check_installed(root, version):
    """The package's files as installed (or unpacked) under root."""
    check_stripped(root)
    check_versions(root, version)
    play_call(os.path.join(root, PROGRAM), os.path.join(root, "usr/share/knbox"))


def install_and_remove(package, version):
    if subprocess.run(["dpkg-query", "--status", "knbox"], capture_output=True).returncode == 0:
        raise CheckFailed("a knbox package is installed already; this check installs and removes its own")
    before = installed_packages()
    try:
        run("apt-get", "install", "--yes", "--quiet", "--no-install-recommends", os.path.abspath(package),
            env=QUIET_APT)
        files = [path for path in run("dpkg-query", "--listfiles", "knbox").splitlines()
                 if path.lstrip("/") in FILES]
        if len(files) != len(FILES):
            raise CheckFailed(f"dpkg lists {files}")
        check_installed("/", version)
    finally:
        added = sorted(installed_packages() - before)
        if added:
            run("apt-get", "purge", "--yes", "--quiet", *added, env=QUIET_APT)
    left = [path for path in sorted(FILES | {"usr/share/knbox", "usr/share/doc/knbox"})
            if os.path.lexists("/" + path)]
    if left:
        raise CheckFailed(f"left after purging: {left}")
    if installed_packages() != before:
        raise CheckFailed("the installed packages differ from those before the check")


def unpack_and_play(package, version):
    root = tempfile.mkdtemp(prefix="knbox-deb-root-")
    try:
        run("dpkg-deb", "--extract", package, root)
        check_installed(root, version)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    package = sys.argv[1]
    try:
        check_lintian(package)
        check_contents(package)
        version = run("dpkg-deb", "--field", package, "Version").strip()
        if os.geteuid() == 0:
            install_and_remove(package, version)
            print(f"{package}: lintian-clean, installed, played a call with /{PROGRAM}, purged; nothing left")
        else:
            unpack_and_play(package, version)
            print(f"{package}: lintian-clean, unpacked and played a call with {PROGRAM} (not root: not installed)")
    except (CheckFailed, DriverError) as failure:
        sys.exit(f"{package}: {failure}")


if __name__ == "__main__":
    main()
