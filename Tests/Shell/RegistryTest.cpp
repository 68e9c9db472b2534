#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../Common/TestText.h"
#include "Shell/Registry.h"
#include "Shell/RegistryValues.h"
#include "Shell/RunAtLogon.h"
#include "ShellTestSupport.h"

using namespace Nivra;

namespace {

const char16_t kPluginKey[] = u"SOFTWARE\\MozillaPlugins\\@nivragames.com/NivraGame,version=1.0.0.1";

TEST(RegistryTest, ValuesRoundTripAndKeysAreCreatedOnDemand) {
  ShellTest::TemporaryHome home;
  EXPECT_FALSE(RegistryKeyExists(RegistryRoot::CurrentUser, kPluginKey));
  // Every user has HKEY_CURRENT_USER\Software, so it opens on a fresh registry.
  RegistryKey software;
  EXPECT_TRUE(software.Open(RegistryRoot::CurrentUser, u"SOFTWARE"));
  EXPECT_FALSE(RegistryKeyExists(RegistryRoot::CurrentUser, u"SOFTWARE\\MozillaPlugins"));
  RegistryKey key;
  ASSERT_TRUE(key.Create(RegistryRoot::CurrentUser, kPluginKey));
  EXPECT_TRUE(key.SetString(u"Description", u"Nivra Game 1.0.0.1"));
  EXPECT_TRUE(key.SetString(u"Path", u"/home/me/.local/share/Nivra/npnivragame.dll"));
  EXPECT_TRUE(key.SetString(u"", u"default value"));
  EXPECT_TRUE(key.SetString(u"Tricky \"name\"\\", u"line 1\nline 2\r\n\"quoted\" \\ back \u4E2D\u6587"));
  // A sub-key with "/" in its name stays one key below the plugin key.
  RegistryKey mime;
  ASSERT_TRUE(mime.CreateSubKey(key, u"MimeTypes\\application/nivra-npruntime-nivra3d-plugin"));
  EXPECT_EQ(mime.Folder().rfind(key.Folder() + "/mimetypes/", 0), 0u) << mime.Folder();

  // Another handle sees everything, with key and value names in any case.
  RegistryKey again;
  ASSERT_TRUE(again.Open(RegistryRoot::CurrentUser, u"software\\mozillaplugins\\@NIVRAGAMES.COM/nivragame,VERSION=1.0.0.1"));
  String data;
  ASSERT_TRUE(again.GetString(u"description", data));
  EXPECT_TEXT(data, u"Nivra Game 1.0.0.1");
  ASSERT_TRUE(again.GetString(u"", data));
  EXPECT_TEXT(data, u"default value");
  ASSERT_TRUE(again.GetString(u"TRICKY \"NAME\"\\", data));
  EXPECT_TEXT(data, u"line 1\nline 2\r\n\"quoted\" \\ back \u4E2D\u6587");
  EXPECT_FALSE(again.GetString(u"Version", data));
  EXPECT_TRUE(RegistryKeyExists(RegistryRoot::CurrentUser,
                                u"SOFTWARE\\MozillaPlugins\\@nivragames.com/NivraGame,version=1.0.0.1\\MimeTypes"));

  // Overwrite keeps one value; delete removes it.
  EXPECT_TRUE(again.SetString(u"PATH", u"/other"));
  ASSERT_TRUE(key.GetString(u"Path", data));
  EXPECT_TEXT(data, u"/other");
  EXPECT_TRUE(key.DeleteValue(u"path"));
  EXPECT_FALSE(key.GetString(u"Path", data));
  EXPECT_FALSE(key.DeleteValue(u"path"));

  // The hives are separate.
  EXPECT_FALSE(RegistryKeyExists(RegistryRoot::ClassesRoot, u"SOFTWARE"));
  EXPECT_EQ(RegistryHiveFolder(RegistryRoot::CurrentUser), home.Config() + "/nivra/registry/HKEY_CURRENT_USER");
}

TEST(RegistryTest, NamesNeverLeaveTheirFolders) {
  ShellTest::TemporaryHome home;
  const std::string hive = RegistryHiveFolder(RegistryRoot::ClassesRoot);
  struct Case {
    const char16_t* path;
    bool valid;
  } cases[] = {
      {u"..", true},            // a key named ".." is a name like any other
      {u"a\\..\\..\\b", true},  // so are these: no piece climbs
      {u"../../escape", true},  // "/" belongs to the name
      {u".hidden", true},
      {u"a\\\\b", false},  // an empty name inside a path
      {u"\\a", false},
      {u"a\\", false},
  };
  for (const Case& test : cases) {
    RegistryKey key;
    EXPECT_EQ(key.Create(RegistryRoot::ClassesRoot, test.path), test.valid) << NivraTest::Show(test.path);
    if (!test.valid) continue;
    EXPECT_EQ(key.Folder().rfind(hive + "/", 0), 0u) << key.Folder();
    EXPECT_EQ(key.Folder().find("/../"), std::string::npos) << key.Folder();
    EXPECT_EQ(key.Folder().find("/./"), std::string::npos) << key.Folder();
    EXPECT_TRUE(key.SetString(u"v", test.path));
    EXPECT_TRUE(RegistryKeyExists(RegistryRoot::ClassesRoot, test.path));
  }
  // Nothing was made beside the registry.
  EXPECT_FALSE(NivraTest::Exists(home.Config() + "/escape"));
  EXPECT_FALSE(NivraTest::Exists(home.Config() + "/nivra/escape"));
  // The plugin checks' keys open only once created.
  const char16_t* activex = u"CLSID\\{B2E8D85E-C0C5-48DF-8DBC-1359B339AE32}\\InprocServer32";
  EXPECT_FALSE(RegistryKeyExists(RegistryRoot::ClassesRoot, activex));
  RegistryKey key;
  EXPECT_TRUE(key.Create(RegistryRoot::ClassesRoot, activex));
  EXPECT_TRUE(RegistryKeyExists(RegistryRoot::ClassesRoot, activex));
}

TEST(RegistryTest, ValuesFileSkipsDamagedLines) {
  RegistryValueList values = ParseRegistryValues(
      "\"a\"=\"1\"\n"
      "garbage\n"
      "\"b\"=\"unterminated\n"
      "\"c\"=\"bad \\q escape\"\n"
      "@=\"default\"\n"
      "\"A\"=\"duplicate is ignored\"\n"
      "\"d\"=\"x\"trailing\n"
      "\"e\"=\"\\\\ \\\" \\n \\r\"");
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], std::make_pair(std::u16string(u"a"), std::u16string(u"1")));
  EXPECT_EQ(values[1], std::make_pair(std::u16string(u""), std::u16string(u"default")));
  EXPECT_EQ(values[2], std::make_pair(std::u16string(u"e"), std::u16string(u"\\ \" \n \r")));
  EXPECT_EQ(ParseRegistryValues(FormatRegistryValues(values)), values);
}

TEST(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  ShellTest::TemporaryHome home;
  constexpr int kCount = 150;
  pid_t writers[2];
  for (int i = 0; i < 2; ++i) {
    writers[i] = ::fork();
    ASSERT_GE(writers[i], 0);
    if (writers[i] == 0) {
      std::string helper = ShellTest::HelperPath(), count = std::to_string(kCount);
      const char* prefix = i == 0 ? "first" : "second";
      ::execl(helper.c_str(), helper.c_str(), "--registry-writer", prefix, count.c_str(), (char*)nullptr);
      ::_exit(127);
    }
  }
  for (pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  RegistryKey key;
  ASSERT_TRUE(key.Open(RegistryRoot::CurrentUser, u"Test\\Shared"));
  for (const char* prefix : {"first", "second"})
    for (int i = 0; i < kCount; ++i) {
      std::string name = prefix + std::to_string(i);
      String data;
      ASSERT_TRUE(key.GetString(NivraTest::Engine(name), data)) << name;
      EXPECT_EQ(NivraTest::Show(NivraTest::U(data)), name);
    }
  // No temporary file was left behind.
  int files = 0;
  for (auto& entry : std::filesystem::directory_iterator(key.Folder())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

// A writer killed between writing its temporary file and renaming it leaves
// that file; the next open of the key removes it and the values stay readable.
TEST(RegistryTest, TemporaryFilesOfAKilledWriterAreRemovedAtTheNextOpen) {
  ShellTest::TemporaryHome home;
  RegistryKey key;
  ASSERT_TRUE(key.Create(RegistryRoot::CurrentUser, u"Test\\Shared"));
  ASSERT_TRUE(key.SetString(u"before", u"kill"));
  auto leftovers = [&] {
    int count = 0;
    for (auto& entry : std::filesystem::directory_iterator(key.Folder()))
      count += entry.path().filename().string().rfind(".values.tmp-", 0) == 0;
    return count;
  };
  // Kill writers at random moments until one dies inside a write.
  for (int attempt = 0; attempt < 500 && leftovers() == 0; ++attempt) {
    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      std::string helper = ShellTest::HelperPath();
      ::execl(helper.c_str(), helper.c_str(), "--registry-writer", "killed", "1000000", (char*)nullptr);
      ::_exit(127);
    }
    ::usleep(useconds_t(5000 + attempt * 97 % 20000));
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  }
  ASSERT_GT(leftovers(), 0) << "no writer was killed inside a write";
  RegistryKey reopened;
  ASSERT_TRUE(reopened.Open(RegistryRoot::CurrentUser, u"Test\\Shared"));
  EXPECT_EQ(leftovers(), 0);
  String data;
  EXPECT_TRUE(reopened.GetString(u"before", data));
  EXPECT_TRUE(reopened.SetString(u"after", u"kill"));
}

}  // namespace
