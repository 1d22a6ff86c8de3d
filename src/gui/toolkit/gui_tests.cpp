/*
 * Turns a form's command templates into two test files, or into a table of variable values that a
 * stored file is compared with. qa_test_command() sets the flags recording, generating and
 * expected_values; note_form_shown() acts on them when a form is shown. Both outputs walk the list
 * from command_sources(): write_do_file() writes command lines, while write_expected_values()
 * follows the variables the templates name and fills recorded(). That table is shared state:
 * compare_with_file() reads what the last recorded form left there and then empties it.
 */
#include "gui/toolkit/gui_tests.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gui/toolkit/command_template.h"
#include "gui/toolkit/form.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/product.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"

namespace {

bool recording = false;
bool generating = false;
bool expected_values = true;

// Name to value (none: the variable held nothing) as first recorded.
std::map<std::string, std::optional<std::string>>& recorded() {
  // Never freed, so the table stays usable until the process ends.
  static auto* table = new std::map<std::string, std::optional<std::string>>;
  return *table;
}

std::optional<std::string> variable_text(const std::string& name) {
  // The variable is asked for with 1 first, and with 0 only when that gives nothing. The returned
  // text must be released with free_string(), so it is copied before that.
  char* text = gui_get_variable_string(name.c_str(), 1);
  if (!text) text = gui_get_variable_string(name.c_str(), 0);
  if (!text) return std::nullopt;
  std::string s = text;
  free_string(text);
  return s;
}

bool ends_with(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The name less a derived variable's suffix, or none.
std::optional<std::string> without_derived_suffix(const std::string& name) {
  // No suffix ends in another, so their order does not matter: "size_fill" gives "size".
  for (const char* suffix : {"_t", "_fill", "_empty"})
    if (ends_with(name, suffix)) return name.substr(0, name.size() - std::strlen(suffix));
  return std::nullopt;
}

// A template's tokens: blanks separate them, "(", ")" and ";" stand alone,
// "#" ends the text.
std::vector<std::string> template_tokens(const std::string& text, const char* alone) {
  // With "();" as the lone characters, "add($x;y) # z" gives "add", "(", "$x", ";", "y" and ")".
  std::vector<std::string> out;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) out.push_back(word);
    word.clear();
  };
  for (char c : text) {
    if (c == '#') break;
    if (std::isspace(static_cast<unsigned char>(c))) {
      flush();
    } else if (std::strchr(alone, c)) {
      flush();
      out.push_back(std::string(1, c));
    } else {
      word += c;
    }
  }
  flush();
  return out;
}

// A "$" token cut before every further "$"; "$$" is a piece of its own.
std::vector<std::string> dollar_pieces(const std::string& token) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < token.size()) {
    // "$a$$$b" gives "$a", "$$" and "$b". The pair is tested before the search for the next "$",
    // which would otherwise cut it in two.
    if (token.compare(at, 2, "$$") == 0) {
      pieces.push_back("$$");
      at += 2;
      continue;
    }
    const size_t end = token.find('$', at + 1);
    pieces.push_back(token.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? token.size() : end;
  }
  return pieces;
}

// Declared ahead because this function and generated_piece() call each other: a companion's text
// is itself a template.
std::string generated_command(const std::string& tmpl, const std::string& own_name, unsigned kind);

// A "$" piece as the generated command writes it: the variable and what
// the companion holding its templates generates.
std::string generated_piece(const std::string& piece, const std::string& own_name, unsigned kind) {
  std::string name = piece == "$$" ? own_name : piece.substr(1);
  std::string out = "$" + name;
  std::optional<std::string> companion;
  // For "$size_t" the companion is the variable "size_tqa"; a name without a derived suffix has
  // none here.
  if (piece != "$$" && without_derived_suffix(name)) companion = variable_text(name + "qa");
  // In an option field "_optqa" takes the place of the first lookup, even when it holds nothing.
  // The kind is the field's, so it applies to every piece of its template.
  if (kind == FIELD_OPTION) companion = variable_text(name + "_optqa");
  if (companion && !companion->empty()) {
    // The companion of the field's own name goes in as it stands; any other is expanded as a
    // template in turn. Either follows the name with no blank between.
    if (piece == "$$") out += *companion;
    else out += generated_command(*companion, own_name, kind);
  }
  return out;
}

std::string generated_command(const std::string& tmpl, const std::string& own_name, unsigned kind) {
  std::string out;
  // Tokens are never empty, so token[0] below is valid. Each is followed by one blank, and the
  // last blank is taken off at the end.
  for (const std::string& token : template_tokens(tmpl, "();")) {
    if (token[0] == '$') {
      for (const std::string& piece : dollar_pieces(token)) out += generated_piece(piece, own_name, kind);
    } else if (token.size() > 1 && token[0] == '\'' && token[1] == '$') {
      // Quoted text with blanks is already split here, so the closing quote may sit in a later
      // token: "'$a b'" arrives as "'$a" and "b'". Without a close the whole rest is cut into
      // pieces; with one, the quote and what follows it are copied unchanged.
      const size_t close = token.find('\'', 1);
      out += "'";
      for (const std::string& piece : dollar_pieces(token.substr(1, close == std::string::npos ? std::string::npos
                                                                                                 : close - 1)))
        out += generated_piece(piece, own_name, kind);
      if (close != std::string::npos) out += token.substr(close);
    } else {
      out += token;
    }
    out += ' ';
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// One word without blanks stands bare, anything else within brackets.
std::string shown_value(const std::string& value) {
  // An empty value becomes "[]", which compare_with_file() reads back as an empty value and not as
  // a missing one. A trailing blank also calls for brackets.
  const size_t first = value.find_first_not_of(' ');
  const bool one_word = first != std::string::npos && value.find(' ', first) == std::string::npos;
  return one_word ? value : "[" + value + "]";
}

void record_name(const std::string& name, FILE* out);

// Tokens that do not begin with "$" are passed over. Together with record_name() this walks from
// name to name until no new one turns up.
void record_template_names(const std::string& tmpl, const std::string& own_name, FILE* out) {
  for (const std::string& token : template_tokens(tmpl, "()<>")) {
    if (token[0] != '$') continue;
    if (token.compare(0, 2, "$$") == 0) {
      record_name(own_name, out);
      continue;
    }
    for (const std::string& piece : dollar_pieces(token))
      if (piece.size() > 1 && piece != "$$") record_name(piece.substr(1), out);
  }
}

void record_name(const std::string& name, FILE* out) {
  if (name.empty() || recorded().count(name)) return;
  const std::optional<std::string> value = variable_text(name);
  // The entry goes in before the names behind it are followed: the template built below begins
  // with this same name, and the check at the top then ends that branch.
  recorded()[name] = value;
  if (out) {
    // The live line is the one compare_with_file() reads. A variable without a value gets comments
    // only and so is not compared.
    if (value) {
      const std::string shown = shown_value(*value);
      std::fprintf(out, "# $%s %s\n$%s %s\n", name.c_str(), shown.c_str(), name.c_str(), shown.c_str());
    } else {
      std::fprintf(out, "# $%s has no value stored inside GUI system!\n# $%s \n", name.c_str(), name.c_str());
    }
  }
  // Expanded as in a plain field, so the names that a derived variable's "qa" companion mentions
  // are recorded too.
  record_template_names(generated_piece("$" + name, name, FIELD_PLAIN), name, out);
  if (std::optional<std::string> base = without_derived_suffix(name)) record_name(*base, out);
}

std::string upper(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The file, or standard error when it cannot be written.
FILE* open_output(const std::string& name) {
  FILE* f = std::fopen(name.c_str(), "w");
  if (f) return f;
  out_fprintf(stdout, "## QA TEST WARNING: Unable to write to file %s\n", name.c_str());
  return stderr;
}

void close_output(FILE* f, const std::string& name) {
  // The stream may be the fallback of open_output(), which the rest of the program shares, so it
  // stays open and no file is announced.
  if (f == stderr) return;
  std::fclose(f);
  emit_message("infoFileDircet", "QA test", name.c_str());
}

void write_header(FILE* f, const char* what, const gui_form* form) {
  std::fprintf(f, "# \n# This %s file been created since version %s for %s\n", what, product_version(),
               upper(program_name()).c_str());
  std::fprintf(f, "# It is based upon %s.cfg file\n#\n", form->name.empty() ? "<none>" : form->name.c_str());
}

// The fields the files speak of: the form command first, then every field
// but the labels that only show a variable, newest first.
struct command_source {
  const ZORWFormField* field;  // none: the form command
};
// A field without a command stays in the list: the do file notes it, the expected values pass over
// it.
std::vector<command_source> command_sources(const gui_form* form) {
  std::vector<command_source> out;
  if (form->command) out.push_back({nullptr});
  for (const ZORWFormField* f : form->fields)
    if (f->kind != FIELD_LABEL) out.push_back({f});
  return out;
}

void write_do_file(FILE* f, const gui_form* form) {
  write_header(f, "QA GUI AUTOMATION DO", form);
  for (const command_source& s : command_sources(form)) {
    const ZORWFormField* field = s.field;
    const std::optional<std::string>& tmpl = field ? field->command : form->command;
    const std::string name = field && field->name ? *field->name : "";
    if (!tmpl) {
      std::fprintf(f, "# There is no command associated with GUI variable $%s\n", name.c_str());
      continue;
    }
    // The template as generated_command() renders it is written as a comment; the expanded command
    // follows on its own line.
    const std::string generated = generated_command(*tmpl, name, field ? field->kind : FIELD_PLAIN);
    std::fprintf(f, "# %s\n", generated.empty() ? "No Command" : generated.c_str());
    const std::optional<std::string> real =
        field ? field->commandText() : expand_command_template(tmpl->c_str(), "");
    if (!real) {
      std::fprintf(f, "# Unable to generate a real command!\n");
      continue;
    }
    // Only a field whose variable holds a value gets a live command line. The form command has no
    // field, so its line is a comment.
    const bool has_value = field && field->name && variable_text(name).has_value();
    std::fprintf(f, "%s%s\n", has_value ? "" : "# ", real->c_str());
  }
}

// With a null file the values are only recorded, which is how note_form_shown() prepares a
// comparison.
void write_expected_values(FILE* f, const gui_form* form) {
  if (f) write_header(f, "QA EXPECTED", form);
  for (const command_source& s : command_sources(form)) {
    const std::optional<std::string>& tmpl = s.field ? s.field->command : form->command;
    if (!tmpl) continue;
    record_template_names(*tmpl, s.field && s.field->name ? *s.field->name : "", f);
  }
}

// Words split at blanks and parentheses, joined by single blanks.
std::string normalised(const std::string& value) {
  std::string out, word;
  // The added blank flushes the last word. "(a  b)" and "a b" both come out as "a b".
  for (char c : value + " ") {
    if (c == ' ' || c == '\t' || c == '(' || c == ')') {
      if (!word.empty()) out += (out.empty() ? "" : " ") + word;
      word.clear();
    } else {
      word += c;
    }
  }
  return out;
}

// Returns 1 only when one of the two files cannot be opened; differing values are printed, logged
// and counted but leave the result at 0.
int compare_with_file(const std::string& expected_path, const std::string& log_path) {
  std::ifstream in(expected_path);
  if (!in) {
    out_fprintf(stdout, "## ERROR: Unable to open file %s\n", expected_path.c_str());
    return 1;
  }
  FILE* log = std::fopen(log_path.c_str(), "w");
  if (!log) {
    out_fprintf(stdout, "## ERROR: Unabel to open log file: %s for write\n", log_path.c_str());
    return 1;
  }
  // The expected file's tokens: blanks and single quotes part them, "["
  // and "]" stand alone, "#" starts a comment to the end of its line.
  // Double quotes stay, as the recorded values of file names hold them.
  std::vector<std::string> tokens;
  std::string line;
  while (std::getline(in, line)) {
    for (char& c : line)
      if (c == '\'') c = ' ';
    for (const std::string& t : template_tokens(line, "[]")) tokens.push_back(t);
  }
  int errors = 0;
  // With nothing recorded the file is still read for its format, but no value is compared.
  const bool have_values = !recorded().empty();
  auto fail = [&](const std::string& text) {
    out_fprintf(stderr, "%s\n", text.c_str());
    std::fprintf(log, "%s\n", text.c_str());
    ++errors;
  };
  for (size_t i = 0; i < tokens.size();) {
    // "$x [ a b ]" gives the name "$x" and the value "a b"; "$x a" takes the single token. A
    // bracket that is not closed leaves the value unset, which the check below reports as a format
    // error.
    const std::string name = tokens[i++];
    std::optional<std::string> value;
    if (i < tokens.size() && tokens[i] == "[") {
      std::string joined;
      size_t j = i + 1;
      for (; j < tokens.size() && tokens[j] != "]"; ++j) joined += (joined.empty() ? "" : " ") + tokens[j];
      if (j < tokens.size()) value = joined;
      i = j + 1;
    } else if (i < tokens.size()) {
      value = tokens[i++];
    }
    if (name[0] != '$' || !value) {
      out_fprintf(stdout, "## FORMAT ERROR on GUI expected Value file %s\n", expected_path.c_str());
      std::fprintf(log, "## FORMAT ERROR on GUI expected Value file %s\n", expected_path.c_str());
      break;
    }
    if (!have_values) continue;
    // The table holds the names without their "$".
    auto it = recorded().find(name.substr(1));
    if (it == recorded().end() || !it->second) {
      fail("## FAIL: GUI variable " + name + " has no value");
    } else if (normalised(*it->second) != normalised(*value)) {
      out_fprintf(stderr, "## FAIL: GUI variable %s\n##       Expect => %s\n##       See    => %s\n", name.c_str(),
                  value->c_str(), it->second->c_str());
      std::fprintf(log, "## FAIL: GUI variable %s\n##       Expect => %s\n##       See    => %s\n", name.c_str(),
                   value->c_str(), it->second->c_str());
      ++errors;
    }
  }
  if (errors) {
    out_fprintf(stderr, "## TOTAL %d ERRORS FOUND!\n", errors);
    std::fprintf(log, "## TOTAL %d ERRORS FOUND\n", errors);
  } else {
    out_fprintf(stderr, "# NO ERROR DETECTED!\n");
    std::fprintf(log, "# NO ERROR DETECTED!\n");
  }
  // The values serve one comparison; another needs a form recorded again.
  recorded().clear();
  std::fclose(log);
  return 0;
}

bool read_word(std::string& word) {
  int code = 0;
  return read_token_text(&code, word, TOKEN_FILE_NAME) == 0 && !word.empty();
}

}  // namespace

void note_form_shown(gui_form* form) {
  if (!recording || !form) return;
  if (generating) {
    const std::string cmds = form->name + "_cmds.do", values = form->name + "_guivar.txt";
    FILE* f = open_output(cmds);
    write_do_file(f, form);
    close_output(f, cmds);
    // Emptied first, because record_name() writes only names that are not yet in the table.
    recorded().clear();
    f = open_output(values);
    write_expected_values(f, form);
    close_output(f, values);
    recorded().clear();
  } else if (expected_values) {
    // Drops the values of the form recorded before, so the table speaks of the latest one alone.
    recorded().clear();
    write_expected_values(nullptr, form);
  }
}

void gui_test_set_modes(bool on) {
  recording = on;
  generating = on;
}

int qa_test_command() {
  // Every command begins by turning recording off. "stop" and a command refused for its words
  // leave it off; the others turn it on again.
  recording = false;
  std::string word;
  if (!read_word(word)) return 1;
  if (word == "start") {
    recording = true;
    expected_values = true;
    std::string more;
    if (read_word(more)) {
      // Any other word belongs to whoever reads next, so it is put back.
      if (more == "silence") expected_values = false;
      else unread_token();
    }
    return 0;
  }
  if (word == "stop") {
    generating = false;
    return 0;
  }
  if (word == "generate_test_file") {
    std::string mode;
    read_word(mode);
    if (mode != "start" && mode != "stop") return 1;
    // "stop" ends only the writing of files here; recording stays on.
    recording = true;
    generating = mode == "start";
    return 0;
  }
  if (word == "comp_test_file") {
    std::string expected, log;
    if (!read_word(expected) || !read_word(log)) return 1;
    // Recording goes on afterwards, whatever the comparison finds.
    recording = true;
    return compare_with_file(expected, log);
  }
  return 1;
}
