// The circuit descriptor (vias and layers a connection may use, shielding,
// priority, timing severity and time windows), the layer rule that gives a
// rule to some layers only, and the overlay of one rule onto another that
// the owners of such rules use, with its handling of the coupled-segment
// lists.
#pragma once

#include <cstdint>

struct net_typ;
struct rule_typ;

// Context masks of the constraint keywords a circuit may hold.
namespace circuit_context {
constexpr int kFromTo = 1;
constexpr int kNet = 8;
constexpr int kClass = 16;
}  // namespace circuit_context

// After "circuit" up to its ")": the elements into the rule.  owner is the
// net that may not shield itself, or none.  0, or 1 after the report.
int read_circuit_descriptor(rule_typ* rule, int context, net_typ* owner);
// After "layer_rule" up to its ")": the rule given to each layer named
// goes to the target's layer rules.  A layer that takes no wires skips the
// element with success.
int read_layer_rule(rule_typ* target);
// After "use_via" up to its ")": the vias (and, in "(use_array ...)", the
// via arrays) the rule allows, in place of its old lists.  0, or 1 after
// the report (viaNotFound for an unknown via).
int read_use_via(rule_typ* rule);
// Overlays the source onto the target against the blank rule; with
// merge_lists the coupled-segment lists are merged (copied when copy is
// set) and the source's "off" marks purge the target's entries.  Returns
// whether the source had its parallel-noise "off" mark.
bool overlay_rule(rule_typ* target, const rule_typ* source, const rule_typ* blank, bool merge_lists, bool copy);
// Applies and clears the "off" marks of the rule and of its layer rules.
void normalise_segment_lists(rule_typ* rule);
// A non-negative coordinate and ")".  0, or 1 after failedToGetToken.
int read_int_then_close(int32_t* out, const char* keyword);

// A via array allowed by a use_via list: the template and its counts and
// cut size, -1 where not given.
struct via_array_use {
  struct padstack_typ* array_template = nullptr;
  int32_t count1 = -1, count2 = -1;
  int32_t cut_width = -1, cut_height = -1;
};

