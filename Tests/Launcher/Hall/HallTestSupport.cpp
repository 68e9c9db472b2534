#include "HallTestSupport.h"

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "Common/Log.h"
#include "DemoSigning.h"
#include "Common/Utf8Text.h"
#include "Platform/Ui/MessageQueue.h"

extern char** environ;

namespace HallTest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::mutex gLogMutex;
std::vector<std::string> gLog;

void Capture(Nivra::Text text) {
  std::lock_guard<std::mutex> guard(gLogMutex);
  gLog.push_back(Nivra::ToUtf8(text));
}

uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + i]);
  return value;
}

void PutU32(std::string& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(char(value >> (8 * i)));
}

}  // namespace

PrivateFolder::PrivateFolder() {
  std::string pattern = (fs::temp_directory_path() / "nivra-hall-XXXXXX").string();
  mPath = ::mkdtemp(pattern.data());
  ::chmod(mPath.c_str(), 0700);
}

PrivateFolder::~PrivateFolder() {
  std::error_code ignored;
  fs::remove_all(mPath, ignored);
}

LogCapture::LogCapture() {
  {
    std::lock_guard<std::mutex> guard(gLogMutex);
    gLog.clear();
  }
  Nivra::SetDebugOutput(Capture);
}

LogCapture::~LogCapture() { Nivra::SetDebugOutput(nullptr); }

bool LogCapture::Has(const std::string& text) const {
  for (const std::string& line : Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard<std::mutex> guard(gLogMutex);
  return gLog;
}

HallProgram::HallProgram(const PrivateFolder& folder) : mSocket(folder / "hall.sock"), mRecordFile(folder / "hall.records") {
  ::setenv("NIVRA_DEMO_HALL_SOCKET", mSocket.c_str(), 1);
  std::vector<char*> argv{const_cast<char*>(NIVRA_DEMO_HALL), mSocket.data(), mRecordFile.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  EXPECT_EQ(::posix_spawn(&mPid, NIVRA_DEMO_HALL, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!fs::exists(mSocket) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(fs::exists(mSocket)) << "the demo hall program did not open " << mSocket;
}

HallProgram::~HallProgram() {
  if (mPid > 0) {
    ::kill(mPid, SIGTERM);
    int status = 0;
    ::waitpid(mPid, &status, 0);
  }
}

std::vector<HallRecord> HallProgram::Records(size_t count) const {
  std::vector<HallRecord> records;
  auto deadline = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    records.clear();
    std::ifstream in(mRecordFile, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string bytes = content.str();
    size_t at = 0;
    while (bytes.size() - at >= 12) {
      uint32_t size = U32At(bytes, at + 8);
      if (bytes.size() - at - 12 < size) break;
      records.push_back({U32At(bytes, at), U32At(bytes, at + 4), bytes.substr(at + 12, size)});
      at += 12 + size;
    }
    if (records.size() >= count || Clock::now() > deadline) return records;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string EncodeHallPacket(int32_t first, int32_t second, std::string name, std::string text) {
  if (name.size() > 63) name.resize(63);
  if (text.size() > 2047) text.resize(2047);
  uint32_t body = uint32_t(name.size() + text.size() + 12);
  std::string packet;
  PutU32(packet, 3);
  PutU32(packet, body);
  PutU32(packet, uint32_t(second));
  PutU32(packet, uint32_t(first));
  packet.push_back(char(name.size() & 0xFF));
  packet.push_back(char(name.size() >> 8));
  packet += name;
  packet.push_back(char(text.size() & 0xFF));
  packet.push_back(char(text.size() >> 8));
  packet += text;
  // What send is given runs past the text, over zero bytes.
  packet.resize(2 * body + 8, '\0');
  return packet;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

namespace {

// The trust settings are read once per process: programs signed with the
// demo key (the demo hall installer, the demo game) are genuine, and no
// digest is accepted.
class DemoKeyTrusted : public testing::Environment {
 public:
  void SetUp() override {
    ::setenv("NIVRA_SIGNATURE_TRUST_FILE", NIVRA_DEMO_TRUST_FILE, 1);
    ::setenv("NIVRA_PUBLISHER_NAME_1", NIVRA_DEMO_PUBLISHER, 1);
  }
};

[[maybe_unused]] testing::Environment* const gTrust = testing::AddGlobalTestEnvironment(new DemoKeyTrusted);

}  // namespace

bool PumpUntil(const std::function<bool()>& done) {
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    Nivra::DispatchPendingMessages();
    Nivra::WaitForMessages(20);
  }
  return true;
}

}  // namespace HallTest
