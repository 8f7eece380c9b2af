#pragma once
// BFC1 compressed blocks: "BFC1", the u32 size of the data, then a zlib stream
// of the data. Archive entries and loose files may be stored this way; the
// readers that expect one unwrap what they load.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kav::gamedata {

inline constexpr std::uint8_t kBfc1Tag[4] = {'B', 'F', 'C', '1'};

// True when the bytes start with the BFC1 tag.
bool isBfc1(std::span<const std::uint8_t> bytes);

// A buffer without the tag comes back unchanged. A BFC1 block comes back
// inflated to its stated size. Nothing when the block is damaged (short
// header, broken stream, or a stream that does not inflate to exactly the
// stated size) or when memory for the data cannot be had; the input is gone
// either way.
std::optional<std::vector<std::uint8_t>> unwrapBfc1(std::vector<std::uint8_t> bytes);

// Wraps data as a BFC1 block (zlib at its best compression).
std::vector<std::uint8_t> wrapBfc1(std::span<const std::uint8_t> data);

} // namespace kav::gamedata
