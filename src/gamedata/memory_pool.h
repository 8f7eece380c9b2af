#pragma once
// The memory pool the data loaders allocate from: a tracked allocator that
// tags every block with a short owner text and keeps the total within the
// pool's capacity. An allocation it cannot satisfy returns nothing, and the
// caller takes its out-of-memory path. Blocks come from the system heap; the
// pool only keeps the books, which is all the editor needs of it (how much is
// in use, by whom, and a firm limit).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kav::gamedata {

// The pool size set at start-up.
inline constexpr std::uint64_t kMemoryPoolBytes = 83886080; // 80 MiB
// Owner texts are cut to this many characters.
inline constexpr std::size_t kOwnerLength = 31;

class MemoryPool {
 public:
  explicit MemoryPool(std::uint64_t capacity = kMemoryPoolBytes) : m_capacity(capacity) {}
  ~MemoryPool();
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  // Sets the capacity. Blocks already handed out stay valid and counted.
  void setCapacity(std::uint64_t capacity) { m_capacity = capacity; }
  std::uint64_t capacity() const { return m_capacity; }
  std::uint64_t used() const { return m_used; }
  std::size_t blockCount() const { return m_blocks.size(); }

  // A block of `bytes` bytes (at least one) tagged with `owner`, or nullptr
  // when it would exceed the capacity or the system has no memory for it.
  void* allocate(std::size_t bytes, std::string_view owner);
  // The same, cleared to zero. Large blocks come cleared from the system, so
  // this costs only the pages that are then used (a memset would touch all).
  void* allocateZeroed(std::size_t bytes, std::string_view owner);
  // Gives a block back; a pointer the pool did not hand out (or nullptr) is
  // ignored, so a double release cannot corrupt the heap.
  void release(void* block);
  // The owner text of a live block ("" for anything else).
  std::string_view ownerOf(const void* block) const;

  struct OwnerUsage {
    std::string owner;
    std::uint64_t bytes = 0;
    std::size_t blocks = 0;
  };
  // Bytes and blocks in use per owner, largest first.
  std::vector<OwnerUsage> usageByOwner() const;

 private:
  void* take(std::size_t bytes, std::string_view owner, bool zeroed);
  struct Block {
    std::size_t bytes;
    std::string owner;
  };
  std::uint64_t m_capacity;
  std::uint64_t m_used = 0;
  std::unordered_map<const void*, Block> m_blocks;
};

// Releases a pool block when it goes out of scope.
struct PoolDeleter {
  MemoryPool* pool = nullptr;
  void operator()(std::uint8_t* block) const {
    if (pool) pool->release(block);
  }
};
using PoolBuffer = std::unique_ptr<std::uint8_t[], PoolDeleter>;

// A byte buffer from `pool`; empty when the pool cannot give it.
PoolBuffer allocateBuffer(MemoryPool& pool, std::size_t bytes, std::string_view owner);

// The loaders' pool and the temporary pool for short-lived buffers (the bytes
// of a file being decoded).
MemoryPool& memoryPool();
MemoryPool& temporaryPool();

// Start-up: sets both pools to `bytes`.
void setupMemoryPools(std::uint64_t bytes = kMemoryPoolBytes);

} // namespace kav::gamedata
