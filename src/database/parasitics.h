// The parasitic model and the high-speed constraint records as far as the
// capacitance callbacks of the geometry kernel use them.  The parasitic
// extraction settings and the constraint rules grow here.
#pragma once

#include <cstdint>
#include <cstdio>

struct layer_typ;
struct wire_typ;

// The model that turns connections and lengths into parasitic values.
struct parasitic_model {
  // The value of a routed connection; false when there is none.
  bool (*value_of)(const wire_typ* connection, double* value) = nullptr;
  // The two values of a length with a rule value on a layer; false when the
  // model has none.
  bool (*value_for_length)(int32_t length, int32_t rule_value, int layer, double* value1, double* value2) = nullptr;
};
// An IC design's extraction engines fill it in when the design is read; a
// board has none, so no value is known.  Tests install a model of their own.
parasitic_model& current_parasitic_model();
bool parasitic_value_of(const wire_typ* connection, double* value);
bool parasitic_value_for_length(int32_t length, int32_t rule_value, int layer, double* value1, double* value2);
// The integer scale of the parasitic-extraction settings.
extern int parasitic_scale;

// The owners of per-layer rule values of the capacitance conversions.
enum rule_value_owner { RULE_OWNER_NET = 0, RULE_OWNER_CLASS = 1, RULE_OWNER_GROUP = 2 };
// The rule value of the owner on the layer (its own, else the layer's, else
// the pcb rule's).
int32_t net_layer_rule_value(int owner_kind, const void* owner, int layer);

// -- constraint records ------------------------------------------------------------------

// Bits of the program's check flags: capacitance checks of single records
// and of whole lists.
namespace check_flag_bits {
constexpr uint32_t kCapacitance = 1u << 22;
constexpr uint32_t kCapacitanceAll = 1u << 23;
}  // namespace check_flag_bits
extern uint32_t program_check_flags;

// One limit of a rule entry and the value last computed against it.
struct constraint_record {
  constraint_record* next = nullptr;
  int32_t low = -2147483647 - 1, high = 2147483647;
  double value = 0;
  bool flagged = false;
};
struct constraint_entry {
  constraint_entry* next = nullptr;
  int kind = 0;  // 3 capacitance
  bool enabled = true;
  constraint_record* records = nullptr;
};
// The object's enabled capacitance entry (with records unless all), or none.
// Stand-in until the capacitance checks read the rules' constraints of the
// object: no object has an entry.
constraint_entry* object_capacitance_entry(const void* object, bool all);
bool constraint_satisfied(const constraint_record* record, int flag);
// Writes the record's line; whether it counts (it is violated).
bool constraint_report(FILE* report, const constraint_record* record, int flag1, int flag2);
void constraint_report_heading(FILE* report, const constraint_entry* entry, int flag);
void constraint_flag_violation(constraint_record* record, int a, int b);
