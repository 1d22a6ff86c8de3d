#include "runtime/token_reader.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/counts.h"
#include "runtime/units.h"
#include "runtime/lexers.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/preprocessor.h"
#include "runtime/source_stack.h"
#include "runtime/strings.h"
#include "runtime/work_files.h"

char global_quote_char = '"';
bool global_split_quoted_blanks = true;
bool incomplete_command_flag = false;

namespace {

struct quote_state {
  char global_quote;
  char source_quote;
  bool split;
  bool source_split;
};
std::vector<quote_state> quote_stack;

// The last token read, for typed reads and context reports: the text of a
// line item, or the data source it came from (which keeps its bytes).
std::string last_text;
StreamLexer* last_stream = nullptr;
int last_code = TOKEN_WORD;
// The line item of the last token, when it came from a line source.
const line_item* last_item = nullptr;
int large_value_reports = 0;
bool context_suppressed = false;
// The context shown for a command closed with cmdNoExecute already.
bool command_refusal_shown = false;
// The last read found no token at all.
bool last_read_ended = false;

const std::string& last_token_text() {
  if (last_stream) last_text = last_stream->last_token();
  return last_text;
}

void copy_out(const char* text, size_t n, char* buffer) {
  if (n > static_cast<size_t>(kTokenMax)) {
    emit_message("tokenTooLong", "unknown token", format_int(static_cast<int>(n)), format_int(kTokenMax));
    n = kTokenMax;
  }
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

// Reads the next item of a line source, reading further lines as needed.
// Returns 0 with the item, 1 at the end of input.
int next_line_item(const line_item** item) {
  for (;;) {
    LineBasedLexer* ls = active_line_source();
    if (!ls) return 1;
    if (ls->next_item(item) == 0) return 0;
    if (ls->stopped_at_semicolon || (ls->options & SINGLE_STATEMENT) || !ls->has_input()) return 1;
    bool got = false;
    while (!got) {
      if (!ls->read_line()) {
        ls->at_end = true;
        if (ls->included) {
          // The included text is done: the includer goes on after its directive.
          pop_work_file();
          break;
        }
        return 1;
      }
      if (active_line_source() != ls) break;  // an #include made a new source active
      if ((ls->options & COMMAND_MODE) && !ls->line_.empty()) queue_read_line(ls->line_.c_str());
      if (ls->item_count() > 0) got = true;
    }
  }
}

bool strip_wanted(int flags) {
  if (flags & TOKEN_STRIP_QUOTES) return true;
  LineBasedLexer* ls = active_line_source();
  return ls && !(ls->options & KEEP_QUOTES);
}

void strip_quotes_of(char* buffer, int flags) {
  LineBasedLexer* ls = active_line_source();
  char q = (flags & 1) ? '"' : (ls ? ls->quote : '"');
  if (!q) return;
  char* w = buffer;
  for (char* r = buffer; *r; ++r)
    if (*r != q) *w++ = *r;
  *w = '\0';
}

int from_item_or_text(int* out_int, double* out_real, int* out_dbu, bool* overflow) {
  if (last_item) {
    if (out_int) *out_int = last_item->ival;
    if (out_real) *out_real = last_item->real;
    if (out_dbu) *out_dbu = last_item->dbu;
    if (overflow) *overflow = last_item->overflow;
    return 0;
  }
  line_item it;
  const std::string& text = last_token_text();
  classify_token(text.c_str(), static_cast<int>(text.size()), it);
  if (out_int) *out_int = it.ival;
  if (out_real) *out_real = it.real;
  if (out_dbu) *out_dbu = it.dbu;
  if (overflow) *overflow = false;
  return 0;
}

void report_large_value(int dbu) {
  if (dbu >= -0x20000000 && dbu <= 0x1FFFFFFF) return;
  if (large_value_reports++ >= 21) return;
  emit_message("dbuValueTooLarge", fdbl("%7.4f", to_user_units(dbu)));
}

}  // namespace

void forget_stream_source(const StreamLexer* source) {
  if (!source || source != last_stream) return;
  last_text = last_stream->last_token();
  last_stream = nullptr;
}

namespace {

// Moves a line source (or no source at all) to its next token, whole in
// last_text; non-zero at the end of input.
int advance_line_token() {
  last_item = nullptr;
  last_read_ended = true;
  forget_stream_source(last_stream);  // a read that finds nothing keeps naming the last token
  LineBasedLexer* ls = active_line_source();
  if (!ls) return 1;
  const line_item* item = nullptr;
  if (next_line_item(&item) != 0) return 1;
  ls = active_line_source();
  last_text = ls->item_text(*item);
  last_code = item->code;
  last_item = item;
  note_item_read();
  last_read_ended = false;
  return 0;
}

// The read of a line source (and of no source at all).
[[gnu::noinline]] int read_line_token(int* code, char* buffer, int flags) {
  if (advance_line_token() != 0) {
    buffer[0] = '\0';
    if (code) *code = TOKEN_WORD;
    return 1;
  }
  copy_out(last_text.data(), last_text.size(), buffer);
  if (code) *code = last_code;
  if (strip_wanted(flags)) strip_quotes_of(buffer, flags);
  return 0;
}

[[gnu::noinline]] int data_source_ended(int* code, char* buffer) {
  last_item = nullptr;
  last_read_ended = true;
  buffer[0] = '\0';
  if (code) *code = TOKEN_WORD;
  return 1;
}

}  // namespace

namespace {

// A data-file read that found no token at hand.  The reader's own state is
// set here, and the reads that take tokens at hand, or go on to the next
// stretch of them, leave it as it is (a data source set aside for another
// source starts here again).
// The quote character a read asking for quotes removed takes from a data
// source, as from a line source: flag value 3 the double quote, else the
// source's own (none: nothing is removed).
char stream_strip_quote(const StreamLexer* ss, int flags) {
  if (!(flags & TOKEN_STRIP_QUOTES)) return 0;
  return (flags & 1) ? '"' : ss->quote();
}

[[gnu::noinline]] int read_stream_token(StreamLexer* ss, int* code, char* buffer, int flags) {
  StreamLexer::ready_token t;
  if (!ss->take_from_next_stretch(t)) {
    if (ss->take_next(t) != 0) return data_source_ended(code, buffer);
    last_item = nullptr;
    last_read_ended = false;
    last_stream = ss;
  }
  int result;
  if (t.length >= 16) {
    result = hand_out_long_token(t.text, t.length, t.code, code, buffer);
  } else {
    std::memcpy(buffer, t.text, 16);
    buffer[t.length] = '\0';
    if (code) *code = t.code;
    result = 0;
  }
  // The tokens at hand in a stretch hold no quote: only a token cut alone
  // may need its quotes removed.
  if (const char q = stream_strip_quote(ss, flags)) {
    char* w = buffer;
    for (char* r = buffer; *r; ++r)
      if (*r != q) *w++ = *r;
    *w = '\0';
  }
  return result;
}

}  // namespace

void remove_double_quotes(char* buffer) {
  char* w = buffer;
  for (char* r = buffer; *r; ++r)
    if (*r != '"') *w++ = *r;
  *w = '\0';
}

int hand_out_long_token(const char* text, size_t length, int token_code, int* code, char* buffer) {
  copy_out(text, length, buffer);
  if (code) *code = token_code;
  return 0;
}

int read_token_not_at_hand(int* code, char* buffer, int flags) {
  StreamLexer* ss = active_data_source;
  if (!ss) return read_line_token(code, buffer, flags);
  return read_stream_token(ss, code, buffer, flags);
}

int read_token_text(int* code, std::string& text, int flags) {
  text.clear();
  if (StreamLexer* ss = active_stream_source()) {
    const char* data;
    size_t length;
    int c;
    if (ss->next_token(data, length, c) != 0) {
      char ignored[1];
      return data_source_ended(code, ignored);
    }
    last_item = nullptr;
    last_read_ended = false;
    last_stream = ss;
    text.assign(data, length);
    if (code) *code = c;
    // A file name may be written in double quotes where the file declares
    // no quote character: the quotes are no part of the name.
    if (const char q = stream_strip_quote(ss, flags)) std::erase(text, q);
    return 0;
  }
  if (advance_line_token() != 0) {
    if (code) *code = TOKEN_WORD;
    return 1;
  }
  text = last_text;
  if (code) *code = last_code;
  if (strip_wanted(flags)) {
    LineBasedLexer* ls = active_line_source();
    const char q = (flags & 1) ? '"' : (ls ? ls->quote : '"');
    if (q) std::erase(text, q);
  }
  return 0;
}

void unread_token() {
  if (LineBasedLexer* ls = active_line_source()) ls->unread();
  else if (StreamLexer* ss = active_stream_source()) ss->unread();
}

int expect_keyword(const char* keyword, char* buffer) {
  int code;
  if (read_token(&code, buffer, 0) != 0) return 1;
  return strings_equal(buffer, keyword, false) ? 0 : 1;
}

int expect_keyword_n(const char* keyword, char* buffer, int n) {
  int code;
  if (read_token(&code, buffer, 0) != 0) return 1;
  return strncasecmp(buffer, keyword, static_cast<size_t>(n)) == 0 ? 0 : 1;
}

int skip_to_keyword(const char* keyword) {
  char buffer[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, buffer, 0) != 0) return 1;
    if (strings_equal(buffer, keyword, false)) return 0;
  }
}

int read_tokens_until(const char* keyword, std::string& out) {
  char buffer[kTokenBuffer];
  int code;
  out.clear();
  for (;;) {
    if (read_token(&code, buffer, 0) != 0) return 1;
    if (strings_equal(buffer, keyword, false)) return 0;
    if (!out.empty()) out += ' ';
    out += buffer;
  }
}

int read_int(int* out, int flags) {
  char buffer[kTokenBuffer];
  int code;
  if (read_token(&code, buffer, flags) != 0) return 1;
  if (code != TOKEN_INT) return 1;
  from_item_or_text(out, nullptr, nullptr, nullptr);
  if (!last_item) *out = std::atoi(buffer);
  return 0;
}

int read_real(double* out, int flags) {
  char buffer[kTokenBuffer];
  int code;
  if (read_token(&code, buffer, flags) != 0) return 1;
  if (code != TOKEN_INT && code != TOKEN_REAL) return 1;
  if (last_item) from_item_or_text(nullptr, out, nullptr, nullptr);
  else *out = std::atof(buffer);
  return 0;
}

int read_real_dimension(int* out, double* real_out, int flags) {
  char buffer[kTokenBuffer];
  int code;
  if (read_token(&code, buffer, flags) != 0) return 1;
  if (code != TOKEN_INT && code != TOKEN_REAL) return 1;
  // Converted with the unit in force now: a unit statement earlier on the
  // same line changes how the numbers after it read.  A fraction with a
  // zero denominator was flagged when it was read.
  bool flagged = false;
  from_item_or_text(nullptr, real_out, nullptr, &flagged);
  const bool zero_denominator = flagged && *real_out == 0.0;
  if (user_value_to_dbu(*real_out, out) || zero_denominator) {
    emit_message("overFlowDetect");
    return 2;
  }
  return 0;
}

int read_dimension(int* out, int flags) {
  double real;
  int r = read_real_dimension(out, &real, flags);
  if (r == 0) report_large_value(*out);
  return r;
}

int read_nonneg_dimension(int* out, int flags) {
  int r = read_dimension(out, flags);
  if (r == 0 && *out < 0) *out = -1;
  return r;
}

int read_in_unit(int unit_index, int* out, int flags) {
  double real;
  if (read_real(&real, flags) != 0) return 1;
  double factor = 1.0;
  if (unit_index >= 1 && unit_index <= 6) {
    push_unit(unit_table_name(unit_index));
    factor = current_resolution();
    pop_unit();
  }
  if (round_to_int(real * factor, out)) {
    emit_message("overFlowDetect");
    return 2;
  }
  return 0;
}

char* read_rest_of_line() {
  LineBasedLexer* ls = active_line_source();
  if (!ls || ls->current >= ls->item_count()) return nullptr;
  std::string rest = ls->line_.substr(static_cast<size_t>(ls->items[static_cast<size_t>(ls->current) + 1].start));
  ls->current = ls->item_count();
  rest += "\n";
  return dup_string(rest.c_str());
}

char* read_paren_group(bool report) {
  LineBasedLexer* ls = active_line_source();
  if (!ls) return nullptr;
  std::string group;
  int depth = 0;
  bool in_quotes = false;
  unsigned saved = ls->options;
  // Consume the next item; the group text starts at its "(".
  const line_item* item = nullptr;
  int start;
  if (ls->next_item(&item) == 0 && ls->line_[static_cast<size_t>(item->start)] == '(') {
    start = item->start;
  } else {
    if (item) ls->unread();
    ls->options &= ~SINGLE_STATEMENT;
    int code;
    char buffer[kTokenBuffer];
    int r = read_token(&code, buffer, 0);
    ls = active_line_source();
    if (r != 0 || std::strcmp(buffer, "(") != 0) {
      if (ls) ls->options = saved;
      return nullptr;
    }
    start = 0;
  }
  // Lines inside the group are only scanned; the line that closes it is split
  // into items, so that reading goes on after the group.
  bool line_split = true;
  for (;;) {
    const std::string& line = ls->line_;
    for (size_t i = static_cast<size_t>(start); i < line.size(); ++i) {
      char c = line[i];
      group += c;
      if (in_quotes && c == '\\' && (ls->options & KEEP_QUOTES) && i + 1 < line.size()) {
        group += line[++i];
        continue;
      }
      if (c == ls->quote) in_quotes = !in_quotes;
      else if (in_quotes && (ls->options & SPLIT_QUOTED_BLANKS) && (c == ' ' || c == '\t')) in_quotes = false;
      else if (!in_quotes && c == '(') ++depth;
      else if (!in_quotes && c == ')' && --depth == 0) {
        if (!line_split) ls->split_line();
        // Leave the line source after the closing parenthesis.
        for (int k = 1; k <= ls->item_count(); ++k)
          if (ls->items[static_cast<size_t>(k)].start <= static_cast<int>(i)) ls->current = k;
        ls->options = saved;
        return dup_string(group.c_str());
      }
    }
    if (!line_split && in_quotes && ls->quote == '"') {
      // As split_line closes an unbalanced quote at the end of its line.
      group += '"';
      in_quotes = false;
    }
    if (in_quotes && (ls->options & SPLIT_QUOTED_BLANKS)) in_quotes = false;
    group += '\n';
    ls->options &= ~SINGLE_STATEMENT;
    ls->current = ls->item_count();
    bool more = false;
    line_split = false;
    while (ls->read_line(false)) {
      if ((ls->options & COMMAND_MODE) && !ls->line_.empty()) queue_read_line(ls->line_.c_str());
      more = true;
      break;
    }
    if (!more) {
      ls->at_end = true;
      ls->options = saved;
      if (report) {
        emit_message("CommandIncomplete");
        std::string first = group.substr(0, group.find('\n'));
        emit_message("IncompleteCmdStr", first.c_str());
        emit_message("cmdNoExecute");
      }
      incomplete_command_flag = true;
      return nullptr;
    }
    start = 0;
  }
}

bool read_block_group(block_view& group) {
  LineBasedLexer* ls = active_line_source();
  if (!ls) return false;
  // A group in a block text was matched when the text was read: the source
  // goes on after its ")" without reading what lies between.
  const std::shared_ptr<block_text>& text = ls->block();
  if (text && ls->line_verbatim() && ls->current < ls->item_count() && text->quote == ls->quote &&
      text->split_quoted_blanks == ((ls->options & SPLIT_QUOTED_BLANKS) != 0)) {
    const line_item& item = ls->items[static_cast<size_t>(ls->current) + 1];
    const block_text::group* g =
        ls->line_[static_cast<size_t>(item.start)] == '(' ? text->group_at(ls->line_origin() + static_cast<size_t>(item.start)) : nullptr;
    if (g && g->close < ls->block_end()) {
      group = {text, g->open, g->close + 1};
      if (g->newlines > 0) ls->skip_to(g->close_line_start, static_cast<int>(g->newlines));
      const int close = static_cast<int>(g->close - ls->line_origin());
      ++ls->current;
      for (int k = ls->current; k <= ls->item_count(); ++k)
        if (ls->items[static_cast<size_t>(k)].start <= close) ls->current = k;
      ls->stopped_at_semicolon = false;
      return true;
    }
  }
  const char quote = ls->quote;
  const bool split = (ls->options & SPLIT_QUOTED_BLANKS) != 0;
  char* read = read_paren_group(true);
  if (!read) return false;
  std::string owned = read;
  free_string(read);
  const size_t n = owned.size();
  group = {std::make_shared<block_text>(std::move(owned), quote, split), 0, n};
  return true;
}

namespace {

// Passes the items left in the current statement: up to and over the ";"
// that ends it where ";" separates statements, else to the end of the line.
// The number of items passed that are not the ";".
int pass_rest_of_statement(LineBasedLexer* ls) {
  if (ls->stopped_at_semicolon || ls->current >= ls->item_count()) return 0;
  if (!(ls->options & SEMICOLON_SEPARATES)) {
    const int passed = ls->item_count() - ls->current;
    ls->current = ls->item_count();
    return passed;
  }
  int passed = 0;
  int k = ls->current + 1;
  for (; k <= ls->item_count(); ++k) {
    const line_item& it = ls->items[static_cast<size_t>(k)];
    if (it.length == 1 && ls->line_[static_cast<size_t>(it.start)] == ';') break;
    ++passed;
  }
  if (k <= ls->item_count()) {
    // Ended as a read that met the ";" ends it: a later end of the command
    // leaves the next statement alone.
    ls->current = k;
    ls->stopped_at_semicolon = true;
    ls->statement_ended = true;
  } else {
    ls->current = ls->item_count();
  }
  return passed;
}

}  // namespace

int end_command_line(bool report) {
  if (LineBasedLexer* ls = active_line_source()) {
    // A line of which nothing was taken (a look-ahead put its first token
    // back) holds the next statement.
    if (ls->current == 0) return 0;
    const bool separated = ls->options & SEMICOLON_SEPARATES;
    const int passed = pass_rest_of_statement(ls);
    // Without ";" the count leaves out the last item of the line.
    const int extra = separated ? passed : passed - 1;
    if (report && extra > 0) emit_message("cmdExtraToken", format_int(extra));
    return 0;
  }
  if (StreamLexer* ss = active_stream_source()) ss->skip_line();
  return 0;
}

void skip_rest_of_line() {
  if (LineBasedLexer* ls = active_line_source()) pass_rest_of_statement(ls);
  else if (StreamLexer* ss = active_stream_source()) ss->skip_line();
}

void skip_line_past_statements() {
  if (LineBasedLexer* ls = active_line_source()) ls->current = ls->item_count();
  else if (StreamLexer* ss = active_stream_source()) ss->skip_line();
}

bool next_item_is_paren() {
  LineBasedLexer* ls = active_line_source();
  if (!ls || ls->current >= ls->item_count()) return false;
  return ls->line_[static_cast<size_t>(ls->items[static_cast<size_t>(ls->current) + 1].start)] == '(';
}

bool source_has_more() {
  if (LineBasedLexer* ls = active_line_source()) return !ls->at_end;
  return active_stream_source() != nullptr;
}

bool statement_mode() {
  LineBasedLexer* ls = active_line_source();
  return ls && (ls->options & SINGLE_STATEMENT);
}

int current_item_count() {
  LineBasedLexer* ls = active_line_source();
  return ls ? ls->item_count() : 0;
}

const char* current_work_file_name() {
  LineBasedLexer* ls = active_line_source();
  return ls && ls->has_file() ? ls->name().c_str() : nullptr;
}

void source_position(int* line, const char** name) {
  if (LineBasedLexer* ls = active_line_source()) {
    if (line) *line = ls->line_count;
    if (name) *name = ls->name().c_str();
  } else if (StreamLexer* ss = active_stream_source()) {
    if (line) *line = ss->line_count();
    if (name) *name = ss->name().c_str();
  }
}

int last_unquoted_char(const char* text, char c) {
  LineBasedLexer* ls = active_line_source();
  const StreamLexer* ss = ls ? nullptr : active_stream_source();
  char q = ls ? ls->quote : ss ? ss->quote() : '"';
  bool in_quotes = false;
  int last = 0;
  for (int i = 0; text[i]; ++i) {
    if (q && text[i] == q) in_quotes = !in_quotes;
    else if (!in_quotes && text[i] == c) last = i;
  }
  return last;
}

void strip_quote_chars(char* text, char quote) {
  if (!quote) {
    LineBasedLexer* ls = active_line_source();
    const StreamLexer* ss = ls ? nullptr : active_stream_source();
    quote = ls ? ls->quote : ss ? ss->quote() : '"';
    if ((ls || ss) && !quote) return;
  }
  char* w = text;
  for (char* r = text; *r; ++r)
    if (*r != quote) *w++ = *r;
  *w = '\0';
}

void skip_to_comment_and_write(FILE* file, const char* text) {
  char buffer[kTokenBuffer];
  int code;
  while (read_token(&code, buffer, 0) == 0 && std::strcmp(buffer, "#") != 0) {
  }
  if (text && *text) out_fprintf(file, "%s\n", text);
  else out_fprintf(file, "\n");
}

// ---------------------------------------------------------------------------
// Syntax

void set_command_syntax(unsigned options, char quote, char comment, const char* delimiters,
                        const char* const* keywords) {
  if (LineBasedLexer* ls = active_line_source()) {
    ls->options = options;
    ls->quote = quote;
    ls->comment = comment;
    if (delimiters) ls->delimiters = delimiters;
    ls->keywords.clear();
    if (keywords)
      for (int i = 0; keywords[i] && i < 24; ++i) ls->keywords.push_back(keywords[i]);
  } else if (StreamLexer* ss = active_stream_source()) {
    if (delimiters) ss->set_delimiters(delimiters);
    ss->set_quote(quote);
    ss->set_options(options);
  }
  recompute_preprocessor_symbols();
}

unsigned current_syntax_options() {
  if (LineBasedLexer* ls = active_line_source()) return ls->options;
  const StreamLexer* ss = active_stream_source();
  return ss ? ss->options() : 0;
}

bool keep_quotes_option() {
  LineBasedLexer* ls = active_line_source();
  return ls && (ls->options & KEEP_QUOTES);
}

void set_keep_quotes_option(bool on) {
  if (LineBasedLexer* ls = active_line_source()) {
    if (on) ls->options |= KEEP_QUOTES;
    else ls->options &= ~KEEP_QUOTES;
  }
}

char current_quote_char() {
  if (LineBasedLexer* ls = active_line_source()) return ls->quote;
  const StreamLexer* ss = active_stream_source();
  return ss ? ss->quote() : global_quote_char;
}

void set_current_quote_char(char q) {
  if (LineBasedLexer* ls = active_line_source()) ls->quote = q;
  else if (StreamLexer* ss = active_stream_source()) ss->set_quote(q);
}

void push_quote_state(char q) {
  LineBasedLexer* ls = active_line_source();
  StreamLexer* ss = ls ? nullptr : active_stream_source();
  const char source_quote = ls ? ls->quote : ss ? ss->quote() : '\0';
  const unsigned source_options = ls ? ls->options : ss ? ss->options() : 0u;
  quote_stack.push_back({global_quote_char, source_quote, global_split_quoted_blanks,
                         (source_options & SPLIT_QUOTED_BLANKS) != 0});
  global_quote_char = q;
  if (q == '"') global_split_quoted_blanks = false;
  if (ss) {
    ss->set_quote(q);
    ss->set_split_quoted_blanks(global_split_quoted_blanks);
  }
  if (ls) {
    ls->quote = q;
    if (global_split_quoted_blanks) ls->options |= SPLIT_QUOTED_BLANKS;
    else ls->options &= ~SPLIT_QUOTED_BLANKS;
    ls->resplit_rest_of_line();
  }
}

void quoting_changed_mid_line() {
  if (LineBasedLexer* ls = active_line_source()) ls->resplit_rest_of_line();
}

bool pop_quote_state() {
  if (quote_stack.empty()) return false;
  quote_state s = quote_stack.back();
  quote_stack.pop_back();
  global_quote_char = s.global_quote;
  global_split_quoted_blanks = s.split;
  if (LineBasedLexer* ls = active_line_source()) {
    ls->quote = s.source_quote;
    if (s.source_split) ls->options |= SPLIT_QUOTED_BLANKS;
    else ls->options &= ~SPLIT_QUOTED_BLANKS;
    ls->resplit_rest_of_line();
  } else if (StreamLexer* ss = active_stream_source()) {
    ss->set_quote(s.source_quote);
    ss->set_split_quoted_blanks(s.source_split);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Error reports

void token_error_context_off() { context_suppressed = true; }
void token_error_context_on() { context_suppressed = false; }

bool take_command_refusal_shown() {
  const bool shown = command_refusal_shown;
  command_refusal_shown = false;
  return shown;
}

int last_token_column() { return last_item ? last_item->start + last_item->length : 0; }

const char* current_line_text() {
  LineBasedLexer* ls = active_line_source();
  return ls ? ls->line_.c_str() : "";
}

namespace {
// A quoted part that its line's end closed (a string left open) takes in
// whatever followed it on that line, the parentheses of its list too: a
// refusal at the token after it is that string's fault, and names it on its
// own line.  At the end of the input the string itself was the last token.
bool refused_open_string(open_string_token& out) {
  if (LineBasedLexer* ls = active_line_source()) {
    // The token after it is the first of its line (at the end of the input
    // no line is left); a command line closes its own quotes and reports
    // its own way.
    const bool after = last_read_ended ? ls->item_count() == 0 : ls->current == 1;
    if (!after || (ls->options & COMMAND_MODE) || !ls->open_string_before.present) return false;
    out = ls->open_string_before;
    return true;
  }
  StreamLexer* ss = active_stream_source();
  return ss && ss->open_string(last_read_ended ? 0 : 1, out);
}

// The context of a refusal at the token after an open string: the string.
bool show_refused_open_string(const std::string& source_name) {
  open_string_token open;
  if (!refused_open_string(open)) return false;
  emit_message("showErrorToken", source_name.c_str(), format_int(open.line), format_int(open.in_line),
               open.text.c_str());
  emit_message("whatIsContent", open.line_text.c_str());
  return true;
}

// The token a refusal names: the one seen, or the open string before it.
std::string refused_token(const char* seen) {
  open_string_token open;
  if (!last_read_ended && refused_open_string(open)) return open.text;
  return seen ? seen : "";
}
}  // namespace

bool show_token_error_context(bool flag) {
  if (context_suppressed) {
    context_suppressed = false;
    return false;
  }
  if (!token_error_context_enabled) return false;
  if (LineBasedLexer* ls = active_line_source()) {
    if (!flag && (ls->at_end || ls->statement_ended)) return false;
    token_error_context_enabled = false;
    bool command = ls->options & COMMAND_MODE;
    if (show_refused_open_string(ls->name())) return false;
    if (ls->current < 1 || ls->current > ls->item_count()) {
      if (command) emit_message("cmdSyntaxError");
      else emit_message("unexpectedEOF", ls->name().c_str());
    } else {
      std::string text = ls->item_text(ls->items[static_cast<size_t>(ls->current)]);
      if (text.size() > 255) text.resize(255);
      if (command)
        emit_message("errorCmdSyntax", format_int(ls->current), text.c_str());
      else
        emit_message("showErrorToken", ls->name().c_str(), format_int(ls->line_count), format_int(ls->current),
                     text.c_str());
    }
    emit_message("whatIsContent", ls->line_.c_str());
    if (command) {
      emit_message("cmdNoExecute");
      command_refusal_shown = true;
    }
    return command;
  } else if (StreamLexer* ss = active_stream_source()) {
    token_error_context_enabled = false;
    if (show_refused_open_string(ss->name())) return false;
    if (last_read_ended) {
      if (flag) emit_message("unexpectedEOF", ss->name().c_str());
      return false;
    }
    emit_message("showErrorToken", ss->name().c_str(), format_int(ss->line_count()), format_int(ss->token_in_line()),
                 last_token_text().c_str());
    emit_message("whatIsContent", ss->current_line_text().c_str());
  }
  return false;
}

int report_unrecognized_token(const char* token, const char* context) {
  show_token_error_context(true);
  emit_message("unrecognizedToken", refused_token(token).c_str(), context);
  return 1;
}

int report_failed_to_get_token(const char* expected, const char* context) {
  show_token_error_context(true);
  emit_message("failedToGetToken", expected, last_read_ended ? "<NULL>" : refused_token(last_token_text().c_str()).c_str(),
               context);
  return 1;
}

int report_expected_parens(const char* token, const char* context) {
  show_token_error_context(true);
  const std::string seen = refused_token(token);
  emit_message("expectedParens", seen.empty() ? "<NULL>" : seen.c_str(), context);
  return 1;
}

int report_unexpected_eof(const char* context) {
  show_token_error_context(true);
  emit_message("unexpectedEOF", context);
  return 1;
}

int expect_keyword_or_report(const char* keyword, char* buffer, const char* context) {
  if (expect_keyword(keyword, buffer) == 0) return 0;
  if (last_read_ended) return report_failed_to_get_token(keyword, context);
  if (std::strcmp(keyword, "(") == 0 || std::strcmp(keyword, ")") == 0)
    return report_expected_parens(buffer, context);
  return report_unrecognized_token(buffer, context);
}

int read_token_or_report(int* code, char* buffer, int flags, const char* context) {
  if (read_token(code, buffer, flags) == 0) return 0;
  return report_unexpected_eof(context);
}

namespace {
int typed_failure(const char* key, const char* context, const char* unit = nullptr) {
  if (last_read_ended) return report_unexpected_eof(context);
  show_token_error_context(true);
  std::string text = refused_token(last_token_text().c_str()).substr(0, kTokenMax);
  if (unit) emit_message(key, unit, text.c_str(), context);
  else emit_message(key, text.c_str(), context);
  return 1;
}
}  // namespace

int read_int_or_report(int* out, const char* context) {
  if (read_int(out) == 0) return 0;
  return typed_failure("tokenNotInt", context);
}

int count_in_range(const char* text, count_range range, const char* context, int* out) {
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  const bool integer = end != text && *end == '\0';
  const bool beyond = errno == ERANGE;
  if (integer && !beyond && value >= range.lo && value <= range.hi) {
    *out = static_cast<int>(value);
    return 0;
  }
  const bool below = beyond ? text[0] == '-' : value < range.lo;
  if (!integer) emit_message("tokenNotInt", text, context);
  else if (below && range.lo == 1) emit_message("tokenNotPositiveInt", text, context);
  else emit_message("valueOutOfRange", text, format_int(range.lo), format_int(range.hi), context);
  return 1;
}

int read_count_or_report(int* out, count_range range, const char* context) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(context);
  if (code != TOKEN_INT) return typed_failure("tokenNotInt", context);
  return count_in_range(token, range, context, out);
}

int refuse_negative(int value, const char* context) {
  if (value >= 0) return 0;
  emit_message("parameterNegative", context);
  return 1;
}

int read_real_or_report(double* out, const char* context) {
  if (read_real(out) == 0) return 0;
  return typed_failure("tokenNotReal", context);
}

int read_dimension_or_report(int* out, const char* context) {
  int r = read_dimension(out);
  if (r == 0) return 0;
  if (r == 2) return 1;
  return typed_failure("tokenNotDimension", context);
}

int read_in_unit_or_report(int unit_index, int* out, const char* context) {
  int r = read_in_unit(unit_index, out);
  if (r == 0) return 0;
  if (r == 2) return 1;
  const char* unit = unit_index >= 1 && unit_index <= 6 ? unit_table_name(unit_index) : "DBU";
  return typed_failure("tokenNotUnit", context, unit);
}
