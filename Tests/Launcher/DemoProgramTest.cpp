// The launcher program carrying the reference configuration, copied under the
// names the configuration tells apart: which start page each copy opens (read
// from its log), and the "/regserver" role ending the program with code 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DemoProcess.h"

namespace NivraTest {
namespace {

namespace fs = std::filesystem;

const std::string kPlatform = "http://127.0.0.1:@PORT@";
const std::string kEntry = kPlatform + "/gamelogin_m.html?src=";

class DemoProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/nivra-demo-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    sFolder = pattern;
    // One launcher with the reference configuration as its resource; the
    // copies below keep it (resources travel inside the file).
    fs::copy_file(NIVRA_LAUNCHER_PATH, sFolder / "nivra");
    std::string add = std::string(NIVRA_TOOL_PATH) + " resources add " + (sFolder / "nivra").string() +
                      " launcher.lua " + NIVRA_DEMO_SCRIPT_DIR + "/launcher.lua";
    ASSERT_EQ(std::system(add.c_str()), 0) << add;
  }
  static void TearDownTestSuite() { fs::remove_all(sFolder); }

  // Runs a copy of the launcher named `name` in its own home folder, headless,
  // with its log on the console, and returns the address of the first page
  // it adds (empty when the program ended or gave no such line in time).
  static std::string StartPage(const std::string& name, const std::string& argument = "") {
    fs::path home = sFolder / ("home-" + name);
    fs::create_directories(home);
    fs::path program = home / name;
    fs::copy_file(sFolder / "nivra", program, fs::copy_options::overwrite_existing);
    std::vector<std::string> argv = {program.string()};
    if (!argument.empty()) argv.push_back(argument);
    DemoProcess launcher(argv, Environment(home), home.string());
    EXPECT_TRUE(launcher.started());
    const std::string prefix = "[MC] Add page at: ";
    std::string line = launcher.LineWith(prefix);
    return line.empty() ? "" : line.substr(line.find(prefix) + prefix.size());
  }

  static std::vector<std::string> Environment(const fs::path& home) {
    return {"HOME=" + home.string(),
            "XDG_CONFIG_HOME=" + (home / ".config").string(),
            "XDG_DATA_HOME=" + (home / ".local/share").string(),
            "XDG_DESKTOP_DIR=" + (home / "Desktop").string(),
            "NIVRA_DISPLAY=headless",
            "[NIVRA-DEBUG]=YES"};
  }

  static fs::path sFolder;
};

fs::path DemoProgramTest::sFolder;

TEST_F(DemoProgramTest, CopiesUnderTheThreeNameRulesOpenTheirStartPages) {
  const struct {
    const char* name;
    std::string page;
  } cases[] = {
      {"nivra", kEntry},                                           // the shipped name: the plain branch
      {"vurn-summer", kPlatform + "/dl?s=summer"},                 // hyphen: the download landing page
      {"vurn-summer[2]", kPlatform + "/dl?s=summer"},              // a browser's copy number is ignored
      {"vurn_0123456789xyz", kEntry + "?eno=0123456789&mac="},     // underscore: the channel, 10 characters
      {"vurn_0123456789xyz[1]", kEntry + "?eno=0123456789&mac="},
  };
  for (const auto& c : cases) {
    std::string page = StartPage(c.name);
    EXPECT_EQ(page.substr(0, c.page.size()), c.page) << c.name << ": " << page;
  }
}

TEST_F(DemoProgramTest, RegserverEndsTheProgramWithCodeOneAndNoPage) {
  fs::path home = sFolder / "home-regserver";
  fs::create_directories(home);
  DemoProcess launcher({(sFolder / "nivra").string(), "/RegServer"}, Environment(home), home.string());
  EXPECT_EQ(launcher.Wait(), 1) << launcher.output();
  EXPECT_EQ(launcher.output().find("[MC] Add page at:"), std::string::npos) << launcher.output();
  EXPECT_FALSE(fs::exists(home / "nivra")) << "no working folder is chosen after an abort";
}

TEST_F(DemoProgramTest, PassedAddressOfTheServerListOpensIt) {
  std::string servers = kPlatform + "/zonelist_m.html?src=";
  EXPECT_EQ(StartPage("nivra", servers), servers);
}

}  // namespace
}  // namespace NivraTest
