// Pair rules: the thirteen parameters that govern differential pairs and
// bundles, the descriptors that set them at the pcb, a layer, a class, a
// group set, a net, a from-to group or a single from-to (most also per
// layer), the one table that keeps the descriptors and resolves them onto
// the nets and connections they govern, and the query of one parameter for
// one wire of a pair.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct net_typ;
struct wire_typ;

// Parameter indexes: how every caller names a pair-rule parameter.
namespace pair_param {
constexpr int kGap = 0;             // "edge_primary_gap"
constexpr int kLineWidth = 1;       // "diffpair_line_width"
constexpr int kNeckGap = 2;         // "neck_down_gap"
constexpr int kNeckWidth = 3;       // "neck_down_width"
constexpr int kTolerancePlus = 4;   // "edge_coupled_tolerance_plus"
constexpr int kToleranceMinus = 5;  // "edge_coupled_tolerance_minus"
constexpr int kMinSpacing = 6;      // "min_line_spacing"
constexpr int kGroupLevel = 7;      // "diffpair_group_level": 0 individual, 1 total
constexpr int kIgnoreGather = 8;    // "ignore_gather_length": 0 on, 1 off
constexpr int kMaxUncoupled = 9;    // "max_uncoupled_length"
constexpr int kPhaseControl = 10;   // "phase_control": 0 on, 1 off
constexpr int kPhaseTolerance = 11; // "phase_tolerance_length" / "phase_tolerance_delay"
constexpr int kPhaseKind = 12;      // 0 length, 1 delay
constexpr int kCount = 13;
}  // namespace pair_param

// Layer keys: a 0-based layer index, or one of these.
constexpr int kPairKeyNoLayer = -1;    // all-layers entries only; no per-layer rule
constexpr int kPairKeyAllLayers = -2;  // all-layers entries only (checker, measure tool)

// The thirteen keywords of the pair-rule texts, in the order the command
// texts may name them (two of them set the phase tolerance).
extern const char* const kPairRuleKeywords[13];
// False for a text holding "qif"; otherwise whether a keyword stands in it.
bool dp_is_pair_rule_text(const char* text);

// The lists of the table, in the order a rebuild applies them.
enum pair_rule_list {
  kFromtoLayerRules,
  kFromtoRules,
  kGroupLayerRules,
  kGroupRules,
  kNetLayerRules,
  kNetRules,
  kGroupSetLayerRules,
  kGroupSetRules,
  kClassLayerRules,
  kClassRules,
  kPairRuleListCount
};

// A descriptor: the pcb rule itself, and the base of every other kind.
class pair_rule {
 public:
  pair_rule();
  virtual ~pair_rule() = default;
  int32_t get(int index) const { return index >= 0 && index < pair_param::kCount ? values_[index] : -1; }
  void set(int index, int32_t v) {
    if (index >= 0 && index < pair_param::kCount) values_[index] = v;
  }
  int32_t level() const { return level_; }
  void set_level(int32_t l) { level_ = l; }
  // Sets the parameter the keyword names from the text (lengths in the
  // current user unit); whatever the keyword, the table must rebuild.
  void set_keyword(const char* keyword, const char* value);
  // Names the descriptor, resolves its layer, sets the keyword and the
  // level of its kind and files it in the table.
  virtual void define(const char* name, const char* keyword, const char* value, const char* layer) {}
  void copy_values(const pair_rule& other);
  int32_t value(int index) const { return get(index); }
  // Resolves the descriptor onto the entry lists of what it governs.
  virtual void apply() {}

 private:
  int32_t values_[pair_param::kCount];
  int32_t level_ = -1;
};

// A resolved entry, and the per-layer rules of the table.
class pair_rule_entry : public pair_rule {
 public:
  int layer_key = kPairKeyAllLayers;
  void define(const char* layer, const char* keyword, const char* value, const char*) override;
};

// Every descriptor that names what it governs.
class named_pair_rule : public pair_rule {
 public:
  std::string name;
  int layer_key = kPairKeyAllLayers;
  // The table list this kind is filed in, the level its define sets, and
  // whether it is a per-layer kind (filed at the head).
  virtual pair_rule_list list() const = 0;
  virtual int kind_level() const = 0;
  virtual bool layered() const { return false; }
  virtual named_pair_rule* clone() const = 0;
  void define(const char* name, const char* keyword, const char* value, const char* layer) override;
};

#define KV_PAIR_RULE_KIND(cls, base, lst, lvl, lay)             \
  class cls : public base {                                    \
   public:                                                     \
    pair_rule_list list() const override { return lst; }       \
    int kind_level() const override { return lvl; }            \
    bool layered() const override { return lay; }              \
    named_pair_rule* clone() const override { return new cls(*this); } \
    void apply() override;                                     \
  };
KV_PAIR_RULE_KIND(class_pair_rule, named_pair_rule, kClassRules, 2, false)
KV_PAIR_RULE_KIND(class_layer_pair_rule, class_pair_rule, kClassLayerRules, 3, true)
KV_PAIR_RULE_KIND(group_set_pair_rule, named_pair_rule, kGroupSetRules, 4, false)
KV_PAIR_RULE_KIND(group_set_layer_pair_rule, group_set_pair_rule, kGroupSetLayerRules, 4, true)
KV_PAIR_RULE_KIND(net_pair_rule, named_pair_rule, kNetRules, 5, false)
KV_PAIR_RULE_KIND(net_layer_pair_rule, net_pair_rule, kNetLayerRules, 7, true)
KV_PAIR_RULE_KIND(group_pair_rule, named_pair_rule, kGroupRules, 8, false)
KV_PAIR_RULE_KIND(group_layer_pair_rule, group_pair_rule, kGroupLayerRules, 9, true)
#undef KV_PAIR_RULE_KIND

// A rule of one from-to: its net and the texts of its two pins.
class fromto_pair_rule : public named_pair_rule {
 public:
  std::string from, to;  // name holds the net name
  pair_rule_list list() const override { return kFromtoRules; }
  int kind_level() const override { return 10; }
  named_pair_rule* clone() const override { return new fromto_pair_rule(*this); }
  void define(const char*, const char*, const char*, const char*) override {}
  void define(const char* net, const char* keyword, const char* value, const char* from_name, const char* to_name,
              const char* layer);
  void apply() override;
};
class fromto_layer_pair_rule : public fromto_pair_rule {
 public:
  pair_rule_list list() const override { return kFromtoLayerRules; }
  int kind_level() const override { return 11; }
  bool layered() const override { return true; }
  named_pair_rule* clone() const override { return new fromto_layer_pair_rule(*this); }
};

// The resolved entries of one net or one connection, keyed by layer: the
// all-layers entry last, layer entries at the head, one per key.
using pair_rule_entries = std::list<pair_rule_entry>;
const pair_rule_entry* find_pair_rule_entry(const pair_rule_entries& list, int key);

class pair_rule_table {
 public:
  static pair_rule_table& instance();

  pair_rule& pcb_rule() { return pcb_; }
  const std::list<named_pair_rule*>& rules(pair_rule_list which) const { return lists_[which]; }
  // The per-layer rule of a 0-based layer index; none outside the layers
  // the table was made with.
  pair_rule_entry* layer_rule(int index);
  // Whether any layer's rule holds a value that was given to it.
  bool layer_rules_given() const;
  void file(named_pair_rule* rule);
  void mark_dirty() { dirty_ = true; }
  bool dirty() const { return dirty_; }
  void rebuild();
  void rebuild_if_dirty() {
    if (dirty_) rebuild();
  }
  // Every descriptor and resolved entry goes; the per-layer rules are made
  // again for the design's layers (a new design).
  void reset();

  // Every descriptor's values as they are now, and back (rules made since
  // go); the resolved entries are rebuilt at the next query.
  struct saved_rules {
    pair_rule pcb;
    std::vector<pair_rule_entry> layers;
    std::vector<std::vector<named_pair_rule*>> lists;
    saved_rules() = default;
    saved_rules(const saved_rules&) = delete;
    saved_rules& operator=(const saved_rules&) = delete;
    ~saved_rules();
  };
  saved_rules* save() const;
  void restore(const saved_rules& saved);

  // The resolved entries of a net, and of a connection (its net and the
  // texts of its two pins in either order); none when nothing resolved.
  const pair_rule_entries* net_entries(const net_typ* net) const;
  const pair_rule_entries* connection_entries(const wire_typ* wire) const;
  pair_rule_entries& net_entries_for(const net_typ* net);
  pair_rule_entries& connection_entries_for(const net_typ* net, const std::string& a, const std::string& b);

 private:
  pair_rule_table();
  void reset_layers();
  pair_rule pcb_;
  std::vector<pair_rule_entry> layers_;
  std::list<named_pair_rule*> lists_[kPairRuleListCount];
  bool dirty_ = false;
};

// The net rule (layer key -2) or net layer rule of the named net, made and
// filed when there is none; the table rebuilds before the next query.
named_pair_rule* dp_net_pair_rule_for(const char* net_name, int layer_key);

// Applies a rule's values at its level and key to one entry list.
void apply_pair_rule_to(pair_rule_entries& list, const pair_rule& rule, int key);

// The finders of the table: the first match from the head of each list.
fromto_pair_rule* dp_find_fromto_layer_rule(const char* from, const char* to, const char* net, int layer);
fromto_pair_rule* dp_find_fromto_rule(const char* from, const char* to, const char* net);
// The from-to rule of a connection as its readers name it: by the texts of
// its two end objects (in either order) and its net's name; the layer form
// by the 0-based layer index.  Null when none is given.
inline fromto_pair_rule* dp_find_fromto_pair_rule(const char* from, const char* to, const char* net) {
  return dp_find_fromto_rule(from, to, net);
}
inline fromto_pair_rule* dp_find_fromto_layer_pair_rule(const char* from, const char* to, const char* net, int layer) {
  return dp_find_fromto_layer_rule(from, to, net, layer);
}
named_pair_rule* dp_find_group_layer_rule(const char* name, int layer);
named_pair_rule* dp_find_group_rule(const char* name);
named_pair_rule* dp_find_pair_rule_by_key(const char* name, int layer);
named_pair_rule* dp_find_pair_rule(const char* name);
named_pair_rule* dp_find_group_set_layer_rule(const char* name, int layer);
named_pair_rule* dp_find_group_set_rule(const char* name);
named_pair_rule* dp_find_class_layer_rule(const char* name, int layer);
named_pair_rule* dp_find_class_rule(const char* name);
pair_rule_entry* dp_find_layer_pair_rule(const char* layer_name);
// The 0-based index of a named layer; -2 for a name that names no layer.
int pair_rule_layer_key(const char* layer_name);

// One question about one wire of a pair.
class pair_rule_query {
 public:
  explicit pair_rule_query(const wire_typ* wire) : wire_(wire) {}
  const net_typ* partner_net() const;
  const wire_typ* partner_wire() const;
  int32_t wire_value(int param, int key, int* level) const;
  int32_t net_value(int param, int key, int* level) const;
  int32_t layer_value(int param, int key) const;
  int32_t pcb_value(int param, int key) const;
  int32_t resolved_value(int param, int key) const;

 private:
  const wire_typ* wire_;
};

// The net level for a net without a wire at hand (the checker's net
// questions): the net's and its partner's entries.
int32_t pair_net_value(const net_typ* net, int param, int key, int* level);

// The wire-to-wire clearance of a wire's rules on a layer number (0 the
// layer-independent rules); -1 when none is set.
int32_t dp_wire_clearance(const wire_typ* wire, int layer);
// The member width of a wire on a layer: its rules' width, replaced by the
// pair rule's line width when that is set.
int dp_member_width(const wire_typ* wire, int32_t* width, int layer);
// The member width, the wire-to-wire clearance (the class-pair clearance
// towards the other members when one is set) and the gap (the resolved pair
// gap, else that clearance); -1 and all outputs -1 without a wire.
int dp_member_width_gap(const wire_typ* wire, int32_t* width, int32_t* clearance, int32_t* gap, int layer);
