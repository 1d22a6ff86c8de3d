#include "database/testpoint_rules.h"

#include <initializer_list>

#include "database/links.h"
#include "database/rule_record.h"

testpoint_rule_typ* new_testpoint_rule(const testpoint_rule_typ* source) {
  auto* t = new testpoint_rule_typ;
  if (source) {
    *t = *source;
    t->pin_allow_components = copy_link_list(source->pin_allow_components);
    t->use_vias = copy_link_list(source->use_vias);
  }
  return t;
}

void free_testpoint_rule(testpoint_rule_typ* rule) {
  if (!rule) return;
  free_links(rule->pin_allow_components);
  free_links(rule->use_vias);
  delete rule;
}

void merge_testpoint_rule(rule_typ* target, const rule_typ* source) {
  if (!target || !source || !source->testpoint_rule) return;
  const auto* s = static_cast<const testpoint_rule_typ*>(source->testpoint_rule);
  if (!target->testpoint_rule) {
    target->testpoint_rule = new_testpoint_rule(s);
    return;
  }
  auto* t = static_cast<testpoint_rule_typ*>(target->testpoint_rule);
  for (int32_t testpoint_rule_typ::*f :
       {&testpoint_rule_typ::center_center, &testpoint_rule_typ::comp_edge_center,
        &testpoint_rule_typ::image_outline_clearance, &testpoint_rule_typ::max_len, &testpoint_rule_typ::grid_x,
        &testpoint_rule_typ::grid_y})
    if (s->*f >= 0) t->*f = s->*f;
  if (s->grid_x >= 0) t->grid_x_offset = s->grid_x_offset;
  if (s->grid_y >= 0) t->grid_y_offset = s->grid_y_offset;
  for (uint8_t testpoint_rule_typ::*f : {&testpoint_rule_typ::insert, &testpoint_rule_typ::pin_allow,
                                          &testpoint_rule_typ::allow_antenna, &testpoint_rule_typ::side})
    if (s->*f) t->*f = s->*f;
  t->use |= s->use;
  if (s->pin_allow_components) {
    free_links(t->pin_allow_components);
    t->pin_allow_components = copy_link_list(s->pin_allow_components);
  }
  if (s->use_vias) {
    free_links(t->use_vias);
    t->use_vias = copy_link_list(s->use_vias);
  }
}
