#include "DemoRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace NivraBench {

namespace fs = std::filesystem;

namespace {

// Starts a program with stdout and stderr to `output` (a descriptor, or -1
// for /dev/null) and the current directory `folder` (empty: unchanged). The
// child asks for SIGTERM when the benchmark dies, so nothing outlives it.
pid_t Spawn(const std::vector<std::string>& argv, int output, const fs::path& folder = {}) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    int out = output >= 0 ? output : ::open("/dev/null", O_WRONLY);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Sends SIGTERM and waits up to `graceMs`, then SIGKILL.
int Stop(pid_t pid, int graceMs) {
  ::kill(pid, SIGTERM);
  for (int waited = 0; waited < graceMs; waited += 10) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);
  return WaitExit(pid);
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out.flush());
}

}  // namespace

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

bool RunProgram(const std::vector<std::string>& argv) {
  pid_t pid = Spawn(argv, -1);
  return pid > 0 && WaitExit(pid) == 0;
}

ThreadTimes ProcessThreadTimes(pid_t pid) {
  ThreadTimes times;
  std::error_code error;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    double run = 0, wait = 0;
    if (in >> run >> wait) {
      times.runMs += run / 1e6;
      times.waitMs += wait / 1e6;
    }
  }
  return times;
}

// --- TimedLines ---

void TimedLines::Add(const std::string& line) {
  Clock::time_point now = Clock::now();
  {
    std::lock_guard<std::mutex> lock(mLock);
    mLines.emplace_back(now, line);
  }
  mAdded.notify_all();
}

std::optional<Clock::time_point> TimedLines::WaitFor(const std::string& text, size_t from, Clock::duration limit,
                                                     size_t* index) {
  std::unique_lock<std::mutex> lock(mLock);
  Clock::time_point end = Clock::now() + limit;
  size_t next = from;
  do {
    for (; next < mLines.size(); ++next)
      if (mLines[next].second.find(text) != std::string::npos) {
        if (index) *index = next;
        return mLines[next].first;
      }
  } while (mAdded.wait_until(lock, end) != std::cv_status::timeout || next < mLines.size());
  return std::nullopt;
}

size_t TimedLines::Count() {
  std::lock_guard<std::mutex> lock(mLock);
  return mLines.size();
}

std::string TimedLines::Text() {
  std::lock_guard<std::mutex> lock(mLock);
  std::string text;
  for (const auto& line : mLines) text += line.second + "\n";
  return text;
}

// --- RootWatch ---

RootWatch::RootWatch() {
  mDisplay = XOpenDisplay(nullptr);
  if (mDisplay == nullptr) return;
  XSelectInput(mDisplay, DefaultRootWindow(mDisplay), SubstructureNotifyMask);
  XSync(mDisplay, False);
}

RootWatch::~RootWatch() {
  if (mDisplay) XCloseDisplay(mDisplay);
}

std::vector<std::pair<TopLevel, Clock::time_point>> RootWatch::Poll(Clock::duration wait) {
  std::vector<std::pair<TopLevel, Clock::time_point>> mapped;
  if (!XPending(mDisplay)) {
    pollfd connection{ConnectionNumber(mDisplay), POLLIN, 0};
    ::poll(&connection, 1, int(std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(wait).count())));
  }
  while (XPending(mDisplay)) {
    XEvent event;
    XNextEvent(mDisplay, &event);
    Clock::time_point now = Clock::now();
    switch (event.type) {
      case CreateNotify: {
        const XCreateWindowEvent& e = event.xcreatewindow;
        if (!mFirstCreated) mFirstCreated = now;
        mWindows[e.window] = {e.window, e.x, e.y, e.width, e.height, false};
        break;
      }
      case ConfigureNotify: {
        const XConfigureEvent& e = event.xconfigure;
        TopLevel& window = mWindows[e.window];
        window = {e.window, e.x, e.y, e.width, e.height, window.mapped};
        break;
      }
      case MapNotify: {
        TopLevel& window = mWindows[event.xmap.window];
        window.id = event.xmap.window;
        window.mapped = true;
        mapped.emplace_back(window, now);
        break;
      }
      case UnmapNotify:
        mWindows[event.xunmap.window].mapped = false;
        break;
      case DestroyNotify:
        mWindows.erase(event.xdestroywindow.window);
        break;
      default:
        break;
    }
  }
  return mapped;
}

double RootWatch::RowShare(const TopLevel& window, unsigned colour) {
  Screen* screen = DefaultScreenOfDisplay(mDisplay);
  // The part of the row on the screen (a maximised window's frame lies outside it).
  int left = std::max(window.x, 0), right = std::min(window.x + window.width, WidthOfScreen(screen));
  int y = window.y + window.height / 2;
  if (right <= left || y < 0 || y >= HeightOfScreen(screen)) return -1;
  // A window that went meanwhile makes the request fail; that is no error here.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XImage* image = XGetImage(mDisplay, DefaultRootWindow(mDisplay), left, y, unsigned(right - left), 1, AllPlanes,
                            ZPixmap);
  XSetErrorHandler(previous);
  if (image == nullptr) return -1;
  int same = 0;
  for (int x = 0; x < right - left; ++x) same += (XGetPixel(image, x, 0) & 0xFFFFFF) == colour;
  XDestroyImage(image);
  return double(same) / double(right - left);
}

// --- DemoRun ---

DemoRun::DemoRun(const fs::path& module) {
  mFolder = fs::temp_directory_path() / ("nivra-demo-bench-" + std::to_string(::getpid()));
  fs::remove_all(mFolder);
  fs::create_directories(mFolder);
  mDisplay = std::make_unique<Nivra::TestSupport::XvfbServer>(1920, 1080);
  if (!mDisplay->ok()) {
    mError = "no X server: " + mDisplay->error();
    return;
  }
  if (!StartSite(module) || !DressLauncher()) return;
  MakeHome();
}

DemoRun::~DemoRun() {
  if (mSite > 0) Stop(mSite, 5000);
  if (mSiteReader.joinable()) mSiteReader.join();
  if (mSiteOutput >= 0) ::close(mSiteOutput);
  mDisplay.reset();
  fs::remove_all(mFolder);
}

// The site on a free port. Its first line is the port; every line after it
// is kept with the moment it came out of the pipe (the site flushes each).
bool DemoRun::StartSite(const fs::path& module) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    mError = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  mSite = Spawn({NIVRA_DEMO_SITE, "--module", module.string()}, out[1]);
  ::close(out[1]);
  mSiteOutput = out[0];
  mSiteReader = std::thread([this] {
    std::string pending;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(mSiteOutput, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
      if (n <= 0) continue;
      pending.append(buffer, size_t(n));
      for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
        mSiteLines.Add(pending.substr(0, end));
    }
  });
  size_t index = 0;
  if (mSite < 0 || !mSiteLines.WaitFor("", 0, std::chrono::seconds(10), &index)) {
    mError = "the demo site did not start";
    return false;
  }
  std::string first = mSiteLines.Text();
  mPort = std::atoi(first.c_str());
  if (mPort <= 0) mError = "the demo site said: " + first;
  return mPort > 0;
}

// The demo launcher with the reference configuration, stamped with the
// site's port, as its resource "launcher.lua".
bool DemoRun::DressLauncher() {
  std::string script = ReadText(fs::path(NIVRA_DEMO_SCRIPT_DIR) / "launcher.lua");
  for (size_t at; (at = script.find("@PORT@")) != std::string::npos;) script.replace(at, 6, std::to_string(mPort));
  fs::create_directories(mFolder / "bin");
  fs::copy_file(NIVRA_DEMO_LAUNCHER, mFolder / "bin/nivra", fs::copy_options::overwrite_existing);
  if (script.empty() || !WriteText(mFolder / "launcher.lua", script) ||
      !RunProgram({NIVRA_TOOL, "resources", "add", (mFolder / "bin/nivra").string(), "launcher.lua",
                   (mFolder / "launcher.lua").string()})) {
    mError = "cannot dress the demo launcher";
    return false;
  }
  return true;
}

// A home of the run's own, as run.sh makes it; the launchers started later
// inherit these settings.
void DemoRun::MakeHome() {
  fs::path home = mFolder / "home";
  fs::create_directories(home / "Desktop");
  fs::create_directories(gameFolder());
  WriteText(gameFolder() / "mc.cfg", "mclog\n");
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  ::setenv("XDG_DESKTOP_DIR", (home / "Desktop").c_str(), 1);
  ::setenv("NIVRA_DEMO_GAME_LOG", (mFolder / "game.log").c_str(), 1);
  // The demo module is signed with the demo key; this run trusts it.
  ::setenv("NIVRA_SIGNATURE_TRUST_FILE", NIVRA_DEMO_TRUST_FILE, 1);
  ::setenv("NIVRA_PUBLISHER_NAME_1", NIVRA_DEMO_PUBLISHER, 1);
}

pid_t DemoRun::StartLauncher(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{(mFolder / "bin/nivra").string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return StartProgram(argv);
}

pid_t DemoRun::StartProgram(const std::vector<std::string>& argv) {
  int out = ::open((mFolder / "launcher.out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  pid_t pid = Spawn(argv, out, mFolder);
  if (out >= 0) ::close(out);
  return pid;
}

int DemoRun::StopLauncher(pid_t pid) { return Stop(pid, 15000); }

// --- GameWatch ---

GameWatch::GameWatch(const fs::path& gameLog, const fs::path& gameFolder) : mLog(gameLog) {
  mNotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (::pipe2(mWake, O_CLOEXEC) != 0 || mNotify < 0) return;
  ::inotify_add_watch(mNotify, gameLog.parent_path().c_str(), IN_MODIFY | IN_CREATE);
  mFolderWatch = ::inotify_add_watch(mNotify, gameFolder.c_str(), IN_CREATE | IN_MOVED_TO);
  mThread = std::thread([this] { Run(); });
}

GameWatch::~GameWatch() {
  if (mThread.joinable()) {
    [[maybe_unused]] ssize_t written = ::write(mWake[1], "x", 1);
    mThread.join();
  }
  for (int fd : {mNotify, mWake[0], mWake[1]})
    if (fd >= 0) ::close(fd);
}

void GameWatch::Run() {
  const std::string logName = mLog.filename().string();
  for (;;) {
    pollfd fds[2] = {{mNotify, POLLIN, 0}, {mWake[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    alignas(inotify_event) char buffer[4096];
    ssize_t n = ::read(mNotify, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      std::string name = event->len ? event->name : "";
      if (event->wd == mFolderWatch)
        mLines.Add(((event->mask & IN_MOVED_TO) ? "renamed " : "created ") + name);
      else if (name == logName)
        ReadLog();
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  }
}

void GameWatch::ReadLog() {
  std::ifstream in(mLog, std::ios::binary);
  in.seekg(std::streamoff(mLogOffset));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  mLogOffset += text.size();
  mPartial += text;
  for (size_t end; (end = mPartial.find('\n')) != std::string::npos; mPartial.erase(0, end + 1))
    mLines.Add("game " + mPartial.substr(0, end));
}

}  // namespace NivraBench
