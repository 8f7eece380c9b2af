/*
 * Builds the memory-statistics block of an export log. It makes one row per distinct record id,
 * sized from the vertex totals of up to three model names. Under each row it lists the labels of
 * other rows that share any of its models. Sizes print in whole kilobytes, rounded down.
 */
#include "gamedata/model_stats.h"

#include <unordered_set>
#include <vector>

#include "gamedata/export_log.h"
#include <cstdio>

#include "platform/files.h"

namespace kav::gamedata {
namespace {

const char* const kRule = "--------------------------------------";

struct Row {
  const StatsRecord* record;
  std::string label;
  std::uint64_t bytes = 0;
};

// Whole kilobytes (rounded down) in the given format.
std::string kib(std::uint64_t bytes, const char* format) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned long long>(bytes / 1024));
  return buffer;
}

bool sharesAModel(const StatsRecord& a, const StatsRecord& b) {
  // Only the non-empty names of a are compared, so two records whose second slots are both empty
  // do not count as sharing.
  for (const std::string* x : {&a.modelName, &a.secondModel, &a.thirdModel}) {
    if (x->empty()) continue;
    for (const std::string* y : {&b.modelName, &b.secondModel, &b.thirdModel})
      if (platform::equalsNoCase(*x, *y)) return true;
  }
  return false;
}

} // namespace

void writeModelMemoryStatistics(ExportLog& log, std::span<const StatsRecord> itemRecords,
                                ModelVertexSource& models) {
  log.write(std::string(kRule) + "\r\n");

  std::vector<Row> rows;
  std::unordered_set<int> seen;
  std::uint64_t total = 0;
  for (const StatsRecord& record : itemRecords) {
    if (rows.size() >= kMaxStatsRecords) break;
    // A repeated id is skipped after its first use, so row order is first-use order.
    if (!seen.insert(record.id).second) continue;
    Row row{&record, record.modelName + " - " + record.recordName};
    for (const std::string* name : {&record.modelName, &record.secondModel, &record.thirdModel}) {
      if (name->empty()) continue;
      if (auto data = models.vertexData(*name))
        row.bytes +=
            data->vertexTotal * (data->skinned ? kSkinnedVertexBytes : kSegmentedVertexBytes);
    }
    total += row.bytes;
    rows.push_back(std::move(row));
  }

  log.write(kib(total, "%lluK") + " - Approximate Vertex Data");
  log.write("\r\n3DI Memory Usage Statistics\r\n--------");
  for (const Row& row : rows) {
    log.write(kib(row.bytes, "%5lluK") + "\t" + row.label);
    std::size_t listed = 0;
    for (const Row& other : rows) {
      // Each row lists at most kMaxSharingRecords sharing labels, taken in row order.
      if (listed >= kMaxSharingRecords) break;
      if (&other == &row || !sharesAModel(*row.record, *other.record)) continue;
      log.write("\t\t" + other.label);
      ++listed;
    }
  }
  log.write(kRule);
}

} // namespace kav::gamedata
