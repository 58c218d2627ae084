/*
 * Checks how desktopFactor picks a whole display factor: a usable first argument wins; otherwise
 * Xft.dpi is divided by 96 and rounded to the nearest whole number (144 gives 2, 120 gives 1, 40
 * gives 1), with 1 when neither is usable.
 */
#include <gtest/gtest.h>

#include "platform/core/desktop_factor.h"

namespace {

TEST(DesktopFactor, GdkScaleFirstThenXftDpi) {
  using platform::host::desktopFactor;
  EXPECT_EQ(desktopFactor(nullptr, nullptr), 1);
  EXPECT_EQ(desktopFactor("2", nullptr), 2);
  EXPECT_EQ(desktopFactor("2", "Xft.dpi:\t288\n"), 2);
  EXPECT_EQ(desktopFactor("x", "Xft.dpi:\t192\n"), 2);
  EXPECT_EQ(desktopFactor("0", "Xft.dpi:\t96\n"), 1);
  EXPECT_EQ(desktopFactor("", "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"), 2);
  EXPECT_EQ(desktopFactor(nullptr, "Xft.dpi:\t144"), 2);  // 1.5, to the nearest
  EXPECT_EQ(desktopFactor(nullptr, "Xft.dpi:\t120\n"), 1);
  EXPECT_EQ(desktopFactor(nullptr, "Xft.dpi:\t40\n"), 1);
  EXPECT_EQ(desktopFactor(nullptr, "Xft.dpi:\tlarge\n"), 1);
  // Only the exact Xft.dpi resource is read, not a wildcard entry.
  EXPECT_EQ(desktopFactor(nullptr, "*dpi:\t192\n"), 1);
}

}  // namespace
