#include "NotifierDesktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "XProbe.h"

namespace Nivra::UiTest {

namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

// The bus allows everything (it is the test's own) and starts nothing on
// demand: the test starts what the panel needs, so it can end all of it.
constexpr const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=@FOLDER@/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// One panel along the top of the screen with the systray plugin alone.
constexpr const char* kPanelConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

bool WaitFor(const std::function<bool()>& holds, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void WriteFile(const std::string& path, std::string text, const std::string& folder) {
  for (size_t at; (at = text.find("@FOLDER@")) != std::string::npos;) text.replace(at, 8, folder);
  std::ofstream(path) << text;
}

// xfconf's daemon, from the command its D-Bus service file names.
std::string SettingsDaemon() {
  std::ifstream service("/usr/share/dbus-1/services/org.xfce.Xfconf.service");
  for (std::string line; std::getline(service, line);)
    if (line.rfind("Exec=", 0) == 0) return line.substr(5);
  return "";
}

}  // namespace

bool FindScreenColor(uint32_t rgb, int left, int top, int width, int height, int* x, int* y) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, width, height, AllPlanes, ZPixmap);
  bool found = false;
  for (int row = 0; image && row < height && !found; ++row) {
    for (int column = 0; column < width && !found; ++column) {
      if ((XGetPixel(image, column, row) & 0xFFFFFF) != rgb) continue;
      *x = left + column;
      *y = top + row;
      found = true;
    }
  }
  if (image) XDestroyImage(image);
  XCloseDisplay(display);
  return found;
}

NotifierDesktop::NotifierDesktop() {
  char folder[] = "/tmp/nivra-notifier-XXXXXX";
  if (mkdtemp(folder)) mFolder = folder;
  for (const char* sub : {"/config", "/config/xfce4", "/config/xfce4/xfconf", "/config/xfce4/xfconf/xfce-perchannel-xml",
                          "/data", "/cache", "/runtime"})
    mkdir((mFolder + sub).c_str(), 0700);
  WriteFile(mFolder + "/bus.conf", kBusConfig, mFolder);
  WriteFile(mFolder + "/config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml", kPanelConfig, mFolder);
}

NotifierDesktop::~NotifierDesktop() {
  StopXEmbedTray();
  StopPanel();
  if (mBus) {
    g_dbus_connection_close_sync(mBus, nullptr, nullptr);
    g_object_unref(mBus);
  }
  End(mSettings);
  End(mBusDaemon);
  if (!mFolder.empty()) std::system(("rm -rf '" + mFolder + "'").c_str());
}

bool NotifierDesktop::StartBus() {
  if (mFolder.empty()) return (mError = "no private folder"), false;
  // What the desktop's programs read: private folders, no accessibility bus,
  // no settings daemon, no virtual file systems.
  setenv("XDG_CONFIG_HOME", (mFolder + "/config").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (mFolder + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (mFolder + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (mFolder + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (mFolder + "/runtime").c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("GIO_USE_VFS", "local", 1);
  mAddress = "unix:path=" + mFolder + "/bus";
  setenv("DBUS_SESSION_BUS_ADDRESS", mAddress.c_str(), 1);
  mBusDaemon = Spawn({"dbus-daemon", "--nofork", "--config-file=" + mFolder + "/bus.conf"}, "dbus.log");
  if (mBusDaemon < 0) return false;
  auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  bool connected = WaitFor(
      [&] {
        mBus = g_dbus_connection_new_for_address_sync(mAddress.c_str(), flags, nullptr, nullptr, nullptr);
        return mBus != nullptr;
      },
      std::chrono::seconds(10));
  if (!connected) return (mError = "the private D-Bus daemon did not come up"), false;
  g_dbus_connection_signal_subscribe(
      mBus, nullptr, "org.kde.StatusNotifierItem", nullptr, "/StatusNotifierItem", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal, GVariant*, gpointer data) {
        static_cast<NotifierDesktop*>(data)->mItemSignals.emplace_back(signal);
      },
      this, nullptr);
  return true;
}

bool NotifierDesktop::StartPanel() {
  if (mSettings < 0) {
    std::string daemon = SettingsDaemon();
    if (daemon.empty()) return (mError = "xfconf is not installed (no org.xfce.Xfconf service)"), false;
    mSettings = Spawn({daemon}, "xfconfd.log");
    if (mSettings < 0) return false;
  }
  mPanel = Spawn({"xfce4-panel", "--disable-wm-check"}, "panel.log");
  if (mPanel < 0) return false;
  if (WaitFor([&] { return HostRegistered(); }, std::chrono::seconds(30))) return true;
  mError = "xfce4-panel did not register a notifier host within 30 s (see " + mFolder + "/panel.log)";
  return false;
}

void NotifierDesktop::StopPanel() { End(mPanel); }

bool NotifierDesktop::StartXEmbedTray() {
  mTrayer = Spawn({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120",
                   "--height", "32", "--SetDockType", "true"},
                  "trayer.log");
  if (mTrayer < 0) return false;
  if (WaitFor(SystemTrayRunning, std::chrono::seconds(15))) return true;
  mError = "trayer did not take the system tray selection";
  return false;
}

void NotifierDesktop::StopXEmbedTray() { End(mTrayer); }

bool NotifierDesktop::WatcherRuns() {
  GVariant* reply = g_dbus_connection_call_sync(mBus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kWatcher),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  return owned;
}

GVariant* NotifierDesktop::WatcherProperty(const char* name) {
  if (!mBus) return nullptr;
  GVariant* reply = g_dbus_connection_call_sync(mBus, kWatcher, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                                                g_variant_new("(ss)", kWatcher, name), G_VARIANT_TYPE("(v)"),
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr);
  if (!reply) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

bool NotifierDesktop::HostRegistered() {
  GVariant* value = WatcherProperty("IsStatusNotifierHostRegistered");
  bool registered = value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  if (value) g_variant_unref(value);
  return registered;
}

std::vector<std::string> NotifierDesktop::RegisteredItems() {
  std::vector<std::string> items;
  GVariant* value = WatcherProperty("RegisteredStatusNotifierItems");
  if (!value) return items;
  GVariantIter iter;
  g_variant_iter_init(&iter, value);
  const gchar* item;
  while (g_variant_iter_next(&iter, "&s", &item)) items.emplace_back(item);
  g_variant_unref(value);
  return items;
}

// A call to one of our items. The item answers on the main context of the
// test's own thread (the display thread), so the wait dispatches it.
GVariant* NotifierDesktop::CallAndDispatch(const std::string& item, const char* interface, const char* method,
                                           GVariant* parameters) {
  struct Wait {
    GVariant* reply = nullptr;
    bool done = false;
  } wait;
  g_dbus_connection_call(
      mBus, item.c_str(), "/StatusNotifierItem", interface, method, parameters, nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr,
      +[](GObject* bus, GAsyncResult* result, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        w->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
        w->done = true;
      },
      &wait);
  while (!wait.done) g_main_context_iteration(nullptr, TRUE);
  return wait.reply;
}

GVariant* NotifierDesktop::ItemProperty(const std::string& item, const char* name) {
  GVariant* reply = CallAndDispatch(item, "org.freedesktop.DBus.Properties", "Get",
                                    g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
  if (!reply) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

bool NotifierDesktop::CallItem(const std::string& item, const char* method, int x, int y) {
  GVariant* reply = CallAndDispatch(item, "org.kde.StatusNotifierItem", method, g_variant_new("(ii)", x, y));
  if (reply) g_variant_unref(reply);
  return reply != nullptr;
}

// The program in a process group of its own (a panel starts its plugins as
// children), with its output in the private folder; -1 with error() on failure.
pid_t NotifierDesktop::Spawn(const std::vector<std::string>& argv, const char* logName) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::string log = mFolder + "/" + logName;
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execvp(args[0], args.data());
    _exit(127);
  }
  if (pid < 0) {
    mError = std::string("cannot start ") + argv[0] + ": " + std::strerror(errno);
    return -1;
  }
  setpgid(pid, pid);  // also from here, so that End never meets a pid not yet in its group
  return pid;
}

void NotifierDesktop::End(pid_t& group) {
  if (group <= 0) return;
  kill(-group, SIGTERM);
  bool ended = WaitFor([&] { return waitpid(group, nullptr, WNOHANG) == group; }, std::chrono::seconds(3));
  kill(-group, SIGKILL);  // the leader's children too (the panel's plugin)
  if (!ended) waitpid(group, nullptr, 0);
  group = -1;
}

// ---- The test's own watcher ----

struct TestWatcherCalls {
  static constexpr const char* kInterfaceXml =
      "<node><interface name='org.kde.StatusNotifierWatcher'>"
      "<method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/></method>"
      "<method name='RegisterStatusNotifierHost'><arg name='service' type='s' direction='in'/></method>"
      "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
      "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
      "<property name='ProtocolVersion' type='i' access='read'/>"
      "<signal name='StatusNotifierHostRegistered'/>"
      "</interface></node>";

  static void Method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* watcher = static_cast<TestWatcher*>(data);
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
      const gchar* service = nullptr;
      g_variant_get(parameters, "(&s)", &service);
      std::lock_guard<std::mutex> guard(watcher->mLock);
      watcher->mItems.emplace_back(service);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* Property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                            gpointer data) {
    auto* watcher = static_cast<TestWatcher*>(data);
    if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
    if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (const std::string& item : watcher->Items()) g_variant_builder_add(&items, "s", item.c_str());
    return g_variant_builder_end(&items);
  }
};

TestWatcher::TestWatcher(const std::string& address) {
  mContext = g_main_context_new();
  std::promise<bool> owns;
  std::future<bool> answer = owns.get_future();
  mThread = std::thread([this, address, &owns] {
    g_main_context_push_thread_default(mContext);
    Serve(address, owns);
    g_main_context_pop_thread_default(mContext);
  });
  mOwnsName = answer.get();
}

void TestWatcher::Serve(const std::string& address, std::promise<bool>& owns) {
  auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(TestWatcherCalls::kInterfaceXml, nullptr);
  static const GDBusInterfaceVTable vtable = {TestWatcherCalls::Method, TestWatcherCalls::Property, nullptr, {}};
  guint object = bus ? g_dbus_connection_register_object(bus, kWatcherPath, node->interfaces[0], &vtable, this,
                                                          nullptr, nullptr)
                     : 0;
  // RequestName with "allow replacement" (1) and "replace existing" (2); the
  // answer 1 means primary owner.
  guint32 result = 0;
  if (object) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", kWatcher, 3u), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (reply) {
      g_variant_get(reply, "(u)", &result);
      g_variant_unref(reply);
    }
  }
  bool primary = result == 1;
  if (primary)
    g_dbus_connection_emit_signal(bus, nullptr, kWatcherPath, kWatcher, "StatusNotifierHostRegistered", nullptr,
                                  nullptr);
  owns.set_value(primary);
  while (primary && !mQuit) g_main_context_iteration(mContext, TRUE);
  if (object) g_dbus_connection_unregister_object(bus, object);
  if (bus) {
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
}

TestWatcher::~TestWatcher() {
  mQuit = true;
  g_main_context_wakeup(mContext);
  if (mThread.joinable()) mThread.join();
  g_main_context_unref(mContext);
}

std::vector<std::string> TestWatcher::Items() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mItems;
}

}  // namespace Nivra::UiTest
