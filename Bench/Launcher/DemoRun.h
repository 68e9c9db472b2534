#pragma once
// The demo as scripts/run.sh sets it up, for the benchmarks that time the
// real launcher program from outside: a private Xvfb (1920 x 1080, no window
// manager), the demo site as its own process, the demo launcher dressed with
// the reference configuration stamped with the site's port, and a home folder
// of the run's own (HOME and the XDG folders, mc.cfg with "mclog" in the
// working folder, the served module trusted by its digest).
//
// Moments are steady-clock times taken by the benchmark itself when it sees
// them: the site's request lines as they come out of its pipe, files appearing
// in the game folder and the demo game's log lines (inotify), and windows and
// pixels on the X server (an X connection of the benchmark's own).
#include <sys/types.h>

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DemoSigning.h"
#include "XvfbServer.h"

namespace NivraBench {

using Clock = std::chrono::steady_clock;

// Lines of text with the time each was seen, appended by one thread and
// waited for by another.
class TimedLines {
 public:
  void Add(const std::string& line);
  // The first line from `from` on that contains `text`, waiting up to
  // `limit`; its index goes to *index when given.
  std::optional<Clock::time_point> WaitFor(const std::string& text, size_t from, Clock::duration limit,
                                           size_t* index = nullptr);
  size_t Count();
  std::string Text();

 private:
  std::mutex mLock;
  std::condition_variable mAdded;
  std::vector<std::pair<Clock::time_point, std::string>> mLines;
};

// A top-level window as the X server reported it through the root window's
// substructure events.
struct TopLevel {
  Window id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool mapped = false;
};

// The benchmark's own X connection, watching the root window's children.
class RootWatch {
 public:
  RootWatch();
  ~RootWatch();
  bool ok() const { return mDisplay != nullptr; }
  // Handles the events that are due, waiting up to `wait` for the first.
  // Returns the windows mapped during this call with the time each was seen.
  std::vector<std::pair<TopLevel, Clock::time_point>> Poll(Clock::duration wait);
  const std::map<Window, TopLevel>& windows() const { return mWindows; }
  // When the first top-level window was made since this watch began.
  std::optional<Clock::time_point> firstCreated() const { return mFirstCreated; }
  // The share of pixels of one row of a window (its middle row) that have
  // the colour 0xRRGGBB; -1 when the row cannot be read.
  double RowShare(const TopLevel& window, unsigned colour);

 private:
  Display* mDisplay = nullptr;
  std::map<Window, TopLevel> mWindows;
  std::optional<Clock::time_point> mFirstCreated;
};

class DemoRun {
 public:
  // `module` is the loader module the site serves (and the run trusts).
  explicit DemoRun(const std::filesystem::path& module);
  ~DemoRun();
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;

  bool ok() const { return mError.empty(); }
  const std::string& error() const { return mError; }
  int port() const { return mPort; }
  const std::filesystem::path& folder() const { return mFolder; }
  // The working and game folder the reference configuration chooses.
  std::filesystem::path gameFolder() const { return mFolder / "home/nivra/vurn"; }
  TimedLines& siteLines() { return mSiteLines; }

  // Starts the launcher with these arguments in the demo folder; its output
  // goes to launcher.out there. Returns its process id, -1 on failure.
  pid_t StartLauncher(const std::vector<std::string>& arguments);
  // Starts another program the same way (its output to launcher.out too).
  pid_t StartProgram(const std::vector<std::string>& argv);
  // Ends the launcher as a session's end does (SIGTERM: a confirmed quit,
  // normal shutdown), by force after 15 s. Returns its exit status.
  int StopLauncher(pid_t pid);

 private:
  bool StartSite(const std::filesystem::path& module);
  bool DressLauncher();
  void MakeHome();

  std::string mError;
  std::filesystem::path mFolder;
  std::unique_ptr<Nivra::TestSupport::XvfbServer> mDisplay;
  pid_t mSite = -1;
  int mSiteOutput = -1;
  std::thread mSiteReader;
  TimedLines mSiteLines;
  int mPort = 0;
};

// The demo game's log and the game folder's files, as they change: "game
// LINE" for each line of the game's log ("game create", "game frame", ...),
// "created NAME" for a file made in the game folder and "renamed NAME" for
// one renamed into it.
class GameWatch {
 public:
  GameWatch(const std::filesystem::path& gameLog, const std::filesystem::path& gameFolder);
  ~GameWatch();
  TimedLines& lines() { return mLines; }

 private:
  void Run();
  void ReadLog();

  std::filesystem::path mLog;
  int mNotify = -1;
  int mFolderWatch = -1;
  int mWake[2] = {-1, -1};
  size_t mLogOffset = 0;
  std::string mPartial;
  TimedLines mLines;
  std::thread mThread;
};

// The time a process's live threads have run on a core, and the time they
// have waited for one while ready to run (/proc/PID/task/*/schedstat).
struct ThreadTimes {
  double runMs = 0, waitMs = 0;
};
ThreadTimes ProcessThreadTimes(pid_t pid);

// Runs a program and waits for it; true when it exited with 0.
bool RunProgram(const std::vector<std::string>& argv);

double Milliseconds(Clock::duration duration);

}  // namespace NivraBench
