/*
 * Makes, frees, copies and overlays the test-point records of rules. A copy replaces the target
 * outright, while a merge takes over just the values the source has set. Both work on the two
 * linked lists as well as the plain fields, and the caller of a merge chooses between copied and
 * borrowed list cells. The rule-level merge creates the target's record on demand and then hands
 * over to the field merge.
 */
#include "database/testpoint_rules.h"

#include <initializer_list>

#include "database/links.h"
#include "database/rule_record.h"

testpoint_rule_typ* new_testpoint_rule(const testpoint_rule_typ* source) {
  auto* t = new testpoint_rule_typ;
  if (source) copy_testpoint_rule(t, source);
  return t;
}

void free_testpoint_rule(testpoint_rule_typ* rule) {
  if (!rule) return;
  free_links(rule->pin_allow_components);
  free_links(rule->use_vias);
  delete rule;
}

void copy_testpoint_rule(testpoint_rule_typ* to, const testpoint_rule_typ* from) {
  if (!to || !from || to == from) return;
  // The old lists go first, because the assignment below overwrites the pointers to them; the
  // borrowed pointers it brings in are then replaced by copies, so no cell ends up with two
  // owners.
  free_links(to->pin_allow_components);
  free_links(to->use_vias);
  *to = *from;
  to->pin_allow_components = copy_link_list(from->pin_allow_components);
  to->use_vias = copy_link_list(from->use_vias);
}

void merge_testpoint_rule_fields(testpoint_rule_typ* to, const testpoint_rule_typ* from, bool take_lists) {
  if (!to || !from || to == from) return;
  // Unset is -1 here, so a source value of 0 is a real setting and wins.
  for (int32_t testpoint_rule_typ::*f :
       {&testpoint_rule_typ::center_center, &testpoint_rule_typ::comp_edge_center,
        &testpoint_rule_typ::image_outline_clearance, &testpoint_rule_typ::max_len})
    if (from->*f >= 0) to->*f = from->*f;
  if (from->grid_x >= 0) to->grid_x = from->grid_x, to->grid_x_offset = from->grid_x_offset;
  if (from->grid_y >= 0) to->grid_y = from->grid_y, to->grid_y_offset = from->grid_y_offset;
  // Unset is 0 here, so an explicit off (1) in the source still overrides an on (2) in the target.
  for (uint8_t testpoint_rule_typ::*f : {&testpoint_rule_typ::insert, &testpoint_rule_typ::pin_allow,
                                          &testpoint_rule_typ::allow_antenna, &testpoint_rule_typ::side,
                                          &testpoint_rule_typ::use})
    if (from->*f) to->*f = from->*f;
  for (link_typ* testpoint_rule_typ::*list : {&testpoint_rule_typ::pin_allow_components, &testpoint_rule_typ::use_vias}) {
    if (!(from->*list)) continue;
    if (take_lists) {
      free_links(to->*list);
      to->*list = copy_link_list(from->*list);
    } else {
      to->*list = from->*list;
    }
  }
}

void merge_testpoint_rule(rule_typ* target, const rule_typ* source, bool take_lists) {
  if (!target || !source || !source->testpoint_rule) return;
  const auto* s = static_cast<const testpoint_rule_typ*>(source->testpoint_rule);
  if (!target->testpoint_rule) target->testpoint_rule = new_testpoint_rule(nullptr);
  merge_testpoint_rule_fields(static_cast<testpoint_rule_typ*>(target->testpoint_rule), s, take_lists);
}
