#pragma once
// Stop requests from the system: SIGTERM (the session ends, a service
// manager or an operator stops the program), SIGINT and SIGHUP. The signal
// handler only records the request and wakes a watcher thread through a
// pipe; the watcher posts a quit message to the user-interface thread, again
// every quarter second, so whichever pump runs ends. The main loop then
// treats it as a confirmed quit and the normal shutdown runs.
namespace Nivra {

// Installs the handler and starts the watcher, which posts to the calling
// thread. Call on the user-interface thread before the launcher runs.
void WatchStopSignals();
// Ends the watcher (before the program returns from main).
void StopWatchingSignals();
// A stop signal arrived.
bool StopRequested();

}  // namespace Nivra
