// The one token reader of the program.  Command parsers, the do-file runner
// and every reader of parenthesised files pull their input through it from
// the active source (the top of the work-file stack).
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

enum token_code { TOKEN_WORD = 1, TOKEN_INT = 2, TOKEN_REAL = 3 };

// A token longer than this is cut (after a tokenTooLong report).
constexpr int kTokenMax = 1024;
// Buffers handed to read_token hold at least this many characters.
constexpr int kTokenBuffer = kTokenMax + 1;

// read_token flags
constexpr int TOKEN_STRIP_QUOTES = 2;   // remove the source's quote character
constexpr int TOKEN_FILE_NAME = 3;      // remove double quotes

// Syntax options of a line source (set_command_syntax).
enum syntax_option : unsigned {
  SINGLE_STATEMENT = 1,
  SEMICOLON_SEPARATES = 2,
  COMMAND_MODE = 4,
  SPLIT_QUOTED_BLANKS = 8,
  KEEP_QUOTES = 16,
  STRIP_COMMENTS = 32,
  // A word that begins with the comment character, out of quotes, starts a
  // comment to the end of the line (data files; a first-column line still
  // goes to the preprocessor).
  WORD_COMMENTS = 64,
};

// 0 and the next token with its code, or non-zero at the end of input.
inline int read_token(int* code, char* buffer, int flags = 0);
// The same with the whole token, however long (names are never cut).
int read_token_text(int* code, std::string& text, int flags = 0);
// Puts the last token back.
void unread_token();
// 0 when the next token equals keyword (ignoring case); the token stays in buffer.
int expect_keyword(const char* keyword, char* buffer);
// As expect_keyword, comparing the first n characters.
int expect_keyword_n(const char* keyword, char* buffer, int n);
int skip_to_keyword(const char* keyword);
// The tokens up to keyword, joined by one blank.
int read_tokens_until(const char* keyword, std::string& out);
int read_int(int* out, int flags = 0);
int read_real(double* out, int flags = 0);
// A number in the current user unit, in database units; 2 after an overflow.
int read_dimension(int* out, int flags = 0);
int read_real_dimension(int* out, double* real_out, int flags = 0);
int read_nonneg_dimension(int* out, int flags = 0);
// A real in unit index 0..6 of the unit table, in database units.
int read_in_unit(int unit_index, int* out, int flags = 0);
// The rest of the line source's line, newline-terminated (delete[]), or none.
char* read_rest_of_line();
// The next balanced "( ... )" group (delete[]), or none when incomplete.
char* read_paren_group(bool report);
// Finishes the current statement; reports extra tokens with the flag.
int end_command_line(bool report);
// Passes the rest of the current statement: on a command line, where ";"
// separates statements, up to and over its ";", so that the line's later
// statements still run; elsewhere the rest of the line.
void skip_rest_of_line();
// Passes the rest of the line over any ";", for a reader that took the
// line's text whole (a comment runs to the end of its line).
void skip_line_past_statements();
bool next_item_is_paren();
bool source_has_more();
bool statement_mode();
int current_item_count();
const char* current_work_file_name();
void source_position(int* line, const char** name);
// Where the last token read from a line source ends in its line: the column
// of its last character (1 the first), 0 when it came from no line source.
int last_token_column();
int last_unquoted_char(const char* text, char c);
void strip_quote_chars(char* text, char quote);
// Reads up to a "#" token and writes text and a newline to file.
void skip_to_comment_and_write(FILE* file, const char* text);

void set_command_syntax(unsigned options, char quote, char comment, const char* delimiters,
                        const char* const* keywords);
unsigned current_syntax_options();
bool keep_quotes_option();
void set_keep_quotes_option(bool on);
char current_quote_char();
void set_current_quote_char(char q);
// The global quote setting of data files: push installs q, pop restores.
void push_quote_state(char q);
// The quote character or the splitting of quoted blanks of the active
// source changed: what it has not handed out of its line is read under the
// new quoting at once, as a data source reads it.
void quoting_changed_mid_line();
bool pop_quote_state();
extern char global_quote_char;
extern bool global_split_quoted_blanks;

// Reports where the last token error happened; true when it printed.
// Without the flag a line source says nothing once its input is used up or
// its last read found the statement at its end: a command that read all its
// items and then refused is no syntax error.
bool show_token_error_context(bool flag);
// The current line of the active line source, or "".
const char* current_line_text();
// A command whose failure names its cause (a file that cannot be written,
// an object not found) keeps the next failure report from showing the line
// as a syntax error; each command starts with the report on again.
void token_error_context_off();
void token_error_context_on();
// Whether a command's syntax error has been shown, with its closing
// cmdNoExecute, since the last call; clears the mark.
bool take_command_refusal_shown();
int report_unrecognized_token(const char* token, const char* context);
int report_failed_to_get_token(const char* expected, const char* context);
int report_expected_parens(const char* token, const char* context);
int report_unexpected_eof(const char* context);
int expect_keyword_or_report(const char* keyword, char* buffer, const char* context);
int read_token_or_report(int* code, char* buffer, int flags, const char* context);
int read_int_or_report(int* out, const char* context);
int read_real_or_report(double* out, const char* context);
int read_dimension_or_report(int* out, const char* context);
int read_in_unit_or_report(int unit_index, int* out, const char* context);

// Set when a command was found incomplete and already reported.
extern bool incomplete_command_flag;

// ---------------------------------------------------------------------------
// Data files are read a token at a time by the hundred thousand, and nearly
// every read takes a token that the scan of the data has at hand: that read
// is made where it is asked for, without a call.  (Internal to the runtime:
// the active data source keeps the run; with none active it is empty.)

struct ready_token_run {
  unsigned at = 0;  // the next token
  unsigned count = 0;
  const char* text = nullptr;  // the stretch of data the tokens lie in
  // Where each token starts in the stretch, its length and its code, each
  // array starting a line of the cache, so that the reads of a run touch
  // the fewest lines whatever the allocation did.
  alignas(64) unsigned char first[64];
  alignas(64) unsigned char length[64];
  alignas(64) unsigned char code[64];
};
extern ready_token_run* active_token_run;

// The reads that find no token at hand, and those of a long token.
int read_token_not_at_hand(int* code, char* buffer, int flags);
int hand_out_long_token(const char* text, size_t length, int token_code, int* code, char* buffer);
void remove_double_quotes(char* buffer);

inline int read_token(int* code, char* buffer, int flags) {
  ready_token_run& run = *active_token_run;
  const unsigned i = run.at;
  if (i == run.count) return read_token_not_at_hand(code, buffer, flags);
  run.at = i + 1;
  const char* text = run.text + run.first[i];
  const size_t length = run.length[i];
  const int token_code = run.code[i];
  if (length >= 16) {
    const int result = hand_out_long_token(text, length, token_code, code, buffer);
    if (flags == TOKEN_FILE_NAME) remove_double_quotes(buffer);
    return result;
  }
  // Most tokens are short: a fixed copy (the source lets 16 bytes be read).
  std::memcpy(buffer, text, 16);
  buffer[length] = '\0';
  if (code) *code = token_code;
  // A token at hand holds no quote of the source's own, but a file name
  // may hold double quotes where the source has another quote or none.
  if (flags == TOKEN_FILE_NAME) remove_double_quotes(buffer);
  return 0;
}
