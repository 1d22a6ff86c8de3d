// The count of length and delay rule violations: every rule owner (class,
// net, from-to, group, group set) is run through the check of each rule
// method that applies to it; the checks mark the failing wires.  Router
// control and the checker report the total.
#pragma once

#include <cstdio>

struct fromto_group_typ;
struct group_set_typ;
struct guide_typ;
struct net_class_typ;
struct net_typ;

// The total of the last full count.
extern int length_rule_violation_total;

// The dispatchers: the owner through each method's check of its kind (a
// report file, or none when counting); the number of violations.
int check_class_match_rules(net_class_typ* cls, FILE* report, bool estimates);
int check_net_minmax_rules(net_typ* net, FILE* report, int method, bool estimates);
int check_net_fromto_match_rules(net_typ* net, FILE* report, bool estimates);
int check_groupset_match_rules(group_set_typ* set, FILE* report, bool estimates);
int check_groupset_relative_rules(group_set_typ* set, FILE* report, bool estimates);
int check_group_relative_rules(fromto_group_typ* group, FILE* report, bool estimates);
int check_group_minmax_rules(fromto_group_typ* group, FILE* report, bool estimates);
int check_group_match_rules(fromto_group_typ* group, FILE* report, bool estimates);
int check_fromto_minmax_rules(guide_typ* fromto, FILE* report, bool estimates);

// Clears the length-error marks of the net's wires (undoably), then counts
// every violation of the design and keeps the total.
int count_length_rule_violations();
void reset_net_rule_errors(net_typ* net, bool redraw);
void reset_all_rule_errors();

// Lets the checker, a floor below, count through this.
void install_length_rule_count_hook();
