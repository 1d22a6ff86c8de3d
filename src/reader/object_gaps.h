// The clearance keywords that set the gap between two kinds of objects
// (the "clearance" command and the rules of the design file), and the pin
// width taper and via array scaling items that the rule and control readers
// share.
#pragma once

struct inter_layer_typ;
struct rule_typ;

// Object kinds of the gap pairs: "pin" 2, "wire" 3, "via" 4, "smd" 5,
// "area" 6, "testpoint" (first 4 letters) 7.
int object_kind_code(const char* word);
// A word of the form kind_kind ("pin_via") with both kinds known.
bool parse_object_pair(const char* word, int kinds[2]);
// Sets the gap of the pair both ways; for a word that is no pair, reports
// unrecognizedToken (the word, "type") when asked and returns 1.
int set_pair_gap(rule_typ* rule, const char* word, int value, bool report = true);
// The same on the gap table of a pair of layers.
int set_layer_pair_gap(inter_layer_typ* table, const char* word, int value, bool report = true);
// Applies the value to the clearance cells or gaps that the clearance type
// names; 0, or 1 for an unknown type (reported as set_pair_gap reports).
int parse_clearance_rule(rule_typ* rule, const char* word, int value, bool report = true);
// The optional "(layer_depth n)" clause; -1 (all layers) without it.  0 or 1.
int read_layer_depth(int* depth);

// The rest of a pin_width_taper item: "down", "up", "up_down" or "off",
// optionally "(max_length d)", and the item's ")".  0 or 1.
int read_pin_width_taper(rule_typ* rule, int flag);
// The rest of a scale_via_array item: "up", "down", "up_down" or "off",
// and the item's ")" when flag is set.  0 or 1.
int read_scale_via_array(rule_typ* rule, int flag);
