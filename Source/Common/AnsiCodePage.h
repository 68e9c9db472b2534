#pragma once
// The system ANSI code page of this platform: a setting, NIVRA_ANSI_CODEPAGE.
// Accepted values: a Windows code page number ("936" is GBK, "1252", "65001"
// is UTF-8) or any character set name iconv knows ("GBK", "BIG5", "CP1252").
// Unset: the character set of the user's locale (LC_ALL / LC_CTYPE / LANG).
#include <string>

namespace Nivra {

// The iconv name of the ANSI code page in use (read once, then cached).
std::string AnsiCharset();
// Maps a code page number or name to its iconv name ("936" -> "GBK").
std::string CharsetFromSetting(const std::string& setting);
// Replaces the cached choice (used by tests and tools); empty re-reads the setting.
void SetAnsiCharset(const std::string& setting);

}  // namespace Nivra
