/*
 * Reads circuit descriptors and merges them into the rule of the object that the target word
 * names, then rebuilds the constraints or compiled rules that depend on it. Classes, nets and the
 * selected nets go through a scratch rule, so descriptors that fail to read leave their rules
 * untouched. Groups and group sets are read straight into their own rule. On every path the edit's
 * snapshot takes in the slot or net before its rule changes, and the global rule_kind_marks
 * gathers which kinds of object gained via or layer restrictions.
 */
#include "shell/circuit_command.h"

#include "database/links.h"
#include "rules/constraints.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"

#include <string>

#include "database/net.h"
#include "database/library.h"
#include "reader/circuit_descriptor.h"
#include "database/keywords.h"
#include "database/reader_state.h"
#include "rules/compiled_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "rules/rule_snapshot.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/rule_edit.h"
#include "shell/undoable_command.h"
#include "undo/undo_commands.h"

namespace {

// The marks of via and layer restrictions that the descriptors gave.
void mark_restrictions(const rule_typ* rule, long long via_bit, long long layer_bit) {
  // Bits are only added here, so a mark raised by an earlier command stays. A single layer and a
  // layer set share one bit.
  if (rule->use_via) rule_kind_marks.command |= via_bit;
  if (rule->use_layer || rule->use_layerset) rule_kind_marks.command |= layer_bit;
}

// The descriptors into a scratch rule; none when they fail to read.
rule_typ* read_scratch(int context, net_typ* owner) {
  rule_typ* scratch = clone_rule(nullptr);
  if (read_circuit_descriptor(scratch, context, owner) == 0) return scratch;
  free_scratch_rule(scratch);
  return nullptr;
}

int circuit_class(rule_edit& edit, const std::string& name) {
  net_class_typ* cls = find_class(name.c_str());
  if (!cls) return report_unknown_object("class", name);
  rule_typ* scratch = read_scratch(circuit_context::kClass, nullptr);
  if (!scratch) return 1;
  // The slot goes into the snapshot before ensure_rule and overlay_rule work on it, so that the
  // snapshot meets the class rule as it was before the command.
  edit.snapshot->add_slot(&cls->rule);
  rule_typ* rule = ensure_rule(&cls->rule);
  overlay_rule(rule, scratch, &default_rule(), true, true);
  tidy_rule(rule);
  // Taken from the scratch rule, not the merged one: a restriction that the class had already does
  // not raise a mark by itself. The scratch rule must therefore live until after this call.
  mark_restrictions(scratch, rule_kind_bits::kClassVia, rule_kind_bits::kClassLayer);
  free_scratch_rule(scratch);
  // The class's net-level match rules get one entry per member net, and its
  // constraints and those of its nets follow the new rules.
  hs_rule_expand_members(cls);
  hs_rule_prune(rule);
  hs_prop_prune(rule);
  rebuild_class_rules();
  build_class_constraints(cls);
  for (const link_typ* l = cls->nets; l; l = l->next) build_net_constraints(static_cast<net_typ*>(l->item));
  return 0;
}

// Groups and group sets take the descriptors into their own rule.
int circuit_group(rule_edit& edit, rule_typ** slot) {
  // The descriptors are read into the live rule, so the snapshot has to come before the read, not
  // after it as a scratch rule would allow.
  edit.snapshot->add_slot(slot);
  rule_typ* rule = ensure_rule(slot);
  if (read_circuit_descriptor(rule, circuit_context::kFromTo, nullptr) != 0) return 1;
  tidy_rule(rule);
  mark_restrictions(rule, rule_kind_bits::kGroupVia, rule_kind_bits::kGroupLayer);
  compile_fromto_group_rules();
  return 0;
}

int circuit_net(rule_edit& edit, const std::string& name) {
  net_typ* net = find_net(name.c_str());
  if (!net) return report_unknown_object("net", name);
  rule_typ* scratch = read_scratch(circuit_context::kNet, net);
  if (!scratch) return 1;
  edit.snapshot->add_net(net);
  merge_into_net_rule(net, scratch);
  mark_restrictions(scratch, rule_kind_bits::kNetVia, rule_kind_bits::kNetLayer);
  free_scratch_rule(scratch);
  build_net_constraints(net);
  return 0;
}

int circuit_selected(rule_edit& edit) {
  rule_typ* scratch = read_scratch(circuit_context::kNet, nullptr);
  if (!scratch) return 1;
  int result = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (!(net->flags & net_flags::kSelected)) continue;
    // The descriptors were read once with no owning net, so a net shielding itself can only be
    // found here, as each selected net comes up.
    if (scratch->shield_use_net == net) {
      emit_message("noSelfShield");
      result = 1;
      break;
    }
    edit.snapshot->add_net(net);
    merge_into_net_rule(net, scratch);
  }
  // Marks are raised once for the whole selection, and not at all when the loop stopped on a
  // self-shield.
  if (result == 0) mark_restrictions(scratch, rule_kind_bits::kNetVia, rule_kind_bits::kNetLayer);
  free_scratch_rule(scratch);
  return result;
}

// -1 when the line ends before anything is to be done.
int run_circuit(rule_edit& edit, const char* target) {
  std::string name;
  int code = 0;
  auto read_name = [&]() { return read_token_text(&code, name, TOKEN_STRIP_QUOTES) == 0; };
  if (word_is(target, "class")) return read_name() ? circuit_class(edit, name) : -1;
  if (word_is(target, "group")) {
    if (!read_name()) return -1;
    group_typ* group = find_group(name.c_str());
    if (!group) return report_unknown_object(target, name);
    return circuit_group(edit, &group->rule);
  }
  if (word_is(target, "group_set")) {
    // Unlike the other named targets, a missing group set name is reported here instead of giving
    // -1.
    if (!read_name()) return report_unexpected_eof("circuit");
    group_set_typ* set = find_group_set(name.c_str());
    if (!set) return report_unknown_object(target, name);
    const int result = circuit_group(edit, &set->rule);
    if (result == 0) compile_member_rules();
    return result;
  }
  if (word_is(target, "net")) return read_name() ? circuit_net(edit, name) : -1;
  if (word_prefix(target, "selected", 3)) return circuit_selected(edit);
  emit_message("unrecognizedToken", target, "circuit");
  return 1;
}

}  // namespace

int cmd_circuit() { return run_rule_edit_command("circuit", run_circuit); }
