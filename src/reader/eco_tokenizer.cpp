/*
 * Reads a whole design or session file into a list of tokens up front, then hands them out one by
 * one, with readers for keywords, integers, reals and coordinates built on that. Open files form a
 * stack: an included file is pushed above its includer, and when its tokens run out it is dropped
 * and reading goes on in the includer. The stream finished last is kept after it leaves the stack.
 * Bad input does not come back as a result from these readers: eco_syntax_error reports it and
 * throws kEcoFailure.
 */
#include "reader/eco_tokenizer.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <strings.h>

#include "reader/source_quoting.h"
#include "runtime/assertions.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"

namespace {

// A word of 1023 characters passes and one of 1024 is marked too long; the error is raised only
// when lex reaches that word.
constexpr size_t kTokenLimit = 1023;
const char* const kDelimiters = "# ();";

[[noreturn]] void fail_with(const char* key, const char* arg) {
  emit_message(key, arg);
  throw kEcoFailure;
}

// Every token of the open file, read as the design reader reads a file of
// its own: the token reader with the design syntax, quotes kept in the
// words.  A (string_quote C) list quotes with C from there on (the one
// character after its keyword read as it stands), a (space_in_quoted_tokens
// on|off) list says whether blanks end quoted words, as in a design's parser
// section, but only for this file: the loaded design's settings stay.
void read_tokens(EcoStream& s, FILE* file, char quote, bool spaces_in_quotes) {
  push_work_file(s.file_name.c_str(), file, -1, nullptr, kDelimiters);
  set_command_syntax(KEEP_QUOTES, quote, '#', kDelimiters, nullptr);
  apply_source_quoting(quote, spaces_in_quotes);
  // Remembers what the previous token was. For (string_quote ') the "(" gives kAfterOpen, the
  // keyword kQuoteNext, and the ' becomes the quote for the tokens after it. The same words not
  // directly behind a "(" change nothing.
  enum { kPlain, kAfterOpen, kQuoteNext, kSpacesNext } watch = kPlain;
  std::string text;
  int code = 0;
  while (read_token_text(&code, text) == 0) {
    EcoToken t;
    t.kind = text == "(" ? ECO_TOKEN_OPEN : text == ")" ? ECO_TOKEN_CLOSE : ECO_TOKEN_WORD;
    // Kept with each token because the quote can change halfway through the file, while lex strips
    // it and includeFile passes it on only later.
    t.quote = current_quote_char();
    t.spaces_in_quotes = spaces_in_quotes;
    t.too_long = text.size() > kTokenLimit;
    source_position(&t.line, nullptr);
    t.column = last_token_column();
    if (watch == kQuoteNext) {
      // Anything but a single accepted quote character leaves the earlier quote in force, and the
      // next call puts it back after it was switched off for this token.
      if (text.size() == 1 && is_string_quote_char(text[0])) quote = text[0];
      apply_source_quoting(quote, spaces_in_quotes);
      watch = kPlain;
    } else if (watch == kSpacesNext) {
      if (strcasecmp(text.c_str(), "on") == 0) spaces_in_quotes = true;
      else if (strcasecmp(text.c_str(), "off") == 0) spaces_in_quotes = false;
      apply_source_quoting(quote, spaces_in_quotes);
      watch = kPlain;
    } else if (watch == kAfterOpen && strcasecmp(text.c_str(), "string_quote") == 0) {
      apply_source_quoting('\0', spaces_in_quotes);
      watch = kQuoteNext;
    } else if (watch == kAfterOpen && strcasecmp(text.c_str(), "space_in_quoted_tokens") == 0) {
      watch = kSpacesNext;
    } else {
      watch = t.kind == ECO_TOKEN_OPEN ? kAfterOpen : kPlain;
    }
    t.raw = std::move(text);
    s.tokens.push_back(std::move(t));
  }
  // A NUL byte ends a line source early: the rest of the file is unread.
  const bool cut_short = active_source_hit_nul();
  // The NUL flag is asked of the active source, so it is taken before this pop; the throw comes
  // after it, so that a failure does not leave the file on the work file stack.
  pop_work_file();
  if (cut_short) fail_with("ecoFileIOError", s.file_name.c_str());
}

}  // namespace

// The stack is linked by plain pointers, so streams still open after a failure are freed here,
// innermost first.
EcoTokenizer::~EcoTokenizer() {
  while (current_) {
    EcoStream* s = current_;
    current_ = s->includer;
    delete s;
  }
}

const char* EcoTokenizer::token() const {
  const EcoStream* s = reported();
  return s ? s->token.c_str() : "";
}

void EcoTokenizer::push(const std::string& path, bool raw_numbers, double raw_resolution, char quote,
                        bool spaces_in_quotes) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) fail_with("ecoCannotOpen", path.c_str());
  auto s = std::make_unique<EcoStream>();
  s->file_name = path;
  s->raw_numbers = raw_numbers ? 1 : 0;
  s->raw_resolution = raw_resolution;
  // Runs before the stream is linked in: if it throws, the stack is as it was and the unique_ptr
  // frees the stream.
  read_tokens(*s, f, quote, spaces_in_quotes);
  s->includer = current_;
  current_ = s.release();
}

void EcoTokenizer::openFile(const char* path, bool raw_numbers) {
  if (!path || !*path) {
    emit_message("ecoCmdFileError");
    throw kEcoFailure;
  }
  // Names are quoted with double quotes, blanks and all, until the file
  // says otherwise.
  push(path, raw_numbers, 0, '"', true);
}

// With take false the position stays, so the next call gives the same token again. The current
// pointer refers into the token list and holds only until finishStream empties that list.
int EcoTokenizer::lex(EcoStream& s, bool take) {
  if (s.next >= s.tokens.size()) {
    s.token.clear();
    s.current = nullptr;
    return ECO_TOKEN_EOF;
  }
  const EcoToken& t = s.tokens[s.next];
  if (take) ++s.next;
  s.current = &t;
  s.token_line = t.line;
  s.token_column = t.column;
  if (t.too_long) {
    s.token = t.raw.substr(0, kTokenLimit);
    eco_syntax_error(*this, "Word longer than %zu characters", kTokenLimit);
  }
  s.token = t.raw;
  // Removes the quote character everywhere in the word, while raw keeps it for recording. The kind
  // was set from the raw text, so a quoted "(" remains a word.
  if (t.quote) std::erase(s.token, t.quote);
  return t.kind;
}

void EcoTokenizer::finishStream() {
  EcoStream* s = current_;
  current_ = s->includer;
  // The includer now belongs to the stack alone, and current is cleared because its token is about
  // to be freed. File name and last position survive in the kept stream.
  s->includer = nullptr;
  s->current = nullptr;
  s->tokens.clear();
  s->tokens.shrink_to_fit();
  last_finished_.reset(s);
}

// Builds text that can be read again: words keep their quotes, and a blank goes before everything
// but a ")" or what follows a "(". The tokens ( pin A ) add " (pin A)" to the text.
void EcoTokenizer::record(int kind) {
  if (!recording_) return;
  const bool after_open = !recorded_.empty() && recorded_.back() == '(';
  if (kind == ECO_TOKEN_CLOSE) {
    recorded_ += ')';
    return;
  }
  if (!after_open) recorded_ += ' ';
  recorded_ += kind == ECO_TOKEN_OPEN ? "(" : current_->current->raw;
}

int EcoTokenizer::nextToken() {
  for (;;) {
    if (!current_) {
      if (last_finished_) last_finished_->token.clear();
      return ECO_TOKEN_EOF;
    }
    const int kind = lex(*current_, true);
    if (kind == ECO_TOKEN_EOF) {
      finishStream();
      continue;
    }
    record(kind);
    return kind;
  }
}

// Peeked tokens are not recorded, but token() and the position do move to them. An end of file
// here may be only that of an included file; the call after it sees the includer's next token.
int EcoTokenizer::peekToken() {
  if (!current_) return ECO_TOKEN_EOF;
  const int kind = lex(*current_, false);
  // The end of an included file: the next read continues in the includer.
  if (kind == ECO_TOKEN_EOF && current_->includer) finishStream();
  return kind;
}

void EcoTokenizer::expect(const char* text) {
  const int kind = nextToken();
  if (kind == ECO_TOKEN_EOF) eco_syntax_error(*this, "Unexpected EOF");
  if (std::strcmp(token(), text) == 0) return;
  if (kind == ECO_TOKEN_OPEN) eco_syntax_error(*this, ": got '(' while expecting '%s'", text);
  if (kind == ECO_TOKEN_CLOSE) eco_syntax_error(*this, ": got ')' while expecting '%s'", text);
  eco_syntax_error(*this, ": got '%s' while expecting '%s'", token(), text);
}

int EcoTokenizer::readKeyword() {
  const int kind = nextToken();
  if (kind == ECO_TOKEN_OPEN) eco_syntax_error(*this, "got '(' while expecting a keyword");
  if (kind == ECO_TOKEN_CLOSE) eco_syntax_error(*this, "got ')' while expecting a keyword\n");
  if (kind == ECO_TOKEN_EOF) eco_syntax_error(*this, "EOF encountered while expecting a keyword");
  return kind;
}

int EcoTokenizer::readInt() {
  const int kind = nextToken();
  if (kind == ECO_TOKEN_EOF) eco_syntax_error(*this, "Unexpected EOF");
  if (kind != ECO_TOKEN_WORD) eco_syntax_error(*this, "Got %s while expecting an integer", token());
  const char* p = token();
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!*p) eco_syntax_error(*this, "Invalid integer");
  long long value = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') eco_syntax_error(*this, "Invalid integer");
    value = value * 10 + (*p - '0');
    // Lets 2147483648 through until the sign is known: with a minus it is the lowest int, without
    // one the check below refuses it. Testing at each digit also keeps the sum from overflowing.
    if (value > 2147483648LL) eco_syntax_error(*this, "Invalid integer");
  }
  if (negative) value = -value;
  if (value > 2147483647LL) eco_syntax_error(*this, "Invalid integer");
  return static_cast<int>(value);
}

double EcoTokenizer::readReal() {
  const int kind = nextToken();
  if (kind == ECO_TOKEN_OPEN) eco_syntax_error(*this, "Got '(' while expecting a number");
  if (kind == ECO_TOKEN_CLOSE) eco_syntax_error(*this, "Got ')' while expecting a number");
  if (kind == ECO_TOKEN_EOF) eco_syntax_error(*this, "Unexpected EOF");
  char* end = nullptr;
  const double value = std::strtod(token(), &end);
  // Refuses a word with no number at its start as well as one with something behind it, such as
  // 12x.
  if (end == token() || *end) eco_syntax_error(*this, "Invalid number %s", token());
  return value;
}

// Ordinary numbers are multiplied by eco_scale. Raw ones are also divided by their resolution, so
// 25 at resolution 10 and a scale of 1000 gives 2500; with resolution 0 they are taken as written.
int EcoTokenizer::readCoord() {
  double value = readReal();
  if (!rawNumbers()) value *= eco_scale;
  else if (current_->raw_resolution > 0) {
    value = value * eco_scale / current_->raw_resolution;
    // A mil brought to millimetres lands a hair off the whole number it
    // stands for; truncating that would move the point by one unit.
    const double nearest = std::round(value);
    // For example 2999.9999999 becomes 3000 where truncation would give 2999.
    if (std::fabs(value - nearest) < 1e-6) value = nearest;
  }
  // Out of the 32-bit range the truncation has no meaning: refuse it.
  if (!(value > -2147483649.0 && value < 2147483648.0)) eco_syntax_error(*this, "Invalid number %s", token());
  // Drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2. The negated range test has
  // already refused NaN, which fails both comparisons.
  last_coord_ = static_cast<int>(value);
  return last_coord_;
}

void EcoTokenizer::includeFile() {
  readKeyword();
  const std::string name = token();
  // The closing parenthesis must be taken before the push, since from then on tokens come from the
  // included file. The name was copied because this call overwrites token().
  expect(")");
  std::string path = name;
  // A leading "$/" stands for the directory of the file being read: "$/sub/x" inside "a/main"
  // opens "a/sub/x". Other names are used as they are.
  if (name.compare(0, 2, "$/") == 0) {
    const std::string& here = current_ ? current_->file_name : std::string();
    const size_t slash = here.rfind('/');
    path = (slash == std::string::npos ? std::string() : here.substr(0, slash + 1)) + name.substr(2);
  }
  // The included file goes on under the quoting its list was read under.
  const EcoToken* at = current_ ? current_->current : nullptr;
  push(path, rawNumbers(), rawResolution(), at ? at->quote : '"', at ? at->spaces_in_quotes : true);
}

// Drops what an earlier recording held. The prefix stands in for tokens already taken, as only
// those read from now on are added.
void EcoTokenizer::startRecording(const char* prefix) {
  recording_ = true;
  recorded_ = prefix ? prefix : "";
}

// Also returns false when a recording was running but caught nothing.
bool EcoTokenizer::stopRecording(std::string& text) {
  text.clear();
  if (!recording_) {
    report_unexpected_condition("src/reader/eco_tokenizer", __LINE__, "No duplicated string");
    return false;
  }
  recording_ = false;
  text.swap(recorded_);
  return !text.empty();
}

// Expects the list's "(" to be taken already and reads through the matching ")", calling itself
// for each inner list. False means the input ended first.
bool eco_skip_list(EcoTokenizer& t) {
  for (;;) {
    const int kind = t.nextToken();
    if (kind == ECO_TOKEN_OPEN) {
      if (!eco_skip_list(t)) return false;
    } else if (kind == ECO_TOKEN_CLOSE) {
      return true;
    } else if (kind == ECO_TOKEN_EOF) {
      return false;
    }
  }
}

// Never returns, and callers rely on that: the code after a call assumes the input passed the
// check. Text beyond 2047 characters is cut, and with no stream to report the position is given as
// 0.
void eco_syntax_error(EcoTokenizer& t, const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  const EcoStream* s = t.reported();
  const std::string file = s ? s->file_name : std::string();
  const std::string line = std::to_string(s ? s->token_line : 0);
  const std::string column = std::to_string(s ? s->token_column : 0);
  emit_message("ecoSyntaxError1", file.c_str(), line.c_str(), column.c_str(), t.token(), text);
  throw kEcoFailure;
}
