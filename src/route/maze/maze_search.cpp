/*
 * Runs the maze search as a loop over probes that lie in buckets by side and cost. maze_run pops a
 * probe, then expands it on its layer, expands it as a via probe or launches vias from it, and the
 * new probes come back through rtrprb_add_probe. Popping goes through maze_pop_probe, which picks
 * the side, maze_pop_side, which applies the pruning, and maze_bucket_pop, which steps through the
 * stages of a cost. The buckets live in maze and the reading positions in maze_queue, so the two
 * must be reset in step. maze_runner adds retries with narrowed wires when no path was found.
 */
#include "route/maze/maze_search.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "database/layers.h"
#include "database/units.h"
#include "database/zones/zone.h"
#include "route/control/route_costs.h"
#include "route/control/router_debug.h"
#include "route/control/router_trace.h"
#include "database/routing/router_state.h"
#include "route/fanout/via_launch.h"
#include "route/maze/maze_expansion.h"
#include "route/maze/maze_pruning.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "database/routing/probe.h"
#include "route/maze/slant_geometry.h"
#include "route/maze/target_test.h"
#include "database/rules.h"
#include "database/rule_answer_epoch.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/check_override.h"
#include "runtime/event_hooks.h"

maze_queue_typ maze_queue;

namespace {

using namespace probe_flags;

// A count, not a flag, so that nested maze_poll_scope objects work.
int polling = 0;
int ignored_reports = 0;
int check_reports = 0;

constexpr const char* kUnit = "src/rtr/rtr_route";

// The tail is read only when the head is set, so clearing a head is enough to empty a bucket.
void append_to_bucket(int side, int cost, probe_typ* p) {
  p->next = nullptr;
  probe_typ*& head = maze.head(side, cost);
  probe_typ*& tail = maze.tail(side, cost);
  if (head) tail->next = p;
  else head = p;
  tail = p;
}

// The first probe of the chain, from the cursor or the head, that passes.
template <typename Test>
probe_typ* walk_chain(int side, int bucket, Test test) {
  // A set cursor wins over the bucket asked for, so it must be cleared before another bucket is
  // walked.
  probe_typ* p = maze_queue.cursor[side] ? maze_queue.cursor[side] : maze.head(side, bucket);
  while (p && !test(p)) p = p->nextProbe();
  return p;
}

// cost_sum adds the cost levels both sides have reached; maze_run ends the search by it.
void note_pop(int side, int stage) {
  maze_queue.last_stage = stage;
  maze_queue.cost_sum = maze_queue.cur_cost[0] + maze_queue.cur_cost[1];
}

// The ordinary stage: the next probe of bucket i in order of addition.  A
// probe stays in the bucket of the cost it was queued at; one whose cost has
// grown since is handed out all the same, and the search loop refuses it.
probe_typ* take_ordinary(int side, int i) {
  // The probe last handed out is remembered, not its successor, so one appended to the bucket in
  // the meantime is still reached.
  probe_typ*& taken = maze_queue.taken[side];
  probe_typ* p = taken ? taken->nextProbe() : maze.head(side, i);
  if (p) taken = p;
  return p;
}

// The depth of a probe's box that counts towards its goal on a layer routed
// across its direction: a quarter pseudo inch from its base.
box_typ progress_box(const probe_typ* p) {
  // With a pseudo inch of 1000, a north probe from y 0 to 5000 on a horizontal layer counts only
  // up to y 250. A layer without a record is taken as orthogonal and leaves the box whole.
  box_typ b = *p;
  const int direction = layer_record(p->zlo) ? static_cast<int>(layer_record(p->zlo)->direction) : LAYER_ORTHOGONAL;
  const int32_t q = pseudo_inch / 4;
  switch (p->dir()) {
    case DIR_N:
      if (direction == LAYER_HORIZONTAL) b.yhi = std::min(b.yhi, b.ylo + q);
      break;
    case DIR_S:
      if (direction == LAYER_HORIZONTAL) b.ylo = std::max(b.ylo, b.yhi - q);
      break;
    case DIR_E:
      if (direction == LAYER_VERTICAL) b.xhi = std::min(b.xhi, b.xlo + q);
      break;
    case DIR_W:
      if (direction == LAYER_VERTICAL) b.xlo = std::max(b.xlo, b.xhi - q);
      break;
    default: break;
  }
  return b;
}

int32_t gap(int32_t lo, int32_t hi, int32_t v) { return v < lo ? lo - v : v > hi ? v - hi : 0; }

bool overlaps_queued_probe(probe_typ* p) {
  ZoneSearch* z = zone_search_begin(p->xlo, p->ylo, p->xhi, p->yhi, p->zlo, p->zhi, 2, OBJ_PROBE, false,
                                    probe_zone_index());
  probe_typ* old = nullptr;
  while (shape_typ* s = z->next()) {
    if (s != p && s->meets(*p)) {
      old = as_probe(s);
      if (old) break;
    }
  }
  z->release();
  if (!old) return false;
  out_printf("Redundant Probe Area z %d\n", p->zlo);
  rtrprb_print_probe("new", p);
  if (probe_typ* parent = p->parentProbe()) rtrprb_print_probe("new parent", parent);
  rtrprb_print_probe("old", old);
  if (probe_typ* parent = old->parentProbe()) rtrprb_print_probe("old parent", parent);
  // The level is not lowered again here, so the search goes on with the fuller log.
  if (log_level < 3) log_level = 3;
  // Stand-in until the GUI shell has a pause mode (enter_pause_mode): the
  // request is printed, and the search goes on.
  out_printf("Now hit pause!!!\n");
  return true;
}

// The second form of via-probe expansion, or the first.
void expand_via(probe_typ* p) { ((p->pflags & kViaSecondForm) != 0 ? launch_via_probe_all_layers(p) : launch_via_probe(p)); }

}  // namespace

bool maze_search_polling() { return polling > 0; }
maze_poll_scope::maze_poll_scope() { ++polling; }
maze_poll_scope::~maze_poll_scope() { --polling; }

// Resets only the reading state, such as stages, cursors, cost levels and the pruning switch; the
// bucket heads in maze are left alone.
void maze_queue_clear() {
  maze_queue = maze_queue_typ{};
}

// Stores how much of the way to the goal the probe has covered. With a distance of 10000 and gaps
// of 3000 in x and 1000 in y left, depth_cost is 6000. Short connections, neutral probes and
// probes further off than the start distance get 0.
void rtrprb_depth_first(probe_typ* p) {
  p->depth_cost = 0;
  if (maze.from_to_distance < 2 * pseudo_inch) return;
  int32_t gx, gy;
  if (p->isSource()) gx = maze.tgt_x, gy = maze.tgt_y;
  else if (p->isTarget()) gx = maze.src_x, gy = maze.src_y;
  else {
    if (trace_output_on) out_printf("## neutral probe!!\n");
    return;
  }
  const box_typ b = progress_box(p);
  const long long d = static_cast<long long>(gap(b.xlo, b.xhi, gx)) + gap(b.ylo, b.yhi, gy);
  const long long progress = maze.from_to_distance - d;
  p->depth_cost = progress > 0 ? static_cast<int32_t>(progress) : 0;
}

bool rtrprb_check_probe(const char* label, probe_typ* p) {
  bool fault = false;
  // After 50 reports the printing stops, but a faulty probe is still killed and refused.
  const bool report = check_reports < 50;
  auto note = [&](auto... args) {
    if (report) out_printf(args...);
    fault = true;
  };
  // Once popping has begun, a new probe has to cost more than the bucket being read, since the
  // search does not go back to lower costs.
  if (p->cost <= maze_queue.last_bucket && maze_queue.pops > 0)
    note("probe cost %d is less than current cost %d\n", p->cost, maze_queue.last_bucket);
  const probe_typ* parent = p->parentProbe();
  if (parent && (parent->sflags & (probe_side::kSource | probe_side::kTarget)) !=
                    (p->sflags & (probe_side::kSource | probe_side::kTarget)))
    note("source - target error\n");
  const bool outside = p->kind() == SLNT ? rtrsla_slant_outside_mazebox(p) != 0
                                         : (p->xlo < maze.xmin || p->ylo < maze.ymin || p->xhi > maze.xmax ||
                                            p->yhi > maze.ymax);
  if (outside)
    note("probe outside maze limits of (%d %d) (%d %d)\n", maze.xmin, maze.ymin, maze.xmax, maze.ymax);
  if (p->xlo > p->xhi || p->ylo > p->yhi) note("probe has negative area! \n");
  if (!fault) return true;
  if (report) {
    ++check_reports;
    rtrprb_print_probe(label, p);
    out_printf("## DBU dx %d dy %d\n", p->xhi - p->xlo, p->yhi - p->ylo);
    if (parent)
      out_printf("Parent xlo %d ylo %d xhi %d yhi %d\n", parent->xlo, parent->ylo, parent->xhi, parent->yhi);
    rtrprb_print_chain(p);
  }
  p->kill();
  return false;
}

// Takes over the probe: 1 means it is queued, 0 means it has been freed and the caller must not
// touch it again.
int rtrprb_add_probe(probe_typ* p) {
  const int limit = route_costs.cost_limit;
  if (p->kind() != RECT && p->cost < limit && rtrslaErrProbGeom(p)) {
    if (trace_output_on) out_printf("##Drop non RECTANGLE prob with invalid geometry.\n");
    rtrprb_free_probe(p);
    return 0;
  }
  const int side = p->isTarget() ? 1 : 0;
  // The cost is also the bucket index, so this test keeps the array access in range and leaves
  // bucket 0 empty.
  if (p->cost >= limit || p->cost <= 0 || p->cost >= kCostBuckets) {
    rtrprb_free_probe(p);
    return 0;
  }
  if (trace_output_on && p->cost <= maze_queue.cur_cost[side] && ignored_reports < 99) {
    ++ignored_reports;
    out_printf("## added probe may be ignored side %d cur_cost %d add_cost %d\a\n", side, maze_queue.cur_cost[side],
               p->cost);
  }
  if (maze.depth_first > 0) rtrprb_depth_first(p);
  // A probe the check kills has no bucket: it goes back to the pool.
  if (maze.check_mode && !rtrprb_check_probe("add", p)) {
    rtrprb_free_probe(p);
    return 0;
  }
  if (maze.inspect_probe > 0 && overlaps_queued_probe(p)) {
    rtrprb_free_probe(p);
    return 0;
  }
  ++maze.probe_count;
  p->pflags &= ~kDragCharged;
  if (p->isSource()) ++maze.source_probe_count;
  if (maze_queue.pruning) maze_trim_offer(p);
  if (router_trace_state().probes == 1) {
    char label[16];
    std::snprintf(label, sizeof label, "  %03d", maze.probe_count);
    trace_probe(p, label);
  }
  if (log_level >= 4) {
    char label[16];
    std::snprintf(label, sizeof label, "+ %03d", maze.probe_count % 1000);
    rtrprb_print_probe(label, p);
  }
  append_to_bucket(side, p->cost, p);
  // Marks the parent as having a queued child; maze_retry_narrow passes over such probes.
  if (probe_typ* parent = p->parentProbe()) parent->pflags |= kKept;
  if (p->dir() >= DIR_N && p->dir() <= DIR_NW) zone_add_shape(p);
  for (int i = 0; i < maze_settings.wheelspin; ++i) rtrtk_mark_side(p, 0);
  return 1;
}

// Hands out the next probe of a side and keeps its place between calls. For a cost i, stage 0
// gives the probes of bucket i, stage 2 the SMD-chain probes without vias from bucket i - lag_smd,
// and stage 3 the probes without launched vias from bucket i - lag_via; stage 4 closes the cost.
// With lag_via 30, cost 50 looks back at bucket 20, so vias wait until the search has reached what
// they would cost.
probe_typ* maze_bucket_pop(maze_typ& buckets, int side) {
  maze_queue_typ& q = maze_queue;
  int i = q.cur_cost[side];
  while (i < kCostBuckets) {
    // The cost level stays where it is, so a further call at the same limit ends here again.
    if (i >= route_costs.cost_limit) return nullptr;
    q.last_bucket = i;
    switch (q.stage[side]) {
      case 0:
        if (probe_typ* p = take_ordinary(side, i)) {
          note_pop(side, 0);
          return p;
        }
        // The later stages read other buckets, so the position in this one must be forgotten
        // first.
        q.taken[side] = nullptr;
        q.cursor[side] = nullptr;
        q.stage[side] = 2;
        [[fallthrough]];
      case 2:
        if (route_attempt.planted_via_count > 0 || route_costs.crossing == 0) {
          // No deferred stage for this bucket.
          q.stage[side] = 4;
          break;
        }
        if (i > q.lag_smd) {
          probe_typ* p = walk_chain(side, i - q.lag_smd, [](const probe_typ* c) {
            return (c->pflags & kSmdChain) && c->vias == 0;
          });
          if (p) {
            q.cursor[side] = p->nextProbe();
            // After the last probe of the chain the stage moves on at once; a null cursor would
            // make walk_chain start at the head again and repeat probes.
            if (!q.cursor[side]) q.stage[side] = 3;
            note_pop(side, 2);
            return p;
          }
        }
        q.cursor[side] = nullptr;
        q.stage[side] = 3;
        [[fallthrough]];
      case 3:
        if (i > q.lag_via) {
          probe_typ* p = walk_chain(side, i - q.lag_via, [](const probe_typ* c) { return !(c->pflags & kViasLaunched); });
          if (p) {
            q.cursor[side] = p->nextProbe();
            if (!q.cursor[side]) q.stage[side] = 4;
            note_pop(side, 3);
            return p;
          }
        }
        q.stage[side] = 4;
        break;
      default: break;
    }
    // The next cost starts afresh with its ordinary stage.
    q.stage[side] = 0;
    q.cursor[side] = nullptr;
    q.taken[side] = nullptr;
    q.cur_cost[side] = ++i;
  }
  return nullptr;
}

// Verdict 1 lets a probe through only while no target has been hit. A dropped probe stays in its
// bucket and may come up again in a deferred stage.
probe_typ* maze_pop_side(maze_typ& buckets, int side) {
  for (;;) {
    probe_typ* p = maze_bucket_pop(buckets, side);
    if (!p || !maze_queue.pruning) return p;
    const int verdict = maze_trim_test(p);
    if (verdict == 2 || (verdict == 1 && maze.hit_count == 0)) return p;
    ++maze_queue.filtered;
  }
}

probe_typ* maze_pop_probe() {
  maze_queue_typ& q = maze_queue;
  ++q.pops;
  const int side = q.source_turn ? 0 : 1;
  // In a two-sided search the sides take turns pop by pop, whatever their cost levels.
  if (maze.two_sided) q.source_turn = q.source_turn ? 0 : 1;
  if (probe_typ* p = maze_pop_side(maze, side)) return p;
  if (log_level >= 3)
    out_printf(side == 0 ? "## no more source probe, costs: srs %d tgt %d\n"
                         : "## no more target probe, costs: srs %d tgt %d\n",
               q.cur_cost[0], q.cur_cost[1]);
  // dry is not reset between pops. The first time a side runs out, the other stands in for that
  // pop; the next time a side runs out the search ends, even if the other still has probes.
  if (q.dry++ == 0) return maze_pop_side(maze, 1 - side);
  if (log_level >= 3) out_printf("## Give up, costs: srs %d tgt %d\n", q.cur_cost[0], q.cur_cost[1]);
  return nullptr;
}

// Returns 0 when vias were launched and 1 when the probe was refused.
int maze_launch_vias(probe_typ* p, int via_cost) {
  if (p->pflags & kViasLaunched) return 1;
  if (p->dir() < DIR_N || p->dir() > DIR_W) return 1;
  if (p->cost >= route_costs.cost_limit) return 1;
  const int kind = p->kind();
  if (kind != RECT && kind != POLY && kind != TRNGL && kind != TZOID && kind != SLNT && kind != WEDGE) return 1;
  if (p->sflags & probe_side::kSqueeze) return 1;
  if ((p->sflags & probe_side::kJump) && route_attempt.jump_level < 2) return 1;
  if (via_window_blocks(p)) return 1;
  // Vias that would reach the limit are not made: cost 80 plus 30 against a limit of 100 is
  // refused. The sum is taken in 64 bits so that it cannot overflow.
  if (static_cast<long long>(p->cost) + via_cost >= route_costs.cost_limit) return 1;
  into_via(p, p, cost_add(p->cost, via_cost), (maze.escape_mode) != 0, nullptr);
  // Keeps stage 3 from handing out the probe again; a refused probe stays unmarked.
  p->pflags |= kViasLaunched;
  return 0;
}

void maze_run() {
  const pad_copper_scope copper_kept;
  maze_queue_typ& q = maze_queue;
  q.filtered = 0;
  q.pruning = false;
  // A negative mark means that the end of the search has not been fixed yet.
  q.end_mark = -1;
  q.pbatgt = 0;
  q.lag_via = route_costs.via;
  // Without an SMD rate of its own, or with one equal to the ordinary via cost, lag_smd gets the
  // dead cost in place of a real lag.
  q.lag_smd = route_costs.first_smd_via < 0 || route_costs.first_smd_via == route_costs.via
                  ? kDeadCost
                  : route_costs.first_smd_via;
  while (probe_typ* p = maze_pop_probe()) {
    route_costs.current_cost = q.last_bucket;
    // A stop request is noticed only here, once in 1000 pops. While events are handled, the scope
    // makes maze_search_polling() true.
    if (q.pops % 1000 == 0) {
      if (route_attempt.progress_interval > 0) {
        maze_poll_scope poll;
        process_pending_events();
      }
      if (route_attempt.stop_request) break;
    }
    if (q.last_bucket == route_costs.debug_cost) log_level = 4;
    // maze_trim_start comes last because success wipes the record. maze_prune then catches up on
    // the queued probes, and rtrprb_add_probe offers those added later.
    if (!q.pruning && maze.probe_count > maze_settings.turbo_size && maze_trim_start()) {
      q.pruning = true;
      maze_prune();
    }
    const int before = maze.probe_count;
    if (q.last_stage == 2 || q.last_stage == 3) {
      const bool smd_rate = (p->pflags & kSmdChain) && p->vias == 0;
      maze_launch_vias(p, smd_rate ? route_costs.first_smd_via : route_costs.via);
    } else {
      if (!maze.two_sided && p->isTarget()) continue;
      if (q.last_bucket >= route_costs.cost_limit) break;
      if (p->cost >= route_costs.cost_limit) continue;
      if (p->cost > q.last_bucket) {
        report_unexpected_condition(kUnit, __LINE__, "pcost > kost");
        continue;
      }
      maze.old_probe = p;
      if (log_level >= 4) rtrprb_print_probe("*", p);
      if (route_costs.debug_cost > 0 && q.last_bucket == route_costs.debug_cost)
        rtr_debug_connection(maze.from, maze.to, "Before Expansion");
      // A probe with a direction grows on its own layer unless its sides are all done; one without
      // a direction is a via probe and goes to other layers.
      if (p->dir() != DIR_NONE) {
        if (!p->allSidesDone()) rtrla_expand_probe(p, p->zlo);
      } else {
        expand_via(p);
      }
    }
    if (maze.hit_count > 0 && maze.two_sided && (route_attempt.trunk_mode & 7) == 0) {
      ++q.pbatgt;
      if (q.end_mark < 0) {
        const int limit = route_costs.cost_limit;
        // After the first hit the search runs on for a while to find a cheaper path. With the
        // sides at 60 and 58 and vias at 30, the mark is 118 + 60 = 178. Under a limit of 150 that
        // is out of reach, so the mark becomes 120.
        long long mark = static_cast<long long>(q.cost_sum) + 2LL * route_costs.via;
        if (mark >= limit) mark = static_cast<long long>(q.cost_sum) + 2;
        q.end_mark = static_cast<int32_t>(std::min<long long>(mark, limit));
      } else if (q.cost_sum > q.end_mark && maze.probe_count > 200) {
        break;
      }
    }
    if (log_level >= 4 && maze.probe_count > before) rtr_debug_connection(maze.from, maze.to, "maze_run");
  }
  if (q.pruning && maze_settings.print_trim) maze_trim_print(q.pops, q.pbatgt);
}

void maze_runner() {
  maze_run();
  // Up to ten rounds follow while nothing is hit; a round that queues no new probe ends them
  // early.
  if (route_attempt.no_crossing)
    for (int n = 0; n < 10 && maze.hit_count == 0; ++n) {
      if (!maze_retry_narrow()) break;
      maze_run();
    }
  maze.max_probe_count = std::max(maze.max_probe_count, maze.probe_count);
  remove_fences();
  set_check_override(0);
}

// Expands the probes that led nowhere once more with thinner wires and smaller clearances. Returns
// 1 when that queued new probes for maze_run to go on with.
int maze_retry_narrow() {
  std::vector<probe_typ*> kept;
  for (int side = 0; side < 2; ++side)
    for (int c = 0; c < kCostBuckets; ++c) {
      // The probes are gathered before any is expanded, because expansion appends to these same
      // buckets and rewrites the next links.
      for (probe_typ* p = maze.head(side, c); p; p = p->nextProbe())
        if (p->cost <= 2047 && !(p->pflags & kKept)) kept.push_back(p);
      maze.head(side, c) = nullptr;
    }
  if (kept.empty()) return 0;
  // The reading position must go back to the start, or new cheap probes would lie below the cost
  // level already reached.
  maze_queue_clear();
  route_costs.current_cost = 0;
  struct saved_layer {
    int32_t width, half_width, clearance;
  };
  std::vector<saved_layer> saved(static_cast<size_t>(design_layer_count) + 1);
  for (int z = 0; z <= design_layer_count; ++z) {
    const layer_route_fields& r = layer_route(z);
    saved[static_cast<size_t>(z)] = {r.wire_width, r.half_width, r.clearance};
  }
  const double saved_scale = clearance_scale_factor, saved_rule_scale = rule_scale;
  const double base = route_attempt.crossings_forbidden ? 0.7 : 0.5;
  const int before = maze.probe_count;
  for (probe_typ* p : kept) {
    if (p->dir() == DIR_NONE || p->allSidesDone()) continue;
    maze.old_probe = p;
    // Tries the widest scale first and stops at the first that yields a probe. A base of 0.5 gives
    // 0.4, 0.3, 0.2, 0.1 and finally the floor of 0.01.
    for (int n = 4; n >= 0; --n) {
      const double f = std::max(base * n * 0.2, 0.01);
      set_clearance_scale(f);
      rule_scale = f;
      // The layers no longer hold what the wire's rules made current.
      ++rule_answer_epoch;
      for (int z = 0; z <= design_layer_count; ++z) {
        layer_route_fields& r = layer_route(z);
        const saved_layer& s = saved[static_cast<size_t>(z)];
        // Scaling starts from the saved values, so the factors do not compound: width 100 at 0.4
        // becomes 40 with half width 20. The floor of 2 keeps the half width at 1 or more.
        r.wire_width = std::max<int32_t>(2, static_cast<int32_t>(f * s.width));
        r.half_width = r.wire_width / 2;
        r.clearance = std::max<int32_t>(1, static_cast<int32_t>(f * s.clearance));
      }
      const int count = maze.probe_count;
      rtrla_expand_probe(p, p->zlo);
      if (maze.probe_count > count) break;
    }
  }
  set_clearance_scale(0.0);
  rule_scale = 0.0;
  (void)saved_scale;
  (void)saved_rule_scale;
  // The layers get their full values back before maze_run goes on, so only the probes made above
  // grew under the narrowed ones.
  for (int z = 0; z <= design_layer_count; ++z) {
    layer_route_fields& r = layer_route(z);
    const saved_layer& s = saved[static_cast<size_t>(z)];
    r.wire_width = s.width, r.half_width = s.half_width, r.clearance = s.clearance;
  }
  return maze.probe_count > before ? 1 : 0;
}
