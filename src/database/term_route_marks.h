// Routing marks of terminals, kept in the terminal's routing word beside
// the fanout marks (bits 0-2): what the island numbering, the maze marking
// and pair routing read of a terminal.
#pragma once

#include <cstdint>

#include "database/power.h"
#include "database/term.h"

namespace term_route_bits {
// Not to be routed: passed over as a source, a target and a power source.
constexpr int32_t kNoRoute = 1 << 8;
// Never marked for the maze.
constexpr int32_t kSkipMarking = 1 << 9;
// Visited by pair routing (the end of a pair connection already searched).
constexpr int32_t kVisit = 1 << 10;
// Joined to a plane of its power net.
constexpr int32_t kPlaneConnection = 1 << 11;
// Stands for a pin (a pad, a virtual pin or a fanout via of one).
constexpr int32_t kPinFlag = 1 << 12;
// The two marks of the partner path of a pair connection.
constexpr int32_t kPartnerPath = 1 << 13;
constexpr int32_t kPartnerPathNext = 1 << 14;
// The role in the net's connection order (4 bits; below 2 may start a chain).
// Stand-in until the maze marking routes no worse for the real role: the
// role is the number of wires linked at the terminal (the link count the
// link-list builder keeps), but nothing writes these bits, so every
// terminal reads role 0.  Read as the link count, the marking refreshes
// the shape of each junction point with one wire from its widest wire
// before marking it, and that alone moved the corpus (route 25, clean 2)
// from 184 to 242 conflicts and 312 to 315 unrouted (StickHub 4/37 ->
// 8/79 unrouted/conflicts, eeg 34 -> 44, CM5_MINIMA_3 0/0 -> 1/2, bm01
// 4 -> 6; PiBook 3 -> 0, EUC-VESC 5 -> 3 unrouted); the other readers
// (stub walk, pair vias, automatic fanout, track loops, pin relinking)
// changed no board of that table (fanout first was not measured).  The
// resize itself is sound: counted at every check of DAC2020_bm01 (4 -> 6
// conflicts, the oracle agreeing, wire 6045 -> 6304 mm), no circle it
// sized was left on a terminal without wires or at another width than its
// widest wire's; the extra conflicts come from the routes the sized
// targets draw, not from shapes left behind.
constexpr int kOrderRoleShift = 16;
constexpr int32_t kOrderRoleMask = 15 << kOrderRoleShift;
}  // namespace term_route_bits

inline bool term_route_bit(const term_typ* t, int32_t bit) { return (t->route_word & bit) != 0; }
inline void set_term_route_bit(term_typ* t, int32_t bit, bool on) {
  t->route_word = on ? (t->route_word | bit) : (t->route_word & ~bit);
}
inline bool term_no_route(const term_typ* t) { return term_route_bit(t, term_route_bits::kNoRoute); }
inline bool term_pin_flag(const term_typ* t) { return term_route_bit(t, term_route_bits::kPinFlag); }
inline bool term_visited_by_pair(const term_typ* t) { return term_route_bit(t, term_route_bits::kVisit); }
inline int term_order_role(const term_typ* t) {
  return (t->route_word & term_route_bits::kOrderRoleMask) >> term_route_bits::kOrderRoleShift;
}
inline void set_term_order_role(term_typ* t, int role) {
  t->route_word = (t->route_word & ~term_route_bits::kOrderRoleMask) |
                  ((role & 15) << term_route_bits::kOrderRoleShift);
}
// A terminal of pin class: a real pin of a component or image.
inline bool term_pin_class(const term_typ* t) { return (t->ttype & term_type::kReal) != 0; }
// Joined to the power structure (set when the net's planes are examined).
inline bool term_power_source(const term_typ* t) { return (t->contact & power_contact::kPlaneConnected) != 0; }
// A member of a terminal stack (a strong or weak group of joined terminals).
inline bool term_in_stack(const term_typ* t) {
  return (t->kind_word & (term_kind::kWeakEnd | term_kind::kStrongEnd)) != 0;
}
// The price of marking a stack member (the stack cost); 2048 or more keeps
// it from being marked.
inline int term_stack_cost(const term_typ* t) { return t->markValue(); }
