// Min-cut partitioning of the fences of global placement: each leaf fence
// that holds movables is split by a straight line into two children, its
// movables going to the side the ratio-cut sweep over their solved
// positions gives them, so that the next solve spreads them further.
#pragma once

#include "ic/devplace/place_model.h"

// Splits every leaf fence that holds movables and may still be cut.  The
// number of fences split.
int dlp_mc_partition_level(dlp_design& d);
// The ratio-cut objective of sides of sizes a and b with cut cost c;
// 1.0e99 when a side is empty.
double dlp_mc_objective(double a, double b, double c);
