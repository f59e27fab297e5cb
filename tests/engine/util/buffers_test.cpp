/*
 * Covers the growth rule of CopyBuffer and the block bookkeeping of MemoryPool. CopyBuffer returns
 * a new array and updates the capacity by reference; the pool links its blocks in a chain whose
 * counts and byte totals must follow each change.
 */
#include <gtest/gtest.h>

#include "engine/util/copy_buffer.h"
#include "engine/util/memory_pool.h"

TEST(CopyBuffer, DoublesOrGrowsByExtraAndZeroesTheRest) {
  uint32_t capacity = 10;
  std::unique_ptr<uint32_t[]> data(new uint32_t[10]);
  for (uint32_t i = 0; i < 10; ++i) data[i] = i + 1;
  // An extra of 0 doubles the capacity. The assignment frees the old array only after the copy is
  // made.
  data = CopyBuffer(data.get(), capacity, 0);
  ASSERT_EQ(capacity, 20u);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(data[i], i + 1);
  for (uint32_t i = 10; i < 20; ++i) EXPECT_EQ(data[i], 0u);
  data = CopyBuffer(data.get(), capacity, 5);
  EXPECT_EQ(capacity, 25u);
  EXPECT_EQ(data[9], 10u);
}

TEST(CopyBuffer, EmptyArrayGrows) {
  uint32_t capacity = 0;
  // Doubling zero would stay zero, so the capacity must rise to 1.
  auto data = CopyBuffer<uint32_t>(nullptr, capacity, 0);
  ASSERT_TRUE(data);
  EXPECT_EQ(capacity, 1u);
  EXPECT_EQ(data[0], 0u);
}

TEST(MemoryPool, BlocksAndChains) {
  MemoryPool pool(8, 4);
  const uint32_t blockSize = (8 + MemoryPool::kChunkHeadBytes) * 4;
  EXPECT_EQ(pool.BlockSize(), blockSize);
  ASSERT_EQ(pool.BlockCount(), 1u);
  MemoryPool::Block* first = pool.FirstBlock();
  EXPECT_EQ(first->size, blockSize);
  ASSERT_EQ(first->firstFree, reinterpret_cast<MemoryPool::FreeChunk*>(first->Area()));
  // The free chunk's own head lies inside the area and is not counted as free.
  EXPECT_EQ(first->firstFree->freeBytes, blockSize - MemoryPool::kChunkHeadBytes);
  EXPECT_EQ(first->firstFree->next, nullptr);

  // UINT32_MAX asks for the pool's standard size, while 100 below is taken as bytes; the total
  // confirms both.
  MemoryPool::Block* second = pool.NewBlock(UINT32_MAX);
  MemoryPool::Block* third = pool.NewBlock(100);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(second->next, third);
  EXPECT_EQ(pool.BlockCount(), 3u);
  EXPECT_EQ(pool.AllocatedBytes(), blockSize * 2 + 100);

  // Both pointers dangle after this, and the first block's link must be cleared.
  pool.FreeChain(second);  // frees the second and third
  EXPECT_EQ(pool.BlockCount(), 1u);
  EXPECT_EQ(first->next, nullptr);
  EXPECT_EQ(pool.TotalBytes(), blockSize);
}

TEST(MemoryPool, ZeroCountBuildsAnEmptyBlock) {
  MemoryPool pool(16, 0);
  ASSERT_EQ(pool.BlockCount(), 1u);
  EXPECT_EQ(pool.FirstBlock()->firstFree, nullptr);
  int foreign = 0;
  // An int is smaller than a block head, so the pool must reject the pointer without reading
  // through it.
  pool.FreeChain(reinterpret_cast<MemoryPool::Block*>(&foreign));  // not ours: left alone
  EXPECT_EQ(pool.BlockCount(), 1u);
}
