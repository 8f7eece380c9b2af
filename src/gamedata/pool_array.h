#pragma once
// A fixed-length array of plain values whose storage comes from a memory pool,
// so that what a loader keeps counts against the pool's budget and an
// allocation the pool refuses is an ordinary failure, not an exception.

#include <cstddef>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>

#include "gamedata/memory_pool.h"

namespace kav::gamedata {

template <class T> class PoolArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PoolArray() = default;
  PoolArray(PoolArray&&) noexcept = default;
  PoolArray& operator=(PoolArray&&) noexcept = default;
  PoolArray(const PoolArray&) = delete;
  PoolArray& operator=(const PoolArray&) = delete;

  // Replaces the contents by `count` zeroed values; false (and empty) when
  // the pool cannot give the memory. A count of 0 always succeeds.
  bool allocate(std::size_t count, std::string_view owner, MemoryPool& pool = memoryPool()) {
    clear();
    if (count == 0) return true;
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) return false;
    PoolBuffer block = allocateBuffer(pool, count * sizeof(T), owner);
    if (!block) return false;
    std::memset(block.get(), 0, count * sizeof(T));
    m_block = std::move(block);
    m_count = count;
    return true;
  }
  // allocate() and a copy of `values`.
  bool assign(std::span<const T> values, std::string_view owner, MemoryPool& pool = memoryPool()) {
    if (!allocate(values.size(), owner, pool)) return false;
    if (!values.empty()) std::memcpy(m_block.get(), values.data(), values.size_bytes());
    return true;
  }
  void clear() {
    m_block.reset();
    m_count = 0;
  }

  T* data() { return reinterpret_cast<T*>(m_block.get()); }
  const T* data() const { return reinterpret_cast<const T*>(m_block.get()); }
  std::size_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  std::span<T> span() { return {data(), m_count}; }
  std::span<const T> span() const { return {data(), m_count}; }

 private:
  PoolBuffer m_block;
  std::size_t m_count = 0;
};

} // namespace kav::gamedata
