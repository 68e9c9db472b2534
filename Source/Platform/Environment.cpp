#include "Platform/Environment.h"

#include <cstdlib>
#include <string>

#include "Common/TextHelpers.h"
#include "Common/Utf8Text.h"

namespace Nivra {

String GetEnvironmentText(Text name) {
  std::string key = ToUtf8(name);
  if (key.empty()) return String();
  return FromUtf8(std::getenv(key.c_str()));
}

int SetEnvironmentText(Text name, Text value) {
  std::string key = ToUtf8(name);
  if (key.empty() || key.find('=') != std::string::npos) return 0;
  if (TextLength(value) == 0) return ::unsetenv(key.c_str()) == 0 ? 1 : 0;
  return ::setenv(key.c_str(), ToUtf8(value).c_str(), 1) == 0 ? 1 : 0;
}

}  // namespace Nivra
