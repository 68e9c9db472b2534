#include "Platform/Ui/Gtk/ImposedGeometry.h"

#include <algorithm>

namespace Nivra {

namespace {
constexpr size_t kMostRequests = 64;  // a drag asks often; older requests lose their chance
}

void ImposedGeometry::Requested(const Rect& rect, uint64_t now) {
  mRequests.push_back({rect, now});
  if (mRequests.size() > kMostRequests) mRequests.pop_front();
  mUnanswered.reset();
}

void ImposedGeometry::DropExpired(uint64_t now) {
  while (!mRequests.empty() && now - mRequests.front().at > kAnswerLimit) mRequests.pop_front();
}

std::optional<Rect> ImposedGeometry::Configured(const Rect& seen, uint64_t now) {
  // The echo of a request answers it and every older one (the toolkit may
  // have merged them into the later one).
  auto answered = std::find_if(mRequests.rbegin(), mRequests.rend(), [&](const Request& r) { return r.rect == seen; });
  if (answered != mRequests.rend()) {
    mRequests.erase(mRequests.begin(), answered.base());
    mUnanswered.reset();
    return std::nullopt;
  }
  DropExpired(now);
  if (mRequests.empty()) return seen;
  mUnanswered = seen;
  return std::nullopt;
}

std::optional<Rect> ImposedGeometry::Settle(uint64_t now) {
  DropExpired(now);
  if (!mRequests.empty() || !mUnanswered) return std::nullopt;
  std::optional<Rect> imposed = mUnanswered;
  mUnanswered.reset();
  return imposed;
}

}  // namespace Nivra
