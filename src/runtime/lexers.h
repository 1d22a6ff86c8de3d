// The two kinds of input source behind the token reader: a line source for
// command files, command strings and configuration sources, and a data
// source that scans a file descriptor.  Internal to the runtime.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runtime/token_reader.h"

struct command_buffer;

struct line_item {
  int start = 0;
  int length = 0;
  int code = 1;
  int ival = 0;
  int dbu = 0;
  double real = 0.0;
  bool overflow = false;
};

class lexer_source {
 public:
  lexer_source(const char* name, bool stream) : name_(name ? name : ""), stream_(stream) {}
  virtual ~lexer_source() = default;
  // Asked before every token read: a plain field rather than a virtual call.
  bool is_stream() const { return stream_; }
  const std::string& name() const { return name_; }

 protected:
  std::string name_;

 private:
  const bool stream_;
};

class LineBasedLexer : public lexer_source {
 public:
  LineBasedLexer(const char* name, FILE* file, const char* command_string, const char* delimiters);
  // A command string source that takes the text over instead of copying it.
  LineBasedLexer(const char* name, std::string&& command_string, const char* delimiters);
  ~LineBasedLexer() override;

  bool has_input() const { return file_ || has_string_; }
  bool has_file() const { return file_ != nullptr; }

  // Reads the next physical line into line_; false at the end of input.
  // Unsplit, the line has no items until split_line is called.
  bool read_line(bool split = true);
  void split_line();
  // 0 with the next item, non-zero at the end of input.
  int next_item(const line_item** item);
  void unread();
  std::string item_text(const line_item& item) const { return line_.substr(item.start, item.length); }

  // Syntax
  unsigned options = 0;
  char quote = '"';
  char comment = '#';
  std::string delimiters = "# ();";
  std::vector<std::string> keywords;

  // Current line
  std::string line_;
  std::vector<line_item> items;  // items[0] unused: items are numbered from 1
  int item_count() const { return static_cast<int>(items.size()) - 1; }
  int current = 0;
  int line_count = 0;
  bool stopped_at_semicolon = false;
  bool at_end = false;
  // Source pushed by an #include: when it ends, the includer goes on.
  bool included = false;
  // The current line held an unbalanced quote that the reader closed by
  // adding one at its end (line_ then ends with it).
  bool quote_added = false;
  // A NUL byte ended the source: the line that held it was not taken.
  bool nul_byte_seen = false;

  // Conditional sections opened in this source, levels 1..7.
  int pp_state[8] = {0};
  int pp_depth = 0;
  bool line_inactive() const;

 private:
  int read_char();
  FILE* file_;
  bool has_string_;
  std::string string_;
  size_t read_pos_ = 0;
};

// The code of a data-file word: an optional sign, digits, at most one ".";
// an exponent letter (not first) followed by digits with at most one sign.
int data_token_code(const char* text, size_t length);

class StreamLexer : public lexer_source {
 public:
  StreamLexer(const char* name, int fd, const char* delimiters);
  ~StreamLexer() override;

  // 0 with the next token, non-zero at the end of input.  The text stays
  // valid until the next call (a quoted string comes without its quotes),
  // and the 16 bytes from its start may be read whatever its length.
  int next_token(const char*& text, size_t& length, int& code);
  // Back to the start of the last token (at most three times in a row).
  void unread();
  void skip_line();
  int line_count() const { return line_; }
  int token_in_line() const { return token_in_line_; }
  std::string current_line_text() const;
  void set_delimiters(const char* delimiters);
  // The text of the last token handed out.
  std::string last_token() const;

 private:
  // What a byte is at the start of a token.
  enum byte_class : unsigned char { kWordByte, kBlank, kNewline, kComment, kQuote, kDelimiter };
  // What a byte is inside a word: the bits the number test needs, and
  // whether it ends the word.
  enum word_bits : unsigned char { kDigit = 1, kDot = 2, kSign = 4, kExponent = 8, kOther = 16, kEndsWord = 128 };

  int next_token_slow(const char*& text, size_t& length, int& code);
  // A word that reaches the end of the data read so far.
  int word_across_refill(size_t start, const char*& text, size_t& length, int& code);
  bool fill();
  unsigned char* data() { return reinterpret_cast<unsigned char*>(buf_.get()); }
  void remember_start(size_t at) {
    marks_[marks_next_++ & 3] = {at + dropped_, line_};
    if (marks_count_ < 4) ++marks_count_;
    ++token_in_line_;
  }

  byte_class start_class_[256];
  unsigned char word_byte_[256];
  int fd_;
  // The data read and not yet dropped, followed by one newline that stops
  // every scan at the end of the data, and room for a 16-byte read past it.
  std::unique_ptr<char[]> buf_;
  size_t capacity_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  int line_ = 1;
  // Starts of the last four tokens, for pushing back: a ring whose newest
  // entry is marks_[(marks_next_ - 1) % 4].
  struct mark {
    size_t pos;
    int line;
  };
  mark marks_[4];
  unsigned marks_next_ = 0;
  int marks_count_ = 0;
  int unread_run_ = 0;
  int token_in_line_ = 0;
  size_t line_start_ = 0;
  // The last token handed out (from the start of the data), kept in the
  // buffer for the reports that name it.
  size_t last_start_ = 0;
  size_t last_length_ = 0;
  // Total bytes dropped from the front of the buffer, so that marks stay valid.
  size_t dropped_ = 0;
};

// Data files are read a token at a time by the thousand: the common tokens
// (delimiters and words that lie wholly in the buffer) are cut here, the
// rest (line ends, comments, quoted strings, refills) out of line.
inline int StreamLexer::next_token(const char*& text, size_t& length, int& code) {
  unread_run_ = 0;
  const unsigned char* b = data();
  size_t p = pos_;
  unsigned char c = b[p];
  while (start_class_[c] == kBlank) c = b[++p];
  pos_ = p;
  const byte_class k = start_class_[c];
  if (k == kDelimiter) {
    remember_start(p);
    text = reinterpret_cast<const char*>(b + p);
    length = last_length_ = 1;
    last_start_ = p + dropped_;
    pos_ = p + 1;
    code = TOKEN_WORD;
    return 0;
  }
  if (k != kWordByte) return next_token_slow(text, length, code);
  remember_start(p);
  const size_t start = p;
  unsigned mask = 0;
  for (unsigned w = word_byte_[c]; !(w & kEndsWord); w = word_byte_[b[++p]]) mask |= w;
  if (p == end_) return word_across_refill(start, text, length, code);
  text = reinterpret_cast<const char*>(b + start);
  length = last_length_ = p - start;
  last_start_ = start + dropped_;
  pos_ = p;
  // A byte that no number holds makes a word; digits alone an integer.
  code = (mask & kOther) ? TOKEN_WORD : mask == kDigit ? TOKEN_INT : data_token_code(text, length);
  return 0;
}

// The token reader keeps the text of the last token of a data source that
// goes away.
void forget_stream_source(const StreamLexer* source);

// A number in the current user unit as database units; true on overflow.
bool user_value_to_dbu(double value, int* out);
// The classification of a token text: its code and values.
void classify_token(const char* text, int length, line_item& item);
