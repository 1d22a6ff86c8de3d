// Net breakup: turns a net's terminals into the two-terminal connections
// (unrouted wires) that the routers route.  What already joins the net is
// kept; the islands that remain are joined in the order the net's rules ask
// for: a starburst tree grown by nearest terminal (the default), daisy chains
// (daisy.h) or, on power nets, anchors to the planes (power.h).
#pragma once

#include <cstdint>

struct net_typ;
struct term_typ;
struct wire_typ;

// Net flag bits of the breakup (first flag word).
namespace breakup_flags {
constexpr uint32_t kComponentOrderMade = 1u << 3;
constexpr uint32_t kMidDrivenBuilt = 1u << 12;
constexpr uint32_t kBalancedBuilt = 1u << 13;
constexpr uint32_t kDaisyBuilt = 1u << 14;
constexpr uint32_t kStarburstBuilt = 1u << 15;
constexpr uint32_t kBuiltOrderMask = 0xFu << 12;
constexpr uint32_t kBrokenUp = 1u << 16;
// Nets that keep their loops whatever their rules say.
constexpr uint32_t kKeepLoops1 = 1u << 23;
constexpr uint32_t kKeepLoops2 = 1u << 24;
// Second flag word: the net changed since the last rebuild.
constexpr uint32_t kChangedNet = 1u << 18;
}  // namespace breakup_flags

// Terminal bits the breakup reads.
namespace breakup_term {
// Second flag word: left out of the starburst tree; left without a power anchor.
// The word is shared with the marks of term_flags2 (the rules' via
// permission among them): these bits stay clear of those.
constexpr uint32_t kTreeExcluded = 1u << 30;
constexpr uint32_t kAnchorExcluded = 1u << 1;
// Second flag word: the terminal reaches a plane layer.  Bit 26 of the word
// marks the copper of a wire: a wire's terminal is not on a plane for that.
constexpr uint32_t kReachesPlane = 1u << 4;
// The first of the two bytes kept by other subsystems: left out of the
// grouping of daisy chains and of the bus linking.
constexpr uint8_t kGroupExcluded = 1u << 0;
}  // namespace breakup_term

// Wire bits the breakup writes: kind word bit 20 on a connection that fixed
// wiring already realises.
constexpr uint32_t kWireRealisedByFixed = 1u << 20;

// The largest 32-bit value, the unit of the breakup's penalties.
constexpr int64_t kBreakupPenalty = 2147483647;

// Connections made since the count was last reset (reported by the rebuild
// of all nets), and redundant connections found by the last continuity check.
extern int breakup_connections_made;
extern int redundant_connection_count;
// The large-net method's totals (trace output only).
extern int64_t big_net_length_total;
extern int big_net_wire_total;

// Nets of this many terminals or more take the large-net method.
constexpr int kLargeNetTerms = 500;

// Breaks the net up; 1 (or the chain result of a daisy net), 0 when nothing
// was done.  keep_same_order keeps the present connections when the net is
// already broken up in the same order.
int breakup_net(net_typ* net, int set_order, bool keep_same_order);
// Told of every signal net that a breakup gave new connections: global
// routing, which fills it in at start-up, gives them corridors.
void set_net_connections_remade_hook(void (*hook)(net_typ* net));
// A connection that a breakup of its net drops and makes anew: neither
// routed, fixed, a guide nor a must-join joint.
bool breakup_remakes_wire(const wire_typ* wire);
// Clears the broken-up mark of every net.
void clear_net_marks();
// The starburst breakup.
void breakup_tree_net(net_typ* net, bool keep_same_order);
// Join the islands that remain.
void fix_islands(net_typ* net, int count);
void big_fix_islands(net_typ* net, int count);
void prim_big_fix_terms(net_typ* net, int count);
void old_big_fix_islands(net_typ* net, int count);

// Keeps the connections of a net already broken up in its order: prunes the
// retired wires and counts the open ones.
int keep_net_connections(net_typ* net);
// Makes a connection of the breakup between a and b: a zero-length stub when
// both lie at one point with overlapping layers (for a step of the starburst
// tree also only when their shapes meet), else counted unless fixed; a tree
// step that fixed wiring already realises is marked protected instead.  The
// connection of a selected net is marked selected; with reset_state its
// state becomes FRESH.
wire_typ* breakup_connect(net_typ* net, term_typ* a, term_typ* b, bool tree_step, bool reset_state);
// Two terminals' layer ranges share a layer.
bool layer_ranges_overlap(const term_typ* a, const term_typ* b);
