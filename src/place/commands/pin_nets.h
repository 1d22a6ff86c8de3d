// Taking pins off their nets: which pins may leave (fixed nets, fixed or
// protected wires), the wiring the move invalidates, and the "forget pins"
// command.  The changes are recorded for undo.
#pragma once

#include <string>
#include <vector>

struct net_typ;
struct term_typ;
struct wire_typ;

// Whether a fixed or protected wire holds the pin (pinHasFixWire when
// reporting).
bool plc_pin_has_fixed_wire(term_typ* pin, bool report);
// Whether the pin may leave its net for the target (none: for no net).
bool plc_pin_may_leave_net(term_typ* pin, const net_typ* target, bool report);
// The pins of the list that may leave their nets for the target, each
// once; the others are reported when asked.
std::vector<term_typ*> plc_keep_movable_pins(const std::vector<term_typ*>& pins, const net_typ* target, bool report);
// Takes every pin of the list that may leave its net off it: its routed
// wires and their runs go, then its connections; each move is reported
// (pinRemovedFrNet) when asked, and the nets left are broken into
// connections again when rebuild is set.
void remove_pins_from_net(const std::vector<term_typ*>& pins, bool rebuild, bool report);
// The pins "forget pins" names after its kind: pin references
// ("component-pin", each one that names nothing reported) and the word
// "selected" for the selected pins, up to the end of the command; only
// pins on a net.
std::vector<term_typ*> plc_read_forget_pins();
// Puts every pin of the list that may move on the net: what joined it to
// its old net goes, each move is reported (pinSwitchNet, pinAddtoNet) with
// check set, and with rebuild the nets are broken into connections again.
void add_pin_to_net(const std::vector<term_typ*>& pins, net_typ* net, bool rebuild, bool check);
// The pins the references name ("component-pin", each one that names
// nothing reported) go on the net.  0.
int plc_add_pins_by_name(net_typ* net, const std::vector<std::string>& names);
// A session's record of what changed on a net against its design: the
// added pins move onto it from wherever they are, the deleted ones leave
// it; quietly, as the reading of a file does, and the nets are broken into
// connections by the load that follows.
void plc_apply_session_pin_changes(net_typ* net, const std::vector<std::string>& added,
                                   const std::vector<std::string>& deleted);

struct pin_pair_request;
// A net entry's pin pair: refused with the reason reported (the request's
// lists cleared) when the net is paired, a power net or wired, when the
// between pins are not the net's or not joined, when a pin of the pair has
// a net or the two are not of one component, gate and sub-gate.  0 when it
// may be performed.
int plc_check_pin_pair(net_typ* net, pin_pair_request* request);
// Performs it: with two between pins everything on the second one's side
// of their connection goes to the new net (the named one, or a made-up
// "user_net<n>") with the pair's second pin, and the net takes the first
// pin.  0, or 1 with the net as it was.
int plc_insert_pin_pair(net_typ* net, pin_pair_request* request);
// Both, as a definition or a session asks; 0 or 1.  While a design is
// loaded the pair waits for plc_add_waiting_pin_pairs.
int plc_add_pin_pair(net_typ* net, pin_pair_request* request);
// The pairs a session read asked for, once the load has made the design's
// connections; a refused one is reported and the load goes on.
void plc_add_waiting_pin_pairs();
// The net "user_net<n>", n one more than the highest such net has.
net_typ* plc_new_user_net();
