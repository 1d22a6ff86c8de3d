#include "reader/eco_tokenizer.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <strings.h>

#include "runtime/assertions.h"
#include "runtime/messages.h"

namespace {

constexpr size_t kTokenLimit = sizeof(EcoStream{}.token) - 1;

[[noreturn]] void fail_with(const char* key, const char* arg) {
  emit_message(key, arg);
  throw kEcoFailure;
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

EcoTokenizer::~EcoTokenizer() noexcept(false) {
  bool failed = false;
  std::string failed_name;
  while (current_) {
    EcoStream* s = current_;
    current_ = s->includer;
    if (s->file && std::fclose(s->file) != 0 && !failed) {
      failed = true;
      failed_name = s->file_name;
    }
    delete s;
  }
  if (failed && !std::uncaught_exceptions()) fail_with("ecoFileIOError", failed_name.c_str());
}

const char* EcoTokenizer::token() const {
  const EcoStream* s = reported();
  return s ? s->token : "";
}

void EcoTokenizer::openFile(const char* path, bool raw_numbers) {
  if (!path || !*path) {
    emit_message("ecoCmdFileError");
    throw kEcoFailure;
  }
  FILE* f = std::fopen(path, "r");
  if (!f) fail_with("ecoCannotOpen", path);
  auto* s = new EcoStream;
  s->file_name = path;
  s->raw_numbers = raw_numbers ? 1 : 0;
  s->file = f;
  s->includer = current_;
  current_ = s;
  ended_ = false;
}

// One token of stream s into its buffer.
int EcoTokenizer::lex(EcoStream& s) {
  enum { kBetween, kComment, kWord } state = kBetween;
  size_t length = 0;
  // Inside a quoted part of a word blanks and parentheses are the name's
  // own: names such as "Net-(D1-Pad2)" are one word.  A quote left open
  // ends with its line, as the design reader takes it.
  bool quoted = false;
  s.token[0] = '\0';
  s.raw.clear();
  auto word_done = [&] {
    s.token[length] = '\0';
    if (s.quote_char_next) {
      s.quote_char_next = false;
      if (length == 1) s.quote = s.token[0];
    } else if (strcasecmp(s.token, "string_quote") == 0) {
      s.quote_char_next = true;
    }
    return ECO_TOKEN_WORD;
  };
  for (;;) {
    const long offset = std::ftell(s.file);
    const int c = std::fgetc(s.file);
    ++s.column;
    if (c == EOF) {
      if (state == kWord) return word_done();
      s.token[0] = '\0';
      return ECO_TOKEN_EOF;
    }
    if (state == kComment) {
      if (c == '\n') {
        ++s.line;
        s.column = 0;
        state = kBetween;
      }
      continue;
    }
    if (c == '\n' && quoted) quoted = false;
    // The character a string_quote list names is read as it stands.
    const bool literal = s.quote_char_next && state == kBetween && !is_blank(c);
    if ((c == '(' || c == ')') && !quoted && !literal) {
      if (state == kWord) {
        std::ungetc(c, s.file);
        --s.column;
        return word_done();
      }
      s.token[0] = static_cast<char>(c);
      s.token[1] = '\0';
      s.token_line = s.line;
      s.token_column = s.column;
      s.token_offset = offset;
      return c == '(' ? ECO_TOKEN_OPEN : ECO_TOKEN_CLOSE;
    }
    if (c == '#' && s.column == 1 && state == kBetween) {
      state = kComment;
      continue;
    }
    if (is_blank(c) && !quoted) {
      if (c == '\n') {
        ++s.line;
        s.column = 0;
      }
      if (state == kWord) return word_done();
      continue;
    }
    if (c == '\n') {
      ++s.line;
      s.column = 0;
    }
    if (state != kWord) {
      state = kWord;
      s.token_offset = offset;
    }
    s.token_line = s.line;
    s.token_column = s.column;
    s.raw.push_back(static_cast<char>(c));
    if (literal) {
      s.token[length++] = static_cast<char>(c);
      return word_done();
    }
    if (c == s.quote) {
      quoted = !quoted;
      continue;
    }
    if (length == kTokenLimit) {
      s.token[length] = '\0';
      eco_syntax_error(*this, "Word longer than %zu characters", kTokenLimit);
    }
    s.token[length++] = static_cast<char>(c);
  }
}

void EcoTokenizer::finishStream() {
  EcoStream* s = current_;
  current_ = s->includer;
  const int closed = std::fclose(s->file);
  s->file = nullptr;
  s->includer = nullptr;
  last_finished_.reset(s);
  if (closed != 0) fail_with("ecoFileIOError", s->file_name.c_str());
}

void EcoTokenizer::record(int kind) {
  if (!recording_) return;
  const bool after_open = !recorded_.empty() && recorded_.back() == '(';
  if (kind == ECO_TOKEN_CLOSE) {
    recorded_ += ')';
    return;
  }
  if (!after_open) recorded_ += ' ';
  recorded_ += kind == ECO_TOKEN_OPEN ? "(" : current_->raw;
}

int EcoTokenizer::nextToken() {
  for (;;) {
    if (!current_) {
      ended_ = true;
      if (last_finished_) last_finished_->token[0] = '\0';
      return ECO_TOKEN_EOF;
    }
    EcoStream& s = *current_;
    int kind;
    if (s.has_lookahead) {
      s.has_lookahead = false;
      kind = s.lookahead_kind;
      std::memcpy(s.token, s.lookahead_text.c_str(), s.lookahead_text.size() + 1);
      s.raw = s.lookahead_raw;
      s.token_offset = s.lookahead_offset;
    } else {
      kind = lex(s);
    }
    if (kind == ECO_TOKEN_EOF) {
      finishStream();
      continue;
    }
    record(kind);
    return kind;
  }
}

int EcoTokenizer::peekToken() {
  if (!current_) return ECO_TOKEN_EOF;
  EcoStream& s = *current_;
  if (s.has_lookahead) return s.lookahead_kind;
  const int kind = lex(s);
  if (kind == ECO_TOKEN_EOF) {
    // The end of an included file: the next read continues in the includer.
    if (s.includer) finishStream();
    return ECO_TOKEN_EOF;
  }
  s.has_lookahead = true;
  s.lookahead_kind = kind;
  s.lookahead_text = s.token;
  s.lookahead_raw = s.raw;
  s.lookahead_offset = s.token_offset;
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
  if (end == token() || *end) eco_syntax_error(*this, "Invalid number %s", token());
  return value;
}

int EcoTokenizer::readCoord() {
  double value = readReal();
  if (!rawNumbers()) value *= eco_scale;
  else if (current_->raw_resolution > 0) value = value * eco_scale / current_->raw_resolution;
  // Out of the 32-bit range the truncation has no meaning: refuse it.
  if (!(value > -2147483649.0 && value < 2147483648.0)) eco_syntax_error(*this, "Invalid number %s", token());
  last_coord_ = static_cast<int>(value);
  return last_coord_;
}

void EcoTokenizer::includeFile() {
  readKeyword();
  const std::string name = token();
  expect(")");
  std::string path = name;
  if (name.compare(0, 2, "$/") == 0) {
    const std::string& here = current_ ? current_->file_name : std::string();
    const size_t slash = here.rfind('/');
    path = (slash == std::string::npos ? std::string() : here.substr(0, slash + 1)) + name.substr(2);
  }
  const bool raw = rawNumbers();
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) fail_with("ecoCannotOpen", path.c_str());
  auto* s = new EcoStream;
  s->file_name = path;
  s->raw_numbers = raw ? 1 : 0;
  s->raw_resolution = rawResolution();
  s->file = f;
  s->includer = current_;
  current_ = s;
}

void EcoTokenizer::startRecording(const char* prefix) {
  recording_ = true;
  recorded_ = prefix ? prefix : "";
}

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
