// The class, group and group-set reports with their members, the class
// pair report, and the sections of the rules report that list the rules of
// the same objects.
#pragma once

#include <cstdio>

struct rule_typ;

// (destination, argument) -> 0, or 1 when the report cannot be written.
int report_classes(const char* destination, void* argument);
int report_group(const char* destination, void* argument);
int report_grpset(const char* destination, void* argument);
int report_clscls(const char* destination, void* argument);

void print_class_rules_section(FILE* f);
void print_group_rules_section(FILE* f);
void print_group_set_rules_section(FILE* f);
void print_class_class_rules_section(FILE* f);
// The class pairs through the rule listing: with region_pairs only the
// pairs whose first class belongs to a rule region, else only the others.
void print_class_class_rules(FILE* f, bool region_pairs);
// One pair's rule in the class pair report's own form; sets *printed when
// it printed anything.
void print_class_class_rule(FILE* f, const rule_typ* rule, bool* printed);

// The name of the region of the first class of that number that has one,
// or none; the name to show for a class number ("Class Not Found").
const char* class_region_name(int number);
const char* class_display_name(int number);
