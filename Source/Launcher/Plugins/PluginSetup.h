#pragma once
// The operator's plugin setup program "nivrasetup.exe" and the offer to run
// it when the player quits while a plugin is missing.
//
//   1. Once a game page has given its parameters (without an info query) and
//      after every info answer, downloadSetupProgram fetches the program in
//      the background into the launcher's main download slot, unless the
//      file is already in the working folder. The game tick's poll saves it
//      once the download has completed (Net/NetState.h); a download that
//      never completes is dropped at the end of the pass and never saved.
//   2. At shutdown, when the player chose to quit and a plugin check fails,
//      offerPluginSetup shows the offer (skinned window 4) and pumps until
//      the next quit message.
//   3. The offer's button sends MSG_SETUPPLUGIN: runPluginSetup
//      (Flow/LauncherMessages.h) starts the setup program with "-s", or,
//      without a setup address, the running program itself with
//      "/regserver", and shows the notice (window 5). A failed start ends
//      the program.
//
// Nothing is elevated: the plugin folder and the registry keys are the
// user's own, and a program run as another user would install into that
// user's home instead. The downloaded program starts only through the
// publisher check (Shell/ProgramCheck.h). User-interface thread.
#include "Common/Types.h"

namespace Nivra {

// The setup program's file name in the working folder.
inline constexpr char16_t kPluginSetupProgram[] = u"nivrasetup.exe";
// The skinned-window slots of the offer and of the notice that setup runs.
constexpr uint32_t kPluginOfferSlot = 4;
constexpr uint32_t kPluginSetupNoticeSlot = 5;

// Starts the background download of url into "nivrasetup.exe". An empty url
// does nothing; an existing file is only logged ("[MC] Plugin file exists").
void downloadSetupProgram(Text url);

// Shutdown: shows the offer and pumps the launcher window's messages until
// the next quit message, when the player confirmed the quit, window 4 exists
// and a plugin check fails. A stop asked by the system shows nothing.
void offerPluginSetup();

}  // namespace Nivra
