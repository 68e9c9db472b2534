// Telling the desktop's own moves and sizes from the late echoes of ours.
#include <gtest/gtest.h>

#include "Platform/Ui/Gtk/ImposedGeometry.h"

namespace Nivra {
namespace {

constexpr Rect kA{0, 0, 100, 100}, kB{10, 0, 110, 100}, kC{20, 0, 120, 100}, kDesk{0, 0, 800, 600};

TEST(ImposedGeometryTest, EchoesOfOurRequestsAreNeverTheDesktops) {
  ImposedGeometry geometry;
  geometry.Requested(kA, 0);
  geometry.Requested(kB, 1);
  geometry.Requested(kC, 2);
  EXPECT_FALSE(geometry.Configured(kA, 10));  // late, but ours
  EXPECT_FALSE(geometry.Configured(kC, 11));  // merged with B: answers both
  EXPECT_FALSE(geometry.Waiting());
}

TEST(ImposedGeometryTest, AConfigureAnsweringNothingIsTheDesktops) {
  ImposedGeometry geometry;
  EXPECT_EQ(geometry.Configured(kDesk, 0), kDesk);
  geometry.Requested(kA, 100);
  EXPECT_FALSE(geometry.Configured(kA, 110));
  EXPECT_EQ(geometry.Configured(kDesk, 120), kDesk);
}

TEST(ImposedGeometryTest, ARequestTheManagerChangedCountsOnceItHasHadItsTime) {
  ImposedGeometry geometry;
  geometry.Requested(kA, 0);
  EXPECT_FALSE(geometry.Configured(kDesk, 5));  // may still be an intermediate step
  EXPECT_FALSE(geometry.Settle(ImposedGeometry::kAnswerLimit));
  EXPECT_EQ(geometry.Settle(ImposedGeometry::kAnswerLimit + 1), kDesk);
  EXPECT_FALSE(geometry.Settle(ImposedGeometry::kAnswerLimit + 2));  // taken once
  // A new request of ours makes an earlier unanswered configure stale.
  geometry.Requested(kB, 3000);
  EXPECT_FALSE(geometry.Configured(kDesk, 3001));
  geometry.Requested(kC, 3002);
  EXPECT_FALSE(geometry.Settle(3002 + ImposedGeometry::kAnswerLimit + 1));
}

}  // namespace
}  // namespace Nivra
