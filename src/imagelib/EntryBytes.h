#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qv {

// The stored bytes of one entry. Several index records of a library may
// point at the same bytes in its file; such entries share one copy in memory
// (copying a TEntryBytes shares, it does not copy the bytes), so a library
// whose index names one sprite thousands of times costs one sprite. Changing
// the bytes of a shared entry first gives it a copy of its own, so the other
// entries keep theirs. Reading never copies, so several threads may read
// the same bytes at once.
class TEntryBytes {
 public:
  using const_iterator = std::vector<uint8_t>::const_iterator;
  using iterator = std::vector<uint8_t>::iterator;

  TEntryBytes() = default;
  TEntryBytes(std::vector<uint8_t> bytes)  // NOLINT: bytes become an entry's bytes as they are
      : m_bytes(bytes.empty() ? nullptr
                              : std::make_shared<std::vector<uint8_t>>(std::move(bytes))) {}
  TEntryBytes& operator=(std::vector<uint8_t> bytes) {
    return *this = TEntryBytes(std::move(bytes));
  }

  size_t size() const { return m_bytes ? m_bytes->size() : 0; }
  bool empty() const { return size() == 0; }
  const uint8_t* data() const { return m_bytes ? m_bytes->data() : nullptr; }
  uint8_t* data() { return Own().data(); }
  const_iterator begin() const { return View().begin(); }
  const_iterator end() const { return View().end(); }
  iterator begin() { return Own().begin(); }
  iterator end() { return Own().end(); }
  uint8_t operator[](size_t i) const { return (*m_bytes)[i]; }
  operator std::span<const uint8_t>() const { return {data(), size()}; }
  const std::vector<uint8_t>& Bytes() const { return View(); }

  void resize(size_t n) { Own().resize(n); }
  void assign(size_t n, uint8_t value) { *this = std::vector<uint8_t>(n, value); }
  template <typename It>
  void assign(It first, It last) {
    *this = std::vector<uint8_t>(first, last);
  }
  template <typename It>
  void insert(iterator at, It first, It last) {
    Own().insert(at, first, last);
  }
  void clear() { m_bytes.reset(); }
  void shrink_to_fit() {}

  // Whether another entry holds the same bytes.
  bool Shared() const { return m_bytes && m_bytes.use_count() > 1; }
  bool SameBytes(const TEntryBytes& other) const { return m_bytes && m_bytes == other.m_bytes; }

  bool operator==(const TEntryBytes& other) const { return View() == other.View(); }
  bool operator==(const std::vector<uint8_t>& other) const { return View() == other; }

 private:
  const std::vector<uint8_t>& View() const {
    static const std::vector<uint8_t> kNone;
    return m_bytes ? *m_bytes : kNone;
  }
  std::vector<uint8_t>& Own() {
    if (!m_bytes) {
      m_bytes = std::make_shared<std::vector<uint8_t>>();
    } else if (m_bytes.use_count() > 1) {
      m_bytes = std::make_shared<std::vector<uint8_t>>(*m_bytes);
    }
    return *m_bytes;
  }

  std::shared_ptr<std::vector<uint8_t>> m_bytes;
};

}  // namespace qv
