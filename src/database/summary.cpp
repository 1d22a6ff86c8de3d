/*
 * Walks the net list, with each net's wires and terminals, to work out how complete the routing
 * is, and keeps the result in one shared routing_summary. compute_routing_statistics counts
 * connections, clears the summary, refills it net by net and ends with percent_connected.
 * tabulate_routing and write_regression_line reach it through compute_summary and then print from
 * the shared object, so they must compute before they read. The crossing count, length completion,
 * trace density and demand histogram make their own walks and leave the summary alone. Deleted and
 * degenerate wires are left out of the wire figures.
 */
#include "database/summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "database/check_services.h"
#include "database/conflict_marker.h"
#include "database/component.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/exact_geometry.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "runtime/host.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "runtime/product.h"
#include "database/session/switches.h"

namespace {
constexpr uint16_t kLengthViolation = 1u << 10;  // of the wire's attribute word
// Belongs to percent_connected, which clears it on a net's guides before and after using it; it
// carries nothing between calls.
constexpr uint32_t kGuideCounted = 1u << 4;      // scratch mark of the trouble count
constexpr uint8_t kConflictMarks = 0xFC;         // bits 2-7 of a shape's mark byte
constexpr uint16_t kTermSignBit = 1u << 15;
constexpr uint8_t kPowerTermSkip = 1u << 6;  // of the terminal's flag byte
// While this is null, percent_connected leaves the shield test out and judges a wire by its length
// and conflict marks alone.
wire_shield_wait_fn wire_shield_wait = nullptr;

// A connection the summary looks at: not deleted and not degenerate.
bool live_connection(const wire_typ* w) { return w->state() != WIRE_DELETED && !wire_is_degenerate(w); }

bool marked_protected(const wire_typ* w) { return (w->marks & wire_marks::kProtected) != 0; }

// One marked shape is enough to put the whole wire in conflict; a wire without shapes has none and
// gives false.
bool has_conflict_marks(const wire_typ* w) {
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (s->check_marks & kConflictMarks) return true;
  return false;
}

// Maps a layer number to an index into routing_summary::layers. Numbers outside 1 to
// design_layer_count fall into slot 0, so an odd layer never indexes past the vector; the table
// starts at layer 1 and does not show that slot.
int layer_slot(int layer) { return layer >= 1 && layer <= design_layer_count ? layer : 0; }

// Database units to user units: with a resolution of 1000, 2500 becomes 2.5. The resolution is
// read at each call, so figures converted before and after a change of unit do not mix.
double user(double dbu) { return dbu / static_cast<double>(current_resolution()); }

void stamp_time(routing_summary& s) {
  std::time_t now = std::time(nullptr);
  struct tm tm_now;
  localtime_r(&now, &tm_now);
  std::strftime(s.time_stamp, sizeof s.time_stamp, "%a %b %e %H:%M:%S %Y", &tm_now);
}
}  // namespace

// Created on first use and never destroyed, so references to it stay valid until the process ends.
// compute_routing_statistics assigns over the same object, so a held reference sees the new
// figures.
routing_summary& route_summary() {
  static routing_summary* s = new routing_summary();
  return *s;
}

void invalidate_connection_count() { route_summary().connections = -1; }

// Unrouted means that the connection has no shape at all; a partly drawn wire with one shape
// already counts as routed. A null wire gives false.
bool is_unrouted_connection(const wire_typ* w) {
  return w && w->state() != WIRE_DELETED && !marked_protected(w) && !wire_is_degenerate(w) && !w->shape;
}

// Stops at the first open connection. Fanout wires count here, so a net can answer true and still
// add nothing to count_unrouted.
bool has_unrouted_connection(const net_typ* net) {
  if (!net) return false;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (is_unrouted_connection(w)) return true;
  return false;
}

bool is_counted_unroute(const wire_typ* w) {
  return w && !(w->attributes & wire_attr::kFanout) && is_unrouted_connection(w);
}

int count_unrouted() {
  int n = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (is_counted_unroute(w)) ++n;
  return n;
}

// Sets nets and connections in the shared summary and returns the connections. It changes no other
// field, so the remaining figures still date from the last full computation.
int count_connections() {
  routing_summary& s = route_summary();
  int connections = 0;
  int nets = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    ++nets;
    net->rebuildTermLinks();
    int counted = 0;
    for (const term_typ* t = net->first_term; t; t = t->pterm) {
      int k = t->node();
      // Vias and free points do not ask for a connection of their own; only these four kinds of
      // terminal do.
      if (k != METAL && k != PIN && k != SMD && k != AREA) continue;
      if (net->isPower()) {
        if (!(t->flag_byte & kPowerTermSkip)) ++counted;
      } else if (!(t->ttype & (term_type::kFix | kTermSignBit))) {
        ++counted;
      }
    }
    // On a power net each counted terminal needs its own connection, so 5 terminals give 5. On
    // another net n terminals are joined by n - 1 connections: 5 give 4, and a net with one or
    // none gives 0, not -1.
    if (net->isPower()) connections += counted;
    else if (counted >= 2) connections += counted - 1;
  }
  s.nets = nets;
  s.connections = connections;
  return connections;
}

// The hook is kept until the next call replaces it; passing null switches the shield test off
// again.
void set_wire_shield_wait_hook(wire_shield_wait_fn hook) { wire_shield_wait = hook; }

// Counts troubled wires and terminals itself and takes the unroutes from the caller. The design is
// walked even when connections is 0, so the scratch marks on the guides are reset and the stale
// warning can still appear.
double percent_connected(int unroutes, int connections) {
  int trouble = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (net->fixed()) continue;
    // Marks left on the guides would make the first troubled wire of a guide look already counted.
    for (guide_typ* g = net->first_guides; g; g = g->next) g->flags &= ~kGuideCounted;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      // Wires without a shape are passed over because the caller's unroutes stand for them;
      // counting them here would charge them twice.
      if (w->state() == WIRE_DELETED || (w->attributes & wire_attr::kFanout) || !w->shape || marked_protected(w) ||
          wire_is_degenerate(w))
        continue;
      // One reason is enough, and a wire with several still adds 1. The hook is asked last, and
      // only for wires that have neither a length violation nor a conflict mark.
      if (!(w->attributes & kLengthViolation) && !has_conflict_marks(w) && !(wire_shield_wait && wire_shield_wait(w)))
        continue;
      // Wires that share a guide add 1 together: three troubled wires on one guide count once. A
      // wire without a guide counts by itself.
      if (w->guide) {
        if (w->guide->flags & kGuideCounted) continue;
        w->guide->flags |= kGuideCounted;
      }
      ++trouble;
    }
    for (guide_typ* g = net->first_guides; g; g = g->next) g->flags &= ~kGuideCounted;
  }
  bool warned = false;
  // The second part finds conflicts between two terminals, which the walk over wires cannot see.
  // The marker list is reached through the shapes of design_conflict_markers and may be empty.
  for (shape_typ* ms = design_conflict_markers ? &design_conflict_markers->shape : nullptr; ms; ms = ms->next) {
    const auto* c = static_cast<const conflict_marker*>(penalty_marker::of(ms));
    shape_typ* first = c->shapeA();
    shape_typ* second = c->shapeB();
    if (!first || !second || first == second) continue;
    // A marker can outlive its conflict, so deleted shapes are dropped and the remaining pair is
    // tested again before it counts.
    if (first->isDeleted() || second->isDeleted()) continue;
    if (first->objKind() != OBJ_TERM || second->objKind() != OBJ_TERM) continue;
    if (!shapes_still_conflict(first, second)) continue;
    const term_typ* ends[2] = {static_cast<const term_typ*>(first->p_object),
                               static_cast<const term_typ*>(second->p_object)};
    for (int i = 0; i < 2; ++i) {
      const term_typ* t = ends[i];
      if (!t) continue;
      // A stale terminal ends the work on this marker before its wireLinks are read. The warning
      // is printed at most once a call, and only under trace.
      if (t->flags2 & term_flags2::kStale) {
        if (trace_output_on && !warned)
          out_printf("%s <<WARNING:>> Wire complexities prevent proper tabulation\n", i == 0 ? "##" : "#");
        warned = true;
        break;
      }
      // A terminal whose wire carries conflict marks adds nothing, since that trouble belongs to
      // the walk over wires above. Otherwise each end adds 1, so one marker can add 2.
      bool marked = false;
      for (const link_typ* l = t->wireLinks(); l && !marked; l = l->next)
        if (l->item && has_conflict_marks(static_cast<const wire_typ*>(l->item))) marked = true;
      if (!marked) ++trouble;
    }
  }
  // Guards the division: a design without connections reports 0, not 100.
  if (connections <= 0) return 0.0;
  // With 200 connections, 5 unroutes and 3 in trouble this gives 100 - 8 * 100 / 200 = 96. Trouble
  // can exceed the number of connections, because terminals are counted too, hence the floor at 0.
  double r = 100.0 - (trouble + unroutes) * 100.0 / connections;
  return r < 0.0 ? 0.0 : r;
}

// Overwrites the percentage in the shared summary and returns it; the next
// compute_routing_statistics replaces it with one worked out from its own counts.
double compute_completion(int unroutes, int connections) {
  return route_summary().percent_connected = percent_connected(unroutes, connections);
}

void compute_routing_statistics() {
  routing_summary& s = route_summary();
  // Counted afresh: edits that make or remove terminals leave a count kept
  // from before them.
  count_connections();
  // The assignment below resets every field, so the two fresh counts are carried across it. The
  // time stamp and the layer vector must be set after it for the same reason.
  int nets = s.nets, connections = s.connections;
  s = routing_summary();
  s.nets = nets;
  s.connections = connections;
  // One extra entry makes room for slot 0, so layer numbers index the vector directly.
  s.layers.assign(design_layer_count + 1, summary_layer_figures());
  stamp_time(s);
  double man_h_dbu = 0.0, man_v_dbu = 0.0, man_dbu = 0.0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    net->rebuildTermLinks();
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!live_connection(w)) continue;
      // A protected wire that was never drawn is neither a wire nor an unroute in these figures.
      if (marked_protected(w) && !w->shape) continue;
      summary_layer_figures& lw = s.layers[layer_slot(w->layer)];
      ++lw.wires;
      if (!w->shape) {
        // An open connection that lacks an end has already been added to its layer's wires, but
        // adds no unroute and no length, as there is nothing to measure.
        if (!w->from || !w->to) continue;
        ++s.unroutes;
        // Widening to double before subtracting keeps far-apart coordinates from overflowing an
        // integer.
        s.unconnected_h += user(std::abs(static_cast<double>(w->from->x) - w->to->x));
        s.unconnected_v += user(std::abs(static_cast<double>(w->from->y) - w->to->y));
        continue;
      }
      for (const shape_typ* sh = w->shape; sh; sh = sh->next) {
        if (!sh->isPath()) continue;
        // For a path, xsize and ysize are read as the coordinates of one end and xpt and ypt as
        // the other, so e and f are the spans between the ends.
        double e = user(std::abs(static_cast<double>(sh->xsize) - sh->xpt));
        double f = user(std::abs(static_cast<double>(sh->ysize) - sh->ypt));
        summary_layer_figures& ls = s.layers[layer_slot(sh->zlo)];
        s.routed_h += e, s.routed_v += f;
        ls.horizontal += e, ls.vertical += f;
        double len;
        // Arcs take their true length from path_length, while e and f stay the spans between their
        // ends. The range test relies on the arc directions being numbered in one run. Other paths
        // use e * 1.4142 at 45 degrees (10 and 10 give 14.142), the root of the squares when
        // slanted (3 and 4 give 5), and the plain sum when one span is 0.
        if (sh->dir() >= DIR_ARC_UR && sh->dir() <= DIR_ARC_UL) len = user(path_length(sh));
        else if (e == f && e != 0.0) len = e * 1.4142135623730951;
        else if (e != 0.0 && f != 0.0) len = std::sqrt(e * e + f * f);
        else len = e + f;
        s.routed += len;
        ls.length += len;
      }
    }
    int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
    bool any = false;
    // The first terminal sets all four limits through any; without it the zeros above would pull
    // the origin into the box.
    for (const term_typ* t = net->first_term; t; t = t->pterm) {
      if (!any || t->x < xlo) xlo = t->x;
      if (!any || t->y < ylo) ylo = t->y;
      if (!any || t->x > xhi) xhi = t->x;
      if (!any || t->y > yhi) yhi = t->y;
      any = true;
      switch (t->node()) {
        case PIN:
          // A pin adds 1 on each layer it spans, so one from layer 1 to 4 adds 4 over the column,
          // and the sum over layers is not the number of pins.
          for (int z = t->zlo; z <= t->zhi; ++z) ++s.layers[layer_slot(z)].pins;
          break;
        case SMD: ++s.layers[layer_slot(t->zlo)].pins; break;
        case XYZ:
          // Two links just pass through a point; from the third on it is a junction.
          if (t->linkCount() >= 3) ++s.junctions, ++s.layers[layer_slot(t->zlo)].junctions;
          break;
        case VIA:
          for (int z = t->zlo; z <= t->zhi; ++z) ++s.layers[layer_slot(z)].vias;
          // Counted once per via, while the loop above adds it to each layer it spans. Adding up
          // the layers' vias therefore gives more than total_vias when vias span several layers.
          ++s.total_vias;
          // Junctions at vias go into the two totals but into no layer's column, and vias of power
          // nets are not taken as junctions.
          if (t->linkCount() >= 3 && !net->isPower()) ++s.junctions, ++s.via_junctions;
          break;
        default: break;
      }
    }
    double w = static_cast<double>(xhi) - xlo, h = static_cast<double>(yhi) - ylo;
    // Nets without terminals, or with all of them at one point, have no shape to split by and
    // would divide by zero; their Manhattan length is left out of the totals.
    if (any && w + h > 0) {
      double m = net->manhattan_length;
      // Splits the net's length in the proportion of its terminal box: length 1000 in a box 300
      // wide and 100 high gives 750 horizontal. The vertical part is the remainder, so the two add
      // up to the whole despite the truncation.
      double mh = std::trunc(m * w / (w + h));
      man_h_dbu += mh, man_v_dbu += m - mh, man_dbu += m;
    }
  }
  s.manhattan = user(man_dbu), s.manhattan_h = user(man_h_dbu), s.manhattan_v = user(man_v_dbu);
  s.unconnected = s.unconnected_h + s.unconnected_v;
  // The ratio stays 0 when there is no Manhattan length to compare with.
  if (s.manhattan != 0.0) s.ratio = s.routed / s.manhattan;
  if (current_pass_record) current_pass_record->total_vias = s.total_vias;
  gui_set_variable_int("total_vias", s.total_vias);
  if (trace_output_on) {
    // Based on length, unlike percent_connected, which is based on connections. With no length of
    // either sort the design counts as 100% complete.
    double total = s.routed + s.unconnected;
    out_printf("## Length Completion ratio is %f%%\n", total == 0.0 ? 100.0 : s.routed * 100.0 / total);
  }
  s.percent_connected = percent_connected(s.unroutes, s.connections);
}

// The returned count can differ from the summary's unroutes: count_unrouted leaves out fanout
// wires but takes connections that lack an end, and the statistics do the opposite.
int compute_summary() {
  compute_routing_statistics();
  return count_unrouted();
}

// Measures routed and open connections alike as horizontal plus vertical span, so a slanted or
// curved path counts more or less than its true length. The result is a fraction in database units
// throughout: 300 routed and 100 open give 0.75. Either pointer may be null.
void length_completion(int* unroutes, double* ratio) {
  int u = 0;
  double routed = 0.0, open = 0.0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!live_connection(w)) continue;
      if (w->shape) {
        for (const shape_typ* sh = w->shape; sh; sh = sh->next)
          if (sh->isPath())
            routed += std::abs(static_cast<double>(sh->xsize) - sh->xpt) +
                      std::abs(static_cast<double>(sh->ysize) - sh->ypt);
      } else if (!marked_protected(w) && w->from && w->to) {
        ++u;
        open += std::abs(static_cast<double>(w->from->x) - w->to->x) +
                std::abs(static_cast<double>(w->from->y) - w->to->y);
      }
    }
  if (unroutes) *unroutes = u;
  if (ratio) *ratio = routed + open == 0.0 ? 1.0 : routed / (routed + open);
}

// Also publishes the count as total_vias, so calling it changes a variable and not just the
// caller's number. The pass record and the summary keep theirs.
int count_vias() {
  int n = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (const term_typ* t = net->first_term; t; t = t->pterm)
      if (t->node() == VIA) ++n;
  gui_set_variable_int("total_vias", n);
  return n;
}

namespace {
// Adds up the bounding boxes of wire shapes and of the special nets' areas, and divides by the
// board area times the layers. Overlapping boxes count more than once and a slanted path counts
// its whole box. Boxes of 500000 on a 1000 by 1000 board with 2 layers give 0.25.
double trace_density_figure() {
  double covered = 0.0;
  auto add_box = [&covered](const shape_typ* sh) {
    covered += (static_cast<double>(sh->xhi) - sh->xlo) * (static_cast<double>(sh->yhi) - sh->ylo);
  };
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (live_connection(w) && w->shape)
        for (const shape_typ* sh = w->shape; sh; sh = sh->next) add_box(sh);
  for (net_typ* net = first_special_net(); net; net = net->next)
    for (const term_typ* t = net->first_term; t; t = t->pterm)
      if (t->node() == AREA)
        for (const shape_typ* sh = t->shape; sh; sh = sh->next) add_box(sh);
  double total = (static_cast<double>(design_bounds.xhi) - design_bounds.xlo) *
                 (static_cast<double>(design_bounds.yhi) - design_bounds.ylo) * design_layer_count;
  // Empty bounds or no layers give 0 and no division.
  return std::fabs(total) > 0.0001 ? covered / total : 0.0;
}
}  // namespace

void print_area_info(FILE* file, bool trace_density) {
  int pins = 0, smd = 0, smd_comps = 0, comps = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    ++comps;
    bool has_smd = false;
    for (const term_typ* t = c->pins; t; t = t->next_in_list) {
      ++pins;
      // A pin on a single layer is taken as surface mounted; one such pin makes its whole
      // component count as an SMD.
      if (t->zlo == t->zhi) ++smd, has_smd = true;
    }
    if (has_smd) ++smd_comps;
  }
  gui_set_variable_int("total_pins", pins);
  gui_set_variable_int("smd_pins", smd);
  gui_set_variable_int("thru_pins", pins - smd);
  // Fourteen pins make one equivalent IC, rounded down: 300 pins give 21. Below 14 pins there is
  // none, and the area per IC is given as 0.
  int eic = pins / 14;
  double area = user(static_cast<double>(design_bounds.xhi) - design_bounds.xlo) *
                user(static_cast<double>(design_bounds.yhi) - design_bounds.ylo);
  double per_eic = eic < 1 ? 0.0 : area / eic;
  const char* kind = design_kind_word ? design_kind_word : "PCB";
  // Without a file the figures go out as one message, and the component count is not reported.
  if (!file) {
    if (is_ic_mode() || trace_density)
      emit_message("areaInfo", kind, fdbl("%9.3f", area));
    else
      emit_message("anotherMiscInfo", kind, fdbl("%9.3f", area), format_int(eic), fdbl("%7.3f", per_eic),
                   format_int(smd_comps));
    return;
  }
  if (is_ic_mode()) {
    out_fprintf(file, " %s Area=%9.3f\n", kind, area);
  } else if (trace_density) {
    char text[64];
    std::snprintf(text, sizeof text, "Effective Trace Density=%9.4f", trace_density_figure());
    out_fprintf(file, " %s Area=%9.3f    %s\n", kind, area, text);
  } else {
    out_fprintf(file, " %s Area=%9.3f  EIC=%d  Area/EIC=%7.3f\n", kind, area, eic, per_eic);
  }
  out_fprintf(file, " Components=%d", comps);
  out_fprintf(file, "  SMDs=%d", smd_comps);
  // In the plain case the line is left open, because tabulate_routing goes on with the layer
  // counts on the same line.
  if (is_ic_mode() || trace_density) out_fprintf(file, "\n");
}

int tabulate_routing(FILE* file) {
  compute_summary();
  const routing_summary& s = route_summary();
  if (!file) {
    if (is_ic_mode())
      emit_message("tabulate1IC", s.time_stamp, format_int(s.nets), format_int(s.connections),
                   format_int(s.unroutes), format_int(design_layer_count));
    else
      emit_message("tabulate1", s.time_stamp, format_int(s.nets), format_int(s.connections),
                   format_int(s.unroutes), format_int(design_layer_count), format_int(plane_layer_count));
    emit_message("tabulate2", format_int(s.junctions), format_int(s.via_junctions), format_int(s.total_vias),
                 fdbl("%7.2f", s.percent_connected));
    const char* f = "%8.4f";
    emit_message("infoLengthRepr", fdbl(f, s.manhattan), fdbl(f, s.manhattan_h), fdbl(f, s.manhattan_v),
                 fdbl(f, s.routed), fdbl(f, s.routed_h), fdbl(f, s.routed_v), fdbl(f, s.ratio),
                 fdbl(f, s.unconnected), fdbl(f, s.unconnected_h), fdbl(f, s.unconnected_v));
    return 0;
  }
  print_area_info(file, false);
  out_fprintf(file, " Signal Layers=%ld Power Layers=%ld\n", static_cast<long>(design_layer_count),
              static_cast<long>(plane_layer_count));
  out_fprintf(file, " Wire Junctions=%ld,", static_cast<long>(s.junctions));
  out_fprintf(file, " at vias=%ld ", static_cast<long>(s.via_junctions));
  out_fprintf(file, " Total Vias=%ld\n", static_cast<long>(s.total_vias));
  // The conflict line is left out until a pass has been recorded. Its figures come from that pass
  // and not from the recount above.
  if (last_pass_record) {
    // Pairs of objects, as the check prints them.
    const route_pass_record* p = last_pass_record;
    out_fprintf(file, " Conflicts=%d   Crossovers=%d, Clearances=%d, Crosstalk=%d, Length=%d\n",
                p->reported_crossovers + p->reported_clearances + p->crosstalk + p->length_violations,
                p->reported_crossovers, p->reported_clearances, p->crosstalk, p->length_violations);
  }
  out_fprintf(file, " Manhattan length=%9.3f ", s.manhattan);
  out_fprintf(file, " Horizontal=%9.3f ", s.manhattan_h);
  out_fprintf(file, " Vertical=%9.3f\n", s.manhattan_v);
  out_fprintf(file, " Routed length=%9.3f ", s.routed);
  out_fprintf(file, " Horizontal=%9.3f ", s.routed_h);
  out_fprintf(file, " Vertical=%9.3f\n", s.routed_v);
  out_fprintf(file, " Ratio Actual / Manhattan=%7.4f\n", s.ratio);
  out_fprintf(file, " Unconnected length=%9.3f ", s.unconnected);
  out_fprintf(file, " Horizontal=%9.3f ", s.unconnected_h);
  out_fprintf(file, " Vertical=%9.3f\n", s.unconnected_v);
  out_fprintf(file, " Layer Direct Pins Vias  TJs Conflicts  Length  Horizontal  Vertical \n");
  // Starts after slot 0. The second limit keeps the index inside the vector should the layer count
  // no longer match the one it was sized for.
  for (int z = 1; z <= design_layer_count && z < static_cast<int>(s.layers.size()); ++z) {
    const layer_typ* layer = layer_record(z);
    const summary_layer_figures& l = s.layers[z];
    // Also stands for a layer without a record, which still gets its row with a blank name.
    const char* dir = " None";
    if (layer) {
      switch (layer->direction) {
        case LAYER_VERTICAL: dir = " Vert"; break;
        case LAYER_HORIZONTAL: dir = " Horz"; break;
        case LAYER_ORTHOGONAL: dir = " Orth"; break;
        default: break;
      }
    }
    out_fprintf(file, " %5s ", layer && layer->name ? layer->name : "");
    out_fprintf(file, "%s", dir);
    out_fprintf(file, "%6d%5d%5d %7d  %9.3f %9.3f %9.3f\n", l.pins, l.vias, l.junctions, layer_conflict_count(z),
                l.length, l.horizontal, l.vertical);
  }
  return 0;
}

// Counts pairs of connections from two different nets whose straight lines meet; routed ones are
// taken by their ends too, whatever path they follow. Power nets take no part.
int count_crossings() {
  // All boxes must be current before the pairs are compared, since the inner loop reads those of
  // nets further down the list.
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) net->updateTermBox();
  int crossings = 0;
  for (net_typ* a = net_typ::firstNet(); a; a = a->next) {
    if (a->isPower()) continue;
    // Starting behind a visits each pair of nets once.
    for (net_typ* b = a->next; b; b = b->next) {
      if (b->isPower()) continue;
      // Nets whose boxes do not overlap cannot cross, which spares the test of every wire pair.
      // The comparison is strict, so boxes that merely share an edge are passed over.
      if (!(a->box_xlo < b->box_xhi && b->box_xlo < a->box_xhi && a->box_ylo < b->box_yhi &&
            b->box_ylo < a->box_yhi))
        continue;
      for (const wire_typ* w = a->first_wire; w; w = w->next_in_net) {
        if (!live_connection(w) || !w->from || !w->to) continue;
        int32_t wxlo = std::min(w->from->x, w->to->x), wxhi = std::max(w->from->x, w->to->x);
        int32_t wylo = std::min(w->from->y, w->to->y), wyhi = std::max(w->from->y, w->to->y);
        // The same test for a single connection against the other net's box, before its wires are
        // walked.
        if (!(wxlo < b->box_xhi && b->box_xlo < wxhi && wylo < b->box_yhi && b->box_ylo < wyhi)) continue;
        exact::ipt p1{w->from->x, w->from->y}, p2{w->to->x, w->to->y};
        for (const wire_typ* v = b->first_wire; v; v = v->next_in_net) {
          if (!live_connection(v) || !v->from || !v->to) continue;
          exact::ipt q1{v->from->x, v->from->y}, q2{v->to->x, v->to->y};
          if (exact::segments_meet(p1, p2, q1, q2)) ++crossings;
        }
      }
    }
  }
  if (trace_output_on) out_printf("## Total crossings are %d\n", crossings);
  return crossings;
}

int print_total_crossings() {
  const bool printed = trace_output_on;
  const int crossings = count_crossings();
  if (!printed) out_printf("## Total crossings are %d\n", crossings);
  return crossings;
}

namespace {
std::string& banner_store() {
  static std::string* s = new std::string();
  return *s;
}
std::string& start_time_store() {
  static std::string* s = new std::string();
  return *s;
}
}  // namespace

// The time is taken at the first call and kept, so it is the start of the run only if that call
// comes early; router_banner makes it for that reason. The returned pointer stays good because the
// text is not changed again.
const char* run_start_time_text() {
  std::string& t = start_time_store();
  if (t.empty()) {
    std::time_t now = std::time(nullptr);
    char buf[64];
    // ctime_r ends its text with a line feed, which would break the regression line; the loop
    // below strips it.
    ctime_r(&now, buf);
    t = buf;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  }
  return t.c_str();
}

void router_banner() {
  // The title is cut to 6 characters and the version to 4.
  std::string product = std::string(product_title()).substr(0, 6);
  std::string version = std::string(product_version()).substr(0, 4);
  char month[6] = {0}, day[6] = {0}, year[6] = {0};
  // __DATE__ is the day this code was compiled, as month, day and year separated by blanks.
  // Reading at most 5 characters leaves room for the terminating zero in each 6 byte buffer.
  std::sscanf(__DATE__, "%5s %5s %5s", month, day, year);
  char buf[512];
  std::snprintf(buf, sizeof buf, " %s Automatic Router %s    %s, %s %s  %20s/%s", product.c_str(), version.c_str(),
                month, day, year, startup.design_dir.c_str(), startup.design_name.c_str());
  banner_store() = buf;
  run_start_time_text();
}

// Empty until router_banner has run; a later run of it can make an earlier pointer invalid.
const char* router_banner_text() { return banner_store().c_str(); }

namespace {
// The extent of the terminal's shapes along one axis; a terminal without
// shapes reaches without limit.
void term_extent(const term_typ* t, bool x_axis, double* lo, double* hi) {
  // With infinite limits the test for a gap between the pads fails in print_demand_histogram, so
  // such a connection adds no demand.
  if (!t->shape) {
    *lo = -HUGE_VAL, *hi = HUGE_VAL;
    return;
  }
  *lo = HUGE_VAL, *hi = -HUGE_VAL;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    *lo = std::min<double>(*lo, x_axis ? s->xlo : s->ylo);
    *hi = std::max<double>(*hi, x_axis ? s->xhi : s->yhi);
  }
}

// Rounds negative values away from zero to a multiple of step and leaves the others as they are:
// with step 10, -25 becomes -30 and 25 stays 25. widen_up mirrors it, so 25 becomes 30 and -25
// stays.
long long widen_down(long long v, long long step) { return v < 0 ? -((-v + step - 1) / step) * step : v; }
long long widen_up(long long v, long long step) { return v > 0 ? ((v + step - 1) / step) * step : v; }
}  // namespace

void print_demand_histogram(FILE* file) {
  if (!file) return;
  set_rules_for_wire(nullptr);
  long long pitch_sum = 0;
  for (int z = 1; z <= design_layer_count; ++z) pitch_sum += layer_pitch(z);
  // The bin width is the mean pitch of the layers, rounded down: 8 and 13 give 10. It is kept at 1
  // or more because everything below divides by it.
  long long step = design_layer_count > 0 ? pitch_sum / design_layer_count : 0;
  if (step < 1) step = 1;
  out_fprintf(file, "Histogram step size=%8.4f\n", user(static_cast<double>(step)));
  long long low[2] = {widen_down(design_bounds.xlo, step), widen_down(design_bounds.ylo, step)};
  long long high[2] = {widen_up(design_bounds.xhi, step), widen_up(design_bounds.yhi, step)};
  std::vector<int> bins[2];
  // Two bins more than the whole steps: a span of 100 with step 10 gets 12.
  for (int a = 0; a < 2; ++a) bins[a].assign(static_cast<size_t>((high[a] - low[a]) / step + 2), 0);
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!live_connection(w) || !w->from || !w->to) continue;
      for (int a = 0; a < 2; ++a) {
        const bool x_axis = a == 0;
        const term_typ* first = w->from;
        const term_typ* second = w->to;
        // Orders the ends along this axis, so first is the lower one. The order can differ between
        // x and y.
        if ((x_axis ? second->x : second->y) < (x_axis ? first->x : first->y)) std::swap(first, second);
        double flo, fhi, slo, shi;
        term_extent(first, x_axis, &flo, &fhi);
        term_extent(second, x_axis, &slo, &shi);
        // Pads that touch or overlap on this axis leave no gap to cross, so the connection adds
        // nothing here but may still count on the other axis.
        if (!(fhi < slo)) continue;
        // Moves inward from both pads: with low 0, step 10, a pad ending at 25 and the next
        // starting at 78, the bins run from 26 / 10 + 1 = 3 to 77 / 10 - 1 = 6, that is 30 to 60.
        // In a narrow gap to_bin falls below from_bin and no bin is raised.
        long long from_bin = (static_cast<long long>(fhi) - low[a] + 1) / step + 1;
        long long to_bin = (static_cast<long long>(slo) - low[a] - 1) / step - 1;
        // Terminals may lie outside the design bounds; both limits are held inside the vector.
        if (from_bin < 0) from_bin = 0;
        if (to_bin >= static_cast<long long>(bins[a].size())) to_bin = static_cast<long long>(bins[a].size()) - 1;
        for (long long b = from_bin; b <= to_bin; ++b) ++bins[a][static_cast<size_t>(b)];
      }
    }
  for (int a = 0; a < 2; ++a) {
    const char axis = a == 0 ? 'x' : 'y';
    out_fprintf(file, " %c Axis has %d coordinates\n", axis, static_cast<int>((high[a] - low[a]) / step));
    // On a tie the lowest coordinate wins, as a later bin must be strictly greater.
    size_t peak = 0;
    for (size_t b = 1; b < bins[a].size(); ++b)
      if (bins[a][b] > bins[a][peak]) peak = b;
    double at = user(static_cast<double>(low[a] + static_cast<long long>(peak) * step));
    out_fprintf(file, a == 0 ? " Peak Horizontal Demand is %d at %c=%8.3f\n" : " Peak Vertical Demand is %d at %c=%8.3f\n",
                bins[a][peak], axis, at);
  }
  // Standard output gets just the step size and the peaks; another file also gets the demand of
  // every bin.
  if (file == stdout) return;
  out_fprintf(file, "%s\n", std::string(56, '-').c_str());
  for (int a = 0; a < 2; ++a) {
    const char axis = a == 0 ? 'x' : 'y';
    out_fprintf(file, " %c axis demand for %d coordinates\n", axis, static_cast<int>(bins[a].size()));
    for (size_t b = 0; b < bins[a].size(); ++b)
      out_fprintf(file, " %c=%8.3f demand=%d\n", axis, user(static_cast<double>(low[a] + static_cast<long long>(b) * step)),
                  bins[a][b]);
  }
}

namespace {

// The build date as the version line gives it: the text after "made" up to
// the next blank.
std::string build_date_word() {
  const std::string line = version_line();
  const size_t made = line.find(" made ");
  if (made == std::string::npos) return "";
  // Skips the 6 characters of " made ", blanks included: "A made B C" gives "B". If no blank
  // follows, the rest of the line is taken; without the word the result is empty.
  const size_t start = made + 6;
  const size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The test name: ZOR_REGR_TEST_NAME, else the design name without ".dsn",
// with the suffix.
std::string regression_test_name(const char* suffix) {
  // A name from the environment is used as it stands, without the suffix.
  if (const char* v = std::getenv("ZOR_REGR_TEST_NAME"); v && *v) return v;
  std::string name = startup.design_name;
  // Turns "board.dsn" with suffix "_a" into "board_a". A name that is nothing but ".dsn" is kept.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dsn") == 0) name.resize(name.size() - 4);
  if (suffix && *suffix) name += suffix;
  return name;
}

}  // namespace

// Writes one line of fixed-width fields in a set order, so a changed field shifts the columns for
// whoever reads them. Without a file nothing is computed.
void write_regression_line(FILE* file, bool placement, bool short_form, const char* test_id, const char* suffix) {
  if (!file) return;
  // A build for this platform names it by none of the historical codes.
  std::fprintf(file, "%-6s %-6s %-8s %-8s ", "???", product_version(), build_date_word().c_str(),
               regression_test_name(suffix).c_str());
  // Stand-in until the placement statistics of the placement model exist:
  // a placement line carries no figures.
  if (!placement) {
    compute_summary();
    const routing_summary& s = route_summary();
    const route_pass_record* last = last_pass_record;
    long seconds = 0;
    // Adds up the passes' own times, so time between passes is not included. A pass whose end is
    // not after its start adds nothing. 3725 seconds print as 1:02:05.
    for (const route_pass_record* r = first_pass_record; r; r = r->next)
      if (r->end_time > r->start_time) seconds += r->end_time - r->start_time;
    std::fprintf(file, "%5d %5d %5d %5d %5d %3ld:%02ld:%02ld %5d ", last ? last->reported_crossovers : 0,
                 last ? last->reported_clearances : 0, last ? last->crosstalk : 0, last ? last->length_violations : 0,
                 router_run_count, seconds / 3600, (seconds / 60) % 60, seconds % 60, count_vias());
    double routed = 0.0;
    // Takes in slot 0 too, so length on layers outside the range still counts.
    for (const summary_layer_figures& l : s.layers) routed += l.length;
    std::fprintf(file, "%5d %11.2f %3.0f", router_reroute_count, routed, s.percent_connected);
  }
  char* host = nullptr;
  char* system = nullptr;
  // The two strings are handed over to this function, which releases them with free_string below;
  // they must not be used after that. A null one prints as blanks.
  host_identification(&host, &system, nullptr);
  std::fprintf(file, " %-8s ", host ? host : "");
  std::fprintf(file, "%-12ld %-12s", static_cast<long>(std::time(nullptr)), run_start_time_text());
  if (!short_form) {
    const char* user = std::getenv("USER");
    std::fprintf(file, " %-26s %-12s", system ? system : "", user ? user : "");
  }
  free_string(host);
  free_string(system);
  if (test_id && *test_id) std::fprintf(file, " %s\n", test_id);
  else std::fprintf(file, "\n");
}
