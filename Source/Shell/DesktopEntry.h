#pragma once
// Desktop entry files (the freedesktop.org format of .desktop launchers and
// autostart entries): what stands in for shell links and the Run key here.
#include <sys/types.h>

#include <string>
#include <vector>

namespace Nivra {

struct DesktopEntry {
  std::string name;                  // the name shown
  std::string comment;               // empty: no Comment line
  std::vector<std::string> command;  // program and arguments, unquoted
  std::string workingFolder;         // empty: no Path line
  std::string icon;                  // empty: no Icon line
};

// A string value with \\ \n \t \r escaped (and a leading blank as \s).
std::string EscapeDesktopString(const std::string& text);
// One Exec argument in double quotes with " ` $ \ escaped and % doubled, as
// the format's quoting rules say (the string escaping above comes on top).
std::string QuoteExecArgument(const std::string& argument);

std::string FormatDesktopEntry(const DesktopEntry& entry, bool autostart);

// Writes the text under a temporary name and renames it over path, so a failed
// write leaves no file and an existing file is replaced whole. Missing folders
// are made.
bool WriteDesktopEntryFile(const std::string& path, const std::string& text, mode_t mode);

}  // namespace Nivra
