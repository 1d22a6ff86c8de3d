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

// A component's length-ruled from-to connections on a net: flag 1 when it
// stands at an end of one; the components at the far ends of its first two
// (-1 while such a component is not placed), each connection's limit in
// grid cells (its maximum, else its minimum), and how many there are.  The
// connectivity target pulls a component hard towards its first partner.
struct plc_length_partners {
  int flag = 0;
  int partner[2] = {-1, -1};
  int length[2] = {0, 0};
  int count = 0;
};
plc_length_partners plc_fromto_length_partners(int net, int comp);

// The cost of a plain net priced as one chain: from the positioned pin
// nearest the grid's origin, each step joins the nearest pin not yet
// joined; the steps' weighted cell distances add up.  Pins count on placed
// components and on the component being priced; a power net costs nothing.
double plc_net_greedy_chain_cost(int net, int comp, int side);

void install_place_net_costs();
