// The reader's input side: characters with push-back, line continuation,
// echo and line tracking; the end of input, which closes what is still open;
// the reports of syntax errors and parser warnings with the offending line;
// and the one entry iliRead.
#include "lang/core/reader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/lib/loader.h"
#include "lang/lib/ports.h"
#include "runtime/kw.h"

namespace il::rd {

// A function-local static holds the one scanner state, built at the first call. The scanner, the
// input side and nested reads share it, so a reference taken before a nested read sees that read's
// changes until restore puts the saved fields back.
ScanState& scan() {
  static ScanState s;
  return s;
}

// The one record of the read in progress, shared in the same way. Its source is null before the
// first read, which is why the helpers below test it before use.
ReadState& read_state() {
  static ReadState r;
  return r;
}

}  // namespace il::rd

using namespace il;
using namespace il::rd;

namespace {

// Bounds both the push-back stack and the remembered line. Each saved nested read holds a full
// copy of the two arrays.
constexpr int kBufferSize = 8192;

// pushback is a stack: the character pushed last is read first. line_buf collects the raw
// characters of the current line for error reports, and prev_line keeps the line before it without
// its newline.
struct InputState {
  char pushback[kBufferSize];
  int pb_top = 0;
  char line_buf[kBufferSize];
  int cursor = 0;
  std::string prev_line;
  bool after_newline = false;  // the last character read was a newline
};

InputState& input() {
  static InputState s;
  return s;
}

int completeness = 0;
int completeness_after = 0;  // the state the latest read ended with
ilReaderSwitches switches;
ilReadEvalHook read_eval_hook = nullptr;
ilTakeInterruptHook take_interrupt_hook = nullptr;
ilReaderExitHook exit_hook = nullptr;
ilValue last_result = ilNil;
bool last_result_protected = false;

ilValue symbol_value(const char* name) { return ilGetValue(ilIntern(name)); }
void set_symbol_value(const char* name, ilValue v) { ilSetValue(ilIntern(name), v); }

// A port's characters through its get-character operation.
int port_get(void* data) {
  // The port value itself travels in the callback's data pointer, so nothing has to be allocated
  // or freed for it.
  ilValue port = reinterpret_cast<ilValue>(data);
  // A value that is no port, or a port that has been closed meanwhile, reads as the end of input.
  if (!ilIsPort(port) || ilPortOf(port)->open_state == IL_PORT_CLOSED) return -1;
  return ilPortGetc(port);
}
void port_unget(int c, void* data) {
  ilValue port = reinterpret_cast<ilValue>(data);
  if (ilIsPort(port) && ilPortOf(port)->open_state != IL_PORT_CLOSED) ilPortUngetc(c, port);
}

// The current input port (piport), looked up at every character so that
// the end of an included file continues with the file that included it.
int piport_get(void*) { return port_get(reinterpret_cast<void*>(ilPortVariable("piport"))); }
void piport_unget(int c, void*) { port_unget(c, reinterpret_cast<void*>(ilPortVariable("piport"))); }

// The port a read takes its characters from, or nil for a source of the
// caller's own.
ilValue reading_port() {
  // The kind of source is told by comparing its get callback, so a callback that merely wraps
  // port_get would be taken for a source of the caller's own.
  ilReaderSource* source = il::rd::read_state().source;
  if (!source) return ilNil;
  if (source->get == piport_get) return ilPortVariable("piport");
  if (source->get == port_get) return reinterpret_cast<ilValue>(source->data);
  return ilNil;
}

int string_get(void* data) {
  auto* s = static_cast<ilStringSource*>(data);
  if (s->pos >= s->len) return -1;
  // The cast to unsigned keeps a byte such as 0xFF at 255; as a signed char it could be mistaken
  // for the -1 that marks the end.
  return static_cast<unsigned char>(s->text[s->pos++]);
}
void string_unget(int c, void* data) {
  auto* s = static_cast<ilStringSource*>(data);
  // Steps back only over the very character that was read last. At the start of the text, or for
  // another character, nothing happens, because the text itself is not written to.
  if (s->pos > 0 && static_cast<unsigned char>(s->text[s->pos - 1]) == c) --s->pos;
}

void echo_text(const char* text) {
  ilValue port = ilPortVariable("poport");
  if (!ilIsPort(port) || ilPortOf(port)->open_state == IL_PORT_CLOSED) return;
  ilPortPuts(text, port);
  // Output is drained once a newline is in it, so the echo appears line by line and not character
  // by character.
  if (std::strchr(text, '\n')) ilDrainPort(port);
}

void echo_char(int c) {
  if (!scan().echo) return;
  char b[2] = {char(c), 0};
  echo_text(b);
}

void store_echo(int c) {
  InputState& in = input();
  // On a line that fills the buffer, recording starts again at the front. Error reports for such a
  // line show just the part since the last restart, and the index stays within the array.
  if (in.cursor >= kBufferSize - 1) in.cursor = 0;
  in.line_buf[in.cursor++] = char(c);
}

// Moves the scanner's, the source's and the port's line counters together. A step of -1 undoes the
// count when a newline is pushed back, since reading it again adds 1 once more.
void count_line(int step = 1) {
  scan().line += step;
  if (ReadState& r = read_state(); r.source) r.source->line += step;
  ilValue port = reading_port();
  if (ilIsPort(port)) ilPortOf(port)->line = uint16_t(ilPortOf(port)->line + step);
}

// Expects store_echo to have recorded the newline already. With "ab" and a newline stored, cursor
// is 3 and prev_line gets the first 2 characters.
void new_line() {
  InputState& in = input();
  count_line();
  // The newline itself is not part of the remembered line.
  in.prev_line.assign(in.line_buf, in.cursor > 0 ? size_t(in.cursor - 1) : 0);
  in.cursor = 0;
  in.after_newline = true;
  if (ReadState& r = read_state(); r.source) r.source->column = 0;
}

int source_get() {
  ReadState& r = read_state();
  // With no source set, reading behaves as at the end of input.
  if (!r.source || !r.source->get) return -1;
  return r.source->get(r.source->data);
}

void check_interrupt() {
  if (!take_interrupt_hook) return;
  // The hook clears the signal as it answers it, so the number must be used here or it is lost.
  int signal = take_interrupt_hook();
  if (signal == 0) return;
  const char* text = "terminated by signal while reading input";
  // Debug mode gives a text of its own to signal 4 alone. Signals 2 and 8 then keep the general
  // wording that they lose in normal mode.
  if (switches.debug_mode) {
    if (signal == 4) text = "*** ILLEGAL INSTRUCTION *** while reading input";
  } else if (signal == 2) {
    text = "interrupted while reading input";
  } else if (signal == 8) {
    text = "*** FLOATING POINT EXCEPTION *** while reading input";
  }
  iliUserInterrupt("parser", text);
}

std::string location_text() {
  char buffer[512];
  iliInputLocation(buffer, sizeof buffer);
  return buffer;
}

// Walks the control stack from the top down to its base. The nearest errset frame decides, being
// quiet when bit 0 of its mark is clear; a top-level, catching or bottom frame met first means the
// error is shown.
bool quiet_trap() {
  for (iliFrame* f = iliES.ks_top; f >= iliES.ks_base; --f) {
    uint8_t t = f->type;
    if (t == KS_ERRSET) return (f->mark & 1) == 0;
    if (t == KS_TOPLEVEL || t == KS_CATCH_TOP || t == KS_BOTTOM) return false;
  }
  return false;
}

}  // namespace

ilReaderSwitches& iliReaderSwitches() { return switches; }
void iliSetCompletenessCheck(int state) { completeness = state; }
int iliCompletenessState() { return completeness_after; }
void iliSetReadEvalHook(ilReadEvalHook hook) { read_eval_hook = hook; }
void iliSetTakeInterruptHook(ilTakeInterruptHook hook) { take_interrupt_hook = hook; }
void iliSetReaderExitHook(ilReaderExitHook hook) { exit_hook = hook; }

// The parser's read-time evaluation goes through here.
ilValue iliReadTimeEval(ilValue form) {
  // Before the evaluator's start-up registers it, the form stands for itself.
  if (!read_eval_hook) return form;
  return read_eval_hook(form, (read_state().syntax_mode & 1) != 0);
}

// Delivers the next character to the scanner. Pushed-back characters come first; they are neither
// stored nor echoed a second time, but a newline among them is counted again because iliUnreadChar
// took its count back.
int iliReadChar() {
  check_interrupt();
  InputState& in = input();
  if (in.pb_top > 0) {
    int c = static_cast<unsigned char>(in.pushback[--in.pb_top]);
    if (c == '\n') count_line();
    return c;
  }
  for (;;) {
    int c = source_get();
    if (c < 0) {
      // iliReaderEof answers either the end mark 3 or a character that closes something still
      // open, such as '"' or ')'. The scanner receives that character as if it had been typed.
      int r = iliReaderEof();
      if (r == 3) {
        // At a real end the leftovers of the finished input are dropped, so they cannot show up in
        // the next one.
        in.pb_top = 0;
        in.cursor = 0;
        if (scan().echo) echo_text("<EOF>\n");
      } else {
        echo_char(r);
      }
      return r;
    }
    in.after_newline = false;
    store_echo(c);
    if (ReadState& r = read_state(); r.source) ++r.source->column;
    // Carriage returns vanish here, so lines ending in CR LF read like lines ending in LF. They
    // still count towards the column and the remembered line.
    if (c == '\r') continue;
    if (c == '\\') {
      int d;
      // Carriage returns after the backslash are skipped too, so a continuation also works in a
      // file with CR LF line ends.
      do {
        d = source_get();
        if (d >= 0) store_echo(d);
      } while (d == '\r');
      // A backslash before a newline joins two lines: neither character reaches the scanner, but
      // the line is counted. After two backslashes and a newline nothing is joined, as the second
      // backslash is pushed back and returned by itself.
      if (d == '\n') {
        new_line();
        if (scan().echo) echo_text("\\\n");
        continue;
      }
      if (d >= 0) {
        // The other character stays waiting; it was stored for the echo.
        in.pushback[in.pb_top++] = char(d);
      }
      echo_char('\\');
      return '\\';
    }
    if (c == '\n') new_line();
    echo_char(c);
    return c;
  }
}

// Characters come back in reverse order of the calls, so a caller giving back several must start
// with the last one. Negative values are ignored, and a full stack drops the character.
void iliUnreadChar(int c) {
  InputState& in = input();
  if (c < 0) return;
  if (in.pb_top >= kBufferSize) return;
  in.pushback[in.pb_top++] = char(c);
  if (c == '\n') count_line(-1);
}

// Hands the parser's one look-ahead character back to the source itself, so that the next read
// from the same port or text finds it. It must run before restore, which replaces both the
// push-back stack and the source.
void iliPushBackLookahead() {
  InputState& in = input();
  if (in.pb_top == 0) return;
  // The source takes back one character at most. Further ones stay on the stack, which restore
  // then overwrites; hence the warning.
  if (in.pb_top > 1) {
    iliLexWarn("too many lookahead chars being pushed back, may lose input.\n");
    return;
  }
  int c = static_cast<unsigned char>(in.pushback[0]);
  in.pb_top = 0;
  // The end marks were made up by the input side and do not belong in the source.
  if (c == 3 || c == 4) return;
  if (c == '\n') count_line(-1);
  ReadState& r = read_state();
  if (r.source && r.source->unget) r.source->unget(c, r.source->data);
}

// Closes one open thing per call, from the inside out. The scanner consumes the answer, clears the
// matching flag or count, and reaches this function again at its next read, until nothing is open
// and 3 is answered.
int iliReaderEof() {
  ScanState& s = scan();
  ReadState& r = read_state();
  // Taken first, because the code at the bottom may close the current port and switch to another
  // one.
  std::string where = location_text();
  bool jump_to_ports = false;
  if (completeness != 0) {
    // Encodes the outcome once, at the first end of input. Two errors inside an open string give 2
    // * 8 + 3 = 19, and the bit 4 makes it 23. Later calls find another value than 1 and leave it
    // alone.
    if (completeness == 1) {
      completeness = r.errors * 8 + 3;
      if (s.in_string || s.in_block_comment) completeness |= 4;
      if (s.in_line_comment) return '\n';
    }
    jump_to_ports = true;
  }
  if (!jump_to_ports) {
    // The made-up newline ends the comment, and the scanner can then return to whatever the
    // comment stood in.
    if (s.in_line_comment) return '\n';
    if (s.in_string) {
      if (!where.empty())
        ilWarn("reader", "string at line %d was not terminated on EOF, '\"' added\n                    %s",
               s.inside_string / 256, where.c_str());
      else
        ilWarn("reader", "string was not terminated on EOF, '\"' added ");
      return '"';
    }
    if (s.in_block_comment) {
      if (!where.empty())
        ilWarn("reader", "\"/*\" comment at line %d was implicitly terminated by EOF\n                    %s",
               s.inside_comment / 256, where.c_str());
      else
        ilWarn("reader", "\"/*\" comment was implicitly terminated by EOF");
      return 3;
    }
    if (s.in_expression) {
      ilWarn("reader", "expression was improperly terminated by EOF %s", where.c_str());
      // Cleared here so that one unfinished operator gives one warning and the next call goes on
      // to the later checks.
      s.in_expression = false;
      return 3;
    }
    // After a syntax error the rest of the input is being discarded, so no closing brackets are
    // supplied and no warnings added.
    if (r.errors > 0 || s.skip_to_eol) return 3;
    if (s.innermost != 0 && (s.paren >= 1 || s.brace >= 1 || s.bracket >= 1 || s.paren_brace >= 1)) {
      int ch = s.innermost & 0xff;
      int line = s.innermost / 256;
      const char* close = ch == '(' ? ")" : ch == '[' ? "]" : "}";
      const char* few = ch == '(' ? "parentheses" : ch == '[' ? "brackets" : "braces";
      if (!where.empty())
        ilWarn("reader", "a '%c' at line %d was still unclosed on EOF, '%s' added\n                    %s", ch, line,
               close, where.c_str());
      else
        ilWarn("reader", "too few right %s, '%s' added at EOF", few, close);
      return close[0];
    }
    // Stand-in until the catching top level (nothing pushes its frames
    // yet): a buffered interactive port holding the catch text unwinds to
    // the catching top level.
  }
  // Reads from an explicit port stop here, without touching piport or its list.
  if (r.explicit_port) return 3;
  ilValue list = symbol_value("piportlist");
  // An empty or unbound list means that no including file waits. If the exit hook returns, or none
  // is registered, the process ends here.
  if (ilIsNil(list) || list == ilSymUnbound()) {
    // The input of the whole program has ended.
    if (exit_hook) exit_hook(0);
    std::exit(0);
  }
  // Pops one included file: its port is closed and the port that included it becomes piport. The
  // answer is still 3, so the current read ends at the file boundary and the next one continues
  // with the outer file.
  if (ilIsListWord(list)) {
    ilValue port = ilPortVariable("piport");
    if (ilIsPort(port)) ilClosePort(port);
    set_symbol_value("piport", ilCar(list));
    set_symbol_value("piportlist", ilCdr(list));
  }
  return 3;
}

// Leaves an empty string when there is no source, no name or no line number; callers test for that
// to choose their wording. size must be at least 1, since the first byte is written at once.
void iliInputLocation(char* buffer, size_t size) {
  buffer[0] = 0;
  ReadState& r = read_state();
  if (!r.source) return;
  const char* name = r.source->name;
  int line = r.source->line;
  bool is_string = r.source->is_string;
  // For a port, its own record replaces the source's name and line. With piport this may be
  // another port than the one the read began with.
  if (ilValue port = reading_port(); ilIsPort(port)) {
    name = ilPortOf(port)->name;
    line = ilPortOf(port)->line;
    is_string = ilPortOf(port)->string_source != 0;
  }
  if (!name || !name[0] || line == 0) return;
  if (!is_string) {
    std::snprintf(buffer, size, "at line %d of file %s ", line, name);
    return;
  }
  InputState& in = input();
  if (in.cursor == 0) return;
  std::string text = "at line " + std::to_string(line) + " of string \"";
  if (line > 1 || in.cursor > 25) text += "...";
  // Shows at most the last 25 characters read. With 30 on the line, copying starts at index 5 and
  // "..." stands for the part left out.
  int from = in.cursor > 25 ? in.cursor - 25 : 0;
  text.append(in.line_buf + from, size_t(in.cursor - from));
  text += "\"";
  std::snprintf(buffer, size, "%s", text.c_str());
}

void iliLexWarn(const char* message) {
  // Silent while the rest of a faulty line is being skipped; the syntax error already covers it.
  if (scan().skip_to_eol) return;
  ilWarn("reader", "%s %s", message, location_text().c_str());
}

void iliReaderStart() {
  ScanState& s = scan();
  ilValue echo = symbol_value("_echo");
  // Looked up afresh for every read. The unbound marker is tested separately, so an unset _echo
  // leaves the echo off.
  s.echo = ilIsTrue(echo) && echo != ilSymUnbound();
  input().pb_top = 0;
  s.inside_string = 0;
}

// Forgets pushed-back characters and remembered lines, for when the input they came from no longer
// matters.
void iliResetLexer() {
  input().pb_top = 0;
  input().cursor = 0;
  input().prev_line.clear();
}

void iliResetReaderCounters() {
  ScanState& s = scan();
  s.paren = s.brace = s.paren_brace = s.bracket = 0;
  s.innermost = 0;
  s.backquote_depth = 0;
  s.skip_to_eol = false;
  s.in_expression = false;
  s.command_mode = false;
  // Makes the next character count as the start of a line, which the scanner requires before it
  // accepts "#!" or a '#' command.
  s.prev = '\n';
  read_state().errors = 0;
}

// Discards the tokens of the rest of the line after a syntax error.
void iliSkipToEndOfLine();

// Reports an error or warning under the offending line. A fatal one also raises the error count,
// and read_with turns that count into the error its caller sees.
void iliParseError(bool fatal, const char* message) {
  ScanState& s = scan();
  ReadState& r = read_state();
  InputState& in = input();
  if (completeness != 0) {
    if (!fatal) return;
    // Counted before reading on, because iliReaderEof builds the completeness state from this
    // count when the loop reaches the end. A first error thus gives 1 * 8 + 3 = 11.
    ++r.errors;
    int c;
    do c = iliReadChar();
    while (c != 3 && c != 4);
    s.innermost = 0;
    return;
  }
  int line = r.source ? r.source->line : s.line;
  std::string text(in.line_buf, size_t(in.cursor));
  // If the newline has been read and not pushed back, the counters already name the next line. The
  // error belongs to the line just finished, so number and text both step back.
  if (in.after_newline && in.pb_top == 0) {
    --line;
    text = in.prev_line;
  }
  // The caret goes right after the last character read. For the text "(a b" that is column 4,
  // printed as four blanks and then '^'.
  int column = int(text.size());
  if (fatal) {
    s.innermost = 0;
    // The line number and text were copied above because skipping the rest of the line reads on
    // and overwrites the buffer.
    iliSkipToEndOfLine();
  }
  // Inside a quiet errset nothing is printed, but the error still counts, so the read fails all
  // the same.
  if (fatal && quiet_trap()) {
    r.result = ilNil;
    ++r.errors;
    if (switches.debug_parser) ilPrintOut("* Value of rule: nil\n");
    return;
  }
  ilValue out = ilPortVariable("poport");
  // Output already written is drained before the report, which keeps the two in order on a shared
  // terminal.
  if (ilIsPort(out) && ilPortOf(out)->open_state != IL_PORT_CLOSED && ilPortOf(out)->direction == IL_PORT_OUT)
    ilDrainPort(out);
  std::string report = "\n" + text + "\n";
  // Tabs are repeated as tabs, so the caret lines up whatever the tab width.
  for (char c : text) report += c == '\t' ? '\t' : ' ';
  report += "^\n";
  const char* name = r.source && r.source->name ? r.source->name : "";
  if (ilValue port = reading_port(); ilIsPort(port)) name = ilPortOf(port)->name ? ilPortOf(port)->name : "";
  char head[600];
  if (fatal) {
    ++r.errors;
    std::snprintf(head, sizeof head, "SYNTAX ERROR found at line %d column %d of file %s\n", line, column, name);
    r.result = ilSymT();
  } else {
    ++r.warnings;
    std::snprintf(head, sizeof head, "PARSER WARNING at line %d column %d of file %s\n", line, column, name);
  }
  ilValue err = ilPortVariable("errport");
  if (ilIsPort(err) && ilPortOf(err)->open_state != IL_PORT_CLOSED && ilPortOf(err)->direction == IL_PORT_OUT) {
    ilPortPuts(report.c_str(), err);
    ilPortPuts(head, err);
    ilDrainPort(err);
  } else {
    ilPrintErr("%s%s", report.c_str(), head);
  }
  if (!fatal) {
    // The message goes in as an argument and not as the format, so a '%' in it is printed as it
    // is.
    ilWarn("Parser", "%s", message);
    kwFlushWarning();
  }
  if (std::strcmp(message, "yacc stack overflow") == 0)
    ilError("parser", "YACC Parser Stack Overflow - list contains too many elements");
}

// The source's data points back at s itself, so the structure must stay where it is: a copy would
// still read and advance the original.
void iliInitStringSource(ilStringSource* s, const char* text, const char* name) {
  s->text = text;
  s->pos = 0;
  s->len = std::strlen(text);
  s->source.get = string_get;
  s->source.unget = string_unget;
  s->source.data = s;
  s->source.name = name;
  s->source.is_string = true;
  s->source.line = 1;
  s->source.column = 0;
}

namespace {

// What a read saves on entry and restores on exit, so that reads nest.
struct SavedReader {
  int scan_line, prev;
  int last_token, completeness, errors, warnings, line_mode, syntax_mode;
  bool in_string, in_block_comment, explicit_port;
  ilReaderSource* source;
  ilValue result;
  ilValue inside_parser;
  // Kept on the heap, as the two buffers alone take 16 KB and every nested read needs its own
  // copy.
  std::unique_ptr<InputState> input;
};

// Must list the same fields as restore. The bracket counts are not among them; iliReadString looks
// after those for a text of its own.
void save(SavedReader& sv) {
  ScanState& s = scan();
  ReadState& r = read_state();
  sv.scan_line = s.line;
  sv.prev = s.prev;
  sv.last_token = s.last_token;
  sv.completeness = completeness;
  sv.errors = r.errors;
  sv.warnings = r.warnings;
  sv.line_mode = r.line_mode;
  sv.syntax_mode = r.syntax_mode;
  sv.in_string = s.in_string;
  sv.in_block_comment = s.in_block_comment;
  sv.explicit_port = r.explicit_port;
  sv.source = r.source;
  sv.result = r.result;
  sv.inside_parser = symbol_value("_insideilparser");
  sv.input = std::make_unique<InputState>(input());
}

void restore(SavedReader& sv) {
  ScanState& s = scan();
  ReadState& r = read_state();
  s.line = sv.scan_line;
  s.prev = sv.prev;
  s.last_token = sv.last_token;
  completeness = sv.completeness;
  r.errors = sv.errors;
  r.warnings = sv.warnings;
  r.line_mode = sv.line_mode;
  r.syntax_mode = sv.syntax_mode;
  s.in_string = sv.in_string;
  s.in_block_comment = sv.in_block_comment;
  r.explicit_port = sv.explicit_port;
  r.source = sv.source;
  r.result = sv.result;
  set_symbol_value("_insideilparser", sv.inside_parser);
  input() = *sv.input;
}

// Runs one parse with a clean reader state and puts the outer read's state back on both ways out,
// by return and by exception.
ilValue read_with(ilReaderSource* source, bool explicit_port, int syntax_mode, int line_mode) {
  if (!last_result_protected) {
    IL_PROTECT(last_result);
    last_result_protected = true;
  }
  SavedReader saved;
  save(saved);
  ScanState& s = scan();
  ReadState& r = read_state();
  s.in_string = false;
  s.in_block_comment = false;
  set_symbol_value("_insideilparser", ilSymT());
  r.source = source;
  r.explicit_port = explicit_port;
  r.line_mode = line_mode;
  r.syntax_mode = syntax_mode;
  r.result = ilNil;
  // The scanner takes up the source's line number, so the lines it records for tokens and brackets
  // match the file when a port is read in several steps.
  s.line = source->line;
  iliReaderStart();
  iliResetLexer();
  r.errors = 0;
  r.warnings = 0;
  s.last_token = 0;
  s.skip_to_eol = false;
  int errors = 0;
  ilValue result = ilNil;
  try {
    ilYYParse();
    iliPushBackLookahead();
    // Copied out before restore, which puts the outer read's error count, result and completeness
    // state back over them.
    errors = r.errors;
    result = r.result;
    completeness_after = completeness;
  } catch (...) {
    completeness_after = completeness;
    restore(saved);
    // Brackets left open by the broken parse would otherwise count as open in the next read.
    iliResetReaderCounters();
    throw;
  }
  restore(saved);
  // Raised only after the restore, so whoever catches the error finds the reader ready for use.
  if (errors > 0) {
    iliResetReaderCounters();
    ilValue closing = symbol_value("_closePortOnError");
    // Applies just to a port passed in by the caller. piport and sources of the caller's own are
    // left open.
    if (explicit_port && source->get == port_get && ilIsTrue(closing) && closing != ilSymUnbound()) {
      ilClosePort(reinterpret_cast<ilValue>(source->data));
      iliResetLexer();
    }
    ilError("lineread/read", "syntax error encountered in input");
  }
  // Keeps the latest result in the variable registered with IL_PROTECT, since r.result has gone
  // back to the outer read's value.
  last_result = result;
  return result;
}

}  // namespace

ilValue iliReadFrom(ilReaderSource* source, int syntax_mode, int line_mode) {
  return read_with(source, true, syntax_mode, line_mode);
}

// Any value that is not a port, nil included, selects piport. The source lives on this stack
// frame, which is enough because read_with puts the previous source back before it returns or
// throws.
ilValue iliRead(ilValue port, int syntax_mode, int line_mode) {
  ilReaderSource source;
  bool explicit_port = ilIsPort(port);
  ilValue reading = explicit_port ? port : ilPortVariable("piport");
  if (!ilIsPort(reading)) ilErrorWithValue("read", "input port expected", reading);
  ilPortCell* p = ilPortOf(reading);
  if (explicit_port) {
    source.get = port_get;
    source.unget = port_unget;
    source.data = reinterpret_cast<void*>(port);
  } else {
    source.get = piport_get;
    source.unget = piport_unget;
  }
  source.name = p->name;
  source.is_string = p->string_source != 0;
  // Starts at the port's present line, so a second read from the same file goes on numbering where
  // the first one stopped.
  source.line = p->line;
  // An enciphered file is deciphered by its port's own character reader
  // once the header is read; piport's file was checked when it was loaded.
  if (explicit_port) iliCheckPassword("read", port, p->name ? p->name : "");
  return read_with(&source, explicit_port, syntax_mode, line_mode);
}

ilValue iliReadString(const char* text, int syntax_mode, int line_mode) {
  // A text of its own starts with nothing open; whatever read is under way
  // (a read-time evaluation reading a string) gets its brackets back.
  auto outer = std::make_unique<ScanState>(scan());
  iliResetReaderCounters();
  int errors = read_state().errors;
  // Puts back the bracket state but not the whole saved copy. It is shared by the return path and
  // the exception path, so both leave the outer read with the same brackets.
  auto put_back = [&] {
    ScanState& s = scan();
    s.paren = outer->paren;
    s.brace = outer->brace;
    s.paren_brace = outer->paren_brace;
    s.bracket = outer->bracket;
    s.innermost = outer->innermost;
    s.backquote_depth = outer->backquote_depth;
    s.command_mode = outer->command_mode;
    s.skip_to_eol = outer->skip_to_eol;
    s.in_expression = outer->in_expression;
    read_state().errors = errors;
  };
  ilStringSource source;
  iliInitStringSource(&source, text);
  try {
    ilValue v = iliReadFrom(&source.source, syntax_mode, line_mode);
    put_back();
    return v;
  } catch (...) {
    put_back();
    throw;
  }
}

// Answers the previous setting, which lets a caller switch the flag for a while and then restore
// it.
ilValue _iliKeepNLInString(ilValue flag) {
  bool before = switches.keep_nl_in_string;
  switches.keep_nl_in_string = ilIsTrue(flag);
  return before ? ilSymT() : ilNil;
}

namespace {

ilValue bi_keep_nl_in_string(int, ilValue* a) { return _iliKeepNLInString(a[0]); }

// ilAddFuncArray gets no length, so the row with the null name has to stay last.
const ilBuiltinRow kReaderRows[] = {
    {"_iliKeepNLInString", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_keep_nl_in_string, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void il::register_reader_builtins() { ilAddFuncArray(kReaderRows); }
