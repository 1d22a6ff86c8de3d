/*
 * Draws the global paths of selected connections, or the maze's ends and window, over the design
 * view. One kept mode picks between them: show_gpaths stores it and draws at once, and
 * draw_shown_gpaths reads it again on later repaints. Paths and window both end as boxes drawn
 * layer by layer, with hidden layers left out.
 */
#include "route/global/gpath_view.h"

#include <cstdint>

#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/maze/maze_state.h"
#include "rules/select/highlight.h"
#include "runtime/display_hooks.h"

namespace {

int display_mode = -1;

bool layer_shown(int layer) {
  const layer_typ* rec = layer_record(layer);
  return rec && rec->visible != 0;
}

// A box on each shown layer of the range, each in its layer's colour: a
// plain rectangle of no owner is drawn the way the view draws a layer.
void draw_box_on_layers(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi) {
  shape_typ box;
  box.setShapeKind(RECTANGLE);
  box.xlo = xlo, box.ylo = ylo, box.xhi = xhi, box.yhi = yhi;
  // The range is cut to layers 1 up to design_layer_count, so a span of 0 to 2 draws on 1 and 2
  // only.
  for (int z = zlo < 1 ? 1 : zlo; z <= zhi && z <= design_layer_count; ++z) {
    if (!layer_shown(z)) continue;
    box.setLayer(z);
    draw_shape(&box);
  }
}

void highlight_and_draw(term_typ* t) {
  if (!t) return;
  highlight_terminal_shapes(t);
  redraw_terminal(t);
}

void draw_maze_ends() {
  highlight_and_draw(maze.from);
  highlight_and_draw(maze.to);
  if (maze.xmax > maze.xmin && maze.ymax > maze.ymin)
    draw_box_on_layers(maze.xmin, maze.ymin, maze.xmax, maze.ymax, 1, design_layer_count);
}

}  // namespace

int gpath_display_mode() { return display_mode; }

void show_gpaths(int mode) {
  display_mode = mode;
  if (mode == -1) {
    // The mode is already -1 here, so draw_shown_gpaths called from this repaint returns at once.
    repaint_whole_view();
    return;
  }
  draw_shown_gpaths();
}

void draw_shown_gpaths() {
  const int mode = display_mode;
  if (mode < 0) return;
  if (mode == 4) {
    draw_maze_ends();
    return;
  }
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    const bool net_selected = (n->flags & net_flags::kSelected) != 0;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      // Selecting a net shows its live connections that carry gpaths; otherwise the connection
      // itself must be selected.
      if (!w->gpaths || w->state() == WIRE_DELETED || !(net_selected || w->isSelected())) continue;
      if (mode == 1 || mode == 2) highlight_and_draw(w->termFrom());
      if (mode == 1 || mode == 3) highlight_and_draw(w->termTo());
      for (const gpath_typ* g = w->gpaths; g; g = g->nextGPath())
        draw_box_on_layers(g->xlo, g->ylo, g->xhi, g->yhi, g->zlo, g->zhi);
    }
  }
}
