// The whole demo under a private Xvfb, as scripts/run.sh runs it without a
// display: the site (the module stalling on its first host), the dressed
// launcher with the stamped reference configuration in a home of its own,
// and the scripted player logging in, choosing a server, watching the game
// and quitting through real X input. Then what each party saw: the site, the
// game module's call log and the launcher's exit code. The tray is a notifier
// watcher of the test's own on a private session bus: the main window's icon
// registers there and is gone before the launcher ends.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "DemoProcess.h"
#include "DemoSigning.h"
#include "NotifierDesktop.h"
#include "XProbe.h"
#include "XvfbServer.h"

namespace NivraTest {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The process runs and is not a zombie waiting to be collected.
bool ProcessRuns(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Whether a bus name (an item's unique name) still has an owner on the bus.
bool NameHasOwner(GDBusConnection* bus, const std::string& name) {
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
                                  G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (reply == nullptr) return true;  // unanswered: not known to be gone
  gboolean owned = TRUE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

TEST(DemoFlow, PlayerLogsInPlaysAndQuitsThroughRealInput) {
  Nivra::TestSupport::XvfbServer display(1920, 1080);
  ASSERT_TRUE(display.ok()) << display.error();
  // NIVRA_TEST_WINDOW_MANAGER=openbox plays it under a window manager, which
  // frames, places and focuses the windows in its own time, as on a desktop
  // (run by hand: on a loaded machine the exit page was once not where the
  // player looks for it).
  struct Probe {
    ~Probe() { ::Nivra::UiTest::CloseProbe(); }  // before the server ends
  } probe;
  if (const char* manager = std::getenv("NIVRA_TEST_WINDOW_MANAGER"); manager && *manager) {
    ASSERT_TRUE(::Nivra::UiTest::OpenProbe(display.display()));
    ASSERT_TRUE(display.StartClient({manager, "--sm-disable"}, ::Nivra::UiTest::WindowManagerRunning))
        << display.error();
  }
  ::Nivra::UiTest::NotifierDesktop desktop;
  ASSERT_TRUE(desktop.StartBus()) << desktop.error();
  ::Nivra::UiTest::TestWatcher tray(desktop.BusAddress());
  ASSERT_TRUE(tray.OwnsName());
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      desktop.BusAddress().c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ASSERT_NE(bus, nullptr);
  char pattern[] = "/tmp/nivra-demo-flow-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  const fs::path home = folder / "home", shots = folder / "shots", work = home / "nivra/vurn";
  fs::create_directories(work);
  fs::create_directories(shots);

  DemoProcess site({NIVRA_DEMO_SITE_PATH, "--module", NIVRA_DEMO_GAME_MODULE, "--stall", "127.0.0.1"}, {});
  const std::string port = site.FirstLine();
  ASSERT_FALSE(port.empty()) << site.output();

  // The reference configuration with the port stamped in, as a resource of a
  // copy of the dressed launcher.
  std::string script = ReadText(std::string(NIVRA_DEMO_SCRIPT_DIR) + "/launcher.lua");
  for (size_t at = script.find("@PORT@"); at != std::string::npos; at = script.find("@PORT@", at))
    script.replace(at, 6, port);
  std::ofstream(folder / "launcher.lua", std::ios::binary) << script;
  fs::copy_file(std::string(NIVRA_DEMO_SCRIPT_DIR) + "/skinned/nivra", folder / "nivra");
  std::string add = std::string(NIVRA_TOOL_PATH) + " resources add " + (folder / "nivra").string() +
                    " launcher.lua " + (folder / "launcher.lua").string() + " >/dev/null";
  ASSERT_EQ(std::system(add.c_str()), 0);
  std::ofstream(work / "mc.cfg") << "mclog\n";

  const std::string gameLog = (folder / "game.log").string();
  // In sanitizer builds: the page engine and the toolkit keep allocations
  // until exit; their stacks are told apart only when unwound in full.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string sanitizer = std::string(asan ? asan : "") + ":fast_unwind_on_malloc=0";
  DemoProcess launcher({(folder / "nivra").string()},
                       {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                        "XDG_DATA_HOME=" + (home / ".local/share").string(),
                        "XDG_CACHE_HOME=" + (home / ".cache").string(),
                        "XDG_DESKTOP_DIR=" + (home / "Desktop").string(), "NIVRA_DISPLAY=gtk",
                        "NIVRA_SIGNATURE_TRUST_FILE=" NIVRA_DEMO_TRUST_FILE,
                        "NIVRA_PUBLISHER_NAME_1=" NIVRA_DEMO_PUBLISHER,
                        "NIVRA_DEMO_GAME_LOG=" + gameLog, "ASAN_OPTIONS=" + sanitizer,
                        "LSAN_OPTIONS=suppressions=" NIVRA_BROWSER_LEAKS ":print_suppressions=0"},
                       folder.string());
  ASSERT_TRUE(launcher.started());
  // The player reads the site's log as a file: it is kept current while the
  // player plays (ten minutes at most: a safety net, each step has its own limit).
  const fs::path siteLog = folder / "site.log";
  auto copySiteLog = [&] {
    site.Drain();
    std::ofstream(siteLog, std::ios::binary) << site.output();
  };
  copySiteLog();
  DemoProcess player({NIVRA_DEMO_PLAYER_PATH, "--launcher-pid", std::to_string(launcher.pid()), "--site-log",
                      siteLog.string(), "--game-log", gameLog, "--shots", shots.string(), "--user", "demo",
                      "--password", "vurn-demo", "--timeout", "90"},
                     {});
  int playerStatus = -2;
  std::string trayItem;          // the main window's icon, once it registered
  bool trayItemLeftFirst = false;  // it left the bus while the launcher still ran
  for (int i = 0; i < 10 * 60 * 10 && (playerStatus = player.Poll()) == -2; ++i) {
    copySiteLog();
    launcher.Drain();
    if (trayItem.empty() && !tray.Items().empty()) trayItem = tray.Items().front();
    if (!trayItem.empty() && !trayItemLeftFirst && !NameHasOwner(bus, trayItem))
      trayItemLeftFirst = ProcessRuns(launcher.pid());
    usleep(100000);
  }
  EXPECT_EQ(playerStatus, 0) << player.output();
  EXPECT_EQ(launcher.Wait(30), 0) << launcher.output();
  // The shutdown took the tray icon away itself (the plugin offer and its
  // notice keep the launcher running well after that).
  EXPECT_FALSE(trayItem.empty()) << "the main window's tray icon never registered";
  EXPECT_TRUE(trayItemLeftFirst) << "the tray icon " << trayItem << " was not removed before the launcher ended";
  g_object_unref(bus);

  const std::string siteText = site.output();
  // The info query was signed, carried the session and was answered.
  EXPECT_NE(siteText.find("GET /geturl -> 200 host 127.0.0.1:" + port + " with session"), std::string::npos);
  EXPECT_NE(siteText.find("info query for page key S1001: {\"errno\":0}"), std::string::npos) << siteText;
  // The module stalled on its own host and came from the next one, with the
  // Host header of the address's own host.
  EXPECT_NE(siteText.find("module request 127.0.0.1 stalls"), std::string::npos) << siteText;
  EXPECT_NE(siteText.find("request 127.0.0.2 GET /lod/nivra3d.lod -> 200 host localhost:" + port),
            std::string::npos)
      << siteText;
  // The module ran: created, set up with the page's parameters, rendered, and
  // deleted before its library went away.
  std::string calls = ReadText(gameLog);
  size_t create = calls.find("create\n"), setup = calls.find("setup server=1001\n"), frame = calls.find("frame\n"),
         remove = calls.find("delete\n"), unload = calls.find("unload\n");
  EXPECT_NE(create, std::string::npos) << calls;
  EXPECT_LT(create, setup) << calls;
  EXPECT_LT(setup, frame) << calls;
  EXPECT_LT(frame, remove) << calls;
  EXPECT_LT(remove, unload) << calls;
  for (const char* shot : {"01-launcher-window.png", "02-login.png", "03-server-list.png",
                           "04-main-window-loading.png", "05-game.png", "07-game-key.png", "09-quit-question.png"})
    EXPECT_TRUE(fs::is_regular_file(shots / shot)) << shot;
  site.Stop();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace NivraTest
