// Whether a via is still needed: one whose wires all run on one layer and
// that nothing else pins down becomes a plain junction point on that layer
// ("unvia").  check_via_usage itself and the edit mode it heeds are declared
// with the net-level tidying in net_wiring.h, where the database reaches them.
#pragma once

struct net_typ;
struct term_typ;

// The "fanout" (or "pin_escape") attribute the via was read with.
bool via_has_fanout_attribute(const term_typ* via);

// check_via_usage for every via of the net in terminal order; power nets
// and skipped nets are left alone.  With open_passed, connections still
// open at a via (no layer yet) do not keep it: two or more wires of one
// layer make it a junction point, which the open connection then ends on.
void check_net_via_usage(net_typ* net, int strictness, bool open_passed = false);
// The escape vias of the net (fanout attribute) whose routing left them
// joined on one layer only, every wire at them routed on that layer, are
// escapes no longer: each becomes a junction point on that layer unless
// something else keeps it.  Vias of nets with plane layers, and those a
// pour carries on to another layer, stay.  With routing_done (the
// command's passes are over) connections still open at such a via do not
// keep it: they end on the junction point instead.  Returns how many went.
int release_escape_vias_on_one_layer(net_typ* net, bool routing_done = false);
// The same for every net: the "unvia" command.
void check_all_via_usage(int strictness);
