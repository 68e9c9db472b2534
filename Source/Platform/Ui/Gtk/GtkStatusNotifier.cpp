#include "Platform/Ui/Gtk/GtkStatusNotifier.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "Platform/Ui/Message.h"
#include "Platform/Ui/Surface.h"

namespace Nivra {

namespace {

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
// How long a question to the bus or the watcher may keep the display thread.
constexpr int kCallTimeoutMs = 1000;

constexpr const char* kItemInterfaceXml =
    "<node><interface name='org.kde.StatusNotifierItem'>"
    "<property name='Category' type='s' access='read'/>"
    "<property name='Id' type='s' access='read'/>"
    "<property name='Title' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/>"
    "<property name='WindowId' type='i' access='read'/>"
    "<property name='IconName' type='s' access='read'/>"
    "<property name='IconPixmap' type='a(iiay)' access='read'/>"
    "<property name='OverlayIconName' type='s' access='read'/>"
    "<property name='OverlayIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='AttentionIconName' type='s' access='read'/>"
    "<property name='AttentionIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='AttentionMovieName' type='s' access='read'/>"
    "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
    "<property name='ItemIsMenu' type='b' access='read'/>"
    "<method name='Activate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>"
    "<method name='SecondaryActivate'><arg name='x' type='i' direction='in'/>"
    "<arg name='y' type='i' direction='in'/></method>"
    "<method name='ContextMenu'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>"
    "<method name='Scroll'><arg name='delta' type='i' direction='in'/>"
    "<arg name='orientation' type='s' direction='in'/></method>"
    "<signal name='NewTitle'/><signal name='NewIcon'/><signal name='NewAttentionIcon'/>"
    "<signal name='NewOverlayIcon'/><signal name='NewToolTip'/>"
    "<signal name='NewStatus'><arg name='status' type='s'/></signal>"
    "</interface></node>";

GDBusInterfaceInfo* ItemInterfaceInfo() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemInterfaceXml, nullptr);
  return node ? node->interfaces[0] : nullptr;
}

// A private connection to the bus at `address`; null when it cannot be had.
GDBusConnection* OpenBus(const std::string& address) {
  if (address.empty()) return nullptr;
  auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, &error);
  g_clear_error(&error);
  return bus;
}

void CloseBus(GDBusConnection* bus) {
  g_dbus_connection_close(bus, nullptr, nullptr, nullptr);
  g_object_unref(bus);
}

GVariant* PixmapArray(int32_t width, int32_t height, const std::vector<uint8_t>& bytes) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  if (!bytes.empty()) {
    g_variant_builder_add(&builder, "(ii@ay)", width, height,
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1));
  }
  return g_variant_builder_end(&builder);
}

// The frame's pixels as the protocol wants them: A R G B bytes, not premultiplied.
std::vector<uint8_t> NetworkArgb(const Surface& frame) {
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t(frame.Width()) * frame.Height() * 4);
  for (int32_t y = 0; y < frame.Height(); ++y) {
    for (int32_t x = 0; x < frame.Width(); ++x) {
      Color pixel = frame.GetPixel(x, y);  // 0xAARRGGBB, not premultiplied
      for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(pixel >> shift));
    }
  }
  return bytes;
}

}  // namespace

std::string SessionBusAddress() {
  if (const char* address = getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  std::string socket = std::string(runtime) + "/bus";
  struct stat status;
  if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return "";
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

// ---- The watcher ----

struct WatchSignals {
  struct Question {
    StatusNotifierWatch* watch;
    std::string owner;
  };

  static void NameOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant* parameters, gpointer data) {
    const gchar *name, *oldOwner, *newOwner;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    static_cast<StatusNotifierWatch*>(data)->OwnerChanged(newOwner);
  }

  // StatusNotifierHostRegistered and its opposite: the answer may have changed.
  static void WatcherSignal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* signal,
                            GVariant*, gpointer data) {
    auto* watch = static_cast<StatusNotifierWatch*>(data);
    if (g_str_has_prefix(signal, "StatusNotifierHost") && sender && watch->mLatestOwner == sender)
      watch->AskHostRegistered(sender);
  }

  static void Closed(GDBusConnection*, gboolean, GError*, gpointer data) {
    auto* watch = static_cast<StatusNotifierWatch*>(data);
    watch->mLatestOwner.clear();
    watch->SetState("", false);
  }

  static void Answered(GObject* bus, GAsyncResult* result, gpointer data) {
    auto* question = static_cast<Question*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);  // the watch is gone
    if (!cancelled && question->watch->mLatestOwner == question->owner)
      question->watch->SetState(question->owner, HostRegistered(reply));
    g_clear_error(&error);
    if (reply) g_variant_unref(reply);
    delete question;
  }

  // The reply of Properties.Get for IsStatusNotifierHostRegistered; false for an error.
  static bool HostRegistered(GVariant* reply) {
    if (!reply) return false;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    bool registered = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    return registered;
  }
};

StatusNotifierWatch::StatusNotifierWatch(std::function<void()> changed) : mChanged(std::move(changed)) {}

StatusNotifierWatch::~StatusNotifierWatch() { Disconnect(); }

bool StatusNotifierWatch::Connect() {
  if (mBus && !g_dbus_connection_is_closed(mBus)) return true;
  Disconnect();
  mBus = OpenBus(SessionBusAddress());
  if (!mBus) return false;
  mCancel = g_cancellable_new();
  mClosedHandler = g_signal_connect(mBus, "closed", G_CALLBACK(WatchSignals::Closed), this);
  // Subscribed before the owner is asked, so no change falls between the two.
  mSubscriptions.push_back(g_dbus_connection_signal_subscribe(mBus, kBusName, kBusName, "NameOwnerChanged", kBusPath,
                                                              kWatcherName, G_DBUS_SIGNAL_FLAGS_NONE,
                                                              WatchSignals::NameOwnerChanged, this, nullptr));
  // Any sender: the watcher's signals are taken only from its current owner.
  mSubscriptions.push_back(g_dbus_connection_signal_subscribe(mBus, nullptr, kWatcherInterface, nullptr, kWatcherPath,
                                                              nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                              WatchSignals::WatcherSignal, this, nullptr));
  // The state now, so that the first icons go straight to the right kind of tray.
  std::string owner;
  if (GVariant* reply = g_dbus_connection_call_sync(mBus, kBusName, kBusPath, kBusName, "GetNameOwner",
                                                    g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(s)"),
                                                    G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr)) {
    const gchar* name = nullptr;
    g_variant_get(reply, "(&s)", &name);
    owner = name;
    g_variant_unref(reply);
  }
  bool host = false;
  if (!owner.empty()) {
    GVariant* reply = g_dbus_connection_call_sync(
        mBus, owner.c_str(), kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr);
    host = WatchSignals::HostRegistered(reply);
    if (reply) g_variant_unref(reply);
  }
  mLatestOwner = owner;
  mOwner = owner;
  mHostRegistered = host;
  return true;
}

void StatusNotifierWatch::Disconnect() {
  if (!mBus) return;
  g_cancellable_cancel(mCancel);
  g_clear_object(&mCancel);
  for (unsigned subscription : mSubscriptions) g_dbus_connection_signal_unsubscribe(mBus, subscription);
  mSubscriptions.clear();
  g_signal_handler_disconnect(mBus, mClosedHandler);
  mClosedHandler = 0;
  CloseBus(mBus);
  mBus = nullptr;
  mLatestOwner.clear();
  mOwner.clear();
  mHostRegistered = false;
}

void StatusNotifierWatch::OwnerChanged(const std::string& owner) {
  mLatestOwner = owner;
  if (owner.empty()) SetState("", false);
  else AskHostRegistered(owner);
}

void StatusNotifierWatch::AskHostRegistered(const std::string& owner) {
  g_dbus_connection_call(mBus, owner.c_str(), kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, mCancel,
                         WatchSignals::Answered, new WatchSignals::Question{this, owner});
}

void StatusNotifierWatch::SetState(const std::string& owner, bool hostRegistered) {
  if (owner == mOwner && hostRegistered == mHostRegistered) return;
  mOwner = owner;
  mHostRegistered = hostRegistered;
  if (mChanged) mChanged();
}

// ---- An item ----

struct ItemCalls {
  static void Method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* item = static_cast<StatusNotifierItem*>(data);
    struct Click {
      const char* method;
      uint32_t down, up;
    };
    static const Click kClicks[] = {{"Activate", WM_LBUTTONDOWN, WM_LBUTTONUP},
                                    {"SecondaryActivate", WM_MBUTTONDOWN, WM_MBUTTONUP},
                                    {"ContextMenu", WM_RBUTTONDOWN, WM_RBUTTONUP}};
    for (const Click& click : kClicks) {
      if (g_strcmp0(method, click.method) != 0) continue;
      g_variant_get(parameters, "(ii)", &item->mClickPoint.x, &item->mClickPoint.y);
      item->mClicked = true;
      if (item->mClick) item->mClick(click.down, click.up);
    }
    // Scroll: a tray icon's callback gets no wheel messages.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* Property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                            gpointer data) {
    auto* item = static_cast<StatusNotifierItem*>(data);
    std::string_view property = name;
    if (property == "Category") return g_variant_new_string("ApplicationStatus");
    if (property == "Id") return g_variant_new_string(item->mId.c_str());
    if (property == "Title") return g_variant_new_string(item->mTip.c_str());
    if (property == "Status") return g_variant_new_string("Active");
    if (property == "WindowId") return g_variant_new_int32(0);
    if (property == "IconName") return g_variant_new_string(item->mPixmap.empty() ? kGenericProgramIconName : "");
    if (property == "IconPixmap") return PixmapArray(item->mPictureWidth, item->mPictureHeight, item->mPixmap);
    if (property == "ToolTip")
      return g_variant_new("(s@a(iiay)ss)", "", PixmapArray(0, 0, {}), item->mTip.c_str(), "");
    if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap") return PixmapArray(0, 0, {});
    return g_variant_new_string("");  // the overlay and attention names and the movie: none
  }
};

std::unique_ptr<StatusNotifierItem> StatusNotifierItem::Create(const std::string& address, const std::string& id,
                                                               ClickHandler click) {
  GDBusInterfaceInfo* info = ItemInterfaceInfo();
  GDBusConnection* bus = info ? OpenBus(address) : nullptr;
  if (!bus) return nullptr;
  std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem());
  item->mBus = bus;
  item->mBusName = g_dbus_connection_get_unique_name(bus);
  item->mId = id;
  item->mClick = std::move(click);
  static const GDBusInterfaceVTable vtable = {ItemCalls::Method, ItemCalls::Property, nullptr, {}};
  item->mObject = g_dbus_connection_register_object(bus, kItemPath, info, &vtable, item.get(), nullptr, nullptr);
  if (!item->mObject) return nullptr;
  return item;
}

StatusNotifierItem::~StatusNotifierItem() {
  if (mObject) g_dbus_connection_unregister_object(mBus, mObject);
  // The watcher drops the item when its name leaves the bus.
  CloseBus(mBus);
}

void StatusNotifierItem::Register() {
  // No reply is awaited: a watcher that refuses leaves the item unshown,
  // and a new watcher is asked again.
  g_dbus_connection_call(mBus, kWatcherName, kWatcherPath, kWatcherInterface, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", mBusName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                         kCallTimeoutMs, nullptr, nullptr, nullptr);
}

void StatusNotifierItem::SetPicture(const Surface* frame) {
  std::vector<uint8_t> pixmap = frame && frame->IsValid() ? NetworkArgb(*frame) : std::vector<uint8_t>();
  int32_t width = pixmap.empty() ? 0 : frame->Width(), height = pixmap.empty() ? 0 : frame->Height();
  if (pixmap == mPixmap && width == mPictureWidth && height == mPictureHeight) return;
  mPixmap.swap(pixmap);
  mPictureWidth = width;
  mPictureHeight = height;
  Emit("NewIcon");
}

void StatusNotifierItem::SetTip(const std::string& tip) {
  if (tip == mTip) return;
  mTip = tip;
  Emit("NewTitle");
  Emit("NewToolTip");
}

bool StatusNotifierItem::LastClick(Point* at) const {
  if (mClicked) *at = mClickPoint;
  return mClicked;
}

void StatusNotifierItem::Emit(const char* signal) {
  g_dbus_connection_emit_signal(mBus, nullptr, kItemPath, kItemInterface, signal, nullptr, nullptr);
}

}  // namespace Nivra
