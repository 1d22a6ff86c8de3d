/*
 * Parses the bodies of several parenthesised rule items token by token and stores the values in a
 * rule record or, for device items, in the shared device rules. The readers pull from one common
 * token stream through item_reader, so each helper must consume exactly its own closing
 * parenthesis or the next reader starts at the wrong token. A return of 0 means success. Width
 * clearances and test points are built in separate records and attached once parsed, while the
 * other readers write straight into their target. The segment functions parse nothing and just
 * edit a linked list.
 */
#include "reader/rule_items.h"

#include <cstring>

#include "database/component.h"
#include "database/library.h"
#include "database/links.h"
#include "database/term.h"
#include "database/width_clear.h"
#include "database/ic/device_rules.h"
#include "database/keywords.h"
#include "reader/name_matching.h"
#include "reader/reader_services.h"
#include "database/design_rule_settings.h"
#include "reader/structure_section.h"
#include "database/testpoint_rules.h"
#include "database/rule_record.h"
#include "runtime/counts.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

// Holds the last token read, and next() overwrites it, so a keyword needed later has to be copied
// out first. close() also consumes a token when it fails, leaving the unexpected one in token for
// the error report.
struct item_reader {
  char token[kTokenBuffer] = {};
  int code = 0;
  bool next() { return read_token(&code, token) == 0; }
  bool close() { return next() && is_close(token); }
};

// -- width-based clearances ----------------------------------------------------------------

uint32_t width_clear_kind(const char* word) {
  namespace f = width_clear_flags;
  // Mixed pairs are accepted in either order and map to one flag, so pin_wire and wire_pin give
  // the same kind. A result of 0 means an unknown word, which the caller turns into a failure.
  if (word_is(word, "wire_wire")) return f::kWireWire;
  if (word_is(word, "wire_pin") || word_is(word, "pin_wire")) return f::kPinWire;
  if (word_is(word, "wire_via") || word_is(word, "via_wire")) return f::kViaWire;
  if (word_is(word, "wire_area") || word_is(word, "area_wire")) return f::kAreaWire;
  if (word_is(word, "via_via")) return f::kViaVia;
  if (word_is(word, "via_pin") || word_is(word, "pin_via")) return f::kViaPin;
  if (word_is(word, "via_area") || word_is(word, "area_via")) return f::kViaArea;
  return 0;
}

// (clear <c>) with its ")".
int read_clear(item_reader& r, int32_t* out) {
  if (!r.next() || !is_open(r.token) || !r.next() || !word_prefix(r.token, "clear", 5)) return 1;
  if (read_nonneg_coord(out) != 0 || *out < 0) return 1;
  return r.close() ? 0 : 1;
}

// Keeps the list in descending width_threshold order, with a new entry going ahead of those of
// equal width. With thresholds 30, 20 and 10 in the list, a 25 lands between 30 and 20.
void insert_width_entry(rule_typ* rule, width_clear_typ* entry) {
  namespace f = width_clear_flags;
  auto** p = reinterpret_cast<width_clear_typ**>(&rule->width_based_clear);
  while (*p && (*p)->width_threshold > entry->width_threshold) p = &(*p)->next;
  // Two entries of equal width count as the same rule when their kinds and the adjacent-width flag
  // match and both have, or both lack, a length threshold. The length value itself is not
  // compared, so a new length replaces the old one.
  constexpr uint32_t key = f::kAllKinds | f::kAdjacentWidth;
  if (*p && (*p)->width_threshold == entry->width_threshold && ((*p)->flags & key) == (entry->flags & key) &&
      ((*p)->length_threshold >= 0) == (entry->length_threshold >= 0)) {
    width_clear_typ* old = *p;
    entry->next = old->next;
    *p = entry;
    // Frees a node of the rule's list, which is why own_width_entries has to run before the first
    // insertion: otherwise a list shared with the undo copy would lose a node still in use.
    free_width_clear(old);
    return;
  }
  entry->next = *p;
  *p = entry;
}

// The rule's list may be shared with a copy kept for undo, so the entries
// are inserted into a copy of it.
void own_width_entries(rule_typ* rule) {
  // The struct assignment copies next too, so the walk goes on into the old list and relinks it
  // node by node. The old nodes are left alone for whoever else holds them.
  for (auto** p = reinterpret_cast<width_clear_typ**>(&rule->width_based_clear); *p; p = &(*p)->next) {
    width_clear_typ* copy = new_width_clear();
    *copy = **p;
    *p = copy;
  }
}

}  // namespace

// Expects optional type groups first, then one or more width entries, up to the parenthesis that
// closes the whole item. Entries inserted before a later one fails stay in the rule.
int read_width_based_clear(rule_typ* rule) {
  namespace f = width_clear_flags;
  item_reader r;
  uint32_t kinds = 0;
  if (!r.next() || !is_open(r.token) || !r.next()) return 1;
  // Several type groups add up: (type wire_wire) (type via_via) gives both flags for all the width
  // entries that follow. The last read of each pass leaves the word after the next opening
  // parenthesis in token, ready for this test or the width loop.
  while (word_is(r.token, "type")) {
    for (;;) {
      if (!r.next()) return 1;
      if (is_close(r.token)) break;
      const uint32_t k = width_clear_kind(r.token);
      if (!k) return 1;
      kinds |= k;
    }
    if (!r.next() || !is_open(r.token) || !r.next()) return 1;
  }
  // Without a named kind the clearance applies to all of them.
  if (!kinds) kinds = f::kAllKinds;
  bool own_list = false;
  for (;;) {
    if (!word_prefix(r.token, "width_thresh", 3)) return 1;
    auto* e = new_width_clear();
    e->flags = kinds;
    if (read_nonneg_coord(&e->width_threshold) != 0 || e->width_threshold < 0 || read_clear(r, &e->clearance) != 0) {
      free_width_clear(e);
      return 1;
    }
    if (!r.next()) {
      free_width_clear(e);
      return 1;
    }
    // After the first clearance, a closing parenthesis ends the entry, and an opening one starts
    // the optional length or adjacent-width part with its own second clearance.
    if (is_open(r.token)) {
      const bool length = r.next() && word_prefix(r.token, "length_thresh", 4);
      const bool adjacent = !length && word_prefix(r.token, "adj_wire_width_thresh", 3);
      // read_clear takes the parenthesis of its own item, so two more remain: one for the length
      // part and one for the width entry.
      if ((!length && !adjacent) || read_nonneg_coord(&e->length_threshold) != 0 || e->length_threshold < 0 ||
          read_clear(r, &e->long_clearance) != 0 || !r.close() || !r.close()) {
        free_width_clear(e);
        return 1;
      }
      if (adjacent) e->flags |= f::kAdjacentWidth;
    } else if (!is_close(r.token)) {
      free_width_clear(e);
      return 1;
    }
    // Done once per call and not before an entry has parsed completely, so a failure in the first
    // entry leaves the rule's list as it was. Copying again for later entries would abandon the
    // nodes just made.
    if (!own_list) own_width_entries(rule);
    own_list = true;
    insert_width_entry(rule, e);
    invalidate_rule_cache();
    if (!r.next()) return 1;
    if (is_close(r.token)) return 0;
    if (!is_open(r.token) || !r.next()) return 1;
  }
}

// ---------------------------------------------------------------------------
// Segment lists

void set_segment_entry(segment_rule_entry** list, int value, int key, double real) {
  // An entry is identified by its gap together with whether its weight is above zero, so one gap
  // can hold two entries. With gap 5 and weight 2.0 present, weight 3.0 overwrites it in place,
  // while weight 0.0 or -1.0 adds a second entry.
  const bool positive = real > 0.0;
  for (segment_rule_entry* e = *list; e; e = e->next)
    if (e->gap == key && (e->weight > 0.0) == positive) {
      e->length = value;
      e->weight = real;
      return;
    }
  segment_rule_entry* n = new_segment_rule_entry();
  n->gap = key;
  n->length = value;
  n->weight = real;
  // Descending by gap, with the new entry after those of equal gap.
  segment_rule_entry** p = list;
  while (*p && (*p)->gap >= key) p = &(*p)->next;
  n->next = *p;
  *p = n;
}

// Moves a pointer to the link rather than to the node, so removing the head needs no special case.
// A weight of zero counts as nonpositive, and with both flags set the list ends up empty.
void drop_segment_entries(segment_rule_entry** list, bool drop_positive, bool drop_nonpositive) {
  while (*list) {
    segment_rule_entry* e = *list;
    const bool positive = e->weight > 0.0;
    if ((positive && drop_positive) || (!positive && drop_nonpositive)) {
      *list = e->next;
      delete e;
    } else {
      list = &e->next;
    }
  }
}

// ---------------------------------------------------------------------------
// Test points

namespace {

// Stores 2 for on and 1 for off, so both are nonzero and a plain truth test on the field cannot
// tell them apart.
int on_off_word(item_reader& r, uint8_t* out, const char* context) {
  if (!r.next()) return report_unexpected_eof(context);
  if (word_is(r.token, "on")) *out = 2;
  else if (word_is(r.token, "off")) *out = 1;
  else return report_unrecognized_token(r.token, context);
  return r.close() ? 0 : report_expected_parens(r.token, context);
}

// Any negative value is stored as -1, whatever its size.
int distance_item(item_reader& r, int32_t* out, const char* context) {
  int32_t v;
  if (read_nonneg_coord(&v) != 0) return 1;
  *out = v < 0 ? -1 : v;
  return r.close() ? 0 : report_expected_parens(r.token, context);
}

int testpoint_item(item_reader& r, testpoint_rule_typ* t, const char* kw) {
  if (word_is(kw, "allow_antenna")) return on_off_word(r, &t->allow_antenna, kw);
  if (word_prefix(kw, "center_center", 6)) return distance_item(r, &t->center_center, kw);
  if (word_prefix(kw, "comp_edge_center", 4)) return distance_item(r, &t->comp_edge_center, kw);
  if (word_is(kw, "grid")) {
    int32_t v;
    if (read_coord(&v) != 0 || refuse_negative(v, "grid") != 0) return 1;
    int direction = 0;
    int32_t offset = 0;
    if (read_grid_options("grid", &direction, &offset) != 0) return 1;
    // Direction 1 sets just the y grid, direction 2 just the x grid, and any other value, such as
    // the initial 0, sets both. No closing parenthesis is read here, so read_grid_options has to
    // have consumed it; a leftover one would end the whole testpoint body in the caller's loop.
    if (direction != 1) t->grid_x = v, t->grid_x_offset = offset;
    if (direction != 2) t->grid_y = v, t->grid_y_offset = offset;
    return 0;
  }
  if (word_is(kw, "image_outline_clearance")) return distance_item(r, &t->image_outline_clearance, kw);
  if (word_is(kw, "insert")) return on_off_word(r, &t->insert, kw);
  if (word_prefix(kw, "max_len", 5)) return distance_item(r, &t->max_len, kw);
  if (word_is(kw, "pin_allow")) {
    if (!r.next()) return report_unexpected_eof(kw);
    if (word_is(r.token, "on")) t->pin_allow = 2;
    else if (word_is(r.token, "off")) t->pin_allow = 1;
    else return report_unrecognized_token(r.token, kw);
    // The component list is replaced, not extended: a bare on or off without a component group
    // leaves it empty.
    free_links(t->pin_allow_components);
    t->pin_allow_components = nullptr;
    if (!r.next()) return report_unexpected_eof(kw);
    if (is_close(r.token)) return 0;
    if (!is_open(r.token) || !r.next() || !word_prefix(r.token, "component", 4))
      return report_expected_parens(r.token, kw);
    for (;;) {
      if (!r.next()) return report_unexpected_eof("component");
      if (is_close(r.token)) break;
      const auto comps = components_named(r.token);
      if (comps.empty()) {
        emit_message("compNotFound", r.token);
        return 1;
      }
      // One name may match several components, and all of them are linked.
      for (place_typ* c : comps) link_at_end(&t->pin_allow_components, c, false);
    }
    return r.close() ? 0 : report_expected_parens(r.token, kw);
  }
  if (word_is(kw, "side") || word_is(kw, "probe")) {
    if (!r.next()) return report_unexpected_eof(kw);
    // The values combine as bits: front 1, back 2, and both 3.
    if (word_is(r.token, "front") || word_is(r.token, "top")) t->side = 1;
    else if (word_is(r.token, "back") || word_is(r.token, "bottom")) t->side = 2;
    else if (word_is(r.token, "both")) t->side = 3;
    else return report_unrecognized_token(r.token, kw);
    return r.close() ? 0 : report_expected_parens(r.token, kw);
  }
  if (word_is(kw, "use_via")) {
    // As with pin_allow, the new list replaces the old one, and an empty use_via clears it. What
    // gets linked is the via's p_pads, not the term that find_via returns.
    free_links(t->use_vias);
    t->use_vias = nullptr;
    for (;;) {
      if (!r.next()) return report_unexpected_eof(kw);
      if (is_close(r.token)) return 0;
      term_typ* via = find_via(r.token);
      if (!via) {
        emit_message("viaNotFound", r.token);
        return 1;
      }
      link_at_end(&t->use_vias, via->p_pads, true);
    }
  }
  return report_unrecognized_token(kw, "testpoint");
}

}  // namespace

// Works on a fresh record, started from the rule's present one unless replace is set, and swaps it
// in at the end. Any failure therefore frees the new record and leaves the rule's testpoint
// settings in force. With optional_close, running out of tokens ends the body just as a closing
// parenthesis does.
int read_testpoint_rule(rule_typ* rule, bool optional_close, bool replace) {
  item_reader r;
  int items = 0;
  testpoint_rule_typ* t =
      new_testpoint_rule(replace ? nullptr : static_cast<const testpoint_rule_typ*>(rule->testpoint_rule));
  for (;;) {
    if (!r.next()) {
      if (optional_close) break;
      free_testpoint_rule(t);
      return report_unexpected_eof("testpoint");
    }
    if (is_close(r.token)) break;
    if (!is_open(r.token)) {
      free_testpoint_rule(t);
      return report_expected_parens(r.token, "testpoint");
    }
    // Kept apart from r.token because testpoint_item reads on into that buffer while still
    // comparing and reporting the keyword.
    char kw[kTokenBuffer];
    if (read_token(&r.code, kw) != 0) {
      free_testpoint_rule(t);
      return report_unexpected_eof("testpoint");
    }
    if (testpoint_item(r, t, kw) != 0) {
      free_testpoint_rule(t);
      return 1;
    }
    ++items;
  }
  // Without a body there is nothing to replace the rule with.
  if (replace && items == 0) {
    free_testpoint_rule(t);
    return 0;
  }
  // The old record can go only now, since the new one may have been built from it.
  free_testpoint_rule(static_cast<testpoint_rule_typ*>(rule->testpoint_rule));
  rule->testpoint_rule = t;
  design_rules.features |= rule_feature_bits::kTestpoints;
  invalidate_rule_cache();
  return 0;
}

// ---------------------------------------------------------------------------
// Device rules

int read_device_rules() {
  // Pairs a spelling with the member it sets, so that alternative words such as overhang and
  // overlap, or space and clear, reach the same field. The first matching row wins.
  struct entry {
    const char* name;
    int letters;
    int32_t device_rules_typ::*field;
  };
  static const entry kEntries[] = {
      {"diffusion_overhang_poly", 21, &device_rules_typ::diffusion_overhang_poly},
      {"diffusion_overlap_poly", 20, &device_rules_typ::diffusion_overhang_poly},
      {"diffusion_overhang_contact", 21, &device_rules_typ::diffusion_overhang_contact},
      {"diffusion_overlap_contact", 20, &device_rules_typ::diffusion_overhang_contact},
      {"poly_overhang_diffusion", 16, &device_rules_typ::poly_overhang_diffusion},
      {"poly_overlap_diffusion", 15, &device_rules_typ::poly_overhang_diffusion},
      {"poly_space_contact", 15, &device_rules_typ::poly_space_contact},
      {"poly_clear_contact", 15, &device_rules_typ::poly_space_contact},
      {"m1_overhang_contact", 16, &device_rules_typ::m1_overhang_contact},
      {"metal1_overhang_contact", 16, &device_rules_typ::m1_overhang_contact},
      {"m1_overlap_contact", 15, &device_rules_typ::m1_overhang_contact},
      {"metal1_overlap_contact", 15, &device_rules_typ::m1_overhang_contact},
      {"contact_width", 11, &device_rules_typ::contact_width},
  };
  item_reader r;
  // This is the shared record itself, not a working copy, so items read before a failure stay
  // applied.
  device_rules_typ& d = device_rules();
  for (;;) {
    if (!r.next()) return report_unexpected_eof("device");
    if (is_close(r.token)) return 0;
    if (!is_open(r.token)) return report_expected_parens(r.token, "device");
    char kw[kTokenBuffer];
    if (read_token(&r.code, kw) != 0) return report_unexpected_eof("device");
    int32_t device_rules_typ::*field = nullptr;
    for (const entry& e : kEntries)
      if (word_prefix(kw, e.name, e.letters)) {
        field = e.field;
        break;
      }
    // The one item here that takes on or off instead of a coordinate, so it is finished on the
    // spot and skips the common value read below.
    if (!field && word_prefix(kw, "reserve_strapping_space", 11)) {
      if (!r.next()) return report_unexpected_eof("device");
      if (word_is(r.token, "on")) d.reserve_strapping_space = true;
      else if (word_is(r.token, "off")) d.reserve_strapping_space = false;
      else return 1;
      if (!r.close()) return report_failed_to_get_token(")", kw);
      continue;
    }
    if (!field && word_is(kw, "delta_w")) field = &device_rules_typ::delta_w;
    if (!field && word_prefix(kw, "folding_grid", 8)) field = &device_rules_typ::folding_grid;
    if (!field && word_prefix(kw, "gate_feedthru_threshold", 9)) field = &device_rules_typ::gate_feedthru_threshold;
    if (!field) return report_unrecognized_token(kw, "device");
    int32_t v;
    if (read_coord_checked(&v, kw) != 0) return 1;
    d.*field = v;
    if (!r.close()) return report_failed_to_get_token(")", kw);
  }
}

// ---------------------------------------------------------------------------
// Power fanout and wave type

int read_power_fanout(rule_typ* rule) {
  // An empty body is accepted and leaves the order unchanged. Otherwise none, pin_cap_via and
  // pin_via_cap are stored as 0, 1 and 2.
  item_reader r;
  if (!r.next()) return 1;
  if (is_close(r.token)) return 0;
  if (!is_open(r.token) || !r.next() || !word_is(r.token, "order") || !r.next()) return 1;
  if (word_prefix(r.token, "none", 4)) rule->power_fanout_order = 0;
  else if (word_prefix(r.token, "pin_cap_via", 11)) rule->power_fanout_order = 1;
  else if (word_prefix(r.token, "pin_via_cap", 11)) rule->power_fanout_order = 2;
  else return 1;
  if (!r.close()) return 1;
  invalidate_rule_cache();
  // The close before this one ended the inner order item; this one ends the power fanout item
  // itself.
  return r.close() ? 0 : 1;
}

// Stores 1 for clock and 2 for data, and an unknown word leaves the rule's wave type unchanged.
int read_wave_type(rule_typ* rule) {
  item_reader r;
  if (!r.next()) return report_unexpected_eof("wave_type");
  if (word_is(r.token, "clock")) rule->wave_type = 1;
  else if (word_is(r.token, "data")) rule->wave_type = 2;
  else return report_unrecognized_token(r.token, "wave_type");
  if (!r.close()) return report_failed_to_get_token(")", "wave_type");
  return 0;
}
