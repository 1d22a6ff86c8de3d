/*
 * Judges popped probes once a search has grown large, by how far they lie from the corridor to
 * their goal and by what they cost. maze_trim_start clears and sizes the shared record maze_trim,
 * so it has to succeed before anything is tested. maze_prune then fills in the progress of the
 * probes already queued, maze_trim_offer adds later ones, and maze_trim_test gives the verdict.
 * Two weightings run side by side, index 0 favouring x and index 1 favouring y.
 */
#include "route/maze/maze_pruning.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "database/layers.h"
#include "database/units.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"

maze_trim_typ maze_trim;

namespace {

// Its own generator, never reseeded, so that pruning does not disturb the
// router's sequence.
randomizer& trim_random() {
  static randomizer r;
  return r;
}

// A probe not marked as source counts as target side here, neutral ones included.
int side_of(const probe_typ* p) { return p->isSource() ? 0 : 1; }

void goal_of(const probe_typ* p, int32_t* x, int32_t* y) {
  if (side_of(p) == 0) *x = maze.tgt_x, *y = maze.tgt_y;
  else *x = maze.src_x, *y = maze.src_y;
}

int32_t axis_gap(int32_t lo, int32_t hi, int32_t v) {
  if (v < lo) return lo - v;
  if (v > hi) return v - hi;
  return 0;
}

// With totals of 1000 by 500 and a box still 400 short in x and 100 in y, the gains are 600 and
// 400: weighting 0 gives 600 + 80 = 680, weighting 1 gives 400 + 120 = 520. Moving away from the
// goal makes a gain negative.
int32_t progress_of(const probe_typ* p, int w) {
  int32_t gx, gy;
  goal_of(p, &gx, &gy);
  const double rdx = axis_gap(p->xlo, p->xhi, gx), rdy = axis_gap(p->ylo, p->yhi, gy);
  const double dx = maze_trim.total_dx - rdx, dy = maze_trim.total_dy - rdy;
  return static_cast<int32_t>(w == 0 ? dx + 0.2 * dy : dy + 0.2 * dx);
}

// Sums the gaps in x and y, so touching or overlapping boxes give 0; 64 bits keep the differences
// from overflowing.
long long box_gap(const box_typ& a, const box_typ& b) {
  long long gx = 0, gy = 0;
  if (a.xhi < b.xlo) gx = static_cast<long long>(b.xlo) - a.xhi;
  else if (b.xhi < a.xlo) gx = static_cast<long long>(a.xlo) - b.xhi;
  if (a.yhi < b.ylo) gy = static_cast<long long>(b.ylo) - a.yhi;
  else if (b.yhi < a.ylo) gy = static_cast<long long>(a.ylo) - b.yhi;
  return gx + gy;
}

box_typ grown(box_typ b, int32_t by) {
  b.xlo -= by, b.ylo -= by, b.xhi += by, b.yhi += by;
  return b;
}

// The distance of the probe from the corridor that leads from the other
// side's best progress to the probe's goal.
int32_t corridor_distance(const probe_typ* p, int w) {
  const box_typ& B = maze_trim.progress_box[w][1 - side_of(p)];
  int32_t gx, gy;
  goal_of(p, &gx, &gy);
  // The corridor is an L. For weighting 0, a progress box (100,0)-(120,10) and a goal (500,300)
  // give a first leg (100,0)-(120,300) and a second leg (100,300)-(500,300); weighting 1 goes
  // along x first. Both legs are widened by a pseudo inch before measuring.
  box_typ leg1 = B;
  if (w == 0) leg1.ylo = std::min(leg1.ylo, gy), leg1.yhi = std::max(leg1.yhi, gy);
  else leg1.xlo = std::min(leg1.xlo, gx), leg1.xhi = std::max(leg1.xhi, gx);
  const long long d1 = box_gap(*p, grown(leg1, pseudo_inch));
  if (d1 == 0) return 0;
  box_typ leg2 = w == 0 ? box_typ{std::min(B.xlo, gx), gy, std::max(B.xlo, gx), gy}
                        : box_typ{gx, std::min(B.ylo, gy), gx, std::max(B.ylo, gy)};
  const long long d = std::min(d1, box_gap(*p, grown(leg2, pseudo_inch)));
  return static_cast<int32_t>(std::min<long long>(d, INT_MAX));
}

// Gives 0 when no layer of the probe speaks for it, 2 when it is kept and lies in the corridor,
// and 1 when it is kept outside. The loop runs on after a layer has kept the probe, because the
// best values of the remaining layers must still be updated.
int layer_test(probe_typ* p, int w) {
  maze_trim_typ& t = maze_trim;
  const int side = side_of(p);
  const int32_t pbd = corridor_distance(p, w);
  bool keep = false;
  for (int z = p->zlo; z <= p->zhi; ++z) {
    if (z < 1 || z >= static_cast<int>(t.best.size())) continue;
    int32_t& best = t.best[static_cast<size_t>(z)].dist[w][side];
    int32_t& best_cost = t.best[static_cast<size_t>(z)].cost[w][side];
    // Inside the corridor distances tie at 0, so there the cheaper probe takes over the record.
    if (best > pbd || (pbd == 0 && best_cost > p->cost)) best = pbd, best_cost = p->cost;
    if (keep) continue;
    // Until some probe on this layer has come within 70 percent of the whole distance, nothing is
    // dropped for it.
    if (best > t.near) {
      keep = true;
      continue;
    }
    // With total 10000, a distance of 1000 against a best of 500 is a lag of 0.05. At cost 40,
    // pace 0.8 and best cost 50 the ratio is 32 / 47.5, about 0.67, so the probe is kept.
    const double lag = static_cast<double>(pbd - best) / (t.total > 0 ? t.total : 1);
    ++t.tests;
    t.sum_lag += lag;
    const double denom = (1 - lag) * best_cost;
    const double ratio = denom != 0 ? p->cost * t.pace / denom : 0;
    t.sum_cost += ratio;
    if (lag < 0.1 && ratio < 1) {
      keep = true;
      ++t.kept_by[1];
      continue;
    }
    ++t.drop_by[1];
    // A laggard gets a random second chance, which is likelier the smaller its lag.
    if (0.3 * trim_random().next() > lag) {
      keep = true;
      ++t.kept_by[2];
    } else {
      ++t.drop_by[2];
      if (log_level >= 2) {
        rtrprb_print_probe("pruned", p);
        out_printf("bsd %d pbd %d bsc %d pbc %d bmc %d lagr %5.4f \n", t.progress[w][1 - side], pbd,
                   t.progress_cost[w][1 - side], p->cost, best_cost, lag);
      }
    }
  }
  if (!keep) return 0;
  return pbd == 0 ? 2 : 1;
}

}  // namespace

bool maze_trim_start() {
  maze_trim_typ& t = maze_trim;
  const int phase = route_attempt.phase;
  if ((phase != 1 && phase != 2) || route_attempt.global_path) return false;
  // Decided on the level itself: 1 - 0.01 x 80 falls just below 0.2 in
  // floating point and would shut out level 80.
  if (route_attempt.attack_level > 80) return false;
  // Level 30 gives a pace of 0.7. A lower pace shrinks the cost ratio in layer_test, so more
  // probes pass.
  const double pace = 1 - 0.01 * route_attempt.attack_level;
  // Capping both distances at half of INT_MAX lets their sum fit in 32 bits.
  const int32_t dx = static_cast<int32_t>(std::min<long long>(std::llabs(static_cast<long long>(maze.tgt_x) - maze.src_x), INT_MAX / 2));
  const int32_t dy = static_cast<int32_t>(std::min<long long>(std::llabs(static_cast<long long>(maze.tgt_y) - maze.src_y), INT_MAX / 2));
  if (dx + dy < pseudo_inch) return false;
  t = maze_trim_typ{};
  t.pace = pace;
  t.total_dx = dx, t.total_dy = dy, t.total = dx + dy;
  t.near = static_cast<int32_t>(0.7 * t.total);
  t.best.resize(static_cast<size_t>(std::max(design_layer_count, 0)) + 1);
  for (auto& b : t.best)
    for (int w = 0; w < 2; ++w)
      for (int s = 0; s < 2; ++s) b.dist[w][s] = INT_MAX, b.cost[w][s] = 0;
  for (int w = 0; w < 2; ++w) {
    // The end points stand in as progress boxes, so a corridor exists before any probe has been
    // offered.
    t.progress_box[w][0] = {maze.src_x, maze.src_y, maze.src_x, maze.src_y};
    t.progress_box[w][1] = {maze.tgt_x, maze.tgt_y, maze.tgt_x, maze.tgt_y};
  }
  return true;
}

// Drops nothing itself. It starts at cost 1 because rtrprb_add_probe refuses costs of 0 and below.
void maze_prune() {
  for (int side = 0; side < 2; ++side)
    for (int cost = 1; cost < kCostBuckets; ++cost)
      for (probe_typ* p = maze.head(side, cost); p; p = p->nextProbe())
        if (p->cost < kDeadCost) maze_trim_offer(p);
}

void maze_trim_offer(probe_typ* p) {
  maze_trim_typ& t = maze_trim;
  const int side = side_of(p);
  for (int w = 0; w < 2; ++w) {
    const int32_t progress = progress_of(p, w);
    // Progress starts at 0 and must be beaten strictly, so among equals the first probe offered
    // stays.
    if (progress > t.progress[w][side]) {
      t.progress[w][side] = progress;
      t.progress_box[w][side] = *p;
      t.progress_cost[w][side] = p->cost;
    }
  }
}

// The kinder weighting decides, but both tests run, since both update their own best values.
int maze_trim_test(probe_typ* p) { return std::max(layer_test(p, 0), layer_test(p, 1)); }

void maze_trim_print(int pops, int pbatgt) {
  const maze_trim_typ& t = maze_trim;
  const double lag = t.tests ? t.sum_lag / t.tests : 0.0;
  const double cost = t.tests ? t.sum_cost / t.tests : 0.0;
  out_printf("##ID %d: %d filtered; %d expanded; %d added; tgtcost %d pbatgt %d\n", route_attempt.attempt_number,
             maze_queue.filtered, pops, maze.probe_count, route_costs.cost_limit, pbatgt);
  const char* names[2] = {"kept_by", "drop_by"};
  const int32_t* rows[2] = {t.kept_by, t.drop_by};
  for (int r = 0; r < 2; ++r) {
    const int32_t* v = rows[r];
    out_printf("## %s 0= %d; 1= %d; 2= %d; 3= %d; 4= %d; 5= %d; 6= %d; 7= %d; 8= %d; avglagr %5.4f; avgcst %5.4f\n",
               names[r], v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], lag, cost);
  }
}
