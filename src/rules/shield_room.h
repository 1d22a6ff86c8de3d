// Room for shields: what the routing rules keep free around a shielded wire
// while it is routed, and the class-pair rules that ask for shields between
// the nets of two classes.
#pragma once

#include <cstdint>

struct net_typ;
struct rule_typ;
struct shape_typ;
struct wire_typ;

// Raises the clearances of a shielded inner wire's rule on a layer so that
// its shields fit (the shield width plus gap is added, against the shield
// net's own clearances).  The rule is first made blank when the copied flag
// is given and still clear.  Gives the largest wire clearance afterwards,
// or -1 when the wire keeps its rule.
int32_t inner_wire_rule_clearances(const wire_typ* wire, int layer, rule_typ* rule, bool* copied);

// Around the routing of a shielded connection: code 1 for a shield net from
// the wire's own rules, 2 from a class-pair rule (which reserves nothing).
void reserve_shield_room(const wire_typ* wire, int code);
void release_shield_room(const wire_typ* wire, int code);

// The first shield net that a class-pair rule of the wire's classes names
// for parallel, tandem or coax shielding.
bool class_pair_shield_net(const wire_typ* wire, net_typ** net);
// Whether the classes of the two shapes' nets ask for shields of that type
// (2 parallel, 3 tandem; coax answers both) between them.
bool class_pair_shield_wanted(const shape_typ* a, const shape_typ* b, int type);
// Whether a wire faces, over at least the shield minimum length, a
// neighbour that a class-pair rule asks to be shielded from; the wire
// status counts take such a wire as still needing work.
bool class_pair_shield_needed(const wire_typ* wire);
// Whether a routed wire without shields still waits for the shield a
// class-pair rule asks of it: the wire status counts take it as in trouble.
bool wire_waits_for_class_pair_shield(const wire_typ* wire);
