#pragma once
// The model memory statistics that an export can append to its log: for every
// catalog record the document's items use, the approximate vertex data of its
// models, and which other records share a model with it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kav::gamedata {

class ExportLog;

// Bytes of vertex data per vertex, by model kind.
inline constexpr std::uint64_t kSegmentedVertexBytes = 40;
inline constexpr std::uint64_t kSkinnedVertexBytes = 56;
// Records listed, and sharing records listed under each.
inline constexpr std::size_t kMaxStatsRecords = 500;
inline constexpr std::size_t kMaxSharingRecords = 10;

// The catalog record of one item, as far as the statistics need it. Records
// are told apart by `id` (the catalog index); model names may be empty.
struct StatsRecord {
  int id = 0;
  std::string modelName;  // its model
  std::string recordName; // the record's own name
  std::string secondModel;
  std::string thirdModel;
};

struct ModelVertexData {
  std::uint64_t vertexTotal = 0;
  bool skinned = false;
};

// Where the vertex totals come from (the model registry). A model that has to
// be loaded only to be counted is released again by the source.
class ModelVertexSource {
 public:
  virtual ~ModelVertexSource() = default;
  // Nothing when the model cannot be had; it then counts as 0 bytes.
  virtual std::optional<ModelVertexData> vertexData(std::string_view modelName) = 0;
};

// Appends the statistics to `log`. `itemRecords` holds the record of every item
// of the document in item order (repeats are listed once, in the order of
// first use, at most 500).
void writeModelMemoryStatistics(ExportLog& log, std::span<const StatsRecord> itemRecords,
                                ModelVertexSource& models);

} // namespace kav::gamedata
