#include "Platform/LogFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Common/EngineCore.h"
#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"
#include "Common/Types.h"
#include "Platform/Directories.h"
#include "Platform/File.h"
#include "Platform/ProcessInfo.h"

namespace Nivra {

static_assert(std::endian::native == std::endian::little,
              "log text is written as it lies in memory, which must be little-endian");

namespace {

void* HandleToSinkData(int fd) { return reinterpret_cast<void*>(intptr_t(fd)); }
int SinkDataToHandle(void* data) { return int(reinterpret_cast<intptr_t>(data)); }

bool IsFileSinkHandle(LogSink sink, void* data) {
  return sink == FileSink && data != nullptr && SinkDataToHandle(data) >= 0;
}

// Creates a log file with its byte order mark; returns the descriptor or -1.
// The descriptor never is 0, so it cannot be mistaken for a null sink handle.
int CreateLogFile(Text path) {
  File file;
  static const uint8_t kByteOrderMark[2] = {0xFF, 0xFE};
  if (!file.Create(path) || !file.Write(kByteOrderMark, sizeof(kByteOrderMark))) return -1;
  int fd = file.Detach();
  if (fd < 3) {  // keep clear of the standard streams' numbers
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    fd = moved;
  }
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND);
  return fd;
}

void CloseLogFiles() {
  EngineCore& core = *gEngineCore;
  int trace = IsFileSinkHandle(core.messageSink, core.messageSinkData) ? SinkDataToHandle(core.messageSinkData) : -1;
  int error = IsFileSinkHandle(core.errorSink, core.errorSinkData) ? SinkDataToHandle(core.errorSinkData) : -1;
  // The channels fall back to the debug output, so a later line never goes to
  // a closed (and perhaps reused) descriptor.
  if (trace >= 0) {
    core.messageSink = nullptr;
    core.messageSinkData = nullptr;
    ::close(trace);
  }
  if (error >= 0) {
    core.errorSink = nullptr;
    core.errorSinkData = nullptr;
    if (error != trace) ::close(error);
  }
}

// Opens one channel's file; on success the previous file of the channel (if
// it had one) is closed and the channel is pointed at the new file.
void OpenChannel(Text path, LogSink& sink, void*& sinkData) {
  int fd = CreateLogFile(path);
  if (fd < 0) return;
  if (IsFileSinkHandle(sink, sinkData)) ::close(SinkDataToHandle(sinkData));
  sink = FileSink;
  sinkData = HandleToSinkData(fd);
}

}  // namespace

int FileSink(Text text, void* userData, int newline) {
  if (userData == nullptr) return 0;
  int fd = SinkDataToHandle(userData);
  if (fd < 0) return 0;
  size_t textBytes = size_t(TextLength(text)) * 2;
  size_t total = textBytes + (newline ? 4 : 0);
  if (total == 0) return 1;
  // One buffer, one write: a line is never split between threads. Formatted
  // log lines fit the stack buffer; longer texts take a heap buffer.
  uint8_t local[kFormatBufferLength * 2 + 4];
  std::vector<uint8_t> large;
  uint8_t* bytes = local;
  if (total > sizeof(local)) {
    large.resize(total);
    bytes = large.data();
  }
  if (textBytes > 0) std::memcpy(bytes, text, textBytes);
  if (newline) {
    static const uint8_t kLineEnd[4] = {'\r', 0, '\n', 0};
    std::memcpy(bytes + textBytes, kLineEnd, sizeof(kLineEnd));
  }
  ssize_t written;
  do {
    written = ::write(fd, bytes, total);
  } while (written < 0 && errno == EINTR);
  return written == ssize_t(total) ? 1 : 0;
}

void OpenLogFiles(Text tag) {
  String directory = GetCurrentDirectory();
  String program = GetProgramName();
  Text separator = TextLength(tag) > 0 ? u"-" : u"";
  Text safeTag = tag ? tag : u"";
  String tracePath = Format(u"%ls\\%ls-%ls%ls[Trace].log", directory.Buffer(), program.Buffer(), safeTag, separator);
  String errorPath = Format(u"%ls\\%ls-%ls%ls[Error].log", directory.Buffer(), program.Buffer(), safeTag, separator);

  EngineCore& core = *gEngineCore;
  OpenChannel(tracePath, core.messageSink, core.messageSinkData);
  OpenChannel(errorPath, core.errorSink, core.errorSinkData);
  core.closeLogs = CloseLogFiles;
}

}  // namespace Nivra
