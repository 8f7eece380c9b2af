#include "view3d/view3d_models.h"

#include <cstring>
#include <string>

#include "gamedata/model_registry.h"
#include "mission/document_models.h"
#include "mission/item_catalog.h"
#include "mission/records.h"

namespace kav::view3d {

const char* markerFileName(Marker marker) {
  switch (marker) {
  case Marker::Person: return "person.3di";
  case Marker::Waypoint: return "waypoint.3di";
  case Marker::AreaTrigger: return "atrigger.3di";
  case Marker::Pointer1: return "pointer1.3di";
  case Marker::Pointer2:
  case Marker::Count: break;
  }
  // Pointer2, and any value outside the enum, falls through to the pointer2 file.
  return "pointer2.3di";
}

Marker markerFor(const mission::Item& item) {
  const int t = item.type_id;
  if (item.item_class == mission::kClassMarker) {
    if ((t >= 6001 && t <= 6004) || (t >= 6094 && t <= 6099)) return Marker::Person;
    if (t == 6005 || t == 6006) return Marker::Waypoint;
    if (t == mission::kTypeAreaTrigger) return Marker::AreaTrigger;
    if (t >= 6030 && t <= 6033) return Marker::Pointer1;
    return Marker::Pointer2;
  }
  if (item.item_class == mission::kClassPerson) return Marker::Person;
  return Marker::Pointer2;
}

void RegistryModels3D::refresh() {
  m_found.clear();
  for (int i = 0; i < static_cast<int>(Marker::Count); ++i)
    m_markers[static_cast<std::size_t>(i)] = m_registry.get(markerFileName(static_cast<Marker>(i)));
}

const gamedata::Model* RegistryModels3D::itemModel(const mission::CatalogRecord& record) const {
  auto it = m_found.find(&record);
  if (it != m_found.end()) return it->second;
  const gamedata::Model* model = mission::cachedModel(record, mission::kGraphicModel, m_registry);
  // The graphic name is tried only when the cached lookup fails and the field is not empty;
  // strnlen keeps the name inside the fixed-size field even when the field has no terminator.
  if (!model && record.graphic[0] != '\0') {
    const std::string name(record.graphic, strnlen(record.graphic, sizeof record.graphic));
    // The registry's get is used only when the source was built with loadMissing; otherwise find
    // is used.
    model = m_loadMissing ? m_registry.get(name) : m_registry.find(name);
  }
  // A nullptr result is stored too, so a record without a model is not looked up again until the
  // next refresh.
  m_found.emplace(&record, model);
  return model;
}

const gamedata::Model* RegistryModels3D::marker(Marker which) const {
  const auto i = static_cast<std::size_t>(which);
  return i < m_markers.size() ? m_markers[i] : nullptr;
}

} // namespace kav::view3d
