#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "../Common/TestText.h"
#include "Common/Utf8Text.h"
#include "Shell/Registry.h"
#include "Shell/RunAtLogon.h"
#include "Shell/SafeFileName.h"
#include "Shell/ShellLink.h"
#include "Shell/ShellSettings.h"
#include "Shell/UserFolders.h"
#include "ShellTestSupport.h"

using namespace Nivra;

namespace {

// A desktop entry read back the way a desktop reads it: string escapes undone,
// Exec split by its quoting rules.
struct ReadEntry {
  std::map<std::string, std::string> fields;
  std::vector<std::string> exec;
};

std::string Unescape(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char next = value[++i];
    out += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
  }
  return out;
}

std::vector<std::string> SplitExec(const std::string& exec) {
  std::vector<std::string> arguments;
  std::string current;
  bool inQuotes = false, any = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    char ch = exec[i];
    if (inQuotes && ch == '\\' && i + 1 < exec.size()) {
      current += exec[++i];
    } else if (ch == '"') {
      inQuotes = !inQuotes;
      any = true;
    } else if (ch == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
      current += exec[++i];
    } else if (ch == ' ' && !inQuotes) {
      if (any || !current.empty()) arguments.push_back(current);
      current.clear();
      any = false;
    } else {
      current += ch;
    }
  }
  if (any || !current.empty()) arguments.push_back(current);
  return arguments;
}

ReadEntry ReadDesktopEntry(const std::string& path) {
  ReadEntry entry;
  std::string text = NivraTest::ReadBytes(path);
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    EXPECT_EQ(entry.fields.count(line.substr(0, equals)), 0u) << "repeated " << line;
    entry.fields[line.substr(0, equals)] = Unescape(line.substr(equals + 1));
  }
  entry.exec = SplitExec(entry.fields["Exec"]);
  return entry;
}

TEST(ShellLinkTest, WritesADesktopEntryReadBackFieldByField) {
  ShellTest::TemporaryHome home;
  std::string desktop = home.Path() + "/Desktop";
  String link = NivraTest::Engine(desktop + "/Nivra Online.lnk");
  String target = NivraTest::Engine(home.Path() + "/games/Nivra $HOME/launcher.exe");
  String folder = NivraTest::Engine(home.Path() + "/games/Nivra $HOME");
  ASSERT_TRUE(writeShellLink(target, folder, link, u"Play \"Nivra\" 100% now\nsecond line",
                             u"-a \"two words\" back\\slash `tick` 50%", target));
  std::string file = desktop + "/Nivra Online.desktop";
  EXPECT_EQ(ShellLinkFilePath(link), file);
  EXPECT_FALSE(NivraTest::Exists(desktop + "/Nivra Online.lnk"));
  ReadEntry entry = ReadDesktopEntry(file);
  EXPECT_EQ(entry.fields["Type"], "Application");
  EXPECT_EQ(entry.fields["Name"], "Nivra Online");
  EXPECT_EQ(entry.fields["Comment"], "Play \"Nivra\" 100% now\nsecond line");
  EXPECT_EQ(entry.fields["Path"], home.Path() + "/games/Nivra $HOME");
  EXPECT_EQ(entry.fields["Icon"], home.Path() + "/games/Nivra $HOME/launcher.exe");
  std::vector<std::string> expected = {home.Path() + "/games/Nivra $HOME/launcher.exe", "-a", "two words",
                                       "back\\slash", "`tick`", "50%"};
  EXPECT_EQ(entry.exec, expected);
  struct stat info;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);

  // Written again without description, arguments or icon: replaced whole.
  ASSERT_TRUE(writeShellLink(u"c:\\opt\\nivra\\launcher.exe", u"", link, u"", u"", u""));
  entry = ReadDesktopEntry(file);
  EXPECT_EQ(entry.exec, std::vector<std::string>{"/opt/nivra/launcher.exe"});
  EXPECT_EQ(entry.fields.count("Comment") + entry.fields.count("Path") + entry.fields.count("Icon"), 0u);
}

TEST(ShellLinkTest, FailureLeavesNoFile) {
  ShellTest::TemporaryHome home;
  String link = NivraTest::Engine(home.Path() + "/Desktop/x.lnk");
  EXPECT_FALSE(writeShellLink(u"q:\\unmapped\\launcher.exe", u"", link, u"", u"", u""));
  EXPECT_FALSE(writeShellLink(u"/opt/launcher", u"q:\\unmapped", link, u"", u"", u""));
  EXPECT_FALSE(writeShellLink(u"/opt/launcher", u"", u"q:\\unmapped\\x.lnk", u"", u"", u""));
  EXPECT_FALSE(NivraTest::Exists(home.Path() + "/Desktop/x.desktop"));
  // A link inside a folder that is a file cannot be written.
  NivraTest::WriteBytes(home.Path() + "/file", "x");
  EXPECT_FALSE(writeShellLink(u"/opt/launcher", u"", NivraTest::Engine(home.Path() + "/file/x.lnk"), u"", u"", u""));
}

TEST(RunAtLogonTest, WritesTheRunValueAndTheAutostartEntry) {
  ShellTest::TemporaryHome home;
  ASSERT_TRUE(setRunAtLogon(u"/opt/nivra games/launcher.exe", u"Nivra \u4E2D/..\\x"));
  RegistryKey run;
  ASSERT_TRUE(run.Open(RegistryRoot::CurrentUser, u"Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
  String data;
  ASSERT_TRUE(run.GetString(u"Nivra \u4E2D/..\\x", data));
  EXPECT_TEXT(data, u"\"/opt/nivra games/launcher.exe\"");

  std::string file = AutostartFilePath(u"Nivra \u4E2D/..\\x", u"/opt/nivra games/launcher.exe");
  EXPECT_EQ(file, home.Config() + "/autostart/Nivra \xE4\xB8\xAD%2F..%5Cx.desktop");
  ReadEntry entry = ReadDesktopEntry(file);
  EXPECT_EQ(entry.fields["Name"], "Nivra \xE4\xB8\xAD/..\\x");
  EXPECT_EQ(entry.exec, std::vector<std::string>{"/opt/nivra games/launcher.exe"});
  EXPECT_EQ(entry.fields["X-GNOME-Autostart-enabled"], "true");

  // Without a name the entry is named after the program.
  ASSERT_TRUE(setRunAtLogon(u"/opt/nivra/launcher.exe", u""));
  EXPECT_TRUE(NivraTest::Exists(home.Config() + "/autostart/launcher.desktop"));
  ASSERT_TRUE(run.GetString(u"", data));
  EXPECT_TEXT(data, u"\"/opt/nivra/launcher.exe\"");
}

TEST(SafeFileNameTest, EscapesWhatCouldLeaveTheFolder) {
  struct Case {
    const char16_t* name;
    bool fold;
    const char* expected;
  } cases[] = {
      {u"Nivra Online", false, "Nivra Online"},
      {u"Nivra Online", true, "nivra online"},
      {u"..", false, "%2E."},
      {u".", false, "%2E"},
      {u"a/b\\c%d", false, "a%2Fb%5Cc%25d"},
      {u"tab\there", false, "tab%09here"},
      {u"", false, ""},
  };
  for (const Case& test : cases) EXPECT_EQ(SafeFileName(test.name, test.fold), test.expected);
  EXPECT_EQ(SafeFileName(std::u16string(255, u'x').c_str()).size(), 255u);
  EXPECT_EQ(SafeFileName(std::u16string(256, u'x').c_str()), "");
}

TEST(UserFoldersTest, FoldersFollowTheXdgSettings) {
  ShellTest::TemporaryHome home;
  EXPECT_TEXT(userProfileFolder(), NivraTest::Engine(home.Path()));
  EXPECT_TEXT(LocalAppDataFolder(), NivraTest::Engine(home.Data()));
  EXPECT_EQ(DesktopFolderPath(), home.Path() + "/Desktop");
  ::mkdir(home.Config().c_str(), 0700);
  NivraTest::WriteBytes(home.Config() + "/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch/\"\n");
  EXPECT_EQ(DesktopFolderPath(), home.Path() + "/Schreibtisch");
  {
    ShellTest::ScopedVariable desktop("XDG_DESKTOP_DIR", "/srv/desk");
    EXPECT_TEXT(DesktopFolder(), u"/srv/desk");
  }
  {
    // Relative XDG values are ignored.
    ShellTest::ScopedVariable data("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(DataFolderPath(), home.Path() + "/.local/share");
  }
  ShellTest::ScopedVariable longHome("HOME", ("/" + std::string(1023, 'h')).c_str());
  EXPECT_TRUE(userProfileFolder().IsEmpty());
}

TEST(ShellSettingsTest, DefaultsAndSettings) {
  ShellTest::ScopedVariable vendor("NIVRA_PLUGIN_VENDOR", nullptr);
  ShellTest::ScopedVariable domain("NIVRA_PLUGIN_DOMAIN", nullptr);
  ShellTest::ScopedVariable name1("NIVRA_PUBLISHER_NAME_1", nullptr);
  ShellTest::ScopedVariable name2("NIVRA_PUBLISHER_NAME_2", "Second Publisher");
  ShellTest::ScopedVariable digest1("NIVRA_MODULE_DIGEST_1", "00112233445566778899AABBCCDDEEFF");
  ShellTest::ScopedVariable digest2("NIVRA_MODULE_DIGEST_2", "not a digest");
  ShellTest::ScopedVariable digest3("NIVRA_MODULE_DIGEST_3", nullptr);
  ShellTest::ScopedVariable digest4("NIVRA_MODULE_DIGEST_4", "ffeeddccbbaa99887766554433221100");
  ShellSettings settings = ReadShellSettings();
  EXPECT_TEXT(settings.publisherNames[0], u"Nivra Games Co., Ltd.");
  EXPECT_TEXT(settings.publisherNames[1], u"Second Publisher");
  EXPECT_TEXT(settings.pluginVendor, u"Nivra Games Co., Ltd.");
  EXPECT_TEXT(settings.pluginDomain, u"nivragames.com");
  EXPECT_TRUE(IsPublisherName(settings, u"Second Publisher"));
  EXPECT_FALSE(IsPublisherName(settings, u"second publisher"));
  EXPECT_FALSE(IsPublisherName(settings, u""));
  const uint8_t first[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  const uint8_t fourth[16] = {0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88,
                              0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00};
  const uint8_t zero[16] = {};
  EXPECT_TRUE(IsAcceptedDigest(settings, first));
  EXPECT_TRUE(IsAcceptedDigest(settings, fourth));
  EXPECT_FALSE(IsAcceptedDigest(settings, zero));  // unset and malformed slots accept nothing
  EXPECT_FALSE(settings.acceptedDigests[1].present);

  ShellTest::ScopedVariable ownVendor("NIVRA_PLUGIN_VENDOR", "Vendor Name");
  EXPECT_TEXT(ReadShellSettings().pluginVendor, u"Vendor Name");
}

}  // namespace
