#pragma once
// Log files: points the trace and error channels at two UTF-16 files in the
// current directory, "<dir>\<program>-<tag>-[Trace].log" and "...[Error].log"
// (no "-<tag>" part for an empty tag). Each file starts with the byte order
// mark FF FE; lines end with CR LF.
#include "Common/Types.h"

namespace Nivra {

// Creates both files and installs FileSink for each channel that got its
// file; a channel whose file cannot be created stays as it was. Also sets
// EngineCore::closeLogs.
void OpenLogFiles(Text tag);

// The log file sink: userData is the file descriptor (as an integer in the
// pointer); null and -1 are ignored. Writes the UTF-16LE text and, for
// newline != 0, CR LF, all in one write so that lines of different threads
// never tear. Write errors are ignored.
int FileSink(Text text, void* userData, int newline);


}  // namespace Nivra
