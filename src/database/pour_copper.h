// The copper of a pour as the design has it now: a plane on a layer the
// router routes on is refilled around the other nets' copper (their pads,
// vias and wires, and the pins of no net), and the pour's own terminals are
// joined through it only where one refilled piece, or pieces its own copper
// ties together, reaches them.
#pragma once

#include <cstdint>
#include <vector>

struct shape_typ;
struct term_typ;

// Whether the plane copper lies on a signal layer (not a power or mixed
// plane layer): such a plane is a pour, poured again around other nets.
bool is_pour(const term_typ* plane);

// The gap the pour keeps from another net's shape (the owner's net may be
// none) on its layer.  The rules live on a higher floor: the caller brings
// them.
using pour_gap_fn = int32_t (*)(const term_typ* pour, const shape_typ* other, int layer);
// Stand-in until the connectivity of the passes calls the refill with the
// clearance the rules' precedence gives (net, class and class-pair rules,
// from the checks floor): the PCB rule's clearance between plane copper and
// the other shape's kind.
int32_t pour_pcb_rule_gap(const term_typ* pour, const shape_typ* other, int layer);

struct pour_joins {
  bool ok = false;  // false when the polygon engine failed
  // The pour net's terminals other than its planes, in net order, and for
  // each the group of refilled copper it reaches, or -1 for none.  Equal
  // groups: joined through the pour.
  std::vector<term_typ*> terms;
  std::vector<int> group;
};

pour_joins refill_pour_term(const term_typ* plane, pour_gap_fn gap = pour_pcb_rule_gap);
