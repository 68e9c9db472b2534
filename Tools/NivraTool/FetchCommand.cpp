// nivra-tool fetch [--timeout SECONDS] URL OUT
//
// Downloads URL into OUT through the download service: an asynchronous task
// that retries every second and resumes after the bytes it already has. The
// body streams into "OUT.part", which becomes OUT once the download is
// complete. A progress bar runs on stderr; Ctrl-C stops the task cleanly.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Common/Utf8Text.h"
#include "Net/WebTransfer.h"
#include "NivraTool/ToolCommand.h"

namespace NivraTool {

namespace {

constexpr int kDefaultTimeoutSeconds = 60;
constexpr int kPollMs = 100;

std::atomic<bool> gInterrupted{false};

void OnInterrupt(int) { gInterrupted = true; }

struct FetchTarget {
  std::FILE* file = nullptr;
  std::atomic<int64_t> bytes{0};
  std::atomic<bool> writeFailed{false};
};

// Runs on the download's worker thread. A retry resumes at the bytes already
// delivered, so the file is written at that offset.
void WriteBody(const void* data, size_t bytes, int64_t before, void* arg1, void*) {
  FetchTarget* target = static_cast<FetchTarget*>(arg1);
  if (std::fseek(target->file, long(before), SEEK_SET) != 0 ||
      std::fwrite(data, 1, bytes, target->file) != bytes) {
    target->writeFailed = true;
    return;
  }
  target->bytes = before + int64_t(bytes);
}

std::string HumanBytes(double bytes) {
  static const char* kUnits[] = {"B", "KiB", "MiB", "GiB"};
  int unit = 0;
  while (bytes >= 1024 && unit < 3) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit ? "%.1f %s" : "%.0f %s", bytes, kUnits[unit]);
  return text;
}

void DrawProgress(float progress, int64_t bytes, double seconds) {
  constexpr int kWidth = 30;
  int filled = int(progress * kWidth);
  std::string bar(size_t(filled), '#');
  bar.append(size_t(kWidth - filled), '-');
  double rate = seconds > 0 ? double(bytes) / seconds : 0;
  std::fprintf(stderr, "\r[%s] %5.1f%%  %s  %s/s   ", bar.c_str(), progress * 100.0, HumanBytes(double(bytes)).c_str(),
               HumanBytes(rate).c_str());
  std::fflush(stderr);
}

bool ParseArguments(const Arguments& arguments, int& timeout, std::string& url, std::string& out) {
  size_t i = 0;
  timeout = kDefaultTimeoutSeconds;
  if (arguments.size() == 4 && arguments[0] == "--timeout") {
    char* end = nullptr;
    long value = std::strtol(arguments[1].c_str(), &end, 10);
    if (end == arguments[1].c_str() || *end != '\0' || value <= 0 || value > 86400) return false;
    timeout = int(value);
    i = 2;
  } else if (arguments.size() != 2) {
    return false;
  }
  url = arguments[i];
  out = arguments[i + 1];
  return !url.empty() && !out.empty();
}

int RunFetch(const Arguments& arguments) {
  int timeout = 0;
  std::string url, out;
  if (!ParseArguments(arguments, timeout, url, out)) return UsageError("fetch");
  std::string partial = out + ".part";
  FetchTarget target;
  target.file = std::fopen(partial.c_str(), "wb");
  if (target.file == nullptr) return Fail("cannot write \"" + partial + "\"");

  float progress = 0.0f;
  gInterrupted = false;
  auto previous = std::signal(SIGINT, OnInterrupt);
  Nivra::TaskThread* task = Nivra::downloadToSink(Nivra::FromUtf8(url).Buffer(), WriteBody, &target, nullptr, 0, 0,
                                                  -1, nullptr, nullptr, &progress);

  auto start = std::chrono::steady_clock::now();
  std::string failure;
  for (;;) {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    float now = Nivra::readProgress(&progress);
    DrawProgress(now, target.bytes, seconds);
    if (task == nullptr) failure = "cannot start the download";
    else if (now >= 1.0f) break;
    else if (target.writeFailed) failure = "cannot write \"" + partial + "\"";
    else if (gInterrupted) failure = "stopped";
    else if (seconds >= timeout) failure = "timed out after " + std::to_string(timeout) + " s";
    if (!failure.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  Nivra::freeTaskThread(task);  // the sink is not called after this
  std::signal(SIGINT, previous);
  std::fprintf(stderr, "\n");

  bool closed = std::fclose(target.file) == 0;
  if (failure.empty() && !closed) failure = "cannot write \"" + partial + "\"";
  if (!failure.empty()) {
    std::remove(partial.c_str());
    return Fail("fetch " + url + ": " + failure + " (" + std::to_string(target.bytes.load()) + " bytes received)");
  }
  if (std::rename(partial.c_str(), out.c_str()) != 0) return Fail("cannot write \"" + out + "\"");
  return 0;
}

ToolCommandRegistrar gFetch({"fetch",
                             "  fetch [--timeout SECONDS] URL OUT   download URL into OUT through the download "
                             "service\n"
                             "                                      (retries every second, default timeout 60 s)",
                             RunFetch});

}  // namespace

}  // namespace NivraTool
