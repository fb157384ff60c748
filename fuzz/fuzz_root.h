// Every fuzz target runs confined to a temporary directory of its own, which
// becomes its "/": a path an input names (a drop file at "\X\PCBOARD.SYS", a
// bulletin on "C:\", a user file in "/etc") resolves inside it whatever its
// form, and DRIVE_A to DRIVE_Z all name that root. The target's process
// moves there at start-up, before libFuzzer reads its corpus: as root in a
// private mount namespace, otherwise in a user namespace of its own, then
// through chroot. Inside stay visible only what libFuzzer and the sanitizers
// need: /proc (read-only), /dev/null, /dev/zero, /dev/urandom, and the
// corpus, input, dictionary and artifact paths of the command line, at their
// own paths. A parent process waits outside and removes the directory when
// the target ends. A target that cannot confine itself does not run.
//
// libFuzzer's modes that only start further processes (-fork, -jobs,
// -merge, -minimize_crash...) are left unconfined: each process they start
// runs inputs and confines itself.
#pragma once

#include <string>
#include <vector>

namespace knbox::fuzz {

// Confines the process as above, rewriting the command line's relative
// paths to absolute ones; exits with a message when it cannot.
void ConfineToFuzzRoot(int* argc, char*** argv);

// Empties the fuzz root of what the last run left, sparing what the harness
// put there. Aborts in a process that is not confined.
void EmptyFuzzRoot();

// The files the last run left in the fuzz root (outside what the harness put
// there), as the target saw their paths.
std::vector<std::string> FilesInFuzzRoot();

}  // namespace knbox::fuzz
