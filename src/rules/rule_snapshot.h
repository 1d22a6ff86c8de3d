// The undo of rule edits: the rules that a command is about to change are
// saved with their holders, and an undo puts the saved contents back into
// the same records (a holder that had no rule loses the one made since).
#pragma once

#include <cstdint>
#include <vector>

#include "rules/constraints.h"
#include "undo/state_snapshot.h"

struct net_typ;
struct rule_region;
struct rule_typ;

class rule_snapshot : public state_snapshot {
 public:
  rule_snapshot();
  ~rule_snapshot() override;
  rule_snapshot(const rule_snapshot&) = delete;
  rule_snapshot& operator=(const rule_snapshot&) = delete;

  // A rule that always exists at that address (the PCB rule).
  void add_rule(rule_typ* rule);
  // The rule field of a holder that stays in place (layer, class, group,
  // group set, padstack, region).
  void add_slot(rule_typ** slot);
  // A region's rule, which its shapes point at too.
  void add_region(rule_region* region);
  // A net's own rule; the net is found again by its undo id.
  void add_net(net_typ* net);
  // The class-pair entries of two classes, both orders, shared or not.
  void add_class_pair(int a, int b);
  // The relative values a group keeps for its from-tos, or a group set for
  // its groups: a relative rule stores them there, not in the rule record.
  void add_relatives(const void* holder);
  bool empty() const { return entries_.empty(); }

  state_snapshot* capture_live() const override;
  void restore() const override;
  const char* describe() const override { return "rules"; }

 private:
  enum class kind { rule, slot, region, net, pair, relatives };
  struct entry {
    kind what = kind::rule;
    rule_typ* rule = nullptr;
    rule_typ** slot = nullptr;
    rule_region* region = nullptr;
    uint32_t net_id = 0;
    int a = 0, b = 0;
    const void* holder = nullptr;
    relative_entries relatives;
    rule_typ* saved = nullptr;
    rule_typ* saved_reverse = nullptr;  // a pair whose orders hold two records
    bool present = false;               // the holder had a rule
  };
  static bool same_holder(const entry& a, const entry& b);
  void add(entry e);
  void capture(entry& e) const;
  void restore_entry(const entry& e) const;
  std::vector<entry> entries_;
  long long design_marks_ = 0, command_marks_ = 0;
  bool class_pairs_exist_ = false;
};

// Records a snapshot for undo when it holds anything (else deletes it).
void record_rule_snapshot(rule_snapshot* snapshot);
