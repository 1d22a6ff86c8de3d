/*
 * Puts marks on the global cells and derives a few facts about the design for global routing.
 * Edges of optimised pins are merged into boxes, the boxes are kept in one list of this unit, and
 * mark_edge_box_cells turns them into counts that edge_box_mark reads back by slot. Corridor and
 * coupling marks are separate bits in the cells' spare word, set by one call and cleared by a
 * second one over the same shapes. The slot marks fit the grid they were made for, so a new grid
 * needs a new marking run.
 */
#include "route/global/cell_marks.h"

#include <algorithm>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/global/edge_pins.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "route/global/wide_capacity.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"

namespace {

// The boxes are allocated in merge_pin_edge_boxes and deleted by free_edge_boxes. Their edge
// pointers refer to records of pin_edge_source, which this unit does not delete. A pointer got
// from edge_boxes is dead after the next marking run.
bounding_edge_box_typ* boxes = nullptr;
// Marks of the slots without a cell (3 or 4), by slot.
std::vector<uint8_t> empty_slot_marks;

// The hook is optional; without it no terminal counts as optimised and no boxes are made.
bool cell_optimised(const term_typ* t) { return t && pin_edge_source.optimised && pin_edge_source.optimised(t); }

int orientation_of(int side) { return side == 1 || side == 2 ? 1 : 2; }

void free_box_list(bounding_edge_box_typ* b) {
  while (b) {
    bounding_edge_box_typ* next = b->next;
    delete b;
    b = next;
  }
}

void append(bounding_edge_box_typ* list) {
  bounding_edge_box_typ** tail = &boxes;
  while (*tail) tail = &(*tail)->next;
  *tail = list;
}

// Values outside lo..hi fall into the border cells. The last clamp is needed for the upper edge
// itself: with lo and origin 0, hi 1000, T 100 and count 10, v 1000 computes to 11 and is brought
// back to 10.
int cell_of(int32_t v, int32_t lo, int32_t hi, int32_t origin, int count) {
  const int32_t T = std::max(groute.tile_size, 1);
  return std::clamp((std::clamp(v, lo, hi) - origin) / T + 1, 1, std::max(count, 1));
}

}  // namespace

// Each edge joins the first box of its orientation that it overlaps or just touches: a box over x
// 0..10 and an edge over x 10..20 at the same y become 0..20. Layers are not compared, only
// widened, so one box can span several. A grown box is not compared again with the others, so the
// result depends on the order of the edges. New boxes go to the front, which changes the caller's
// head pointer.
void merge_pin_edge_boxes(bounding_edge_box_typ** list, const term_typ* terminal) {
  if (!pin_edge_source.edges_of) return;
  for (const pin_edge_typ* s = pin_edge_source.edges_of(terminal); s; s = s->next) {
    const int o = orientation_of(s->side);
    bounding_edge_box_typ* hit = nullptr;
    for (bounding_edge_box_typ* b = *list; b && !hit; b = b->next)
      if (b->orientation == o && s->xhi >= b->xlo && s->yhi >= b->ylo && b->xhi >= s->xlo && b->yhi >= s->ylo) hit = b;
    if (hit) {
      hit->xlo = std::min(hit->xlo, s->xlo), hit->ylo = std::min(hit->ylo, s->ylo);
      hit->xhi = std::max(hit->xhi, s->xhi), hit->yhi = std::max(hit->yhi, s->yhi);
      hit->zlo = std::min(hit->zlo, s->layer), hit->zhi = std::max(hit->zhi, s->layer);
      hit->edges.push_back(s);
      continue;
    }
    auto* b = new bounding_edge_box_typ;
    b->xlo = s->xlo, b->ylo = s->ylo, b->xhi = s->xhi, b->yhi = s->yhi;
    b->zlo = b->zhi = s->layer;
    b->orientation = o;
    b->edges.push_back(s);
    b->next = *list;
    *list = b;
  }
}

// A cell ends with 0 for no box, 1 for one and 2 for two or more. Each component and each net gets
// its own local list, so boxes of different owners are never merged, and a cell under both reaches
// 2.
void mark_edge_box_cells() {
  for (gtile_typ* t : gtile_grid.cells)
    if (t) t->charge_mark = 0;
  empty_slot_marks.assign(gtile_grid.cells.size(), 0);
  free_edge_boxes();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    bounding_edge_box_typ* list = nullptr;
    for (const term_typ* t = c->pins; t; t = t->next_in_list)
      if (cell_optimised(t)) merge_pin_edge_boxes(&list, t);
    append(list);
  }
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    bounding_edge_box_typ* list = nullptr;
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if ((t->flags2 & term_flags2::kPort) && cell_optimised(t)) merge_pin_edge_boxes(&list, t);
    append(list);
  }
  const design_box d = pcb_boundary_box();
  for (const bounding_edge_box_typ* b = boxes; b; b = b->next) {
    const int c0 = cell_of(b->xlo, d.xlo, d.xhi, d.xlo, gtile_grid.cols), c1 = cell_of(b->xhi, d.xlo, d.xhi, d.xlo, gtile_grid.cols);
    const int r0 = cell_of(b->ylo, d.ylo, d.yhi, d.ylo, gtile_grid.rows), r1 = cell_of(b->yhi, d.ylo, d.yhi, d.ylo, gtile_grid.rows);
    for (int z = std::max(b->zlo, 1); z <= std::min(b->zhi, gtile_grid.layers); ++z)
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
          // Columns and rows come clamped from cell_of and z is limited by the loop, so the index
          // is built from positions inside the grid.
          const int32_t slot = gtile_grid.cellIndex(c, r, z);
          if (gtile_typ* t = gtile_grid.cells[slot]) {
            t->charge_mark = std::min(t->charge_mark + 1, 2);
          } else {
            // Slots without a cell count with 3 for one box and 4 for more, so a reader can tell
            // them from the 1 and 2 of real cells.
            uint8_t& m = empty_slot_marks[slot];
            m = m == 0 ? 3 : 4;
          }
        }
  }
}

int edge_box_mark(int32_t slot) {
  const gtile_typ* t = gtile_grid.cell(slot);
  if (t) return t->charge_mark;
  return slot >= 0 && slot < static_cast<int32_t>(empty_slot_marks.size()) ? empty_slot_marks[slot] : 0;
}

const bounding_edge_box_typ* edge_boxes() { return boxes; }

void free_edge_boxes() {
  free_box_list(boxes);
  boxes = nullptr;
}

// The flags are indexed by layer number, with entry 0 unused. They stay all zero when the
// application or the component count does not qualify, or when no terminal lies on a valid layer.
void find_pin_layers(std::vector<uint8_t>* flags) {
  const int n = design_layer_count;
  flags->assign(static_cast<size_t>(n) + 1, 0);
  std::vector<int> count(static_cast<size_t>(n) + 1, 0);
  // 1 chip_assembly, 5 standard_cell.
  if ((groute.application != 1 && groute.application != 5) || design_component_count() < 1000) return;
  const int64_t limit = int64_t{2} * groute.tile_size;
  int counted = 0;
  // Only images that pass the size test raise the counter, so large ones do not use up the sample
  // of eleven.
  for (const image_typ* im = image_typ::firstImage(); im && counted < 11; im = im->next) {
    // Stand-in until the images carry the two flags that leave an image
    // out of the pin-layer count: no image is left out for them.
    if (groute.application != 5) {
      bool any = false;
      int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
      auto grow = [&](const shape_typ* s) {
        for (; s; s = s->next) {
          if (!any) xlo = s->xlo, ylo = s->ylo, xhi = s->xhi, yhi = s->yhi;
          xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo), xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
          any = true;
        }
      };
      grow(im->outline);
      for (const term_typ* t = im->pins; t; t = t->next_in_list) grow(t->shape);
      if (any && (xhi - xlo > limit || yhi - ylo > limit)) continue;
    }
    ++counted;
    for (const term_typ* list : {im->pins, im->keepouts, im->conductors})
      for (const term_typ* t = list; t; t = t->next_in_list) {
        if (t->zlo >= 1 && t->zlo <= n) ++count[t->zlo];
        // A terminal counts once on each of its two end layers, and once in all when they are the
        // same; layers in between get nothing.
        if (t->zhi != t->zlo && t->zhi >= 1 && t->zhi <= n) ++count[t->zhi];
      }
  }
  // Entry 0 is never counted up, so a layer needs a positive count to replace it. On a tie the
  // lower layer stays.
  int best = 0;
  for (int z = 1; z <= n; ++z)
    if (count[z] > count[best]) best = z;
  if (best == 0 || count[best] <= 0) return;
  (*flags)[best] = 1;
  // Layers clearly close to the best are flagged too. The division rounds down: a best count of 15
  // gives a threshold of 10, so a layer needs 11.
  for (int z = 1; z <= n; ++z)
    if (count[z] > count[best] * 7 / 10) (*flags)[z] = 1;
}

void check_offboard_components() {
  // Static, so the limit of ten warnings holds for the whole run of the program and not for each
  // call.
  static int warned = 0;
  const design_box d = design_bounds;
  for (place_typ* c = place_typ::firstPlace(); c && warned < 10; c = c->next) {
    // Stand-in until the components carry their off-boundary mark: a
    // component is off the board when its box reaches outside the design
    // boundary.
    box_typ b{};
    if (!component_box(c, b)) continue;
    if (b.xlo >= d.xlo && b.ylo >= d.ylo && b.xhi <= d.xhi && b.yhi <= d.yhi) continue;
    ++warned;
    emit_message("grouteOffBoard", c->name() ? c->name() : "");
    gui_beep();
  }
}

// The ends are drawn in by half the width h, so the cells follow the centre line. Without start,
// one row or column is marked. With start the band reaches across the width, less M cells on each
// side, but never shrinks past the centre. For a long horizontal shape over y 0..1000 with T 100,
// M 1 and the boundary starting at 0, that is rows 2 to 10. A square shape is treated as vertical.
void mark_corridor_shape(const shape_typ* s, bool start, bool value) {
  if (!s || !gtile_grid.exists()) return;
  const design_box d = pcb_boundary_box();
  const int32_t T = std::max(groute.tile_size, 1);
  const int32_t h = std::min(s->xhi - s->xlo, s->yhi - s->ylo) / 2;
  const bool horizontal = s->yhi - s->ylo < s->xhi - s->xlo;
  auto col = [&](int32_t x) { return (std::clamp(x, d.xlo, d.xhi) - d.xlo) / T + 1; };
  auto row = [&](int32_t y) { return (std::clamp(y, d.ylo, d.yhi) - d.ylo) / T + 1; };
  const int zlo = std::max<int>(s->zlo, 1), zhi = std::min<int>(s->zhi, gtile_grid.layers);
  for (int z = zlo; z <= zhi; ++z) {
    const int M = z < static_cast<int>(glayer.info.size()) ? glayer.info[z].wire_span_tiles : 1;
    int c0, c1, r0, r1;
    if (horizontal) {
      c0 = col(s->xlo + h), c1 = col(s->xhi - h);
      if (!start) {
        r0 = r1 = row(s->ylo + h);
      } else {
        r0 = std::max(1, std::min(row(s->ylo) + M, row(s->ylo + h)));
        r1 = std::min(gtile_grid.rows, std::max(row(s->yhi) - M, row(s->yhi - h)));
      }
    } else {
      r0 = row(s->ylo + h), r1 = row(s->yhi - h);
      if (!start) {
        c0 = c1 = col(s->xlo + h);
      } else {
        c0 = std::max(1, std::min(col(s->xlo) + M, col(s->xlo + h)));
        c1 = std::min(gtile_grid.cols, std::max(col(s->xhi) - M, col(s->xhi - h)));
      }
    }
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (gtile_typ* t = gtile_grid.at(c, r, z))
          t->spare = value ? (t->spare | gcell_mark::kCorridor) : (t->spare & ~gcell_mark::kCorridor);
  }
}

// Clearing needs the same start value as marking, since a call without start touches only the
// centre line and would leave the bit on the rest of a wide band.
void mark_corridor_cells(net_typ* net, bool start, bool value) {
  if (!net || !gtile_grid.exists()) return;
  if (start) {
    const wire_typ* first = nullptr;
    for (wire_typ* w = net->first_wire; w && !first; w = w->next_in_net)
      if (conn_open_for_groute(w)) first = w;
    // Every layer falls back to a span of 1, which stays in force when the net has no open wire.
    for (int z = 1; z < static_cast<int>(glayer.info.size()); ++z) glayer.info[z].wire_span_tiles = 1;
    if (first) {
      // Stand-in until the pair wiring of a net can be set up for one of its
      // wires: the wire's own rules size the layers.
      set_rules_for_wire(first);
      groute_init_layer_sizes(false, true, true, 0, nullptr);
      groute_wire_spans();
      for (int z = 1; z < static_cast<int>(glayer.info.size()); ++z) {
        int32_t& m = glayer.info[z].wire_span_tiles;
        // The span is halved because it is taken off on both sides of the shape: 7 becomes 3, and
        // anything below 4 becomes 1.
        m = m < 4 ? 1 : m / 2;
      }
      // The rules were switched to one wire for the sizing above, so they are released again
      // before the shapes are marked.
      set_rules_for_wire(nullptr);
    }
  }
  for (const gpath_typ* g = net->gpath_list; g; g = g->list_next) mark_corridor_shape(g, start, value);
}

void mark_coupled_cells(link_typ* gnets, bool on) {
  for (link_typ* l = gnets; l; l = l->next) {
    const auto* g = static_cast<const gnet_typ*>(l->item);
    for (const gwire_typ* w = g ? g->gwires : nullptr; w; w = w->next)
      for (const gwire_shape_typ* s = w->shapes; s; s = s->next) {
        const int dir = static_cast<int>(s->dir_word & 7u);
        // Codes 1 and 2 step up and down the rows, 3 and 4 up and down the columns; shapes with
        // another code are skipped.
        if (dir < 1 || dir > 4) continue;
        int c, r, z, c1, r1, z1;
        gtile_cell_position(s->begin_cell, &c, &r, &z);
        gtile_cell_position(s->end_cell, &c1, &r1, &z1);
        const int dc = dir == 3 ? 1 : dir == 4 ? -1 : 0, dr = dir == 1 ? 1 : dir == 2 ? -1 : 0;
        // The guard ends the walk when the end cell does not lie on the line from the begin cell,
        // which the test below would otherwise never meet.
        for (int guard = 0; guard <= gtile_grid.cols + gtile_grid.rows; ++guard) {
          if (gtile_typ* t = gtile_grid.at(c, r, z))
            t->spare = on ? (t->spare | gcell_mark::kCoupling) : (t->spare & ~gcell_mark::kCoupling);
          // Tested after marking, so the end cell is included and a shape within one cell marks
          // that cell.
          if (c == c1 && r == r1) break;
          c += dc, r += dr;
        }
      }
  }
  // The clearing call also gives up the link list, so the caller must not use gnets afterwards;
  // the marking call leaves it intact for that second pass.
  if (!on && gnets) free_links(gnets);
}
