#include "tools/wac_arena.h"

#include <cstdlib>
#include <new>

namespace kav::tools::wac {

Arena::Arena(std::size_t capacity) {
  // Not cleared: pages the check never reaches are never touched.
  m_base = static_cast<std::byte*>(std::malloc(capacity));
  if (m_base) m_capacity = capacity;
}

Arena::~Arena() {
  std::free(m_base);
}

void* Arena::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) alignment = alignof(std::max_align_t);
  const std::size_t start = (m_used + alignment - 1) & ~(alignment - 1);
  if (start < m_used || start > m_capacity || bytes > m_capacity - start) throw std::bad_alloc();
  m_used = start + bytes;
  return m_base + start;
}

} // namespace kav::tools::wac
