/*
 * Draws inspection aids over the design view: crosses on point terminals, lines along pin sides
 * that are blocked, and address labels on terminals. The crosses and side lines return early below
 * their inspect level and leave out layers that are not shown. Labels come from a walk over the
 * nets and their terminal chains, with no test of level or layer here.
 */
#include "gui/draw/inspect_draw.h"

#include <cstdint>
#include <cstdio>

#include "database/display/colour_table.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_transform.h"
#include "gui/draw/world_draw.h"
#include "route/push/pin_exits.h"
#include "runtime/shell_state.h"

void draw_point_terminals() {
  if (inspect_level < 2) return;
  const view_window_rec area = view_cull_box();
  set_world_colour(slot_rgb(colour_category::kTestpoint));
  set_world_fill(0);
  next_visit_stamp(1);
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    const layer_typ* rec = layer_record(layer);
    if (!rec || !rec->visible) continue;
    ZoneSearch* z = zone_search_box(area.xlo, area.ylo, area.xhi, area.yhi, layer, 3, OBJ_TERM);
    while (shape_typ* s = zone_search_next(z)) {
      const auto* t = static_cast<const term_typ*>(s->p_object);
      // The search selects by owner kind, so other terminals come back too; only XYZ nodes get a
      // cross.
      if (!t || t->node() != XYZ) continue;
      const int32_t r = s->diameter > 0 ? s->diameter : layer_route(s->zlo).wire_width;
      draw_world_line(s->xpt - r, s->ypt - r, s->xpt + r, s->ypt + r, 0);
      draw_world_line(s->xpt - r, s->ypt + r, s->xpt + r, s->ypt - r, 0);
    }
    z->release();
  }
}

void draw_pin_exit_marks(const term_typ* term, const shape_typ* s) {
  if (inspect_level < 3 || !term || !s) return;
  for (int layer = s->zlo; layer <= s->zhi; ++layer) {
    const layer_typ* rec = layer_record(layer);
    if (!rec || !rec->visible) continue;
    // One bit for each side: 1 top, 2 bottom, 4 right, 8 left. A value of 5 draws the top and
    // right edges of the shape's box.
    const int blocked = pin_exit_sides(term, layer);
    if (!blocked) continue;
    set_world_colour(slot_rgb(colour_category::kSelect));
    set_world_fill(0);
    const int32_t w = layer_route(layer).wire_width / 2;
    if (blocked & 1) draw_world_line(s->xlo, s->yhi, s->xhi, s->yhi, w);
    if (blocked & 2) draw_world_line(s->xlo, s->ylo, s->xhi, s->ylo, w);
    if (blocked & 4) draw_world_line(s->xhi, s->ylo, s->xhi, s->yhi, w);
    if (blocked & 8) draw_world_line(s->xlo, s->ylo, s->xlo, s->yhi, w);
  }
}

void draw_terminal_label(const term_typ* term) {
  if (!term) return;
  char text[16];
  // Ten characters and the terminator fit the buffer. Records whose addresses differ only above
  // the low 32 bits get the same label.
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(term) & 0xFFFFFFFFu));
  draw_point_label(term->x, term->y, text, true);
}

void draw_terminal_labels() {
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const term_typ* t = n->first_term; t; t = t->pterm) draw_terminal_label(t);
}
