#pragma once
// The widgets of Search Items, Integrity Check, About and Global Replace over
// their models (dialogs/search_items.h, dialogs/small_dialogs.h).

namespace kav::qt {

class QtPlatform;

// Registers the four dialogs with the platform under their models' resource
// names.
void registerSearchDialogs(QtPlatform& platform);

} // namespace kav::qt
