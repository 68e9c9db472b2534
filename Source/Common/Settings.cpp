#include "Common/Settings.h"

#include <cstdlib>

namespace Nivra {

std::string GetSetting(const char* name, const char* fallback) {
  std::string variable = std::string("NIVRA_") + name;
  const char* value = std::getenv(variable.c_str());
  if (value == nullptr || *value == '\0') return fallback ? fallback : "";
  return value;
}

}  // namespace Nivra
