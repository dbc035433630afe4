/*
 * Feeds a draw list with triangles, quads, text and clips, and checks which commands it keeps,
 * their order and their clip rectangles. No device is involved; the first test uses a list of its
 * own, the second the shared current one.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

using namespace engine;

TEST(DrawListTest, SortsByOrderThenCallAndKeepsClipsNested) {
  DrawList list;
  Vertex2D v[3] = {};
  const int tri[3] = {0, 1, 2};
  list.AddTriangles(v, 3, tri, 3, nullptr, 2);  // seq 0
  list.PushClip(Rect(0, 0, 100, 100));
  list.PushClip(Rect(50, 50, 100, 100));
  list.AddTriangles(v, 3, tri, 3, nullptr, -1);  // seq 1, clipped to (50,50)-(100,100)
  list.PopClip();
  list.AddQuad(Rect(0, 0, 1, 1), Color::white(), nullptr, 2);  // seq 2, clip (0,0)-(100,100)
  list.PopClip();
  list.PopClip();  // one too many is harmless
  Rect extra(0, 0, 10, 10);
  // Without a font no command is added, hence three commands in all.
  list.AddText(nullptr, 12, false, "no font", {0, 0}, Color::white(), 0);  // dropped
  EXPECT_EQ(list.commands().size(), 3u);
  auto sorted = list.Sorted();
  ASSERT_EQ(sorted.size(), 3u);
  EXPECT_EQ(sorted[0]->sequence, 1u);
  EXPECT_EQ(sorted[1]->sequence, 0u);
  // Commands 0 and 2 share order 2, so the sequence number decides.
  EXPECT_EQ(sorted[2]->sequence, 2u);
  EXPECT_TRUE(sorted[0]->clipped);
  // The last two numbers are width and height: the inner clip, cut at 100 by the outer one, keeps
  // 50 by 50.
  EXPECT_EQ(sorted[0]->clip, Rect(50, 50, 50, 50));
  EXPECT_FALSE(sorted[1]->clipped);
  EXPECT_EQ(sorted[2]->clip, Rect(0, 0, 100, 100));
  EXPECT_EQ(sorted[2]->indexCount, 6u);
  (void)extra;
}

TEST(DrawListTest, DropsBadIndicesAndEmptiesOnANewFrame) {
  DrawList& list = DrawList::Current();
  Vertex2D v[3] = {};
  // Index 3 points past the three vertices, which drops the whole call.
  const int bad[3] = {0, 1, 3};
  const int good[4] = {0, 1, 2, 0};  // a stray fourth index is ignored
  list.AddTriangles(v, 3, bad, 3, nullptr, 0);
  EXPECT_TRUE(list.empty());
  list.AddTriangles(v, 3, good, 4, nullptr, 0);
  ASSERT_EQ(list.commands().size(), 1u);
  EXPECT_EQ(list.commands()[0].indexCount, 3u);
  // Left open on purpose: the new frame must discard the clip too.
  list.PushClip(Rect(0, 0, 5, 5));
  Time::BeginFrame(1.0f / 60);  // a frame without any drawing backend
  list.AddTriangles(v, 3, good, 3, nullptr, 0);
  EXPECT_EQ(list.commands().size(), 1u) << "last frame's leftovers are gone";
  EXPECT_FALSE(list.commands()[0].clipped);
  // The list is shared, so it is left empty for whatever runs next.
  list.Clear();
}
