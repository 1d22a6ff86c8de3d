// The order in which initplace places components: a seed (one component or
// the most strongly connected pair), then again and again the unplaced
// component most strongly tied to what is placed.  Each chosen component is
// handed to the engine's one-component placement through plc_order_calls.
#pragma once

#include <vector>

struct plc_order_state {
  std::vector<int> place_order;  // components in the order they were chosen
  bool group_mode = false;
  int current_place_group = 0;
  bool no_seed_pair = false;
  int seed_first = -1, seed_second = -1;
  int last_chosen = -1, last_group = 0;
  int overfull_stage = 0;
  double initplace_param = 11.0;
  bool zone_phase = false;
  bool abort = false;
  int pending_pick = -1;
  bool cluster_pass = false;
};
extern plc_order_state plc_order;

// What the sequence asks of the rest of the engine and of the placement
// model.  Stand-in until the engine's placement passes and the model's
// net-completion and link scores exist: a missing entry does nothing and
// scores 0.
struct plc_order_call_table {
  void (*place_component)(int comp) = nullptr;
  void (*place_discrete)(int comp) = nullptr;
  void (*place_by_type)() = nullptr;
  bool (*stop_requested)() = nullptr;
  // The interactive placement waits for the user to place the next component.
  bool (*waiting_for_pick)() = nullptr;
  // (score, pins) of the component's nets' completion.
  double (*net_completion_score)(int comp, int* pins) = nullptr;
  double (*second_order_links)(int comp) = nullptr;
  double (*placed_pin_links)(int comp) = nullptr;
};
extern plc_order_call_table plc_order_calls;

// Forgets the order and the choice state of the last run.
void plc_order_reset();
void plc_initial_place_sequence();
void plc_choose_seed_pair();
// The best eligible component, or -1.
int plc_choose_next_component(int index);
