#pragma once
// The map view's own commands from the keyboard: zoom, camera resets and steps,
// centring on the selection. Each changes the shared view state and says
// whether the map must be drawn again.

namespace kav::shell {

class Application;

inline constexpr float kMinZoom = 0.0001f;
inline constexpr float kMaxZoom = 1000.0f;
inline constexpr float kStartZoom = 0.001f;

enum class ZoomStep { In, Out };

// Scale x 1.1 (in) or x 0.9 (out). A result beyond the zoom range is set to
// its limit and returns false: the view is not drawn again then.
bool zoomMap(Application& app, ZoomStep step);
// Scale back to 0.001.
bool resetZoom(Application& app);
// Camera to (0, 0, 0).
bool cameraToOrigin(Application& app);
// Camera x or y by a tenth of the grid size (kStep... of keys.h).
bool stepCamera(Application& app, int direction);
// Camera x and y over the average position of the current page's selection (in
// map units); false, changing nothing, when the selection is empty.
bool centreOnSelection(Application& app);

} // namespace kav::shell
