// The player closes the progress window while the newer build downloads: the
// program ends after start-up, and nothing of the download is left.
#include <gtest/gtest.h>

#include "XvfbServer.h"
#include "UpdateTestSupport.h"
#include "XProbe.h"

using namespace NivraTest;

TEST_F(SelfUpdateTest, ClosingTheProgressWindowDuringTheDownloadEndsTheProgram) {
  Nivra::TestSupport::XvfbServer display;
  ASSERT_TRUE(display.ok()) << display.error();
  ASSERT_TRUE(Nivra::UiTest::OpenProbe(display.display()));
  MakeBuilds();
  server.Stall();
  std::vector<std::string> environment = Environment(true, true);
  // What the desktop libraries keep until the process ends (sanitizer build).
  environment.push_back("LSAN_OPTIONS=suppressions=" NIVRA_DESKTOP_LEAKS ":print_suppressions=0");
  LauncherProcess launcher(oldProgram, {}, folder.Path(), environment);
  ASSERT_TRUE(launcher.WaitFor("[MC] Start download mc from")) << launcher.Log();
  // The configuration's progress window: an ordinary window at (100, 100).
  unsigned long window = 0;

  for (int waited = 0; waited < 10000 && window == 0; waited += 20) {
    unsigned long found = Nivra::UiTest::TopLevelAt(200, 150);
    int x = 0, y = 0, width = 0, height = 0;
    if (found != 0 && Nivra::UiTest::XGeometry(found, &x, &y, &width, &height) && width == 325 && height == 149)
      window = found;
    else
      usleep(20000);
  }
  ASSERT_NE(window, 0ul) << "the progress window did not show\n" << launcher.Log();
  Nivra::UiTest::SendCloseRequest(window);
  EXPECT_EQ(launcher.Finish(), 0) << launcher.Log();
  Nivra::UiTest::CloseProbe();
  const std::string& log = launcher.Log();
  EXPECT_EQ(log.find("[MC] Show web window"), std::string::npos) << "the launcher went on\n" << log;
  EXPECT_EQ(log.find("[MC] MC download fail"), std::string::npos) << log;
  EXPECT_NE(log.find("[MC] Shutdown complete"), std::string::npos) << log;
  EXPECT_TRUE(Downloads().empty()) << log;
  EXPECT_TRUE(ReadBytes(oldProgram) == oldBytes);
}
