#include "route/maze/path_drawing.h"

#include <algorithm>
#include <vector>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "runtime/controls.h"
#include "database/jumper.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/net_merge.h"
#include "checks/wire_shapes.h"
#include "database/routing/router_state.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_report.h"
#include "database/zones/zone.h"
#include "route/cleanup/probe_coordinates.h"
#include "rules/regions.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "route/maze/corner_slanting.h"
#include "route/maze/drawing_state.h"
#include "route/control/route_costs.h"
#include "route/maze/maze_state.h"
#include "route/maze/track_assignment.h"
#include "route/maze/track_internal.h"
#include "route/maze/via_services.h"
#include "route/fanout/via_table.h"
#include "route/optimize/via_rotation.h"
#include "route/push/shove.h"
#include "checks/corner_geometry.h"
#include "database/route_control.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/layout_mode.h"
#include "runtime/shell_state.h"

using namespace track;

draw_walk_state draw_walk;
int draw_via_count = 0;

namespace {
// The jumper mark of a terminal's type bits, set at the ends of jumper wires.
constexpr uint16_t kTermJumperEnd = 0x2000;
// The fixed-wire mark of a terminal: a fixed wire ends there.
constexpr uint32_t kTermFixedWire = 0x20;
int draw_error_count = 0;
bool inspect_draw = false;
int leaked_wires = 0;
int dummy_path_counter = 0;

bool overlap_error(shape_typ* s) {
  set_check_mode(false, 0, false, false);
  if (s->dir() != DIR_ALL_ANGLE && !shape_has_conflict(s, 0)) return false;
  if (trace_output_on) {
    out_printf("## Shape causing draw error: \n");
    print_shape_info(s);
  }
  return true;
}

// The shapes of the drawn wires and of their via ends that overlap what
// they must keep clear of; an any-angle shape counts as one, since the
// orthogonal drawing never makes one.
int count_overlap_errors(wire_typ* chain) {
  int errors = 0;
  std::vector<const term_typ*> vias;
  for (wire_typ* w = chain; w; w = w->run_link) {
    for (shape_typ* s = w->shape; s; s = s->next) errors += overlap_error(s) ? 1 : 0;
    for (term_typ* t : {w->from, w->to}) {
      if (!t || !t->isVia() || std::find(vias.begin(), vias.end(), t) != vias.end()) continue;
      vias.push_back(t);
      for (shape_typ* s = t->shape; s; s = s->next) errors += overlap_error(s) ? 1 : 0;
    }
  }
  return errors;
}

// Tracks the chain that the probe heads, as the head of the search.
int track_chain(probe_typ* head) {
  if (!head) return 1;
  maze.target_probe = head;
  return assign_wire_coordinates(head);
}

// The first probe of the half's walk and the half's end object.
void start_walk(wire_typ* wire, probe_typ* head, int side, bool link, bool show) {
  padstack_typ* via_template = draw_walk.via_template;
  draw_walk = draw_walk_state{};
  draw_walk.via_template = via_template;
  draw_walk.wire = wire;
  draw_walk.net = wire->net();
  draw_walk.probe = head;
  draw_walk.layer = head->zlo;
  draw_walk.side = side;
  draw_walk.link = link;
  draw_walk.show = show;
  draw_walk.x = maze.target_x, draw_walk.y = maze.target_y;
  if (is_vertical(head->dir())) draw_walk.x = head->xpt;
  if (is_horizontal(head->dir())) draw_walk.y = head->ypt;
  reset_current_chain();
}

int test_point_count = 0;

// A chain of one probe on a wire: a via on the wire at the start point,
// teed into it, with a wire of no length on the via (drawing_vias.cpp);
// false on failure.
bool draw_test_point_at_wire(wire_typ* wire, probe_typ* head, shape_typ* source, bool link) {
  padstack_typ* pad = pad_of(head) ? pad_of(head) : draw_walk.via_template;
  wire_typ* teed = source->wire();
  term_typ* via = draw_via_on_wire(wire, head, source, pad);
  if (!via) return false;
  if (log_level >= 3) out_printf("## Testpoint at wire\n");
  ++test_point_count;
  if (link && wire->net()) {
    bool listed = false;
    for (wire_typ* n = wire->net()->first_wire; n && !listed; n = n->next_in_net) listed = n == wire;
    if (!listed) wire->net()->addWire(wire);
  }
  if (teed && teed->fixed()) via->flags2 |= kTermFixedWire;
  draw_walk.end_complete = true;
  return true;
}

// One half of the chain into one wire; true on failure.
bool draw_chain_half(wire_typ* wire, probe_typ* head, shape_typ* target, bool link, bool show, int side) {
  wire->shape = nullptr;
  wire->run_link = nullptr;
  start_walk(wire, head, side, link, show);
  shape_typ* source = head->psource;
  const bool two_sided_end = target && target->objKind() == OBJ_TERM && target->term() && target->term()->node() == XYZ &&
                             is_probe(maze.target_shape);
  if (source && !is_probe(source) && source->objKind() == OBJ_WIRE && source->isPath() && !two_sided_end &&
      maze.target_dir == 0)
    return !draw_test_point_at_wire(wire, head, source, link);
  const bool term_target = target && target->objKind() == OBJ_TERM && target->term();
  const bool ok = term_target ? draw_target_terminal_end(target) : draw_target_probe_end(target);
  if (!ok) return true;
  if (!draw_walk.end_complete) {
    if (is_diagonal(head->dir()) && head->kind() == SLNT)
      rtrdr_add_path_to_slant(target);
    else
      add_straight_piece();
    if (!draw_probe_chain()) return true;
    int32_t tx = 0, ty = 0;
    // A chain that leaves its source through a via ends at the via's point.
    add_path_bet_source_and_term(&tx, &ty, is_via(draw_walk.probe));
    if (!finish_source_end()) return true;
  }
  wire_typ* w = draw_walk.wire;
  if (link && w->net() && w->from != w->to) {
    bool listed = false;
    for (wire_typ* n = w->net()->first_wire; n && !listed; n = n->next_in_net) listed = n == w;
    if (!listed) w->net()->addWire(w);
  }
  return false;
}

void inspect_off_grid_wire(wire_typ* wire, int where) {
  static int reports = 0;
  if (reports >= 11) return;
  for (shape_typ* s = wire->shape; s; s = s->next) {
    const int layer = s->zlo;
    const bool on_grid = snap_x_to_wire_grid(s->xpt, layer, 0, -1) == s->xpt && snap_y_to_wire_grid(s->ypt, layer, 0, -1) == s->ypt &&
                         snap_x_to_wire_grid(s->xsize, layer, 0, -1) == s->xsize &&
                         snap_y_to_wire_grid(s->ysize, layer, 0, -1) == s->ysize;
    if (on_grid) continue;
    ++reports;
    if (trace_output_on) {
      out_printf("##off_grid wire, where = %d\n", where);
      out_printf("  (%d %d) (%d %d) z%d\n", s->xpt, s->ypt, s->xsize, s->ysize, s->zlo);
      rtrprb_print_chain(maze.target_probe);
    }
    return;
  }
  for (term_typ* t : {wire->from, wire->to}) {
    if (!t || !t->isVia()) continue;
    if (snap_x_to_via_grid(t->x, nullptr, 0) == t->x && snap_y_to_via_grid(t->y, nullptr, 0) == t->y) continue;
    ++reports;
    if (trace_output_on) {
      out_printf("##off_grid via, where = %d\n", where);
      out_printf(" %d %d VIA\n", t->x, t->y);
      rtrprb_print_chain(maze.target_probe);
    }
    return;
  }
}

// Puts a dummy path of no length on a wire that joins two overlapping
// terminals without shapes.
void give_dummy_path(wire_typ* w) {
  if (w->shape || !w->from || !w->to || w->from == w->to) return;
  const int layer = std::max(w->from->zlo, w->to->zlo);
  if (trace_output_on && dummy_path_counter < 20) {
    ++dummy_path_counter;
    out_printf("## Draw msg: make dummy path on layer %d; net %s\n", layer, w->net() && w->net()->name ? w->net()->name : "");
  }
  reset_current_chain();
  add_path_on_layer(w->from->x, w->from->y, w->from->x, w->from->y, layer, layer_wire_width(layer), DIR_N, w);
  w->shape = shape_builder().head;
  reset_current_chain();
  w->layer = static_cast<uint8_t>(layer);
  w->width = layer_wire_width(layer);
}

// Stand-in until the orthogonal corner step is built: only the 45-degree
// corner cuts are made.  The segments the search chose to shove are pushed
// off the new wire while routing (phases up to the clean phase).
void straighten_and_push(wire_typ* w) {
  slant_wire_corners(w, false);
  if (route_attempt.phase <= 2 && shove_flag() != 0) shove_wires_after_draw(w);
}

// Stand-in until push and shove moves pins (shove_pin), splashes pins
// (pin_splash) and finishes wire ends, and until via sharing, region rules
// and pair drawing take part in drawing: the new wire and the pins it
// passes stay as drawn.
void shove_passed_pins(wire_typ*) {}

// The two halves of a two-sided search, drawn into the run wire and a second
// wire that meet at a new XYZ terminal and are then merged; true on failure.
bool draw_two_sided_path(wire_typ* wire, probe_typ* head, probe_typ* other, bool link, bool show) {
  // The halves move the search's ends around; the search's own ends come
  // back afterwards (the meeting terminal may be gone by then).
  struct restore_ends {
    probe_typ* head;
    probe_typ* other;
    ~restore_ends() { maze.target_probe = head, maze.target_shape = other; }
  } restore{head, other};
  probe_typ* meet = head;
  probe_typ* partner = other;
  bool cut = false;
  if (join_meeting_probes(&meet, &partner, &cut)) return true;
  // Each meeting probe keeps only the part that lies across the other, so
  // that the tracks of the two halves cross inside both.
  fit_probe_to_partner(meet, partner);
  fit_probe_to_partner(partner, meet);
  maze.target_shape = partner;
  if (track_chain(meet)) return true;
  if (is_diagonal(meet->dir()) && partner->kind() == SLNT) {
    // The slant is put on the diagonal line of the first.
    const bool rising = meet->dir() <= 6;
    const int32_t k = rising ? meet->xlo - meet->ylo : meet->xlo + meet->yhi;
    if (is_vertical(partner->dir())) {
      if (rising)
        partner->xlo = partner->ylo + k, partner->xhi = partner->yhi + k, partner->xpt = partner->ypt + k;
      else
        partner->xlo = k - partner->yhi, partner->xhi = k - partner->ylo, partner->xpt = k - partner->ypt;
    } else {
      if (rising)
        partner->ylo = partner->xlo - k, partner->yhi = partner->xhi - k, partner->ypt = partner->xpt - k;
      else
        partner->ylo = k - partner->xhi, partner->yhi = k - partner->xlo, partner->ypt = k - partner->xpt;
    }
  }
  if (dir_class(meet->dir()) == dir_class(partner->dir())) {
    if (is_vertical(partner->dir())) partner->xlo = partner->xhi = partner->xpt = meet->xpt;
    if (is_horizontal(partner->dir())) partner->ylo = partner->yhi = partner->ypt = meet->ypt;
  }
  maze.target_shape = meet;
  if (track_chain(partner)) return true;
  const uint32_t lead_bits = probe_flags::TPLeadP45 | probe_flags::TPLeadN45;
  if (meet->kind() == TZOID && partner->kind() == TZOID && (meet->pflags & lead_bits) && (partner->pflags & lead_bits)) {
    if (probe_typ* joint = rtrprb_alloc_probe(nullptr, 0)) {
      if (rtrdr_joint_trapezoid(meet, partner, joint)) {
        joint->psource = partner;
        joint->sflags = partner->sflags;
        joint->setLayers(partner->zlo, partner->zhi);
        partner = joint;
      }
    }
  }
  int32_t x, y;
  meeting_point(meet, partner, &x, &y);
  const int layer = meet->zlo;
  term_typ* xyz = make_via_at(wire->net(), x, y, layer);
  if (!xyz || !xyz->shape) return true;
  maze.target_x = x, maze.target_y = y, maze.target_z = layer;
  maze.target_dir = meet->dir();
  maze.target_probe = meet;
  mark_source_object(meet);
  const bool first_failed = draw_chain_half(wire, meet, xyz->shape, link, show, meet->sflags & probe_side::kSource);
  mark_source_object(nullptr);
  if (first_failed) return true;
  wire_typ* second = add_wire(nullptr, nullptr, wire->width, wire->layer, wire->net(), nullptr, nullptr, true);
  if (!second) return true;
  second->setType(WIRE_ATTEMPTED);
  second->gpaths = wire->gpaths;
  maze.target_dir = partner->dir();
  maze.target_probe = partner;
  if (draw_chain_half(second, partner, xyz->shape, link, show, partner->sflags & probe_side::kTarget)) {
    clean_run_wire(&second, true);
    return true;
  }
  if (!merge_wiring(xyz, wire, second, link)) {
    clean_run_wire(&second, true);
    return true;
  }
  return false;
}

}  // namespace

int32_t layer_wire_width(int layer) { return std::max(1, layer_route(layer).wire_width); }

void draw_piece_to(int32_t x, int32_t y) {
  if (x == draw_walk.x && y == draw_walk.y) return;
  const int dir = vector_direction(static_cast<int64_t>(x) - draw_walk.x, static_cast<int64_t>(y) - draw_walk.y);
  add_path_on_layer(draw_walk.x, draw_walk.y, x, y, draw_walk.layer, layer_wire_width(draw_walk.layer), dir,
                    draw_walk.wire);
  draw_walk.x = x, draw_walk.y = y;
}

bool has_all_angle_wire(const wire_typ* wire) {
  for (const shape_typ* s = wire ? wire->shape : nullptr; s; s = s->next) {
    if (s->dir() != DIR_ALL_ANGLE) continue;
    if (trace_output_on) out_printf("## detect all angle path\n");
    return true;
  }
  return false;
}

namespace {
// Ends the walk state with the drawing, so that a via made later outside a
// drawing never takes the net of an earlier one; the via template stays.
struct walk_scope {
  walk_scope() = default;
  walk_scope(const walk_scope&) = delete;
  walk_scope& operator=(const walk_scope&) = delete;
  ~walk_scope() {
    padstack_typ* via_template = draw_walk.via_template;
    draw_walk = draw_walk_state{};
    draw_walk.via_template = via_template;
  }
};
}  // namespace

wire_typ* draw_maze_path(wire_typ* run_wire, bool copy, bool link, bool leave_zoned, bool show, bool* draw_failed) {
  walk_scope scope;
  *draw_failed = false;
  reset_current_chain();
  wire_typ* wire = run_wire;
  if (copy && run_wire) {
    wire = add_wire(run_wire->from, run_wire->to, run_wire->width, run_wire->layer, link ? run_wire->net() : nullptr,
                    nullptr, nullptr, link);
    wire->setType(WIRE_ATTEMPTED);
    if (!link) wire->setNet(run_wire->net());
    wire->routing_word1 = wire->routing_word2 = 0;
  }
  if (!wire) {
    *draw_failed = true;
    return wire;
  }
  probe_typ* head = maze.target_probe;
  if (!head) {
    *draw_failed = true;
    return wire;
  }
  // A path whose cost stayed below every conflict cost was found clear of
  // other nets: any overlap in its drawing is a drawing fault, not a
  // conflict the search chose.
  const int found = head->cost;
  const bool priced_clear = found < route_costs.crossing && found < route_costs.wire_to_via_clearance &&
                            found < route_costs.via_to_wire_clearance;
  inspect_draw = priced_clear && (get_ctrl_value("inspect_draw") > 0 || log_level >= 2);
  draw_error_count = 0;
  if (log_level >= 3 && maze.target_shape) out_printf("target_shape: %d %d\n", maze.target_shape->xpt, maze.target_shape->ypt);
  term_typ* from = run_wire->from;
  term_typ* to = run_wire->to;
  shape_typ* target = maze.target_shape;
  bool failed;
  if (!is_probe(target)) {
    if (track_chain(head)) {
      failed = true;
    } else {
      failed = draw_chain_half(wire, head, target, link, show, head->sflags & probe_side::kSource);
    }
  } else {
    failed = draw_two_sided_path(wire, head, static_cast<probe_typ*>(target), link, show);
  }
  if (failed) {
    *draw_failed = true;
    clean_run_wire(&wire, copy);
    if (!copy) run_wire->setTerms(from, to, true);
    return copy ? nullptr : run_wire;
  }
  draw_wiring(wire, leave_zoned, show, link);
  return order_super_wires(wire, from, to, link, copy ? nullptr : run_wire);
}

namespace {

// The vias at the new wires' ends turn and shift to suit the wires, as the
// criticize pass turns them after routing, so that later connections of the
// pass already meet the via as it will stand.
void fit_long_vias_to_new_wires(wire_typ* chain) {
  if (!via_twins_exist() || route_attempt.pair_routing) return;
  if (!is_ic_mode() && !microvia && get_ctrl_value("rotate_jumper_via") <= 0) return;
  if (get_ctrl_value("rotate_via") == 0 && get_ctrl_value("offset_via") == 0) return;
  std::vector<term_typ*> vias;
  const auto add = [&vias](term_typ* t) {
    if (t && t->isVia() && std::find(vias.begin(), vias.end(), t) == vias.end()) vias.push_back(t);
  };
  wire_typ* last = nullptr;
  for (wire_typ* w = chain; w; w = w->run_link) {
    add(w->to);
    last = w;
  }
  if (last) add(last->from);
  for (term_typ* via : vias) {
    via->rebuildLinks();
    rotate_or_offset_via(via, false);
  }
}

}  // namespace

int draw_wiring(wire_typ* chain, bool leave_zoned, bool show, bool link) {
  const bool off_grid = get_ctrl_value("inspect_off_grid") > 0;
  for (wire_typ* w = chain; w; w = w->run_link) {
    give_dummy_path(w);
    unspike_wires(w->shape);
  }
  int errors = 0;
  for (wire_typ* w = chain; w; w = w->run_link) {
    if (off_grid) inspect_off_grid_wire(w, 1);
    if (const layer_typ* l = layer_record(w->layer); l && (l->kind_flags & layer_kind_bits::kJumper)) {
      w->attributes |= wire_attr::kJumper;
      for (term_typ* t : {w->from, w->to})
        if (t) t->ttype |= kTermJumperEnd;
    }
    // Without the merge: the segments were unspiked above.
    tidy_changed_wire(w, false, tidy_form::without_refresh);
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (s->zlo != w->layer || s->zhi != w->layer) {
        if (trace_output_on) out_printf("### path z coordinate error \n");
        ++errors;
      }
    }
    straighten_and_push(w);
    refresh_wire_extensions(w, false);
    zone_shape_chain(w->shape);
    if (errors == 0) shove_passed_pins(w);
    if (off_grid) inspect_off_grid_wire(w, 2);
    if (errors == 0 && search_tapering && !route_attempt.pair_routing) {
      wire_typ* piece_from = nullptr;
      wire_typ* piece_to = nullptr;
      taper_wire_at_pins(w, &piece_from, &piece_to, route_attempt.phase == 3, false);
      for (wire_typ* piece : {piece_to, piece_from}) {
        if (!piece) continue;
        piece->run_link = w->run_link;
        w->run_link = piece;
      }
    }
    (void)show;
  }
  // A wire that crosses a rule region's edge is cut there, and each piece
  // takes the width of the rule in force over it; the pieces join the run so
  // that the attempt keeps or removes them with the rest.  The cut needs the
  // wires in their net; pairs keep the widths of their pair rule.
  if (link && errors == 0 && rule_regions_exist() && !route_attempt.pair_routing) {
    for (wire_typ* w = chain; w;) {
      wire_typ* next = w->run_link;
      std::vector<wire_typ*> pieces;
      apply_region_widths(w, &pieces);
      for (wire_typ* piece : pieces) {
        piece->run_link = w->run_link;
        w->run_link = piece;
      }
      w = next;
    }
  }
  if (link) fit_long_vias_to_new_wires(chain);
  draw_error_count += errors;
  if (inspect_draw) draw_error_count += count_overlap_errors(chain);
  if (trace_output_on && draw_error_count > 0) {
    out_printf("## Draw Error, Pass %d, Attempt %d\n", router_pass_setting, route_attempt.attempt_number);
    rtrprb_print_chain(maze.target_probe);
  }
  if (!leave_zoned)
    for (wire_typ* w = chain; w; w = w->run_link) unzone_shape_chain(w->shape);
  if (route_attempt.trunk_mode & 1)
    for (wire_typ* w = chain; w; w = w->run_link) w->routing_byte |= 8;
  return errors;
}

void recover_leaked_wire(wire_typ* wire) {
  if (!wire) return;
  release_owned_shape(wire, true);
  unlink_wire_from_net(wire);
  // The connection's guide was given it as its path when the net was broken
  // into connections, and that path is still marked valid: left naming the
  // freed record, the next walk of the net's paths would read it.
  remove_wire_from_guide_for_net(wire->net(), wire);
  wire->setTerms(nullptr, nullptr, true);
  destroy_wire(0, wire);
  ++leaked_wires;
  if (trace_output_on && leaked_wires % 1000 == 0) out_printf("## %d leaked wires recovered\n", leaked_wires);
}

int leaked_wire_count() { return leaked_wires; }

int last_draw_error_count() { return draw_error_count; }

namespace {
int order_message_counter = 0;
int shape_order_counter = 0;
int loop_counter = 0;

const char* net_name_of(const wire_typ* w) { return w && w->net() && w->net()->name ? w->net()->name : ""; }

void say_order(const char* text) {
  if (!trace_output_on || order_message_counter >= 5) return;
  ++order_message_counter;
  out_printf("%s", text);
}

wire_typ* reverse_chain_order(wire_typ* chain) {
  wire_typ* reversed = nullptr;
  for (wire_typ* w = chain; w;) {
    wire_typ* n = w->run_link;
    w->run_link = reversed;
    reversed = w;
    w = n;
  }
  return reversed;
}

// Rebuilds a chain whose neighbours do not join: from the wire at to (else
// at from, turned round at the end), following shared terminals; wires that
// join nothing go at the end.
wire_typ* rebuild_chain(wire_typ* chain, term_typ* from, term_typ* to) {
  std::vector<wire_typ*> listed;
  for (wire_typ* w = chain; w; w = w->run_link) listed.push_back(w);
  for (wire_typ* w : listed) w->run_link = nullptr;
  wire_typ* start = nullptr;
  bool from_side = false;
  for (term_typ* end : {to, from}) {
    for (wire_typ* w : listed) {
      if (w->from != end && w->to != end) continue;
      if (w->from != end) w->invert();
      start = w;
      break;
    }
    if (start) break;
    from_side = true;
  }
  if (!start) {
    from_side = false;
    auto shared_by_other = [&](const wire_typ* w, const term_typ* t) {
      for (const wire_typ* o : listed)
        if (o != w && (o->from == t || o->to == t)) return true;
      return false;
    };
    for (wire_typ* w : listed)
      if (!shared_by_other(w, w->from)) {
        start = w;
        break;
      }
    if (!start)
      for (wire_typ* w : listed)
        if (!shared_by_other(w, w->to)) {
          w->invert();
          start = w;
          break;
        }
    if (!start) start = listed.front();
  }
  std::vector<wire_typ*> placed{start};
  for (;;) {
    wire_typ* last = placed.back();
    wire_typ* joined = nullptr;
    for (wire_typ* w : listed) {
      if (std::find(placed.begin(), placed.end(), w) != placed.end()) continue;
      const bool same_ends = (w->from == last->from && w->to == last->to) || (w->from == last->to && w->to == last->from);
      if (same_ends) continue;
      if (w->from == last->to) {
        joined = w;
      } else if (w->to == last->to) {
        w->invert();
        joined = w;
      }
      if (joined) break;
    }
    if (!joined) break;
    placed.push_back(joined);
  }
  if (from_side) {
    std::reverse(placed.begin(), placed.end());
    for (wire_typ* w : placed) w->invert();
  }
  for (wire_typ* w : listed)
    if (std::find(placed.begin(), placed.end(), w) == placed.end()) {
      say_order("### run_wire->nextSuperWire()'s fromto is not connected together!\n");
      placed.push_back(w);
    }
  for (size_t i = 0; i + 1 < placed.size(); ++i) placed[i]->run_link = placed[i + 1];
  for (size_t i = 1; i < placed.size(); ++i)
    if (placed[i]->from != placed[i - 1]->to) say_order("### run_wire->nextSuperWire()'s fromto is not in order!\n");
  return placed.front();
}

bool listed_in_net(const wire_typ* w) {
  for (const wire_typ* n = w->net() ? w->net()->first_wire : nullptr; n; n = n->next_in_net)
    if (n == w) return true;
  return false;
}

bool is_loop(const wire_typ* w) { return w->from && w->from == w->to; }

// Takes the wire out of the chain and gives it back; the new head.
wire_typ* drop_from_chain(wire_typ* chain, wire_typ* w) {
  if (chain == w) {
    chain = w->run_link;
  } else {
    for (wire_typ* p = chain; p; p = p->run_link)
      if (p->run_link == w) {
        p->run_link = w->run_link;
        break;
      }
  }
  w->run_link = nullptr;
  return chain;
}
}  // namespace

wire_typ* order_super_wires(wire_typ* chain, term_typ* from, term_typ* to, bool link, const wire_typ* held) {
  if (!chain) return chain;
  if (chain->run_link) {
    wire_typ* last = chain;
    while (last->run_link) last = last->run_link;
    if (chain->to == from || last->from == to) {
      chain = reverse_chain_order(chain);
    } else {
      for (wire_typ* w = chain; w; w = w->run_link) w->invert();
    }
  }
  for (wire_typ* w = chain; w && w->run_link; w = w->run_link) {
    wire_typ* n = w->run_link;
    if (n->from == w->to) continue;
    if (n->to == w->to) {
      n->invert();
    } else if (n->from == w->from) {
      w->invert();
    } else if (n->to == w->from) {
      w->invert();
      n->invert();
    } else {
      chain = rebuild_chain(chain, from, to);
      break;
    }
  }
  if (trace_output_on)
    for (wire_typ* w = chain; w; w = w->run_link)
      for (shape_typ* s = w->shape; s && s->next; s = s->next)
        if ((s->xsize != s->next->xpt || s->ysize != s->next->ypt) && shape_order_counter < 5) {
          ++shape_order_counter;
          out_printf("### run_wire->firstShape() is not in order!\n");
        }
  for (wire_typ* w = chain; w; w = w->run_link)
    if (w->state() != WIRE_DELETED && is_loop(w) && !w->shape) {
      const int layer = w->from->zlo;
      reset_current_chain();
      add_path_on_layer(w->from->x, w->from->y, w->from->x, w->from->y, layer, layer_wire_width(layer), DIR_N, w);
      w->shape = shape_builder().head;
      reset_current_chain();
    }
  int ordinary = 0, odd = 0;
  for (wire_typ* w = chain; w; w = w->run_link) {
    if (w->state() == WIRE_DELETED || is_loop(w)) {
      ++odd;
      if (is_loop(w) && trace_output_on && loop_counter < 5 && w->shape && w->shape->xpt != w->shape->xsize &&
          w->shape->ypt != w->shape->ysize) {
        ++loop_counter;
        out_printf("## loop wire created with dangling shapes net=%s\n", net_name_of(w));
      }
    } else {
      ++ordinary;
    }
  }
  if (ordinary > 0 && odd > 0) {
    for (wire_typ* w = chain; w;) {
      wire_typ* next = w->run_link;
      if (w->state() == WIRE_DELETED || is_loop(w)) {
        if (is_loop(w) && trace_output_on && loop_counter < 5) {
          ++loop_counter;
          out_printf("## after draw wiring: found loop wire on net %s.\n", net_name_of(w));
        }
        if (trace_output_on)
          out_printf("## after draw wiring: found deleted wire in run super wire on net %s.\n", net_name_of(w));
        chain = drop_from_chain(chain, w);
        if (w != held) recover_leaked_wire(w);
      }
      w = next;
    }
  }
  if (link) {
    for (wire_typ* w = chain; w;) {
      wire_typ* next = w->run_link;
      if (w->net() && !listed_in_net(w)) {
        if (is_loop(w) && (w != chain || w->run_link)) {
          chain = drop_from_chain(chain, w);
          if (w != held) recover_leaked_wire(w);
        } else {
          if (trace_output_on && order_message_counter < 5) {
            ++order_message_counter;
            out_printf("## repair_run_wire: wire in run_wire was not on net %s yet.\n", net_name_of(w));
          }
          w->net()->addWire(w);
        }
      }
      w = next;
    }
  }
  return chain;
}
