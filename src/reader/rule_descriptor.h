// The rule descriptor: the parenthesised list after the word "rule"
// wherever the design file and the rule commands give rules, read keyword by
// keyword into one rule record.
#pragma once

#include <cstdint>
#include <functional>

struct layer_typ;
struct rule_typ;

// Reads the descriptor after "rule" into the rule; the caller's
// reorder_given is set when it held a reorder item.  0, or 1 after the
// report; the items read before a failure stay applied.
int read_rule_descriptor(rule_typ* rule, bool* reorder_given);

// The layer whose (layer ... (rule ...)) is read: the layer items
// (via_rotation, dielectric_constant, layer_thickness) act on it.
void set_rule_reader_layer(layer_typ* layer);
// The technology's pseudo-layer, on which via_rotation is refused.
void set_technology_layer(layer_typ* layer);

// The rule of the section being read that the ordinary words of a pair-rule
// entry go to, for as long as it lives.  A line that names a pair-rule word
// hands its whole rule entry to the pair-rule translator; an ordinary word of
// that entry (a width beside a line width) comes back here and is read as the
// rule descriptor reads it, into the rule (or, for a layer_rule entry, into
// the rule's rule on that layer).  `layer` as for set_rule_reader_layer.
class pair_entry_rule_scope {
 public:
  // The rule is asked for only when a word comes: a holder whose rule is
  // made at its first use gets none for an entry of pair words alone.
  explicit pair_entry_rule_scope(std::function<rule_typ*()> rule, layer_typ* layer = nullptr);
  ~pair_entry_rule_scope();
  pair_entry_rule_scope(const pair_entry_rule_scope&) = delete;
  pair_entry_rule_scope& operator=(const pair_entry_rule_scope&) = delete;
  // True once an ordinary word was read into the rule.
  bool read() const { return read_; }

 private:
  static int read_item(const char* keyword, const char* layer_name);
  std::function<rule_typ*()> rule_;
  layer_typ* layer_;
  bool read_ = false;
  pair_entry_rule_scope* outer_;
  int (*reader_before_)(const char*, const char*);
};
