// The placement model's net costs that the engine's cost kernels add for
// nets of their own kinds; the model registers them into the engine's cost
// hooks (plc_model_costs) at start-up.
#pragma once

// The cost of a discrete on a net of a differential pair: every connection
// of the net whose two ends are positioned (on a placed component, or on the
// component being priced) adds 30 times its grid distance: a pair's lines
// are to stay short and alike, so its discretes weigh far more than those
// of a plain net.  Power nets and nets beyond the engine's pin limits cost
// nothing.
double plc_pair_net_cost(int net, int comp, int side);

// The cost of a net the high-speed set-up weighted: its length windows.
// A from-to connection prices its own window; the net's own maximum adds
// the same steep price per cell beyond it, measured along the net's pin
// order.  An ordered net also leaves its ordered cost, with the weight's
// pull on its chain, in last_ordered_cost.  0 while every window holds, so
// the kernels pull the net's box together by its weight instead.  Leaves
// the cells the net may still grow by in *allowance (the whole grid when
// the net has no maximum).
double plc_weighted_net_cost(int net, int comp, int side, double* allowance);

void install_place_net_costs();
