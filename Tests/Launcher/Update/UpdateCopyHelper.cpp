// The copy step of the self-update in a small program of its own, which the
// copy test places under a downloaded build's name so that it copies itself
// over the old program.
//
//   update_copy_helper TARGET FAIL_AT   run the copy step on TARGET; with
//                                       FAIL_AT > 0 the write numbered FAIL_AT
//                                       and every later one fail (half
//                                       written), and the program is killed
//                                       the moment that write has been tried
//                                       (exit code 3)
//   update_copy_helper /delete ...      what the copy starts afterwards: ends
//
// Exit code 0 when the copy step replaced the target and started it, 1 when
// it left the target.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Common/Utf8Text.h"
#include "Launcher/LauncherState.h"
#include "Launcher/Update/SelfUpdate.h"
#include "Platform/File.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "/delete") == 0) return 0;
  if (argc < 3) return 2;
  const int64_t failAt = std::atoll(argv[2]);
  Nivra::GetLauncherState().appName = u"vurn";
  if (failAt > 0) {
    Nivra::SetWriteFault(failAt, true);
    std::thread([failAt] {
      while (Nivra::GetWriteCount() < failAt) std::this_thread::sleep_for(std::chrono::microseconds(100));
      _exit(3);
    }).detach();
  }
  Nivra::copyStep(Nivra::FromUtf8(argv[1]));
  return Nivra::GetLauncherGlobals().quitState == Nivra::kQuitForRestart ? 0 : 1;
}
