// The escapes a pin already has: which connection of the pin the fanout
// escapes, whether the escape it has (from an earlier pass or from the
// design file) is still good enough, and the rip-up of one that is not, so
// that it can be made again.
#pragma once

#include <cstdint>

#include "route/fanout/escape_window.h"

struct term_typ;
struct wire_typ;

// A connection the fanout may work on: live, unrouted or a fanout wire,
// neither it nor its net fixed, and inside one fence area.
bool is_routable_connection(const wire_typ* wire);

// The fanout-via mark of a via: the pin's escape ends there.  It is the
// attribute the wires writer writes and the clean-up keeps such vias by.
bool is_fanout_via(const term_typ* via);
void set_fanout_via(term_typ* via, bool on);

// The refresh of the fanout marks after a routing pass: an escape via the
// routing left joined on one layer only leaves nothing to escape to, and
// becomes a junction point on that layer (release_escape_vias_on_one_layer).
// Returns how many vias went.
int refresh_fanout_marks();
// Once a routing command's passes are over, an escape whose connections the
// routing left open leads nowhere: its via would stand in the written files
// joined on one layer only.  An escape wire that is its via's only copper
// is ripped back to its pad (the open connections start there again); an
// escape via whose routed wires all lie on one layer becomes a junction
// point that the open connections end on.  Vias that a plane or a pour of
// their net carries on stay, and so do those with a connection the command
// did not route (chosen: whether the command's passes worked on it).
// Returns how many escapes went.
int give_up_unrouted_escapes(bool (*chosen)(const wire_typ* connection));

// The pin's zero-length wire (both ends the pin, a PIN or SMD terminal).
wire_typ* pin_stub_wire(const term_typ* pin);

// The stub-length limit of a pin with more than one connection, one of
// which carries one; -1 when none.
int32_t pin_length_limit(term_typ* pin);
// More than one routed routable connection, or one no longer (weighted)
// than the limit.
bool has_short_escape(term_typ* pin, int32_t limit);
// Whether b is near enough to a to share its escape (share_len: the rule's
// share length, 0 or less none).
bool pins_within_share(const term_typ* a, const term_typ* b, int32_t share_len);
// A routed connection leaves the terminal by a side its exit mask forbids.
bool side_exit_error(term_typ* terminal);

// The layers an escape of the pin must reach under the rule's depth and
// to-layers, no deeper than the terminals it may share lie (targets).
target_layer_range escape_target_range(const term_typ* pin, layer_span targets);
// The layers of the via that takes the pin there (low..high, the pin's own
// layers included).
void escape_target_layers(const term_typ* pin, int* low, int* high, layer_span targets = layer_span{});
// The end of the pin's escape: the pin itself or a fanout via reached
// through its routed and fanout wires (need_depth: one that reaches the
// target layers); none when there is no such terminal.
term_typ* find_fanout_via(term_typ* pin, bool need_depth);
// The pin's escape stops short of the target layers.
bool escape_short_of_depth(term_typ* pin);
// A wire between the pin and its fanout via has conflicts or crosses a
// penalty box.
bool escape_violates(term_typ* pin);

bool connection_needs_escape(term_typ* pin, wire_typ* connection, bool check_existing);
bool escape_wire_bad(term_typ* pin, wire_typ* wire, bool check);
// The connection of the pin to escape, or none (only: restrict the choice
// to that connection; pin_types: the rule's pin kinds for the paired and
// region filters).
wire_typ* pick_fanout_connection(term_typ* pin, bool check_existing, const wire_typ* only, uint8_t pin_types);
bool needs_new_escape(term_typ* pin, bool check_existing, const wire_typ* only, uint8_t pin_types);

// Rips up the pin's escape tree when a wire of it is bad (mode 2: always):
// its routed wires lose their shapes and its fanout vias go, the
// connections that ended at a via handed back to the pin.  True when
// anything was ripped.
bool rip_pin_escape(term_typ* pin, int mode);
// Rips up a power pin's escape tree when a wire of it is bad (check: the
// routed wires are judged too) and nothing of it is set aside: its wires go,
// so do its fanout vias that keep no other wiring, and every pad of it left
// without a supply gets its zero-length wire back.  The pin's zero-length
// wire, from which a new escape starts; none when the pin keeps its escape.
wire_typ* rip_power_escape(term_typ* pin, bool check);
// Takes back one routed fanout wire of a power pin that a check finds bad:
// when the pin's side of it reaches no supply and the far side does (or
// the pin is an unused one) the wire becomes the pin's zero-length wire
// again and what its far end leaves dangling goes; when both sides reach
// one the wire only closes a loop and goes.  True when it was taken back.
bool rip_power_fanout(term_typ* pin, wire_typ* wire, bool check);
// Cleans up after an escape taken back at the terminal (a fanout via or
// junction point): one left without wiring goes; one held by a single
// wire, neither a supply nor on the unused-pins net, goes with it and the
// walk goes on at the wire's far end (make_stubs: a pad reached there, and
// the pads beyond, are held by zero-length wires again).
void remove_dangling_escape(term_typ* term, bool make_stubs);
// The zero-length wire that holds the pad on its net (the one it has, else
// a new one).
wire_typ* add_pad_stub(term_typ* pad);
// Walking the live wiring from the terminal, the first surface-mount pad
// without a zero-length wire gets one; that pad, or none.
term_typ* restore_pad_stub(term_typ* term);
