// The demo operator's self-update: the dressed demo launcher with the
// reference configuration updates itself from the demo site to the newer
// build the site publishes, signed by the demo publisher, through the three
// processes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../DemoProcess.h"
#include "DemoSigning.h"
#include "UpdateTestSupport.h"

using namespace NivraTest;
namespace fs = std::filesystem;

TEST(DemoSelfUpdate, ReferenceConfigurationUpdatesFromTheDemoSite) {
  TemporaryFolder folder;
  UpdateProcesses processes(folder.Path());
  WriteBytes(folder / "module.lod", "no module in this test");
  std::string newer = folder / "newer/nivra";
  DemoProcess site({NIVRA_DEMO_SITE_PATH, "--module", folder / "module.lod"}, {"NIVRA_DEMO_NEWER_BUILD=" + newer});
  std::string port = site.FirstLine();
  ASSERT_FALSE(port.empty()) << site.output();

  // As scripts/run.sh makes them: the stamped configuration in both builds.
  std::string script = ReadBytes(std::string(NIVRA_DEMO_SCRIPT_DIR) + "/launcher.lua");
  for (size_t at = script.find("@PORT@"); at != std::string::npos; at = script.find("@PORT@", at))
    script.replace(at, 6, port);
  std::string oldProgram = folder / "bin/nivra";
  ASSERT_TRUE(MakeBuild(std::string(NIVRA_DEMO_SCRIPT_DIR) + "/skinned/nivra", oldProgram, script));
  ASSERT_TRUE(MakeBuild(NIVRA_DEMO_NEWER_BUILD, newer, script));
  // Signed last, with the demo publisher's key, which only this run trusts.
  ASSERT_EQ(std::system((std::string(NIVRA_TOOL_PATH) + " sign '" + newer + "' --cert " NIVRA_DEMO_SIGNING_CERT
                         " --key " NIVRA_DEMO_SIGNING_KEY " >/dev/null").c_str()),
            0);
  std::string oldBytes = ReadBytes(oldProgram), newBytes = ReadBytes(newer);
  ASSERT_NE(EngineMd5(oldBytes), EngineMd5(newBytes));

  std::vector<std::string> environment = {
      "HOME=" + folder / "home", "XDG_CONFIG_HOME=" + folder / "home/config", "XDG_DATA_HOME=" + folder / "home/share",
      "XDG_DESKTOP_DIR=" + folder / "home/Desktop", "NIVRA_DISPLAY=headless", "DISPLAY=", "NIVRA_DEBUG=",
      "NIVRA_MODULE_DIGEST_1=", "NIVRA_SIGNATURE_TRUST_FILE=" NIVRA_DEMO_TRUST_FILE,
      "NIVRA_PUBLISHER_NAME_1=" NIVRA_DEMO_PUBLISHER};
  LauncherProcess first(oldProgram, {}, folder.Path(), environment);
  // The updated program shows the launcher pages.
  ASSERT_TRUE(first.WaitFor("[MC] Show frame window", 60000)) << first.Log();
  pid_t updated = processes.WaitForProgram(oldProgram);
  ASSERT_GT(updated, 0) << first.Log();
  EXPECT_TRUE(UpdateProcesses::StopAndWait(updated));
  first.Finish();
  const std::string& log = first.Log();
  std::string downloaded = folder / ("home/nivra/vurn/vurn[" + EngineMd5(newBytes) + "]");
  EXPECT_NE(log.find("[MC] Local mc md5 " + EngineMd5(oldBytes) + ", remote mc md5 " + EngineMd5(newBytes)),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("cmd : /copy " + oldProgram), std::string::npos) << log;
  EXPECT_NE(log.find("cmd : /delete " + downloaded), std::string::npos) << log;
  EXPECT_TRUE(ReadBytes(oldProgram) == newBytes);
  EXPECT_FALSE(fs::exists(downloaded));
  EXPECT_TRUE(site.WaitFor("GET /client/nivra.md5 -> 200")) << site.output();
  EXPECT_TRUE(site.WaitFor("GET /client/nivra -> 200")) << site.output();
}
