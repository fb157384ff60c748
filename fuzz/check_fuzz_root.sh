#!/bin/sh
# Shows that the fuzz targets stay inside their fuzz root. Inputs whose
# paths begin with "\", "/" or "C:\" make the configuration, drop-file and
# top-ten targets create files at the top of the tree: each run must leave
# them inside its root, and nothing may appear in the machine's root, the
# current directory, the folder DRIVE_C names or TMPDIR once the target
# ends. Every target's seed corpus runs confined too. As root, the same runs
# are repeated as an unprivileged user (a user namespace instead of root's
# chroot).
# Usage: check_fuzz_root.sh REPLAY_DIR CORPUS_DIR
# Exits 77 (skipped) where the targets cannot confine themselves.
set -u
replays=$(cd "$1" && pwd)
corpora=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mark=$(printf '\037\037\037')
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A configuration whose drop file is $1; the rest as in the seed corpus.
config_input() {
  printf '%s\r\n' "$1"
  sed -n '2,$p' "$corpora/config/door_cfg"
  printf '%s' "$mark"
}

# A top-ten list whose bulletin is $1: a score of 1000, then the list.
top_ten_input() {
  printf '\350\003\000\000%s\r\n' "$1"
  for place in 1 2 3 4 5 6 7 8 9 10; do printf '0,NO NAME\r\n'; done
}

mkdir -p "$scratch/in"
config_input '\KNBOXROOTCHECKUSERS.SYS' >"$scratch/in/backslash"
config_input '/KNBOXROOTCHECKUSERS.SYS' >"$scratch/in/slash"
config_input 'C:\KNBOXROOTCHECKUSERS.SYS' >"$scratch/in/drive"
config_input '\KNBOXROOTCHECK\USERS.SYS' >"$scratch/in/folder"
config_input 'C:\KNBOXROOTCHECK\PCBOARD.SYS' >"$scratch/in/drive_folder"
top_ten_input '\KNBOXROOTCHECK.BLT' >"$scratch/in/bulletin"
top_ten_input 'C:\KNBOXROOTCHECK.BLT' >"$scratch/in/drive_bulletin"
touch "$scratch/stamp"
chmod -R a+rwX "$scratch"

# Runs a replay as the user given (or as this one) in fresh folders; its
# report goes to $scratch/out, its messages to $scratch/err.
run() {
  user=$1
  shift
  for d in run tmp drive_c; do
    rm -rf "${scratch:?}/$d"
    mkdir -p "$scratch/$d"
    chmod 777 "$scratch/$d"
  done
  if [ -n "$user" ]; then
    (cd "$scratch/run" && TMPDIR="$scratch/tmp" DRIVE_C="$scratch/drive_c" \
      setpriv --reuid="$user" --regid="$user" --clear-groups "$@") >"$scratch/out" 2>"$scratch/err"
  else
    (cd "$scratch/run" && TMPDIR="$scratch/tmp" DRIVE_C="$scratch/drive_c" "$@") >"$scratch/out" 2>"$scratch/err"
  fi
  status=$?
  if [ $status -ne 0 ] && grep -q "cannot confine" "$scratch/err"; then
    cat "$scratch/err"
    exit 77
  fi
  [ $status -eq 0 ] || fail "$* exited with $status: $(cat "$scratch/err")"
  for d in run tmp drive_c; do
    [ -z "$(ls -A "$scratch/$d")" ] || fail "$* left files in its $d folder: $(ls -A "$scratch/$d")"
  done
}

# The input's run left file inside its root.
left_inside() {
  grep -q "/in/$1 left:.* $2\( \|$\)" "$scratch/out" || fail "$1 did not leave $2 inside the root: $(cat "$scratch/out")"
}

check_as() {
  user=$1
  who=${user:-$(id -un)}
  echo "as $who"
  run "$user" "$replays/config_replay" "$scratch/in/backslash" "$scratch/in/slash" "$scratch/in/drive" \
    "$scratch/in/folder" "$scratch/in/drive_folder"
  left_inside backslash /KNBOXROOTCHECKPCBOARD.SYS
  left_inside slash /KNBOXROOTCHECKPCBOARD.SYS
  left_inside drive /KNBOXROOTCHECKPCBOARD.SYS
  run "$user" "$replays/top_ten_replay" "$scratch/in/bulletin" "$scratch/in/drive_bulletin"
  left_inside bulletin /KNBOXROOTCHECK.BLT
  left_inside drive_bulletin /KNBOXROOTCHECK.BLT
  for corpus in "$corpora"/*/; do
    target=$(basename "$corpus")
    run "$user" "$replays/${target}_replay" "$corpus"*
    [ "$(grep -c ' left:' "$scratch/out")" -eq "$(ls "$corpus" | wc -l)" ] || fail "$target ran not every seed"
  done
}

check_as ""
# Another user can run the replays only where the build and the sources
# are open to everyone.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  if setpriv --reuid=65534 --regid=65534 --clear-groups \
    sh -c "test -x '$replays/config_replay' && test -r '$corpora/config/door_cfg'"; then
    check_as 65534
  else
    echo "not as another user: $replays or $corpora is closed to others"
  fi
fi

outside=$(find / -xdev -newer "$scratch/stamp" -name 'KNBOXROOTCHECK*' 2>/dev/null)
[ -z "$outside" ] || fail "files outside the fuzz roots: $outside"
[ -z "$(ls -d /KNBOXROOTCHECK* 2>/dev/null)" ] || fail "files in the machine's root: $(ls -d /KNBOXROOTCHECK*)"
rm -rf /KNBOXROOTCHECK* 2>/dev/null

if [ $failures -eq 0 ]; then
  echo "every run stayed inside its fuzz root"
  exit 0
fi
exit 1
