// The rule record: every routing and checking rule of the design (PCB,
// layer, class, net, from-to, group, group set, class pair, region, wire)
// lives in one record type.  Its templates (blank, PCB, initial PCB and
// no-value), the copy, overlay and sharing operations, and the value
// accessors that decide which holder of a rule takes precedence.
#pragma once

#include <cstdint>

struct guide_typ;
struct layer_typ;
struct link_typ;
struct net_typ;
struct rule_region;
struct term_typ;
struct width_clear_typ;
struct wire_typ;

// Object type codes of the clearance table.
enum rule_object_code { RULE_PIN = 2, RULE_WIRE = 3, RULE_VIA = 4, RULE_SMD = 5, RULE_AREA = 6, RULE_TEST = 7 };
// The word a clearance type gives the code ("pin" of "pin_wire"); "???"
// for a code no type names.
const char* rule_object_word(int code);

struct rule_typ;

// One cell of a rule's per-layer sub-rules; the cell owns its rule.
struct layer_rule_cell {
  layer_rule_cell* next = nullptr;
  int layer = 0;
  rule_typ* rule = nullptr;
};

// An inter-layer clearance record: clearances between object kinds on two
// layers, indexed like the rule's clearance matrix.
struct inter_layer_typ {
  inter_layer_typ* next = nullptr;
  int32_t clearance[8][8];
  uint8_t first_layer = 0;
  uint8_t last_layer = 0;
  uint8_t all_layers = 0;
  inter_layer_typ();
};
inter_layer_typ* new_inter_layer();
void free_inter_layer(inter_layer_typ* record);

// A sample or switch window of a rule: from start to stop.
struct switch_table_typ;

struct time_window_typ {
  time_window_typ* next = nullptr;
  int16_t start = 0;
  int16_t stop = 0;
};
time_window_typ* new_time_window();
// Gives back the whole list.
void free_time_windows(time_window_typ* first);

// A coupled-segment entry of the parallel and tandem lists: a positive weight
// marks a noise entry, any other a segment entry.
struct segment_rule_entry {
  segment_rule_entry* next = nullptr;
  double weight = 0.0;
  int32_t length = 0;
  int32_t gap = 0;
};
segment_rule_entry* new_segment_rule_entry();
// A copy of the whole list, cell by cell.
segment_rule_entry* copy_segment_list(const segment_rule_entry* first);
// The coupled-segment lists of the rule become copies of its own (a rule
// cloned from another shares them until then; its layer sub-rules were
// given their own by the clone).
void own_segment_lists(rule_typ* rule);
// Destroys a rule that owns its coupled-segment lists (a net's own rule, into
// which the reader copies them, or a private copy): the lists go with it.
// A plain clone shares its template's lists and is destroyed with
// destroy_rule instead.
void destroy_owning_rule(rule_typ* rule);
// A clone of the template that owns copies of its coupled-segment lists, to
// be destroyed with destroy_owning_rule.
rule_typ* clone_owning_rule(const rule_typ* tmpl);

// A via pattern of a rule (spiral, staggered or staired vias); bit 0 of the
// flags turns the pattern on.
struct via_pattern_typ {
  int32_t min_gap = 0;
  int32_t max_gap = 0;
  uint32_t flags = 0;
};
// Pattern records come from a pool: rules share them (a rule copied for
// undo keeps the records it had) and a rule that goes does not free them.
// A new record is blank or a copy of the source.
via_pattern_typ* new_via_pattern(const via_pattern_typ* source = nullptr);
void free_via_pattern(via_pattern_typ* pattern);

// Bits of rule_typ::rule_flags.  The daisy variant and the timing severity,
// which the same word could carry, live in their own fields (daisy_type and
// timing_severity), so that a severity of 0 can be told from none.
namespace rule_flag_bits {
constexpr uint32_t kTemplate = 1u << 2;  // set in every template
constexpr uint32_t kViaOversizeOff = 1u << 3;
constexpr uint32_t kViaOversizeOn = 1u << 4;
constexpr uint32_t kParallelNoiseOff = 1u << 5;
constexpr uint32_t kParallelSegmentOff = 1u << 6;
constexpr uint32_t kTandemNoiseOff = 1u << 7;
constexpr uint32_t kTandemSegmentOff = 1u << 8;
constexpr uint32_t kSwitchWindowOff = 1u << 9;
constexpr uint32_t kSampleWindowOff = 1u << 10;
constexpr uint32_t kStackViaShift = 11;  // 3 bits: 0 unset, 1 off, 2 exact, 3 any overlap, 4 with stack cut
constexpr uint32_t kStackViaMask = 7u << kStackViaShift;
constexpr uint32_t kSingleViaOnPin = 1u << 14;
constexpr uint32_t kTaperGiven = 1u << 15;
constexpr uint32_t kTaperUp = 1u << 16;
constexpr uint32_t kTaperDown = 1u << 17;
constexpr uint32_t kScalingGiven = 1u << 18;
constexpr uint32_t kScaleUp = 1u << 19;
constexpr uint32_t kScaleDown = 1u << 20;
constexpr uint32_t kShieldLoopShift = 21;  // 2 bits: 1 open, 2 closed
constexpr uint32_t kShieldLoopMask = 3u << kShieldLoopShift;
constexpr uint32_t kDeferShieldShift = 23;  // 2 bits: 1 off, 2 on
constexpr uint32_t kDeferShieldMask = 3u << kDeferShieldShift;
constexpr uint32_t kStrappingByCut = 1u << 25;
constexpr uint32_t kLayerWidthTables = 1u << 26;
constexpr uint32_t kExclusiveLayerSets = 1u << 31;
}  // namespace rule_flag_bits

// Bits of via_at_smd.
namespace via_at_smd_bits {
constexpr uint8_t kOn = 0x01, kFit = 0x02, kGrid = 0x04, kCentreEnclosed = 0x08, kThru = 0x10, kUnset = 0x80;
}

struct rule_typ {
  static constexpr int32_t kUnset = -1;

  // -- lists and references ------------------------------------------------------------
  link_typ* use_via = nullptr;             // padstacks allowed as vias
  link_typ* sd_strapping_vias = nullptr;   // vias of source/drain strapping
  link_typ* use_layer = nullptr;           // layers the object may use
  layer_rule_cell* layer_rules = nullptr;  // per-layer sub-rules, owned
  link_typ* use_layerset = nullptr;
  void* spare_link = nullptr;
  segment_rule_entry* parallel_segments = nullptr;
  segment_rule_entry* tandem_segments = nullptr;
  width_clear_typ* width_based_clear = nullptr;
  rule_typ* special_next = nullptr;  // chain of shared rules; not part of the content
  net_typ* shield_use_net = nullptr;
  net_typ* shield_use_net2 = nullptr;
  link_typ* use_array = nullptr;
  // Owned sub-records of the test-point, high-speed constraint and property
  // rules; none is made before their readers exist.
  void* testpoint_rule = nullptr;
  void* hs_rule = nullptr;
  void* hs_prop = nullptr;
  inter_layer_typ* inter_layer = nullptr;
  switch_table_typ* switch_table = nullptr;  // the crosstalk model's switching window; not owned
  time_window_typ* sample_window = nullptr;
  time_window_typ* switch_window = nullptr;
  via_pattern_typ* spiral_via = nullptr;
  via_pattern_typ* staggered_via = nullptr;
  via_pattern_typ* staired_via = nullptr;
  void* width_by_pin = nullptr;

  // -- clearances ----------------------------------------------------------------------
  int32_t clearance[8][8];
  uint64_t explicit_clearances = 0;  // one bit per cell, row * 8 + column
  uint8_t explicit_gaps = 0;         // bits 1-7: the seven same-net and turn gaps

  // -- lengths and counts ------------------------------------------------------------------
  double min_area = 0.0;
  int32_t width = kUnset;
  int32_t max_stub = kUnset;
  int32_t spare_int1 = 0, spare_int2 = 0;
  int32_t accordion_gap = kUnset;
  int32_t min_mask_edge_length = kUnset;
  int32_t max_stagger = kUnset;
  int32_t spare_int3 = 0;
  int32_t shield_gap = kUnset;
  int32_t shield_width = kUnset;
  int32_t shield_min_length = kUnset;
  int32_t shield_min_separation = kUnset;
  int32_t shield_tie_down_interval = kUnset;
  int32_t tandem_shield_overhang = kUnset;
  int32_t limit_fence = kUnset;
  int32_t limit_gpath_outside = kUnset;
  int32_t limit_inside = kUnset;
  int32_t limit_way = kUnset;
  int32_t sd_strapping = kUnset;
  int32_t via_via_same_net = kUnset;
  int32_t smd_via_same_net = kUnset;
  int32_t pin_to_turn_gap = kUnset;
  int32_t smd_to_turn_gap = kUnset;
  int32_t buried_via_gap = kUnset;
  int32_t antipad_gap = kUnset;
  int32_t drill_gap = kUnset;
  // The length a via adds to a connection's length; 0 or less means none.
  int32_t effective_via_length = kUnset;
  int32_t via_oversize = 0;
  int32_t add_diag_clear = kUnset;
  int32_t saturation_length = kUnset;
  int32_t max_taper_length = 0;
  int32_t extend_via_array_max = kUnset;
  int32_t extend_via_array_threshold2 = 0;
  int32_t extend_via_array_threshold = kUnset;
  double max_noise = -1.0;
  // The factor that scales unrouted lengths; 0 or less means none.
  double length_factor = -1.0;
  double time_length_factor = -1.0;
  double restricted_layer_length_factor = -1.0;
  double clock_frequency = -1.0;
  int32_t wave_type = 0;  // 1 clock, 2 data
  int16_t max_coupling_capacitance_ratio = -1;
  int16_t parallel_angle = 0, tandem_angle = 0;
  int16_t spare_short = -1;
  int16_t stack_via_depth = -1;
  int16_t track_id = 0;
  int16_t impedance = -1;
  int16_t max_total_vias = -1;
  int16_t limit_vias = -1;
  int16_t limit_bends = -1;
  int16_t limit_crossings = -1;
  int16_t tandem_shield_depth = -1;

  // -- bytes and flags ------------------------------------------------------------------------
  uint8_t via_at_smd = via_at_smd_bits::kUnset;
  uint8_t shield = 0;  // 1 off, 2 PARALLEL, 3 TANDEM, 4 COAX
  uint8_t spare_byte1 = 0, spare_byte2 = 0, spare_byte3 = 0;
  // "priority" (1 to 255, 0 when not given).
  uint8_t priority = 0;
  uint8_t stagger_array = 0;  // 2 horizontal, 1 vertical
  // The junction word: T-junctions (1 on, 2 off), junction kind (1 all,
  // 2 term only, 3 supply only), the connection order ("reorder": 1
  // starburst, 2 daisy) and the power fanout order.
  uint8_t tjunction = 0;
  uint8_t junction_type = 0;
  uint8_t reorder = 0;
  uint8_t power_fanout_order = 0;
  // The daisy variant that goes with the order: 0 simple, 1 balanced,
  // 2 mid_driven.
  uint8_t daisy_type = 0;
  // "timing_severity" (0 to 10, -1 when not given).
  int8_t timing_severity = -1;
  uint32_t rule_flags = rule_flag_bits::kTemplate | rule_flag_bits::kTaperDown;
  // "allow_redundant_wiring": 0 not given, 1 off, 2 on.
  uint8_t redundant_wiring = 0;

  // -- compiled data ---------------------------------------------------------------------------
  // How many layers away the rule reaches (inter-layer rules).
  int32_t layer_reach = 0;
  // The layer rule a working rule was seeded with.
  const rule_typ* layer_rule = nullptr;
  // The wire-to-pin and via-to-pin clearances, kept apart from the matrix.
  int32_t wire_pin_clearance = kUnset;
  int32_t via_pin_clearance = kUnset;
  // The rule region the rule names, if any.
  rule_region* region = nullptr;

  // The blank rule's values: every field unset.
  rule_typ();

  bool sameValues(const rule_typ& other) const;
  // Overlays every value the other rule sets (against the blank rule).
  void merge(const rule_typ& other);
  void copy(const rule_typ& other) { *this = other; }

  // -- record operations -----------------------------------------------------------------------
  // A record from the pool, as the blank rule.
  static rule_typ* allocate();
  // A new record, a deep copy of the source (the blank rule for none).
  static rule_typ* clone(const rule_typ* source);
  static void copy(rule_typ* target, const rule_typ* source);
  // A copy that owns its own layer sub-rules; nothing when either is null.
  static void copy_deep(rule_typ* target, const rule_typ* source);
  // Frees the owned parts (layer sub-rules with their segment lists).
  static void clear(rule_typ* rule);
  static void destroy(rule_typ* rule);
  static void free_segment_lists(rule_typ* rule);
  // Compares the whole content: -1, 0 or 1.
  static int compare(const rule_typ* a, const rule_typ* b);
  // The wrapping sum of the content's 32-bit words, special_next counted as 0.
  static uint32_t content_hash(const rule_typ* rule);
  static bool same_content(const rule_typ* a, const rule_typ* b);
  // The overlay: every field in which the source differs from the reference
  // is taken; explicit marks the clearance cells and gaps so taken.
  static rule_typ* merge(rule_typ* target, const rule_typ* source, const rule_typ* reference, bool explicit_set);
  static void merge_clearances(rule_typ* target, const rule_typ* source, const rule_typ* reference,
                               bool explicit_set);
};

// One-shot switches set by the rule reader when it has read a use_via, or a
// use_layer or use_layerset, clause to its ")": the next overlay takes the
// source's list as it is, even an empty one, and clears the switch.
int use_via_given_once();
void set_use_via_given_once(int on);
int use_layer_given_once();
void set_use_layer_given_once(int on);

// -- templates ---------------------------------------------------------------------------

// The blank rule: every rule record starts as a copy of it, and every
// overlay compares against it.
const rule_typ& default_rule();
// The design's PCB rule: the settings the design (or "rule pcb") gives
// every object that no other rule overrides.
rule_typ& design_default_rule();
// A copy of the PCB rule taken at the reset, before the design changed it.
const rule_typ& get_initial_pcb_rule();
// The rule whose every field says "no value": a command that edits a rule
// reads into a copy of it and overlays with it as reference.
const rule_typ& no_value_rule();
void reset_no_value_rule();
// Resets the templates and forgets the shared rules; the reset of all the
// rules (reset_rules) ends with it.
void reset_rule_templates();

// A rule record owned by one object (a guide, a net), copied from the
// template or from the blank rule; given back with destroy_rule.
rule_typ* clone_rule(const rule_typ* tmpl);
void destroy_rule(rule_typ* rule);

// For each cell of the source, finds the target cell of its layer (or puts a
// blank one first) and overlays the source's sub-rule onto it; the new head.
layer_rule_cell* merge_layer_rule_lists(layer_rule_cell* target, const layer_rule_cell* source);
// Overlays the list's sub-rule for the layer, if it has one, onto the target.
void merge_object_layer_rule(rule_typ* target, const layer_rule_cell* list, int layer);
void set_blank_clearances(rule_typ* rule, int32_t value);
// Row and column 1 of the matrix become copies of the wire row and column.
void copy_wire_kind_to_kind1(rule_typ* rule);
void copy_wire_kind_to_kind1(inter_layer_typ* record);
void copy_wire_kind_to_kind1(int32_t matrix[8][8]);
void copy_clearances_to_inter_layer(inter_layer_typ* record, const rule_typ* rule);

// -- shared rules ----------------------------------------------------------------------------

rule_typ* find_special_rule(const rule_typ* rule);
// The same, but a rule whose content is plain's has no shared rule: nullptr,
// with *is_plain set.
rule_typ* find_special_rule(const rule_typ* rule, const rule_typ* plain, bool* is_plain);
rule_typ* add_special_rule(const rule_typ* rule);
int count_special_rules();

// -- the rule cache --------------------------------------------------------------------------

// Every reader of rule keywords and every command that changes rules calls it.
void invalidate_rule_cache();
bool rule_cache_stale();
// Changes with every invalidation: values derived from rules and kept
// beyond one call are good while it stays the same.  Read inline: lookups
// made per probe check it.
extern uint64_t rule_changes_so_far;
inline uint64_t rule_change_count() { return rule_changes_so_far; }

// Applied to every clearance cell read from a rule when not 0; the router's
// shrink retry sets it and clears it afterwards.  Written only through
// set_clearance_scale: the clearances remembered per shape hang on it.
extern double clearance_scale_factor;
void set_clearance_scale(double factor);
extern double inter_layer_scale;
// The value scaled by the clearance scale, truncated toward zero (inline:
// every clearance lookup reads through it).
inline int32_t scaled(int32_t value) {
  if (clearance_scale_factor == 0.0) return value;
  return static_cast<int32_t>(value * clearance_scale_factor);
}

// -- precedence accessors --------------------------------------------------------------------
// At net level the PCB rule comes first, the class rule overrides it, then
// the net rule; at wire level the from-to's group rule and the wire's own
// rule follow.

int net_tjunction_mode(const net_typ* net, bool order_check);
int net_tjunction_setting(const net_typ* net);
int net_junction_kind(const net_typ* net);
// The T-junction byte the wire's own levels give (its from-to's group rule,
// then its own rule; the last non-zero), 0 when neither says.
int wire_level_tjunction(const wire_typ* wire);
int net_reorder_kind(const net_typ* net);
int net_power_fanout_order(const net_typ* net);
int32_t net_saturation_length(const net_typ* net);
double net_max_noise(const net_typ* net);
// The net's sample windows (sample) or switch windows: its own rule's list
// when that rule has one, else its class's; null when neither has.
const time_window_typ* net_coupling_windows(const net_typ* net, bool sample);
// max_stub of the wire: PCB, class, net, wire; 0 for a power net.
int32_t wire_rule_int(const wire_typ* wire);
void fromto_max_stub(const guide_typ* fromto, int32_t* min, int32_t* max);
void fromto_stub_window(const guide_typ* fromto, int32_t* min, int32_t* max);
int32_t wire_accordion_gap(const wire_typ* wire);
net_typ* wire_shield_net(const wire_typ* wire);
net_typ* wire_shield_net2(const wire_typ* wire);
int32_t wire_pin_to_turn_gap(const wire_typ* wire);
int32_t wire_smd_to_turn_gap(const wire_typ* wire);
int32_t terms_same_net_via_gap(const term_typ* a, const term_typ* b);
int32_t fromto_effective_via_length(const guide_typ* fromto);
int pcb_stack_via_depth();
