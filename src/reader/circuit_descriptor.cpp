/*
 * Reads the circuit and layer_rule elements of a design rule from the token stream into a
 * rule_typ, and lays one rule over another. read_circuit_descriptor looks at the keyword after
 * each "(" and hands the rest of the element to a reader, which takes its own ")" and returns 0,
 * or 1 on failure, which ends the whole circuit. read_layer_rule reads its rule once into a
 * scratch rule and sends it through overlay_rule to each layer named. An overlay leaves "off"
 * marks on the target, and normalise_segment_lists applies and clears them afterwards. Besides the
 * rule itself, the readers set the shared rule_marks and rule_mask, which tell the rest of the
 * program what kinds of rule were given.
 */
#include "reader/circuit_descriptor.h"

#include "reader/method_rule_reader.h"

#include <string>
#include <vector>

#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "reader/rule_items.h"
#include "database/reader_state.h"
#include "database/rule_holders.h"
#include "reader/rule_descriptor.h"
#include "database/testpoint_rules.h"
#include "rules/noise_tables.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"


namespace {

// Noise and segment entries share one list and differ only by weight: above zero is noise, zero or
// less is a segment entry.
bool is_noise(const segment_rule_entry* e) { return e->weight > 0; }

// Removes the noise entries (noise) or the segment entries (not noise).
void purge(segment_rule_entry** list, bool noise) {
  // list is the address of the link that leads to the current entry, so the head is removed like
  // any other entry. After a removal it stays put, since the link already leads to the next entry.
  while (*list) {
    if (is_noise(*list) == noise) {
      segment_rule_entry* gone = *list;
      *list = gone->next;
      delete gone;
    } else {
      list = &(*list)->next;
    }
  }
}

// The source's entries joined to the target's list (copies, or the source
// list itself).  A copied entry takes the place of the target's entry of
// its gap and kind, as a table read again sets it: the same rules given
// twice leave one table, not every entry twice.
void merge_segments(segment_rule_entry** target, segment_rule_entry* source, bool copy) {
  if (!source) return;
  if (copy) {
    for (const segment_rule_entry* e = source; e; e = e->next) set_segment_entry(target, e->length, e->gap, e->weight);
    return;
  }
  // Without copy the source's own entries are hung on the target's end, and both rules then hold
  // the same memory, which must be freed only once. The walk compares addresses: hanging the same
  // source on a second time would close the chain into a ring.
  while (*target) {
    if (*target == source) return;  // already shared
    target = &(*target)->next;
  }
  *target = source;
}

// An "off" mark in the source wins over its entries: they are not merged at all, not even those of
// the kind left on. With noise_off alone and target weights 0 and 5, the 5 goes and the 0 stays.
// The marks are also set on the target, so that a later overlay of that rule passes them on.
void merge_kind(rule_typ* target, segment_rule_entry* rule_typ::*list, segment_rule_entry* source, uint32_t flags,
                uint32_t noise_off, uint32_t segment_off, bool copy) {
  if (flags & (noise_off | segment_off)) {
    if (flags & noise_off) purge(&(target->*list), true);
    if (flags & segment_off) purge(&(target->*list), false);
    target->rule_flags |= flags & (noise_off | segment_off);
  } else if (source) {
    merge_segments(&(target->*list), source, copy);
  }
}

// Purges again, since entries may have joined the list after a mark was set. The marks are cleared
// last, and from then on the lists alone say what applies.
void normalise_one(rule_typ* r) {
  namespace b = rule_flag_bits;
  if (r->rule_flags & b::kParallelNoiseOff) purge(&r->parallel_segments, true);
  if (r->rule_flags & b::kParallelSegmentOff) purge(&r->parallel_segments, false);
  if (r->rule_flags & b::kTandemNoiseOff) purge(&r->tandem_segments, true);
  if (r->rule_flags & b::kTandemSegmentOff) purge(&r->tandem_segments, false);
  r->rule_flags &= ~(b::kParallelNoiseOff | b::kParallelSegmentOff | b::kTandemNoiseOff | b::kTandemSegmentOff);
}

// -- the circuit elements ------------------------------------------------------------------

void free_array_uses(link_typ* list) {
  // The array uses belong to this list, so they are deleted while the links still lead to them.
  // The padstacks and layers in the other lists belong to the design, and there only the links are
  // freed.
  for (link_typ* l = list; l; l = l->next) delete static_cast<via_array_use*>(l->item);
  free_links(list);
}

}  // namespace

// Reads what follows "(use_array" up to its ")". For "(use_array A 2 3 (cut_size 10 20))" count1
// is 2, count2 is 3, and the cut size is read from 10 and 20. The integers and the cut_size list
// may come in either order.
static int read_use_array(rule_typ* rule) {
  std::string name;
  int code;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("use_via");
  term_typ* via = find_via(name.c_str());
  // A via that exists but has no array template is reported just like an unknown name.
  if (!via || !via->p_pads || !via->p_pads->va_template) {
    emit_message("viaNotFound", name.c_str());
    return 1;
  }
  // The padstack goes into both lists: use_via allows it as a via, and use_array holds its counts
  // and cut size.
  push_link(&rule->use_via, via->p_pads);
  auto* use = new via_array_use;
  use->array_template = via->p_pads;
  // Linked before its values are read, so the rule already owns the record if a later token fails.
  push_link(&rule->use_array, use);
  int counts = 0;
  char token[kTokenBuffer];
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("use_via");
    if (is_close(token)) return 0;
    if (code == TOKEN_INT) {
      const int v = std::atoi(token);
      if (counts == 0) use->count1 = v;
      else if (counts == 1) use->count2 = v;
      // Integers after the second are counted but not stored.
      ++counts;
      continue;
    }
    if (!is_open(token) || read_token(&code, token) != 0 || !word_is(token, "cut_size")) return 1;
    if (read_coord(&use->cut_width) != 0 || read_coord(&use->cut_height) != 0) return 1;
    if (expect_close("cut_size") != 0) return 1;
  }
}

int read_use_via(rule_typ* rule) {
  // The old lists go before the first name is read, so an empty list leaves the rule with no vias
  // of its own, and a failure does not bring the old ones back.
  free_links(rule->use_via);
  rule->use_via = nullptr;
  free_array_uses(rule->use_array);
  rule->use_array = nullptr;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    std::string name;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("use_via");
    if (name == ")") break;
    if (name == "(") {
      if (read_token(&code, token) != 0) return report_unexpected_eof("use_via");
      if (!word_is(token, "use_array")) return 1;
      if (read_use_array(rule) != 0) return 1;
      continue;
    }
    term_typ* via = find_via(name.c_str());
    if (!via) {
      emit_message("viaNotFound", name.c_str());
      return 1;
    }
    set_current_padstack(via->p_pads);
    // The end is looked for again for each via, because read_use_array adds to this same list in
    // between.
    link_typ** tail = &rule->use_via;
    while (*tail) tail = &(*tail)->next;
    *tail = new_link_to(via->p_pads);
  }
  set_use_via_given_once(1);
  rule_marks.use_via = true;
  return 0;
}

namespace {

// Layers and layer sets replace each other: each of the two readers empties both lists, so the
// rule holds only the kind given last. Exclusive sets make no sense for plain layers, so that flag
// goes too.
int read_use_layer(rule_typ* rule) {
  free_links(rule->use_layer);
  free_links(rule->use_layerset);
  rule->use_layer = rule->use_layerset = nullptr;
  rule->rule_flags &= ~rule_flag_bits::kExclusiveLayerSets;
  link_typ** tail = &rule->use_layer;
  for (;;) {
    std::string name;
    int code;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("use_layer");
    if (name == ")") break;
    layer_typ* layer = find_design_layer(name.c_str());
    // The name must belong to a layer with an index above zero; any other is reported as unknown.
    if (!layer || layer->index <= 0) {
      emit_message("unknownObjectType", "Layer", name.c_str());
      return 1;
    }
    *tail = new_link_to(layer);
    tail = &(*tail)->next;
  }
  set_use_layer_given_once(1);
  rule_marks.use_layer = true;
  return 0;
}

int read_use_layerset(rule_typ* rule) {
  free_links(rule->use_layer);
  free_links(rule->use_layerset);
  rule->use_layer = rule->use_layerset = nullptr;
  link_typ** tail = &rule->use_layerset;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    std::string name;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("use_layerset");
    if (name == ")") break;
    if (name == "(") {
      if (read_token(&code, token) != 0 || !word_is(token, "exclusive_layer_set")) return 1;
      if (read_token(&code, token) != 0) return 1;
      // This may stand before, between or after the set names; the last one given counts.
      if (word_is(token, "on")) rule->rule_flags |= rule_flag_bits::kExclusiveLayerSets;
      else if (word_is(token, "off")) rule->rule_flags &= ~rule_flag_bits::kExclusiveLayerSets;
      else return 1;
      if (expect_close("exclusive_layer_set") != 0) return 1;
      continue;
    }
    layer_set_typ* set = find_any_layer_set(name.c_str());
    if (!set) {
      emit_message("unknownObjectType", "Layerset", name.c_str());
      return 1;
    }
    *tail = new_link_to(set);
    tail = &(*tail)->next;
  }
  // An object is routed on one of its sets, chosen by where its wires lie:
  // a signal layer in two sets would leave the choice open.
  for (const link_typ* a = rule->use_layerset; a; a = a->next)
    for (const link_typ* b = a->next; b; b = b->next) {
      const auto* first = static_cast<const layer_set_typ*>(a->item);
      const auto* second = static_cast<const layer_set_typ*>(b->item);
      for (const link_typ* l = second->layers; l; l = l->next) {
        const auto* layer = static_cast<const layer_typ*>(l->item);
        // Only signal layers count, so sets may share layers of other kinds. With sets {L1, L2}
        // and {L2, L3} the signal layer L2 is refused. Naming one set twice is refused too if it
        // holds a signal layer, as each link is compared with the later ones.
        if (!(layer->kind_flags & layer_kind_bits::kSignal) || !layer_in_set(first, layer)) continue;
        emit_message("dupLayerInLayersets", layer->name, second->name);
        free_links(rule->use_layerset);
        rule->use_layerset = nullptr;
        return 1;
      }
    }
  // The flag is dropped when no set was named, since it would have nothing to apply to.
  if (!rule->use_layerset) rule->rule_flags &= ~rule_flag_bits::kExclusiveLayerSets;
  set_use_layer_given_once(1);
  rule_marks.use_layer = true;
  return 0;
}

// The shield fields are written only after the whole list has been read and checked, so a failed
// statement leaves the rule's old shield. The stored codes are 1 off, 2 parallel, 3 tandem and 4
// coax.
int read_shield(rule_typ* rule, net_typ* owner) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("shield");
  if (word_is(token, "off")) {
    rule->shield = 1;
    rule->shield_use_net = rule->shield_use_net2 = nullptr;
    return expect_close("shield");
  }
  if (!word_is(token, "on")) return report_unrecognized_token(token, "shield");
  // Zero means that no type was given, which becomes 2, parallel, at the end.
  uint8_t kind = 0;
  net_typ* nets[2] = {nullptr, nullptr};
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("shield");
    if (is_close(token)) break;
    if (!is_open(token)) return report_expected_parens(token, "shield");
    if (read_token(&code, token) != 0) return report_unexpected_eof("shield");
    if (word_is(token, "type")) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("type");
      if (word_is(token, "parallel")) kind = 2;
      else if (word_is(token, "tandem")) kind = 3;
      else if (word_is(token, "coax")) kind = 4;
      else return report_unrecognized_token(token, "type");
      if (kind > 2) rule_marks.non_parallel_shields = true;
      if (expect_close("type") != 0) return 1;
    } else if (word_is(token, "use_net")) {
      int n = 0;
      for (;;) {
        std::string name;
        if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("use_net");
        if (name == ")") break;
        net_typ* net = find_net(name.c_str());
        if (!net) {
          emit_message("netNotFound", name.c_str());
          return 1;
        }
        if (owner && net == owner) {
          emit_message("noSelfShield");
          return 1;
        }
        // Only the first two nets are kept. Further names are still looked up and compared with
        // the owner, so a bad one fails the statement.
        if (n < 2) nets[n++] = net;
      }
    } else {
      return report_unrecognized_token(token, "shield");
    }
  }
  if (!nets[0]) {
    emit_message("missingShieldNet");
    return 1;
  }
  rule->shield = kind ? kind : 2;
  // Without this bit the shield gap and width of every rule are passed over.
  rule_mask |= rule_mask_bits::kShielding;
  rule->shield_use_net = nets[0];
  rule->shield_use_net2 = nets[1];
  return 0;
}

// (switch_window ...) and (sample_window ...) after the keyword.
int read_time_windows(rule_typ* rule, bool sample, const char* keyword) {
  // The pairs are gathered in a list apart from the rule. The rule's old windows are freed only
  // once the statement has been read in full, and the failing exits from the loop free the new
  // list instead.
  time_window_typ* list = nullptr;
  bool open = false;
  int pairs = 0;
  char token[kTokenBuffer];
  int code;
  auto fail = [&]() {
    free_time_windows(list);
    return 1;
  };
  for (;;) {
    if (read_token(&code, token) != 0) {
      report_unexpected_eof(keyword);
      return fail();
    }
    if (is_close(token)) break;
    if (code != TOKEN_INT) {
      report_expected_parens(token, keyword);
      return fail();
    }
    const int start = std::atoi(token);
    // A negative start ends the list: "10 20 -1 -1)" gives the pair 10 to 20 and an open window.
    // The second value may be left out, in which case the token read next is already the ")".
    if (start < 0) {
      // An open window: the value after it goes.
      open = true;
      if (read_token(&code, token) != 0) return fail();
      if (!is_close(token) && expect_close(keyword) != 0) return fail();
      break;
    }
    if (read_token(&code, token) != 0) {
      report_unexpected_eof(keyword);
      return fail();
    }
    const int stop = std::atoi(token);
    if (code != TOKEN_INT || stop < 0) {
      emit_message("tokenNotPositiveInt", token, keyword);
      return fail();
    }
    // Equal start and stop are accepted.
    if (stop < start) {
      emit_message("badWindowOrder", keyword);
      return fail();
    }
    auto* w = new_time_window();
    w->start = static_cast<int16_t>(start);
    w->stop = static_cast<int16_t>(stop);
    // Ascending by start: a new pair goes before the first pair that does
    // not start earlier.
    time_window_typ** at = &list;
    while (*at && (*at)->start < start) at = &(*at)->next;
    w->next = *at;
    *at = w;
    ++pairs;
  }
  // An open window alone is enough; the rule then gets an empty list with its bit set.
  if (!pairs && !open) {
    emit_message("noTimeWindowPairs", keyword);
    return fail();
  }
  time_window_typ*& slot = sample ? rule->sample_window : rule->switch_window;
  free_time_windows(slot);
  slot = list;
  const uint32_t bit = sample ? rule_flag_bits::kSampleWindowOff : rule_flag_bits::kSwitchWindowOff;
  // The bit is cleared as well as set, so a statement without an open window undoes an earlier one
  // that had it.
  if (open) rule->rule_flags |= bit;
  else rule->rule_flags &= ~bit;
  return 0;
}

int read_priority(rule_typ* rule) {
  int v;
  if (read_int_or_report(&v, "priority") != 0) return 1;
  // A negative value takes the design default's priority, and zero is stored after a message.
  // Larger values are held to 255 because the field has eight bits: 300 would otherwise be stored
  // as 44.
  if (v < 0) {
    rule->priority = design_default_rule().priority;
  } else if (v == 0) {
    emit_message("ignoringZero", "priority");
    rule->priority = 0;
  } else {
    rule->priority = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
  return expect_close("priority");
}

int read_timing_severity(rule_typ* rule) {
  int v;
  if (read_int_or_report(&v, "timing_severity") != 0) return 1;
  // Held to 0 through 10: -3 becomes 0 and 14 becomes 10.
  rule->timing_severity = static_cast<int8_t>(v < 0 ? 0 : v > 10 ? 10 : v);
  return expect_close("timing_severity");
}

}  // namespace

bool overlay_rule(rule_typ* target, const rule_typ* source, const rule_typ* blank, bool merge_lists, bool copy) {
  namespace b = rule_flag_bits;
  if (!target || !source) return false;
  const uint32_t off_marks = b::kParallelNoiseOff | b::kParallelSegmentOff | b::kTandemNoiseOff | b::kTandemSegmentOff;
  // The rest of the source is merged; its lists and marks are set aside.
  rule_typ rest = *source;
  // The lists need merge_kind, which knows about sharing and "off" marks, so the general merge
  // must not see them. Layer rules are not passed on by an overlay at all.
  rest.parallel_segments = rest.tandem_segments = nullptr;
  rest.rule_flags &= ~off_marks;
  rest.layer_rules = nullptr;
  rule_typ::merge(target, &rest, blank ? blank : &default_rule(), false);
  merge_testpoint_rule(target, source, true);
  // Without merge_lists the target's segment lists and marks stay as they are, and the result
  // still tells of the source's parallel-noise mark.
  if (merge_lists) {
    merge_kind(target, &rule_typ::parallel_segments, source->parallel_segments, source->rule_flags,
               b::kParallelNoiseOff, b::kParallelSegmentOff, copy);
    merge_kind(target, &rule_typ::tandem_segments, source->tandem_segments, source->rule_flags, b::kTandemNoiseOff,
               b::kTandemSegmentOff, copy);
  }
  return (source->rule_flags & b::kParallelNoiseOff) != 0;
}

void normalise_segment_lists(rule_typ* rule) {
  if (!rule) return;
  normalise_one(rule);
  // The marks of a layer's rule act on that rule's own lists, so each is handled apart from the
  // main rule.
  for (layer_rule_cell* c = rule->layer_rules; c; c = c->next)
    if (c->rule) normalise_one(c->rule);
}

int read_int_then_close(int32_t* out, const char* keyword) {
  // The value is already in *out when the ")" turns out to be missing, so callers must go by the
  // result.
  if (read_nonneg_coord(out) != 0) return report_failed_to_get_token("integer", keyword);
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_close(token)) return report_failed_to_get_token(")", keyword);
  return 0;
}

namespace {
// The method rules' object code of a holder context.
int method_object_of(int context) {
  // Only these two contexts have a different code among the method rules; others, such as 8 for a
  // net, pass through unchanged.
  switch (context) {
    case 32: return 2;  // group
    case 64: return 4;  // group set
    default: return context;
  }
}
}  // namespace

int read_circuit_descriptor(rule_typ* rule, int context, net_typ* owner) {
  char token[kTokenBuffer];
  int code;
  int elements = 0;
  for (;;) {
    if (read_token(&code, token) != 0) {
      // The circuit command may end with its line.
      if (elements && (current_syntax_options() & SINGLE_STATEMENT)) break;
      return report_unexpected_eof("circuit");
    }
    if (is_close(token)) break;
    if (!is_open(token)) return report_expected_parens(token, "circuit");
    if (read_token(&code, token) != 0) return report_unexpected_eof("circuit");
    int result;
    if (word_is(token, "use_via")) {
      result = read_use_via(rule);
    } else if (word_is(token, "switch_window_table")) {
      result = read_switch_window_table(rule);
    } else if (word_is(token, "use_layer")) {
      result = read_use_layer(rule);
    } else if (word_is(token, "use_layerset")) {
      result = read_use_layerset(rule);
    } else if (word_is(token, "shield")) {
      result = read_shield(rule, owner);
    } else if (word_prefix(token, "priority", 4)) {
      result = read_priority(rule);
    } else if (word_prefix(token, "timing_severity", 4)) {
      result = read_timing_severity(rule);
    } else if (word_prefix(token, "switch_window", 8)) {
      result = read_time_windows(rule, false, "switch_window");
    } else if (word_prefix(token, "sample_window", 8)) {
      result = read_time_windows(rule, true, "sample_window");
    } else if ((result = read_hs_property(token, rule)) == -1 &&
               (result = read_method_rule(token, rule, method_object_of(context))) == -1) {
      result = skip_unread_list("Circuit entry", token);
    }
    if (result != 0) return 1;
    ++elements;
  }
  invalidate_rule_cache();
  return 0;
}

// The names run up to the "(" that opens the rule, and at least one is needed. The target is not
// touched until the rule and the closing ")" have been read.
int read_layer_rule(rule_typ* target) {
  std::vector<int> layers;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    std::string name;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("layer_rule");
    if (name == "(") break;
    if (name == ")") {
      emit_message("layerNameMissing");
      return 1;
    }
    layer_typ* layer = find_design_layer(name.c_str());
    if (!layer) {
      emit_message("layerNotFound", name.c_str());
      return 1;
    }
    if (layer->index <= 0 || !(layer->kind_flags & (layer_kind_bits::kSignal | layer_kind_bits::kMixed))) {
      // One such layer drops the whole element, including the layers named before it: a signal
      // layer followed by this one gets no rule either. The loop passes over remaining names and
      // nested lists up to the element's own ")", and the end of input also counts as success.
      emit_message("noLayerRules", name.c_str());
      // The rest of the element: the rule's list, then the element's ")".
      for (;;) {
        if (read_token(&code, token) != 0) return 0;
        if (is_open(token)) {
          if (skip_sexpr() != 0) return 0;
        } else if (is_close(token)) {
          return 0;
        }
      }
    }
    bool listed = false;
    // A layer named twice is kept once, so the rule is laid onto it only once.
    for (int l : layers) listed = listed || l == layer->index;
    if (!listed) layers.push_back(layer->index);
  }
  if (layers.empty()) {
    emit_message("layerNameMissing");
    return 1;
  }
  if (read_token(&code, token) != 0 || !word_is(token, "rule")) return report_failed_to_get_token("rule", "layer_rule");
  rule_typ* scratch = clone_rule(nullptr);
  bool reorder_given = false;
  if (read_rule_descriptor(scratch, &reorder_given) != 0 || expect_close("layer_rule") != 0) {
    destroy_rule(scratch);
    return 1;
  }
  for (int layer : layers) {
    // A layer that already has a rule keeps it and gets the new values on top, so several
    // layer_rule elements for one layer add up. A layer without one starts from a fresh rule.
    layer_rule_cell* cell = target->layer_rules;
    while (cell && cell->layer != layer) cell = cell->next;
    if (!cell) {
      cell = new layer_rule_cell;
      cell->layer = layer;
      cell->rule = clone_rule(nullptr);
      cell->next = target->layer_rules;
      target->layer_rules = cell;
    }
    // The segment entries must be copied here: the scratch rule serves several layers and is
    // destroyed below, and shared entries would be left dangling in the layer rules.
    overlay_rule(cell->rule, scratch, &default_rule(), true, true);
  }
  // Every layer has its own copies by now, so the scratch rule's lists can go with it.
  rule_typ::free_segment_lists(scratch);
  destroy_rule(scratch);
  rule_marks.layer_rules = true;
  invalidate_rule_cache();
  return 0;
}
