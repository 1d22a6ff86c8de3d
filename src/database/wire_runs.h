// Runs and super wires.  A run is a chain of wires that continue one another
// through terminals that are not pins; a super wire is the guide that stands
// for a whole run between the pins at its ends, with the run as its path.
// Routers, checks and reports reason pin to pin through super wires.
#pragma once

#include <cstdint>

struct guide_typ;
struct net_typ;
struct rule_typ;
struct term_typ;
struct wire_typ;

// The run-end mark of a terminal's flag byte: the ends of the last run collected.
constexpr uint8_t kTermRunEnd = 1u << 4;
// The branch-walk mark of a terminal's kind word.
constexpr uint32_t kTermBranchWalk = 1u << 27;
// Net flag bit 14: the net was broken up as a daisy chain.
constexpr uint32_t kNetDaisy = 1u << 14;
// Second net flag bit 25: the net's topology is switched off.
constexpr uint32_t kNetTopologyOff = 1u << 25;

// The run link every wire holds after build_super: not a wire; runs are
// collected again before they are walked.
wire_typ* stale_run_marker();

// A terminal of node kind METAL, PIN or SMD, or a virtual-pin member.
bool term_is_pin_like(const term_typ* t);
// A pin-like terminal, or a plane-connected VIA of a power net: runs end there.
bool term_is_run_stop(const term_typ* t);

// Collects the run through the wire (head first, chained through run_link).
// Modes 0 and 1 also stop where clean-up would not join two wires; mode 2
// follows branches in nets with a topology.
wire_typ* collect_wire_run(wire_typ* wire, int mode);
// The same across branching terminals, taking the branch with the shortest
// way to the next stop; the run's ends through the holders.
wire_typ* collect_branching_run(wire_typ* wire, term_typ** end_a, term_typ** end_b);
bool pick_branch(term_typ* t, wire_typ* arriving, wire_typ** best_wire, int64_t* best_length);
// collect_wire_run, oriented; the head takes the guide-wire mark when any wire has it.
wire_typ* collect_wire_run_marked(wire_typ* wire, int mode);
// The two run-end terminals of the run.
void count_super_terms(wire_typ* run, term_typ** a, term_typ** b);

// Rebuilds the super wires of the net (nothing while they are valid).
void build_super(net_typ* net);
void mark_fix_super(net_typ* net, bool pair);
void super_wires_for_pairs(net_typ* net);
void super_build_super(guide_typ* guide, term_typ* from, term_typ* to);
bool move_guide_to_far_pins(guide_typ* guide, int* counter);
bool move_ends_to_far_pins(term_typ** a, term_typ** b, int* counter);
term_typ* nearest_pin_through_wiring(term_typ* t, term_typ* other, term_typ* target, int stamp);
term_typ* find_best_far_pin(term_typ* t, term_typ* other, bool one_guide);
term_typ* best_pin_along_wires(term_typ* t, term_typ* excluded, bool nearest);
int count_guides_to_pins(term_typ* t);
bool net_topology_active(const net_typ* net);
void net_finish_guides(net_typ* net);
void drop_pending_guides(net_typ* net);
wire_typ* guide_representative_wire(guide_typ* guide);
void make_guide_from_run(guide_typ* record, wire_typ* first);
void check_guide_structure();
