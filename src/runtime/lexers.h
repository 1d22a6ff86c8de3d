// The two kinds of input source behind the token reader: a line source for
// command files, command strings and configuration sources, and a data
// source that scans a file descriptor.  Internal to the runtime.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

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
  explicit lexer_source(const char* name) : name_(name ? name : "") {}
  virtual ~lexer_source() = default;
  virtual bool is_stream() const = 0;
  const std::string& name() const { return name_; }

 protected:
  std::string name_;
};

class LineBasedLexer : public lexer_source {
 public:
  LineBasedLexer(const char* name, FILE* file, const char* command_string, const char* delimiters);
  // A command string source that takes the text over instead of copying it.
  LineBasedLexer(const char* name, std::string&& command_string, const char* delimiters);
  ~LineBasedLexer() override;
  bool is_stream() const override { return false; }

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

class StreamLexer : public lexer_source {
 public:
  StreamLexer(const char* name, int fd, const char* delimiters);
  ~StreamLexer() override;
  bool is_stream() const override { return true; }

  // 0 with the token text and code, non-zero at the end of input.
  int next_token(std::string& text, int& code);
  // Back to the start of the last token (at most three times in a row).
  void unread();
  void skip_line();
  int line_count() const { return line_; }
  int token_in_line() const { return token_in_line_; }
  std::string current_line_text() const;
  void set_delimiters(const char* delimiters);

 private:
  bool fill();
  int peek();
  bool delimiter_[256] = {false};
  char comment_ = '#';
  int fd_;
  std::vector<char> buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  int line_ = 1;
  // Starts of the last four tokens, for pushing back.
  struct mark {
    size_t pos;
    int line;
  };
  mark marks_[4];
  int marks_count_ = 0;
  int unread_run_ = 0;
  int token_in_line_ = 0;
  size_t line_start_ = 0;
  // Total bytes dropped from the front of the buffer, so that marks stay valid.
  size_t dropped_ = 0;
};

// A number in the current user unit as database units; true on overflow.
bool user_value_to_dbu(double value, int* out);
// The classification of a token text: its code and values.
void classify_token(const char* text, int length, line_item& item);
