/*
 * Checks that levels share a music piece in runs, starting over after the last piece.
 */
#include <gtest/gtest.h>

#include "game/gameplay/MusicPlayer.h"

using game::MusicPlayer;

TEST(MusicPlayerTest, FreeModeTakesTheFirstPieceAndLevelsGoRoundInRuns) {
  MusicPlayer m;
  EXPECT_EQ(m.PieceFor(5), "") << "no pieces, no music";
  m._pieces = {"a.ogg", "b.ogg"};
  m._levelsPerPiece = 10;
  // Runs count from level 1, so 10 still plays a.ogg and 11 starts b.ogg; level 100 ends the tenth
  // run, an even one, hence b.ogg.
  struct {
    int level;
    const char* piece;
  } cases[] = {{0, "a.ogg"},  {1, "a.ogg"},  {10, "a.ogg"}, {11, "b.ogg"},
               {20, "b.ogg"}, {21, "a.ogg"}, {100, "b.ogg"}};
  for (auto& c : cases) EXPECT_EQ(m.PieceFor(c.level), c.piece) << c.level;
  m._levelsPerPiece = 0;
  EXPECT_EQ(m.PieceFor(2), "b.ogg") << "a zero run counts as one level a piece";
  m._pieces = {"menu.ogg"};
  EXPECT_EQ(m.PieceFor(37), "menu.ogg");
}
