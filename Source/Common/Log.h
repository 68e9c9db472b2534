#pragma once
// The two log channels (trace and error) and the console sink.
//
// Every line begins with a bracketed component tag and a space ("[MC] ...").
// A channel without a sink writes to the debug output, which on this platform
// is standard error (UTF-8).
#include "Common/EngineCore.h"
#include "Common/FormatArgument.h"
#include "Common/Types.h"

namespace Nivra {

// Process-wide log switches, all initially 1.
extern int gLogEnabled;
extern int gLogTimestamps;
extern int gLogLineEnds;

void PrintMessageArgs(Text format, FormatArguments arguments);
void ReportErrorArgs(Text format, FormatArguments arguments);
void LogErrorArgs(Text format, FormatArguments arguments);
int SinksAreSame();

// Trace channel.
template <typename... A>
void PrintMessage(Text format, const A&... arguments) {
  const FormatArgument items[] = {FormatArgument(arguments)..., FormatArgument(nullptr)};
  PrintMessageArgs(format, FormatArguments{items, int32_t(sizeof...(A))});
}

// Error channel.
template <typename... A>
void ReportError(Text format, const A&... arguments) {
  const FormatArgument items[] = {FormatArgument(arguments)..., FormatArgument(nullptr)};
  ReportErrorArgs(format, FormatArguments{items, int32_t(sizeof...(A))});
}

// The way to log a failure: trace channel, then the error channel too unless
// both go to the same sink, so it is written once into each distinct sink.
template <typename... A>
void LogError(Text format, const A&... arguments) {
  const FormatArgument items[] = {FormatArgument(arguments)..., FormatArgument(nullptr)};
  LogErrorArgs(format, FormatArguments{items, int32_t(sizeof...(A))});
}

// Writes the text to the console (standard output) as UTF-8.
int ConsoleSink(Text text, void* userData, int newline);

// The debug output that stands in for the debugger on this platform; the
// default writes UTF-8 to standard error. Tests may replace it.
using DebugOutputFunction = void (*)(Text text);
void SetDebugOutput(DebugOutputFunction function);  // null restores the default
void DebugOutput(Text text);

// The 76-dash separator that frames multi-line reports.
extern const char16_t kLogSeparator[];

}  // namespace Nivra
