#pragma once
// The mission document: everything one mission consists of while it is edited.
// (The full record set arrives with the document model; this is its outline.)

namespace kav::mission {

struct GeneralInformation {
  char path[256] = {}; // full path of the mission's MIS file; empty when never saved
};

// A fixed-capacity block that lives for the whole run and is reset in place;
// never copied by value.
class MissionDocument {
 public:
  MissionDocument() = default;
  MissionDocument(const MissionDocument&) = delete;
  MissionDocument& operator=(const MissionDocument&) = delete;

  GeneralInformation general;

  void reset() { general = GeneralInformation{}; }
};

} // namespace kav::mission
