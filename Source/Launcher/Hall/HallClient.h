#pragma once
// The game hall's support library and its client objects (the C contract is
// NivraHallLink.h). The library's file name is the setting NIVRA_HALL_LIBRARY
// (a plain file name, default "libParloProcMsgHelper.so"); it is loaded from
// the program's own folder by absolute path only, once per run, and unloaded
// at the end of the process. User-interface thread only.
#include <cstdint>
#include <string>

#include "Common/String.h"

namespace Nivra {

constexpr const char* kDefaultHallLibrary = "libParloProcMsgHelper.so";

// The absolute path the library is loaded from; empty when the setting is not
// a plain file name or the program's folder is unknown.
std::string hallLibraryPath();

// Loads the library when none is held, creates a client, gives it a new event
// handler and starts it with name. Logs and returns false on each failure.
bool createMorvelClient(Text name);

// Sends message 1281's packet through the newest client. False without a
// client, when it is not ready (nothing logged) or when send fails (logged).
bool sendHallMessage(int32_t first, int32_t second, Text name, Text text);

// Releases every client made and unloads the library (the end of the run;
// tests start over with it). Safe to call when nothing is loaded.
void unloadHallLibrary();

}  // namespace Nivra
