// Shapes drawn with a drawing kind (the plane metal, anti-pads and thermal
// spokes of plane layers), and the interrupt poll of long drawings.
#pragma once

struct shape_typ;

enum shape_draw_kind { DRAW_PLANE_METAL = 0x11, DRAW_ANTIPAD = 0x12, DRAW_THERMAL_SPOKE = 0x13 };

// Whether plane layers are shown.
extern bool plane_display_on;
// Draws the shape on the layer (a plane position counts after the routing layers).
void draw_shape_kind(const shape_typ* shape, int layer, int kind);
// A watcher of kind drawing (the view, or a test); none by default.
using shape_kind_watcher = void (*)(const shape_typ* shape, int layer, int kind, void* user);
void set_shape_kind_watcher(shape_kind_watcher watcher, void* user);
// True when the user asked a long drawing to stop.
bool drawing_interrupted();
