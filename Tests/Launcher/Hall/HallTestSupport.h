#pragma once
// Shared pieces of the hall link tests: a private folder per test, the log
// lines the launcher wrote, the demo hall program as a child process with the
// records it received, and the test's own encoder of a hall packet.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace HallTest {

// A fresh folder of mode 0700, removed at the end.
class PrivateFolder {
 public:
  PrivateFolder();
  ~PrivateFolder();
  const std::string& Path() const { return mPath; }
  std::string operator/(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

// Captures the launcher's log lines from construction on (any thread).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  bool Has(const std::string& text) const;  // a line containing text
  std::vector<std::string> Lines() const;
};

// One record the demo hall program wrote: which client, start or send, bytes.
struct HallRecord {
  uint32_t connection = 0;
  uint32_t kind = 0;  // 1 start (the name), 2 send (the packet)
  std::string bytes;
};

// The demo hall program on a socket in folder; the demo hall library finds
// it through NIVRA_DEMO_HALL_SOCKET, which this sets.
class HallProgram {
 public:
  explicit HallProgram(const PrivateFolder& folder);
  ~HallProgram();  // SIGTERM, then wait
  // Waits (up to 10 s) until at least count records were written.
  std::vector<HallRecord> Records(size_t count) const;

 private:
  pid_t mPid = -1;
  std::string mSocket, mRecordFile;
};

// The packet the launcher must hand to send for message 1281, written from
// the layout: name and text are already in the ANSI code page.
std::string EncodeHallPacket(int32_t first, int32_t second, std::string name, std::string text);

// ASCII text as UTF-16.
inline std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string ReadBytes(const std::string& path);

// Pumps the calling thread's messages until done() or 10 s passed.
bool PumpUntil(const std::function<bool()>& done);

}  // namespace HallTest
