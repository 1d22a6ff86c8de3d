// Detailed placement by simulated annealing over a legal row placement:
// components move to other places of the rows that take them or trade
// places, each trial legalised by packing the rows it touched, accepted by
// the Metropolis test under a cooling schedule, the best placement kept.
#pragma once

#include <vector>

#include "ic/devplace/place_model.h"

// rows: the components of each segment, as legalisation left them; they
// are kept up to date.  local: the local annealing, whose moves reach less
// far.  0.
int dlp_anneal_rows(dlp_design& d, std::vector<std::vector<int>>& rows, bool local);

// The tune-up: a local annealing of moves (and turns, unless no_rotation
// or the orientations are fixed) that starts cool and stops early, the
// quick rejection off for its duration.  rows as above.  0.
int runFinalTuneUp(dlp_design& d, std::vector<std::vector<int>>& rows, bool no_rotation);

// Quenching: sweeps the placement in row order and, around each
// component, tries every order of windows of three or four neighbours,
// keeping a change only when the rows stay legal and the wire length falls
// below the best.  rows as for the annealing, kept up to date.  0, or 2
// when the user stopped the pass.
int dlp_quench_rows(dlp_design& d, std::vector<std::vector<int>>& rows);

// T after one cooling step of the mode (1, 2 or any other).
double dlpdpCoolTemperature(double t, int mode);
// 1 to accept a cost change at the temperature, else 0.
int dlpdpAcceptTest(long long delta, double t);
