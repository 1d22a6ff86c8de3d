// The shield rule values of one wire on one layer, the shield type a wire
// asks for, which nets may carry shields, and small questions about a
// wire's shield list.
#pragma once

#include <cstdint>

struct net_typ;
struct rule_typ;
struct shape_typ;
struct wire_typ;

// Each resolved from the design rule, the layer's rule, then the class,
// net, from-to and wire rules (each with its per-layer entry when the
// design uses them at that level); later levels win.
int32_t shield_min_separation_of_wire(const wire_typ* wire, int layer);
int32_t shield_min_length_of_wire(const wire_typ* wire, int layer);
int32_t shield_tie_down_interval_of_wire(const wire_typ* wire, int layer);
int tandem_shield_depth_of_wire(const wire_typ* wire, int layer);
int32_t tandem_shield_overhang_of_wire(const wire_typ* wire, int layer);

// 1 off, 2 parallel, 3 tandem, 4 coax; 1 for loops, stubs and power nets.
int shield_type_of_wire(const wire_typ* wire);
// The rule that gave that type, or none.
const rule_typ* shield_rule_of_wire(const wire_typ* wire);
// The design rule's defer_shield (1 off, 2 on) when asked, else 1.
int deferred_shielding_state(bool consult_rule);
// Sets the design rule's defer_shield field (1 off, 2 on).
void set_deferred_shielding_state(int state);
// The design rule's shield_loop field of a layer (1 open, 2 closed, 0 unset).
int shield_loop_state(int layer);

// The table of nets that may serve as shield nets: a power net, or a net
// with a pin; a net without pins carries no shield.
void clear_shield_net_validity();
void note_shield_net(net_typ* net);
bool is_valid_shield_net(net_typ* net);

bool is_loop_with_shields(const wire_typ* wire);
bool is_inner_with_shields(const wire_typ* wire);
bool is_stub_with_shields(const wire_typ* wire);
// True unless the wire is an inner wire with shields of its own.
bool has_no_real_shields(const wire_typ* wire);
// The summed length of a chain of path shapes (diagonals by their true
// length); the strict form gives 0 when the chain does not start with a path.
double shield_chain_length(const shape_typ* chain);
double shield_path_chain_length(const shape_typ* chain);
