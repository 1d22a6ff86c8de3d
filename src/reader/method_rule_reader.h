// The reader of the rule clauses that set high-speed properties and limit
// the constraint methods (length, delay, capacitance, resistance,
// restricted-layer length, IR drop).  The design-file rule readers hand
// each clause keyword they do not know to these.
#pragma once

struct fromto_group_typ;
struct group_set_typ;
struct guide_typ;
struct rule_typ;

// -1 when the keyword is no high-speed property, else 0, or 1 after the report.
int read_hs_property(const char* keyword, rule_typ* rule);
// -1 when the keyword is no method clause for the object type (the
// applicability codes: 1 from-to, 2 group, 4 group set, 8 net, 16 class).
int read_method_rule(const char* keyword, rule_typ* rule, int object_type);

// The object whose rule the descriptor reader is reading (from-to when not set).
int set_method_rule_object_type(int object_type);
int method_rule_object_type();
// The group, group set and from-to the relative rules refer to.
void set_method_rule_context(fromto_group_typ* group, group_set_typ* set, guide_typ* fromto);
void get_method_rule_context(fromto_group_typ** group, group_set_typ** set, guide_typ** fromto);

// Names the group, group set and from-to whose rule is being read, for the
// life of a reading; the relative rules find their members through them.
struct method_rule_context_scope {
  fromto_group_typ* group = nullptr;
  group_set_typ* set = nullptr;
  guide_typ* fromto = nullptr;
  method_rule_context_scope(fromto_group_typ* g, group_set_typ* s, guide_typ* f) {
    get_method_rule_context(&group, &set, &fromto);
    set_method_rule_context(g, s, f);
  }
  ~method_rule_context_scope() { set_method_rule_context(group, set, fromto); }
  method_rule_context_scope(const method_rule_context_scope&) = delete;
  method_rule_context_scope& operator=(const method_rule_context_scope&) = delete;
};

// Sets the object type for the life of a reading.
struct method_rule_object_scope {
  int previous;
  explicit method_rule_object_scope(int object_type) : previous(set_method_rule_object_type(object_type)) {}
  ~method_rule_object_scope() { set_method_rule_object_type(previous); }
  method_rule_object_scope(const method_rule_object_scope&) = delete;
  method_rule_object_scope& operator=(const method_rule_object_scope&) = delete;
};
