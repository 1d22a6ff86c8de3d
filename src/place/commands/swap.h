// Swapping: exchanging logically equivalent gates, subgates and pins of
// placed components so that their connections get shorter, without moving a
// component.  The model (per-component gate instances built from the
// logical parts, the swap record of every gate pin), the gain measure and
// the choice of the pair to commit, the exchange of two pins' nets, and the
// gate, subgate and pin passes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct logical_part_typ;
struct net_typ;
struct part_gate_typ;
struct place_typ;
struct term_typ;
struct wire_typ;

struct place_subgate;

// A gate of a component's logical part, as the component has it.
struct place_gate {
  std::string name;
  int code = 0;  // gate swap code; 0: never swapped
  bool shared = false;  // one of its pins also belongs to another gate
  bool selected = false, highlighted = false, visited = false;
  // A box of the gate swap mode met it (area), when it was selected already
  // (was_selected): the box's selection is taken back without it.
  bool area = false, was_selected = false;
  std::vector<place_subgate*> subgates;  // by name
  std::vector<term_typ*> pins;
  place_typ* component = nullptr;
  part_gate_typ* definition = nullptr;
};

struct place_subgate {
  std::string name;
  int code = 0;            // subgate swap code; 0: never swapped
  int correspondence = 0;  // pairs the subgates of two swapped gates
  bool shared = false;
  bool selected = false, visited = false;
  bool area = false, was_selected = false;  // as for gates, in the subgate swap mode
  place_gate* gate = nullptr;
  std::vector<term_typ*> pins;
};

// A pin's membership of a further gate.
struct swap_common_pin {
  place_gate* gate = nullptr;
  place_subgate* subgate = nullptr;
  std::string gate_pin_name, subgate_pin_name;
};

// The swap record of a component pin that belongs to a gate.
struct gate_subg_pin_typ {
  place_gate* gate = nullptr;
  place_subgate* subgate = nullptr;
  std::vector<swap_common_pin> common;
  std::string gate_pin_name, subgate_pin_name;
  int code = 0;  // pin swap code; 0: never swapped
};

// The swap marks of a component.
struct comp_swap_marks {
  bool gates_selected = false, subgates_selected = false, pins_selected = false;
  bool swapped = false;
  bool excluded = false;  // added, image edited or (PCB) given a pin by a design change
};

// -- the model ------------------------------------------------------------------------

// The component's logical part (by its part list membership, else by the
// part name it carries), or none.
logical_part_typ* plc_component_part(const place_typ* component);
// Whether any logical part is defined.
bool plc_logical_parts_defined();
// The component's gate instances, made from its logical part on first use.
std::vector<place_gate*>& plc_component_gates(place_typ* component);
// Builds the component's gates from its part unless it has gates already
// (logicalPinNotInComp for a part pin the component lacks).
void plc_build_component_gates(place_typ* component);
comp_swap_marks& plc_swap_marks(const place_typ* component);
// The swap record of a pin; none when it belongs to no gate.
gate_subg_pin_typ* plc_pin_swap_record(const term_typ* pin);
// Forgets what the model knows of a component that leaves the design.
void plc_swap_forget_component(const place_typ* component);
// Forgets all instances (a new design).
void plc_swap_reset_model();

bool plc_swap_excluded(const place_typ* component);
bool plc_swap_power_compatible(const term_typ* a, const term_typ* b);
bool plc_swap_wire_movable(const wire_typ* wire);
void plc_set_swap_fanouts(bool on);
bool plc_swap_fanouts();

// Gives every gate pin without a logical pin reference "component-pin".
void plc_init_pin_logical_names();

// -- measure, report and choice -----------------------------------------------------------

// The total manhattan length of the wiring inside the place boundary.
double plc_swap_total_manhattan();
// True when another pass may run: the total fell since the last call.
bool plc_swap_improved(double* previous);
// The holder of plc_swap_improved shared by every kind for the run.
double& plc_swap_previous_total();
// Taken once by the first evaluation of the run.
void plc_swap_take_initial_total();
double plc_swap_initial_total();
// What the swaps of the run saved: the initial total less the total the
// last command summary measured (the total now without a summary); 0
// before any evaluation took the initial total.
double plc_swap_total_saved();

// Report records: kinds of swap_kind plus 8 for a command summary.
constexpr int kSwapSummary = 8;
void plc_swap_report_add(const std::string& first, const std::string& second, double gain, int kind);
void plc_swap_history_add(const std::string& first, const std::string& second, int kind);
void plc_swap_report_clear();
// The summary record of a swap command (its text); nothing without a base.
void plc_swap_command_summary(const std::string& command);
// Set by a committed swap with a gain; the placement engine consumes it.
bool plc_swap_consume_changed_mark();

// -- the exchange of two pins' nets ---------------------------------------------------------

// 1 when neither pin has a net, else 0 (also when refused).
int plc_exchange_pin_nets(term_typ* a, term_typ* b, bool redraw);
void plc_swap_try_exchange(term_typ* a, term_typ* b);
void plc_swap_rebreak_net(net_typ* net);
// Exchanges the logical pin references of two pins.
void plc_swap_exchange_logical_refs(term_typ* a, term_typ* b);
// A session's (pins old-name pin) entry of was_is: the pin named old-name
// before swapping exchanges its net (and that name) with the pin.  A name no
// pin has, or an exchange of a power pin with a signal pin, is reported and
// left; 0.
int plc_replay_was_is(const char* old_name, term_typ* pin);

// -- passes ------------------------------------------------------------------------------

int plc_swap_gates(int count);
int plc_swap_subgates(int count);
int plc_swap_pins(int count);
int plc_swap_terminators(int count);

// Evaluations (record 2: the pair is recorded whatever the mode).
void plc_trial_pin_swap(term_typ* a, term_typ* b, bool no_candidate, int record, bool terminator, bool tie);
void plc_trial_gate_swap(place_gate* a, place_gate* b, bool commit);
void plc_trial_subgate_swap(place_subgate* p, place_subgate* q, bool commit, bool empty_net_set, bool measure);
void plc_exchange_gate_pins(place_gate* a, place_gate* b, bool redraw);
void plc_exchange_subgate_pins(place_subgate* p, place_subgate* q, bool redraw);
bool plc_gates_match(const place_gate* a, const place_gate* b);
bool plc_subgates_match(const place_subgate* p, const place_subgate* q);
int plc_gate_structure_differs(const place_gate* a, const place_gate* b);
int plc_subgate_structure_differs(const place_subgate* p, const place_subgate* q);
int plc_pin_pair_differs(const term_typ* a, const term_typ* b);
bool plc_fanouts_differ(const term_typ* a, const term_typ* b);
void plc_pin_wire_extent(const term_typ* pin, int64_t* dx, int64_t* dy);
bool plc_pin_in_window(const term_typ* q, const term_typ* p, int64_t dx, int64_t dy);

// -- selection ----------------------------------------------------------------------------

// "component-pin": the pin, split at the last "-", with the component's gates
// made; none after the report.
term_typ* plc_find_comp_pin(const char* name);

// "select|unselect equivalent gates|subgates|pins component-pin ...": the
// words after "equivalent".  0.
int plc_select_equivalent(bool unselect);
// The pin's gate with every gate it may be exchanged with (false: the gate
// is never swapped, which ends a list of names); its subgate with the
// subgates of its gate it may be exchanged with; the pin with the pins of
// its subgate or gate it may be exchanged with.
bool plc_select_equivalent_gates_of(term_typ* pin, bool unselect);
void plc_select_equivalent_subgates_of(term_typ* pin, bool unselect);
void plc_select_equivalent_pins_of(term_typ* pin, bool unselect);
