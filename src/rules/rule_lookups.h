// Single rule values of a wire, from-to, group, group set, class or net,
// each found by its own walk over the holders of rules: the length and
// time-length factors, the shield sizes and diagonal clearance, the
// capacitance coefficients of a layer and the high-speed rule entries.
#pragma once

#include <cstdint>

struct group_set_typ;
struct guide_typ;
struct layer_rule_cell;
struct net_class_typ;
struct net_typ;
struct rule_typ;
struct fromto_group_typ;
struct wire_typ;

// Value kinds of rule_kind_value.
enum rule_value_kind {
  RULE_VALUE_LENGTH_FACTOR = 0,
  RULE_VALUE_SHIELD_GAP = 1,
  RULE_VALUE_SHIELD_WIDTH = 2,
  RULE_VALUE_SHIELD_MIN_SEPARATION = 3,
  RULE_VALUE_SHIELD_MIN_LENGTH = 4,
  RULE_VALUE_SHIELD_TIE_DOWN = 5,
  RULE_VALUE_TANDEM_SHIELD_DEPTH = 6,
  RULE_VALUE_TANDEM_SHIELD_OVERHANG = 7,
  RULE_VALUE_TIME_LENGTH_FACTOR = 8,
  RULE_VALUE_ADD_DIAG_CLEAR = 9,
  RULE_VALUE_RESTRICTED_LENGTH_FACTOR = 10,
};
// True when the rule sets the value; the outs start -1 and -1.0.
bool rule_kind_value(const rule_typ* rule, int kind, int32_t* out_int, double* out_real);
// The sub-rule of the layer, when the design uses layer rules of the level
// (wire 1024, group 256, net 16, class 64).
bool layer_rule_kind_value(const layer_rule_cell* list, uint32_t level_bit, int layer, int kind, int32_t* out_int,
                           double* out_real);
bool wire_rule_kind_value(const wire_typ* wire, int layer, int kind, int32_t* out_int, double* out_real);
bool fromto_rule_kind_value(const guide_typ* fromto, int layer, int kind, int32_t* out_int, double* out_real);

double wire_length_factor(const wire_typ* wire);
bool wire_has_length_factor(const wire_typ* wire);
// The same walk for a guide (its own and group rules, then its net's) and
// for a net (net, class, PCB); 1.0 when nothing positive is set.
double guide_length_factor(const guide_typ* guide);
double net_length_factor(const net_typ* net);

// Time units per database unit; false, after the warning when asked, with
// the fall-back factor.
bool fromto_net_time_length_factor(const wire_typ* wire, bool report, int layer, double* out);
bool fromto_time_length_factor(const guide_typ* fromto, bool report, int layer, double* out);
bool group_time_length_factor(const fromto_group_typ* group, bool report, bool use_pcb, double* out);
bool group_set_time_length_factor(const group_set_typ* set, bool report, bool use_pcb, double* out);
bool net_time_length_factor(const net_typ* net, bool report, bool use_pcb, double* out);
bool class_time_length_factor(const net_class_typ* cls, bool report, bool use_pcb, double* out);
double fallback_time_length_factor();

int32_t shield_gap_for_wire(const wire_typ* wire, int layer);
int32_t shield_width_for_wire(const wire_typ* wire, int layer);
int32_t add_diag_clear_for_wire(const wire_typ* wire, int layer);

// The "area_capacitance_coeff" and "side_wall_capacitance_coeff" properties
// of a layer.
bool layer_capacitance_coeffs(int layer, double* area, double* side_wall);
// The layer's factor of the capacitance conversions from those coefficients,
// its "thickness" and the extraction scale; 1 without both coefficients.
double capacitance_layer_factor(int layer);
// A numeric property of a layer; false when the layer has none.
bool layer_real_property(int layer, const char* name, double* out);

// The length and delay entries of a from-to, group, group set, class or net
// are read with hs_rule_of_fromto, hs_rule_of_group and their siblings
// (rules/method_rules.h).
// The largest output of the keyviews' range callbacks over the net's
// matched-length entries (0 when it has none).
int32_t net_keyview_max(const net_typ* net);
int32_t net_keyview_max_by_class(const net_typ* net);
double net_property_per_mille(const net_typ* net);
