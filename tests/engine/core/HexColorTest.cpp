/*
 * Tests reading hex colours, where each pair of digits becomes a channel divided by 255 and six
 * digits give an alpha of 1.
 */
#include "engine/core/HexColor.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(HexColorTest, ReadsSixOrEightDigitsAndRefusesAnythingElse) {
  Color c;
  ASSERT_TRUE(HexColor::Parse("#FF8000", c));
  EXPECT_EQ(c, Color(1, 128 / 255.0f, 0, 1));
  ASSERT_TRUE(HexColor::Parse("00ff0080", c)) << "the '#' is optional";
  EXPECT_EQ(c, Color(0, 1, 0, 128 / 255.0f));
  const Color kept(0.25f, 0.5f, 0.75f, 1);
  for (const char* bad : {"#12345g", "#1234567", "#12345", "", "#", "#-1-1-1", " #123456",
                          "#123456 ", "##123456", "0x1234"}) {
    // Set again for each text, so a partly written result cannot go unnoticed.
    c = kept;
    EXPECT_FALSE(HexColor::Parse(bad, c)) << bad;
    EXPECT_EQ(c, kept) << bad;
  }
}

}  // namespace
}  // namespace engine
