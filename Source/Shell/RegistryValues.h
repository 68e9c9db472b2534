#pragma once
// The text form of a key's values file: one value a line, UTF-8,
//   "name"="data"      a REG_SZ value
//   @="data"           the key's default value (empty name)
// with \\ \" \n \r escaped inside the quotes. Lines of any other form are
// skipped when read.
#include <string>
#include <utility>
#include <vector>

#include "Common/Types.h"

namespace Nivra {

using RegistryValueList = std::vector<std::pair<std::u16string, std::u16string>>;

RegistryValueList ParseRegistryValues(const std::string& fileText);
std::string FormatRegistryValues(const RegistryValueList& values);

// The entry whose name equals name without regard to A-Z case, or null.
std::pair<std::u16string, std::u16string>* FindRegistryValue(RegistryValueList& values, Text name);

}  // namespace Nivra
