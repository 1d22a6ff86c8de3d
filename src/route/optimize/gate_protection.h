// Protection of transistor gates in IC mode, under the test-point rules of
// mode diode and tie: a gate with no way for its charge to drain through
// its wiring to diffusion gets a diode (a new diffusion contact routed from
// its wiring), and a diffusion pin of a power net with no well tie within
// the "max_gate_tie_distance" setting gets one (a contact joining the net's
// stripes to the well).
#pragma once

#include <cstdint>
#include <functional>

struct net_typ;
struct term_typ;

// What the insertion in progress makes: read by the via insertion.
namespace gate_protection_kind {
constexpr int kNone = 0, kDiode = 1, kTie = 2;
}
int gate_protection_in_progress();

// The function (n or p diffusion) of the terminal's first layer when that
// is a diffusion layer, else of its last layer when that is one; 0 else.
int terminal_diffusion_kind(const term_typ* t);
// Its first layer is diffusion and its last metal or local interconnect,
// or the other way about.
bool joins_diffusion_to_conductor(const term_typ* t);
// A terminal of a component on a diffusion or local-interconnect layer.
bool is_diffusion_terminal(const term_typ* t);
// Whether the terminal's routed wiring on the testing layers reaches a
// discharge element: a diode contact or a pin on diffusion.
bool has_discharge_path(term_typ* t);
// Whether a terminal of the net with the well-tie mark stands within the
// radius of the terminal.
bool tie_within_radius(const term_typ* t, int32_t radius);

// The terminals that lack their protection, net by net: kind 0 the gates
// without a discharge path (nets whose rule asks for diodes), kind 1 the
// diffusion terminals of power nets without a tie within the setting's
// radius.  The number visited.
int for_each_unprotected_terminal(int kind, const std::function<void(net_typ*, term_typ*)>& visit);

// One net, under the insertion state its rule's mode gives: 1 when a diode
// or tie was inserted, 0 otherwise.
int insert_gate_protection(net_typ* net);
int insert_gate_protection_net(net_typ* net);
// After a route pass in IC mode: every finished (or selected) net whose rule
// asks for insertion.
void insert_gate_protection_pass();
// "add_welltie" {(net name ...)} {(gate_radius n)}: well ties for the nets
// named.  0 when the words were read.
int add_welltie_command();
// The "delete diode" and "delete tie" words: the marks of the unfixed
// terminals go, with the stubs that served only them.  The number unmarked.
int delete_diodes_or_ties(bool ties);
// Highlights: kind 0 the diodes, 1 the well ties, 2 the gates without a
// discharge path, 3 the diffusion terminals without a tie in the radius.
// The number highlighted.
int highlight_gate_protection(int kind);
// Registers the listing of unprotected terminals with the diode and tie
// reports.
void install_gate_protection_hooks();
