#include "checks/pair_rule_text.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "checks/pair_rule_table.h"
#include "database/net.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"

namespace {

std::vector<std::string> words_of(const std::string& level) {
  std::vector<std::string> words;
  std::istringstream in(level);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool word_is(const std::vector<std::string>& words, size_t i, const char* word) {
  return i < words.size() && strings_equal(words[i].c_str(), word, false);
}

const char* word_at(const std::vector<std::string>& words, size_t i) {
  return i < words.size() ? words[i].c_str() : nullptr;
}

std::string trim_blanks(const char* text) {
  std::string s = text ? text : "";
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Finds or makes the descriptor and sets the keyword on it.
template <typename Rule, typename Finder>
void set_rule(Finder find, const char* name, const char* keyword, const char* value, const char* layer) {
  if (!name) return;
  if (pair_rule* r = find()) {
    r->set_keyword(keyword, value);
    return;
  }
  (new Rule)->define(name, keyword, value, layer);
}

}  // namespace

// -- splitting ------------------------------------------------------------------------------

bool pair_rule_text::split_levels(const char* text) {
  for (std::string& l : levels_) l.clear();
  open_ = 0;
  int depth = 0;
  size_t since = 0;  // start of the text of the current stretch
  const std::string s = text ? text : "";
  std::vector<size_t> lengths(kLevels, 0);
  for (size_t i = 0; i <= s.size(); ++i) {
    const char c = i < s.size() ? s[i] : '\0';
    if (c != '(' && c != ')' && c != '\0') continue;
    const std::string piece = s.substr(since, i - since);
    if (piece.size() > static_cast<size_t>(kLevelChars)) return false;
    if (c == '(') {
      levels_[depth] = piece;
      if (depth + 1 >= kLevels) return false;
      ++depth;
      ++open_;
      levels_[depth].clear();
    } else if (c == ')') {
      // The closing text goes over the start of what the level holds.
      std::string& l = levels_[depth];
      if (piece.size() >= l.size()) l = piece;
      else l.replace(0, piece.size(), piece);
      if (depth > 0) --depth;
      --open_;
    } else if (depth == 0 && open_ == 0 && levels_[0].empty()) {
      levels_[0] = piece;
    }
    since = i + 1;
  }
  return true;
}

// -- dispatch -----------------------------------------------------------------------------

void pair_rule_text::dispatch(bool has_fromto, bool has_layer_rule) {
  const std::vector<std::string> w = words_of(levels_[0]);
  if (w.empty()) return;
  if (word_is(w, 0, "rule")) rule_command();
  else if (word_is(w, 0, "define")) {
    if (!has_fromto) define_layer_rule();
    else if (has_layer_rule) define_fromto_layer_rule();
    else define_fromto_rule();
  }
}

void pair_rule_text::rule_command() {
  const std::vector<std::string> w = words_of(levels_[0]);
  const std::vector<std::string> k = words_of(levels_[1]);
  const char* keyword = word_at(k, 0);
  const char* value = word_at(k, 1);
  const char* name = word_at(w, 2);
  if (!keyword) return;
  if (word_is(w, 1, "pcb")) {
    pair_rule_table::instance().pcb_rule().set_keyword(keyword, value);
  } else if (word_is(w, 1, "group_set")) {
    set_rule<group_set_pair_rule>([&] { return dp_find_group_set_rule(name); }, name, keyword, value, nullptr);
  } else if (word_is(w, 1, "class")) {
    set_rule<class_pair_rule>([&] { return dp_find_class_rule(name); }, name, keyword, value, nullptr);
  } else if (word_is(w, 1, "group")) {
    set_rule<group_pair_rule>([&] { return dp_find_group_rule(name); }, name, keyword, value, nullptr);
  } else if (word_is(w, 1, "layer")) {
    if (!name) return;
    if (pair_rule_entry* r = dp_find_layer_pair_rule(name)) r->set_keyword(keyword, value);
    else pair_rule_entry().define(name, keyword, value, nullptr);  // no layer rule to keep it
  } else if (word_is(w, 1, "net")) {
    set_rule<net_pair_rule>([&] { return dp_find_pair_rule(name); }, name, keyword, value, nullptr);
  } else if (word_is(w, 1, "selected")) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      if ((n->flags & net_flags::kSelected) && n->name)
        set_rule<net_pair_rule>([&] { return dp_find_pair_rule(n->name); }, n->name, keyword, value, nullptr);
  }
}

void pair_rule_text::define_layer_rule() {
  const std::vector<std::string> head = words_of(levels_[1]);
  const std::vector<std::string> layer_words = words_of(levels_[2]);
  const std::vector<std::string> k = words_of(levels_[4]);
  if (!word_is(layer_words, 0, "layer_rule")) return;
  const char* name = word_at(head, 1);
  const char* layer = word_at(layer_words, 1);
  const char* keyword = word_at(k, 0);
  const char* value = word_at(k, 1);
  if (!name || !keyword) return;
  const int key = pair_rule_layer_key(layer);
  if (word_is(head, 0, "class"))
    set_rule<class_layer_pair_rule>([&] { return dp_find_class_layer_rule(name, key); }, name, keyword, value, layer);
  else if (word_is(head, 0, "group_set"))
    set_rule<group_set_layer_pair_rule>([&] { return dp_find_group_set_layer_rule(name, key); }, name, keyword, value,
                                        layer);
  else if (word_is(head, 0, "net"))
    set_rule<net_layer_pair_rule>([&] { return dp_find_pair_rule_by_key(name, key); }, name, keyword, value, layer);
  else if (word_is(head, 0, "group"))
    set_rule<group_layer_pair_rule>([&] { return dp_find_group_layer_rule(name, key); }, name, keyword, value, layer);
}

void pair_rule_text::define_fromto_layer_rule() {
  const std::vector<std::string> n = words_of(levels_[1]), f = words_of(levels_[2]), l = words_of(levels_[3]),
                                 r = words_of(levels_[4]), k = words_of(levels_[5]);
  if (!word_is(n, 0, "net") || !word_is(f, 0, "fromto") || !word_is(l, 0, "layer_rule") || !word_is(r, 0, "rule"))
    return;
  const char *net = word_at(n, 1), *from = word_at(f, 1), *to = word_at(f, 2), *layer = word_at(l, 1);
  const char *keyword = word_at(k, 0), *value = word_at(k, 1);
  if (!net || !from || !to || !keyword) return;
  if (fromto_pair_rule* found = dp_find_fromto_layer_rule(from, to, net, pair_rule_layer_key(layer)))
    found->set_keyword(keyword, value);
  else
    (new fromto_layer_pair_rule)->define(net, keyword, value, from, to, layer);
}

void pair_rule_text::define_fromto_rule() {
  const std::vector<std::string> n = words_of(levels_[1]), f = words_of(levels_[2]), r = words_of(levels_[3]),
                                 k = words_of(levels_[4]);
  if (!word_is(n, 0, "net") || !word_is(f, 0, "fromto") || !word_is(r, 0, "rule")) return;
  const char *net = word_at(n, 1), *from = word_at(f, 1), *to = word_at(f, 2);
  const char *keyword = word_at(k, 0), *value = word_at(k, 1);
  if (!net || !from || !to || !keyword) return;
  if (fromto_pair_rule* found = dp_find_fromto_rule(from, to, net)) found->set_keyword(keyword, value);
  else (new fromto_pair_rule)->define(net, keyword, value, from, to, nullptr);
}

// -- the command ----------------------------------------------------------------------------

int dp_pair_rule_command(const char* text, bool from_interpreter_line) {
  const std::string copy = trim_blanks(text);
  pair_rule_text parsed;
  const bool within_limits = parsed.split_levels(copy.c_str());
  if (!from_interpreter_line) queue_command_lines(text);
  if (!within_limits || parsed.open_levels() != 0) {
    // The interpreter journals its own failed line.
    if (!from_interpreter_line) journal_command("error");
    return 1;
  }
  parsed.dispatch(std::strstr(copy.c_str(), "fromto") != nullptr, std::strstr(copy.c_str(), "layer_rule") != nullptr);
  if (!from_interpreter_line) {
    const std::vector<std::string> w = words_of(parsed.level(0));
    const char* word = w.empty() ? "rule" : w[0].c_str();
    echo_command(word);
    journal_command(word);
    drop_executed_text();
  }
  repaint_view(2);
  return 0;
}

// -- the design file's entries ----------------------------------------------------------

namespace {

// The next token of the entry; false at its end.
bool next_token(std::string* out) {
  int code = 0;
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0) return false;
  if (out) *out = token;
  return true;
}

bool skip_tokens(int n) {
  for (int i = 0; i < n; ++i)
    if (!next_token(nullptr)) return false;
  return true;
}

bool is_pair_keyword(const std::string& word) {
  for (const char* k : kPairRuleKeywords)
    if (strings_equal(word.c_str(), k, false)) return true;
  return false;
}

// Skips the rest of an item whose keyword was read, up to and with its ")".
bool skip_item() {
  int depth = 0;
  for (std::string t;;) {
    if (!next_token(&t)) return false;
    if (t == "(") ++depth;
    else if (t == ")" && depth-- == 0) return true;
  }
}

// The section reader's taker of ordinary words, while it has one.
pair_entry_item_reader ordinary_item_reader = nullptr;

// Reads every keyword pair of one entry, after the `before` tokens that open
// it: an entry may hold several, as an ordinary rule entry does, and each
// one becomes a text of its own between `head` and `tail`; then the `after`
// tokens that close the entry.  A word that is no pair-rule word is said to
// be skipped rather than lost in silence, unless the section's reader takes
// it back.  0 when read.
int read_keyword_pairs(const std::string& head, const char* tail, int before, int after,
                       const char* layer = nullptr) {
  if (!skip_tokens(before)) return 1;
  for (;;) {
    std::string keyword, value, close;
    if (!next_token(&keyword)) return 1;
    if (keyword == "(" || keyword == ")") return report_unrecognized_token(keyword.c_str(), "rule");
    if (!is_pair_keyword(keyword) && ordinary_item_reader) {
      if (ordinary_item_reader(keyword.c_str(), layer) != 0) return 1;
    } else if (!is_pair_keyword(keyword)) {
      emit_message("entryNotRead", "rule", keyword.c_str());
      if (!skip_item()) return 1;
    } else {
      if (!next_token(&value)) return 1;
      if (!next_token(&close)) return 1;
      if (value == "(" || value == ")" || close != ")")
        return report_unrecognized_token((close != ")" ? close : value).c_str(), keyword.c_str());
      dp_pair_rule_command((head + keyword + " " + value + tail).c_str());
    }
    std::string t;
    if (!next_token(&t)) return 1;
    if (t == ")") break;
    if (t != "(") return report_unrecognized_token(t.c_str(), "rule");
  }
  // The last item's ")" and the ")" just read are the first two closing ones.
  return skip_tokens(after - 2) ? 0 : 1;
}

}  // namespace

pair_entry_item_reader set_pair_entry_item_reader(pair_entry_item_reader reader) {
  const pair_entry_item_reader before = ordinary_item_reader;
  ordinary_item_reader = reader;
  return before;
}

pair_rule_translator& pair_rule_translator::instance() {
  static auto* t = new pair_rule_translator;
  return *t;
}

int pair_rule_translator::finish_rule(std::string text) { return read_keyword_pairs(text + " (", ")", 1, 2); }

int pair_rule_translator::finish_layer_rule(std::string text, const std::string& layer) {
  return read_keyword_pairs(text + " (rule (", "))))", 3, 3, layer.c_str());
}

int pair_rule_translator::finish_fromto(std::string text, int before, int after, const char* closing,
                                        const char* layer) {
  return read_keyword_pairs(text, closing, before, after, layer);
}

int pair_rule_translator::pcb_rule() { return finish_rule("rule pcb "); }
int pair_rule_translator::layer_rule(const char* layer) { return finish_rule(std::string("rule layer ") + layer); }
int pair_rule_translator::net_rule(const char* net) { return finish_rule(std::string("rule net ") + net); }
int pair_rule_translator::class_rule(const char* name) { return finish_rule(std::string("rule class ") + name); }
int pair_rule_translator::group_rule(const char* name) { return finish_rule(std::string("rule group ") + name); }
int pair_rule_translator::group_set_rule(const char* name) {
  return finish_rule(std::string("rule group_set ") + name);
}

namespace {

int layer_rule_text(const char* kind, const char* name, std::string* text, std::string* layer) {
  if (!next_token(layer)) return 1;
  *text = std::string("define (") + kind + " " + name + " (layer_rule " + *layer;
  return 0;
}

}  // namespace

int pair_rule_translator::net_layer_rule(const char* net) {
  std::string text, layer;
  return layer_rule_text("net", net, &text, &layer) ? 1 : finish_layer_rule(text, layer);
}
int pair_rule_translator::class_layer_rule(const char* name) {
  std::string text, layer;
  return layer_rule_text("class", name, &text, &layer) ? 1 : finish_layer_rule(text, layer);
}
int pair_rule_translator::group_layer_rule(const char* name) {
  std::string text, layer;
  return layer_rule_text("group", name, &text, &layer) ? 1 : finish_layer_rule(text, layer);
}
int pair_rule_translator::group_set_layer_rule(const char* name) {
  std::string text, layer;
  return layer_rule_text("group_set", name, &text, &layer) ? 1 : finish_layer_rule(text, layer);
}

int pair_rule_translator::fromto_rule(const char* net, const char* from, const char* to) {
  if (!net || !from || !to) return 0;
  return finish_fromto(std::string("define (net ") + net + " (fromto " + from + " " + to + " (rule (", 1, 2, "))))");
}

int pair_rule_translator::fromto_layer_rule(const char* net, const char* from, const char* to) {
  if (!net || !from || !to) return 0;
  std::string layer;
  if (!next_token(&layer)) return 1;
  return finish_fromto(std::string("define (net ") + net + " (fromto " + from + " " + to + " (layer_rule " + layer +
                           " (rule (",
                       3, 3, ")))))", layer.c_str());
}
