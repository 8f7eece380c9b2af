#pragma once
// The 3D view's settings: the camera (heading, pitch, zoom and the eye
// offset), the display switches and solid mode. One instance lives for the
// program run, so that the view opens again as it was left.

#include <cstdint>
#include <string>

namespace kav::view3d {

inline constexpr int kMinZoom3D = 16;
inline constexpr int kMaxZoom3D = 65536;
inline constexpr int kDefaultZoom3D = 1024;
inline constexpr int kDefaultHeading3D = 180;
inline constexpr float kDefaultCutOffset = 2.0f;
// Degrees to radians for the view's angles.
inline constexpr float kViewRadiansPerDegree = 0.01745328f;

struct Camera3D {
  int heading = kDefaultHeading3D; // whole degrees 0..359
  int pitch = 0;                   // whole degrees
  int zoom = kDefaultZoom3D;       // 256ths of a pixel per metre
  // The eye offset in 16.16 metres: t and u are held turned with the heading,
  // w is vertical.
  std::int32_t t = 0, u = 0, w = 0;
  void resetOffset() { t = u = w = 0; }
};

struct Switches3D {
  bool ground = true;       // ground wireframe
  bool belowGround = true;  // below-ground highlight of selected items
  bool axes = true;
  bool areaTriggers = true; // area-trigger boxes
  bool water = true;        // water surface (also needs the map's water flag)
  bool groupMode = false;   // keys act on the whole item set
  bool depthScaling = false;
};

struct SolidMode {
  bool on = false;
  bool cutAway = false;
  float cutOffset = kDefaultCutOffset; // metres above the point of interest
};

struct ViewSettings3D {
  Camera3D camera;
  Switches3D switches;
  SolidMode solid;
};

// The step of the ground grid for a zoom (-5 at 16 and below, +7 up to 65536).
int zoomGridStep(int zoom);
// The level of detail drawn at a zoom: 3 at 63 or less, 2 at 255 or less, 1 at
// 1023 or less, else 0.
int levelForZoom(int zoom);
// The line the view writes over its picture.
std::string statusText(const SolidMode& solid);

} // namespace kav::view3d
