/*
 * Reads the design's (parser ...) section into one settings object and writes part of it back for
 * a routes file. Settings that affect reading itself take effect at once: case sensitivity goes to
 * the global name comparison flag, and quoting goes to the tokenizer, so the rest of the input is
 * split by the new rules. The remaining entries are only stored until other code asks for them
 * through the small query functions. Entries with unknown keywords are skipped, while malformed
 * known ones end the section with an error.
 */
#include "reader/parser_section.h"
#include "reader/source_quoting.h"
#include "reader/routes_include.h"

#include <algorithm>

#include "database/design.h"
#include "database/properties.h"
#include "database/units.h"
#include "database/keywords.h"
#include "reader/placement_model_hooks.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "reader/session_file.h"
#include "reader/wiring_section.h"
#include "rules/routing_controls.h"
#include "runtime/hash_table.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

parser_settings design_parser;

void apply_source_quoting(char quote, bool spaces_in_quotes) {
  set_current_quote_char(quote);
  unsigned options = current_syntax_options();
  // The option is the reverse of the setting: blanks split a quoted string when the bit is set, so
  // allowing blanks inside quotes means clearing it. The other current options are carried over
  // unchanged.
  if (spaces_in_quotes) options &= ~SPLIT_QUOTED_BLANKS;
  else options |= SPLIT_QUOTED_BLANKS;
  set_command_syntax(options, quote, '#', "# ();", nullptr);
  // Has to follow set_command_syntax, since the new quoting must be in place when the tokenizer is
  // told that it changed part way through a line.
  quoting_changed_mid_line();
}

bool is_string_quote_char(char c) { return c == '"' || c == '$' || c == '\''; }

// host_cad_name points into the text of design_parser.host_cad, so it must be cleared together
// with the settings or it could point at text that is gone. The tokenizer's quoting is not changed
// here.
void reset_parser_settings() {
  design_parser = parser_settings();
  names_case_sensitive = false;
  host_cad_name = nullptr;
}

namespace {

constexpr size_t kHostNameMax = 255;

// Reads "on" or "off" and the entry's ")".
int on_off_entry(const char* name, bool* out) {
  int v;
  // The setting is written only after a successful parse; a bad entry leaves it at its former
  // value.
  if (parse_on_off(name, true, &v) != 0) return 1;
  *out = v != 0;
  return 0;
}

void apply_quote_settings() {
  apply_source_quoting(design_parser.string_quote, design_parser.space_in_quoted_tokens);
}

// One host name token of at most 255 characters, then ")".
// The name of the host system and its version: one token, or several
// words when the exporting editor wrote a name with blanks but declared no
// string quote ((host_cad "EasyEDA Pro") without (string_quote ")).
int host_entry(const char* name, std::string* out) {
  std::string text;
  int code;
  if (read_token_text(&code, text, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(name);
  if (text == ")") return report_failed_to_get_token(")", name);
  for (;;) {
    std::string word;
    if (read_token_text(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_failed_to_get_token(")", name);
    if (word == ")") break;
    if (word == "(") return report_failed_to_get_token(")", name);
    // Words are joined by one blank, however many stood between them in the source.
    text += " " + word;
  }
  // While no quote character is declared, quotes arrive as ordinary text. The tokens "My and
  // Editor" join to 11 characters including both quotes, and cutting the first and last leaves the
  // 9 of My Editor.
  if (design_parser.string_quote == 0 && text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  // Measured after the quotes are off. A name of 300 characters is reported and cut to 255, and
  // reading goes on without an error.
  if (text.size() > kHostNameMax) {
    emit_message("tokenTooLong", name, format_int(static_cast<int>(text.size())), format_int(kHostNameMax));
    text.resize(kHostNameMax);
  }
  *out = text;
  return 0;
}

// Reads pairs of a unit word and an integer until ")". Only the first character of the word is
// kept, which is also what the writer prints.
int write_resolution_entry() {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("write_resolution");
    if (is_close(token)) return 0;
    int value;
    if (read_int_or_report(&value, "write_resolution") != 0) return 1;
    // The table holds eight entries; more pairs are read and not kept.
    if (design_parser.write_resolution_count < 8) {
      auto& e = design_parser.write_resolution[design_parser.write_resolution_count++];
      e.letter = token[0];
      e.value = value;
    }
  }
}

// Each word sets a bit and none clears one, so several routes_include entries add up. An unknown
// word is an error here, unlike an unknown parser entry.
int routes_include_entry() {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("routes_include");
    if (is_close(token)) return 0;
    if (word_is(token, "testpoint")) design_parser.routes_include |= routes_include_bits::kTestpoint;
    else if (word_prefix(token, "guides", 5) || word_prefix(token, "unroutes", 4))
      design_parser.routes_include |= routes_include_bits::kGuides;
    else if (word_is(token, "image_conductor")) {
      // In IC mode the word is accepted but has no effect.
      if (!is_ic_mode()) design_parser.routes_include |= routes_include_bits::kImageConductor;
    } else if (word_is(token, "virtual_pin")) {
      design_parser.routes_include |= routes_include_bits::kVirtualPin;
    } else {
      return report_unrecognized_token(token, "routes_include");
    }
  }
}

int constant_entry() {
  std::string name, value;
  int code;
  // Read without stripping quotes, so a quoted name or value keeps them. parser_string_text counts
  // on this when it writes constants back.
  if (read_token_text(&code, name) != 0 || read_token_text(&code, value) != 0) return report_unexpected_eof("constant");
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "constant");
  auto& c = design_parser.constants;
  // The list is kept sorted by name, which lower_bound needs. A name that is already there gets
  // the new value, so the last definition wins and no name occurs twice.
  auto at = std::lower_bound(c.begin(), c.end(), name, [](const auto& e, const std::string& n) { return e.first < n; });
  if (at != c.end() && at->first == name) at->second = value;
  else c.insert(at, {name, value});
  return 0;
}

// Called with the entry's keyword already read; each branch reads on through the entry's own ")".
// Returns 0, or nonzero after an error.
int parser_entry(const char* keyword) {
  parser_settings& p = design_parser;
  if (word_is(keyword, "case_sensitive")) {
    if (on_off_entry(keyword, &p.case_sensitive) != 0) return 1;
    names_case_sensitive = p.case_sensitive;
    return 0;
  }
  if (word_prefix(keyword, "write_resolution", 5)) return write_resolution_entry();
  if (word_prefix(keyword, "string_quote", 6)) {
    char token[kTokenBuffer];
    int code;
    if (read_token(&code, token) != 0) return report_unexpected_eof("string_quote");
    // Only the first character of the token is tested and stored.
    if (!is_string_quote_char(token[0])) return report_unrecognized_token(token, "string_quote");
    p.string_quote = token[0];
    if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "string_quote");
    // Applied after the entry's ")" has been read, so the entry itself is still split by the old
    // rules and the next one by the new.
    apply_quote_settings();
    return 0;
  }
  if (word_prefix(keyword, "host_cad", 6)) {
    if (host_entry("host_cad", &p.host_cad) != 0) return 1;
    // Set again after each reading, because assigning a new text to host_cad may move its
    // characters.
    host_cad_name = p.host_cad.c_str();
    if (word_is(p.host_cad.c_str(), "quorin")) force_to_terminal_point_default = true;
    return 0;
  }
  if (word_prefix(keyword, "host_version", 6)) return host_entry("host_version", &p.host_version);
  if (word_prefix(keyword, "routes_include", 6)) return routes_include_entry();
  if (word_prefix(keyword, "constant", 5)) return constant_entry();
  if (word_is(keyword, "same_pin_name_in_net")) {
    // A session writes the lists whole: its base design's are passed over.
    if (reading_session_base()) return skip_sexpr();
    return placement_hooks::define_same_pin_name_in_net(*session_file_name() != '\0');
  }
  if (word_prefix(keyword, "same_pin_name", 8)) {
    char token[kTokenBuffer];
    int code;
    if (read_token(&code, token) != 0) return report_unexpected_eof("same_pin_name");
    if (word_prefix(token, "must_join", 4)) p.same_pin_name = MUST_JOIN;
    else if (word_is(token, "strong")) p.same_pin_name = STRONG;
    else if (word_is(token, "weak")) p.same_pin_name = WEAK;
    else return report_unrecognized_token(token, "same_pin_name");
    if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "same_pin_name");
    return 0;
  }
  if (word_prefix(keyword, "rotate_first", 8)) return on_off_entry(keyword, &p.rotate_first);
  if (word_prefix(keyword, "via_rotate_first", 8)) return on_off_entry(keyword, &p.via_rotate_first);
  if (word_is(keyword, "space_in_quoted_tokens")) {
    if (on_off_entry(keyword, &p.space_in_quoted_tokens) != 0) return 1;
    // Both quoting settings are passed together each time, so string_quote and
    // space_in_quoted_tokens may come in either order.
    apply_quote_settings();
    return 0;
  }
  // Entries that other programs add for their own use are passed over.
  return skip_unread_list("Parser entry", keyword);
}

}  // namespace

int default_join_type() { return design_parser.same_pin_name; }

// Reads entries up to the section's ")". With base_design_only, just case_sensitive is taken, and
// other entries are passed over whole without touching the settings.
int read_parser_section(bool base_design_only) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("parser");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "parser");
    if (read_token(&code, token) != 0) return report_unexpected_eof("parser");
    if (base_design_only && !word_is(token, "case_sensitive")) {
      if (skip_sexpr() != 0) return report_unexpected_eof("parser");
      continue;
    }
    if (parser_entry(token) != 0) return 1;
  }
}

// Falls back to the double quote when the design declared none, so text can still be quoted for
// output.
char design_quote_char() { return design_parser.string_quote ? design_parser.string_quote : '"'; }

int design_routes_include() { return static_cast<int>(design_parser.routes_include); }
bool routes_include_image_conductors() {
  return (design_parser.routes_include & routes_include_bits::kImageConductor) != 0;
}

namespace {

// A parser string as one token: quoted when it holds a blank, a bracket or
// a quote of either kind, as the host gave it (its quotes were taken off
// on reading).  The other quote encloses a string that holds the design's.
std::string parser_string_text(const std::string& text) {
  // An empty string fails this test on purpose of the check on empty, and comes out as a pair of
  // quotes, so it still reads as one token.
  if (!text.empty() && text.find_first_of(" \t();#\"'") == std::string::npos) return text;
  // A constant keeps the quotes it was read with.
  if (text.size() >= 2 && text.front() == text.back() && (text.front() == '"' || text.front() == '\''))
    return text;
  char quote = design_quote_char();
  // If the design's quote is " and the text is 5" reel, the text is enclosed in single quotes
  // instead.
  if (text.find(quote) != std::string::npos) quote = quote == '"' ? '\'' : '"';
  return quote + text + quote;
}

}  // namespace

// Writes the host names, constants and write resolutions; the other settings are not written. Once
// a write fails, ok stays false and the later writes are skipped. Returns 0 on success and 1 on
// failure.
int write_routes_parser(FILE* stream) {
  const parser_settings& p = design_parser;
  bool ok = out_fprintf(stream, "  (parser\n") >= 0;
  if (!p.host_cad.empty())
    ok = ok && out_fprintf(stream, "   (host_cad %s)\n", parser_string_text(p.host_cad).c_str()) >= 0;
  if (!p.host_version.empty())
    ok = ok && out_fprintf(stream, "   (host_version %s)\n", parser_string_text(p.host_version).c_str()) >= 0;
  for (const auto& [name, value] : p.constants)
    ok = ok && out_fprintf(stream, "   (constant %s %s )\n", parser_string_text(name).c_str(),
                           parser_string_text(value).c_str()) >= 0;
  if (p.write_resolution_count > 0 && p.write_resolution[0].value > 0) {
    ok = ok && out_fprintf(stream, "   (write_resolution") >= 0;
    // Pairs with a value of 0 or less are left out. The count never exceeds the eight entries of
    // the table, as write_resolution_entry stops storing there.
    for (int i = 0; i < p.write_resolution_count; ++i)
      if (p.write_resolution[i].value > 0)
        ok = ok && out_fprintf(stream, " %c %d", p.write_resolution[i].letter, p.write_resolution[i].value) >= 0;
    ok = ok && out_fprintf(stream, ")\n") >= 0;
  }
  ok = ok && out_fprintf(stream, "  )\n") >= 0;
  // The stream's error flag is tested as well, to catch a failure that the individual writes did
  // not return.
  return ok && !std::ferror(stream) ? 0 : 1;
}
