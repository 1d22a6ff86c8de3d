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
enum ep_shape_slot : int {
  pspPrevShape = 0,      // the shape before the polygon in its owner's chain
  pspHead = 1,           // the polygon's first shape
  pspTail = 2,           // the polygon's last shape
  pspBeginBorder = 3,    // the border a re-shape starts from, or the one moved
  pspEndBorder = 4,      // the border a re-shape path ended on
  pspOnWalkPolygon = 5,  // the candidates of a re-shape
  pspNoWalkPolygon = 6,
};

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
  // Where the pointer was last seen while a path is drawn: the rubber line
  // runs there.  Feedback only, never recorded.
  // Set when a command finished or gave up the operation, and when a press
  // issued an edit command: the release that follows such a press starts
  // nothing new.
  bool operation_ended = false;
  bool press_issued = false;
  bool pointer_seen = false;
  int32_t pointer_x = 0, pointer_y = 0;
};
extern edit_polygon_state EPS;

const char* ep_state_name(int state);
int ep_vertex_count();
// Sets the edit-polygon menu variables from the tool state.
void update_edit_polygon_menu();
long long edit_polygon_menu_updates();
// The rubber line from the newest vertex of the path being drawn to the
// pointer (when it has been seen), one pixel wide in the colour of the
// layer the path is drawn on; nothing outside those states.  Added to the
// ghosts the caller shows.
void show_edit_rubber_line();
void note_edit_pointer(int32_t x, int32_t y);
// The layer new vertices snap on: the picked border's lowest while a
// re-shape path is drawn, the polygon's lowest while a border moves, else
// the routing layer.
int EPWorkLayer();
// The first shape of the polygon chain the shape belongs to (its polygon's
// first border, else the shape itself); none for none.
shape_typ* polygon_head_shape(shape_typ* shape);
