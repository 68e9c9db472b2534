#include "Common/Log.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <string>

#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"
#include "Common/Utf8Text.h"

namespace Nivra {

int gLogEnabled = 1;
int gLogTimestamps = 1;
int gLogLineEnds = 1;

const char16_t kLogSeparator[] =
    u"----------------------------------------------------------------------------";

namespace {

void DefaultDebugOutput(Text text) {
  // The debugger output of this platform is standard error. Line ends arrive
  // as "\r\n"; a terminal wants "\n".
  std::string bytes = CompareText(text, u"\r\n", 1) == 0 ? std::string(1, '\n') : ToUtf8(text);
  ssize_t ignored = write(STDERR_FILENO, bytes.data(), bytes.size());
  (void)ignored;
}

DebugOutputFunction sDebugOutput = DefaultDebugOutput;

// "2014/10/30-09:05:07 " in local time.
void FormatTimestamp(char16_t* buffer, int32_t length) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  FormatBuffer(buffer, length, u"%.4d/%.2d/%.2d-%.2d:%.2d:%.2d ", local.tm_year + 1900, local.tm_mon + 1,
               local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void WriteChannel(LogSink sink, void* userData, Text format, FormatArguments arguments) {
  if (!gLogEnabled) return;
  char16_t message[kFormatBufferLength];
  FormatBufferArgs(message, kFormatBufferLength, format, arguments);
  char16_t timestamp[32];
  if (gLogTimestamps) FormatTimestamp(timestamp, 32);
  if (sink != nullptr) {
    if (gLogTimestamps) sink(timestamp, userData, 0);
    sink(message, userData, gLogLineEnds);
    return;
  }
  if (gLogTimestamps) DebugOutput(timestamp);
  DebugOutput(message);
  if (gLogLineEnds) DebugOutput(u"\r\n");
}

}  // namespace

void SetDebugOutput(DebugOutputFunction function) { sDebugOutput = function ? function : DefaultDebugOutput; }

void DebugOutput(Text text) { sDebugOutput(text); }

void PrintMessageArgs(Text format, FormatArguments arguments) {
  WriteChannel(gEngineCore->messageSink, gEngineCore->messageSinkData, format, arguments);
}

void ReportErrorArgs(Text format, FormatArguments arguments) {
  WriteChannel(gEngineCore->errorSink, gEngineCore->errorSinkData, format, arguments);
}

int SinksAreSame() {
  return gEngineCore->messageSink == gEngineCore->errorSink &&
         gEngineCore->messageSinkData == gEngineCore->errorSinkData;
}

void LogErrorArgs(Text format, FormatArguments arguments) {
  PrintMessageArgs(format, arguments);
  if (!SinksAreSame()) ReportErrorArgs(format, arguments);
}

int ConsoleSink(Text text, void*, int newline) {
  static bool sLocaleSet = false;
  if (!sLocaleSet) {
    std::setlocale(LC_CTYPE, "");
    sLocaleSet = true;
  }
  std::string line = ToUtf8(text);
  if (newline) line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(nullptr);
  return 1;
}

}  // namespace Nivra
