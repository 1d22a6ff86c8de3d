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

void install_place_net_costs();
