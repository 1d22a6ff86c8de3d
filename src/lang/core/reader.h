// The reader: program text to lists.  One scanner and one grammar read the
// Lisp list syntax, the C-like infix syntax and any mixture of the two on
// one line; every infix construct becomes the ordinary list form, so nothing
// after the reader sees infix.  The input side supplies characters with
// push-back, line continuation, echo and line tracking, closes what the end
// of input leaves open and reports syntax errors with the offending line.
#pragma once

#include "lang/core/il.h"

// Syntax modes: bit 0 makes read-time evaluation use the Scheme evaluator.
enum ilSyntaxMode { IL_SYNTAX_PLAIN = 0, IL_SYNTAX_ILS = 1, IL_SYNTAX_SCM = 3 };

// Line modes of iliRead.
enum ilLineMode { IL_READ_ONE = 0, IL_READ_LINE = 1 };

// A character source for the reader.  get answers the next byte or -1 at
// the end; unget gives back the one look-ahead character left after a
// parse.  name is the file name for reports; is_string makes the location
// text show the line read so far instead of a file name.  iliRead builds
// one over a port's callbacks; native callers may read a source of their
// own without making a port.
struct ilReaderSource {
  int (*get)(void* data) = nullptr;
  void (*unget)(int c, void* data) = nullptr;
  void* data = nullptr;
  const char* name = nullptr;
  bool is_string = false;
  int line = 1;    // the source's line counter, kept by the reader
  int column = 0;
};

// Reads one expression (IL_READ_ONE) or one line of expressions
// (IL_READ_LINE) from the port, or from the value of piport when the port
// is nil.  Answers the expression, the list of the line's expressions, t
// for an empty line and nil at the end of input.  A syntax error is
// reported on the error port and then raised as "lineread/read".
ilValue iliRead(ilValue port, int syntax_mode, int line_mode);
// The same from a character source of the caller's own (an explicit port:
// the end of its input does not pop the input-port stack).
ilValue iliReadFrom(ilReaderSource* source, int syntax_mode, int line_mode);
// A source over a text, named like a string port.  The text must outlive
// the reads.
struct ilStringSource {
  ilReaderSource source;
  const char* text = nullptr;
  size_t pos = 0;
  size_t len = 0;
};
void iliInitStringSource(ilStringSource* s, const char* text, const char* name = "*string*");
// Reads the whole text's first line (or expression) with a fresh string
// source; for the top level's evaluation of strings.
ilValue iliReadString(const char* text, int syntax_mode, int line_mode);

// ---- the input side --------------------------------------------------------
int iliReadChar();
void iliUnreadChar(int c);
void iliPushBackLookahead();
int iliReaderEof();
// Writes the location text of the current input ("at line N of file F ").
void iliInputLocation(char* buffer, size_t size);
// A syntax error (fatal) or a parser warning, with the echoed line.
void iliParseError(bool fatal, const char* message);
void iliReaderStart();
void iliResetLexer();
// The top level clears the bracket counters and the error state before
// every prompt.
void iliResetReaderCounters();

// ---- scanner and parser ----------------------------------------------------
int ilYYLex();
int ilYYParse();
ilValue _iliKeepNLInString(ilValue flag);
void iliLexWarn(const char* message);
// The token text of the last token.
const char* iliTokenText();
// The source line of a list built by the reader (0 when none recorded).
int iliListLine(ilValue list);

// Semantic operations of the parser, usable alone.
// Translates backslash escapes; for_symbol relaxes the string-only checks.
std::string iliStringEscapes(const char* text, bool for_symbol);
ilValue iliTokenSymbol(const char* text);
ilValue iliPrefixedSymbol(int prefix, const char* name);
ilValue iliMakeOperatorForm(ilValue op, ilValue left, ilValue right, int line);
double iliScaledFloat(const char* text);
ilValue iliBinaryValue(const char* digits);

// ---- switches the reader consults -------------------------------------------
// The status switches of sstatus set these.
struct ilReaderSwitches {
  bool merge_mode = true;         // mergemode: a + b + c is (plus a b c)
  bool integer_mode = false;      // integermode: xplus, eq, ...
  bool keep_nl_in_string = false; // keepNLInString
  bool multiline_string = true;   // multilineString
  bool debug_parser = false;      // debugParser: the parser trace
  bool improper_lists = false;    // the improper-list mode of _ilSkimMode
  bool debug_mode = false;        // -ilDebug: the interrupt texts change
};
ilReaderSwitches& iliReaderSwitches();

// Completeness check of _ilCommandComplete: 0 off, 1 while running; at the
// end of input it becomes (errors * 8) + 3, plus 4 inside a string or a
// block comment.  A read restores the state it found, so the state a read
// ended with is answered separately.
void iliSetCompletenessCheck(int state);
int iliCompletenessState();

// Read-time evaluation (#.) and the signal flag belong to the evaluator;
// it registers them here.  Without an evaluator #.a reads as a itself.
using ilReadEvalHook = ilValue (*)(ilValue form, bool scheme);
void iliSetReadEvalHook(ilReadEvalHook hook);
// Answers the pending signal number and clears it (0 when none).
using ilTakeInterruptHook = int (*)();
void iliSetTakeInterruptHook(ilTakeInterruptHook hook);
// The top level's exit for the end of the outermost input.
using ilReaderExitHook = void (*)(int status);
void iliSetReaderExitHook(ilReaderExitHook hook);

// ---- tokens and the state the scanner, parser and input side share -------
enum ilToken {
  T_LEXEOF = 257, T_LEXERROR, T_IDENTIFIER, T_SPECIAL_ID, T_FUNCTION_ID, T_STRING,
  T_UNQUOTED_STRING, T_DECIMAL_INT, T_HEX_INT, T_OCTAL_INT, T_BINARY_INT, T_BAD_INT,
  T_FLOAT_NUM, T_SCALED_INT, T_SCALED_FLOAT, T_PTR_NUM, T_LEFT_PAREN, T_RIGHT_PAREN,
  T_LEFT_BRACKET, T_RIGHT_BRACKET, T_VECTOR_LIT, T_LEFT_BRACE, T_RIGHT_BRACE, T_COMMA,
  T_SPACE, T_QUOTE = 283, T_EOL, T_COLON, T_ATSIGN, T_READ_EVAL, T_ASSIGNMENT, T_PLUS,
  T_MINUS, T_DIVIDE, T_MULTIPLY, T_EXPT, T_INCREMENT, T_DECREMENT, T_BITFIELD, T_MEMBER,
  T_MEMBERPTR, T_DBMEMBERPTR, T_EQ, T_NEQ, T_LT, T_LEQ, T_GT, T_GEQ, T_BNOT, T_BAND,
  T_BNAND, T_BOR, T_BNOR, T_BXOR, T_BXNOR, T_LEFTSHIFT, T_RIGHTSHIFT, T_LNOT, T_LAND,
  T_LOR, T_BACKQUOTE = 319,
};
// The name of a token as the scanner trace shows it.
const char* iliTokenName(int token);

namespace il {
// The reader's built-ins (_iliKeepNLInString).
void register_reader_builtins();
}  // namespace il

namespace il::rd {

inline constexpr int kTokenMax = 8192;
inline constexpr int kStringMax = 8191;

struct ScanState {
  char text[kTokenMax + 1] = {};
  int text_len = 0;
  int prev = '\n';          // the character before the current token
  int line = 1;
  int last_token = 0;
  int paren = 0, brace = 0, paren_brace = 0, bracket = 0;
  int innermost = 0;        // (line * 256) + bracket character
  int inside_string = 0, inside_comment = 0;
  bool in_string = false, in_block_comment = false, in_line_comment = false;
  bool in_expression = false, skip_to_eol = false;
  int backquote_depth = 0;
  bool echo = false;
  bool command_mode = false;
  int token_line = 1;       // the semantic value of the last token
};
ScanState& scan();

// The read in progress: its source and its counts.
struct ReadState {
  ilReaderSource* source = nullptr;
  bool explicit_port = true;
  int errors = 0;
  int warnings = 0;
  int line_mode = 1;
  int syntax_mode = 0;
  ilValue result = 0;
};
ReadState& read_state();

}  // namespace il::rd
