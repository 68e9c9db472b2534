#pragma once
// The launcher's self-update, carried out by three consecutive processes
// that hand the work on through the command line:
//
//   1. the old program (updateCheck) compares the MD5 text the operator
//      publishes with its own, downloads the newer build into the
//      per-application folder as "<appName>[<md5>]", verifies it and starts it
//      with "/copy <old program>" once it passes the publisher check;
//   2. the new file (copyStep) writes itself over the old program through the
//      replacing writer and starts the old program's path with
//      "/delete <downloaded file>";
//   3. the updated program (deleteStep) deletes the downloaded file and carries
//      on as the launcher.
//
// Every failure carries on with the program the player has; only the log
// tells. Each step may set quitState to 2, which ends the program after
// start-up. The script selects the step (copyTo, deleteFile); the entry point
// calls it once the working folder has been chosen. User-interface thread only.
#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

// Slot of the start-up progress window, which start-up shows and the
// self-update drives.
constexpr uint32_t kProgressWindow = 6;

// Role 0: the report to reportUrl and the update check. Only when the
// progress window (slot 6) exists.
void updateCheck();
// Role 1: running as the downloaded file, copy over the old program at path.
void copyStep(Text path);
// Role 2: running as the updated program, delete the downloaded file at path.
void deleteStep(Text path);

// The downloaded program's path: "<profile>/nivra/<appName>/<appName>[<md5>]".
String downloadedProgramPath(Text profile, Text appName, Text md5);
// Whether path names a downloaded program of appName in profile's
// per-application folder: the only files the update starts and deletes as
// such.
bool isDownloadedProgram(Text path, Text profile, Text appName);
// A path as the script hands it from the command line, without the double
// quotes the command line puts around a path with blanks.
String unquotedPath(Text path);
// The command line that starts the updated program: path, one blank,
// passArgs, " /delete " and the downloaded program (an empty passArgs leaves
// the double blank; the quoting rules split it the same way).
String deleteCommandLine(Text path, Text passArgs, Text downloaded);

}  // namespace Nivra
