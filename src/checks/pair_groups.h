// Net groups of differential pairs and bundles: making and dissolving
// them, their gaps and the wire-pair records of paired connections.
#pragma once

#include <cstdint>
#include <vector>

struct dp_group_typ;
struct dp_pair_typ;
struct guide_typ;
struct net_typ;

// Kinds of net groups.
constexpr int kNetPairGroup = 0;
constexpr int kWirePairGroup = 1;
constexpr int kBundleGroup = 2;

// The gap table of the pair readers: index 0 all layers, 1 .. the layer
// count each layer; -1 and not given until set.
struct pair_gap_table {
  std::vector<int32_t> gaps;
  std::vector<bool> given;
  void reset(int layers);
  bool any_layer_given() const;
};

// A new group of the kind with room for the members (registered when made).
dp_group_typ* dp_new_group(int member_count, const char* name, int kind);
// Detaches every member net and frees the group.
void dp_dissolve_group(dp_group_typ* group);
// Makes a pair of the nets (no name) or a bundle of them (a name) with the
// gaps; none on failure.  A net with fewer than two pair ends does not take
// part: its entry of the list is cleared.  A net already in a group refuses
// the whole group ("pairAlrdyDone" per such net, then "bundleWarning" for a
// named group, unless quiet).  With plan_now the paired connections are
// planned at once; a failed plan dissolves the group and breaks the listed
// nets up again as plain nets.
dp_group_typ* dp_make_groups(std::vector<net_typ*>& nets, const pair_gap_table& gaps, bool plan_now, bool quiet,
                             const char* name);
// Terminals that take part in pairing, in the net's terminal list.
int dp_count_pair_ends(const net_typ* net);
// Plans the paired connections of the group (mode 0 from scratch, mode 1
// only re-makes the wires of its planned pair guides); the number of
// paired connections, 0 on failure.
int dp_plan_group_connections(dp_group_typ* group, int mode, bool quiet);
// Net breakup of a member of a group: its group plans the paired
// connections of every member (keep_same_order: only their wires are made
// again); the number of connections, 0 when the net's own breakup must run.
int dp_pair_group_breakup(net_typ* net, bool keep_same_order);
// The gaps of the table into the group (its layer array made when a layer
// gap is given), and back.
void dp_group_take_gaps(dp_group_typ* group, const pair_gap_table& gaps);
void dp_group_gaps_to_table(const dp_group_typ* group, pair_gap_table* gaps);
// Forgets every group and every pair rule (a new design).
void dp_reset_groups();

// The groups and the pair rules as they are now, for undo: an undo
// makes the groups again with their members and gaps, in their order, and
// gives every pair rule its values back (rules made since go).  The
// wire-pair records of from-tos are not part of it.
class state_snapshot;
state_snapshot* capture_pair_groups();

// The wire-pair record of two from-tos with the gaps.
dp_pair_typ* dp_make_wire_pair(guide_typ* a, guide_typ* b, const pair_gap_table& gaps);
