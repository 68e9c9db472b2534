#pragma once
// The hall installer: when the configuration script named one (`download`,
// because the hall is not installed), the launcher of the operator's pages
// downloads it as "hall.exe" into the working folder after the script, and
// the skinned windows' pre-filter writes it and starts it once, on the first
// message it sees after the download completed. The program starts only
// through the publisher check; a refused file is logged, deleted and never
// started. User-interface thread only.
#include "Common/String.h"

namespace Nivra {

constexpr const char16_t* kHallInstallerFile = u"hall.exe";

// Start-up: downloads `hallUrl` as "hall.exe" when the launcher shows the
// operator's pages (mcType 1) and an address was named; otherwise nothing.
void startHallDownloadForMode();

// Deletes fileName (relative to the current folder), then starts an
// asynchronous download of url into the hall slot, to be saved as fileName.
// An empty url does nothing.
void startHallDownload(Text url, Text fileName);

// Once the hall download has completed: saves it, clears `hallUrl` and starts
// the checked "hall.exe" with `hallArgs` in the current folder, without
// waiting. Otherwise nothing.
void runHallInstaller();

}  // namespace Nivra
