// Pair-rule texts: "rule <kind> [<name>] (<keyword> <value>)" and
// "define (<kind> <name> ... (rule (<keyword> <value>)))", from the command
// language and from the rule entries of the design file, set one parameter
// of one pair-rule descriptor.
#pragma once

#include <string>

// Runs one pair-rule text: 0 done (or nothing to do), 1 error (unbalanced
// parentheses, or a text beyond the parser's limits).  A text from the
// interpreter's own line is echoed and journaled by the interpreter; any
// other text is queued, echoed and journaled here.
int dp_pair_rule_command(const char* text, bool from_interpreter_line = false);

// The parser of one text: up to eight levels of parentheses, each holding at
// most 63 characters.
class pair_rule_text {
 public:
  static constexpr int kLevels = 8;
  static constexpr int kLevelChars = 63;
  // Splits the text into levels; false when it is beyond the limits.
  bool split_levels(const char* text);
  int open_levels() const { return open_; }
  const std::string& level(int i) const { return levels_[i]; }
  void dispatch(bool has_fromto, bool has_layer_rule);
  void rule_command();
  void define_layer_rule();
  void define_fromto_layer_rule();
  void define_fromto_rule();

 private:
  std::string levels_[kLevels];
  int open_ = 0;
};

// Reads an ordinary rule word met inside a pair-rule entry, its keyword
// read: the rest of its item with the item's ")", into the rule of the
// section being read; on the named layer for a layer_rule entry (null for a
// rule entry).  0 when read.  The design reader registers it while it reads
// a section whose rule it can take; without one such a word is skipped with
// a warning.
using pair_entry_item_reader = int (*)(const char* keyword, const char* layer);
// Registers the reader (null: none); the one registered before.
pair_entry_item_reader set_pair_entry_item_reader(pair_entry_item_reader reader);

// The rule entries of the design file's sections, handed over after the
// reader has read "(rule" or "(layer_rule": each reads the rest of the
// entry, writes the equivalent pair-rule text and runs it.  0 when read.
class pair_rule_translator {
 public:
  static pair_rule_translator& instance();
  int pcb_rule();
  int layer_rule(const char* layer);
  int net_rule(const char* net);
  int class_rule(const char* name);
  int group_rule(const char* name);
  int group_set_rule(const char* name);
  int net_layer_rule(const char* net);
  int class_layer_rule(const char* name);
  int group_layer_rule(const char* name);
  int group_set_layer_rule(const char* name);
  int fromto_rule(const char* net, const char* from, const char* to);
  int fromto_layer_rule(const char* net, const char* from, const char* to);

 private:
  int finish_rule(std::string text);
  int finish_layer_rule(std::string text, const std::string& layer);
  int finish_fromto(std::string text, int before, int after, const char* closing, const char* layer = nullptr);
};
