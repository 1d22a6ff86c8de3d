// Rule items that relate two layers: inter-layer clearances and enclosures,
// the layer width tables of a rule, the minimum process width of a layer,
// the spread command's options and the device-layer role check of an IC
// structure.
#pragma once

#include <cstdint>

#include "database/layer_width_tables.h"

struct inter_layer_typ;
struct rule_typ;

// The value of an inter-layer or enclosure cell that was never set.
constexpr int32_t kInterLayerUnset = -2147483647;

// Enclosure object types.
enum enclosure_object { ENCLOSE_ANY = 0, ENCLOSE_ACTIVE = 1, ENCLOSE_TIE = 2, ENCLOSE_DIODE = 3, ENCLOSE_WELL = 4 };

// An enclosure record of a rule (kept in the rule's spare_link list): the
// distance by which a shape of the first layer encloses one of the second,
// by enclosing and enclosed object type (1 to 4).
struct enclosure_typ {
  enclosure_typ* next = nullptr;
  int32_t values[5][5];
  bool marked[5][5];
  uint8_t first_layer = 0, second_layer = 0;
};
void init_enclosure_record(enclosure_typ* record);
void mark_enclosure_pairs(enclosure_typ* record);
// With the enclosure flag the value goes only to marked pairs, else only
// to unmarked ones, and to (i, j) and (j, i); true when set.
bool set_enclosure_value(enclosure_typ* record, int i, int j, int32_t value, bool enclosure);
void merge_enclosure_record(rule_typ* rule, const enclosure_typ* record, int i, int j, bool enclosure);
enclosure_typ* rule_enclosures(const rule_typ* rule);
void free_enclosures(rule_typ* rule);

// An inter-layer record with every value unset.
void init_inter_layer_record(inter_layer_typ* record);
// Puts the record into the rule's list, or merges its set values into the
// record of the same layer pair (or depth) and frees it.
void merge_inter_layer_record(rule_typ* rule, inter_layer_typ* record);
// Adds the inter-layer records of the source rule to the target's.
void add_inter_layer_rules(rule_typ* target, const rule_typ* source);

// (inter_layer_clearance v item...) after the keyword.
int read_inter_layer_clearance(rule_typ* rule);
// (inter_layer_enclosure v (layer_pair ...)...) after the keyword.
int read_enclosure_layer_pairs(rule_typ* rule);
// The routing layer number of the name (reading the next token for none);
// 0 for an ignored cut layer, -1 after layerNotFound.
int read_enclosure_layer(const char* name);
// The first routing layer whose function is that code, or -1.
int layer_with_function(int function);
// The stacking matrix's setting of a layer pair (0 when never given).
bool layer_pair_stacked(int a, int b);
void reset_inter_layer_state();

// (width_by_pin on|off|add|delete_all [(layer_width_table (L w ...))...]);
// a group may also be (layer_width_table NAME L w ...), as a rule form's
// table row sends it.
int read_width_by_pin(rule_typ* rule);
// (min_process_width len) of a layer's own rule.
int read_min_process_width(rule_typ* rule);

// The spread command's options up to the end of the command line into its
// rule and a second clearance matrix.
int read_spread_options(rule_typ* rule, int32_t second[8][8]);
// Set by the spread options' keep_notch.
extern bool keep_notch_given;

// With mode 1: notes whether the layers give the device roles (diffusions
// of both kinds with a well).
void check_device_layer_roles(int mode);
extern bool device_layers_present;

void free_layer_width_tables(rule_typ* rule);
