/*
 * Saves rule contents before an edit and writes them back on undo. Each add method builds an entry
 * that names a holder, and add fills it through capture unless that holder is already known, so
 * holders must be added before they are changed. Entries own deep copies, which the destructor
 * frees. restore first puts back the global marks, then the entries, and finally recompiles what
 * is derived from the rules. capture_live builds a second snapshot of the same holders with their
 * present contents.
 */
#include "rules/rule_snapshot.h"

#include "database/net.h"
#include "geometry/shape.h"
#include "database/reader_state.h"
#include "rules/class_pair_rules.h"
#include "rules/compiled_rules.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "undo/undo_ids.h"

namespace {

// A copy that owns everything it points to, so that it outlives edits of
// the original.
rule_typ* private_copy(const rule_typ* rule) {
  if (!rule) return nullptr;
  rule_typ* copy = rule_typ::clone(rule);
  // The copy stands alone: a link kept from the original would tie it to a chain of live rules.
  copy->special_next = nullptr;
  own_segment_lists(copy);
  return copy;
}

void free_private_copy(rule_typ* rule) { destroy_owning_rule(rule); }

// The record keeps its address (compiled rules and holders point at it);
// only its content becomes that of the saved copy.
void put_content(rule_typ* target, const rule_typ* saved) {
  // The chain link belongs to the record's place among live rules, not to its content, so it is
  // held over the clear and the copy.
  rule_typ* const chain = target->special_next;
  // The layer sub-rules are reached through the target, so their segment lists have to go before
  // the clear.
  for (layer_rule_cell* c = target->layer_rules; c; c = c->next) rule_typ::free_segment_lists(c->rule);
  rule_typ::free_segment_lists(target);
  rule_typ::clear(target);
  rule_typ::copy_deep(target, saved);
  own_segment_lists(target);
  target->special_next = chain;
}

void drop_holder_rule(rule_typ** slot) {
  free_private_copy(*slot);
  *slot = nullptr;
}

// Ends in one of three ways: nothing saved empties the slot, an occupied slot keeps its record and
// gets new content, and an empty slot receives a fresh copy. The saved rule stays with the
// snapshot, which can therefore be restored again.
void put_in_slot(rule_typ** slot, const rule_typ* saved) {
  if (!saved) {
    drop_holder_rule(slot);
  } else if (*slot) {
    put_content(*slot, saved);
  } else {
    *slot = private_copy(saved);
  }
}

}  // namespace

// The global marks are read here, not in add, so the object must be constructed before the command
// touches them.
rule_snapshot::rule_snapshot()
    : design_marks_(rule_kind_marks.design),
      command_marks_(rule_kind_marks.command),
      class_pairs_exist_(class_pair_rules_exist) {}

rule_snapshot::~rule_snapshot() {
  for (entry& e : entries_) {
    free_private_copy(e.saved);
    free_private_copy(e.saved_reverse);
  }
}

void rule_snapshot::capture(entry& e) const {
  switch (e.what) {
    case kind::rule:
      e.present = e.rule != nullptr;
      e.saved = private_copy(e.rule);
      break;
    case kind::slot:
    case kind::region:
      e.present = *e.slot != nullptr;
      e.saved = private_copy(*e.slot);
      break;
    case kind::net: {
      // A net that can't be found by its id is recorded as having no rule.
      const net_typ* net = undo_object<net_typ>(e.net_id);
      e.present = net && net->own_rule;
      e.saved = net ? private_copy(net->own_rule) : nullptr;
      break;
    }
    case kind::pair: {
      rule_typ* forward = read_pair_rule(e.a, e.b);
      rule_typ* reverse = read_pair_rule(e.b, e.a);
      e.present = forward != nullptr;
      e.saved = private_copy(forward);
      // When both orders share one record, saved_reverse stays null, and restore_entry then stores
      // a single copy under both.
      if (reverse != forward) e.saved_reverse = private_copy(reverse);
      break;
    }
    case kind::relatives:
      e.relatives = relative_entries_of(e.holder);
      break;
  }
}

bool rule_snapshot::same_holder(const entry& a, const entry& b) {
  if (a.what != b.what) return false;
  switch (a.what) {
    case kind::rule:
      return a.rule == b.rule;
    case kind::slot:
    case kind::region:
      return a.slot == b.slot;
    case kind::net:
      return a.net_id == b.net_id;
    case kind::pair:
      // Order doesn't matter: (2, 5) and (5, 2) are one holder, since capture saves both
      // directions.
      return (a.a == b.a && a.b == b.b) || (a.a == b.b && a.b == b.a);
    case kind::relatives:
      return a.holder == b.holder;
  }
  return false;
}

void rule_snapshot::add(entry e) {
  // The first snapshot of a holder is the state before the command.
  for (const entry& known : entries_)
    if (same_holder(known, e)) return;
  // Copies are made only after the duplicate check, so a rejected entry has allocated nothing. The
  // vector's element then takes over the pointers.
  capture(e);
  entries_.push_back(e);
}

void rule_snapshot::add_rule(rule_typ* rule) {
  entry e;
  e.what = kind::rule;
  e.rule = rule;
  add(e);
}

void rule_snapshot::add_slot(rule_typ** slot) {
  entry e;
  e.what = kind::slot;
  e.slot = slot;
  add(e);
}

void rule_snapshot::add_region(rule_region* region) {
  entry e;
  e.what = kind::region;
  e.region = region;
  // With the slot set as well, capture and same_holder treat a region like a plain slot; the
  // region itself is needed only for its shapes.
  e.slot = &region->rule;
  add(e);
}

void rule_snapshot::add_net(net_typ* net) {
  entry e;
  e.what = kind::net;
  e.net_id = ptr_to_undo_id(net);
  add(e);
}

void rule_snapshot::add_class_pair(int a, int b) {
  entry e;
  e.what = kind::pair;
  e.a = a;
  e.b = b;
  add(e);
}

void rule_snapshot::add_relatives(const void* holder) {
  entry e;
  e.what = kind::relatives;
  e.holder = holder;
  add(e);
}

// Copies only the fields that locate a holder, never the saved pointers, which would otherwise be
// freed twice. The new object is handed to the caller.
state_snapshot* rule_snapshot::capture_live() const {
  auto* live = new rule_snapshot;
  for (const entry& e : entries_) {
    entry copy;
    copy.what = e.what;
    copy.rule = e.rule;
    copy.slot = e.slot;
    copy.region = e.region;
    copy.net_id = e.net_id;
    copy.a = e.a;
    copy.b = e.b;
    copy.holder = e.holder;
    capture(copy);
    live->entries_.push_back(copy);
  }
  return live;
}

void rule_snapshot::restore_entry(const entry& e) const {
  switch (e.what) {
    case kind::rule:
      if (e.saved) put_content(e.rule, e.saved);
      break;
    case kind::slot:
      put_in_slot(e.slot, e.present ? e.saved : nullptr);
      break;
    case kind::region:
      put_in_slot(e.slot, e.present ? e.saved : nullptr);
      // put_in_slot may have freed the record or made another, so the shapes are given the
      // region's current rule.
      for (shape_typ* s = e.region->shapes; s; s = s->next) s->keepRule(e.region->rule);
      break;
    case kind::net:
      if (net_typ* net = undo_object<net_typ>(e.net_id)) put_in_slot(&net->own_rule, e.present ? e.saved : nullptr);
      break;
    case kind::pair: {
      rule_typ* forward = read_pair_rule(e.a, e.b);
      rule_typ* reverse = read_pair_rule(e.b, e.a);
      // Both table entries are emptied before the records are freed, and a record shared by both
      // orders is freed once.
      set_read_pair_rule(e.a, e.b, nullptr);
      set_read_pair_rule(e.b, e.a, nullptr);
      if (reverse != forward) free_private_copy(reverse);
      free_private_copy(forward);
      if (!e.present) break;
      rule_typ* f = private_copy(e.saved);
      set_read_pair_rule(e.a, e.b, f);
      set_read_pair_rule(e.b, e.a, e.saved_reverse ? private_copy(e.saved_reverse) : f);
      break;
    }
    case kind::relatives:
      put_back_relative_entries(e.holder, e.relatives);
      break;
  }
}

void rule_snapshot::restore() const {
  // The marks go back even when there are no entries; only the recompiling is skipped then.
  rule_kind_marks.design = design_marks_;
  rule_kind_marks.command = command_marks_;
  class_pair_rules_exist = class_pairs_exist_;
  if (entries_.empty()) return;
  bool pairs = false;
  for (const entry& e : entries_) {
    restore_entry(e);
    pairs = pairs || e.what == kind::pair;
  }
  // Compiling waits until the loop is done, so that it sees all holders restored rather than a mix
  // of old and new.
  rebuild_class_rules();
  compile_fromto_group_rules();
  compile_member_rules();
  if (pairs) compile_class_pair_rules();
  invalidate_rule_cache();
}

void record_rule_snapshot(rule_snapshot* snapshot) {
  // Emptiness counts entries only, so a snapshot that holds nothing but marks is dropped.
  if (snapshot && snapshot->empty()) {
    delete snapshot;
    return;
  }
  record_state_snapshot(snapshot);
}
