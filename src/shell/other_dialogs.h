#pragma once
// The commands of the smaller editing dialogs: Weapon Loadouts (40026),
// Briefing (40007), Group Rotate (40008), Numeric Move/Copy (125) and Centre
// (115), and Tile Select, which the attributes command opens for a map tile.

namespace kav::shell {

class Application;
struct Page;

// Installs the handlers of 40026, 40007, 40008, 125 and 115.
void installOtherDialogs(Application& app);

// Runs Tile Select over `page` (the current page): its focus item's tile and
// layer, written into its selected items on OK; the map is redrawn after.
void openTileSelect(Application& app, Page& page);

} // namespace kav::shell
