#pragma once
// Tray icons over D-Bus: the StatusNotifierItem protocol that most desktops'
// panels speak on the session bus, in place of (or beside) an XEmbed tray.
//
// Three parties meet on the session bus:
// - the watcher owns the name "org.kde.StatusNotifierWatcher" (object
//   "/StatusNotifierWatcher"); items register with it, hosts ask it which
//   items exist, and its property IsStatusNotifierHostRegistered says whether
//   anything shows them;
// - a host (the panel's tray) shows every registered item;
// - an item exports the interface "org.kde.StatusNotifierItem" at
//   "/StatusNotifierItem" on its bus name and registers that name.
//
// Each of our items has a private connection of its own, so its bus name is
// a unique name (":1.42") that no other item shares and the default object
// path fits every watcher; closing the connection removes the item, since the
// watcher drops an item whose name vanishes.
//
// An item's picture is the property IconPixmap: an array of (width, height,
// bytes) whose bytes are the pixels row by row, four a pixel, A R G B in that
// order (ARGB32 in network byte order), not premultiplied. The host calls
// Activate(x, y) for a primary (left) click, SecondaryActivate for a middle
// click, ContextMenu(x, y) for a right click and Scroll(delta, orientation)
// for the wheel, with x and y where the click was on the screen. Hosts say
// nothing else about where the item is shown.
//
// Display thread only: D-Bus replies, signals and the host's calls are
// dispatched on the GLib main context the display thread waits on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Ui/UiTypes.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;

namespace Nivra {

// The desktop icon name of a generic program: the picture of a tray icon
// whose window has no icon, on either kind of tray.
constexpr const char* kGenericProgramIconName = "application-x-executable";

class Surface;

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the user's bus
// socket in XDG_RUNTIME_DIR; "" when there is neither. Looking for a tray
// never starts a bus of its own.
std::string SessionBusAddress();

// Follows the watcher on the session bus: whether it runs with a host
// registered, and who owns its name. `changed` runs (dispatched on the main
// context) whenever either of the two changes, including the bus going away.
class StatusNotifierWatch {
 public:
  explicit StatusNotifierWatch(std::function<void()> changed);
  ~StatusNotifierWatch();
  StatusNotifierWatch(const StatusNotifierWatch&) = delete;
  StatusNotifierWatch& operator=(const StatusNotifierWatch&) = delete;

  // Connects to the session bus when not connected (again after the bus went
  // away) and then learns the watcher's state at once; later changes arrive
  // through `changed`. False when there is no bus to connect to.
  bool Connect();
  // A watcher runs and tells that a host is registered.
  bool HostPresent() const { return !mOwner.empty() && mHostRegistered; }
  // The watcher's unique name, "" when none runs.
  const std::string& Owner() const { return mOwner; }

 private:
  friend struct WatchSignals;  // the bus's and the watcher's signals, and the replies
  void Disconnect();
  void OwnerChanged(const std::string& owner);
  // Asks `owner` whether a host is registered; the answer counts only while
  // `owner` still owns the watcher's name.
  void AskHostRegistered(const std::string& owner);
  void SetState(const std::string& owner, bool hostRegistered);

  std::function<void()> mChanged;
  GDBusConnection* mBus = nullptr;
  GCancellable* mCancel = nullptr;  // pending replies, cancelled when the connection goes
  std::vector<unsigned> mSubscriptions;
  unsigned long mClosedHandler = 0;
  std::string mLatestOwner;  // as the bus last told; mOwner follows once its host is known
  std::string mOwner;
  bool mHostRegistered = false;
};

// One tray icon exported as a StatusNotifierItem.
class StatusNotifierItem {
 public:
  // A click from the host: the mouse messages to post (down, then up).
  using ClickHandler = std::function<void(uint32_t downMessage, uint32_t upMessage)>;

  // Connects to the bus at `address` and exports the item there with the
  // given Id; null when the bus cannot be reached. Not registered yet.
  static std::unique_ptr<StatusNotifierItem> Create(const std::string& address, const std::string& id,
                                                    ClickHandler click);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Asks the watcher to take the item; again whenever a new watcher appears.
  void Register();
  // The picture (copied; null for the desktop's generic program icon) and
  // the tip, which is also the title. Hosts are told of a change.
  void SetPicture(const Surface* frame);
  void SetTip(const std::string& tip);
  // Where the host last reported a click on the item (Activate,
  // SecondaryActivate or ContextMenu); false before the first.
  bool LastClick(Point* at) const;
  const std::string& BusName() const { return mBusName; }

 private:
  friend struct ItemCalls;  // the host's calls and property reads
  StatusNotifierItem() = default;
  void Emit(const char* signal);  // a signal without arguments

  GDBusConnection* mBus = nullptr;
  unsigned mObject = 0;
  std::string mBusName;
  std::string mId;
  std::string mTip;
  int32_t mPictureWidth = 0;
  int32_t mPictureHeight = 0;
  std::vector<uint8_t> mPixmap;  // ARGB32, network order; empty: the generic icon by name
  ClickHandler mClick;
  bool mClicked = false;
  Point mClickPoint;
};

}  // namespace Nivra
