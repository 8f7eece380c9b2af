#pragma once
// The widgets of the smaller editing dialogs (dialogs/other_dialogs.h): Tile
// Select, Weapon Loadouts, Briefing, Group Rotate, Numeric Move/Copy and
// Centre. Each sets its model's fields; the shell applies OK.

namespace kav::qt {

class QtPlatform;

void registerOtherDialogs(QtPlatform& platform);

} // namespace kav::qt
