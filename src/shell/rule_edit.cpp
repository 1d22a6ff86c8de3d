#include "shell/rule_edit.h"

#include "database/net.h"
#include "reader/circuit_descriptor.h"
#include "route/optimize/testpoint_rules.h"
#include "rules/rule_record.h"
#include "rules/rule_snapshot.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/undoable_command.h"
#include "undo/undo_commands.h"

rule_edit::rule_edit() : snapshot(new rule_snapshot) {}

rule_edit::~rule_edit() { delete snapshot; }

int rule_edit::finish(int result) {
  if (!snapshot) return result;
  if (result == 0) {
    record_rule_snapshot(snapshot);
  } else {
    snapshot->restore();
    delete snapshot;
  }
  snapshot = nullptr;
  return result;
}

int run_rule_edit_command(const char* name, int (*body)(rule_edit& edit, const char* target)) {
  char target[kTokenBuffer];
  int code = 0;
  if (read_token(&code, target) != 0) {
    declare_undo_neutral();
    return 0;
  }
  undoable_command command(name);
  rule_edit edit;
  int result = body(edit, target);
  if (result < 0) result = 0;
  edit.finish(result);
  invalidate_rule_cache();
  return command.finish(result);
}

rule_typ* ensure_rule(rule_typ** slot) {
  if (!*slot) *slot = clone_rule(nullptr);
  return *slot;
}

void tidy_rule(rule_typ* rule) {
  if (rule) normalise_segment_lists(rule);
}

int report_unknown_object(const char* kind, const std::string& name) {
  emit_message("unknownObjectType", kind, name.c_str());
  token_error_context_off();
  return 1;
}

void merge_into_net_rule(net_typ* net, const rule_typ* scratch) {
  rule_typ* rule = ensure_rule(&net->own_rule);
  overlay_rule(rule, scratch, &default_rule(), true, true);
  rule->layer_rules = merge_layer_rule_lists(rule->layer_rules, scratch->layer_rules);
  tidy_rule(rule);
  merge_testpoint_rule(rule, scratch);
}

rule_typ* detached_copy(const rule_typ* rule) {
  rule_typ* copy = rule_typ::clone(rule);
  copy->special_next = nullptr;
  own_segment_lists(copy);
  return copy;
}

void free_scratch_rule(rule_typ* scratch) {
  if (!scratch) return;
  rule_typ::free_segment_lists(scratch);
  rule_typ::destroy(scratch);
}
