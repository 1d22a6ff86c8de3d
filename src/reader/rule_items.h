// Items of a rule descriptor that have readers of their own: width-based
// clearances, test points (and diodes and ties), IC device rules, power
// fanout order and wave type; and the list discipline of the coupled-length
// lists.  Each reader is entered with the item's keyword read and consumes
// the item up to its ")"; 0, or 1 on failure.
#pragma once

struct rule_typ;
struct segment_rule_entry;

int read_width_based_clear(rule_typ* rule);
// With optional_close, the end of the input closes the item.  The items
// read are merged into a copy of the rule's record, or with replace into a
// new record, which then becomes the rule's.
int read_testpoint_rule(rule_typ* rule, bool optional_close, bool replace = false);
int read_device_rules();
int read_power_fanout(rule_typ* rule);
int read_wave_type(rule_typ* rule);

// Inserts {value, key, real} in descending key order; an entry of the same
// key whose real value has the same sign (positive or not) takes the values.
void set_segment_entry(segment_rule_entry** list, int value, int key, double real);
// Removes the entries with a positive real value and/or the others.
void drop_segment_entries(segment_rule_entry** list, bool drop_positive, bool drop_nonpositive);
