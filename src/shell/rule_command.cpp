/*
 * Finds the design object that a typed rule command names and reads the typed body into that
 * object's rule. Control enters through cmd_rule, which passes run_rule to the shared edit runner;
 * run_rule picks a handler by the target word. A handler enters what it will change in
 * edit.snapshot before changing it, so that the runner can put the old rules back when the handler
 * returns 1. After a good read the handlers refresh what is derived from the rules, such as
 * compiled class pairs or a net's order, and mark the kind of rule in rule_kind_marks.
 */
#include "shell/rule_command.h"

#include "reader/method_rule_reader.h"
#include "rules/method_rules.h"

#include <string>
#include <vector>

#include "database/comp_order.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "reader/circuit_descriptor.h"
#include "database/keywords.h"
#include "database/reader_state.h"
#include "reader/rule_descriptor.h"
#include "database/testpoint_rules.h"
#include "rules/class_pair_rules.h"
#include "rules/compiled_rules.h"
#include "rules/layer_rules.h"
#include "rules/regions.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "rules/rule_snapshot.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/design_routines.h"
#include "shell/rule_edit.h"
#include "shell/undoable_command.h"
#include "undo/undo_commands.h"
#include "geometry/shape.h"

namespace {

// Whether a region's rules changed since the design was read (the session
// writer writes them then).
bool regions_edited = false;

// Reads the body into the rule and warns once about clearance growth.
int read_body(rule_edit& edit, rule_typ* rule, bool* reorder) {
  // The body is read into the rule in place, so the old values must be copied first. The copy
  // shares no list with the rule, otherwise the clearance comparison below would see the new
  // values on both sides.
  rule_typ* before = detached_copy(rule);
  const int result = read_rule_descriptor(rule, reorder);
  // A failed read can leave the rule half changed. It is not repaired here: the callers return 1,
  // and the edit's snapshot restores it.
  if (result == 0) {
    tidy_rule(rule);
    hs_rule_prune(rule);
    check_crossing_clearances(rule, before, &edit.warned, true);
  }
  free_scratch_rule(before);
  return result;
}

// The design's default rule is a record that exists already, so the record itself is entered in
// the snapshot and no ensure_rule is needed.
int rule_pcb(rule_edit& edit) {
  rule_typ* pcb = &design_default_rule();
  edit.snapshot->add_rule(pcb);
  // Taken before the read, which overwrites both fields. order_rule_changed needs the old values,
  // and the test below needs them to tell a changed order from the same order typed again, which
  // changes no connections.
  const int kind = pcb->reorder, variant = pcb->daisy_type;
  bool reorder = false;
  if (read_body(edit, pcb, &reorder) != 0) return 1;
  check_layer_width_rules();
  if (reorder && (pcb->reorder != kind || pcb->daisy_type != variant))
    order_rule_changed(nullptr, nullptr, kind, variant);
  rule_kind_marks.command |= rule_kind_bits::kLayerAndPcb;
  return 0;
}

int rule_layer(rule_edit& edit, const std::string& name) {
  layer_typ* layer = find_layer(name.c_str());
  if (!layer) return report_unknown_object("layer", name);
  // The slot is entered while it may still be null, before ensure_rule fills it, so that a layer
  // without a rule can get its empty slot back.
  edit.snapshot->add_slot(&layer->layer_rule);
  rule_typ* rule = ensure_rule(&layer->layer_rule);
  // The reader keeps this layer as state outside the call, so it is cleared right after the read
  // and before the result is tested. Returning on failure first would leave the layer set for
  // whatever is read next.
  set_rule_reader_layer(layer);
  const int result = read_body(edit, rule, nullptr);
  set_rule_reader_layer(nullptr);
  if (result != 0) return 1;
  rule_kind_marks.command |= rule_kind_bits::kLayerAndPcb;
  if (rule_kind_marks.design >= 0) rule_kind_marks.design |= rule_kind_bits::kLayerAndPcb;
  check_layer_width_rules();
  return 0;
}

int rule_class(rule_edit& edit, const std::string& name) {
  net_class_typ* cls = find_class(name.c_str());
  if (!cls) return report_unknown_object("class", name);
  edit.snapshot->add_slot(&cls->rule);
  rule_typ* rule = ensure_rule(&cls->rule);
  // As in rule_pcb, the old order is kept for the comparison after the read. A rule just made by
  // ensure_rule gives the blank rule's order here.
  const int kind = rule->reorder, variant = rule->daisy_type;
  bool reorder = false;
  // The scope object must be alive while the body is read, so it is declared before read_body and
  // ends with the function.
  const method_rule_object_scope object_scope(16);
  if (read_body(edit, rule, &reorder) != 0) return 1;
  rebuild_class_rules();
  if (reorder && (rule->reorder != kind || rule->daisy_type != variant))
    order_rule_changed(cls->working_rule, nullptr, kind, variant);
  rule_kind_marks.command |= rule_kind_bits::kClass;
  return 0;
}

int rule_group(rule_edit& edit, const std::string& name) {
  group_typ* group = find_group(name.c_str());
  if (!group) return report_unknown_object("group", name);
  edit.snapshot->add_slot(&group->rule);
  // The group's relatives join the snapshot as well as its own slot, before the body is read and
  // the group rules are compiled again.
  edit.snapshot->add_relatives(group);
  const method_rule_object_scope object_scope(2);
  const method_rule_context_scope context(group, nullptr, nullptr);
  if (read_body(edit, ensure_rule(&group->rule), nullptr) != 0) return 1;
  compile_fromto_group_rules();
  rule_kind_marks.command |= rule_kind_bits::kGroup;
  return 0;
}

// Works as rule_group does, with the set as the reading context, but the member rules are compiled
// too, after the fromto and group rules.
int rule_group_set(rule_edit& edit, const std::string& name) {
  group_set_typ* set = find_group_set(name.c_str());
  if (!set) return report_unknown_object("group_set", name);
  edit.snapshot->add_slot(&set->rule);
  edit.snapshot->add_relatives(set);
  const method_rule_object_scope object_scope(4);
  const method_rule_context_scope context(nullptr, set, nullptr);
  if (read_body(edit, ensure_rule(&set->rule), nullptr) != 0) return 1;
  compile_fromto_group_rules();
  compile_member_rules();
  rule_kind_marks.command |= rule_kind_bits::kGroup;
  return 0;
}

// A net's order changed by its rule: its connections follow.
void reorder_net_if_changed(net_typ* net, bool reorder, int kind, int variant) {
  // Here kind and variant are the values from before the edit, while own_rule already holds the
  // new ones. Passing the new values would make the comparison fail to see a change.
  if (reorder && net->own_rule && (net->own_rule->reorder != kind || net->own_rule->daisy_type != variant))
    order_rule_changed(nullptr, net, kind, variant);
}

int rule_net(rule_edit& edit, const std::string& name) {
  net_typ* net = find_net(name.c_str());
  if (!net) return report_unknown_object("net", name);
  edit.snapshot->add_net(net);
  rule_typ* rule = ensure_rule(&net->own_rule);
  const int kind = rule->reorder, variant = rule->daisy_type;
  bool reorder = false;
  rule_kind_marks.command |= rule_kind_bits::kNet;
  const method_rule_object_scope object_scope(8);
  if (read_body(edit, rule, &reorder) != 0) return 1;
  // Stand-in until differential pairs keep rules of their own: a paired
  // net's pair rules are not refreshed from its net rule.
  reorder_net_if_changed(net, reorder, kind, variant);
  return 0;
}

// The body once into a scratch rule, then merged into every selected net.
int rule_selected(rule_edit& edit) {
  // The body can be taken from the command line once, but many nets need it, so it is read into a
  // scratch rule. A syntax error is thus found before the first net is touched.
  rule_typ* scratch = clone_rule(nullptr);
  bool reorder = false;
  const method_rule_object_scope object_scope(8);
  if (read_rule_descriptor(scratch, &reorder) != 0) {
    free_scratch_rule(scratch);
    return 1;
  }
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (!(net->flags & net_flags::kSelected)) continue;
    edit.snapshot->add_net(net);
    rule_typ* rule = ensure_rule(&net->own_rule);
    const int kind = rule->reorder, variant = rule->daisy_type;
    // Once the warning has been given no more copies are made. With three selected nets and a
    // warning at the second, the third gets a null copy and skips the check.
    rule_typ* before = edit.warned ? nullptr : detached_copy(rule);
    merge_into_net_rule(net, scratch);
    // The reorder flag comes from the one body and is the same for all the nets; the order saved
    // for this net decides whether its own connections must follow.
    reorder_net_if_changed(net, reorder, kind, variant);
    if (before) {
      check_crossing_clearances(scratch, before, &edit.warned, true);
      free_scratch_rule(before);
    }
  }
  free_scratch_rule(scratch);
  rule_kind_marks.command |= rule_kind_bits::kNet;
  invalidate_rule_cache();
  return 0;
}

int rule_padstack(rule_edit& edit, const std::string& name) {
  padstack_typ* padstack = find_padstack(name.c_str());
  // The mode changes just the kind named in the report; the lookup is the same.
  if (!padstack) return report_unknown_object(is_ic_mode() ? "Via_Image" : "Padstack", name);
  edit.snapshot->add_slot(&padstack->rule);
  if (read_body(edit, ensure_rule(&padstack->rule), nullptr) != 0) return 1;
  rule_kind_marks.command |= rule_kind_bits::kPadstack;
  if (rule_kind_marks.design >= 0) rule_kind_marks.design |= rule_kind_bits::kPadstack;
  return 0;
}

// A class-pair region's rule holds between its classes only: the body goes
// into the pair entries of each of its classes with every class after it,
// not into the region's own rule, which every object inside would take.
int rule_class_pair_region(rule_edit& edit, const rule_region* region) {
  grow_pair_rule_table();
  std::vector<net_class_typ*> classes;
  // Forgotten classes stay in the list with their region, so they must be passed over here.
  for (net_class_typ* c = first_class(); c; c = c->next)
    if (c->region == region && !(c->flags & class_flag_bits::kForgotten)) classes.push_back(c);
  rule_typ* scratch = clone_rule(nullptr);
  if (read_rule_descriptor(scratch, nullptr) != 0) {
    free_scratch_rule(scratch);
    return 1;
  }
  tidy_rule(scratch);
  // A negative mark is not a set of bits: OR-ing a bit into -1 would leave -1. The first kind
  // therefore replaces it, and later kinds are added to it.
  rule_kind_marks.design = rule_kind_marks.design < 0 ? rule_kind_bits::kClassPair
                                                      : rule_kind_marks.design | rule_kind_bits::kClassPair;
  // Three classes A, B and C give the pairs A-B, A-C and B-C. A region with fewer than two classes
  // still has its body read and checked for syntax, but no pair entry changes.
  for (size_t i = 0; i < classes.size(); ++i)
    for (size_t j = i + 1; j < classes.size(); ++j) {
      const int a = classes[i]->index, b = classes[j]->index;
      edit.snapshot->add_class_pair(a, b);
      classes[i]->pair_rules = classes[j]->pair_rules = true;
      rule_typ* forward = read_pair_rule(a, b);
      rule_typ* reverse = read_pair_rule(b, a);
      // With neither direction present, one new rule is stored under both. With just the reverse
      // present, the forward direction gets a blank rule of its own. With just the forward
      // present, the reverse entry shares it.
      if (!forward) {
        forward = reverse ? clone_rule(nullptr) : (reverse = clone_rule(nullptr));
        set_read_pair_rule(a, b, forward);
        set_read_pair_rule(b, a, reverse);
      } else if (!reverse) {
        set_read_pair_rule(b, a, reverse = forward);
      }
      // The check must come before the overlay, which writes the new clearances into forward.
      if (!edit.warned) check_crossing_clearances(scratch, forward, &edit.warned, true);
      overlay_rule(forward, scratch, &default_rule(), true, true);
      // Both directions may point to one record, which has then had the body already.
      if (reverse != forward) overlay_rule(reverse, scratch, &default_rule(), true, true);
    }
  free_scratch_rule(scratch);
  class_pair_rules_exist = true;
  compile_class_pair_rules();
  invalidate_rule_cache();
  rule_kind_marks.command |= rule_kind_bits::kClassPair;
  if (rule_kind_marks.design >= 0) rule_kind_marks.design |= rule_kind_bits::kRegion;
  return 0;
}

int rule_for_region(rule_edit& edit, const std::string& name) {
  rule_region* region = find_region(name.c_str());
  if (!region) return report_unknown_object("region", name);
  regions_edited = true;
  edit.snapshot->add_region(region);
  if (region->class_to_class) return rule_class_pair_region(edit, region);
  if (read_body(edit, ensure_rule(&region->rule), nullptr) != 0) return 1;
  // The shapes are given the region's rule after the read because ensure_rule may have made it a
  // moment ago.
  for (shape_typ* s = region->shapes; s; s = s->next) s->keepRule(region->rule);
  if (rule_kind_marks.design >= 0) rule_kind_marks.design |= rule_kind_bits::kRegion;
  region_or_image_rules_present = true;
  return 0;
}

// class_pair | class_class name ... [(directional)] body.
int rule_class_pair(rule_edit& edit) {
  std::vector<net_class_typ*> classes;
  char token[kTokenBuffer];
  int code = 0;
  // Class names run up to the first parenthesis, which the loop consumes. An unknown name ends the
  // command before a pair is touched.
  for (;;) {
    std::string name;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return 1;
    if (name == "(") break;
    net_class_typ* cls = find_class(name.c_str());
    if (!cls) return report_unknown_object("class", name);
    classes.push_back(cls);
  }
  if (classes.empty()) return 1;
  if (read_token(&code, token) != 0) return report_unexpected_eof("class_class");
  bool directional = false;
  if (word_is(token, "directional")) {
    if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "directional");
    directional = true;
  } else {
    // The body reader sees the whole first descriptor again.
    unread_token();
    // Two tokens go back, the word and the parenthesis before it. For "A B (width 10)" the loop
    // took "(" and the test took "width", so the reader starts at "(" again.
    unread_token();
  }
  grow_pair_rule_table();
  rule_kind_marks.design = rule_kind_marks.design < 0 ? rule_kind_bits::kClassPair
                                                      : rule_kind_marks.design | rule_kind_bits::kClassPair;
  rule_typ* scratch = clone_rule(nullptr);
  if (read_rule_descriptor(scratch, nullptr) != 0) {
    free_scratch_rule(scratch);
    return 1;
  }
  tidy_rule(scratch);
  // Pairs are formed by position in the typed list: "A B C" gives A-B, A-C and B-C, and a single
  // name gives none.
  for (size_t i = 0; i < classes.size(); ++i) {
    for (size_t j = i + 1; j < classes.size(); ++j) {
      const int a = classes[i]->index, b = classes[j]->index;
      edit.snapshot->add_class_pair(a, b);
      // As a pair read from the design: without the mark the lookups of
      // class-pair rules pass both classes over.
      classes[i]->pair_rules = classes[j]->pair_rules = true;
      rule_typ* forward = read_pair_rule(a, b);
      rule_typ* reverse = read_pair_rule(b, a);
      // Both directions are compared before an overlay changes them. The flag is tested again for
      // the reverse, so a warning from the forward check silences the second.
      if (!edit.warned && forward) check_crossing_clearances(scratch, forward, &edit.warned, true);
      if (!edit.warned && reverse && reverse != forward) check_crossing_clearances(scratch, reverse, &edit.warned, true);
      if (forward && reverse && forward != reverse) {
        overlay_rule(forward, scratch, &default_rule(), true, true);
        overlay_rule(reverse, scratch, &default_rule(), true, true);
      } else if (directional) {
        // The copy is taken before the overlay so that the other direction keeps its old values.
        // If A and B share a clearance of 10 and 12 is typed, the entry (a, b) becomes 12 and (b,
        // a) gets the copy with 10.
        rule_typ* split = forward ? detached_copy(forward) : clone_rule(nullptr);
        if (!forward) forward = clone_rule(nullptr);
        overlay_rule(forward, scratch, &default_rule(), true, true);
        set_read_pair_rule(a, b, forward);
        set_read_pair_rule(b, a, split);
      } else {
        // One record serves both directions, which is why other steps compare the two pointers
        // before applying a body twice.
        if (!forward) forward = clone_rule(nullptr);
        overlay_rule(forward, scratch, &default_rule(), true, true);
        set_read_pair_rule(a, b, forward);
        set_read_pair_rule(b, a, forward);
      }
    }
  }
  free_scratch_rule(scratch);
  class_pair_rules_exist = true;
  // The entries changed above are the rules as read; they are compiled once after the last pair,
  // and then the cache is dropped.
  compile_class_pair_rules();
  invalidate_rule_cache();
  rule_kind_marks.command |= rule_kind_bits::kClassPair;
  return 0;
}

// The target word and its name, then the body; -1 when the line ends
// before anything is to be done.
int run_rule(rule_edit& edit, const char* target) {
  std::string name;
  int code = 0;
  auto read_name = [&]() { return read_token_text(&code, name, TOKEN_STRIP_QUOTES) == 0; };
  if (word_prefix(target, "design", 3) || word_is(target, "PCB")) return rule_pcb(edit);
  if (word_prefix(target, "layer", 3)) return read_name() ? rule_layer(edit, name) : -1;
  if (word_is(target, "class")) return read_name() ? rule_class(edit, name) : -1;
  if (word_is(target, "group")) return read_name() ? rule_group(edit, name) : -1;
  if (word_is(target, "group_set")) {
    // Unlike the other named targets, a missing name is reported here as an error instead of
    // ending the command quietly with -1.
    if (!read_name()) return report_unexpected_eof("group_set");
    return rule_group_set(edit, name);
  }
  if (word_is(target, "class_pair") || word_is(target, "class_class")) return rule_class_pair(edit);
  if (word_is(target, "net")) return read_name() ? rule_net(edit, name) : -1;
  if (word_prefix(target, "selected", 3)) return rule_selected(edit);
  if (word_prefix(target, "padstack", 3) || word_prefix(target, "via_image", 5))
    return read_name() ? rule_padstack(edit, name) : -1;
  if (word_prefix(target, "region", 3)) return read_name() ? rule_for_region(edit, name) : -1;
  emit_message("unrecognizedToken", target, "rule");
  return 1;
}

}  // namespace

// The flag is never set back to false, so it stays true once a region has been found by a rule
// command.
bool region_rules_edited() { return regions_edited; }

int cmd_rule() { return run_rule_edit_command("rule", run_rule); }
