#include "route/control/seed_vias.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/rebuild.h"
#include "database/routing/guides.h"
#include "database/routing/router_state.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/net_continuity.h"
#include "route/control/length_limits.h"
#include "route/control/length_stretching.h"
#include "route/control/route_costs.h"
#include "route/fanout/via_launch.h"
#include "route/fanout/via_table.h"
#include "route/maze/maze_state.h"
#include "runtime/controls.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "selection/selection.h"

namespace {

int64_t span(int32_t a, int32_t b) { return std::llabs(static_cast<int64_t>(a) - b); }

// Moves a toward b by d (a and b differ).
int32_t toward(int32_t a, int32_t b, int32_t d) { return a < b ? a + d : a - d; }

// The random shift of the two points by up to d.
void shift_points(seed_point* p, seed_point* q, int32_t d, double draw) {
  const int32_t e = static_cast<int32_t>(std::trunc(draw * d));
  if (p->y != q->y) {
    if (p->x == q->x) {
      p->x += e, q->x += e;
    } else {
      const int32_t px = p->x;
      p->x = toward(p->x, q->x, e);
      q->x = toward(q->x, px, e / 2);
    }
  }
  if (p->x != q->x) {
    if (p->y == q->y) {
      p->y += e, q->y += e;
    } else {
      const int32_t py = p->y;
      p->y = toward(p->y, q->y, e / 2);
      q->y = toward(q->y, py, e);
    }
  }
}

int routing_layer_count() {
  int n = 0;
  for (int z = 1; z <= design_layer_count; ++z)
    if (layer_route(z).routing) ++n;
  return n;
}

}  // namespace

int seed_via_points(seed_point s, seed_point t, int32_t inch, int32_t z_pattern, seed_point centre, double draw,
                    seed_point* first, seed_point* second) {
  const int64_t dx = span(s.x, t.x), dy = span(s.y, t.y);
  if (z_pattern <= 0 || dx + dy < static_cast<int64_t>(z_pattern) * inch) {
    const seed_point a{s.x, t.y}, b{t.x, s.y};
    const int64_t da = span(a.x, centre.x) + span(a.y, centre.y);
    const int64_t db = span(b.x, centre.x) + span(b.y, centre.y);
    *first = db < da ? a : b;
    *second = db < da ? b : a;
    if (z_pattern > 0 && dx > inch && dy > inch)
      shift_points(first, second, static_cast<int32_t>(std::min<int64_t>({dx, dy, inch / 2})), draw);
    return 1;
  }
  const int32_t mx = static_cast<int32_t>((static_cast<int64_t>(s.x) + t.x) / 2);
  const int32_t my = static_cast<int32_t>((static_cast<int64_t>(s.y) + t.y) / 2);
  if (dy < dx) *first = {mx, s.y}, *second = {mx, t.y};
  else *first = {s.x, my}, *second = {t.x, my};
  shift_points(first, second, static_cast<int32_t>(std::max(dx, dy) / 8), draw);
  return 2;
}

bool seed_path_blocked(int32_t x, int32_t y, int32_t tx, int32_t ty) {
  const int32_t xlo = std::min(x, tx), xhi = std::max(x, tx), ylo = std::min(y, ty), yhi = std::max(y, ty);
  const int layers = routing_layer_count();
  const int needed = layers < 3 ? 1 : 2;
  int free_layers = layers;
  for (int z = 1; z <= design_layer_count && free_layers >= needed; ++z) {
    if (!layer_route(z).routing) continue;
    ZoneSearch* search = zone_search_begin(xlo, ylo, xhi, yhi, z, z, 0, 0, false, route_zone_index());
    bool taken = false;
    while (shape_typ* s = search->next()) {
      if (s->objKind() != OBJ_KEEPOUT && s->objKind() != OBJ_WIRE_KEEPOUT) continue;
      if (s->zlo > z || s->zhi < z) continue;
      const int64_t w = static_cast<int64_t>(std::min(s->xhi, xhi)) - std::max(s->xlo, xlo);
      const int64_t h = static_cast<int64_t>(std::min(s->yhi, yhi)) - std::max(s->ylo, ylo);
      if (w < 0 || h < 0) continue;
      // A keepout that cuts across the box closes the layer; one that only
      // bites into a corner leaves a way round it.
      if (w == 0 || h == 0 || 2 * w > static_cast<int64_t>(xhi) - xlo || 2 * h > static_cast<int64_t>(yhi) - ylo) {
        taken = true;
        break;
      }
    }
    search->release();
    if (taken) --free_layers;
  }
  return free_layers < needed;
}

namespace {
int place_seed_via_splitting(wire_typ* connection, int32_t x, int32_t y, wire_typ** rest) {
  term_typ* from = connection ? connection->termFrom() : nullptr;
  term_typ* to = connection ? connection->termTo() : nullptr;
  if (!from || !to) return 0;
  term_typ* via = select_via_for_layers(1, design_layer_count);
  if (!via || !via->p_pads) {
    emit_message("viaRequireExec", "SPLIT");
    return 0;
  }
  const int32_t half = std::max<int32_t>(1, pseudo_inch / 5);
  const design_box b = design_bounds;
  const int32_t xlo = std::max(b.xlo, x - half), xhi = std::min(b.xhi, x + half);
  const int32_t ylo = std::max(b.ylo, y - half), yhi = std::min(b.yhi, y + half);
  if (xlo > xhi || ylo > yhi) return 0;
  int32_t sx = 0, sy = 0;
  // The site search measures other wiring against the connection's own
  // net: the search's ends are this connection's while it looks.
  term_typ* const kept_from = maze.from;
  term_typ* const kept_to = maze.to;
  net_typ* const kept_net = router_current_net;
  maze.from = from, maze.to = to;
  router_current_net = connection->net();
  const bool found = find_via_site(connection, xlo, ylo, xhi, yhi, x, y, &sx, &sy, via);
  maze.from = kept_from, maze.to = kept_to;
  router_current_net = kept_net;
  if (!found) return 0;
  if (seed_path_blocked(sx, sy, from->x, from->y) || seed_path_blocked(sx, sy, to->x, to->y)) return 0;
  return split_connection_at_via(connection, via, sx, sy, rest) ? 1 : 0;
}
}  // namespace

int place_seed_via(wire_typ* connection, int32_t x, int32_t y) {
  return place_seed_via_splitting(connection, x, y, nullptr);
}

namespace {

// The special net whose one terminal holds the via keepouts of a seed-via
// pass while it runs.
constexpr const char* kSeedKeepoutNet = "Seedvia_Keepouts";

// On a board of two layers a through via among a part's surface-mount
// pads takes the room both layers need to get the pads out, so the pass
// keeps its vias off the box of each part's SMD pads.  The keepouts live
// for the pass only, all on one holder terminal, outside the undo record
// and the written files.
class seed_via_keepouts {
 public:
  explicit seed_via_keepouts(bool lay) {
    if (!lay) return;
    net_typ* net = guide_special_net(kSeedKeepoutNet, true);
    if (!net) return;
    holder_ = net->first_term;
    if (!holder_) {
      const design_box corner = signal_boundary_box();
      holder_ = new_terminal(AREA, corner.xlo, corner.ylo, 1, design_layer_count, 0.0);
      if (!holder_) return;
      net->addTerm(holder_);
    }
    shape_typ** tail = &holder_->shape;
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
      for (const term_typ* t = c->pins; t; t = t->next_in_list) {
        if (t->node() != SMD) continue;
        int32_t a, b, d, e;
        t->bbox(&a, &b, &d, &e);
        xlo = std::min(xlo, a), ylo = std::min(ylo, b), xhi = std::max(xhi, d), yhi = std::max(yhi, e);
      }
      if (xlo > xhi || ylo > yhi) continue;
      shape_typ* area = create_rect_shape(holder_, OBJ_VIA_KEEPOUT, xlo, ylo, xhi, yhi, 1, design_layer_count);
      *tail = area;
      tail = &area->next;
      zone_add_shape(area);
      ++count_;
    }
    if (trace_output_on && count_ > 0) out_printf("## %d seed via keepouts over SMD pads\n", count_);
  }
  ~seed_via_keepouts() {
    if (!holder_) return;
    delete_shape_chain(holder_->shape, true);
    holder_->shape = nullptr;
  }
  seed_via_keepouts(const seed_via_keepouts&) = delete;
  seed_via_keepouts& operator=(const seed_via_keepouts&) = delete;

 private:
  term_typ* holder_ = nullptr;
  int count_ = 0;
};

}  // namespace

int32_t seed_via_distance() {
  const int set_distance = get_ctrl_value("seedvia");
  if (set_distance > 0) return set_distance;
  const int64_t two_inches = 2LL * std::max<int32_t>(1, pseudo_inch);
  return static_cast<int32_t>(std::min<int64_t>(two_inches, INT32_MAX));
}

void seedvia_pass(bool force) {
  term_typ* via = select_via_for_layers(1, design_layer_count);
  if (!via || !via->p_pads) {
    emit_message("viaRequireExec", "SEEDVIA");
    return;
  }
  const seed_via_keepouts keepouts(design_layer_count <= 2 && !force);
  route_costs.via = 5;
  const int32_t inch = std::max<int32_t>(1, pseudo_inch);
  const int64_t distance = seed_via_distance();
  const int z_pattern = get_ctrl_value("z_pattern");
  const design_box b = design_bounds;
  const seed_point centre{static_cast<int32_t>((static_cast<int64_t>(b.xlo) + b.xhi + 1) / 2),
                          static_cast<int32_t>((static_cast<int64_t>(b.ylo) + b.yhi + 1) / 2)};
  // A selection of wires narrows the seeding to them.
  const bool only_selected = any_wire_selected();
  int attempts = 0, successes = 0, failures = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    // A pair routes its members side by side: a via in one member alone
    // would part them.
    if ((net->flags & net_flags::kSkip) || net->isPower() || dp_net_paired(net)) continue;
    std::vector<wire_typ*> open;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w->isOpenConnection() && w->from && w->to && !dp_conn_paired(w) && (!only_selected || w->isSelected()))
        open.push_back(w);
    for (wire_typ* w : open) {
      const seed_point s{w->from->x, w->from->y}, t{w->to->x, w->to->y};
      const int64_t dx = span(s.x, t.x), dy = span(s.y, t.y);
      if (!((dx >= distance && dy >= distance) || dx + dy >= 12LL * inch)) continue;
      ++attempts;
      seed_point p, q;
      const int pattern =
          seed_via_points(s, t, inch, std::max(z_pattern, 0), centre, router_randomizer().next(), &p, &q);
      int placed = 0;
      if (pattern == 1) {
        placed = place_seed_via(w, p.x, p.y);
        if (!placed) placed = place_seed_via(w, q.x, q.y);
      } else {
        // The second via splits what the first left to run on.
        wire_typ* rest = nullptr;
        placed = place_seed_via_splitting(w, p.x, p.y, &rest);
        placed += place_seed_via(rest ? rest : w, q.x, q.y);
      }
      ++(placed > 0 ? successes : failures);
    }
    // A via laid into a connection may close a loop or leave the net's
    // records astray: the net is checked as after a pass.  (Seeding passes
    // power nets over, so no wire between two power sources is left to
    // remove; the deleted wires stay listed for the pass that holds them.)
    net->rebuildTermLinks();
    check_net_continuity(net);
    verify_net_continuity("in powervia", net, 1);
  }
  emit_message("infoSuccFail", std::to_string(attempts).c_str(), std::to_string(successes).c_str(),
               std::to_string(failures).c_str(), std::to_string(count_vias()).c_str());
  // The status file and the routing history show the pass's own counts.
  set_route_wire_status(attempts, successes, failures, count_vias());
  if (attempts == 0) {
    // The counts alone read as a pass that failed; the lengths say why
    // nothing was tried.
    char across[40], total[40];
    format_user_units(static_cast<int32_t>(std::min<int64_t>(distance, INT32_MAX)), across, 6);
    format_user_units(static_cast<int32_t>(std::min<int64_t>(12LL * inch, INT32_MAX)), total, 6);
    // The lengths are in the user's unit, which a bare number leaves a
    // user to guess; named as the design file names it.
    std::string unit = current_unit_name();
    for (char& ch : unit) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    emit_message("seedNothingLong", across, total, unit.c_str());
  }
}

void unbreakout_command() {
  // Stand-in until terminal and wire links carry a breakout-protection mark
  // (fanout sets none yet): there is no mark to clear, and what the word
  // changes is the removal of the dangling wires.
  remove_dangling_wires();
  if (trace_output_on) out_printf("## Breakout now okay for rip-up & retry.\n");
}
