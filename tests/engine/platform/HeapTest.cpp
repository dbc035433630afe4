#include "engine/platform/Heap.h"

#include <gtest/gtest.h>

using engine::Heap;

// The start asks for only as many huge pages as the kernel has 2 MB blocks free: each block of
// a higher order counts as the 2 MB blocks it holds, the zones that serve the heap add up (not
// the 16 MB kept for old devices), and lines that are not a zone's count nothing.
TEST(Heap, CountsTheFreeHugeBlocksOfEveryZone) {
  const char* machine =
      "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      "
      "1      3 \n"
      "Node 0, zone    DMA32   3416   3123   2753   2352   1553   1051    708    523    382      "
      "8      1 \n"
      "Node 0, zone   Normal  30781  20511  19208  15776   8021   3778   2257   1219    240      "
      "0      0 \n";
  // DMA32: 8 + 1 * 2, Normal: none, DMA not counted.
  EXPECT_EQ(Heap::FreeHugeBlocks(machine), 10u);
  EXPECT_EQ(Heap::FreeHugeBlocks("Node 0, zone Normal 1 2 3 4 5 6 7 8 9 40 5"), 50u);
  EXPECT_EQ(Heap::FreeHugeBlocks("Node 0, zone Normal 1 2 3"), 0u) << "no order that large";
  EXPECT_EQ(Heap::FreeHugeBlocks(""), 0u);
  EXPECT_EQ(Heap::FreeHugeBlocks("garbage\nNode 1, zone Normal 0 0 0 0 0 0 0 0 0 7"), 7u);
}
