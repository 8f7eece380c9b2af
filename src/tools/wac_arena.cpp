#include "tools/wac_arena.h"

#include <array>
#include <cstdlib>
#include <new>
#include <utility>

namespace kav::tools::wac {

namespace {

// Blocks given back by the thread's last checks, kept for the next ones: a
// check of a short script takes a fresh block (and a retry a larger one) every
// time, and fresh pages from the system cost more than checking the script.
// Only blocks up to kMaxKept are kept, so a huge retry does not stay resident.
constexpr std::size_t kMaxKept = std::size_t{8} << 20;

struct KeptBlocks {
  struct Block {
    std::byte* base = nullptr;
    std::size_t size = 0;
  };
  std::array<Block, 2> blocks{};
  ~KeptBlocks() {
    for (Block& b : blocks) std::free(b.base);
  }
  std::byte* take(std::size_t size) {
    for (Block& b : blocks)
      if (b.base && b.size == size) return std::exchange(b.base, nullptr);
    return nullptr;
  }
  // False when the block is not kept (the caller frees it).
  bool give(std::byte* base, std::size_t size) {
    if (size > kMaxKept) return false;
    for (Block& b : blocks)
      if (!b.base) {
        b = {base, size};
        return true;
      }
    return false;
  }
};

KeptBlocks& kept() {
  thread_local KeptBlocks blocks;
  return blocks;
}

} // namespace

Arena::Arena(std::size_t capacity) {
  // Not cleared: pages the check never reaches are never touched.
  m_base = kept().take(capacity);
  if (!m_base) m_base = static_cast<std::byte*>(std::malloc(capacity));
  if (m_base) m_capacity = capacity;
}

Arena::~Arena() {
  if (m_base && !kept().give(m_base, m_capacity)) std::free(m_base);
}

void* Arena::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) alignment = alignof(std::max_align_t);
  const std::size_t start = (m_used + alignment - 1) & ~(alignment - 1);
  if (start < m_used || start > m_capacity || bytes > m_capacity - start) throw std::bad_alloc();
  m_used = start + bytes;
  return m_base + start;
}

} // namespace kav::tools::wac
