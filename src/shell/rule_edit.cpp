/*
 * Wraps a rule-editing command so that it either succeeds as one undoable step or leaves the rules
 * as they were. run_rule_edit_command reads the target word, opens the undoable command and builds
 * a rule_edit, whose snapshots must exist before the body changes anything. The body's result then
 * goes through rule_edit::finish, which records or restores, and last to the command itself. The
 * remaining functions make, copy, merge and free the rule records that bodies work on.
 */
#include "shell/rule_edit.h"

#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/ic/device_rules.h"
#include "reader/circuit_descriptor.h"
#include "reader/inter_layer_records.h"
#include "database/design_rule_settings.h"
#include "database/rule_record.h"
#include "rules/rule_snapshot.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/undoable_command.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

struct layer_values {
  int32_t thickness;
  int32_t min_process_width;
  double dielectric_constant;
  bool no_via_rotation;
  bool operator==(const layer_values&) const = default;
};

class design_wide_snapshot : public state_snapshot {
 public:
  design_wide_snapshot() : settings_(design_rules), device_made_(device_rules_made()) {
    if (device_made_) device_ = device_rules();
    for (int i = 1; i <= design_layer_count; ++i)
      if (const layer_typ* l = layer_record(i)) layers_.push_back(
            {l->thickness, layer_min_process_width(i), l->dielectric_constant, l->no_via_rotation});
  }
  state_snapshot* capture_live() const override { return new design_wide_snapshot; }
  void restore() const override {
    design_rules = settings_;
    // Device rules that did not exist at capture are reset rather than overwritten, so that
    // device_rules_made is part of the restored state.
    if (!device_made_) reset_device_rules();
    else device_rules() = device_;
    // Bounded by both counts, since the number of layers may differ from that at capture.
    for (int i = 1; i <= design_layer_count && i <= static_cast<int>(layers_.size()); ++i) {
      if (layer_typ* l = layer_record(i)) {
        const layer_values& v = layers_[static_cast<size_t>(i - 1)];
        l->thickness = v.thickness;
        l->dielectric_constant = v.dielectric_constant;
        l->no_via_rotation = v.no_via_rotation;
        if (layer_min_process_width(i) != v.min_process_width) set_layer_min_process_width(i, v.min_process_width);
      }
    }
  }
  const char* describe() const override { return "design-wide rule settings"; }
  bool same_as(const design_wide_snapshot& other) const {
    return settings_ == other.settings_ && device_made_ == other.device_made_ && device_ == other.device_ &&
           layers_ == other.layers_;
  }

 private:
  design_rule_settings settings_;
  bool device_made_;
  device_rules_typ device_;
  std::vector<layer_values> layers_;
};

}  // namespace

rule_edit::rule_edit() : snapshot(new rule_snapshot), design_wide(new design_wide_snapshot) {}

// After finish both pointers are null and nothing is deleted. An edit never finished frees its
// snapshots without restoring them.
rule_edit::~rule_edit() {
  delete snapshot;
  delete design_wide;
}

// A second call finds a null snapshot and just returns the result. On success the recorded
// snapshots are handed on, not deleted here; on failure they are restored and then deleted.
int rule_edit::finish(int result) {
  if (!snapshot) return result;
  auto* saved = static_cast<design_wide_snapshot*>(design_wide);
  design_wide = nullptr;
  if (result == 0) {
    record_rule_snapshot(snapshot);
    // Recorded only when the body set something beside the rules.
    if (saved->same_as(design_wide_snapshot())) delete saved;
    else record_state_snapshot(saved);
  } else {
    snapshot->restore();
    delete snapshot;
    saved->restore();
    delete saved;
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
  // A rule that changes a net's order breaks the net up again, on record.
  const recorded_breakups breakups;
  rule_edit edit;
  int result = body(edit, target);
  // A body's -1 becomes 0 before finish, which would otherwise treat it as a failure and restore.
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
  // The layer rules are a list of their own and are merged separately from the overlay.
  rule->layer_rules = merge_layer_rule_lists(rule->layer_rules, scratch->layer_rules);
  tidy_rule(rule);
}

rule_typ* detached_copy(const rule_typ* rule) {
  rule_typ* copy = rule_typ::clone(rule);
  // Without this the copy would still be linked to the original's special_next chain.
  copy->special_next = nullptr;
  own_segment_lists(copy);
  return copy;
}

// Meant for rules that own their segment lists, as detached_copy makes them: the lists are freed
// before the record that holds them. Null is accepted.
void free_scratch_rule(rule_typ* scratch) {
  if (!scratch) return;
  rule_typ::free_segment_lists(scratch);
  rule_typ::destroy(scratch);
}
