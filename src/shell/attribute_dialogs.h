#pragma once
// The commands of the Item Attributes dialog (170: the Edit menu, Enter, a
// double click, the item panel) and of the General Information dialog
// (185, Ctrl+I, with its Map Colours button) over the current page.
#include <vector>

#include "dialogs/general_info.h"
#include "dialogs/item_attributes.h"

namespace kav::shell {

class Application;

// What the Item Attributes dialog needs of the editor, for the current page.
dialogs::AttributeServices attributeServices(Application& app);
dialogs::GeneralServices generalServices(Application& app);

// Opens the Item Attributes dialog on the current page's selection (nothing
// for an empty one; the Tile Select dialog for a map tile while the map shows
// tiles). Afterwards the waypoint lists are recounted, models of new item
// types loaded, and the map and panels redrawn.
void editItemAttributes(Application& app);
// Opens the General Information dialog on the current page.
void editGeneralInformation(Application& app);

// Installs 170 and 185 (start-up).
void installAttributeDialogs(Application& app);

} // namespace kav::shell
