// The tokenizer of the eco command's readers: a stack of open files (the
// include list "(file NAME)"), one token of look-ahead, typed readers, list
// skipping and recording of raw text.  Every syntax error is reported with
// file, line and column and ends the whole run by throwing kEcoFailure.
// The words themselves come from the design reader's token reader, so that
// a file splits into the same words whichever of the two reads it; each
// file is read through it whole when it is opened.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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

// One token of a file as the token reader gave it.
struct EcoToken {
  int kind = 0;
  // The word as the file holds it, quotes and all: what a recording keeps.
  std::string raw;
  // The quote character it was read under (its word is raw without it),
  // and whether blanks ended quoted words there; a file included at this
  // token is read under the same quoting.
  char quote = 0;
  bool spaces_in_quotes = true;
  // Longer than the token limit: refused when it is read.
  bool too_long = false;
  int line = 0;
  // Of its last character.
  int column = 0;
};

struct EcoStream {
  EcoStream* includer = nullptr;
  std::string file_name;
  unsigned char raw_numbers = 0;
  // Raw numbers of a section that gives its resolution (so many of its
  // numbers to the design's unit; no whole number when the section's unit
  // is of the other measuring system) are brought to the scale of the
  // design files' numbers; 0 takes them as they stand.
  double raw_resolution = 0;
  std::vector<EcoToken> tokens;
  size_t next = 0;
  // The current token: its word without quotes, and where it stands.
  std::string token;
  const EcoToken* current = nullptr;
  int token_line = 1;
  int token_column = 0;
};

class EcoTokenizer {
 public:
  EcoTokenizer() = default;
  EcoTokenizer(const EcoTokenizer&) = delete;
  EcoTokenizer& operator=(const EcoTokenizer&) = delete;
  ~EcoTokenizer();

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
  double rawResolution() const { return current_ ? current_->raw_resolution : 0; }
  void setRawResolution(double resolution) {
    if (current_) current_->raw_resolution = resolution;
  }
  const EcoStream* current() const { return current_; }
  const EcoStream* reported() const { return current_ ? current_ : last_finished_.get(); }
  int lastCoord() const { return last_coord_; }

 private:
  // Reads the file through the token reader into a new stream on top.
  void push(const std::string& path, bool raw_numbers, double raw_resolution, char quote, bool spaces_in_quotes);
  // The kind of the stream's next token, which becomes the current one;
  // consumed when `take` is set (a peek leaves it to be read again).
  int lex(EcoStream& s, bool take);
  void finishStream();
  void record(int kind);

  EcoStream* current_ = nullptr;
  std::unique_ptr<EcoStream> last_finished_;
  bool recording_ = false;
  std::string recorded_;
  int last_coord_ = 0;
};

// Skips the rest of the current list: true when its ")" was read, false at
// the end of input.
bool eco_skip_list(EcoTokenizer& t);

// Reports ecoSyntaxError1 at the tokenizer's position and throws kEcoFailure.
[[noreturn]] void eco_syntax_error(EcoTokenizer& t, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
