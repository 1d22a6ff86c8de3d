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

// T after one cooling step of the mode (1, 2 or any other).
double dlpdpCoolTemperature(double t, int mode);
// 1 to accept a cost change at the temperature, else 0.
int dlpdpAcceptTest(long long delta, double t);
