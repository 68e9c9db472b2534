#pragma once
// The publisher check of a program or module file the launcher is about to
// run: the file is genuine when it carries a verifying signature whose signer
// is one of the maker's publisher names, or, without a verifying signature,
// when its plain MD5 is one of the accepted digests (docs/shell.md). Nothing
// is trusted by default.
//
// The check reads an open descriptor, so that the caller can run the very
// bytes that were checked (a library mapped from the descriptor, a program
// started from it) whatever becomes of the file's name meanwhile.
#include "Common/String.h"

namespace Nivra {

struct ProgramVerdict {
  bool genuine = false;
  // Why a file is refused, for the log: "not a readable file", "no valid
  // publisher signature and no accepted digest" (followed by why a signature
  // the file carries is refused, in parentheses), "signed by <name>, not a
  // publisher".
  String reason;
};

// Opens path (an engine path) for reading when it is a regular file; -1
// otherwise. Never waits on something that is not a file (a pipe would block
// the user-interface thread).
int OpenRegularFile(Text path);

// Checks the regular file open on fd (read from offset 0 with pread).
ProgramVerdict CheckProgramDescriptor(int fd);
// Opens path (an engine path) and checks it.
ProgramVerdict CheckProgramFile(Text path);

// Starts a downloaded program only when it passes the check: program is the
// file (an engine path, relative to the current folder or absolute),
// parameters its arguments by the command-line quoting rules, currentFolder
// the child's folder (empty: the caller's). A refused file is logged with
// the reason as "[MC] Program %ls refused: %ls", deleted and never started;
// nothing here falls back to the system's opener. The started process runs
// the bytes that were checked. True when started.
bool startCheckedProgram(Text program, Text parameters, Text currentFolder);

}  // namespace Nivra
