// The differential-pair checks that follow a whole-design check: uncoupled
// lengths against the pair rules (per from-to, per net, per pair group) and
// the phase tolerance at the net and from-to levels.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct dp_group_typ;
struct fromto_group_typ;
struct guide_typ;
struct measure_state;
struct net_typ;
struct term_typ;

// The coupling of a pair between two ordered pins, stored on the wires'
// coupling records (the last argument asks for the phase codes as well).
// It belongs to the device-level placement tools, a floor above, which
// register it; unset, no coupling is computed and nothing measures as
// uncoupled.
using pair_coupling_fn = void (*)(measure_state& state, term_typ* a, term_typ* b, int check_phase);
void set_pair_coupling_hook(pair_coupling_fn fn);

// Re-evaluates every pair; the number of violations found.
int post_check_net_pass();

// The pair data of the net's wires emptied, and computed again for a paired net.
void reset_net_pair_data(net_typ* net);
void prepare_net_pairs(net_typ* net);
// The uncoupled length of the guide's path (0 with the diffpair check off).
// The from-to check's own measure also clears the marks of the path's
// paired wires, which it then judges afresh.
int32_t fromto_uncoupled_length(guide_typ* guide);
// The same length, the marks left as they stand: the group checks and the
// violation lines measure members that the from-to and net checks may have
// marked already.
int32_t measured_uncoupled_length(guide_typ* guide);
// Each returns the number of violations; with a stream the lines are written.
int check_fromto_uncoupled(FILE* file, guide_typ* guide, int32_t total);
int check_net_uncoupled(FILE* file, net_typ* net, int32_t total);
int check_net_pairs(FILE* file, net_typ* net);
// A group that a group pair rule of its name can limit: a named pair group
// (the connections of its member nets) or a group of from-tos (its member
// from-tos, in the group's member order).
struct uncoupled_limit_group {
  const char* name = nullptr;
  std::vector<guide_typ*> fromtos;
};
uncoupled_limit_group limit_group_of(const dp_group_typ* group);
uncoupled_limit_group limit_group_of(const fromto_group_typ* group);
// The groups whose group rule limits the uncoupled length of the group's
// connections, in total or one by one.
int check_group_uncoupled(FILE* file);
int check_group_total(FILE* file, const uncoupled_limit_group& group, int32_t maximum, int32_t total);
int check_net_phase(FILE* file, net_typ* net);
int check_fromto_phase(FILE* file, net_typ* net);
void mark_phase_wires();

// The whole-design passes: uncoupled lengths, and phase (which marks the wires).
int uncoupled_length_pass();
int phase_pass();
// The phase violations counted since the last post_check_net_pass.
int phase_violation_total();
