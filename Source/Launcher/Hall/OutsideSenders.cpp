#include "Launcher/Hall/OutsideSenders.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "Common/Log.h"
#include "Common/Settings.h"
#include "Common/Utf8Text.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MessageSupport.h"
#include "Launcher/Game/NivraGameHost.h"
#include "Launcher/Hall/OutsideSenderFrame.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"

namespace Nivra {

namespace {

constexpr const char* kSocketName = "nivra-launcher.sock";
constexpr const char16_t* kWindowClass = u"NivraOutsideSenders";
// Posted by the listener to the launcher's own hidden window: messages wait.
constexpr uint32_t WM_OUTSIDE_WAITING = WM_USER + 1;
// A sender gets this long for each part of a frame before it is cut off.
constexpr int kReadTimeoutMs = 2000;
// Messages not yet taken by the user-interface thread; more are refused.
constexpr size_t kPendingLimit = 256;

struct Listener {
  int socket = -1;
  int wake[2] = {-1, -1};
  std::thread thread;
  std::string path;
  WindowHandle window = nullptr;
  std::mutex mutex;
  std::deque<OutsideMessage> pending;
};

Listener gListener;

// The folder must be a real folder of this user that no one else may enter.
bool PrivateFolder(const std::string& folder) {
  struct stat info;
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 077) == 0;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The place for the socket, its private folder made when it is the fallback.
// The user's own folder for the socket when the session has no runtime folder.
std::string FallbackSocketFolder() { return "/tmp/nivra-" + std::to_string(::geteuid()); }

std::string SocketPlace() {
  std::string path = outsideSenderSocketPath();
  if (path.empty()) return path;
  std::string folder = FolderOf(path);
  if (folder == FallbackSocketFolder()) ::mkdir(folder.c_str(), 0700);
  return PrivateFolder(folder) ? path : std::string();
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size());
  return true;
}

// Another launcher answers on the path: it keeps it. A socket file that no
// one answers on is left from a launcher that ended without removing it.
bool TakenByAnotherLauncher(const sockaddr_un& address) {
  int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  bool answered = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  if (!answered) {
    struct stat info;
    if (::lstat(address.sun_path, &info) == 0 && S_ISSOCK(info.st_mode)) ::unlink(address.sun_path);
  }
  return answered;
}

int OpenSocket(const std::string& path) {
  sockaddr_un address;
  if (!FillAddress(path, &address) || TakenByAnotherLauncher(address)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
      ::listen(fd, 8) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Waits until fd is readable; false on the stop request or the time-out.
bool WaitReadable(int fd, int timeoutMs) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {gListener.wake[0], POLLIN, 0}};
  for (;;) {
    int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 && fds[1].revents == 0 && fds[0].revents != 0;
  }
}

enum class ReadResult { kDone, kEnd, kFailed };

// Reads exactly size bytes. kEnd: the peer closed before the first byte.
ReadResult ReadExactly(int fd, uint8_t* into, size_t size) {
  size_t done = 0;
  while (done < size) {
    if (!WaitReadable(fd, kReadTimeoutMs)) return ReadResult::kFailed;
    ssize_t got = ::recv(fd, into + done, size - done, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return got == 0 && done == 0 ? ReadResult::kEnd : ReadResult::kFailed;
    done += size_t(got);
  }
  return ReadResult::kDone;
}

void Answer(int fd, uint8_t status) { [[maybe_unused]] ssize_t sent = ::send(fd, &status, 1, MSG_NOSIGNAL); }

bool Queue(OutsideMessage&& message) {
  {
    std::lock_guard<std::mutex> guard(gListener.mutex);
    if (gListener.pending.size() >= kPendingLimit) return false;
    gListener.pending.push_back(std::move(message));
  }
  // The post wakes the user-interface thread wherever it waits.
  PostMessage(gListener.window, WM_OUTSIDE_WAITING, 0, 0);
  return true;
}

// Frames until the sender closes, stalls, or writes something that is not one.
void Serve(int fd) {
  for (;;) {
    uint8_t header[kOutsideHeaderBytes];
    if (ReadExactly(fd, header, sizeof header) != ReadResult::kDone) return;
    OutsideHeader fields;
    OutsideFrameStatus status = decodeOutsideHeader(header, &fields);
    if (status != kFrameAccepted) {
      PrintMessage(u"[MC] Outside sender frame refused (%d)", int32_t(status));
      Answer(fd, status);
      return;
    }
    uint8_t payload[kOutsidePayloadLimit];
    if (fields.payloadBytes > 0 && ReadExactly(fd, payload, fields.payloadBytes) != ReadResult::kDone) return;
    OutsideMessage message;
    status = decodeOutsidePayload(fields, payload, &message);
    if (status != kFrameAccepted) {
      PrintMessage(u"[MC] Outside sender frame refused (%d)", int32_t(status));
      Answer(fd, status);
      return;
    }
    Answer(fd, Queue(std::move(message)) ? kFrameAccepted : kFrameBusy);
  }
}

void Listen() {
  for (;;) {
    if (!WaitReadable(gListener.socket, -1)) return;
    int fd = ::accept4(gListener.socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || !outsideSenderAllowed(peer.uid)) {
      PrintMessage(u"[MC] Outside sender of user %d (process %d) refused", int32_t(peer.uid), int32_t(peer.pid));
      ::close(fd);
      continue;
    }
    Serve(fd);
    ::close(fd);
  }
}

// On the user-interface thread: each waiting message goes to the main window.
void Deliver(const OutsideMessage& message) {
  WindowHandle main = MainHandle();
  if (main == nullptr || !IsWindow(main)) {
    PrintMessage(u"[MC] Outside message %d dropped: no main window", int32_t(message.message));
    return;
  }
  if (message.message == WM_CLOSE_NOTICE) {
    SendMessage(main, WM_CLOSE_NOTICE, 0, 0);
    return;
  }
  String name = FromUtf8(message.name), text = FromUtf8(message.text);
  NivraHallMessage record{message.first, message.second, name.Buffer(), text.Buffer()};
  SendMessage(main, WM_HALL_MESSAGE, WParam(&record), 0);
}

LResult OutsideWindowProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  if (message != WM_OUTSIDE_WAITING) return DefWindowProc(window, message, wParam, lParam);
  std::deque<OutsideMessage> waiting;
  {
    std::lock_guard<std::mutex> guard(gListener.mutex);
    waiting.swap(gListener.pending);
  }
  for (const OutsideMessage& outside : waiting) Deliver(outside);
  return 0;
}

WindowHandle CreateOutsideWindow() {
  WindowClass windowClass;
  if (!GetClassInfo(kWindowClass, &windowClass)) {
    windowClass.procedure = OutsideWindowProcedure;
    windowClass.name = kWindowClass;
    RegisterClass(windowClass);
  }
  // Never shown: it only receives the listener's posts on this thread.
  return CreateWindowEx(0, kWindowClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr);
}

void CloseAll() {
  for (int* fd : {&gListener.socket, &gListener.wake[0], &gListener.wake[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace

std::string outsideSenderSocketPath() {
  std::string configured = GetSetting("HALL_SOCKET");
  if (!configured.empty()) return configured;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/" + kSocketName;
  return FallbackSocketFolder() + "/" + kSocketName;
}

bool outsideSenderAllowed(uid_t peer) { return peer == ::geteuid(); }

bool startOutsideSenders() {
  if (gListener.thread.joinable()) return true;
  std::string path = SocketPlace();
  int fd = path.empty() ? -1 : OpenSocket(path);
  if (fd < 0) {
    PrintMessage(u"[MC] No socket for outside senders at %hs", path.c_str());
    return false;
  }
  gListener.socket = fd;
  gListener.path = path;
  if (::pipe2(gListener.wake, O_CLOEXEC | O_NONBLOCK) != 0 || (gListener.window = CreateOutsideWindow()) == nullptr) {
    stopOutsideSenders();
    return false;
  }
  gListener.thread = std::thread(Listen);
  PrintMessage(u"[MC] Outside senders reach the launcher at %hs", path.c_str());
  return true;
}

void stopOutsideSenders() {
  if (gListener.thread.joinable()) {
    char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(gListener.wake[1], &byte, 1);
    gListener.thread.join();
  }
  if (!gListener.path.empty()) ::unlink(gListener.path.c_str());
  gListener.path.clear();
  CloseAll();
  if (gListener.window != nullptr) DestroyWindow(gListener.window);
  gListener.window = nullptr;
  std::lock_guard<std::mutex> guard(gListener.mutex);
  gListener.pending.clear();
}

}  // namespace Nivra
