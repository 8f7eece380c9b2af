#pragma once
// The widgets of the Item Attributes, General Information and Map Colours
// dialogs over their models (dialogs/item_attributes.h, dialogs/general_info.h,
// dialogs/map_colours_dialog.h). The widgets only show and collect: what OK
// writes is the models' business.

namespace kav::qt {

class QtPlatform;

// Registers the three dialogs with the platform under their models' names.
void registerAttributeDialogs(QtPlatform& platform);

} // namespace kav::qt
