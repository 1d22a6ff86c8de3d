// Every key the program emits must have its entry in the built-in catalogue:
// a missing one shows the user "Undefined message mnemonic" instead of text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <set>
#include <sstream>
#include <string>

#include "runtime/messages.h"

namespace {

namespace fs = std::filesystem;

// The literal at argument position `index` of every call of `name` in `s`.
void literal_arguments(const std::string& s, const std::string& name, int index, std::set<std::string>& keys) {
  for (size_t p = s.find(name + "("); p != std::string::npos; p = s.find(name + "(", p + 1)) {
    if (p > 0 && (std::isalnum(static_cast<unsigned char>(s[p - 1])) || s[p - 1] == '_')) continue;
    size_t q = p + name.size() + 1;
    int depth = 0, arg = 0;
    for (; q < s.size() && arg < index; ++q) {
      char c = s[q];
      if (c == '(') ++depth;
      else if (c == ')') {
        if (depth-- == 0) break;
      } else if (c == ',' && depth == 0) {
        ++arg;
      } else if (c == '"') {
        while (++q < s.size() && s[q] != '"')
          if (s[q] == '\\') ++q;
      }
    }
    if (arg != index) continue;
    while (q < s.size() && std::isspace(static_cast<unsigned char>(s[q]))) ++q;
    if (q >= s.size() || s[q] != '"') continue;
    size_t e = q + 1;
    while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_')) ++e;
    if (e < s.size() && s[e] == '"' && e > q + 1) keys.insert(s.substr(q + 1, e - q - 1));
  }
}

std::set<std::string> emitted_keys() {
  // Calls whose argument at the given position is a message key.
  const std::pair<const char*, int> calls[] = {
      {"emit_message", 0},          {"message_text", 0},       {"message_text_if_defined", 0},
      {"message_text_or_mnemonic", 0}, {"confirm_message", 0},  {"uncount_message", 0},
      {"emit_message_limited", 1},  {"ask_message", 1},        {"has_wildcard_char", 1},
      {"has_special_char", 1},      {"missing_argument", 1},   {"count_limited_message", 1},
      {"emit_message_to_file", 2}, {"vcMessageKey", 0},
  };
  std::set<std::string> keys;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KV_SOURCE_DIR) / "src")) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    for (const auto& [name, index] : calls) literal_arguments(s, name, index, keys);
  }
  return keys;
}

TEST(MessageCatalogue, EveryEmittedKeyIsDefined) {
  std::set<std::string> keys = emitted_keys();
  ASSERT_GT(keys.size(), 50u) << "the scan found too few keys to be looking at the sources";
  // Keys made by joining words at run time.
  for (const char* w : {"Header", "c", "zor", "dataprep", "did", "display", "do", "docmd", "geometry", "help",
                        "mergec", "merges", "noclean", "nog", "nowire", "o", "private", "quit", "s", "sim",
                        "w", "fixnet", "marker", "nocutout", "noinit", "path2twire1", "path2twire2",
                        "pesetup", "translation", "palimbre"})
    keys.insert(std::string("commandSwitch") + w);
  // Keys that have no text on purpose: their report carries the key alone.
  for (const char* k : {"canNotAssociate"}) keys.erase(k);
  std::string missing;
  for (const std::string& k : keys)
    if (!find_message(k.c_str())) missing += k + " ";
  EXPECT_EQ(missing, "") << "keys emitted by the code but absent from src/runtime/msg_txt.cfg";
}

}  // namespace
