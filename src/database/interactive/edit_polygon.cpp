/*
 * Holds the polygon edit tool's one shared state, EPS, and derives from it the menu, the rubber
 * line and the working layer. The functions here read the mode but do not change it, so the menu
 * follows a new mode or vertex only once update_edit_polygon_menu runs again. The rubber line also
 * needs a pointer position from note_edit_pointer first.
 */
#include "database/interactive/edit_polygon.h"

#include <algorithm>
#include <cmath>

#include "database/display/colour_table.h"
#include "database/interactive/irt_state.h"
#include "database/term.h"
#include "runtime/command_hooks.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/interactive/polygon.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/variables.h"

edit_polygon_state EPS;

namespace {
long long menu_updates = 0;
}

ep_point* ep_point_take(int32_t x, int32_t y) {
  auto* p = new ep_point;
  p->x = x, p->y = y;
  return p;
}

void ep_point_give_back(ep_point* p) { delete p; }

const char* ep_state_name(int state) {
  // Indexed by ep_tool_state, so the order must match the enum; -1 or 6 gives "unknown".
  static const char* const names[] = {"EPPreview",     "EPRPB",         "EPRPBSelect",
                                      "EPCreateNew",   "EPMovePolygon", "EPMovePolygonBorder"};
  return state >= 0 && state < 6 ? names[state] : "unknown";
}

int ep_vertex_count() {
  int n = 0;
  for (ep_point* p = EPS.pptNewVertices; p; p = p->next) ++n;
  return n;
}

void update_edit_polygon_menu() {
  ++menu_updates;
  switch (EPS.state) {
    case EPRPB:
      gui_set_menu("edit_polygon_menu");
      gui_set_variable("create_new_polygon", "off", nullptr, 2);
      break;
    case EPCreateNew:
      gui_set_menu("edit_polygon_menu");
      gui_set_variable("create_new_polygon", "on", nullptr, 2);
      // Closing needs at least three vertices: two give "off", three give "on".
      gui_set_variable("polygon_closable", ep_vertex_count() > 2 ? "on" : "off", nullptr, 2);
      break;
    case EPMovePolygon:
    case EPMovePolygonBorder:
      gui_set_menu("move_route_menu");
      break;
    default:
      gui_set_menu(nullptr);
  }
}
long long edit_polygon_menu_updates() { return menu_updates; }

void note_edit_pointer(int32_t x, int32_t y) {
  EPS.pointer_seen = true;
  EPS.pointer_x = x, EPS.pointer_y = y;
}

void show_edit_rubber_line() {
  const ep_point* last = EPS.pptNewVertices;
  if (!last || !EPS.pointer_seen || (EPS.state != EPRPB && EPS.state != EPCreateNew)) return;
  // A re-shape path is drawn on the picked border's layer, a new polygon on
  // the routing layer it will be made on.
  const shape_typ* border = EPS.slots[pspBeginBorder];
  int layer = irt_globals().z1;
  // The picked border's lowest layer wins, then the terminal's, then the routing layer.
  if (EPS.state == EPRPB) layer = border ? border->zlo : EPS.pTerm ? EPS.pTerm->zlo : layer;
  // Zoomed in to 0.3 units per pixel, rounding gives 0; the floor of 1 keeps the line from having
  // no width.
  const int32_t width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(runner::view_units_per_pixel())));
  ghost_add_wire(last->x, last->y, EPS.pointer_x, EPS.pointer_y, width, signal_layer_category(layer), false);
}

int EPWorkLayer() {
  const shape_typ* s = nullptr;
  if (EPS.state == EPRPB) s = EPS.slots[pspBeginBorder];
  else if (EPS.state == EPMovePolygon || EPS.state == EPMovePolygonBorder) s = EPS.slots[pspHead];
  if (!s) return irt_globals().z1;
  static int spanning_reports = 0;
  // Counts only while trace output is on; the fifth report adds the closing notice, and later ones
  // stay silent for the rest of the process.
  if (s->zlo != s->zhi && trace_output_on && spanning_reports < 5) {
    out_printf("# wn (EPWorkLayer) zlo != zhi; zlo is used\n");
    if (++spanning_reports == 5) out_printf("# wn above message has been displayed 5 times and will not appear again.\n");
  }
  return s->zlo;
}

shape_typ* polygon_head_shape(shape_typ* s) {
  if (!s) return nullptr;
  if (s->isPolygonPart()) {
    polygon_typ* polygon = static_cast<PolygonPart*>(s)->wholePolygon;
    // A polygon without a first border falls through to the shape itself, so only a null argument
    // gives null.
    if (polygon && polygon->_firstBorder) return polygon->_firstBorder;
  }
  return s;
}
