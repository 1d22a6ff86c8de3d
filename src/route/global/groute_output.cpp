#include "route/global/groute_output.h"
#include "route/global/straight_side.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "checks/report_output.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/pair_access.h"
#include "database/net.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "reader/global_wiring.h"
#include "route/control/route_words.h"
#include "route/global/gpath_corridor.h"
#include "route/global/gpath_ops.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "rules/program_settings.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

groute_output_counts counts;

// The net is kept by name: the report may be asked for after the design
// (and its nets) has gone.
struct groute_failure {
  std::string net, from, to;
};
std::vector<groute_failure> failures;  // in the order they were met

int opposite(int dir) {
  switch (dir) {
    case gdir::kN: return gdir::kS;
    case gdir::kS: return gdir::kN;
    case gdir::kE: return gdir::kW;
    case gdir::kW: return gdir::kE;
    case gdir::kUp: return gdir::kDown;
    case gdir::kDown: return gdir::kUp;
    default: return dir;
  }
}

// A path gpath runs the other way from the step that made it: from the
// start's side towards the target's.
int gpath_dir_of_step(int dir) {
  switch (dir) {
    case gdir::kN: return DIR_S;
    case gdir::kS: return DIR_N;
    case gdir::kE: return DIR_W;
    default: return DIR_E;
  }
}

void give_layers(gpath_typ* g, int lo, int hi) {
  g->setLayers(lo, hi);
  pack_gpath_layers(g, lo, hi);
}

// The layers the terminal's shapes span; false when it has none.
bool terminal_layer_span(const term_typ* t, int* lo, int* hi) {
  *lo = 0, *hi = 0;
  for (const shape_typ* s = t ? t->shape : nullptr; s; s = s->next) {
    *lo = *lo == 0 ? s->zlo : std::min<int>(*lo, s->zlo);
    *hi = std::max<int>(*hi, s->zhi);
  }
  return *lo >= 1;
}

// A piece new_point_path made at the front of the chain moved behind last.
void move_behind(wire_typ* W, gpath_typ* g, gpath_typ* last) {
  W->gpaths = g->nextGPath();
  g->setNext(nullptr);
  last->setNext(g);
}

gpath_typ* new_point_path(wire_typ* w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer) {
  net_typ* net = w->net();
  gpath_typ* g = create_path_gpath(net ? &net->gpath_list : nullptr, kGpathOwnerKind, x1, y1, x2, y2, width, 0, layer);
  if (!net) g->list_next = nullptr;
  give_layers(g, layer, layer);
  g->setOwner(w, kGpathOwnerKind);
  g->setNext(w->gpaths);
  w->gpaths = g;
  set_design_has_gpaths(true);
  return g;
}

bool extends_head(gpath_typ* H, int dir, int32_t x2, int32_t y2) {
  const int d = H->dir();
  switch (dir) {
    case gdir::kN:
      if (d != DIR_S && d != DIR_NONE) return false;
      H->setXYpt(H->xpt, y2), H->setDir(DIR_S);
      break;
    case gdir::kS:
      if (d != DIR_N && d != DIR_NONE) return false;
      H->setXYpt(H->xpt, y2), H->setDir(DIR_N);
      break;
    case gdir::kE:
      if (d != DIR_W && d != DIR_NONE) return false;
      H->setXYpt(x2, H->ypt), H->setDir(DIR_W);
      break;
    case gdir::kW:
      if (d != DIR_E && d != DIR_NONE) return false;
      H->setXYpt(x2, H->ypt), H->setDir(DIR_E);
      break;
    default:
      return false;
  }
  H->updateBox();
  return true;
}

// The steps of a gwire in the order the output walks them, from the
// target's side to the start's: reversed when the gwire runs the other way.
std::vector<gpath_step> steps_of(const gwire_typ* R, bool reversed) {
  std::vector<gpath_step> steps;
  for (const gwire_shape_typ* s = R->shapes; s; s = s->next)
    steps.push_back({s->begin_cell, s->end_cell, static_cast<int>(s->dir_word & 7u)});
  if (reversed) {
    std::vector<gpath_step> back(steps.rbegin(), steps.rend());
    for (gpath_step& s : back) s = {s.last_cell, s.first_cell, opposite(s.dir)};
    return back;
  }
  return steps;
}

void insert_gwire_route(const gwire_typ* R, bool reversed, wire_typ* W) {
  const int32_t width = std::max(groute.tile_size - 2, 1);
  const std::vector<gpath_step> steps = steps_of(R, reversed);
  for (size_t i = 0; i < steps.size(); ++i) {
    gpath_step s = steps[i];
    // The gwire's own first segment, whichever way the output walks it.
    s.first_of_gwire = reversed ? i + 1 == steps.size() : i == 0;
    make_segment_gpaths(W, s, width, groute.pin_opt_active);
  }
}

// Track routing cuts the wiring where gwires meet: a gwire's first segment
// and a change of run direction each keep a gpath of their own then.
bool troute_output() { return grun.output_mode == 3; }

// Depth-first over the net's terminal tree, whose edges are the gwires
// with a path: the route from current to target is output on the way back,
// so the chain ends up running from the start towards the target.
bool find_gwire_path(gterm_typ* current, const gterm_typ* came_from, const gterm_typ* target, wire_typ* W,
                     std::unordered_set<const gterm_typ*>& visited) {
  if (current == target) return true;
  if (!visited.insert(current).second) return false;
  for (gwire_typ* w = current->out_gwires; w; w = w->next_from) {
    if (!w->shapes || route_is_bent(w, nullptr)) continue;
    gterm_typ* far = gpin_gterm(w->to);
    if (!far || far == came_from || !find_gwire_path(far, current, target, W, visited)) continue;
    insert_gwire_route(w, true, W);
    return true;
  }
  for (gwire_typ* w = current->in_gwires; w; w = w->next_to) {
    if (!w->shapes || route_is_bent(w, nullptr)) continue;
    gterm_typ* far = gpin_gterm(w->from);
    if (!far || far == came_from || !find_gwire_path(far, current, target, W, visited)) continue;
    insert_gwire_route(w, false, W);
    return true;
  }
  return false;
}

}  // namespace

void gcell_centre(int32_t cell, int32_t* x, int32_t* y, int* layer) {
  int c, r, z;
  gtile_cell_position(cell, &c, &r, &z);
  const design_box b = pcb_boundary_box();
  const int32_t T = groute.tile_size;
  *x = b.xlo + T * c - T / 2;
  *y = b.ylo + T * r - T / 2;
  *layer = z;
}

bool route_is_bent(const gwire_typ* gwire, const wire_typ* connection) {
  if (connection)
    for (const shape_typ* s = connection->shape; s; s = s->next)
      if (s->dir() > DIR_W) return true;
  if (gwire)
    for (const gwire_shape_typ* s = gwire->shapes; s; s = s->next) {
      int c0, r0, z0, c1, r1, z1;
      gtile_cell_position(s->begin_cell, &c0, &r0, &z0);
      gtile_cell_position(s->end_cell, &c1, &r1, &z1);
      if ((c0 != c1) + (r0 != r1) + (z0 != z1) > 1) return true;
    }
  return false;
}

void make_segment_gpaths(wire_typ* W, const gpath_step& step, int32_t width, bool pin_opt) {
  int32_t x1, y1, x2, y2;
  int a, b;
  gcell_centre(step.first_cell, &x1, &y1, &a);
  gcell_centre(step.last_cell, &x2, &y2, &b);
  if (a == b) {
    if (x1 == x2 && y1 == y2 && !pin_opt) return;
    gpath_typ* H = W->gpaths;
    if (H && H->isPath() && H->zlo == a && H->zhi == a && H->xpt == x1 && H->ypt == y1 &&
        (!step.first_of_gwire || !troute_output()) && extends_head(H, step.dir, x2, y2))
      return;
    gpath_typ* g = new_point_path(W, x2, y2, x1, y1, width, a);
    g->setDir(gpath_dir_of_step(step.dir));
    return;
  }
  // A via: a point on each end layer (the first only where the chain does
  // not already stop there).
  const gpath_typ* H = W->gpaths;
  if (!H || (H->shapeKind() != RECTANGLE && (H->xpt != x1 || H->ypt != y1)))
    new_point_path(W, x1, y1, x2, y2, width, a)->setDir(DIR_NONE);
  new_point_path(W, x1, y1, x2, y2, width, b)->setDir(DIR_NONE);
}

void merge_collinear_gpaths_chain(gpath_typ* g) {
  while (g) {
    gpath_typ* q = g->nextGPath();
    if (!q) return;
    const bool along = g->isPath() && q->isPath() && g->zlo == q->zlo && g->zhi == q->zhi && g->xsize == q->xpt &&
                       g->ysize == q->ypt && dir_orientation(g->dir()) != 0 &&
                       dir_orientation(g->dir()) == dir_orientation(q->dir()) &&
                       (!troute_output() || g->dir() != q->dir());
    if (!along) {
      g = q;
      continue;
    }
    g->setXYsize(q->xsize, q->ysize);
    if (g->xpt == g->xsize) g->setDir(g->ypt < g->ysize ? DIR_N : g->ypt > g->ysize ? DIR_S : DIR_NONE);
    else g->setDir(g->xpt < g->xsize ? DIR_E : DIR_W);
    g->updateBox();
    g->setNext(q->nextGPath());
  }
}

const groute_output_counts& last_groute_output() { return counts; }

FILE* open_groute_file(const char* name) {
  if (!route_words.groute_direction.empty()) {
    const std::string path = route_words.groute_direction + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "w")) return f;
  }
  return report_open_file(nullptr, (std::string("$/") + name).c_str(), "w");
}

void close_groute_file(FILE* file) {
  if (!file) return;
  if (file == report_file) report_close_file(file);
  else std::fclose(file);
  report_file = nullptr;
}

void write_groute_fail() {
  counts = {};
  clear_groute_failures();
  gpath_width() = std::max(groute.tile_size - 2, 1);
  FILE* file = open_groute_file("groute.fail");
  std::unordered_set<const gterm_typ*> visited;
  std::vector<wire_typ*> output;
  for (gnet_typ* G = groute.gnets; G; G = G->next) {
    if (G->net)
      for (wire_typ* w = G->net->first_wire; w; w = w->next_in_net)
        if (!w->fixed()) w->route_marks &= static_cast<uint8_t>(~wire_attempt_bits::kGlobalRoute);
    for (gguide_typ* guide = G->gguides; guide; guide = guide->next) {
      wire_typ* W = guide->conn;
      if (!W || W->state() == WIRE_DELETED || !guide->from || !guide->to) continue;
      if (route_is_bent(nullptr, W) || (W->shape && W->gpaths)) continue;
      if (W->gpaths && W->gpaths->userDefinedGPath()) continue;
      gpath_typ* old = W->gpaths;
      W->gpaths = nullptr;
      visited.clear();
      // Stand-in until the pair subsystem builds bundle gnets: no guide
      // runs between bundle terminals, so no route is clipped to a bundle's
      // box nor given its corner pieces (insert_bundle_corners).
      // Stand-in until IC pin optimisation chooses the pins: no route is
      // moved onto a wire between the chosen pins, nor tried the other way
      // round from a pin it may assign.

      if (find_gwire_path(guide->from, nullptr, guide->to, W, visited)) {
        ++counts.succeeded;
        output.push_back(W);
        if (!groute.pin_opt_active) merge_collinear_gpaths_chain(W->gpaths);
        W->route_marks |= wire_attempt_bits::kGlobalRoute;
        continue;
      }
      W->gpaths = old;
      if (!groute_wire_routable(W)) {
        ++counts.failed_not_reroutable;
        continue;
      }
      ++counts.failed;
      const char* name = W->net() && W->net()->name ? W->net()->name : "";
      const std::string from = describe_object_text(W->termFrom()), to = describe_object_text(W->termTo());
      if (file) std::fprintf(file, "Net %s fromto %s %s failed.\n", name, from.c_str(), to.c_str());
      add_groute_failure(W->net(), from.c_str(), to.c_str());
    }
  }
  close_groute_file(file);
  if (!groute.pin_opt_active) {
    close_gpaths_at_terminals(output);
    output_blocked_pin_routes();
    add_end_gpaths();
  }
  purge_orphan_gpaths(nullptr);
  if (trace_output_on) {
    out_printf("## Succeeded to output %d global routes.\n", counts.succeeded);
    if (counts.failed) out_printf("## Failed to output %d global routes.\n", counts.failed);
    if (counts.failed_not_reroutable)
      out_printf("## Failed to output %d global routes for non-reroutable wires.\n", counts.failed_not_reroutable);
  }
}

bool open_end_gpath_layers(const term_typ* terminal, gpath_typ* g) {
  if (!terminal_touches_gpath(terminal, g) || g->xhi - g->xlo != g->yhi - g->ylo) return false;
  give_layers(g, 1, std::max(design_layer_count, 1));
  return true;
}

void output_blocked_pin_routes() {
  int routes = 0, pins = 0;
  for (const link_typ* l = groute.blocked_pins; l; l = l->next) {
    const auto* t = static_cast<const term_typ*>(l->item);
    if (!t) continue;
    ++pins;
    net_typ* net = t->net();
    if (!net) continue;
    // A pin the global router could not enter on its own layer is entered
    // through any layer: the square end piece at it is opened to them all.
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || !w->gpaths || (w->termFrom() != t && w->termTo() != t)) continue;
      ++routes;
      if (dp_net_paired(net)) continue;
      gpath_typ* last = w->gpaths;
      while (last->nextGPath()) last = last->nextGPath();
      if (!open_end_gpath_layers(t, w->gpaths)) open_end_gpath_layers(t, last);
    }
  }
  if (trace_output_on && pins > 0)
    out_printf("## Succeeded to output %d global routes for %d blocked pins.\n", routes, pins);
}

void clear_groute_failures() { failures.clear(); }

void add_groute_failure(net_typ* net, const char* from, const char* to) {
  failures.push_back({net && net->name ? net->name : "", from ? from : "", to ? to : ""});
}

int groute_failure_count() { return static_cast<int>(failures.size()); }

void print_groute_failures(FILE* f) {
  if (grun.ran == 0 || groute.placement_changed) {
    const char* rule = " ***********************************\n";
    out_fprintf(f, "%s ** No Groute Failure Information **\n%s\n Please run groute first.\n", rule, rule);
    return;
  }
  if (failures.empty()) {
    const char* rule = " ***********************\n";
    out_fprintf(f, "%s ** No Groute Failure **\n%s", rule, rule);
    return;
  }
  out_fprintf(f, " == Groute Failure Information ==========================\n");
  for (auto it = failures.rbegin(); it != failures.rend(); ++it)
    out_fprintf(f, "Net %s fromto %s %s\n", it->net.c_str(), it->from.c_str(), it->to.c_str());
}

bool terminal_touches_gpath(const term_typ* t, const gpath_typ* g) {
  if (!t || !g) return false;
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= g->zhi && g->zlo <= s->zhi && s->meets(*g)) return true;
  return false;
}

namespace {

// The width of the pieces that open a route's ends: a tile less two (a
// whole tile for pin optimisation), of the global router's tiles or, for a
// corridor read with the design, of the tiles its rectangles imply.
int32_t end_piece_width() {
  const int32_t T = corridor_tile_size();
  return groute.pin_opt_active ? T : std::max(T - 2, 1);
}

// A via fanned out from a pin of a small component: the first fanout wire
// among its links leads to a pin or pad of a component that is not large.
bool via_on_small_component_pin(term_typ* via, double threshold) {
  if (via->linksStale()) via->rebuildLinks();
  for (const link_typ* l = via->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || !(w->attributes & wire_attr::kFanout)) continue;
    const term_typ* pin = w->from == via ? w->to : w->from;
    if (!pin || !pin->isPinOrSmd()) return false;
    const place_typ* c = pin->component();
    return c && !is_block_component(c, threshold, false);
  }
  return false;
}

// A route that ends at a via may leave it on any layer the via spans: a
// square end piece takes the via's layers, and a run gets a piece on them at
// its end: the half of the run next to the via when the via fans out a small
// part's pin (the wire may turn towards the pin anywhere there), else a
// point.  Returns the piece made, if any (pushed on the chain's front).
gpath_typ* open_via_end(wire_typ* W, term_typ* via, gpath_typ* end, bool at_start) {
  int lo, hi;
  if (!via || !via->isVia() || !terminal_layer_span(via, &lo, &hi) || !terminal_touches_gpath(via, end)) return nullptr;
  if (end->xhi - end->xlo == end->yhi - end->ylo) {
    give_layers(end, lo, hi);
    return nullptr;
  }
  const int d = end->dir();
  if (d == DIR_NONE) return nullptr;
  // The run's own end at the via, and the point halfway along it.
  const int32_t x = at_start ? end->xpt : end->xsize, y = at_start ? end->ypt : end->ysize;
  int32_t mx = x, my = y;
  if (via_on_small_component_pin(via, groute_macro_area_threshold())) {
    if (d == DIR_N || d == DIR_S) my = end->ypt + (end->ysize - end->ypt) / 2;
    else mx = end->xpt + (end->xsize - end->xpt) / 2;
  }
  const int32_t width = end_piece_width();
  gpath_typ* g = at_start ? new_point_path(W, x, y, mx, my, width, lo) : new_point_path(W, mx, my, x, y, width, lo);
  give_layers(g, lo, hi);
  g->setDir(mx == x && my == y ? DIR_NONE : d);
  return g;
}

// The side of the terminal's shape whose edge lies nearest its point: 1
// top, 2 bottom, 3 right, 4 left; the edges are met in outline order, so a
// centred square pad leaves on its left.  0 without a straight edge.
int terminal_nearest_side(const term_typ* t) { return t ? nearest_straight_side_to_point(t->shape, t->x, t->y) : 0; }

// Stand-in until wiring clean-up computes and caches a pin's exit sides
// (mark_via_used): every side of a pin counts as open, so the pin leaves on
// the side nearest its point.
int terminal_exit_side(const term_typ* t) { return terminal_nearest_side(t); }

// A pin left across the run of the route's end piece needs a turn there, which
// another layer may give: the end opens one layer below and one above.  A
// square piece takes the layers itself; a run gets a point on them at its
// end.  Returns the point made, if any (pushed on the chain's front).
gpath_typ* widen_pin_end(wire_typ* W, const term_typ* pin, gpath_typ* end, bool at_start) {
  if (!settings.groute_add_multiple_layer || !pin || pin->isVia() || !end) return nullptr;
  const int side = terminal_exit_side(pin);
  const int d = end->dir();
  const bool along_x = d == DIR_E || d == DIR_W, along_y = d == DIR_N || d == DIR_S;
  if (!(((side == 1 || side == 2) && along_x) || ((side == 3 || side == 4) && along_y))) return nullptr;
  const int lo = std::max(end->zlo - 1, 1), hi = std::min(end->zhi + 1, std::max(design_layer_count, 1));
  if (end->xhi - end->xlo == end->yhi - end->ylo) {
    give_layers(end, lo, hi);
    return nullptr;
  }
  const int32_t x = at_start ? end->xpt : end->xsize, y = at_start ? end->ypt : end->ysize;
  const int32_t width = end_piece_width();
  gpath_typ* g = new_point_path(W, x, y, x, y, width, lo);
  give_layers(g, lo, hi);
  g->setDir(DIR_NONE);
  return g;
}

// The end pieces a via or a pin at either end of the chain calls for.
gpath_typ* open_end(wire_typ* W, term_typ* t, gpath_typ* end, bool at_start) {
  return t && t->isVia() ? open_via_end(W, t, end, at_start) : widen_pin_end(W, t, end, at_start);
}

}  // namespace

void close_gpaths_at_terminals(const std::vector<wire_typ*>& connections) {
  for (wire_typ* W : connections) {
    gpath_typ* head = W->gpaths;
    if (!head) continue;
    term_typ* from = W->termFrom();
    term_typ* to = W->termTo();
    if (!terminal_touches_gpath(from, head)) {
      if (!terminal_touches_gpath(to, head)) continue;
      W->gpaths = head = reverse_gpath_chain(head);
    }
    gpath_typ* last = head;
    while (last->nextGPath()) last = last->nextGPath();
    open_end(W, from, head, true);
    if (gpath_typ* g = open_end(W, to, last, false)) move_behind(W, g, last);
  }
}

void add_end_gpaths() {
  const int32_t T = groute.tile_size;
  if (T <= 0) return;
  const int32_t width = std::max(T - 2, 1);
  // A zero-length piece at the centre of the terminal's cell, on its layers.
  auto end_piece = [&](wire_typ* W, const term_typ* t) -> gpath_typ* {
    int zlo, zhi;
    if (!terminal_layer_span(t, &zlo, &zhi)) return nullptr;
    const int32_t cell = gtile_cell_of_point(t->x, t->y, zlo);
    if (cell < 0) return nullptr;
    int32_t x = 0, y = 0;
    int layer = 0;
    gcell_centre(cell, &x, &y, &layer);
    gpath_typ* g = new_point_path(W, x, y, x, y, width, zlo);
    give_layers(g, zlo, zhi);
    g->setDir(DIR_NONE);
    return g;
  };
  std::vector<wire_typ*> marked;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && (w->route_marks & wire_attempt_bits::kGlobalRoute)) marked.push_back(w);
  for (wire_typ* W : marked) {
    gpath_typ* H = W->gpaths;
    const term_typ* from = W->termFrom();
    const term_typ* to = W->termTo();
    if (!H || !from || !to) continue;
    if (std::abs(int64_t{from->x} - to->x) + std::abs(int64_t{from->y} - to->y) < int64_t{5} * T - 10) continue;
    gpath_typ* L = H;
    while (L->nextGPath()) L = L->nextGPath();
    if (!terminal_touches_gpath(from, H)) end_piece(W, from);
    if (!terminal_touches_gpath(to, L))
      if (gpath_typ* g = end_piece(W, to)) move_behind(W, g, L);
  }
}
