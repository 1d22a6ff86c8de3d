// The tokenizer of the eco command's readers: a stack of open files (the
// include list "(file NAME)"), one token of look-ahead, typed readers, list
// skipping and recording of raw text.  Every syntax error is reported with
// file, line and column and ends the whole run by throwing kEcoFailure.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

enum : int {
  ECO_TOKEN_EOF = -1,
  ECO_TOKEN_OPEN = 256,
  ECO_TOKEN_CLOSE = 257,
  ECO_TOKEN_WORD = 258,
};

// The integer thrown to end an eco run; the command catches it.
constexpr int kEcoFailure = -1;

// Coordinates of a file read without the raw-numbers flag are multiplied by it.
constexpr int eco_scale = 1000;

struct EcoStream {
  EcoStream* includer = nullptr;
  std::string file_name;
  unsigned char raw_numbers = 0;
  // Raw numbers of a section that gives its resolution (N database units
  // to the design's unit) are brought to the scale of the design files'
  // numbers; 0 takes them as they stand.
  int raw_resolution = 0;
  int line = 1;
  int column = 0;
  bool has_lookahead = false;
  int lookahead_kind = ECO_TOKEN_EOF;
  long lookahead_offset = 0;
  std::string lookahead_text;
  int token_line = 1;
  int token_column = 0;
  FILE* file = nullptr;
  char token[1024] = {};
  long token_offset = 0;
  // The word as the file holds it, quotes and all (the token holds it
  // without them); what a recording keeps.
  std::string raw;
  std::string lookahead_raw;
  // Names are quoted with this character; a (string_quote C) list sets it,
  // and the one character after that keyword is a word of its own.
  char quote = '"';
  bool quote_char_next = false;
};

class EcoTokenizer {
 public:
  EcoTokenizer() = default;
  EcoTokenizer(const EcoTokenizer&) = delete;
  EcoTokenizer& operator=(const EcoTokenizer&) = delete;
  // Closes every open file; a failing close is reported (and throws).
  ~EcoTokenizer() noexcept(false);

  void openFile(const char* path, bool raw_numbers);
  int nextToken();
  int peekToken();
  void expect(const char* text);
  int readKeyword();
  int readInt();
  double readReal();
  int readCoord();
  void includeFile();
  void startRecording(const char* prefix);
  // The recorded text; empty (and false) when nothing was recorded.
  bool stopRecording(std::string& text);

  // The text of the current token.
  const char* token() const;
  // Whether the current file's coordinates are taken as they stand.
  bool rawNumbers() const { return current_ && current_->raw_numbers; }
  void setRawNumbers(bool raw) {
    if (current_) current_->raw_numbers = raw ? 1 : 0;
  }
  int rawResolution() const { return current_ ? current_->raw_resolution : 0; }
  void setRawResolution(int resolution) {
    if (current_) current_->raw_resolution = resolution;
  }
  const EcoStream* current() const { return current_; }
  const EcoStream* reported() const { return current_ ? current_ : last_finished_.get(); }
  int lastCoord() const { return last_coord_; }

 private:
  int lex(EcoStream& s);
  void finishStream();
  void record(int kind);

  EcoStream* current_ = nullptr;
  std::unique_ptr<EcoStream> last_finished_;
  bool recording_ = false;
  std::string recorded_;
  int last_coord_ = 0;
  bool ended_ = false;
};

// Skips the rest of the current list: true when its ")" was read, false at
// the end of input.
bool eco_skip_list(EcoTokenizer& t);

// Reports ecoSyntaxError1 at the tokenizer's position and throws kEcoFailure.
[[noreturn]] void eco_syntax_error(EcoTokenizer& t, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
