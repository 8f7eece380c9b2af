/*
 * Tracks every block it hands out in a map from address to size and owner tag, and refuses
 * requests that would take the used total past the capacity. take is the shared path for plain and
 * zeroed allocation. release and the destructor are the only places that free blocks. usageByOwner
 * groups the live blocks by tag. Two process-wide pools live in function-local statics.
 */
#include "gamedata/memory_pool.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <new>

namespace kav::gamedata {

MemoryPool::~MemoryPool() {
  for (auto& [block, info] : m_blocks) std::free(const_cast<void*>(block));
}

void* MemoryPool::allocate(std::size_t bytes, std::string_view owner) {
  return take(bytes, owner, false);
}

void* MemoryPool::allocateZeroed(std::size_t bytes, std::string_view owner) {
  return take(bytes, owner, true);
}

void* MemoryPool::take(std::size_t bytes, std::string_view owner, bool zeroed) {
  if (bytes == 0) bytes = 1;
  // Written as m_used > capacity − bytes so the sum cannot overflow. After setCapacity lowers the
  // limit below the amount used, every request is refused.
  if (bytes > m_capacity || m_used > m_capacity - bytes) return nullptr;
  void* block = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
  if (!block) return nullptr;
  try {
    // The owner text is copied and cut to kOwnerLength. If recording the block throws, the block
    // is freed so nothing goes untracked.
    m_blocks.emplace(block, Block{bytes, std::string(owner.substr(0, kOwnerLength))});
  } catch (const std::bad_alloc&) {
    std::free(block);
    return nullptr;
  }
  m_used += bytes;
  return block;
}

// Unknown pointers return before anything changes, so the used total only drops for blocks this
// pool handed out.
void MemoryPool::release(void* block) {
  auto it = m_blocks.find(block);
  if (it == m_blocks.end()) return;
  m_used -= it->second.bytes;
  m_blocks.erase(it);
  std::free(block);
}

std::string_view MemoryPool::ownerOf(const void* block) const {
  auto it = m_blocks.find(block);
  return it == m_blocks.end() ? std::string_view() : std::string_view(it->second.owner);
}

std::vector<MemoryPool::OwnerUsage> MemoryPool::usageByOwner() const {
  // An ordered map collects owners alphabetically, and the stable sort keeps that order among
  // owners with equal byte totals.
  std::map<std::string, OwnerUsage> byOwner;
  for (const auto& [block, info] : m_blocks) {
    OwnerUsage& u = byOwner[info.owner];
    u.owner = info.owner;
    u.bytes += info.bytes;
    ++u.blocks;
  }
  std::vector<OwnerUsage> out;
  for (auto& [owner, usage] : byOwner) out.push_back(std::move(usage));
  std::stable_sort(out.begin(), out.end(),
                   [](const OwnerUsage& a, const OwnerUsage& b) { return a.bytes > b.bytes; });
  return out;
}

PoolBuffer allocateBuffer(MemoryPool& pool, std::size_t bytes, std::string_view owner) {
  auto* block = static_cast<std::uint8_t*>(pool.allocate(bytes, owner));
  // The deleter holds a pool only when allocation succeeded, so an empty buffer releases nothing.
  return PoolBuffer(block, PoolDeleter{block ? &pool : nullptr});
}

MemoryPool& memoryPool() {
  static MemoryPool pool;
  return pool;
}

MemoryPool& temporaryPool() {
  static MemoryPool pool;
  return pool;
}

void setupMemoryPools(std::uint64_t bytes) {
  memoryPool().setCapacity(bytes);
  temporaryPool().setCapacity(bytes);
}

} // namespace kav::gamedata
