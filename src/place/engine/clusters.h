// Connectivity clustering: each component is paired with the component it
// shares most nets with, pairs seed clusters, and the remaining components
// join the cluster they connect to best, up to a size limit.  A cluster is a
// placement group whose id is the cluster number.
#pragma once

#include <cstdint>
#include <vector>

struct plc_cluster_state {
  int cluster_count = 0;
  int pair_cluster_count = 0;
  int32_t net_visit = 0;
  bool seed_mode = false;
  int seed_component = -1;
  int seed_limit = 0;
  int cluster_net_mode = 0;  // 1: only nets of more than 5 pins count
  bool ic_accept = false;
  // The pair clusters of "form_cluster (type super)": a cluster that
  // reached the size limit takes no one more.
  bool super_mode = false;
};
extern plc_cluster_state plc_clusters;

// The best of the first `clusters` clusters for the component: its number
// when the component ties to it more strongly than to where it is now (0
// none), and the strength of that tie.  IC acceptance takes a weaker tie in
// IC mode; skip_full passes by clusters that reached the size limit.
int plc_best_cluster_for(int comp, int clusters, double threshold, bool ic_accept, bool skip_full,
                         double* strength);

// What clustering asks of other parts of the engine.  Stand-in until the
// placement constraints exist: no component has a locked constraint.
struct plc_cluster_call_table {
  // The best of the first `clusters` clusters for the component at the
  // threshold: its number (0 none) and the strength of the tie.
  int (*best_cluster_for)(int comp, int clusters, double threshold, bool ic_accept, bool skip_full,
                          double* strength) = plc_best_cluster_for;
  bool (*locked_constraint)(int comp) = nullptr;
  bool (*stop_requested)() = nullptr;
};
extern plc_cluster_call_table plc_cluster_calls;

// Puts the component (by its index in the connectivity model) into the
// placement group with that id.
void plc_pgroup_add(int comp, int id);
void plc_find_cluster_partners();
void plc_form_clusters();
void plc_form_pair_clusters();
// The candidate with the largest pair strength (fewer shared nets on ties).
int plc_best_partner(int comp);
struct plc_size_check {
  int count = 0;
  int status = 0;  // 0 may join, 1 too big, 2 seed limit reached
  int candidate = -1;
};
plc_size_check plc_cluster_size_check(int comp, int mode);
bool plc_cluster_full(int cluster);
void plc_count_cluster_comps(int* small, int* other, int* locked);
