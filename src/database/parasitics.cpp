/*
 * Answers questions about parasitic values and constraint limits: values come from function
 * pointers in one shared model and stay unknown while these are unset, whereas constraint records
 * carry their own limits and value and are judged directly.
 */
#include "database/parasitics.h"

#include "database/layers.h"
#include "database/properties.h"
#include "runtime/output.h"

int parasitic_scale = 1;
uint32_t program_check_flags = 0;

parasitic_model& current_parasitic_model() {
  static parasitic_model model;
  return model;
}

bool parasitic_value_of(const wire_typ* c, double* value) {
  const parasitic_model& m = current_parasitic_model();
  // Without a callback the result is false and the output stays untouched.
  return m.value_of && m.value_of(c, value);
}

bool parasitic_value_for_length(int32_t length, int32_t rule_value, int layer, double* v1, double* v2) {
  const parasitic_model& m = current_parasitic_model();
  return m.value_for_length && m.value_for_length(length, rule_value, layer, v1, v2);
}

// Stand-in until the per-layer rule values of nets, classes and groups are
// compiled: every owner has the value 0 on every layer.
int32_t net_layer_rule_value(int, const void*, int) { return 0; }

constraint_entry* object_capacitance_entry(const void*, bool) { return nullptr; }

bool constraint_satisfied(const constraint_record* r, int) {
  // Both limits belong to the allowed range, so value 20 passes for 10 to 20; a missing record
  // counts as satisfied.
  return !r || (r->value >= r->low && r->value <= r->high);
}

bool constraint_report(FILE* report, const constraint_record* r, int, int) {
  // Worked out before the file is looked at, so a null report still yields the verdict.
  const bool violated = !constraint_satisfied(r, 0);
  if (report && r) out_fprintf(report, "  %s %g (%d %d)\n", violated ? "VIOLATED" : "ok", r->value, r->low, r->high);
  return violated;
}

void constraint_report_heading(FILE* report, const constraint_entry* e, int) {
  if (report && e) out_fprintf(report, "Capacitance rules\n");
}

void constraint_flag_violation(constraint_record* r, int, int) {
  if (r) r->flagged = true;
}
