// Moving components by an offset with the wiring at their pins: the
// routed wires that end on a moved pin go along, so that the connections
// stay routed where the components land.
#pragma once

#include <cstdint>
#include <vector>

struct place_typ;
struct term_typ;

// The move-wires mode of interactive placement: how the wires at moved
// pins follow (0 they stay, 1 extend, 2 extend only, 3 reconnect).
namespace irt_move_wires_mode {
constexpr int kOff = 0;
constexpr int kExtend = 1;
constexpr int kExtendOnly = 2;
constexpr int kReconnect = 3;
}  // namespace irt_move_wires_mode

// The move-wires setting from its word ("off", "extend", "extend_only" or
// "reconnect"), stored undoably: the mode set, or -1 for any other word
// (the setting then stays).
int irt_set_move_wires(const char* word);

// Whether some pin of the components holds a routed wire that may follow
// it: one with shapes that is neither fixed nor protected.
bool irt_components_carry_wiring(const std::vector<place_typ*>& components);

// Moves the components and the IO ports by (dx, dy) with their wiring, as
// the mode says, under one checkpoint.  A wire whose both ends move goes
// along whole; any other is stretched at its moved end (its end piece
// lengthened when it runs along the move, else a jog from where it ended
// to where the pin now stands); in extend-only mode an end piece that does
// not run along the move is cut loose instead, a connection joining it to
// the pin.  A fixed or protected wire never moves: it is cut loose at each
// moved pin the same way.  In reconnect mode the wiring under the
// components goes with them: a via or junction point inside their outline
// that a moved pin's wire leads to, directly or through other such
// terminals (none fixed, all their wires free to follow), moves by the
// offset with the wires between them, and the wires that leave the
// outline are stretched at the last terminal that moved; a wire from a pin
// that leaves the outline itself is trimmed there (its pieces inside go
// along, the crossing piece is stretched where it enters).  In extend and
// extend-only mode, a move whose stretched wiring is refused is tried
// again with the runs from the pins through junction points to the vias
// they lead to dragged along: those vias move by the offset with the runs,
// and their other wires are stretched at the via.
// With interactive checking on, a moved wire in conflict refuses
// the move.  0 on success; -1 for a zero offset; 1 when the placement
// check, a port or a wire refuses it, everything then as it was.
int irt_move_with_wiring(const std::vector<place_typ*>& components, const std::vector<term_typ*>& ports, int32_t dx,
                         int32_t dy, int mode);

struct net_typ;

// Re-derives the net's connections after its pins moved, around the
// routed copper it keeps: the connections go and the net is broken up
// again (set_order and keep_same_order as the breakup takes them), inside
// one checkpoint that undo steps back through exactly.  A kept wire whose
// two end terminals are selected is selected with them.  A special net is
// left alone (0); else the breakup's result.
int net_breakup(net_typ* net, int set_order, bool keep_same_order);
