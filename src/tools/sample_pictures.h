#pragma once
// The sample game's pictures: the Tile Tool's button pictures and list
// backgrounds, and a thumbnail of each catalog graphic rendered from its model.

#include <cstdint>
#include <vector>

#include "gamedata/picture.h"

namespace kav::gamedata {
struct Model;
}

namespace kav::tools {

struct SampleGame;

// The Tile Tool's pictures ("ccw_up.pcx" ... "rst_dn.pcx", "sldop_*",
// "back_up.pcx", "back_dn.pcx") into the editor's archive.
void addTileToolPictures(SampleGame& game);

// A shaded view of a model from above at an angle, width × height.
gamedata::PixelBlock renderThumbnail(const gamedata::Model& model, int width, int height);

} // namespace kav::tools
