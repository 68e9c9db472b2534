#pragma once
// A desktop whose tray speaks the StatusNotifierItem protocol, for the tray
// tests: a private D-Bus session bus (never the machine's), the xfce panel
// with only its systray plugin (it runs the watcher itself and hosts the
// items; xfconf keeps its configuration under a private XDG_CONFIG_HOME), and
// trayer as a plain XEmbed tray. Every program runs in a process group of its
// own and is ended with it.
//
// It also plays the host's part on the bus: it reads the watcher and the
// items and calls them as a host does.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GVariant GVariant;

namespace Nivra::UiTest {

// Where the screen shows the colour (0xRRGGBB) inside the rectangle, read
// with one XGetImage from a connection of its own.
bool FindScreenColor(uint32_t rgb, int left, int top, int width, int height, int* x, int* y);

class NotifierDesktop {
 public:
  NotifierDesktop();  // makes the private folders; starts nothing
  ~NotifierDesktop();
  NotifierDesktop(const NotifierDesktop&) = delete;
  NotifierDesktop& operator=(const NotifierDesktop&) = delete;

  // Starts the bus and points DBUS_SESSION_BUS_ADDRESS at it (and the XDG
  // folders at private ones); false with error() when it does not come up.
  bool StartBus();
  // Starts the panel (and xfconf's daemon, once) and waits until its watcher has a host registered.
  bool StartPanel();
  void StopPanel();
  // Starts trayer and waits until it owns the XEmbed tray selection.
  bool StartXEmbedTray();
  void StopXEmbedTray();
  const std::string& error() const { return mError; }
  const std::string& BusAddress() const { return mAddress; }

  // The watcher's view.
  bool WatcherRuns();
  bool HostRegistered();
  std::vector<std::string> RegisteredItems();
  // The item's property (a new reference; null on failure), and a call of one
  // of its methods with a point, as a host makes them.
  GVariant* ItemProperty(const std::string& item, const char* name);
  bool CallItem(const std::string& item, const char* method, int x, int y);
  // The items' signals ("NewIcon"...) seen since the bus started, as a host
  // hears them (dispatched on the test thread's main context).
  const std::vector<std::string>& ItemSignals() const { return mItemSignals; }

 private:
  pid_t Spawn(const std::vector<std::string>& argv, const char* logName);
  void End(pid_t& group);
  GVariant* WatcherProperty(const char* name);
  GVariant* CallAndDispatch(const std::string& item, const char* interface, const char* method, GVariant* parameters);

  std::string mFolder;
  std::string mAddress;
  std::string mError;
  GDBusConnection* mBus = nullptr;  // the test's own connection, as a host has
  std::vector<std::string> mItemSignals;
  pid_t mBusDaemon = -1, mSettings = -1, mPanel = -1, mTrayer = -1;
};

// A watcher of the test's own on the bus at `address`, served from a thread
// of its own so that it answers while the test thread waits. It takes the
// watcher's name, replacing an owner that allows it and allowing its own
// replacement, says that a host is registered, and records the items that
// register with it.
class TestWatcher {
 public:
  explicit TestWatcher(const std::string& address);
  ~TestWatcher();
  TestWatcher(const TestWatcher&) = delete;
  TestWatcher& operator=(const TestWatcher&) = delete;

  bool OwnsName() const { return mOwnsName; }
  std::vector<std::string> Items() const;

 private:
  friend struct TestWatcherCalls;
  void Serve(const std::string& address, std::promise<bool>& owns);

  GMainContext* mContext = nullptr;
  std::atomic<bool> mQuit{false};
  std::thread mThread;
  bool mOwnsName = false;  // set before the constructor returns
  mutable std::mutex mLock;
  std::vector<std::string> mItems;
};

}  // namespace Nivra::UiTest
