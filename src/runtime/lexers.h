// The two kinds of input source behind the token reader: a line source for
// command files, command strings and configuration sources, and a data
// source that scans a file descriptor.  Internal to the runtime.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/token_reader.h"

struct command_buffer;
// The bytes of a block of 64 as bit masks (the block scan of a data source).
struct block_masks;

// The text of an if or while block, read once.  The blocks nested in it run
// from this text: where each of them ends is found in the index of its
// parenthesised groups instead of by reading it again, so that nesting costs
// no more than the text.
struct block_text {
  std::string text;
  // The quoting under which the groups were matched.
  char quote = '"';
  bool split_quoted_blanks = false;
  struct group {
    size_t open;              // its "("
    size_t close;             // its ")"
    size_t close_line_start;  // the start of the line that holds the ")"
    size_t newlines;          // line breaks between the two
  };
  // By the position of the opening parenthesis.
  std::vector<group> groups;
  // Answers of whole-text checks (see test_enclosing_text).
  std::vector<std::pair<bool (*)(std::string_view), bool>> answers;

  block_text(std::string&& t, char q, bool split);
  const group* group_at(size_t open) const;
};

// A part of a block text: an if or while block as it runs.
struct block_view {
  std::shared_ptr<block_text> text;
  size_t begin = 0;
  size_t end = 0;
};

struct line_item {
  int start = 0;
  int length = 0;
  int code = 1;
  int ival = 0;
  int dbu = 0;
  double real = 0.0;
  bool overflow = false;
};

// A token whose quoted part its line's end closed (a string left open):
// its text with the closing quote added, its line, its number in that line
// and the line's text.
struct open_string_token {
  bool present = false;
  std::string text;
  int line = 0;
  int in_line = 0;
  std::string line_text;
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
  // A command string source that reads a block from the text it lies in.
  LineBasedLexer(const char* name, const block_view& block, const char* delimiters);
  ~LineBasedLexer() override;

  bool has_input() const { return file_ || has_string_; }
  // The block text behind a source that reads one, or none.
  const std::shared_ptr<block_text>& block() const { return block_; }
  // Where the current line starts in the block text, and whether the line
  // is that text as it stands (nothing joined, dropped or blanked).
  size_t line_origin() const { return line_origin_; }
  bool line_verbatim() const { return line_verbatim_; }
  // Goes on reading the block text at a line start, counting the lines that
  // were passed over.
  void skip_to(size_t line_start, int lines_passed);
  size_t block_end() const { return block_end_; }
  bool has_file() const { return file_ != nullptr; }

  // Reads the next physical line into line_; false at the end of input.
  // Unsplit, the line has no items until split_line is called.
  bool read_line(bool split = true);
  void split_line();
  // The quoting changed in the middle of the line: the items after the
  // last one handed out are split again under it.
  void resplit_rest_of_line();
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
  // The last read found the statement (or the line) at its end: a command
  // that asked for more than it had has taken every item as valid.
  bool statement_ended = false;
  bool at_end = false;
  // Source pushed by an #include: when it ends, the includer goes on.
  bool included = false;
  // The current line held an unbalanced quote that the reader closed by
  // adding one at its end (line_ then ends with it).
  bool quote_added = false;
  // The last line with items before this one ended in such a string, and
  // the reader took it: that string (what comes next is read after it).
  open_string_token open_string_before;
  // A NUL byte ended the source: the line that held it was not taken.
  bool nul_byte_seen = false;

  // Conditional sections opened in this source, levels 1..7.
  int pp_state[8] = {0};
  int pp_depth = 0;
  bool line_inactive() const;

 private:
  int read_char();
  // Splits the line from character `from` on, after the first `kept` items.
  void split_line_from(int from, int kept);
  FILE* file_;
  bool has_string_;
  std::string string_;
  size_t read_pos_ = 0;
  std::shared_ptr<block_text> block_;
  size_t block_end_ = 0;
  size_t line_origin_ = 0;
  bool line_verbatim_ = false;
};

// The next group of the active line source, "(" to ")", as a part of a block
// text (see block_text); false when it is missing or incomplete (reported as
// read_paren_group reports).  Unlike read_paren_group, the lines inside the
// group are not queued for the journal: an if or while block queues its
// lines as it runs them.
bool read_block_group(block_view& group);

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
  // The next token when the scan of the buffer has it at hand (none when
  // the data must be read or scanned first, or tokens pushed back come
  // again: next_token does that): its text, length and code.
  struct ready_token {
    const char* text;
    size_t length;
    int code;
  };
  bool take_ready(ready_token& t);
  // The next token when take_ready found none: 0 with it, non-zero at the
  // end of input.
  int take_next(ready_token& t);
  // The next token when take_ready found the stretch at hand used up and the
  // scan has the next stretch at once; else none, and take_next goes on.
  bool take_from_next_stretch(ready_token& t) { return now_.starts && next_stretch() && take_ready(t); }
  // Another source goes on top of this one: the reads here start again from
  // the slow path (which sets up the reader's state) when it comes back.
  void set_aside() { settle(); }
  // The tokens at hand, for the reads of the token reader.
  ready_token_run* token_run() { return &run_; }
  // Back to the start of the last token (at most three times in a row).
  void unread();
  void skip_line();
  // Where the reader stands: its line, the number of the last token within
  // its line, and that line (at most 1,024 characters).
  int line_count();
  int token_in_line();
  std::string current_line_text();
  // Whether the last token handed out (back 0) or one before it was such a
  // string, and that token.
  bool open_string(size_t back, open_string_token& out);
  void set_delimiters(const char* delimiters);
  // The character that quotes a string, or 0 when none does: until a
  // design's parser section names one, a lone quote (as in the clause that
  // names it) is a word like any other, as it is in a line source.
  void set_quote(char quote);
  char quote() const { return static_cast<char>(quote_); }
  // The syntax options of a line source.  With quotes kept (as every data
  // file is read) the source quotes as a line source does, so that a file
  // gives the same tokens read either way: a quoted token keeps its quotes,
  // a quote inside a word opens a quoted part of it, quoting ends at the
  // line's end (a double quote is then added, as a line source adds it),
  // and with quoted blanks split a blank ends it too.  Without, a quoted
  // string runs to its closing quote over lines and comes without its
  // quotes.
  void set_options(unsigned options);
  unsigned options() const { return options_; }
  void set_split_quoted_blanks(bool on);
  // The text of the last token handed out.
  std::string last_token();

 private:
  // A token handed out: where the scan found it (its first byte, or its
  // opening quote), the length of its text, its code and its number within
  // its line.
  struct token {
    size_t text;
    size_t length;
    int code;
    int quoted;  // 1: the text lies between an opening and a closing quote
    int in_line;
    bool closed = false;  // a line end closed its quoted part: a quote is added
    size_t start() const { return text - static_cast<size_t>(quoted); }
    size_t end() const { return text + length + static_cast<size_t>(quoted); }
  };
  // What a byte is at the start of a token.
  enum byte_class : unsigned char { kWordByte, kBlank, kNewline, kComment, kQuote, kDelimiter };
  // What a byte is inside a word: the bits the number test needs, and
  // whether it ends the word.
  // kQuoteByte: the quote character under the line rules, which opens a
  // quoted part inside a word.
  enum word_bits : unsigned char {
    kDigit = 1,
    kDot = 2,
    kSign = 4,
    kExponent = 8,
    kOther = 16,
    kQuoteByte = 32,
    kEndsWord = 128
  };
  enum cut_result { kStretch, kOneToken, kNeedData };

  // The last tokens: token n (counted from 1) is history(n) while n is one
  // of the last eight.
  static constexpr size_t kHistory = 8;
  // What a stretch leaves in the history: the cursor goes back at most four
  // tokens from the furthest, and the reports name the token before it.
  static constexpr size_t kKeptFromStretch = 5;
  token& history(size_t n) { return history_[n & (kHistory - 1)]; }
  // Reads more data, keeping what the last tokens (for pushing back), the
  // current line and the scan still need; false at the end of the file.
  bool fill();
  // The next tokens from scan_: a stretch of them at hand, or one token cut
  // byte by byte (into the history), or neither before more data is read.
  cut_result cut_next();
  cut_result cut_one(size_t p);
  // The stretch of tokens from p (a token boundary) up to 64 bytes, up to the
  // first quoted string or comment, or the last word when it may go on past
  // them: how many bytes it covers; with tokens in it, they are at hand.
  size_t cut_stretch_at(size_t p);
  size_t cut_stretch(size_t p);
  size_t cut_stretch_wide(size_t p);
  // The stretch from p once its bytes are classified: how many bytes it
  // covers, and whether it has tokens (they are then taken on, but not yet
  // in the ready arrays).
  struct classified_cut {
    size_t length;
    bool cut;
  };
  classified_cut cut_classified(size_t p, const block_masks& m);
  size_t cut_stretch_bytewise(size_t p);
  void take_on_stretch(size_t p, size_t length, uint64_t starts, uint64_t ends, uint64_t numbers, uint64_t reals,
                       uint64_t newlines);
  // The quoted string or comment at p: where the scan goes on, or npos when
  // it does not end in the data read so far.
  size_t special_end(size_t p) const;
  // The end of the word that goes on at p from a quoted part: each quote in
  // it opens another quoted part, which runs to its closing quote, blanks
  // and all.  npos when the data read so far does not hold all of it.
  size_t quoted_word_end(size_t p) const;
  // Under the line rules, the end of the word at p and whether a line end
  // closed a quoted part of it; npos when the data read so far does not
  // hold all of it.
  size_t line_rules_word_end(size_t p, bool& closed) const;
  // A token cut byte by byte goes into the history.
  void add_token(size_t start, size_t length, int code, int quoted, bool closed = false);
  // A token handed out with a quote added: its text with the quote (and the
  // 16 bytes that may be read from its start).
  std::vector<char> closed_text_;
  const char* closed_token_text(const token& t);
  // The tokens of the stretches handed out so far go into the history, and
  // the rest of the stretch at hand is left to be cut again.
  void settle() {
    if (now_.starts | before_.starts) settle_stretches();
  }
  void settle_stretches();
  // The tokens after the nth are dropped and the scan goes on from p.
  void rescan_from(size_t n, size_t p);
  // Where the reader stands in the data, as a position in the buffer.
  size_t position();
  // The number of the last token handed out, or 0.
  size_t last_number() const { return taken_ + static_cast<size_t>(unread_run_); }
  size_t newlines_before(size_t p) const;
  // The line that holds p, as current_line_text shows it.
  std::string line_text_at(size_t p);
  // The start of the line that holds p (the line before a line break at p).
  size_t line_start_before(size_t p) const;
  unsigned char* data() { return reinterpret_cast<unsigned char*>(buf_.get()); }
  // rules_changed: the tokens pushed back are cut again whatever changed.
  void set_delimiters(const char* delimiters, bool rules_changed);

  // The tokens of the stretch at hand, in order.  The reads take them one
  // after the other with no other book-keeping.
  ready_token_run run_;
  // The tokens of a stretch, from its masks, into the arrays above (their
  // count is set when the stretch is taken on).
  void set_ready(uint64_t starts, uint64_t ends, uint64_t numbers, uint64_t reals);
  struct stretch {
    size_t base = 0;
    size_t length = 0;
    uint64_t starts = 0;  // every token start; 0: no stretch
    uint64_t ends = 0;
    uint64_t numbers = 0;
    uint64_t reals = 0;
    uint64_t newlines = 0;
    int carried = 0;   // the count of tokens in the line at its base
    size_t first = 0;  // tokens cut before it
    size_t count = 0;
  };
  stretch now_;
  // The stretch before, handed out whole: its tokens go into the history
  // only when they may still be asked for.
  stretch before_;
  // The last tokens of a stretch (at most `wanted`, of those in starts and
  // ends) into the history.
  void keep_in_history(const stretch& st, uint64_t starts, uint64_t ends, size_t wanted);
  // The number within its line of the token of a stretch that starts at bit s.
  static int number_in_line(const stretch& st, unsigned s);
  // The stretch at hand is used up.  (The counts of tokens and the line
  // they leave were taken on when it was cut.)
  void retire_stretch();
  bool next_stretch();

  byte_class start_class_[256];
  unsigned char word_byte_[256];
  // The block scan: white space, delimiters (a table by low half-byte) and
  // the quote and comment characters; off when the delimiters do not fit.
  bool blocks_ok_ = false;
  bool wide_blocks_ok_ = false;
  unsigned char delimiter_by_low_nibble_[16];
  unsigned char comment_ = '#';
  // The quote byte the block scan compares (the comment character when no
  // byte quotes), and the one a quoted string starts and ends with.
  unsigned char quote_scan_ = '"';
  unsigned char quote_ = '"';
  unsigned options_ = 0;
  bool line_rules_ = false;
  bool split_blanks_ = false;
  std::string delimiters_;
  int fd_;
  // The data read and not yet dropped, followed by one newline that stops
  // every scan at the end of the data, and room for block reads past it.
  std::unique_ptr<char[]> buf_;
  size_t capacity_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  // The data before scan_ is cut (or the stretch at hand starts there).
  size_t scan_ = 0;
  token history_[kHistory];
  // Tokens cut so far, and handed out (fewer after pushing back).
  size_t cut_ = 0;
  size_t taken_ = 0;
  // The count of tokens in the line where the scan stands: the number of the
  // last token cut within its line, and whether a line break came after it.
  // The first line counts from 0.
  int line_tokens_ = -1;
  bool line_broken_ = false;
  // Pushing back: how many tokens went back since the last read, and how
  // many could go back at the last push (at most 4, one more with each read
  // since then), with the token count then.
  int unread_run_ = 0;
  int marks_then_ = 0;
  size_t marks_index_ = 0;
  int marks() const {
    return static_cast<int>(std::min<size_t>(4, static_cast<size_t>(marks_then_) + taken_ - marks_index_));
  }
  // The last read found no token.
  bool ended_ = false;
  // The reader skipped to a line end (at skip_pos_) and has read nothing since.
  bool skipped_ = false;
  size_t skip_pos_ = 0;
  // Bytes dropped from the front of the buffer, and the line breaks in them.
  size_t dropped_ = 0;
  size_t dropped_newlines_ = 0;
};

// Data files are read a token at a time by the thousand: a token is taken
// straight from the arrays of the stretch that the scan has at hand.
inline bool StreamLexer::take_ready(ready_token& r) {
  const unsigned i = run_.at;
  if (i == run_.count) return false;
  run_.at = i + 1;
  r = {run_.text + run_.first[i], run_.length[i], run_.code[i]};
  return true;
}

inline int StreamLexer::next_token(const char*& text, size_t& length, int& code) {
  ready_token t;
  if (!take_ready(t) && take_next(t) != 0) return 1;
  text = t.text;
  length = t.length;
  code = t.code;
  return 0;
}

// How data sources made from now on may cut their tokens: by blocks of 64
// bytes in one wide register, by blocks in two registers, or byte by byte.
// Each takes the widest way the processor allows up to this one (the tests
// narrow it to try the others on the same data).
enum class scan_width { bytes, blocks, wide_blocks };
extern scan_width widest_scan_allowed;

// The token reader keeps the text of the last token of a data source that
// goes away.
void forget_stream_source(const StreamLexer* source);

// A number in the current user unit as database units; true on overflow.
bool user_value_to_dbu(double value, int* out);
// The classification of a token text: its code and values.
void classify_token(const char* text, int length, line_item& item);
