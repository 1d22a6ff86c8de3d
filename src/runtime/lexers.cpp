#include "runtime/lexers.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "database/units.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/preprocessor.h"
#include "runtime/token_reader.h"

// ---------------------------------------------------------------------------
// Classification

void classify_token(const char* text, int length, line_item& item) {
  int digits = 0;
  bool dot = false, exponent = false;
  int slash = -1;
  bool word = false;
  for (int i = 0; i < length && !word; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      if (dot || exponent) word = true;
      else {
        dot = true;
        ++digits;
      }
    } else if (c == 'e' || c == 'E') {
      if (exponent) word = true;
      else {
        exponent = true;
        digits = 0;
      }
    } else if (c == '+' || c == '-') {
      if (digits == 0) ++digits;
      else word = true;
    } else if (c == '/') {
      if (slash >= 0 || digits == 0) word = true;
      else {
        slash = i;
        digits = 0;
        dot = exponent = false;
      }
    } else {
      word = true;
    }
  }
  item.overflow = false;
  item.ival = 0;
  item.real = 0.0;
  if (word || digits == 0) {
    item.code = TOKEN_WORD;
    item.dbu = 0;
    return;
  }
  std::string s(text, static_cast<size_t>(length));
  double value;
  if (slash >= 0) {
    item.code = TOKEN_REAL;
    double num = std::atof(s.substr(0, static_cast<size_t>(slash)).c_str());
    double den = std::atof(s.substr(static_cast<size_t>(slash) + 1).c_str());
    if (den == 0.0) {
      value = 0.0;
      item.overflow = true;
    } else {
      value = num / den;
    }
    item.real = value;
    round_to_int(value, &item.ival);
  } else if (!exponent && !dot) {
    item.code = TOKEN_INT;
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v > 2147483647LL) v = 2147483647LL;
    if (v < -2147483647LL - 1) v = -2147483647LL - 1;
    item.ival = static_cast<int>(v);
    value = item.real = static_cast<double>(v);
  } else {
    item.code = TOKEN_REAL;
    value = item.real = std::atof(s.c_str());
    round_to_int(value, &item.ival);
  }
  if (user_value_to_dbu(value, &item.dbu)) item.overflow = true;
}

bool user_value_to_dbu(double value, int* out) {
  // In database units through the unit in force now.
  double v = value * current_mantissa();
  int e = current_exponent();
  for (; e > 0; --e) v *= 10.0;
  for (; e < 0; ++e) v *= 0.1;
  return round_to_int(v, out);
}

// ---------------------------------------------------------------------------
// Line sources

LineBasedLexer::LineBasedLexer(const char* name, FILE* file, const char* command_string,
                               const char* delims)
    : lexer_source(name, false), file_(file), has_string_(command_string != nullptr) {
  if (command_string) string_ = command_string;
  if (delims) delimiters = delims;
  items.resize(1);
}

LineBasedLexer::LineBasedLexer(const char* name, std::string&& command_string, const char* delims)
    : lexer_source(name, false), file_(nullptr), has_string_(true), string_(std::move(command_string)) {
  if (delims) delimiters = delims;
  items.resize(1);
}

LineBasedLexer::~LineBasedLexer() {
  if (file_ && file_ != stdin) std::fclose(file_);
}

int LineBasedLexer::read_char() {
  if (file_) return std::fgetc(file_);
  if (has_string_ && read_pos_ < string_.size()) return static_cast<unsigned char>(string_[read_pos_++]);
  return EOF;
}

bool LineBasedLexer::line_inactive() const {
  for (int i = 1; i <= pp_depth; ++i)
    if (pp_state[i] == 2 || pp_state[i] == 4) return true;
  return false;
}

bool LineBasedLexer::read_line(bool split) {
  line_.clear();
  items.resize(1);
  current = 0;
  quote_added = false;
  if (!has_input() || nul_byte_seen) return false;
  int c = read_char();
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = read_char()) {
    if (c == '\r') continue;
    if (c == '\0') {
      // Text after a NUL byte would be lost unseen by every C-string reader:
      // the source ends here and its runner fails.
      while (c != EOF && c != '\n') c = read_char();
      nul_byte_seen = true;
      line_.clear();
      emit_message("nulByteInLine", format_int(line_count + 1), name_.empty() ? "??" : name_.c_str());
      return false;
    }
    if (c == '\\') {
      int d = read_char();
      if (d == '\r') d = read_char();
      if (d == '\n') continue;  // joined with the next line
      line_ += '\\';
      if (d == EOF) break;
      c = d;
    }
    line_ += static_cast<char>(c);
  }
  ++line_count;
  // A command string that nests others (an if block holding if blocks) is
  // read by its inner commands while it waits: what was read is let go, so
  // that each level keeps only what it has still to read.
  if (has_string_ && read_pos_ >= 4096 && read_pos_ * 2 >= string_.size()) {
    string_.erase(0, read_pos_);
    string_.shrink_to_fit();
    read_pos_ = 0;
  }
  if (options & STRIP_COMMENTS) {
    size_t cut = line_.find(comment);
    if (cut != std::string::npos) line_.erase(cut);
    if (line_inactive()) line_.clear();
  } else if (!line_.empty() && line_[0] == comment) {
    handle_preprocessor_line(*this);
    line_.clear();
  } else if (line_inactive()) {
    line_.clear();
  }
  if (split) split_line();
  return true;
}

void LineBasedLexer::split_line() {
  items.resize(1);
  const std::string& s = line_;
  bool in_quotes = false;
  bool in_word = false;
  auto end_word = [&]() { in_word = false; };
  auto add_char = [&](int i) {
    if (!in_word) {
      line_item it;
      it.start = i;
      it.length = 0;
      items.push_back(it);
      in_word = true;
    }
    ++items.back().length;
  };
  auto single = [&](int i, int len) {
    end_word();
    line_item it;
    it.start = i;
    it.length = len;
    items.push_back(it);
  };
  const bool split_blanks = options & SPLIT_QUOTED_BLANKS;
  const std::string delim = delimiters.size() > 1 ? delimiters.substr(1) : std::string();
  int n = static_cast<int>(s.size());
  for (int i = 0; i < n; ++i) {
    char c = s[i];
    if (quote && c == quote) {
      in_quotes = !in_quotes;
      add_char(i);
      continue;
    }
    if (in_quotes) {
      if (split_blanks && (c == ' ' || c == '\t')) {
        in_quotes = false;
        end_word();
      } else {
        add_char(i);
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      end_word();
      continue;
    }
    if (!keywords.empty()) {
      bool first_of_keyword = false;
      for (const std::string& k : keywords)
        if (!k.empty() && k[0] == c) first_of_keyword = true;
      if (first_of_keyword) {
        bool two = false;
        if (i + 1 < n)
          for (const std::string& k : keywords)
            if (k.size() == 2 && k[0] == c && k[1] == s[i + 1]) two = true;
        if (two) {
          single(i, 2);
          ++i;
        } else if (c == '<' || c == '>') {
          single(i, 1);
        } else {
          add_char(i);
        }
        continue;
      }
    }
    if (delim.find(c) != std::string::npos) {
      single(i, 1);
      continue;
    }
    add_char(i);
  }
  if (in_quotes && quote == '"') {
    quote_added = true;
    line_ += '"';
    if (items.size() > 1) ++items.back().length;
  }
  for (size_t i = 1; i < items.size(); ++i)
    classify_token(line_.data() + items[i].start, items[i].length, items[i]);
}

int LineBasedLexer::next_item(const line_item** item) {
  stopped_at_semicolon = false;
  if (current < item_count()) {
    const line_item& next = items[static_cast<size_t>(current) + 1];
    if ((options & SINGLE_STATEMENT) && next.length == 1 && line_[static_cast<size_t>(next.start)] == ';') {
      ++current;
      stopped_at_semicolon = true;
      return 1;
    }
    ++current;
    *item = &items[static_cast<size_t>(current)];
    return 0;
  }
  return 1;
}

void LineBasedLexer::unread() {
  if (current > 0) --current;
  stopped_at_semicolon = false;
}

// ---------------------------------------------------------------------------
// Data sources

namespace {
constexpr size_t kReadChunk = 65536;

// Room for a read and the kept tail of the one before; below the size at
// which the heap maps fresh pages for every file.  Past the data: the
// newline that stops the scans and 16 bytes that a token copy may read.
constexpr size_t kBufferStart = kReadChunk + kReadChunk / 2;
constexpr size_t kPastData = 1 + 16;
}  // namespace

int data_token_code(const char* text, size_t n) {
  size_t i = 0;
  bool ok = true, dot = false, digits = false;
  if (text[0] == '+' || text[0] == '-') ++i;
  for (; ok && i < n; ++i) {
    const char ch = text[i];
    if (ch >= '0' && ch <= '9') digits = true;
    else if (ch == '.' && !dot) dot = true;
    else if ((ch == 'e' || ch == 'E') && i > 0) {
      ++i;
      if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
      if (i >= n) ok = false;
      for (; ok && i < n; ++i)
        if (text[i] < '0' || text[i] > '9') ok = false;
      dot = true;  // an exponent makes a real
      break;
    } else {
      ok = false;
    }
  }
  if (!ok || !digits) return TOKEN_WORD;
  return dot ? TOKEN_REAL : TOKEN_INT;
}

StreamLexer::StreamLexer(const char* name, int fd, const char* delimiters)
    : lexer_source(name, true), fd_(fd), buf_(new char[kBufferStart]), capacity_(kBufferStart) {
  buf_[0] = '\n';
  set_delimiters(delimiters);
}

StreamLexer::~StreamLexer() {
  forget_stream_source(this);
  if (fd_ > 2) ::close(fd_);
}

void StreamLexer::set_delimiters(const char* delimiters) {
  char comment = '#';
  bool delimiter[256] = {false};
  if (delimiters && *delimiters) {
    comment = delimiters[0];
    for (const char* p = delimiters + 1; *p; ++p) delimiter[static_cast<unsigned char>(*p)] = true;
  }
  // White space first, then the comment character, the quote and the
  // delimiters, in the order a token's first byte is looked at.
  for (int c = 0; c < 256; ++c) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == 0;
    byte_class k = kWordByte;
    if (c == '\n') k = kNewline;
    else if (blank) k = kBlank;
    else if (c == static_cast<unsigned char>(comment)) k = kComment;
    else if (c == '"') k = kQuote;
    else if (delimiter[c]) k = kDelimiter;
    start_class_[c] = k;
    unsigned char w = kOther;
    if (c >= '0' && c <= '9') w = kDigit;
    else if (c == '.') w = kDot;
    else if (c == '+' || c == '-') w = kSign;
    else if (c == 'e' || c == 'E') w = kExponent;
    if (blank || c == '\n' || delimiter[c]) w |= kEndsWord;
    word_byte_[c] = w;
  }
}

bool StreamLexer::fill() {
  if (eof_) return false;
  // Keep the text from the oldest remembered token start onward.
  size_t keep_from = pos_;
  for (int i = 1; i <= marks_count_; ++i) keep_from = std::min(keep_from, marks_[(marks_next_ - i) & 3].pos - dropped_);
  if (line_start_ >= dropped_) keep_from = std::min(keep_from, line_start_ - dropped_);
  keep_from = std::min(keep_from, last_start_ - dropped_);
  if (keep_from > 0) {
    std::memmove(buf_.get(), buf_.get() + keep_from, end_ - keep_from);
    end_ -= keep_from;
    pos_ -= keep_from;
    dropped_ += keep_from;
  }
  if (capacity_ < end_ + kReadChunk + kPastData) {
    const size_t grown = (end_ + kReadChunk + kPastData) * 3 / 2;
    std::unique_ptr<char[]> bigger(new char[grown]);
    std::memcpy(bigger.get(), buf_.get(), end_);
    buf_ = std::move(bigger);
    capacity_ = grown;
  }
  ssize_t n;
  do {
    n = ::read(fd_, buf_.get() + end_, kReadChunk);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    out_fprintf(stderr, "### Internal error in _fillBufferPreservingTokens(), read failed errno %d.\n", errno);
    eof_ = true;
  } else if (n == 0) {
    eof_ = true;
  } else {
    end_ += static_cast<size_t>(n);
  }
  buf_[end_] = '\n';
  return !eof_;
}

int StreamLexer::word_across_refill(size_t start, const char*& text, size_t& length, int& code) {
  const unsigned char* b;
  size_t p;
  pos_ = end_;
  for (;;) {
    // The refill may move the data, also when it finds the end of the file.
    const size_t at = start + dropped_;
    const bool more = fill();
    b = data();
    p = pos_;
    start = at - dropped_;
    if (!more) break;  // the end of the file ends the word
    while (!(word_byte_[b[p]] & kEndsWord)) ++p;
    if (p != end_) break;
    pos_ = p;
  }
  text = reinterpret_cast<const char*>(b + start);
  length = last_length_ = p - start;
  last_start_ = start + dropped_;
  pos_ = p;
  code = data_token_code(text, length);
  return 0;
}

// Line ends, comments, quoted strings and the end of the data read so far.
// Every scan stops at the newline that follows the data, and asks for more
// only there.
int StreamLexer::next_token_slow(const char*& text, size_t& length, int& code) {
  const unsigned char* b = data();
  size_t p = pos_;
  for (;;) {
    unsigned char c = b[p];
    while (start_class_[c] == kBlank) c = b[++p];
    switch (start_class_[c]) {
      case kBlank:
        continue;
      case kNewline:
        if (p == end_) {
          pos_ = p;
          if (!fill()) return 1;
          b = data();
          p = pos_;
          continue;
        }
        ++line_;
        line_start_ = p + 1 + dropped_;
        token_in_line_ = 0;
        ++p;
        continue;
      case kComment:
        // The rest of the line; its newline is white space.
        for (;;) {
          while (b[p] != '\n') ++p;
          if (p != end_) break;
          pos_ = p;
          if (!fill()) return 1;
          b = data();
          p = pos_;
        }
        continue;
      case kQuote: {
        remember_start(p);
        size_t start = ++p;
        for (;;) {
          unsigned char q = b[p];
          while (q != '"' && q != '\n') q = b[++p];
          if (q == '\n') {
            if (p == end_) {
              const size_t at = start + dropped_;
              pos_ = p;
              if (!fill()) return 1;  // an unterminated string ends the input
              b = data();
              p = pos_;
              start = at - dropped_;
              continue;
            }
            ++line_;
            line_start_ = p + 1 + dropped_;
            ++p;
            continue;
          }
          if (p > start && b[p - 1] == '\\') {
            ++p;
            continue;
          }
          break;
        }
        text = reinterpret_cast<const char*>(b + start);
        length = last_length_ = p - start;
        last_start_ = start + dropped_;
        pos_ = p + 1;
        code = TOKEN_WORD;
        return 0;
      }
      case kDelimiter:
      case kWordByte:
        // A token that the common path cuts.
        pos_ = p;
        return next_token(text, length, code);
    }
  }
}

void StreamLexer::unread() {
  if (marks_count_ == 0 || unread_run_ >= 3) return;
  ++unread_run_;
  --marks_count_;
  const mark m = marks_[--marks_next_ & 3];
  pos_ = m.pos - dropped_;
  line_ = m.line;
  if (token_in_line_ > 0) --token_in_line_;
}

void StreamLexer::skip_line() {
  for (;;) {
    while (buf_[pos_] != '\n') ++pos_;
    if (pos_ != end_ || !fill()) return;
  }
}

std::string StreamLexer::last_token() const {
  return std::string(buf_.get() + (last_start_ - dropped_), last_length_);
}

std::string StreamLexer::current_line_text() const {
  size_t start = line_start_ >= dropped_ ? line_start_ - dropped_ : 0;
  size_t stop = start;
  while (stop < end_ && buf_[stop] != '\n' && stop - start < 1024) ++stop;
  return std::string(buf_.get() + start, stop - start);
}
