// LZ77+Huffman ("Xpress Huffman"), written from the public format description.
//
// Stream: the input is cut into 64 KiB blocks. Each block starts with a 256-byte
// table of 512 4-bit code lengths (low nibble: even symbol), followed by a bit
// stream read as 16-bit little-endian words, most significant bit first. Symbols
// 0..255 are literals; 256..511 are matches: (symbol - 256) holds the number of
// offset bits in its high nibble and min(length - 3, 15) in its low nibble. A
// length nibble of 15 is followed by a byte (length - 18), or by 255 and a u16
// (length - 3), or by 255, a zero u16 and a u32 (length - 3). The offset's low
// bits follow in the bit stream. These extra bytes sit in the byte stream right
// after the 16-bit words the decoder has loaded so far; the decoder always keeps
// one word ahead, so the encoder reserves two word slots ahead of its byte
// position. The last block ends with symbol 256.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "platform/xca_codec.h"

namespace kav::platform::xca {

namespace {

constexpr int kTableBytes = 256;
constexpr std::size_t kMaxOffset = 65535;
constexpr std::size_t kMinMatch = 3;
// Longest match the encoder writes. A block-long match (65,536) is valid, but
// some decoders keep lengths in 16 bits; one byte less costs nothing.
constexpr std::size_t kMaxEncodedMatch = 65535;

inline std::uint32_t load16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}
inline std::uint32_t load32(const std::uint8_t* p) {
  return load16(p) | (load16(p + 2) << 16);
}
inline void store16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline std::uint64_t loadWord64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline std::uint32_t loadWord32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// ---- code lengths -----------------------------------------------------------

struct Node {
  std::uint64_t weight;
  bool leaf;
};

} // namespace

void limitedCodeLengths(std::span<const std::uint32_t> freq, int maxLength,
                        std::span<std::uint8_t> lengths) {
  std::fill(lengths.begin(), lengths.end(), std::uint8_t{0});
  // (weight, symbol), lightest first, sorted as one number: cheaper than pairs,
  // and the same order.
  std::vector<std::uint64_t> keys;
  keys.reserve(freq.size());
  for (std::size_t s = 0; s < freq.size(); ++s)
    if (freq[s] != 0) keys.push_back(std::uint64_t{freq[s]} << 32 | s);
  std::sort(keys.begin(), keys.end());
  struct Leaf {
    std::uint32_t first; // weight
    std::uint32_t second; // symbol
  };
  std::vector<Leaf> leaves(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    leaves[i] = {static_cast<std::uint32_t>(keys[i] >> 32), static_cast<std::uint32_t>(keys[i])};
  const std::size_t n = leaves.size();
  if (n == 0) return;
  if (n == 1) {
    lengths[leaves[0].second] = 1;
    return;
  }

  // An ordinary Huffman code first (two queues over the sorted leaves); most
  // blocks never need the limit.
  {
    std::vector<std::uint64_t> weight(2 * n - 1);
    std::vector<std::uint32_t> parent(2 * n - 1);
    for (std::size_t i = 0; i < n; ++i) weight[i] = leaves[i].first;
    std::size_t leaf = 0, inner = n;
    for (std::size_t next = n; next < 2 * n - 1; ++next) {
      for (int k = 0; k < 2; ++k) {
        const std::size_t pick =
            leaf < n && (inner >= next || weight[leaf] <= weight[inner]) ? leaf++ : inner++;
        weight[next] += weight[pick];
        parent[pick] = static_cast<std::uint32_t>(next);
      }
    }
    std::vector<std::uint8_t> depth(2 * n - 1, 0);
    int deepest = 0;
    for (std::size_t i = 2 * n - 1; i-- > 0;) {
      if (i == 2 * n - 2) continue; // the root
      depth[i] = static_cast<std::uint8_t>(std::min(255, depth[parent[i]] + 1));
      deepest = std::max<int>(deepest, depth[i]);
    }
    if (deepest <= maxLength) {
      for (std::size_t i = 0; i < n; ++i)
        lengths[leaves[i].second] = depth[i];
      return;
    }
  }

  // Too deep: package-merge: level 0 holds the deepest bits. Each level merges the leaves
  // with the pairs ("packages") of the level below; the lightest 2n - 2 items of
  // the top level choose the code, and a leaf's length is the number of levels in
  // which it is chosen.
  std::vector<std::vector<Node>> levels(static_cast<std::size_t>(maxLength));
  levels[0].reserve(n);
  for (const auto& l : leaves) levels[0].push_back({l.first, true});
  for (std::size_t d = 1; d < levels.size(); ++d) {
    const auto& below = levels[d - 1];
    auto& level = levels[d];
    level.reserve(n + below.size() / 2);
    std::size_t li = 0, pi = 0;
    const std::size_t packages = below.size() / 2;
    while (li < n || pi < packages) {
      std::uint64_t pw =
          pi < packages ? below[2 * pi].weight + below[2 * pi + 1].weight : UINT64_MAX;
      if (li < n && leaves[li].first <= pw) {
        level.push_back({leaves[li].first, true});
        ++li;
      } else {
        level.push_back({pw, false});
        ++pi;
      }
    }
  }
  std::size_t take = 2 * n - 2;
  for (std::size_t d = levels.size(); d-- > 0 && take > 0;) {
    const auto& level = levels[d];
    std::size_t leafCount = 0, packageCount = 0;
    for (std::size_t i = 0; i < take && i < level.size(); ++i) {
      if (level[i].leaf)
        ++leafCount;
      else
        ++packageCount;
    }
    for (std::size_t i = 0; i < leafCount; ++i)
      ++lengths[leaves[i].second];
    take = 2 * packageCount;
  }
}

namespace {

// Canonical codes: ordered by length, then by symbol.
void canonicalCodes(const std::uint8_t* lengths, std::uint16_t* codes) {
  std::uint32_t count[kHuffmanMaxCodeLength + 1] = {};
  for (int s = 0; s < kHuffmanSymbols; ++s) ++count[lengths[s]];
  count[0] = 0;
  std::uint32_t next[kHuffmanMaxCodeLength + 2] = {};
  std::uint32_t code = 0;
  for (int len = 1; len <= kHuffmanMaxCodeLength; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  for (int s = 0; s < kHuffmanSymbols; ++s)
    if (lengths[s] != 0) codes[s] = static_cast<std::uint16_t>(next[lengths[s]]++);
}

// ---- encoder ----------------------------------------------------------------

// Bit writer with the two reserved word slots described at the top.
class BitWriter {
 public:
  explicit BitWriter(std::uint8_t* base, std::size_t start)
      : m_base(base), m_slot1(start), m_slot2(start + 2), m_pos(start + 4) {}

  // Writes the low `n` (0..16) bits of `value`, which has no higher bits set.
  void put(std::uint32_t value, int n) {
    if (n <= m_free) {
      m_acc = (m_acc << n) | value;
      m_free -= n;
      return;
    }
    const int rest = n - m_free;
    m_acc = (m_acc << m_free) | (value >> rest);
    store16(m_base + m_slot1, m_acc);
    m_slot1 = m_slot2;
    m_slot2 = m_pos;
    m_pos += 2;
    m_acc = value & ((1u << rest) - 1);
    m_free = 16 - rest;
  }
  void putByte(std::uint32_t b) { m_base[m_pos++] = static_cast<std::uint8_t>(b); }
  void put16(std::uint32_t v) {
    store16(m_base + m_pos, v);
    m_pos += 2;
  }
  // Fills the two reserved slots; returns the position after the block.
  std::size_t finish() {
    store16(m_base + m_slot1, (m_acc << m_free) & 0xFFFF);
    store16(m_base + m_slot2, 0);
    return m_pos;
  }

 private:
  std::uint8_t* m_base;
  std::size_t m_slot1, m_slot2, m_pos;
  std::uint32_t m_acc = 0;
  int m_free = 16;
};

struct Token {
  std::uint16_t offset; // 0: literal
  std::uint16_t value;  // literal byte, or length - 3
};

inline int offsetBits(std::uint32_t offset) {
  return std::bit_width(offset) - 1;
}

inline int matchSymbol(std::uint32_t lengthMinus3, std::uint32_t offset) {
  return 256 + (offsetBits(offset) << 4) +
         static_cast<int>(std::min<std::uint32_t>(lengthMinus3, 15));
}

// Match finder over the whole input with a 64 KiB window: hash chains on four
// bytes, and a one-entry table on three bytes for the short matches. Positions
// are kept modulo 65,536 (small tables stay in cache); a stale entry only yields
// a candidate whose bytes are compared like any other, and every candidate lies
// inside the window.
class Matcher {
 public:
  static constexpr int kHashBits = 15;
  static constexpr int kHash3Bits = 12;

  // The heads start empty (position 0); a chain link is written when its
  // position is added and read only for positions added before, so the chain
  // table needs no clearing and no more room than the input has positions.
  // The heads come from the thread's cleared pair when it is free, and are
  // cleared again afterwards only where this input wrote: a small input
  // touches a few hundred of their 36,864 entries, and clearing all of them
  // cost more than compressing it.
  Matcher(const std::uint8_t* data, std::size_t size)
      : m_data(data), m_size(size),
        m_prev(std::make_unique_for_overwrite<std::uint16_t[]>(
            std::clamp<std::size_t>(size, 1, 65536))) {
    thread_local Heads spare;
    if (!spare.inUse) {
      m_heads = &spare;
    } else {
      m_ownHeads = std::make_unique<Heads>();
      m_heads = m_ownHeads.get();
    }
    m_heads->inUse = true;
    m_head = m_heads->head.get();
    m_head3 = m_heads->head3.get();
  }
  ~Matcher() {
    const std::size_t added = std::min(m_inserted, m_size);
    if (added >= (1u << kHashBits) / 4) {
      std::fill_n(m_head, 1u << kHashBits, std::uint16_t{0});
      std::fill_n(m_head3, 1u << kHash3Bits, std::uint16_t{0});
    } else {
      // Every position below m_inserted, added or skipped: a superset of
      // the entries written.
      for (std::size_t p = 0; p < added && p + 3 <= m_size; ++p) {
        const std::uint32_t w = load24(m_data + p);
        m_head3[hash3(w)] = 0;
        if (p + 4 <= m_size) m_head[hash4(loadWord32(m_data + p))] = 0;
      }
    }
    m_heads->inUse = false;
  }
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  // Adds every position before `end` to the tables.
  void insertUntil(std::size_t end) {
    const std::size_t last4 = m_size >= 4 ? m_size - 3 : 0;
    const std::size_t last3 = m_size >= 3 ? m_size - 2 : 0;
    std::size_t p = m_inserted;
    for (; p < end && p < last4; ++p) {
      const std::uint32_t w = loadWord32(m_data + p);
      const std::uint32_t h = hash4(w);
      m_prev[p & 0xFFFF] = m_head[h];
      m_head[h] = static_cast<std::uint16_t>(p);
      m_head3[hash3(w)] = static_cast<std::uint16_t>(p);
    }
    for (; p < end && p < last3; ++p)
      m_head3[hash3(load24(m_data + p))] = static_cast<std::uint16_t>(p);
    if (end > m_inserted) m_inserted = end;
  }

  // Leaves the positions before `end` out of the tables (those not added yet,
  // after the next one).
  void skipTo(std::size_t end) {
    insertUntil(m_inserted + 1);
    if (end > m_inserted) m_inserted = end;
  }

  // The longest match at `p` (at most `maxLen` bytes, at least `atLeast`),
  // searching at most `depth` candidates. Length 0 when there is none.
  std::pair<std::uint32_t, std::uint32_t> find(std::size_t p, std::size_t maxLen, int depth,
                                               std::size_t nice, std::size_t atLeast = kMinMatch) {
    if (maxLen < atLeast) return {0, 0};
    insertUntil(p);
    std::size_t best = atLeast - 1;
    std::size_t bestOffset = 0;
    const std::uint8_t* cur = m_data + p;
    if (maxLen >= 4) {
      const std::uint32_t first4 = loadWord32(cur);
      std::size_t dist = distance(p, m_head[hash4(first4)]);
      while (dist <= kMaxOffset && depth-- > 0) {
        const std::size_t cand = p - dist;
        const std::uint8_t* c = m_data + cand;
        if (c[best] == cur[best] && loadWord32(c) == first4) {
          const std::size_t len = matchLength(c, cur, maxLen);
          if (len > best) {
            best = len;
            bestOffset = dist;
            if (len >= nice || len == maxLen) break;
          }
        }
        const std::size_t step = distance(cand, m_prev[cand & 0xFFFF]);
        dist += step;
      }
    }
    if (best < kMinMatch) {
      const std::size_t dist = distance(p, m_head3[hash3(load24(cur))]);
      if (dist <= kMaxOffset && load24(cur - dist) == load24(cur)) {
        best = kMinMatch;
        bestOffset = dist;
      }
    }
    if (bestOffset == 0) return {0, 0};
    return {static_cast<std::uint32_t>(best), static_cast<std::uint32_t>(bestOffset)};
  }

 private:
  // Distance back from `p` to the stored position `stored` (modulo 65,536);
  // 65,536 for an entry at `p` itself, which means none.
  static std::size_t distance(std::size_t p, std::uint16_t stored) {
    const std::size_t d = (p - stored) & 0xFFFF;
    return d == 0 ? 65536 : d;
  }
  static std::uint32_t load24(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
  }
  static std::uint32_t hash4(std::uint32_t w) { return (w * 2654435761u) >> (32 - kHashBits); }
  static std::uint32_t hash3(std::uint32_t w) {
    return ((w & 0xFFFFFF) * 2654435761u) >> (32 - kHash3Bits);
  }
  static std::size_t matchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t maxLen) {
    std::size_t len = 0;
    while (len + 8 <= maxLen) {
      const std::uint64_t diff = loadWord64(a + len) ^ loadWord64(b + len);
      if (diff != 0) {
        const int bit = std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                   : std::countl_zero(diff);
        return len + static_cast<std::size_t>(bit >> 3);
      }
      len += 8;
    }
    while (len < maxLen && a[len] == b[len]) ++len;
    return len;
  }

  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_inserted = 0;
  struct Heads {
    std::unique_ptr<std::uint16_t[]> head = std::make_unique<std::uint16_t[]>(1u << kHashBits);
    std::unique_ptr<std::uint16_t[]> head3 = std::make_unique<std::uint16_t[]>(1u << kHash3Bits);
    bool inUse = false;
  };
  std::unique_ptr<Heads> m_ownHeads;
  Heads* m_heads = nullptr;
  std::uint16_t* m_head = nullptr;
  std::uint16_t* m_head3 = nullptr;
  std::unique_ptr<std::uint16_t[]> m_prev;
};

// Search effort, tuned on mission text against a well-known XPRESS compressor:
// as fast or faster at about the same size.
constexpr int kSearchDepth = 10;
constexpr int kLazyDepth = 10;
constexpr std::size_t kNiceLength = 48; // a match this long ends the search
constexpr std::size_t kMaxLazy = 16;    // a match this long is taken without looking further
constexpr std::size_t kMaxInsert = 8;   // longer matches leave their middle out of the chains
// Short matches far away cost more bits than the literals they replace.
constexpr std::uint32_t kFarThreeByteMatch = 64;
constexpr std::uint32_t kFarFourByteMatch = 1024;

std::pair<std::uint32_t, std::uint32_t> usable(std::pair<std::uint32_t, std::uint32_t> m) {
  if (m.first == kMinMatch && m.second >= kFarThreeByteMatch) return {0, 0};
  if (m.first == kMinMatch + 1 && m.second >= kFarFourByteMatch) return {0, 0};
  return m;
}

// The tokens of one block (at most one per byte), with the symbol counts the
// code is built from.
class TokenBuffer {
 public:
  // At most one token per input byte; each is written before it is read.
  explicit TokenBuffer(std::size_t inputSize)
      : m_tokens(std::make_unique_for_overwrite<Token[]>(
            std::clamp<std::size_t>(inputSize, 1, kHuffmanBlockSize))) {}
  void clear() {
    m_count = 0;
    m_freq.fill(0);
    m_extraBytes = 0;
    m_offsetBits = 0;
  }
  void literal(std::uint8_t b) {
    ++m_freq[b];
    m_tokens[m_count++] = {0, b};
  }
  void match(std::uint32_t length, std::uint32_t offset) {
    const std::uint32_t value = length - kMinMatch;
    ++m_freq[static_cast<std::size_t>(matchSymbol(value, offset))];
    m_offsetBits += static_cast<std::uint64_t>(offsetBits(offset));
    if (value >= 15) m_extraBytes += value - 15 < 255 ? 1 : 3;
    m_tokens[m_count++] = {static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(value)};
  }
  const Token* begin() const { return m_tokens.get(); }
  const Token* end() const { return m_tokens.get() + m_count; }
  const std::array<std::uint32_t, kHuffmanSymbols>& freq() const { return m_freq; }
  std::size_t extraBytes() const { return m_extraBytes; }
  std::uint64_t offsetBitCount() const { return m_offsetBits; }

 private:
  std::unique_ptr<Token[]> m_tokens;
  std::size_t m_count = 0;
  std::array<std::uint32_t, kHuffmanSymbols> m_freq{};
  std::size_t m_extraBytes = 0;
  std::uint64_t m_offsetBits = 0;
};

// Parses one block into tokens (lazy matching, one step ahead).
void parseBlock(Matcher& matcher, const std::uint8_t* data, std::size_t start, std::size_t end,
                TokenBuffer& tokens) {
  tokens.clear();
  std::size_t p = start;
  auto room = [&](std::size_t at) { return std::min(end - at, kMaxEncodedMatch); };
  while (p < end) {
    auto cur = usable(matcher.find(p, room(p), kSearchDepth, kNiceLength));
    if (cur.first == 0) {
      tokens.literal(data[p]);
      ++p;
      continue;
    }
    while (cur.first < kMaxLazy && p + 1 < end) {
      auto next = usable(matcher.find(p + 1, room(p + 1), kLazyDepth, kNiceLength, cur.first + 1));
      if (next.first <= cur.first) break;
      tokens.literal(data[p]);
      ++p;
      cur = next;
    }
    tokens.match(cur.first, cur.second);
    // The middle of a long match rarely starts a better one; leaving it out of
    // the chains keeps them short and full of useful candidates.
    if (cur.first > kMaxInsert) matcher.skipTo(p + cur.first - 2);
    p += cur.first;
  }
}

// Writes one block: table, then the tokens, then the end symbol when `last`.
void writeBlock(const TokenBuffer& tokens, bool last, std::vector<std::uint8_t>& out) {
  std::array<std::uint32_t, kHuffmanSymbols> freq = tokens.freq();
  const std::size_t extraBytes = tokens.extraBytes();
  const std::uint64_t offsetBitCount = tokens.offsetBitCount();
  if (last) ++freq[kHuffmanEndSymbol];
  // A complete code needs two symbols; give a lone symbol a partner.
  int used = 0;
  for (std::uint32_t f : freq) used += f != 0 ? 1 : 0;
  if (used < 2) {
    for (std::size_t s = 0; s < freq.size() && used < 2; ++s)
      if (freq[s] == 0) {
        freq[s] = 1;
        ++used;
      }
  }
  std::array<std::uint8_t, kHuffmanSymbols> lengths{};
  limitedCodeLengths(freq, kHuffmanMaxCodeLength, lengths);
  std::array<std::uint16_t, kHuffmanSymbols> codes{};
  canonicalCodes(lengths.data(), codes.data());

  std::uint64_t bits = offsetBitCount;
  for (int s = 0; s < kHuffmanSymbols; ++s) bits += std::uint64_t{freq[s]} * lengths[s];
  // The padding partner of a lone symbol is never written.
  const std::size_t words = std::max<std::size_t>(2, (bits + 15) / 16 + 1);
  const std::size_t start = out.size();
  out.resize(start + kTableBytes + 2 * words + extraBytes);
  std::uint8_t* base = out.data();
  for (int i = 0; i < kTableBytes; ++i)
    base[start + i] = static_cast<std::uint8_t>(lengths[2 * i] | (lengths[2 * i + 1] << 4));

  BitWriter w(base, start + kTableBytes);
  for (const Token& t : tokens) {
    if (t.offset == 0) {
      w.put(codes[t.value], lengths[t.value]);
      continue;
    }
    const int sym = matchSymbol(t.value, t.offset);
    w.put(codes[sym], lengths[sym]);
    if (t.value >= 15) {
      if (t.value - 15u < 255u) {
        w.putByte(t.value - 15u);
      } else {
        w.putByte(255);
        w.put16(t.value);
      }
    }
    const int nb = offsetBits(t.offset);
    if (nb > 0) w.put(t.offset - (1u << nb), nb);
  }
  if (last) w.put(codes[kHuffmanEndSymbol], lengths[kHuffmanEndSymbol]);
  const std::size_t end = w.finish();
  out.resize(end);
}

} // namespace

void xpressHuffmanCompress(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out) {
  const std::size_t size = input.size();
  out.reserve(out.size() + size / 2 + kTableBytes + 64);
  Matcher matcher(input.data(), size);
  TokenBuffer tokens(size);
  std::size_t start = 0;
  do {
    const std::size_t end = std::min(size, start + kHuffmanBlockSize);
    parseBlock(matcher, input.data(), start, end, tokens);
    writeBlock(tokens, end == size, out);
    start = end;
  } while (start < size);
}

// ---- decoder ----------------------------------------------------------------

namespace {

// Codes up to kPrimaryBits long are looked up in one step; the few longer ones
// (rare symbols, by construction) are found from the canonical code ranges. A
// small table is built for every 64 KB block and lives on the stack: a full
// 2^15-entry table cost more to fill than most blocks take to decode.
constexpr int kPrimaryBits = 10;

struct DecodingTable {
  // symbol | length << 9 for a code of 1..kPrimaryBits bits; 0 where the next
  // kPrimaryBits bits begin a longer code.
  std::uint16_t primary[1u << kPrimaryBits];
  // Symbols in code order (by length, then by symbol) and, per length, the
  // first canonical code, one past the last, and where its symbols start.
  std::uint16_t order[kHuffmanSymbols];
  std::uint32_t first[kHuffmanMaxCodeLength + 1];
  std::uint32_t limit[kHuffmanMaxCodeLength + 1];
  std::uint32_t offset[kHuffmanMaxCodeLength + 1];
};

// Builds the decoding table from a block's packed code lengths. False when the
// lengths do not form a complete prefix code.
bool buildDecodingTable(const std::uint8_t* packed, DecodingTable& t) {
  std::uint8_t lengths[kHuffmanSymbols];
  std::uint32_t count[kHuffmanMaxCodeLength + 1] = {};
  for (int i = 0; i < kTableBytes; ++i) {
    lengths[2 * i] = packed[i] & 0x0F;
    lengths[2 * i + 1] = packed[i] >> 4;
    ++count[lengths[2 * i]];
    ++count[lengths[2 * i + 1]];
  }
  // Kraft sum must be exactly one.
  std::uint32_t filled = 0;
  for (int len = 1; len <= kHuffmanMaxCodeLength; ++len)
    filled += count[len] << (kHuffmanMaxCodeLength - len);
  if (filled != (1u << kHuffmanMaxCodeLength)) return false;
  // Codes are handed out by length, then by symbol: sort the symbols that way
  // in one pass instead of looking at every symbol for every length.
  std::uint32_t next[kHuffmanMaxCodeLength + 1];
  std::uint32_t code = 0;
  next[0] = 0;
  t.offset[0] = 0;
  t.first[0] = t.limit[0] = 0;
  for (int len = 1; len <= kHuffmanMaxCodeLength; ++len) {
    code = (code + (len > 1 ? count[len - 1] : 0)) << 1;
    t.first[len] = code;
    t.limit[len] = code + count[len];
    next[len] = len > 1 ? next[len - 1] + count[len - 1] : 0;
    t.offset[len] = next[len];
  }
  for (int s = 0; s < kHuffmanSymbols; ++s)
    if (lengths[s] != 0) t.order[next[lengths[s]]++] = static_cast<std::uint16_t>(s);
  // The short codes fill the front of the primary table in code order; the
  // rest of it holds the prefixes of the long codes.
  std::uint32_t pos = 0;
  const std::uint32_t shortCodes = t.offset[kPrimaryBits] + count[kPrimaryBits];
  for (std::uint32_t k = 0; k < shortCodes; ++k) {
    const int s = t.order[k], len = lengths[s];
    const std::uint32_t span = 1u << (kPrimaryBits - len);
    std::fill_n(t.primary + pos, span, static_cast<std::uint16_t>(s | (len << 9)));
    pos += span;
  }
  std::fill(t.primary + pos, std::end(t.primary), std::uint16_t{0});
  return true;
}

// The symbol and length of a code longer than kPrimaryBits at the top of
// `bits`. Canonical codes of one length are consecutive, and a window that is
// no shorter code is at least the first code of the next length, so the first
// length whose range holds the window is the code's.
inline std::uint32_t longCode(const DecodingTable& t, std::uint32_t bits) {
  for (int len = kPrimaryBits + 1; len < kHuffmanMaxCodeLength; ++len) {
    const std::uint32_t code = bits >> (32 - len);
    if (code < t.limit[len])
      return t.order[t.offset[len] + code - t.first[len]] | static_cast<std::uint32_t>(len << 9);
  }
  // A complete code ends at the longest length: whatever is left is one of its codes.
  const std::uint32_t code = bits >> (32 - kHuffmanMaxCodeLength);
  return t.order[t.offset[kHuffmanMaxCodeLength] + code - t.first[kHuffmanMaxCodeLength]] |
         static_cast<std::uint32_t>(kHuffmanMaxCodeLength << 9);
}

DecodeResult damaged(std::size_t produced, const char* message) {
  return {DecodeStatus::Damaged, produced, message};
}
DecodeResult tooSmall(std::size_t produced) {
  return {DecodeStatus::TooSmall, produced, "the data holds more than the expected size"};
}

} // namespace

DecodeResult xpressHuffmanDecompress(std::span<const std::uint8_t> input,
                                     std::span<std::uint8_t> out) {
  const std::uint8_t* in = input.data();
  const std::size_t inSize = input.size();
  std::uint8_t* dst = out.data();
  const std::size_t cap = out.size();
  // Every entry is written by each table build (a code that does not fill the
  // table exactly is refused before it is used).
  DecodingTable table;
  std::size_t ip = 0, op = 0;
  static const char* const kTruncated = "the data is truncated";

  for (;;) {
    if (inSize - ip < static_cast<std::size_t>(kTableBytes)) {
      if (op == cap) return {DecodeStatus::Done, op, ""};
      return damaged(op, kTruncated);
    }
    if (!buildDecodingTable(in + ip, table)) return damaged(op, "bad code-length table");
    ip += kTableBytes;
    if (inSize - ip < 4) return damaged(op, kTruncated);
    std::uint32_t bits = (load16(in + ip) << 16) | load16(in + ip + 2);
    ip += 4;
    int extra = 16;
    const std::size_t blockEnd = op + kHuffmanBlockSize;

    while (op < blockEnd) {
      std::uint32_t entry = table.primary[bits >> (32 - kPrimaryBits)];
      if (entry == 0) entry = longCode(table, bits);
      std::uint32_t sym = entry & 0x1FF;
      const int len = static_cast<int>(entry >> 9);
      bits <<= len;
      extra -= len;
      if (extra < 0) {
        if (inSize - ip < 2) return damaged(op, kTruncated);
        bits |= load16(in + ip) << -extra;
        ip += 2;
        extra += 16;
      }
      if (sym < 256) {
        if (op == cap) return tooSmall(op);
        dst[op++] = static_cast<std::uint8_t>(sym);
        continue;
      }
      // Symbol 256 ends the data once the output is full; a short match that
      // cannot fit any more is read as the end too, so that a stream that ends
      // early says so.
      if (sym == static_cast<std::uint32_t>(kHuffmanEndSymbol) && cap - op < kMinMatch)
        return {DecodeStatus::Done, op, ""};
      sym -= 256;
      std::size_t length = sym & 15;
      const int nb = static_cast<int>(sym >> 4);
      if (length == 15) {
        if (ip >= inSize) return damaged(op, kTruncated);
        length = in[ip++];
        if (length == 255) {
          if (inSize - ip < 2) return damaged(op, kTruncated);
          length = load16(in + ip);
          ip += 2;
          if (length == 0) {
            if (inSize - ip < 4) return damaged(op, kTruncated);
            length = load32(in + ip);
            ip += 4;
          }
          if (length < 15) return damaged(op, "bad match length");
          length -= 15;
        }
        length += 15;
      }
      length += 3;
      std::size_t offset = std::size_t{1} << nb;
      if (nb > 0) {
        offset += bits >> (32 - nb);
        bits <<= nb;
        extra -= nb;
        if (extra < 0) {
          if (inSize - ip < 2) return damaged(op, kTruncated);
          bits |= load16(in + ip) << -extra;
          ip += 2;
          extra += 16;
        }
      }
      if (offset > op) return damaged(op, "a match reaches before the start of the data");
      if (length > cap - op) return tooSmall(op);
      std::uint8_t* d = dst + op;
      const std::uint8_t* s = d - offset;
      if (offset >= 8) {
        // Non-overlapping 8-byte steps; the tail byte by byte.
        std::size_t i = 0;
        for (; i + 8 <= length; i += 8) std::memcpy(d + i, s + i, 8);
        for (; i < length; ++i) d[i] = s[i];
      } else {
        for (std::size_t i = 0; i < length; ++i) d[i] = s[i];
      }
      op += length;
    }
  }
}

} // namespace kav::platform::xca
