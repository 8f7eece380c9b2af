#pragma once
// The working memory of one WAC check: one block taken at the start, handed
// out front to back and released as a whole. The engine's containers use it as
// their memory resource; when it is used up the allocation fails with
// std::bad_alloc, which the engine turns into its out-of-memory status (the
// check is then repeated with a larger arena).

#include <cstddef>
#include <memory_resource>

namespace kav::tools::wac {

class Arena : public std::pmr::memory_resource {
 public:
  // Takes `capacity` bytes; ok() is false when they could not be had.
  explicit Arena(std::size_t capacity);
  ~Arena() override;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  bool ok() const { return m_base != nullptr; }
  std::size_t capacity() const { return m_capacity; }
  std::size_t used() const { return m_used; }
  // Forgets everything handed out (the memory is kept).
  void reset() { m_used = 0; }

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  std::byte* m_base = nullptr;
  std::size_t m_capacity = 0;
  std::size_t m_used = 0;
};

} // namespace kav::tools::wac
