// The compiled routing rule and the program-wide rule state, as far as the
// geometry kernel reads them.  The rule compiler grows here.
#pragma once

#include <cstdint>

#include "database/rule_record.h"

struct guide_typ;
struct link_typ;
struct net_typ;
struct rule_region;
struct shape_typ;
struct width_clear_typ;
struct wire_typ;

// The smallest positive length factor of the layer rules of layers 1 to the
// layer count, a layer without one counting as 1.
double min_layer_length_factor();

// The rules' per-guide test of the length totals: true when the guide is left out.
bool rule_guide_skips_length(const guide_typ* guide);

// A from-to description: the guides it names.
struct fromto_typ {
  link_typ* guides = nullptr;
  int guide_count = 0;
};
// An interned copy: an existing equal rule, or a new registered one.
rule_typ* rule_intern(const rule_typ& rule);
// The same, except that a rule of plain's content is not shared: nullptr.
rule_typ* rule_intern_unless(const rule_typ& rule, const rule_typ& plain);
int interned_rule_count();

// Which kinds of rules the design gives, as the readers and the rule
// commands find them: use_via and use_layer (or use_layerset) rules, layer
// rules of any holder and of each level, and shields other than parallel.
struct rule_use_marks {
  bool use_via = false;
  bool use_layer = false;
  bool layer_rules = false;
  bool class_layer_rules = false;
  bool net_layer_rules = false;
  bool group_layer_rules = false;
  bool fromto_layer_rules = false;
  bool wire_layer_rules = false;
  bool non_parallel_shields = false;
  bool operator==(const rule_use_marks&) const = default;
};
extern rule_use_marks rule_marks;

// The rule mask: bits that enable the per-layer parts of net (16), class
// (64), from-to (256) and wire (1024) rules, and the shielding bit.
namespace rule_mask_bits {
constexpr uint32_t kNet = 16;
constexpr uint32_t kClass = 64;
constexpr uint32_t kFromTo = 256;
constexpr uint32_t kWire = 1024;
constexpr uint32_t kShielding = 1u << 12;
}  // namespace rule_mask_bits
extern uint32_t rule_mask;
// The design rule's shielding mode (2: adjust the rules of shielded wires).
extern int design_shielding_mode;

// While the first is set and the second is not, zoning, unzoning and every
// zone search start recompile the rules first.
extern bool rules_stale_flag;
extern bool rule_caching_flag;
// Rebuilds every compiled and cached rule value of the design when the rules
// are stale and no rebuild is held off (the rules floor's cache_rule_info,
// through the hook table; nothing without it).
void refresh_stale_rules();
// Holds the rebuild of stale rules off while it lives: shapes entered into
// the index in bulk do not each start one, and the rules are rebuilt at the
// next use after it.
class rule_caching_hold {
 public:
  rule_caching_hold() : saved_(rule_caching_flag) { rule_caching_flag = true; }
  ~rule_caching_hold() { rule_caching_flag = saved_; }
  rule_caching_hold(const rule_caching_hold&) = delete;
  rule_caching_hold& operator=(const rule_caching_hold&) = delete;

 private:
  bool saved_;
};

// Set when inter-layer clearance tables or compiled inter-layer rules exist.
extern bool interlayer_rules_flag;

struct pcb_rule_typ {
  int32_t buried_via_gap = -1;   // negative when unset
  int16_t gap_layer_depth = -1;  // -1 or the layer count when not given
};
extern pcb_rule_typ pcb_rule;
// The design's PCB rule (wire width and clearances), none until the rules
// are compiled.
extern rule_typ* pcb_design_rule;

// The layer reach of the compiled record of a rule entry on a layer.
int32_t compiled_rule_layer_reach(const rule_typ* entry, int layer);

// Overlays one holder's rule onto a working rule, then the holder's
// sub-rule for the layer, as each level of a wire's current rule is taken.
void merge_level_rule(rule_typ& working, const rule_typ* level, int layer);
// The shielding adjustment of a shielded wire's rule on a layer.
void shield_layer_rule(rule_typ& working, const wire_typ* wire, int layer);

// Rule regions: an area of the design with its own rule set, routing
// direction, net or class restriction, or class-to-class rules.
struct net_class_typ;
struct rule_region {
  rule_region* next = nullptr;
  const char* name = nullptr;
  shape_typ* shapes = nullptr;  // the region shapes, one chain over all its layers
  rule_typ* rule = nullptr;
  shape_typ* given = nullptr;   // the shape the region was given
  int direction = 0;            // 0 none, 1 vertical, 2 horizontal
  net_typ* net = nullptr;
  net_class_typ* cls = nullptr;
  bool class_to_class = false;
  bool indexed = false;         // entered in the region index
  // The creation number: where regions overlap, the later one wins.
  int sequence = 0;
  uint8_t flags = 0;            // region_flag_bits
};
namespace region_flag_bits {
// The wires have been cut at this region's edges.
constexpr uint8_t kWiresCut = 1u << 2;
// A region without net and class that stays out of the plain rules.
constexpr uint8_t kNotPlain = 1u << 3;
}  // namespace region_flag_bits
extern rule_region* rule_region_list;
bool rule_regions_exist();
// The combined rule of the rule regions that hold the point on that layer
// and apply to the net (none: only regions without net and class), or none.
// Net regions win over class regions, class regions over plain ones, and
// within each the later region over the earlier; fields the winner leaves
// unset come from the others.  With snap a region counts only when the point
// lies inside its box snapped out to the layer's wire grid.  The record lives
// until the regions change.  None without the rules floor.
rule_typ* region_rule_at(int32_t x, int32_t y, int layer, const net_typ* net, bool snap = false);

// Non-zero when a shape of the wire meets a rule region on a layer they share
// (1), none when it lies under no rule region (0).
int find_rule_region(const wire_typ* wire, rule_region** out);

// A run-wide mode word of the rules: non-zero switches the pad direction
// classes of terminals off.
extern int pad_direction_mode_word;
// The pairing control: while set, pair-aware wire removal traces its steps.
extern bool control_pairing;

// When not 0, every clearance taken from a rule table is multiplied by it
// and truncated.
extern double rule_scale;
// Makes the wire's rules current in every layer's current rule and values
// (compiled_rules.h, through the hook table; nothing without the rules
// floor); with no wire, the PCB's rules.
void set_rules_for_wire(const wire_typ* wire);

// -- connection order of nets ---------------------------------------------------------
// Reorder kinds and daisy types.
enum reorder_kind { REORDER_NONE = 0, REORDER_STARBURST = 1, REORDER_DAISY = 2 };
enum daisy_type_code { DAISY_SIMPLE = 0, DAISY_BALANCED = 1, DAISY_MID_DRIVEN = 2 };
// The rule that decides the net's order: its own rule when that names an
// order, else its class rule when that does, else the design default.
const rule_typ* net_order_rule(const net_typ* net);
// The net's reorder kind (net rule over class rule over design default,
// starburst when none names one); 0 for power nets.
int net_junction_type(const net_typ* net);
// The daisy type that goes with the net's order, with the same precedence.
int net_daisy_type(const net_typ* net);
// Whether the net's own or class rule names an order.
bool net_rule_names_order(const net_typ* net);
// "allow_redundant_wiring" of the net (net over class over design default);
// never for daisy nets.
bool net_allows_redundant_wiring(const net_typ* net);

// -- clearance matrix and length factors -------------------------------------------------
// The clearance of a pair of object kinds (1 to 7) in the rule's matrix; -1
// for no rule or kinds outside the matrix (inline: the maze asks it per
// probe and obstacle).
inline int32_t rule_clearance(const rule_typ* rule, int kind_a, int kind_b) {
  if (!rule || kind_a < 0 || kind_a > 7 || kind_b < 0 || kind_b > 7) return rule_typ::kUnset;
  return rule->clearance[kind_a][kind_b];
}
// The preparation of a clearance pair before width-dependent values raise it.
void rule_prepare_pair(rule_typ* rule, int kind_a, int kind_b);
// The via length of a guide with the same precedence; -1 when none is given.
int32_t guide_rule_via_length(const guide_typ* guide);
// A length-matching group: the guides whose lengths are matched.
struct guide_group_typ {
  link_typ* guides = nullptr;
};
// Set by the shielding code while it builds or completes shield wires.
extern bool shielding_in_progress;

// The spacing of the wire towards SMD terminals, and towards PIN and VIA
// terminals: its own rule's value, else its net's, else the design's; 0 for
// a wire of no net or of a power net.
int32_t wire_smd_spacing(const wire_typ* wire);
int32_t wire_pin_spacing(const wire_typ* wire);

// Whether via patterns of the rules may stack.
extern bool pattern_stacking;
void set_pattern_stacking(bool on);

// The layer's wire pitch: wire width plus wire-to-wire clearance of the
// layer's rule, else of the design's PCB rule (unset values count 0).
int32_t layer_pitch(int layer);

// -- values the checker reads with rule precedence -------------------------------------------

// The via-in-pad bits (via_at_smd) that apply to the net on the layer: the
// PCB and layer rules overridden by the class and the net rules; 0 when no
// rule gives them.
int32_t layer_rule_value_for_net(int layer, const net_typ* net);
// The "add_diag_clear" value of a wire: its own, from-to, net, class and
// PCB rules in that order; -1 when none gives one.
int32_t add_diag_clear_of_wire(const wire_typ* wire, int layer);
// The crosstalk spacing of two wire shapes (parameter 64: parallel): the
// largest gap of the parallel rules of their wires; 0 without any.
int32_t crosstalk_spacing(const shape_typ* a, const shape_typ* b, int kind);
// Whether the point lies inside a region shape of the zone index on the
// layer (any layer for 0).
bool point_in_region_zone(int32_t x, int32_t y, int layer);
