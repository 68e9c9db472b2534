#include "Shell/DesktopEntry.h"

#include "Platform/AtomicFileWriter.h"
#include "Shell/SystemFolders.h"

namespace Nivra {

std::string EscapeDesktopString(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case ' ': out += i == 0 ? "\\s" : " "; break;
      default: out += ch;
    }
  }
  return out;
}

std::string QuoteExecArgument(const std::string& argument) {
  std::string out = "\"";
  for (char ch : argument) {
    if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') out += '\\';
    if (ch == '%') out += '%';
    out += ch;
  }
  return out + "\"";
}

std::string FormatDesktopEntry(const DesktopEntry& entry, bool autostart) {
  std::string exec;
  for (const std::string& argument : entry.command) {
    if (!exec.empty()) exec += ' ';
    exec += QuoteExecArgument(argument);
  }
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + EscapeDesktopString(entry.name) + "\n";
  if (!entry.comment.empty()) text += "Comment=" + EscapeDesktopString(entry.comment) + "\n";
  text += "Exec=" + EscapeDesktopString(exec) + "\n";
  if (!entry.workingFolder.empty()) text += "Path=" + EscapeDesktopString(entry.workingFolder) + "\n";
  if (!entry.icon.empty()) text += "Icon=" + EscapeDesktopString(entry.icon) + "\n";
  text += "Terminal=false\n";
  if (autostart) text += "X-GNOME-Autostart-enabled=true\n";
  return text;
}

bool WriteDesktopEntryFile(const std::string& path, const std::string& text, mode_t mode) {
  std::string folder = SystemParentFolder(path);
  if (folder.empty() || !MakeSystemFolders(folder, 0755)) return false;
  AtomicFileWriter writer;
  return writer.Open(path, mode) && writer.Write(text.data(), text.size()) && writer.Commit();
}

}  // namespace Nivra
