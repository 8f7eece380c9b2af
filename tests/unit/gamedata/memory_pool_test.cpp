/*
 * Exercises the tagged memory pool: byte accounting against a fixed capacity, per-owner usage
 * totals, releases it ignores, oversize and zero-byte requests, the scoped PoolBuffer that returns
 * its bytes when it leaves scope, and the start-up call that sizes the shared pools.
 */
#include <gtest/gtest.h>

#include "gamedata/memory_pool.h"

namespace kav::gamedata {
namespace {

TEST(MemoryPool, TagsBlocksAndFailsBeyondItsCapacity) {
  MemoryPool pool(1000);
  void* a = pool.allocate(600, "terrain elevation");
  void* b = pool.allocate(300, "tile strip");
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(pool.used(), 900u);
  EXPECT_EQ(pool.ownerOf(a), "terrain elevation");
  EXPECT_EQ(pool.ownerOf(b), "tile strip");
  // 101 more bytes would bring the total to 1001, one past the capacity of 1000, so the request
  // yields nullptr.
  EXPECT_EQ(pool.allocate(101, "too much"), nullptr); // returns nothing, throws nothing
  void* c = pool.allocate(100, "tile strip");
  ASSERT_TRUE(c);
  EXPECT_EQ(pool.used(), 1000u);

  auto usage = pool.usageByOwner();
  ASSERT_EQ(usage.size(), 2u);
  EXPECT_EQ(usage[0].owner, "terrain elevation");
  EXPECT_EQ(usage[0].bytes, 600u);
  EXPECT_EQ(usage[1].owner, "tile strip");
  EXPECT_EQ(usage[1].bytes, 400u);
  // The tile strip total sums its two blocks, 300 + 100, and the entries are expected in the order
  // asserted here.
  EXPECT_EQ(usage[1].blocks, 2u);

  pool.release(a);
  pool.release(a);       // twice: ignored
  pool.release(nullptr); // ignored
  int local = 0;
  pool.release(&local); // not the pool's: ignored
  EXPECT_EQ(pool.used(), 400u);
  EXPECT_EQ(pool.ownerOf(a), "");
  EXPECT_TRUE(pool.allocate(600, "again"));
  // The count is b, c and the new block, because a's release dropped it.
  EXPECT_EQ(pool.blockCount(), 3u);
}

TEST(MemoryPool, HugeRequestsAndLongOwnersAreSafe) {
  MemoryPool pool(kMemoryPoolBytes);
  EXPECT_EQ(pool.allocate(SIZE_MAX, "huge"), nullptr);
  EXPECT_EQ(pool.allocate(kMemoryPoolBytes + 1, "just over"), nullptr);
  void* block = pool.allocate(0, std::string(100, 'o'));
  ASSERT_TRUE(block); // a zero-byte request still gives a block that can be released
  EXPECT_EQ(pool.ownerOf(block).size(), kOwnerLength);
  {
    PoolBuffer buffer = allocateBuffer(pool, 4096, "decoded file");
    ASSERT_TRUE(buffer);
    buffer[4095] = 1;
    // The zero-byte block counts as one byte, so the buffer's 4096 add to a total of 1.
    EXPECT_EQ(pool.used(), 1u + 4096u);
  }
  EXPECT_EQ(pool.used(), 1u);
  EXPECT_FALSE(allocateBuffer(pool, kMemoryPoolBytes, "too big"));
}

TEST(MemoryPool, StartupSetsBothPools) {
  setupMemoryPools(12345);
  EXPECT_EQ(memoryPool().capacity(), 12345u);
  EXPECT_EQ(temporaryPool().capacity(), 12345u);
  setupMemoryPools();
  EXPECT_EQ(memoryPool().capacity(), kMemoryPoolBytes);
}

} // namespace
} // namespace kav::gamedata
