// The length and delay rule report: rule type by rule type, every net,
// class, group, group set and from-to that carries a length-type rule, one
// status row each, with the violations counted.  The placement form
// ("Notice" wording) evaluates the lengths a placement implies.
#pragma once

#include <cstdint>
#include <cstdio>

// (destination, argument): the argument points to an int, non-zero for the
// placement form (none: the routed form).  0, or 1 when the file cannot be
// opened.
int report_length_rules(const char* destination, void* argument);

// A report asked for while the program pauses (a command of a messaging
// session served between the steps of a pass) waits for the router: the
// router remembers its destination and writes it when the pause is over.
// The router fills the table in; unset, the request is only announced.
struct length_report_hooks {
  void (*queue_report_length)(const char* destination) = nullptr;
  void (*queue_report_place_length)(const char* destination) = nullptr;
  // The router's length set-up, which reads the length settings, rebuilds
  // the constraints and plans the windows of matched and relative rules, so
  // that a report typed before any route shows them.  False when the set-up
  // is held off (a pass is running): the report then only rebuilds.
  bool (*setup_length_rules)() = nullptr;
};
length_report_hooks& length_report_hook_table();

// The violations the last routed-form report counted; the status display
// and the router read it.
extern int length_violation_count;

// The section writers: (file or none, rule type, object count, notice
// [, group kind: 0 groups of from-tos, 1 nets, 2 classes]); each adds the
// objects it took to *count and returns the section's failing wires.
int report_min_max_total_rules(FILE* f, int type, int* count, bool notice, int kind);
int report_class_matched_net_rules(FILE* f, int type, int* count, bool notice);
int report_matched_group_rules(FILE* f, int type, int* count, bool notice, int kind);
int report_net_min_max_rules(FILE* f, int type, int* count, bool notice);
int report_net_matched_fromto_rules(FILE* f, int type, int* count, bool notice);
int report_group_set_matched_rules(FILE* f, int type, int* count, bool notice);
int report_fromto_min_max_rules(FILE* f, int type, int* count, bool notice);
int report_relative_group_rules(FILE* f, int type, int* count, bool notice, int kind);
int report_group_set_relative_rules(FILE* f, int type, int* count, bool notice);
