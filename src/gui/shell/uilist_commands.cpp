// The commands that define UI lists and add rows to them, and the help
// command.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gui/shell/online_help.h"
#include "gui/shell/uilist.h"
#include "runtime/command_registry.h"
#include "runtime/messages.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"

namespace {

bool next_list_token(std::string& token) {
  int code = 0;
  return read_token_text(&code, token, TOKEN_STRIP_QUOTES) == 0;
}

bool is_paren(const std::string& t) { return t == "(" || t == ")"; }

// "(keyword k) (title t) (type y)" in any order, each once, then the ")"
// that closes the field group.
bool read_field(uilist& list) {
  std::string keyword, title, type, token, word, value;
  bool has_keyword = false, has_title = false, has_type = false;
  while (!(has_keyword && has_title && has_type)) {
    if (!next_list_token(token) || token != "(" || !next_list_token(word)) return false;
    if (!next_list_token(value) || is_paren(value)) {
      emit_message("unrecognizedToken", value.c_str(), "create_uilist");
      return false;
    }
    if (word == "keyword" && !has_keyword) keyword = value, has_keyword = true;
    else if (word == "title" && !has_title) title = value, has_title = true;
    else if (word == "type" && !has_type) type = value, has_type = true;
    else {
      emit_message("unrecognizedToken", word.c_str(), "create_uilist");
      return false;
    }
    if (!next_list_token(token) || token != ")") return false;
  }
  int kind = -1;
  switch (type.empty() ? 0 : type[0] | 0x20) {
    case 'i': kind = UILIST_INT; break;
    case 'f': kind = UILIST_FLOAT; break;
    case 's': kind = UILIST_STRING; break;
  }
  if (kind < 0) {
    emit_message("unrecognizedToken", type.c_str(), "create_uilist");
    return false;
  }
  return uilist_add_field(list, keyword.c_str(), title.c_str(), kind) && next_list_token(token) && token == ")";
}

// The groups after the name, up to the end of the command or a ")".
bool read_definition(uilist& list) {
  std::string token, word;
  while (next_list_token(token) && token != ")") {
    if (token != "(" || !next_list_token(word)) {
      emit_message("unrecognizedToken", token.c_str(), "create_uilist");
      return false;
    }
    if (strncasecmp(word.c_str(), "field", 5) == 0) {
      if (!read_field(list)) return false;
    } else if (strncasecmp(word.c_str(), "sorted", 4) == 0) {
      list.sorted = true;
      if (!next_list_token(token) || token != ")") return false;
    } else {
      emit_message("unrecognizedToken", word.c_str(), "create_uilist");
      return false;
    }
  }
  return true;
}

int create_uilist_command() {
  std::string name;
  if (!next_list_token(name)) {
    emit_message("unexpectedEOF", "uilist");
    return 1;
  }
  if (find_uilist(name.c_str())) {
    emit_message("redefinUIListIllegal", name.c_str());
    return 1;
  }
  uilist* list = uilist_create(name.c_str());
  if (!list) {
    emit_message("uilistCreationFailed", name.c_str());
    return 1;
  }
  if (read_definition(*list)) return 0;
  // A half-read definition leaves no list behind.
  uilist_delete(name.c_str());
  return 1;
}

// "(keyword value)" for every field of the list, in any order; a field
// given twice counts twice and its later value wins.
bool read_row(const uilist& list, uilist_values& values, const char* command) {
  values.assign(list.fields.size(), std::nullopt);
  std::string token, keyword, value;
  for (size_t n = 0; n < list.fields.size(); ++n) {
    if (!next_list_token(token) || token != "(" || !next_list_token(keyword)) return false;
    size_t f = 0;
    while (f < list.fields.size() && list.fields[f].keyword != keyword) ++f;
    if (f == list.fields.size() || !next_list_token(value)) return false;
    if (is_paren(value)) {
      emit_message("unrecognizedToken", value.c_str(), command);
      return false;
    }
    values[f] = value;
    if (!next_list_token(token) || token != ")") return false;
  }
  return true;
}

uilist* read_list_name() {
  std::string name;
  if (!next_list_token(name)) {
    emit_message("unexpectedEOF", "uilist");
    return nullptr;
  }
  uilist* list = find_uilist(name.c_str());
  if (!list) emit_message("uiListNotFound", name.c_str());
  return list;
}

// Stand-in until the UI-list forms are built: adding a row refreshes the
// list's GUI list only, not the variables of a form showing it.
int add_uilist_item_command() {
  uilist* list = read_list_name();
  uilist_values values;
  if (!list || !read_row(*list, values, "add_uilist_item")) return 1;
  return uilist_add_row(*list, std::move(values)) == UILIST_ADDED ? 0 : 1;
}

// A row that no row equals is no failure.
int remove_uilist_item_command() {
  uilist* list = read_list_name();
  uilist_values values;
  if (!list || !read_row(*list, values, "remove_uilist_item")) return 1;
  uilist_remove_row(*list, values);
  return 0;
}

// help [topic] { (online) | (file words...) | (no_confirm) | (show_topic) }:
// the topic in the documentation book the file names, or in the program's
// own book.  A group it does not know shows nothing; the command always
// succeeds.
constexpr size_t kHelpFileLimit = 1024;

int help_command() {
  std::string token, topic, file, word;
  bool online = false;
  bool more = next_list_token(token);
  if (more && token != "(") {
    topic = token;
    more = next_list_token(token);
  }
  while (more) {
    if (token != "(" || !next_list_token(word)) return 0;
    if (word == "online" || word == "no_confirm" || word == "show_topic") {
      if (!next_list_token(token) || token != ")") return 0;
      online = online || word == "online";
    } else if (strncasecmp(word.c_str(), "fil", 3) == 0) {
      if (read_tokens_until(")", file) != 0) return 0;
      if (file.size() > kHelpFileLimit) file.resize(kHelpFileLimit);
    } else {
      return 0;
    }
    more = next_list_token(token);
  }
  if (online) {
    if (trace_output_on) std::fprintf(stderr, "## Calling online help - file=%s, tag=%s\n", file.c_str(), topic.c_str());
    show_online_help(topic.c_str(), file.c_str());
  } else {
    gui_show_help(topic.c_str());
  }
  return 0;
}

int uilist_parser(const char* word) {
  if (std::strcmp(word, "help") == 0) return help_command();
  if (std::strcmp(word, "point_help") == 0) {
    gui_point_help();
    return 0;
  }
  if (std::strcmp(word, "create_uilist") == 0) return create_uilist_command();
  if (std::strcmp(word, "remove_uilist_item") == 0) return remove_uilist_item_command();
  return add_uilist_item_command();
}

void register_uilist_commands() {
  for (const char* name : {"create_uilist", "add_uilist_item", "remove_uilist_item", "help", "point_help"})
    if (!add_cmd(name, 0, uilist_parser, 1)) return;
}

}  // namespace

void install_uilist_commands() { add_command_family(register_uilist_commands); }
