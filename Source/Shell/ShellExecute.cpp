#include "Shell/ShellExecute.h"

#include <unistd.h>

#include "Common/Array.h"
#include "Common/CommandLine.h"
#include "Common/String.h"
#include "Common/StringFormatter.h"
#include "Common/Utf8Text.h"
#include "Shell/ProcessStart.h"
#include "Shell/ShellSettings.h"

namespace Nivra {

namespace {

constexpr int32_t kFirstVersionWithElevation = 6;

std::vector<std::string> SplitParameters(Text parameters) {
  std::vector<std::string> arguments;
  for (const String& argument : ParseCommandLine(parameters)) arguments.push_back(ToUtf8(argument));
  return arguments;
}

bool StartProgram(const std::string& program, Text file, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{ToUtf8(file)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return SpawnDetached(program, argv, std::string());
}

bool StartElevated(const std::string& program, const std::vector<std::string>& arguments) {
  std::string pkexec = FindProgramInPath("pkexec");
  if (pkexec.empty()) return false;
  std::vector<std::string> argv{"pkexec", program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return SpawnDetached(pkexec, argv, std::string());
}

}  // namespace

Text ElevationVerb(int32_t systemMajorVersion) {
  return systemMajorVersion >= kFirstVersionWithElevation ? u"runas" : u"open";
}

bool IsWebAddress(Text text) {
  String address(text);
  return address.StartsWith(u"http://", 0) || address.StartsWith(u"https://", 0);
}

bool IsAddress(Text text) {
  if (text == nullptr) return false;
  int32_t i = 0;
  auto isLetter = [](char16_t ch) { return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'); };
  if (!isLetter(text[0])) return false;
  while (isLetter(text[i]) || (text[i] >= u'0' && text[i] <= u'9') || text[i] == u'+' || text[i] == u'-' ||
         text[i] == u'.')
    ++i;
  return text[i] == u':' && i >= 2;
}

bool ShellOpen(Text file, const std::vector<std::string>& arguments) {
  if (file == nullptr || *file == 0) return false;
  if (!IsAddress(file)) {
    std::string program = FindProgram(file);
    if (!program.empty()) return StartProgram(program, file, arguments);
  }
  std::string opener = FindProgramInPath("xdg-open");
  if (opener.empty()) return false;
  std::string target = IsAddress(file) ? ToUtf8(file) : SystemPathOf(file);
  if (target.empty()) return false;
  // The opener starts even for a file that is not there and reports its error
  // to nobody: a missing file fails here.
  if (!IsAddress(file) && ::access(target.c_str(), F_OK) != 0) return false;
  return SpawnDetached(opener, {"xdg-open", target}, std::string());
}

int runElevated(Text file, Text parameters) {
  int32_t version = ReadShellSettings().systemMajorVersion;
  if (version <= 0) return 0;
  std::vector<std::string> arguments = SplitParameters(parameters);
  if (String(ElevationVerb(version)) == u"runas") {
    std::string program = FindProgram(file);
    if (!program.empty() && StartElevated(program, arguments)) return 1;
  }
  return ShellOpen(file, arguments) ? 1 : 0;
}

int openWithShell(Text commandText) {
  Array<String> tokens;
  SplitCommandLine(commandText, tokens);
  if (tokens.Length() == 0) return 0;
  std::vector<std::string> arguments;
  for (int32_t i = 1; i < tokens.Length(); ++i) arguments.push_back(ToUtf8(tokens[i]));
  return ShellOpen(tokens[0], arguments) ? 1 : 0;
}

int runProgram(Text file, Text parameters) { return ShellOpen(file, SplitParameters(parameters)) ? 1 : 0; }

}  // namespace Nivra
