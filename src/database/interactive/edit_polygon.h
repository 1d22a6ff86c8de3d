// The state of the polygon edit tool: its mode, the polygon object being
// edited, the shape slots, the new vertices, the two candidate outlines of
// a re-shaped border, the pick and last coordinates and the saved drawing
// mode of the zone-polygon brackets.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;

enum ep_tool_state : int {
  EPPreview = 0,
  EPRPB = 1,
  EPRPBSelect = 2,
  EPCreateNew = 3,
  EPMovePolygon = 4,
  EPMovePolygonBorder = 5,
};

// A point record of the point pool.
struct ep_point {
  ep_point* next = nullptr;
  int32_t x = 0, y = 0;
};
ep_point* ep_point_take(int32_t x, int32_t y);
void ep_point_give_back(ep_point* point);

constexpr int kEPShapeSlots = 7;
constexpr int kEPSlotHead = 0;         // pspHead
constexpr int kEPSlotBeginBorder = 1;  // pspBeginBorder

struct ep_outline {
  int count = 0;
  ep_point* points = nullptr;  // an array of count records (x, y used)
};

struct edit_polygon_state {
  int state = EPPreview;
  term_typ* pTerm = nullptr;
  shape_typ* slots[kEPShapeSlots] = {};
  ep_point* pptNewVertices = nullptr;  // newest first
  ep_outline outlines[2];
  int32_t pick_x = 0, pick_y = 0;
  int32_t last_x = 0, last_y = 0;
  int saved_graphics_mode = 0;
};
extern edit_polygon_state EPS;

const char* ep_state_name(int state);
int ep_vertex_count();
// Sets the edit-polygon menu variables from the tool state.
void update_edit_polygon_menu();
long long edit_polygon_menu_updates();
// The first shape of the polygon chain the shape belongs to (its polygon's
// first border, else the shape itself); none for none.
shape_typ* polygon_head_shape(shape_typ* shape);
