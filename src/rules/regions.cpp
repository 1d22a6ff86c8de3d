#include "rules/regions.h"

#include <cstdio>
#include <cstring>

#include "geometry/shape.h"
#include "geometry/zone.h"
#include "rules/rule_record.h"
#include "runtime/strings.h"

bool regions_present = false;
bool region_or_image_rules_present = false;

namespace {
int auto_region_count = 0;
rule_region* last_region() {
  rule_region* r = rule_region_list;
  while (r && r->next) r = r->next;
  return r;
}
}  // namespace

rule_region* find_region(const char* id) {
  if (!id) return nullptr;
  for (rule_region* r = rule_region_list; r; r = r->next)
    if (r->name && std::strcmp(r->name, id) == 0) return r;
  return nullptr;
}

rule_region* make_region(const char* id) {
  auto* r = new rule_region;
  if (id) {
    r->name = string_arena_add(id);
  } else {
    char name[32];
    do std::snprintf(name, sizeof name, "AutoRegion%d", ++auto_region_count);
    while (find_region(name));
    r->name = string_arena_add(name);
  }
  if (rule_region* last = last_region()) last->next = r;
  else rule_region_list = r;
  return r;
}

void enter_region_index(rule_region* region) {
  if (!region || region->indexed) return;
  for (shape_typ* s = region->shapes; s; s = s->next)
    if (!s->zoned()) zone_add_shape(s);
  region->indexed = true;
}

bool shape_in_region(const rule_region* region, const shape_typ* shape) {
  if (!region || !shape) return false;
  for (const shape_typ* s = region->shapes; s; s = s->next)
    if (shape->zhi >= s->zlo && s->zhi >= shape->zlo && shape->meets(*s)) return true;
  return false;
}

bool shape_in_any_region(const shape_typ* shape) {
  for (const rule_region* r = rule_region_list; r; r = r->next)
    if (shape_in_region(r, shape)) return true;
  return false;
}

void reset_regions() {
  for (rule_region* r = rule_region_list; r;) {
    rule_region* next = r->next;
    for (shape_typ* s = r->shapes; s;) {
      shape_typ* n = s->next;
      if (s->zoned()) unzone_shape(s);
      delete_shape(s);
      s = n;
    }
    if (r->given) delete_shape(r->given);
    rule_typ::destroy(r->rule);
    delete r;
    r = next;
  }
  rule_region_list = nullptr;
  auto_region_count = 0;
  regions_present = region_or_image_rules_present = false;
}
