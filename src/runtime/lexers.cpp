#include "runtime/lexers.h"

#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/units.h"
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
  // In database units through the unit in force now: multiplied before it
  // is divided, so that a whole number of units of a unit that is a whole
  // number of database units stays whole.
  const double v = value * static_cast<double>(current_resolution_num()) /
                   static_cast<double>(current_resolution_den());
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

LineBasedLexer::LineBasedLexer(const char* name, const block_view& block, const char* delims)
    : lexer_source(name, false),
      file_(nullptr),
      has_string_(true),
      read_pos_(block.begin),
      block_(block.text),
      block_end_(block.end) {
  if (delims) delimiters = delims;
  items.resize(1);
}

LineBasedLexer::~LineBasedLexer() {
  if (file_ && file_ != stdin) std::fclose(file_);
}

int LineBasedLexer::read_char() {
  if (file_) return std::fgetc(file_);
  if (block_) return read_pos_ < block_end_ ? static_cast<unsigned char>(block_->text[read_pos_++]) : EOF;
  if (has_string_ && read_pos_ < string_.size()) return static_cast<unsigned char>(string_[read_pos_++]);
  return EOF;
}

bool LineBasedLexer::line_inactive() const {
  for (int i = 1; i <= pp_depth; ++i)
    if (pp_state[i] == 2 || pp_state[i] == 4) return true;
  return false;
}

bool LineBasedLexer::read_line(bool split) {
  if (item_count() > 0) {
    open_string_before.present = quote_added && current >= item_count();
    if (open_string_before.present) {
      open_string_before.text = item_text(items.back());
      open_string_before.line = line_count;
      open_string_before.in_line = item_count();
      open_string_before.line_text = line_;
    }
  }
  line_.clear();
  items.resize(1);
  current = 0;
  quote_added = false;
  if (!has_input() || nul_byte_seen) return false;
  line_origin_ = read_pos_;
  line_verbatim_ = true;
  int c = read_char();
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = read_char()) {
    if (c == '\r') {
      line_verbatim_ = false;
      continue;
    }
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
      if (d == '\n') {  // joined with the next line
        line_verbatim_ = false;
        continue;
      }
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
  if (has_string_ && !block_ && read_pos_ >= 4096 && read_pos_ * 2 >= string_.size()) {
    string_.erase(0, read_pos_);
    string_.shrink_to_fit();
    read_pos_ = 0;
  }
  if (options & STRIP_COMMENTS) {
    line_verbatim_ = false;
    size_t cut = line_.find(comment);
    if (cut != std::string::npos) line_.erase(cut);
    if (line_inactive()) line_.clear();
  } else if (!line_.empty() && line_[0] == comment) {
    line_verbatim_ = false;
    handle_preprocessor_line(*this);
    line_.clear();
  } else if (line_inactive()) {
    line_verbatim_ = false;
    line_.clear();
  }
  if (split) split_line();
  return true;
}

void LineBasedLexer::skip_to(size_t line_start, int lines_passed) {
  read_pos_ = line_start;
  line_count += lines_passed - 1;
  read_line(true);
}

// ---------------------------------------------------------------------------
// Block texts

block_text::block_text(std::string&& t, char q, bool split) : text(std::move(t)), quote(q), split_quoted_blanks(split) {
  // Groups are matched as read_paren_group matches them, line by line: a
  // quote left open at the end of a line was closed when the text was read
  // (double quotes), or is closed by a blank (split quoted blanks); with any
  // other quoting a group could run on in quotes over lines, and the text
  // gets no index.
  if (q != '"' && q != '\0' && !split) return;
  std::vector<size_t> open;
  bool in_quotes = false;
  size_t newlines = 0, line_start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++newlines;
      line_start = i + 1;
      in_quotes = false;
    } else if (q && c == q) {
      in_quotes = !in_quotes;
    } else if (in_quotes && split && (c == ' ' || c == '\t')) {
      in_quotes = false;
    } else if (!in_quotes && c == '(') {
      open.push_back(groups.size());
      groups.push_back({i, std::string::npos, 0, newlines});
    } else if (!in_quotes && c == ')' && !open.empty()) {
      group& g = groups[open.back()];
      open.pop_back();
      g.close = i;
      g.close_line_start = line_start;
      g.newlines = newlines - g.newlines;
    }
  }
}

const block_text::group* block_text::group_at(size_t at) const {
  auto it = std::lower_bound(groups.begin(), groups.end(), at,
                             [](const group& g, size_t pos) { return g.open < pos; });
  return it != groups.end() && it->open == at && it->close != std::string::npos ? &*it : nullptr;
}

void LineBasedLexer::split_line() { split_line_from(0, 0); }

void LineBasedLexer::resplit_rest_of_line() {
  if (current < 0 || current > item_count()) return;
  const line_item* last = current > 0 ? &items[static_cast<size_t>(current)] : nullptr;
  const int from = last ? last->start + last->length : 0;
  // A quote the reader added to close the line belongs to an item not yet
  // handed out: it goes, and the new split closes the line its own way.
  if (quote_added) {
    if (from >= static_cast<int>(line_.size())) return;
    line_.pop_back();
    quote_added = false;
  }
  split_line_from(from, current);
}

void LineBasedLexer::split_line_from(int from, int kept) {
  items.resize(static_cast<size_t>(kept) + 1);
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
  for (int i = from; i < n; ++i) {
    char c = s[i];
    if (quote && c == quote) {
      in_quotes = !in_quotes;
      add_char(i);
      continue;
    }
    if (in_quotes) {
      // The message catalogue escapes a quote inside its texts; elsewhere a
      // backslash is a path character (a name may end in one).
      if (c == '\\' && (options & KEEP_QUOTES) && i + 1 < n) {
        add_char(i);
        add_char(++i);
        continue;
      }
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
    if (c == comment && !in_word && (options & WORD_COMMENTS)) break;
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
  for (size_t i = static_cast<size_t>(kept) + 1; i < items.size(); ++i)
    classify_token(line_.data() + items[i].start, items[i].length, items[i]);
}

int LineBasedLexer::next_item(const line_item** item) {
  // A statement that ended at ";" stays at its end for every later read of
  // it (a word that reads two optional values would else take the next
  // statement's words); the next statement's first word is read outside
  // single-statement mode.
  if (stopped_at_semicolon && (options & SINGLE_STATEMENT)) return 1;
  stopped_at_semicolon = false;
  statement_ended = true;
  if (current < item_count()) {
    const line_item& next = items[static_cast<size_t>(current) + 1];
    if ((options & SINGLE_STATEMENT) && next.length == 1 && line_[static_cast<size_t>(next.start)] == ';') {
      ++current;
      stopped_at_semicolon = true;
      return 1;
    }
    ++current;
    *item = &items[static_cast<size_t>(current)];
    statement_ended = false;
    return 0;
  }
  return 1;
}

void LineBasedLexer::unread() {
  if (current > 0) --current;
  stopped_at_semicolon = false;
  statement_ended = false;
}

// ---------------------------------------------------------------------------
// Data sources

namespace {
constexpr size_t kReadChunk = 65536;

// Room for a read and the kept tail of the one before; below the size at
// which the heap maps fresh pages for every file.  Past the data: the
// newline that stops the scans, and the rest of a block of 64 bytes that a
// block scan starting before it reads (a token copy reads 16 bytes).
constexpr size_t kBufferStart = kReadChunk + kReadChunk / 2;
constexpr size_t kPastData = 1 + 64;

#if defined(__x86_64__)
#define KV_BLOCK_SCAN 1
bool block_scan_available() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
  }();
  return available;
}

// The block scan with 64 bytes in one register, and the tokens of a stretch
// packed by one instruction each.
bool wide_scan_available() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi2");
  }();
  return available;
}

// Every refill counts the line breaks of the data it drops: 64 bytes a
// round, into byte counters that are summed before they can overflow (each
// grows by at most two a round).
__attribute__((target("avx2"))) size_t count_newlines_avx2(const char* s, size_t n) {
  size_t count = 0, i = 0;
  const __m256i nl = _mm256_set1_epi8('\n');
  while (i + 64 <= n) {
    const size_t stop = std::min(n - 63, i + 127 * 64);
    __m256i counters = _mm256_setzero_si256();
    for (; i < stop; i += 64) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32));
      counters = _mm256_sub_epi8(counters, _mm256_cmpeq_epi8(a, nl));
      counters = _mm256_sub_epi8(counters, _mm256_cmpeq_epi8(b, nl));
    }
    const __m256i sums = _mm256_sad_epu8(counters, _mm256_setzero_si256());
    count += static_cast<size_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                                 _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
  }
  for (; i < n; ++i) count += s[i] == '\n';
  return count;
}
#endif

}  // namespace

scan_width widest_scan_allowed = scan_width::wide_blocks;


namespace {

size_t count_newlines(const char* s, size_t n) {
#if defined(KV_BLOCK_SCAN)
  if (block_scan_available()) return count_newlines_avx2(s, n);
#endif
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) count += s[i] == '\n';
  return count;
}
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
  std::memset(buf_.get(), 0, kPastData);
  buf_[0] = '\n';
  set_delimiters(delimiters);
}

StreamLexer::~StreamLexer() {
  forget_stream_source(this);
  if (fd_ > 2) ::close(fd_);
}

void StreamLexer::set_quote(char quote) {
  if (static_cast<unsigned char>(quote) == quote_) return;
  quote_ = static_cast<unsigned char>(quote);
  const std::string delimiters = delimiters_;
  set_delimiters(delimiters.c_str());
}

void StreamLexer::set_options(unsigned options) {
  options_ = options;
  const bool line_rules = (options & KEEP_QUOTES) != 0;
  const bool split = (options & SPLIT_QUOTED_BLANKS) != 0;
  if (line_rules == line_rules_ && split == split_blanks_) return;
  line_rules_ = line_rules;
  split_blanks_ = split;
  const std::string delimiters = delimiters_;
  set_delimiters(delimiters.c_str(), true);
}

void StreamLexer::set_split_quoted_blanks(bool on) {
  set_options(on ? options_ | SPLIT_QUOTED_BLANKS : options_ & ~unsigned(SPLIT_QUOTED_BLANKS));
}

void StreamLexer::set_delimiters(const char* delimiters) { set_delimiters(delimiters, false); }

void StreamLexer::set_delimiters(const char* delimiters, bool rules_changed) {
  settle();
  delimiters_ = delimiters ? delimiters : "";
  char comment = '#';
  bool delimiter[256] = {false};
  if (delimiters && *delimiters) {
    comment = delimiters[0];
    for (const char* p = delimiters + 1; *p; ++p) delimiter[static_cast<unsigned char>(*p)] = true;
  }
  byte_class starts[256];
  unsigned char words[256];
  // White space first, then the comment character, the quote and the
  // delimiters, in the order a token's first byte is looked at.
  for (int c = 0; c < 256; ++c) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == 0;
    byte_class k = kWordByte;
    if (c == '\n') k = kNewline;
    else if (blank) k = kBlank;
    else if (c == static_cast<unsigned char>(comment)) k = kComment;
    else if (quote_ != 0 && c == quote_) k = kQuote;
    else if (delimiter[c]) k = kDelimiter;
    starts[c] = k;
    unsigned char w = kOther;
    if (c >= '0' && c <= '9') w = kDigit;
    else if (c == '.') w = kDot;
    else if (c == '+' || c == '-') w = kSign;
    else if (c == 'e' || c == 'E') w = kExponent;
    if (blank || c == '\n' || delimiter[c]) w |= kEndsWord;
    if (line_rules_ && k == kQuote) w |= kQuoteByte;
    words[c] = w;
  }
  const bool changed = rules_changed || std::memcmp(starts, start_class_, sizeof starts) != 0 ||
                       std::memcmp(words, word_byte_, sizeof words) != 0;
  std::memcpy(start_class_, starts, sizeof starts);
  std::memcpy(word_byte_, words, sizeof words);
  // The block scan finds white space, the quote and the comment character
  // by comparing, and the other delimiters through a table by their low
  // half-byte: each must have a half-byte of its own, and none may start a
  // quoted string or a comment.
  blocks_ok_ = wide_blocks_ok_ = false;
#if defined(KV_BLOCK_SCAN)
  blocks_ok_ = block_scan_available() && widest_scan_allowed != scan_width::bytes;
  // Without a quote character the scan compares the comment character
  // twice: a byte taken for special that is not only sends its stretch to
  // the byte-by-byte cut.
  comment_ = start_class_[static_cast<unsigned char>(comment)] == kComment ? static_cast<unsigned char>(comment) : '"';
  quote_scan_ = quote_ != 0 && start_class_[quote_] == kQuote ? quote_ : comment_;
  std::memset(delimiter_by_low_nibble_, 0x80, sizeof delimiter_by_low_nibble_);
  for (int c = 0; c < 256; ++c) {
    if (!(words[c] & kEndsWord) || c == '\n' || starts[c] == kBlank) continue;
    if (starts[c] != kDelimiter || c >= 0x80 || delimiter_by_low_nibble_[c & 15] != 0x80) blocks_ok_ = false;
    delimiter_by_low_nibble_[c & 15] = static_cast<unsigned char>(c);
  }
  wide_blocks_ok_ = blocks_ok_ && wide_scan_available() && widest_scan_allowed == scan_width::wide_blocks;
#endif
  // Tokens pushed back were cut under the old delimiters: they are cut again.
  if (changed && cut_ > taken_) {
    const size_t from = position();
    rescan_from(taken_, from);
  }
}

size_t StreamLexer::line_start_before(size_t p) const {
  const void* nl = p > 0 ? ::memrchr(buf_.get(), '\n', p) : nullptr;
  return nl ? static_cast<size_t>(static_cast<const char*>(nl) - buf_.get()) + 1 : 0;
}

size_t StreamLexer::newlines_before(size_t p) const { return dropped_newlines_ + count_newlines(buf_.get(), p); }

size_t StreamLexer::position() {
  settle();
  if (skipped_) return skip_pos_;
  if (ended_) return end_;
  if (unread_run_ > 0) return history(taken_ + 1).start();
  return taken_ > 0 ? history(taken_).end() : 0;
}

void StreamLexer::rescan_from(size_t n, size_t p) {
  settle();
  cut_ = n;
  line_tokens_ = n > 0 ? history(n).in_line : -1;
  line_broken_ = false;
  if (n > 0) {
    const size_t after = history(n).end();
    line_broken_ = p > after && std::memchr(buf_.get() + after, '\n', p - after);
  }
  scan_ = p;
  skipped_ = false;
}

int StreamLexer::line_count() { return static_cast<int>(1 + newlines_before(position())); }

int StreamLexer::token_in_line() {
  settle();
  const size_t n = last_number();
  if (n == 0) return 0;
  // Reading on to the end of the file passed the line breaks after the last token.
  const size_t after = history(n).end();
  if (ended_ && after < end_ && std::memchr(buf_.get() + after, '\n', end_ - after)) return 0;
  return std::max(0, history(n).in_line - unread_run_);
}

std::string StreamLexer::last_token() {
  settle();
  const size_t n = last_number();
  if (n == 0) return std::string();
  const token& t = history(n);
  return std::string(buf_.get() + t.text, t.length) + (t.closed ? "\"" : "");
}

const char* StreamLexer::closed_token_text(const token& t) {
  closed_text_.assign(t.length + 1 + 16, '\0');
  std::memcpy(closed_text_.data(), buf_.get() + t.text, t.length);
  closed_text_[t.length] = '"';
  return closed_text_.data();
}

std::string StreamLexer::current_line_text() {
  settle();
  const size_t n = last_number();
  return line_text_at(ended_ ? end_ : n > 0 ? history(n).end() : 0);
}

bool StreamLexer::open_string(size_t back, open_string_token& out) {
  settle();
  const size_t n = last_number();
  if (n <= back || back + 1 >= kHistory) return false;
  const token& t = history(n - back);
  if (!t.closed) return false;
  out.present = true;
  out.text.assign(buf_.get() + t.text, t.length);
  out.text += '"';
  out.line = static_cast<int>(1 + newlines_before(t.start()));
  out.in_line = t.in_line;
  out.line_text = line_text_at(t.start());
  return true;
}

std::string StreamLexer::line_text_at(size_t furthest) {
  const char* b = buf_.get();
  const size_t start = line_start_before(furthest);
  size_t stop = start;
  while (stop < end_ && b[stop] != '\n' && stop - start < 1024) ++stop;
  std::string line(b + start, stop - start);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Under the line rules the line is shown as a line source holds it: one
  // that ends in quotes has the double quote added that closes them.
  if (line_rules_ && quote_ == '"') {
    bool quoted = false, in_word = false;
    for (size_t i = 0; i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (c == quote_) {
        quoted = !quoted;
        in_word = true;
      } else if (quoted) {
        if (split_blanks_ && (c == ' ' || c == '\t')) quoted = in_word = false;
        else if (c == '\\') ++i;
      } else if (start_class_[c] == kComment && !in_word) {
        break;
      } else {
        in_word = !(word_byte_[c] & kEndsWord);
      }
    }
    if (quoted) line += '"';
  }
  return line;
}

void StreamLexer::add_token(size_t start, size_t length, int code, int quoted, bool closed) {
  const size_t n = ++cut_;
  const int in_line = line_broken_ ? 1 : line_tokens_ + 1;
  history(n) = {start + static_cast<size_t>(quoted), length, code, quoted, in_line, closed};
  line_tokens_ = in_line;
  line_broken_ = false;
}

[[gnu::always_inline]] inline int StreamLexer::number_in_line(const stretch& st, unsigned s) {
  // Counted from the last line break before it in the stretch, else on from
  // the line the stretch started in.  Without branches: whether a line ends
  // before it is as unforeseeable as the data.
  const uint64_t below = (uint64_t{1} << s) - 1;
  const uint64_t breaks = st.newlines & below;
  // (Masks rather than conditions, which the compiler makes jumps.)
  const uint64_t some_break = uint64_t{0} - static_cast<uint64_t>(breaks != 0);
  const uint64_t up_to_last_break = (~uint64_t{0} >> __builtin_clzll(breaks | 1)) & some_break;
  const int carried = st.carried & ~static_cast<int>(some_break);
  return carried + __builtin_popcountll(st.starts & below & ~up_to_last_break) + 1;
}

void StreamLexer::keep_in_history(const stretch& st, uint64_t starts, uint64_t ends, size_t wanted) {
  const size_t count = static_cast<size_t>(__builtin_popcountll(starts));
  for (size_t k = 0; k < count && k < wanted; ++k) {
    const unsigned s = 63u - static_cast<unsigned>(__builtin_clzll(starts));
    const unsigned e = 63u - static_cast<unsigned>(__builtin_clzll(ends));
    starts &= ~(uint64_t{1} << s);
    ends &= ~(uint64_t{1} << e);
    const int code = TOKEN_WORD + static_cast<int>((st.numbers >> e) & 1) + static_cast<int>((st.reals >> e) & 1);
    history(st.first + count - k) = {st.base + s, e - s + 1u, code, 0, number_in_line(st, s)};
  }
}

void StreamLexer::retire_stretch() {
  // The stretch before is wanted for the last tokens only when this one has
  // too few.
  if (before_.starts && now_.count < kKeptFromStretch)
    keep_in_history(before_, before_.starts, before_.ends, kKeptFromStretch - now_.count);
  taken_ = cut_;
  before_ = now_;
  now_.starts = 0;
}

namespace {
// The lowest n bits that are set in bits.
uint64_t lowest_bits(uint64_t bits, size_t n) {
  uint64_t out = 0;
  for (; n > 0 && bits; --n, bits &= bits - 1) out |= bits & -bits;
  return out;
}
}  // namespace

void StreamLexer::settle_stretches() {
  if (before_.starts) {
    keep_in_history(before_, before_.starts, before_.ends, kKeptFromStretch);
    before_.starts = 0;
  }
  if (!now_.starts) return;
  // Back to what the tokens handed out leave.
  const size_t count = run_.at;
  const uint64_t handed = lowest_bits(now_.starts, count);
  const uint64_t handed_ends = lowest_bits(now_.ends, count);
  cut_ = taken_ = now_.first;
  scan_ = now_.base;
  line_tokens_ = now_.carried;
  line_broken_ = false;
  if (handed) {
    keep_in_history(now_, handed, handed_ends, kKeptFromStretch);
    const unsigned e = 63u - static_cast<unsigned>(__builtin_clzll(handed_ends));
    line_tokens_ = number_in_line(now_, 63u - static_cast<unsigned>(__builtin_clzll(handed)));
    cut_ = taken_ = now_.first + static_cast<size_t>(__builtin_popcountll(handed));
    scan_ = now_.base + e + 1;
  }
  now_.starts = 0;
  run_.at = run_.count = 0;
}

void StreamLexer::unread() {
  settle();
  const int marks_now = marks();
  if (marks_now == 0 || unread_run_ >= 3 || taken_ == 0) return;
  ++unread_run_;
  --taken_;
  marks_then_ = marks_now - 1;
  marks_index_ = taken_;
  ended_ = false;
  if (skipped_) {
    // What the skip passed over is read again after the token.
    skipped_ = false;
    rescan_from(taken_ + 1, history(taken_ + 1).end());
  }
}

void StreamLexer::skip_line() {
  const size_t from = position();
  rescan_from(taken_, from);
  ended_ = false;
  for (;;) {
    const void* nl = std::memchr(buf_.get() + scan_, '\n', end_ - scan_);
    if (nl) {
      scan_ = static_cast<size_t>(static_cast<const char*>(nl) - buf_.get());
      break;
    }
    scan_ = end_;
    if (!fill()) break;
  }
  skip_pos_ = scan_;
  skipped_ = true;
}

bool StreamLexer::fill() {
  if (eof_) return false;
  settle();
  // Keep the last tokens (they may be pushed back), the line the reader is
  // on (for the reports that show it) and what is not cut yet.
  size_t keep_from = scan_;
  if (cut_ > 0) {
    const size_t oldest = taken_ > 3 ? taken_ - 3 : 1;
    if (oldest <= cut_) keep_from = std::min(keep_from, history(oldest).start());
  }
  const size_t n = last_number();
  keep_from = std::min(keep_from, line_start_before(ended_ ? end_ : n > 0 ? history(n).end() : 0));
  if (keep_from > 0) {
    for (token& t : history_) t.text -= keep_from;
    dropped_newlines_ += count_newlines(buf_.get(), keep_from);
    std::memmove(buf_.get(), buf_.get() + keep_from, end_ - keep_from);
    end_ -= keep_from;
    scan_ -= keep_from;
    dropped_ += keep_from;
  }
  if (capacity_ < end_ + kReadChunk + kPastData) {
    const size_t grown = (end_ + kReadChunk + kPastData) * 3 / 2;
    std::unique_ptr<char[]> bigger(new char[grown]);
    std::memcpy(bigger.get(), buf_.get(), end_);
    buf_ = std::move(bigger);
    capacity_ = grown;
  }
  ssize_t n_read;
  do {
    n_read = ::read(fd_, buf_.get() + end_, kReadChunk);
  } while (n_read < 0 && errno == EINTR);
  if (n_read < 0) {
    out_fprintf(stderr, "### Internal error in _fillBufferPreservingTokens(), read failed errno %d.\n", errno);
    eof_ = true;
  } else if (n_read == 0) {
    eof_ = true;
  } else {
    end_ += static_cast<size_t>(n_read);
  }
  std::memset(buf_.get() + end_, 0, kPastData);
  buf_[end_] = '\n';
  return !eof_;
}

// The stretch at hand is used up: tokens pushed back come again, else the
// scan goes on, reading more data when it is used up.
int StreamLexer::take_next(ready_token& t) {
  if (now_.starts) retire_stretch();
  skipped_ = false;
  for (;;) {
    if (taken_ < cut_) {
      const token& h = history(++taken_);
      unread_run_ = 0;
      ended_ = false;
      t = {buf_.get() + h.text, h.length, h.code};
      if (h.closed) t = {closed_token_text(h), h.length + 1, h.code};
      return 0;
    }
    const cut_result r = cut_next();
    if (r == kStretch) {
      unread_run_ = 0;
      ended_ = false;
      take_ready(t);
      return 0;
    }
    if (r == kOneToken) continue;
    if (eof_) {
      // The end of the file ended the last word; an open quoted string ends
      // the input.
      ended_ = true;
      unread_run_ = 0;
      return 1;
    }
    fill();
  }
}

StreamLexer::cut_result StreamLexer::cut_next() {
  for (size_t p = scan_; p < end_;) {
    const size_t covered = cut_stretch_at(p);
    if (now_.starts) return kStretch;
    if (covered == 0) break;
    p += covered;
    scan_ = p;
  }
  settle();
  return cut_one(scan_);
}

// The stretch at hand is used up: the next one from the data that follows,
// when the scan finds one there without reading more or cutting byte by byte.
bool StreamLexer::next_stretch() {
  retire_stretch();
  for (size_t p = scan_; p < end_;) {
    const size_t covered = cut_stretch_at(p);
    if (now_.starts) return true;
    if (covered == 0) return false;
    p += covered;
    scan_ = p;
  }
  return false;
}

size_t StreamLexer::cut_stretch_at(size_t p) {
#if defined(KV_BLOCK_SCAN)
  if (wide_blocks_ok_) return cut_stretch_wide(p);
  if (blocks_ok_) return cut_stretch(p);
#endif
  return cut_stretch_bytewise(p);
}

// As cut_stretch, byte by byte.
size_t StreamLexer::cut_stretch_bytewise(size_t p) {
  const unsigned char* b = data() + p;
  const size_t limit = std::min<size_t>(end_ - p, 64);
  uint64_t starts = 0, ends = 0, numbers = 0, reals = 0, newlines = 0;
  size_t i = 0;
  while (i < limit) {
    const unsigned char c = b[i];
    const uint64_t bit = uint64_t{1} << i;
    const byte_class k = start_class_[c];
    if (k == kBlank) {
      ++i;
    } else if (k == kNewline) {
      newlines |= bit;
      ++i;
    } else if (k == kDelimiter) {
      starts |= bit;
      ends |= bit;
      ++i;
    } else if (k == kWordByte) {
      size_t e = i;
      unsigned mask = 0;
      for (unsigned w = word_byte_[c]; !(w & kEndsWord); w = word_byte_[b[++e]]) mask |= w;
      // A word that goes on past the block, or may go on in the next read,
      // is left to the next stretch; one with a quoted part is cut alone.
      if (e > 64 || (p + e == end_ && !eof_) || (mask & kQuoteByte)) break;
      const int code = (mask & kOther)   ? TOKEN_WORD
                       : mask == kDigit ? TOKEN_INT
                                        : data_token_code(reinterpret_cast<const char*>(b + i), e - i);
      starts |= bit;
      ends |= uint64_t{1} << (e - 1);
      numbers |= static_cast<uint64_t>(code != TOKEN_WORD) << (e - 1);
      reals |= static_cast<uint64_t>(code == TOKEN_REAL) << (e - 1);
      i = e;
    } else {
      break;  // a quoted string or a comment
    }
  }
  const size_t length = i < limit ? i : limit;
  if (!ends) {
    if (newlines) line_broken_ = cut_ > 0;
    return length;
  }
  take_on_stretch(p, length, starts, ends, numbers, reals, newlines);
  set_ready(starts, ends, numbers, reals);
  return length;
}

void StreamLexer::set_ready(uint64_t starts, uint64_t ends, uint64_t numbers, uint64_t reals) {
  for (unsigned i = 0; starts; starts &= starts - 1, ends &= ends - 1, ++i) {
    const unsigned first = static_cast<unsigned>(__builtin_ctzll(starts));
    const unsigned last = static_cast<unsigned>(__builtin_ctzll(ends));
    run_.first[i] = static_cast<unsigned char>(first);
    run_.length[i] = static_cast<unsigned char>(last - first + 1u);
    run_.code[i] = static_cast<unsigned char>(TOKEN_WORD + ((numbers >> last) & 1) + ((reals >> last) & 1));
  }
}

// A stretch with tokens is at hand, and what it leaves once it is handed out
// whole is taken on now (a read that stops in it settles it again).
// (Inlined, so that the block scan counts bits with the processor's own
// instruction.)
[[gnu::always_inline]] inline void StreamLexer::take_on_stretch(size_t p, size_t length, uint64_t starts, uint64_t ends, uint64_t numbers,
                                  uint64_t reals, uint64_t newlines) {
  // Line breaks before the first token of the file start no line.
  if (cut_ == 0) newlines &= ~((starts & -starts) - 1);
  run_.text = buf_.get() + p;
  const size_t count = static_cast<size_t>(__builtin_popcountll(starts));
  run_.at = 0;
  run_.count = static_cast<unsigned>(count);
  const int carried = line_tokens_ & -static_cast<int>(!line_broken_);
  now_ = {p, length, starts, ends, numbers, reals, newlines, carried, cut_, count};
  const unsigned last_end = 63u - static_cast<unsigned>(__builtin_clzll(ends));
  line_tokens_ = number_in_line(now_, 63u - static_cast<unsigned>(__builtin_clzll(starts)));
  line_broken_ = (newlines >> last_end >> 1) != 0;
  cut_ += count;
  scan_ = p + length;
}

size_t StreamLexer::special_end(size_t p) const {
  const char* b = buf_.get();
  if (start_class_[static_cast<unsigned char>(b[p])] == kComment) {
    // The rest of the line; its newline is white space.  The newline after
    // the data stops the search.
    const size_t q = static_cast<size_t>(static_cast<const char*>(std::memchr(b + p, '\n', end_ + 1 - p)) - b);
    return q == end_ && !eof_ ? std::string::npos : q;
  }
  // A quoted string runs to the next quote that no backslash escapes.
  const size_t start = p + 1;
  size_t q = start;
  for (;;) {
    const void* f = q < end_ ? std::memchr(b + q, quote_, end_ - q) : nullptr;
    if (!f) return std::string::npos;
    q = static_cast<size_t>(static_cast<const char*>(f) - b);
    if (q > start && b[q - 1] == '\\') {
      ++q;
      continue;
    }
    break;
  }
  return q + 1;
}

size_t StreamLexer::quoted_word_end(size_t p) const {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(buf_.get());
  size_t e = p;
  for (;;) {
    if (quote_ != 0 && b[e] == quote_) {
      const size_t q = special_end(e);
      if (q == std::string::npos) return q;
      e = q;
      continue;
    }
    if (word_byte_[b[e]] & kEndsWord) break;
    ++e;
  }
  return e == end_ && !eof_ ? std::string::npos : e;
}

size_t StreamLexer::line_rules_word_end(size_t p, bool& closed) const {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(buf_.get());
  closed = false;
  bool quoted = false;
  size_t e = p;
  for (;;) {
    const unsigned char c = b[e];
    if (c == quote_) {
      quoted = !quoted;
      ++e;
      continue;
    }
    if (!quoted) {
      if (word_byte_[c] & kEndsWord) break;
      ++e;
      continue;
    }
    // In quotes: the line's end ends the quoted part (the newline after the
    // data too, once the file has ended) and a quote is added, as a line
    // source adds a double quote; with quoted blanks split a blank or tab
    // ends it; a backslash takes the character after it.  (The byte after
    // the data is a newline.)
    if (c == '\n' || (c == '\r' && b[e + 1] == '\n')) {
      if (e + (c == '\r') == end_ && !eof_) return std::string::npos;
      closed = quote_ == '"';
      return e;
    }
    if (split_blanks_ && (c == ' ' || c == '\t')) return e;
    e += c == '\\' && b[e + 1] != '\n' ? 2 : 1;
  }
  return e == end_ && !eof_ ? std::string::npos : e;
}

StreamLexer::cut_result StreamLexer::cut_one(size_t p) {
  const unsigned char* b = data();
  for (;;) {
    const unsigned char c = b[p];
    switch (start_class_[c]) {
      case kBlank:
        ++p;
        continue;
      case kNewline:
        if (p == end_) {
          scan_ = p;
          return kNeedData;
        }
        line_broken_ = cut_ > 0;
        ++p;
        continue;
      case kQuote:
        if (line_rules_) {
          bool closed = false;
          const size_t e = line_rules_word_end(p, closed);
          if (e == std::string::npos) {
            scan_ = p;
            return kNeedData;
          }
          add_token(p, e - p, TOKEN_WORD, 0, closed);
          scan_ = e;
          return kOneToken;
        }
        [[fallthrough]];
      case kComment: {
        const size_t q = special_end(p);
        if (q == std::string::npos) {
          scan_ = p;
          return kNeedData;
        }
        if (start_class_[c] == kQuote) {
          // A quoted part that a word goes on from is part of that word, quotes
          // and all, as a line source reads it ("J3"-"D+" is one pin
          // reference).
          if (q == end_ && !eof_) {
            scan_ = p;
            return kNeedData;
          }
          if (q < end_ && !(word_byte_[b[q]] & kEndsWord)) {
            const size_t e = quoted_word_end(q);
            if (e == std::string::npos) {
              scan_ = p;
              return kNeedData;
            }
            add_token(p, e - p, TOKEN_WORD, 0);
            scan_ = e;
            return kOneToken;
          }
          add_token(p, q - p - 2, TOKEN_WORD, 1);
          scan_ = q;
          return kOneToken;
        }
        p = q;
        continue;
      }
      case kDelimiter:
        add_token(p, 1, TOKEN_WORD, 0);
        scan_ = p + 1;
        return kOneToken;
      case kWordByte: {
        size_t e = p;
        unsigned mask = 0;
        for (unsigned w = word_byte_[c]; !(w & kEndsWord); w = word_byte_[b[++e]]) mask |= w;
        if (mask & kQuoteByte) {
          // A quote inside the word opens a quoted part of it.
          bool closed = false;
          e = line_rules_word_end(p, closed);
          if (e == std::string::npos) {
            scan_ = p;
            return kNeedData;
          }
          add_token(p, e - p, TOKEN_WORD, 0, closed);
          scan_ = e;
          return kOneToken;
        }
        // A word that reaches the end of the data may go on in the next read.
        if (e == end_ && !eof_) {
          scan_ = p;
          return kNeedData;
        }
        // A byte that no number holds makes a word; digits alone an integer.
        const int code = (mask & kOther)   ? TOKEN_WORD
                         : mask == kDigit ? TOKEN_INT
                                          : data_token_code(reinterpret_cast<const char*>(b + p), e - p);
        add_token(p, e - p, code, 0);
        scan_ = e;
        return kOneToken;
      }
    }
  }
}

#if defined(KV_BLOCK_SCAN)
// The bytes of a block of 64 as bit masks, bit i for byte i.
struct block_masks {
  uint64_t nonword;  // white space and delimiters: they end words
  uint64_t delimiter;
  uint64_t special;  // the quote and the comment character
  uint64_t newline;
  uint64_t digit, dot, sign, exponent;
};

namespace {

__attribute__((target("avx2"))) inline uint64_t bits_of(__m256i lo, __m256i hi) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(lo)) |
         static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hi))) << 32;
}

__attribute__((target("avx2"))) inline void classify_block(const unsigned char* s, __m256i delimiter_table,
                                                           __m256i comment, __m256i quote, block_masks& m) {
  const __m256i blank_table = _mm256_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0, ' ', 0, 0,
                                               0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0);
  __m256i nonword[2], delimiter[2], special[2], newline[2], digit[2], dot[2], sign[2], exponent[2];
  for (int h = 0; h < 2; ++h) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32 * h));
    const __m256i blank = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_shuffle_epi8(blank_table, v)),
                                          _mm256_cmpeq_epi8(v, _mm256_setzero_si256()));
    delimiter[h] = _mm256_cmpeq_epi8(v, _mm256_shuffle_epi8(delimiter_table, v));
    nonword[h] = _mm256_or_si256(blank, delimiter[h]);
    special[h] = _mm256_or_si256(_mm256_cmpeq_epi8(v, quote), _mm256_cmpeq_epi8(v, comment));
    newline[h] = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
    const __m256i from_zero = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
    digit[h] = _mm256_cmpeq_epi8(_mm256_min_epu8(from_zero, _mm256_set1_epi8(9)), from_zero);
    dot[h] = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('.'));
    sign[h] = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('+')), _mm256_cmpeq_epi8(v, _mm256_set1_epi8('-')));
    exponent[h] = _mm256_cmpeq_epi8(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('e'));
  }
  m.nonword = bits_of(nonword[0], nonword[1]);
  m.delimiter = bits_of(delimiter[0], delimiter[1]);
  m.special = bits_of(special[0], special[1]);
  m.newline = bits_of(newline[0], newline[1]);
  m.digit = bits_of(digit[0], digit[1]);
  m.dot = bits_of(dot[0], dot[1]);
  m.sign = bits_of(sign[0], sign[1]);
  m.exponent = bits_of(exponent[0], exponent[1]);
}

// The bytes of a stretch picked out by a mask, packed to the front: one
// instruction each for the first bytes of the tokens, their last bytes and
// their codes.
__attribute__((target("avx512f,avx512bw,avx512vbmi2"))) inline void pack_tokens(uint64_t starts, uint64_t ends,
                                                                          uint64_t numbers, uint64_t reals,
                                                                          unsigned char* first, unsigned char* length,
                                                                          unsigned char* code) {
  const __m512i index = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45,
                                        44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26,
                                        25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5,
                                        4, 3, 2, 1, 0);
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i firsts = _mm512_maskz_compress_epi8(starts, index);
  const __m512i lasts = _mm512_maskz_compress_epi8(ends, index);
  __m512i codes = _mm512_mask_add_epi8(one, numbers, one, one);
  codes = _mm512_mask_add_epi8(codes, reals, codes, one);
  _mm512_storeu_si512(first, firsts);
  _mm512_storeu_si512(length, _mm512_add_epi8(_mm512_sub_epi8(lasts, firsts), one));
  _mm512_storeu_si512(code, _mm512_maskz_compress_epi8(ends, codes));
}

// As classify_block, 64 bytes at once into mask registers.
__attribute__((target("avx512f,avx512bw"))) inline void classify_block_wide(const unsigned char* s,
                                                                          __m512i delimiter_table, __m512i comment,
                                                                          __m512i quote, block_masks& m) {
  const __m512i blank_table = _mm512_maskz_broadcast_i32x4(
      0xFFFF, _mm_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0));
  const __m512i v = _mm512_loadu_si512(s);
  const uint64_t blank = _mm512_cmpeq_epi8_mask(v, _mm512_shuffle_epi8(blank_table, v)) |
                         _mm512_cmpeq_epi8_mask(v, _mm512_setzero_si512());
  m.delimiter = _mm512_cmpeq_epi8_mask(v, _mm512_shuffle_epi8(delimiter_table, v));
  m.nonword = blank | m.delimiter;
  m.special = _mm512_cmpeq_epi8_mask(v, quote) | _mm512_cmpeq_epi8_mask(v, comment);
  m.newline = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n'));
  m.digit = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8('0')), _mm512_set1_epi8(10));
  m.dot = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('.'));
  m.sign = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('+')) | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('-'));
  m.exponent = _mm512_cmpeq_epi8_mask(_mm512_or_si512(v, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('e'));
}

// The mask of the bits below n (every bit from n = 64 on).
inline uint64_t bits_below(unsigned n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

// The words of a block that hold none of the bytes x, as marks on their
// last bytes: the carry from each word's first byte runs through the bytes
// that are not x and comes out past the word's end only when none was x.
inline uint64_t words_without(uint64_t word, uint64_t starts, uint64_t x) {
  unsigned long long total;
  const unsigned char carry = _addcarry_u64(0, word & ~x, starts, &total);
  return ((total & ~word) >> 1) | (static_cast<uint64_t>(carry) << 63);
}

}  // namespace

// The 64 bytes from p (a token boundary) as a stretch of tokens, up to the
// first quoted string or comment, or the last word when it may go on past
// them.  Returns how many bytes the stretch covers; with tokens in it, they
// are at hand.
[[gnu::always_inline]] inline StreamLexer::classified_cut StreamLexer::cut_classified(size_t p,
                                                                                      const block_masks& m) {
  const unsigned char* b = data();
  const size_t room = end_ - p;
  // Past the data every byte is white space.
  // (Masks by bits_below, which keeps every bit from an index of 64 on, and
  // by arithmetic rather than conditions: the compiler makes jumps of those,
  // as unforeseeable as the data.)
  const uint64_t valid = bits_below(static_cast<unsigned>(std::min<size_t>(room, 64)));
  const uint64_t word = ~m.nonword & valid;
  const uint64_t starts = word & ~(word << 1);
  // (The byte after the block lies in the buffer, past the data at worst.)
  const bool next_is_word = (room > 64) & !(word_byte_[b[p + 64]] & kEndsWord);
  const uint64_t ends = word & ~((word >> 1) | (static_cast<uint64_t>(next_is_word) << 63));
  // The stretch ends before a quoted string or a comment, and before a word
  // that goes on past the block or may go on in the next read.
  // Under the line rules a quote inside a word opens a quoted part of it:
  // the stretch ends before the word that holds the first such byte.
  const uint64_t special_starts = starts & m.special;
  const uint64_t special_words = m.special & word & -static_cast<uint64_t>(line_rules_);
  const uint64_t first_special = (special_starts | special_words) & -(special_starts | special_words);
  const unsigned last_bit = static_cast<unsigned>(std::min<size_t>(room, 64)) - 1u;
  const bool open = next_is_word | ((room <= 64) & !eof_ & static_cast<bool>((word >> last_bit) & 1));
  const size_t open_start = 63u - static_cast<unsigned>(__builtin_clzll(starts | 1));
  const size_t special_start =
      first_special ? 63u - static_cast<unsigned>(__builtin_clzll(starts & ((first_special << 1) - 1))) : 63u;
  const size_t covered = std::min<size_t>(room, 64);
  const size_t open_mask = size_t{0} - static_cast<size_t>(open);
  const size_t special_mask = size_t{0} - static_cast<size_t>(first_special != 0);
  size_t length = (open_start & open_mask) | (covered & ~open_mask);
  length = (special_start & special_mask) | (length & ~special_mask);
  const uint64_t within = bits_below(static_cast<unsigned>(length));
  const uint64_t delimiters = m.delimiter & within;
  const uint64_t token_starts = (starts | delimiters) & within;
  const uint64_t token_ends = (ends | delimiters) & within;
  if (!token_ends) {
    if (m.newline & within) line_broken_ = cut_ > 0;
    return {length, false};
  }
  // The number tests: at most a sign first, at most one dot, digits, and no
  // other byte; a word with an exponent letter and no other letter is left
  // to the plain test.
  const uint64_t first_dot = ((word & ~m.dot) + starts) & m.dot;
  const uint64_t other = word & ~(m.digit | m.dot | m.sign | m.exponent);
  const uint64_t not_simple = other | m.exponent | (m.sign & ~starts) | (m.dot & ~first_dot);
  const uint64_t number_end = token_ends & words_without(word, starts, not_simple) & ~words_without(word, starts, m.digit);
  uint64_t numbers = number_end;
  uint64_t reals = number_end & ~words_without(word, starts, m.dot);
  for (uint64_t plain = token_ends & words_without(word, starts, other) & ~number_end; plain; plain &= plain - 1) {
    const unsigned e = static_cast<unsigned>(__builtin_ctzll(plain));
    const uint64_t upto = e < 63 ? (uint64_t{2} << e) - 1 : ~uint64_t{0};
    const unsigned s = 63u - static_cast<unsigned>(__builtin_clzll(starts & upto));
    const int code = data_token_code(reinterpret_cast<const char*>(b + p + s), e - s + 1);
    numbers |= static_cast<uint64_t>(code != TOKEN_WORD) << e;
    reals |= static_cast<uint64_t>(code == TOKEN_REAL) << e;
  }
  take_on_stretch(p, length, token_starts, token_ends, numbers, reals, m.newline & within);
  return {length, true};
}

__attribute__((target("avx2,popcnt,bmi,bmi2"))) size_t StreamLexer::cut_stretch(size_t p) {
  const __m256i delimiter_table =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(delimiter_by_low_nibble_)));
  block_masks m;
  classify_block(data() + p, delimiter_table, _mm256_set1_epi8(static_cast<char>(comment_)),
                 _mm256_set1_epi8(static_cast<char>(quote_scan_)), m);
  const classified_cut c = cut_classified(p, m);
  if (c.cut) set_ready(now_.starts, now_.ends, now_.numbers, now_.reals);
  return c.length;
}

// As cut_stretch, with the instructions for 64 bytes at once.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,avx2,popcnt,bmi,bmi2"))) size_t StreamLexer::cut_stretch_wide(
    size_t p) {
  // The zero-masked form: the plain one starts from an undefined register,
  // which the compiler reports as a read of an uninitialised value.
  const __m512i delimiter_table = _mm512_maskz_broadcast_i32x4(
      0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(delimiter_by_low_nibble_)));
  block_masks m;
  classify_block_wide(data() + p, delimiter_table, _mm512_set1_epi8(static_cast<char>(comment_)),
                      _mm512_set1_epi8(static_cast<char>(quote_scan_)), m);
  const classified_cut c = cut_classified(p, m);
  if (c.cut) pack_tokens(now_.starts, now_.ends, now_.numbers, now_.reals, run_.first, run_.length, run_.code);
  return c.length;
}

#endif
