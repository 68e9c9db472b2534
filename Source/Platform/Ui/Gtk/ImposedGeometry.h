#pragma once
// Tells the places and sizes the desktop imposes on a window (a tiling
// gesture, a pager, the window manager keeping it on the screen) from the
// echoes of the window's own requests. Every move or size we ask for comes
// back as a configure notice, often late and sometimes merged with a later
// request; only a configure that answers none of our requests, arriving when
// none is outstanding, was the desktop's own. A request the window manager
// changes never gets its echo: once it has waited kAnswerLimit, the last
// configure seen counts as the desktop's answer.
#include <cstdint>
#include <deque>
#include <optional>

#include "Platform/Ui/UiTypes.h"

namespace Nivra {

class ImposedGeometry {
 public:
  static constexpr uint64_t kAnswerLimit = 2000;  // milliseconds

  // We asked the desktop for this rectangle (screen coordinates).
  void Requested(const Rect& rect, uint64_t now);
  // The desktop reports the window at `seen`. Returns it when the desktop
  // imposed it; nothing when it answers (or may still answer) our requests.
  std::optional<Rect> Configured(const Rect& seen, uint64_t now);
  // Later, with no new configure: the last one seen when every request has
  // waited past the limit without its echo and the desktop kept it elsewhere.
  std::optional<Rect> Settle(uint64_t now);
  bool Waiting() const { return !mRequests.empty(); }

 private:
  struct Request {
    Rect rect;
    uint64_t at;
  };
  void DropExpired(uint64_t now);

  std::deque<Request> mRequests;  // oldest first
  std::optional<Rect> mUnanswered;  // the last configure that answered no request
};

}  // namespace Nivra
