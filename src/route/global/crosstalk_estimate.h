// The crosstalk estimate of global routes: from the global routes alone,
// how much a connection couples with the routes of other nets.  Runs of
// cells where aggressors' segments lie in or beside the victim's cells
// become noise through the coupling rules' curves.
//
// States: 1 nothing to do; 2 too many aggressors, or a per-layer run limit
// applies (the limits then widen the connection's clearances); 3 the noise
// or the coupling ratio is too high (the aggressors' cells are marked while
// the connection is searched again).
#pragma once

#include <cstdint>
#include <vector>

struct gnet_typ;
struct gwire_typ;
struct link_typ;
struct net_typ;
struct segment_rule_entry;

namespace xtalk_state {
constexpr int kNone = 0;  // no coupling-ratio rule in force (nets only)
constexpr int kQuiet = 1;
constexpr int kLimited = 2;
constexpr int kNoisy = 3;
}  // namespace xtalk_state

// The curve of a coupling rule: (value, run length, gap) points in order.
struct curve_point {
  double value = 0.0;
  int32_t length = 0;
  int32_t gap = 0;
};
std::vector<curve_point> curve_of(const segment_rule_entry* rule);

// The noise of a run of that many cells at that spacing with the layer
// pair's coefficient x; -1 for a run below one cell, 0 when no point fits.
// Outside noise mode 2 a point without a positive value gives x itself.
double noise_from_curve(int run_cells, int32_t spacing, double x, const std::vector<curve_point>& curve, int mode,
                        int32_t tile, bool stairstep);

// The most aggressors a connection may have among n global nets before it
// counts as limited: 5% of n, kept within 100 and 2,000.
int aggressor_cap(int gnet_count);

// The per-layer run limits the last estimate found (-1 none), by layer.
const std::vector<int32_t>& crosstalk_run_limits();

// The state of one connection; with state 3 the aggressors (global nets)
// are left in *aggressors for the caller to mark and release.  The two sums
// gather the noise while accumulating.
int crosstalk_estimate(gwire_typ* wire, int state, link_typ** aggressors, double* self_sum, double* coupled_sum,
                       bool accumulate);
// The state of a net from its coupling-capacitance ratio: 0 without a
// ratio rule in noise mode 2 (or in any other mode), else 1 or 3.
int gnet_crosstalk_state(gnet_typ* net);

gnet_typ* gnet_of_net(const net_typ* net);
// The wire capacitance of the net's global routes, by the layers' area and
// side-wall coefficients.
double net_wire_capacitance(const gnet_typ* net);
