// What the rule and circuit commands share: the undo snapshot of the rules
// an edit changes, the making of a holder's rule and the overlay of a
// scratch rule onto a net's rule.
#pragma once

#include <string>

struct net_typ;
struct rule_typ;
class rule_snapshot;
class state_snapshot;

// The rules one command changes.  finish records them for undo when the
// command succeeded and puts them back when it failed.
struct rule_edit {
  rule_edit();
  ~rule_edit();
  rule_edit(const rule_edit&) = delete;
  rule_edit& operator=(const rule_edit&) = delete;
  int finish(int result);

  rule_snapshot* snapshot;
  // What a rule body sets beside the rule record: the design-wide emission,
  // ground-return and segment settings, the device rules and the layers'
  // via rotation, dielectric constant and thickness.
  state_snapshot* design_wide;
  bool warned = false;  // the clearance warning was given
};

// Runs a rule-editing command: its target word, then the body that acts on
// it (-1 when the line ended before anything was to be done, which
// succeeds), as one undoable command that a failure takes back whole.
int run_rule_edit_command(const char* name, int (*body)(rule_edit& edit, const char* target));

// The holder's rule, made from the blank rule when it has none.
rule_typ* ensure_rule(rule_typ** slot);
// The rule after a body was read into it: the "off" marks applied.
void tidy_rule(rule_typ* rule);
// unknownObjectType with the kind and name; the token context is not shown.
int report_unknown_object(const char* kind, const std::string& name);
// Overlays the scratch rule (its layer rules and test-point rule too) onto
// the net's own rule, made when absent.
void merge_into_net_rule(net_typ* net, const rule_typ* scratch);
// A copy that shares no list with the rule; given back with
// free_scratch_rule.
rule_typ* detached_copy(const rule_typ* rule);
// A scratch rule and its own lists given back.
void free_scratch_rule(rule_typ* scratch);
