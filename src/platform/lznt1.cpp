// LZNT1, written from the public format description.
//
// The input is cut into 4,096-byte chunks, each compressed on its own. A chunk
// starts with a u16 header: bit 15 set for a compressed chunk, bits 12-14 the
// signature 3, bits 0-11 the chunk's size including the header, minus 3. A stored
// chunk holds its bytes as they are. A compressed chunk is a run of groups: a
// flag byte, then eight items (fewer at the chunk's end), bit 0 first: a clear bit
// is a literal byte, a set bit a u16 match token. The token splits into offset - 1
// (high bits) and length - 3 (low bits); the offset gets as many bits as the
// position in the chunk needs (at least 4), the length the rest of the 16.

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "platform/xca_codec.h"

namespace kav::platform::xca {

namespace {

constexpr std::uint32_t kSignature = 0x3000;
constexpr std::uint32_t kCompressedFlag = 0x8000;
constexpr std::size_t kMinMatch = 3;

inline std::uint32_t load16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}
inline void store16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Offset bits for a match at `pos` bytes into the chunk (pos >= 1).
inline int offsetBitsAt(std::size_t pos) {
  return std::max(4, static_cast<int>(std::bit_width(pos - 1)));
}

// ---- encoder ----------------------------------------------------------------

class ChunkEncoder {
 public:
  static constexpr int kHashBits = 12;
  static constexpr int kDepth = 48;

  // Encodes `n` bytes at `src` into `dst` (room for at least n bytes); returns the
  // encoded size, or 0 when it would not be smaller than n.
  std::size_t encode(const std::uint8_t* src, std::size_t n, std::uint8_t* dst) {
    std::fill(std::begin(m_head), std::end(m_head), std::int16_t{-1});
    m_src = src;
    m_n = n;
    m_inserted = 0;
    std::size_t out = 0, pos = 0;
    std::size_t flagPos = 0;
    int item = 8;
    auto startItem = [&]() -> bool {
      if (item == 8) {
        if (out >= n) return false;
        flagPos = out++;
        dst[flagPos] = 0;
        item = 0;
      }
      return true;
    };
    while (pos < n) {
      auto [len, off] = find(pos);
      if (len != 0 && len < maxLengthAt(pos)) {
        // One step of lazy matching: a longer match at the next byte wins.
        auto [len2, off2] = pos + 1 < n ? find(pos + 1) : std::pair<std::size_t, std::size_t>{0, 0};
        if (len2 > len) {
          if (!startItem() || out + 1 > n) return 0;
          dst[out++] = src[pos];
          ++pos;
          ++item;
          len = len2;
          off = off2;
        }
      }
      if (!startItem()) return 0;
      if (len == 0) {
        if (out + 1 > n) return 0;
        dst[out++] = src[pos];
        ++pos;
      } else {
        if (out + 2 > n) return 0;
        const int ob = offsetBitsAt(pos);
        const std::uint32_t token = (static_cast<std::uint32_t>(off - 1) << (16 - ob)) |
                                    static_cast<std::uint32_t>(len - kMinMatch);
        dst[flagPos] = static_cast<std::uint8_t>(dst[flagPos] | (1u << item));
        store16(dst + out, token);
        out += 2;
        pos += len;
      }
      ++item;
    }
    return out < n ? out : 0;
  }

 private:
  std::size_t maxLengthAt(std::size_t pos) const {
    const std::size_t limit = (std::size_t{1} << (16 - offsetBitsAt(pos))) + kMinMatch - 1;
    return std::min(limit, m_n - pos);
  }
  std::uint32_t hashAt(std::size_t p) const {
    const std::uint32_t v = static_cast<std::uint32_t>(m_src[p]) |
                            (static_cast<std::uint32_t>(m_src[p + 1]) << 8) |
                            (static_cast<std::uint32_t>(m_src[p + 2]) << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  }
  void insertUntil(std::size_t end) {
    const std::size_t last = m_n >= kMinMatch ? m_n - kMinMatch + 1 : 0;
    end = std::min(end, last);
    for (std::size_t p = m_inserted; p < end; ++p) {
      const std::uint32_t h = hashAt(p);
      m_prev[p] = m_head[h];
      m_head[h] = static_cast<std::int16_t>(p);
    }
    m_inserted = std::max(m_inserted, end);
  }
  // Longest match at `pos` within the chunk, as (length, offset); (0, 0) if none.
  std::pair<std::size_t, std::size_t> find(std::size_t pos) {
    if (pos == 0 || m_n - pos < kMinMatch) return {0, 0};
    insertUntil(pos);
    const std::size_t maxLen = maxLengthAt(pos);
    const std::size_t maxOff = std::size_t{1} << offsetBitsAt(pos);
    std::size_t best = kMinMatch - 1, bestOff = 0;
    int depth = kDepth;
    for (std::int32_t cand = m_head[hashAt(pos)]; cand >= 0 && depth-- > 0; cand = m_prev[cand]) {
      const auto c = static_cast<std::size_t>(cand);
      if (pos - c > maxOff) break;
      if (m_src[c + best] != m_src[pos + best]) continue;
      std::size_t len = 0;
      while (len < maxLen && m_src[c + len] == m_src[pos + len]) ++len;
      if (len > best) {
        best = len;
        bestOff = pos - c;
        if (len == maxLen) break;
      }
    }
    if (bestOff == 0) return {0, 0};
    return {best, bestOff};
  }

  const std::uint8_t* m_src = nullptr;
  std::size_t m_n = 0;
  std::size_t m_inserted = 0;
  std::int16_t m_head[1 << kHashBits];
  std::int16_t m_prev[kLznt1ChunkSize];
};

} // namespace

void lznt1Compress(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out) {
  const std::size_t chunks = (input.size() + kLznt1ChunkSize - 1) / kLznt1ChunkSize;
  out.reserve(out.size() + input.size() + 2 * chunks);
  auto encoder = std::make_unique<ChunkEncoder>();
  std::uint8_t buffer[kLznt1ChunkSize];
  for (std::size_t start = 0; start < input.size(); start += kLznt1ChunkSize) {
    const std::size_t n = std::min(kLznt1ChunkSize, input.size() - start);
    const std::uint8_t* src = input.data() + start;
    const std::size_t packed = encoder->encode(src, n, buffer);
    const std::size_t at = out.size();
    if (packed != 0) {
      out.resize(at + 2 + packed);
      store16(out.data() + at,
              kCompressedFlag | kSignature | static_cast<std::uint32_t>(packed - 1));
      std::memcpy(out.data() + at + 2, buffer, packed);
    } else {
      out.resize(at + 2 + n);
      store16(out.data() + at, kSignature | static_cast<std::uint32_t>(n - 1));
      std::memcpy(out.data() + at + 2, src, n);
    }
  }
}

// ---- decoder ----------------------------------------------------------------

std::size_t lznt1SizeBound(std::span<const std::uint8_t> input) {
  std::size_t ip = 0, bound = 0;
  while (input.size() - ip >= 2) {
    const std::uint32_t header = load16(input.data() + ip);
    if (header == 0) break;
    ip += 2 + (header & 0x0FFF) + 1;
    bound += kLznt1ChunkSize;
    if (ip > input.size()) break;
  }
  return bound;
}

DecodeResult lznt1Decompress(std::span<const std::uint8_t> input, std::span<std::uint8_t> out) {
  const std::uint8_t* in = input.data();
  const std::size_t inSize = input.size();
  std::uint8_t* dst = out.data();
  const std::size_t cap = out.size();
  std::size_t ip = 0, op = 0;
  auto damaged = [&](const char* message) {
    return DecodeResult{DecodeStatus::Damaged, op, message};
  };
  auto tooSmall = [&]() {
    return DecodeResult{DecodeStatus::TooSmall, op, "the data holds more than the expected size"};
  };

  for (;;) {
    if (ip == inSize) return {DecodeStatus::Done, op, ""};
    if (inSize - ip < 2) return damaged("the data is truncated");
    const std::uint32_t header = load16(in + ip);
    if (header == 0) return {DecodeStatus::Done, op, ""}; // end marker
    ip += 2;
    if ((header & 0x7000) != kSignature) return damaged("bad chunk header");
    const std::size_t size = (header & 0x0FFF) + 1;
    if (size > inSize - ip) return damaged("the data is truncated");
    const std::size_t chunkEnd = ip + size;
    const std::size_t chunkStart = op;

    if ((header & kCompressedFlag) == 0) {
      if (size > cap - op) return tooSmall();
      std::memcpy(dst + op, in + ip, size);
      op += size;
      ip = chunkEnd;
    } else {
      while (ip < chunkEnd) {
        const std::uint32_t flags = in[ip++];
        for (int bit = 0; bit < 8 && ip < chunkEnd; ++bit) {
          const std::size_t pos = op - chunkStart;
          if ((flags & (1u << bit)) == 0) {
            if (pos >= kLznt1ChunkSize) return damaged("a chunk holds more than 4,096 bytes");
            if (op == cap) return tooSmall();
            dst[op++] = in[ip++];
            continue;
          }
          if (chunkEnd - ip < 2) return damaged("the data is truncated");
          const std::uint32_t token = load16(in + ip);
          ip += 2;
          if (pos == 0) return damaged("a match reaches before the start of the chunk");
          const int ob = offsetBitsAt(pos);
          const std::size_t offset = (token >> (16 - ob)) + 1;
          const std::size_t length = (token & ((1u << (16 - ob)) - 1)) + kMinMatch;
          if (offset > pos) return damaged("a match reaches before the start of the chunk");
          if (pos + length > kLznt1ChunkSize) return damaged("a chunk holds more than 4,096 bytes");
          if (length > cap - op) return tooSmall();
          std::uint8_t* d = dst + op;
          const std::uint8_t* s = d - offset;
          for (std::size_t i = 0; i < length; ++i) d[i] = s[i];
          op += length;
        }
      }
    }

    // A short chunk that another chunk follows stands for a whole chunk: the
    // rest of it is zeros.
    const std::size_t got = op - chunkStart;
    if (got < kLznt1ChunkSize && inSize - ip >= 2 && load16(in + ip) != 0) {
      const std::size_t fill = kLznt1ChunkSize - got;
      if (fill > cap - op) return tooSmall();
      std::memset(dst + op, 0, fill);
      op += fill;
    }
  }
}

} // namespace kav::platform::xca
