#pragma once
// Settings of this platform that stand in for system configuration (the ANSI
// code page, the drive table, the screen size...). Each setting is read from
// the environment variable "NIVRA_<NAME>"; the README lists them.
#include <string>

namespace Nivra {

// The value of NIVRA_<name>, or fallback when unset or empty.
std::string GetSetting(const char* name, const char* fallback = "");

}  // namespace Nivra
