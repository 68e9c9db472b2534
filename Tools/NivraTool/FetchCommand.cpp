// nivra-tool fetch [--timeout SECONDS] URL OUT
//
// Downloads URL into OUT through the download service: an asynchronous task
// that retries every second and resumes after the bytes it already has. The
// body is written to "OUT.part" as it arrives, and becomes OUT once complete.
//
// A fetch that ends early (Ctrl-C, or --timeout seconds without a byte) keeps
// "OUT.part" and writes "OUT.part.meta" beside it: the address and the
// validator (ETag or Last-Modified) of the file the bytes came from. The next
// fetch of the same address into OUT resumes after those bytes with If-Range,
// and starts over when the server's file has changed since.
//
// Progress goes to stderr as a bar redrawn in place only when stderr is a
// terminal; the service's log lines ("[WS] ...") go to stderr as plain lines.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include "Common/EngineCore.h"
#include "Common/Utf8Text.h"
#include "Net/WebTransfer.h"
#include "NivraTool/ToolCommand.h"

namespace NivraTool {

namespace {

constexpr uint32_t kTickMs = 200;  // redraw and stall check; the end of the transfer wakes at once

std::atomic<bool> gInterrupted{false};

void OnInterrupt(int) { gInterrupted = true; }

// stderr is shared by the progress bar (this thread) and the log lines of the
// download's worker; a log line first clears the bar, which the next tick redraws.
struct Console {
  std::mutex mutex;
  bool terminal = false;
  bool barShown = false;

  void ClearBar() {
    if (barShown) std::fputs("\r\033[K", stderr);
    barShown = false;
  }
};
Console gConsole;

int ConsoleSink(Nivra::Text text, void*, int newline) {
  std::lock_guard<std::mutex> hold(gConsole.mutex);
  gConsole.ClearBar();
  std::string line = Nivra::ToUtf8(text);
  if (newline) line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  return 1;
}

std::string HumanBytes(double bytes) {
  static const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  while (bytes >= 1024 && unit < 4) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit ? "%.1f %s" : "%.0f %s", bytes, kUnits[unit]);
  return text;
}

void DrawBar(float progress, int64_t bytes, double rate) {
  constexpr int kWidth = 30;
  int filled = int(progress * kWidth);
  std::string bar(size_t(filled), '#');
  bar.append(size_t(kWidth - filled), '-');
  std::lock_guard<std::mutex> hold(gConsole.mutex);
  std::fprintf(stderr, "\r[%s] %5.1f%%  %s  %s/s\033[K", bar.c_str(), progress * 100.0,
               HumanBytes(double(bytes)).c_str(), HumanBytes(rate).c_str());
  std::fflush(stderr);
  gConsole.barShown = true;
}

bool ParseArguments(const Arguments& arguments, int& stallSeconds, std::string& url, std::string& out) {
  size_t i = 0;
  stallSeconds = 0;  // no limit
  if (arguments.size() == 4 && arguments[0] == "--timeout") {
    char* end = nullptr;
    long value = std::strtol(arguments[1].c_str(), &end, 10);
    if (end == arguments[1].c_str() || *end != '\0' || value <= 0 || value > 86400) return false;
    stallSeconds = int(value);
    i = 2;
  } else if (arguments.size() != 2) {
    return false;
  }
  url = arguments[i];
  out = arguments[i + 1];
  return !url.empty() && !out.empty();
}

int64_t FileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? int64_t(info.st_size) : -1;
}

// What an earlier fetch of url kept in partial; nothing when the meta file is
// missing or names another address.
Nivra::TransferPosition KeptPosition(const std::string& url, const std::string& partial, const std::string& meta) {
  Nivra::TransferPosition kept;
  std::ifstream file(meta);
  std::string keptUrl, validator;
  if (!std::getline(file, keptUrl) || keptUrl != url || !std::getline(file, validator)) return kept;
  int64_t size = FileSize(partial);
  if (size <= 0) return kept;
  kept.received = size;
  kept.validator = validator;
  return kept;
}

bool WriteMeta(const std::string& meta, const std::string& url, const std::string& validator) {
  std::ofstream file(meta, std::ios::trunc);
  file << url << '\n' << validator << '\n';
  return bool(file.flush());
}

class FetchRun {
 public:
  FetchRun(std::string url, std::string out, int stallSeconds)
      : mUrl(std::move(url)), mOut(std::move(out)), mPartial(mOut + ".part"), mMeta(mPartial + ".meta"),
        mStallSeconds(stallSeconds) {}

  int Run() {
    mPosition = KeptPosition(mUrl, mPartial, mMeta);
    std::FILE* file = std::fopen(mPartial.c_str(), mPosition.received > 0 ? "r+b" : "wb");
    if (file == nullptr) return Fail("cannot write \"" + mPartial + "\"");
    if (mPosition.received > 0)
      ConsoleSink(Nivra::FromUtf8("fetch: resuming \"" + mPartial + "\" after " + std::to_string(mPosition.received) +
                                  " bytes").Buffer(),
                  nullptr, 1);
    float progress = 0.0f;
    Nivra::TaskThread* task = Nivra::downloadToFile(Nivra::FromUtf8(mUrl).Buffer(), file, &mPosition, 0, nullptr,
                                                    nullptr, &progress);
    if (task == nullptr) return Fail("fetch " + mUrl + ": cannot start the download");
    std::string failure = Wait(task, progress);
    Nivra::freeTaskThread(task);  // mPosition holds where the download stood from here on
    {
      std::lock_guard<std::mutex> hold(gConsole.mutex);
      if (gConsole.barShown) std::fputc('\n', stderr);
      gConsole.barShown = false;
    }
    if (mPosition.writeFailed) failure = "cannot write \"" + mPartial + "\"";
    if (!failure.empty()) return Keep(failure);
    std::remove(mMeta.c_str());
    if (std::rename(mPartial.c_str(), mOut.c_str()) != 0) return Fail("cannot write \"" + mOut + "\"");
    return 0;
  }

 private:
  // Waits until the download completes (empty result) or ends early (the reason).
  std::string Wait(Nivra::TaskThread* task, const float& progress) {
    auto start = std::chrono::steady_clock::now();
    auto lastChange = start;
    int64_t lastBytes = FileSize(mPartial);
    for (;;) {
      bool ended = Nivra::waitForFinishedTask(task, kTickMs) != 0;
      float now = Nivra::readProgress(&progress);
      int64_t bytes = FileSize(mPartial);
      auto clock = std::chrono::steady_clock::now();
      if (bytes != lastBytes) {
        lastBytes = bytes;
        lastChange = clock;
      }
      double seconds = std::chrono::duration<double>(clock - start).count();
      if (gConsole.terminal) DrawBar(now, bytes, seconds > 0 ? double(bytes) / seconds : 0);
      if (now >= 1.0f) return {};
      if (ended) return "the download ended incomplete";
      if (gInterrupted) return "stopped";
      if (mStallSeconds > 0 && clock - lastChange >= std::chrono::seconds(mStallSeconds))
        return "no data for " + std::to_string(mStallSeconds) + " s";
    }
  }

  // An early end keeps what arrived, with what identifies the file it came from.
  int Keep(const std::string& failure) {
    std::string kept;
    if (mPosition.received > 0 && !mPosition.writeFailed && WriteMeta(mMeta, mUrl, mPosition.validator)) {
      kept = "; " + std::to_string(mPosition.received) + " bytes kept in \"" + mPartial + "\", run again to resume";
    } else {
      std::remove(mPartial.c_str());
      std::remove(mMeta.c_str());
    }
    return Fail("fetch " + mUrl + ": " + failure + kept);
  }

  std::string mUrl, mOut, mPartial, mMeta;
  int mStallSeconds;
  Nivra::TransferPosition mPosition;
};

int RunFetch(const Arguments& arguments) {
  int stallSeconds = 0;
  std::string url, out;
  if (!ParseArguments(arguments, stallSeconds, url, out)) return UsageError("fetch");
  gConsole.terminal = ::isatty(STDERR_FILENO) != 0;
  SendLogToStderr(true);
  Nivra::gEngineCore->messageSink = Nivra::gEngineCore->errorSink = ConsoleSink;  // lines clear the bar first
  gInterrupted = false;
  auto previous = std::signal(SIGINT, OnInterrupt);
  int result = FetchRun(url, out, stallSeconds).Run();
  std::signal(SIGINT, previous);
  return result;
}

ToolCommandRegistrar gFetch({"fetch",
                             "  fetch [--timeout SECONDS] URL OUT   download URL into OUT through the download "
                             "service\n"
                             "                                      (retries every second; --timeout: give up after "
                             "SECONDS\n"
                             "                                      without data; an interrupted fetch resumes when "
                             "run again)",
                             RunFetch});

}  // namespace

}  // namespace NivraTool
