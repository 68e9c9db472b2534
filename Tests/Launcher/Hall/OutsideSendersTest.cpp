// Outside senders on the launcher's local socket: a hall message that ends at
// the demo hall program, the close notice, frames that are not frames, a
// sender of another user, and where the socket may live.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Common/AnsiCodePage.h"
#include "HallTestSupport.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Hall/HallClient.h"
#include "Launcher/Hall/OutsideSenders.h"
#include "Launcher/LauncherState.h"
#include "Launcher/LauncherWindows.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/MainWindow.h"

namespace HallTest {
namespace {

namespace fs = std::filesystem;
using namespace Nivra;

void PutU16(std::string& bytes, uint16_t value) {
  bytes.push_back(char(value));
  bytes.push_back(char(value >> 8));
}
void PutU32(std::string& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(char(value >> (8 * i)));
}

// A frame by the socket's layout, written here from the documentation.
std::string Frame(uint16_t message, const std::string& payload, uint16_t version = 1, const char* magic = "NVHS") {
  std::string frame(magic, 4);
  PutU16(frame, version);
  PutU16(frame, message);
  PutU32(frame, uint32_t(payload.size()));
  return frame + payload;
}

std::string HallPayload(int32_t first, int32_t second, const std::string& name, const std::string& text) {
  std::string payload;
  PutU32(payload, uint32_t(first));
  PutU32(payload, uint32_t(second));
  PutU16(payload, uint16_t(name.size()));
  payload += name;
  PutU16(payload, uint16_t(text.size()));
  return payload + text;
}

int Connect(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

// The answer bytes of one connection: each frame's status, then the end.
std::string Exchange(const std::string& path, const std::string& bytes) {
  int fd = Connect(path);
  if (fd < 0) return "no connection";
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  std::string answer;
  char buffer[64];
  for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, size_t(got));
  ::close(fd);
  return answer;
}

class OutsideSendersTest : public testing::Test {
 protected:
  void SetUp() override {
    SetAnsiCharset("936");
    mSocket = mFolder / "launcher.sock";
    ::setenv("NIVRA_HALL_SOCKET", mSocket.c_str(), 1);
    GetLauncherGlobals().quitState = kRunning;
  }
  void TearDown() override {
    stopOutsideSenders();
    if (mMain.hwnd) DestroyWindow(mMain.hwnd);
    mMain.hwnd = nullptr;
    GetLauncherState().mainWindow = nullptr;
    unloadHallLibrary();
    GetLauncherGlobals().quitState = kRunning;
    DispatchPendingMessages();
    SetAnsiCharset("");
  }
  // The launcher's main window with its real message handler.
  void MakeMainWindow() {
    ASSERT_TRUE(CreateMainWindow(&mMain, 10, 10, 320, 240, u"main", kMainCaption));
    mMain.messageFilter = mainWindowMessage;
    GetLauncherState().mainWindow = &mMain;
  }
  bool QuitWaiting() {
    Message message;
    return PeekMessage(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
  }

  PrivateFolder mFolder;
  std::string mSocket;
  MainWindow mMain;
  LogCapture mLog;
};

TEST_F(OutsideSendersTest, AHallMessageFromASenderReachesTheHallProgramAsItsPacket) {
  HallProgram hall(mFolder);
  ASSERT_TRUE(createMorvelClient(u"outside"));
  MakeMainWindow();
  ASSERT_TRUE(startOutsideSenders());
  struct stat info;
  ASSERT_EQ(::stat(mSocket.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // "大厅" in UTF-8 on the socket, in GBK in the packet.
  std::string frame = Frame(1281, HallPayload(11, 22, "\xE5\xA4\xA7\xE5\x8E\x85", "hello"));
  EXPECT_EQ(Exchange(mSocket, frame), std::string(1, '\0'));
  ASSERT_TRUE(PumpUntil([&] { return hall.Records(0).size() >= 2; }));
  std::vector<HallRecord> records = hall.Records(2);
  EXPECT_EQ(records[1].bytes, EncodeHallPacket(11, 22, "\xB4\xF3\xCC\xFC", "hello"));

  // Two frames on one connection, the second dropped for its zero value.
  std::string twice = Frame(1281, HallPayload(1, 2, "a", "b")) + Frame(1281, HallPayload(0, 2, "a", "b"));
  EXPECT_EQ(Exchange(mSocket, twice), std::string(2, '\0'));
  ASSERT_TRUE(PumpUntil([&] { return hall.Records(0).size() >= 3; }));
  for (int i = 0; i < 5; ++i) DispatchPendingMessages();
  EXPECT_EQ(hall.Records(0).size(), 3u);
}

TEST_F(OutsideSendersTest, ACloseNoticeEndsTheLauncher) {
  MakeMainWindow();
  ASSERT_TRUE(startOutsideSenders());
  EXPECT_EQ(Exchange(mSocket, Frame(1092, "")), std::string(1, '\0'));
  ASSERT_TRUE(PumpUntil([] { return GetLauncherGlobals().quitState == kQuitConfirmed; }));
  EXPECT_TRUE(mLog.Has("[MC] Notify to be closed"));
  EXPECT_TRUE(QuitWaiting());
}

TEST_F(OutsideSendersTest, WithoutAMainWindowAMessageIsDroppedAndLogged) {
  ASSERT_TRUE(startOutsideSenders());
  EXPECT_EQ(Exchange(mSocket, Frame(1092, "")), std::string(1, '\0'));
  ASSERT_TRUE(PumpUntil([&] { return mLog.Has("[MC] Outside message 1092 dropped: no main window"); }));
  EXPECT_EQ(GetLauncherGlobals().quitState, kRunning);
}

TEST_F(OutsideSendersTest, FramesThatAreNotFramesAreRefusedAndTheConnectionClosed) {
  MakeMainWindow();
  ASSERT_TRUE(startOutsideSenders());
  std::string tooLarge = Frame(1281, "").substr(0, 8);
  PutU32(tooLarge, 5000);
  struct Case {
    const char* what;
    std::string bytes;
    char status;
  } cases[] = {
      {"another magic", Frame(1092, "", 1, "XXXX"), 1},
      {"another version", Frame(1092, "", 2), 2},
      {"a message senders may not send", Frame(1086, ""), 1},
      {"a payload above the limit", tooLarge, 3},
      {"a close notice with a payload", Frame(1092, "x"), 1},
      {"a name longer than the payload", Frame(1281, HallPayload(1, 2, "abc", "d").substr(0, 12)), 1},
      {"a payload too short for its numbers", Frame(1281, "12345"), 1},
      {"bytes after the text", Frame(1281, HallPayload(1, 2, "a", "b") + "z"), 1},
      {"a name that is not UTF-8", Frame(1281, HallPayload(1, 2, "\xC0\xAF", "b")), 1},
      {"a text that is a lone surrogate", Frame(1281, HallPayload(1, 2, "a", "\xED\xA0\x80")), 1},
      // Whatever follows a refused frame is never read.
      {"a good frame after a bad one", Frame(1092, "", 9) + Frame(1092, ""), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Exchange(mSocket, c.bytes), std::string(1, c.status)) << c.what;
  // A sender that hangs up half way through a frame gets nothing back.
  EXPECT_EQ(Exchange(mSocket, Frame(1092, "").substr(0, 7)), "");
  DispatchPendingMessages();
  EXPECT_EQ(GetLauncherGlobals().quitState, kRunning);
  EXPECT_TRUE(mLog.Has("[MC] Outside sender frame refused"));

  // The listener still serves the next sender.
  EXPECT_EQ(Exchange(mSocket, Frame(1092, "")), std::string(1, '\0'));
  EXPECT_TRUE(PumpUntil([] { return GetLauncherGlobals().quitState == kQuitConfirmed; }));
}

TEST_F(OutsideSendersTest, ASenderThatStallsInAFrameIsCutOffAndTheNextIsServed) {
  MakeMainWindow();
  ASSERT_TRUE(startOutsideSenders());
  int stalled = Connect(mSocket);
  ASSERT_GE(stalled, 0);
  std::string part = Frame(1092, "").substr(0, 5);
  ::send(stalled, part.data(), part.size(), MSG_NOSIGNAL);
  // Queued behind the stalled sender, served once the listener gave up on it.
  int next = Connect(mSocket);
  std::string frame = Frame(1092, "");
  ::send(next, frame.data(), frame.size(), MSG_NOSIGNAL);
  EXPECT_TRUE(PumpUntil([] { return GetLauncherGlobals().quitState == kQuitConfirmed; }));
  char answer = 1;
  EXPECT_EQ(::recv(stalled, &answer, 1, 0), 0);  // closed without an answer
  EXPECT_EQ(::recv(next, &answer, 1, 0), 1);
  EXPECT_EQ(answer, 0);
  ::close(stalled);
  ::close(next);
}

TEST_F(OutsideSendersTest, OnlyTheLaunchersOwnUserMaySend) {
  EXPECT_TRUE(outsideSenderAllowed(::geteuid()));
  EXPECT_FALSE(outsideSenderAllowed(::geteuid() + 1));
  EXPECT_FALSE(outsideSenderAllowed(0) && ::geteuid() != 0);
  if (::geteuid() != 0) return;  // only root can be another user here

  MakeMainWindow();
  ASSERT_TRUE(startOutsideSenders());
  // Open the way to the socket, so that only the credential check stands.
  ::chmod(mFolder.Path().c_str(), 0711);
  ::chmod(mSocket.c_str(), 0666);
  std::string frame = Frame(1092, "");
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    int fd = Connect(mSocket);
    if (fd < 0) ::_exit(4);
    ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    char answer;
    ::_exit(::recv(fd, &answer, 1, 0) <= 0 ? 0 : 5);  // closed without an answer
  }
  int status = -1;
  ASSERT_TRUE(PumpUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(PumpUntil([&] { return mLog.Has("[MC] Outside sender of user 65534"); }));
  DispatchPendingMessages();
  EXPECT_EQ(GetLauncherGlobals().quitState, kRunning);
}

TEST_F(OutsideSendersTest, TheSocketLivesInAPrivateFolderAndIsNotTakenFromAnotherLauncher) {
  ::unsetenv("NIVRA_HALL_SOCKET");
  ::setenv("XDG_RUNTIME_DIR", mFolder.Path().c_str(), 1);
  EXPECT_EQ(outsideSenderSocketPath(), mFolder / "nivra-launcher.sock");
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(outsideSenderSocketPath(), "/tmp/nivra-" + std::to_string(::geteuid()) + "/nivra-launcher.sock");
  // A runtime folder that is not a full path is no place either: the socket
  // goes to the user's own folder under /tmp, which is made for it.
  ::setenv("XDG_RUNTIME_DIR", "relative/run", 1);
  const std::string fallback = outsideSenderSocketPath();
  EXPECT_EQ(fallback, "/tmp/nivra-" + std::to_string(::geteuid()) + "/nivra-launcher.sock");
  if (!fs::exists(fallback)) {  // another launcher of this user may hold it
    EXPECT_TRUE(startOutsideSenders());
    stopOutsideSenders();
  }
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("NIVRA_HALL_SOCKET", mSocket.c_str(), 1);

  // A folder others may enter is no place for it.
  ::chmod(mFolder.Path().c_str(), 0755);
  EXPECT_FALSE(startOutsideSenders());
  ::chmod(mFolder.Path().c_str(), 0700);

  // A launcher that answers keeps its socket; a dead one's file is replaced.
  int other = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, mSocket.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(other, 1), 0);
  EXPECT_FALSE(startOutsideSenders());
  EXPECT_TRUE(fs::exists(mSocket));
  ::close(other);
  EXPECT_TRUE(startOutsideSenders());
  MakeMainWindow();
  EXPECT_EQ(Exchange(mSocket, Frame(1092, "")), std::string(1, '\0'));
  stopOutsideSenders();
  EXPECT_FALSE(fs::exists(mSocket));
}

}  // namespace
}  // namespace HallTest
