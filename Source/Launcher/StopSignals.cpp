#include "Launcher/StopSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "Platform/Ui/Message.h"
#include "Platform/Ui/MessageQueue.h"

namespace Nivra {

namespace {

std::atomic<bool> gStopRequested{false};
std::atomic<bool> gWatcherEnding{false};
int gWakePipe[2] = {-1, -1};
std::thread gWatcher;

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

void OnStopSignal(int) {
  int savedErrno = errno;
  gStopRequested = true;
  char byte = 1;
  [[maybe_unused]] ssize_t written = write(gWakePipe[1], &byte, 1);
  errno = savedErrno;
}

void Watch(UiThreadId uiThread) {
  pollfd wake{gWakePipe[0], POLLIN, 0};
  while (!gWatcherEnding) {
    if (poll(&wake, 1, 250) > 0) {
      char bytes[16];
      [[maybe_unused]] ssize_t drained = read(gWakePipe[0], bytes, sizeof bytes);
    }
    // Until the program ends: a pump that starts after the first quit
    // message (the rest of the pass, the shutdown's own pump) ends as well.
    if (gStopRequested) PostThreadMessage(uiThread, WM_QUIT, 0, 0);
  }
}

}  // namespace

void WatchStopSignals() {
  if (gWatcher.joinable() || pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  gWatcher = std::thread(Watch, CurrentUiThreadId());
  struct sigaction action{};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void StopWatchingSignals() {
  gWatcherEnding = true;
  if (gWatcher.joinable()) gWatcher.join();
}

bool StopRequested() { return gStopRequested; }

}  // namespace Nivra
