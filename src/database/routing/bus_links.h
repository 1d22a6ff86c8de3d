// The connection services that run after a net's connections are rebuilt:
// the relinking of a net's terminals for bus routing and the refresh of its
// unrouted connections against the wiring that already realises them.
#pragma once

#include <vector>

#include <cstdint>

struct net_typ;
struct term_typ;
struct wire_typ;

// The path mark of a wire on the escape from a pin to the via or point that
// stands for it (set when the pin's connections move onto that terminal).
constexpr uint8_t kPseudoPathMark = 1u << 1;

// The terminal stands for the pin at the start of its escape.
bool pseudo_pin_flagged(const term_typ* t);

// Relinks the net's terminals: the connections of a via standing at the
// centre of an SMD pad it is tied to start at the pad; a pin whose escape
// wiring ends at a via or point hands its open connections to that terminal,
// which then stands for the pin; and every live unrouted connection that
// joins a terminal to itself is retired.
void bus_link_net_terms(net_typ* net);
// Marks the net's terminals (every net's) that no wiring can use: each of
// whose shapes is left out of the zones, or that have none.  A mark is never
// taken off here: a relink releases such a terminal's connections to its
// pin and stands no pin on it.
void mark_unusable_terminals(net_typ* net);
void mark_unusable_terminals_all();
// The via or point at the end of pin's escape, walking on from t through
// routed wiring (and touching points) no farther than two pseudo inches
// from the pin: the best scored terminal, the wires from t to it in *path,
// and its score.  None when the walk finds no terminal that may stand for
// the pin.  Meant for the walk of a relink, which keeps its marks.
term_typ* find_pseudo_pin_candidate(term_typ* t, std::vector<wire_typ*>* path, double* score, term_typ* pin);
// Whether candidate, reached from pin along first_wire, may not stand for
// it: a point touching the pin, a terminal on no routable layer, or one that
// joins the escape on and lies too far from a pin that is not a surface pad.
bool reject_pseudo_pin_candidate(term_typ* pin, term_typ* candidate, const wire_typ* first_wire);
// Moves every live, unrouted, unfixed connection ending at old_term to end
// at new_term (one between the two stays as it is); returns how many routed or
// fixed wires stay at old_term.  Within one relink a terminal hands its
// connections on once: a second call for it does nothing and returns 0.
int move_guide_old_new(term_typ* old_term, term_typ* new_term);
// For an SMD pad, the via at its very point that the first live wire of
// the pad joining two terminals at one point ends at; none otherwise.
term_typ* find_via_in_pad(const term_typ* smd);
// Every live wire of the net becomes FRESH; when some connection had been
// attempted, the hidden ones leave their guides' paths first.
void reset_net_connection_states(net_typ* net);
// The open connections of a net that stand for its guides are hidden
// (while the wiring is tied up, before the connections are refreshed); a
// power net's are left alone.
void hide_guided_connections(net_typ* net);
// refresh_net_connections for every net.
void refresh_all_net_connections();
// Every live wire of the net becomes HIDDEN (while its wiring is read).
void hide_net_connections(net_typ* net);
// Every live wire becomes FRESH; a guided unrouted connection whose two
// terminals are already joined by other wiring is retired and that wiring
// carries its guide.  Numbers the islands and returns their count; a power
// net is left alone (0).
int refresh_net_connections(net_typ* net);
// The first METAL, PIN, SMD or AREA terminal reached from t along the wire
// and on through the routed wiring of the vias and points it meets; none when
// the walk ends elsewhere.
term_typ* follow_wire_chain_to_pin(term_typ* t, wire_typ* wire);
// The connection between t and p: the first FRESH or ATTEMPTED wire among
// t's links (refreshed first when stale) that ends at p, routed or not;
// none when there is none.
wire_typ* find_conn_at_term(term_typ* t, const term_typ* p);
// Folds the pseudo pins of the net back into the pins they stand for: the
// open, unfixed connections of a via or point that stands for a pin start
// at the pin again (those of two that stand for one pin, at the first),
// and a terminal so emptied of routed and fixed wiring is deleted with the
// connection that joined it to its pin.  Any other open connection becomes
// FRESH.
void collapse_pseudo_pins(net_typ* net);
// Each test point a file named becomes a mark of the terminal under it, on
// the first layer or, probed from the back, the last: the point's side and
// its route or protect type go with the mark.  A point over no terminal, or
// over one of another net than the point names, is reported and dropped.
// The list of points read is empty afterwards.
void bind_test_points();
