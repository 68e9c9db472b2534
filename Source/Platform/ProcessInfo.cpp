#include "Platform/ProcessInfo.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Platform/SystemPath.h"

namespace Nivra {

namespace {
constexpr int32_t kMaxModulePathLength = 1024;
}

String GetModulePath() {
  char buffer[4096];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) return String();
  buffer[length] = 0;
  String path = FromSystemPath(buffer);
  if (path.Length() > kMaxModulePathLength) return String();
  return path;
}

String GetProgramName() {
  String path = GetModulePath();
  int32_t start = 0;
  for (int32_t i = 0; i < path.Length(); ++i)
    if (path.Buffer()[i] == u'/' || path.Buffer()[i] == u'\\') start = i + 1;
  String name = path.SubString(start);
  int32_t dot = name.SearchCharReverse(u'.');
  if (dot > 0) name = name.SubString(0, dot);
  return name;
}

int IsDebuggerPresent() {
  FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return 0;
  char line[256];
  int traced = 0;
  while (std::fgets(line, sizeof(line), status)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      long tracer = 0;
      std::sscanf(line + 10, "%ld", &tracer);
      traced = tracer != 0 ? 1 : 0;
      break;
    }
  }
  std::fclose(status);
  return traced;
}

uint32_t CurrentProcessId() { return uint32_t(::getpid()); }

}  // namespace Nivra
