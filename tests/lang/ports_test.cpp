// Ports, the printer and formatted output and input, through the registered
// built-ins called with evaluated arguments and the native entry points.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/core/il.h"
#include "lang/core/vcode.h"
#include "lang/lib/format.h"
#include "lang/lib/ports.h"
#include "lang/lib/printer.h"
#include "runtime/kw.h"
#include "lang_test_support.h"
#include "support/temp_folder.h"

namespace {

// Fixture shared by the tests here. The interpreter is initialised once for the suite, so symbol
// values, printer switches and the search path outlive a test; a test that changes one has to put
// it back itself. The folder, by contrast, is made before each test and removed after it.
class lang_ports : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ilInitLisp(); }
  void SetUp() override { dir = make_temp_folder("ports").string(); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
  std::string path(const char* leaf) const { return dir + "/" + leaf; }
};

// A small reader for fixtures: lists, dotted pairs, strings, integers,
// floats, nil and symbols.
ilValue read_form(const char*& p);

// The cast to unsigned char is needed because isspace is undefined for negative values, which a
// plain char holds for bytes above 127. Stops at the terminating zero, so callers may test *p
// afterwards.
void skip_blanks(const char*& p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
}

// Reads the rest of a list whose opening parenthesis read_form has already consumed. The two
// functions call each other for nested lists, both advancing the same pointer, so on return p
// stands just past the closing parenthesis.
ilValue read_list(const char*& p) {
  // Items are consed on the front, so they gather in reverse and are turned round once at the end.
  // The tail stays nil for a proper list.
  ilValue items = ilNil;
  ilValue tail = ilNil;
  for (;;) {
    skip_blanks(p);
    // The end of the text closes the list as a parenthesis would, so an unbalanced fixture yields
    // a shorter list and not an error. The pointer must not move past the terminating zero.
    if (*p == ')' || *p == 0) {
      if (*p) ++p;
      return ilReverse(items) == ilNil ? ilNil : ilNconc2(ilReverse(items), tail);
    }
    // A dot counts as the pair dot when a blank follows, so a token such as ".5" still reaches
    // read_form. Looking at p[1] is within the text because *p is not the terminator. For "(1 (2
    // \"s\") . 3)" the tail becomes 3 and the next round finds the closing parenthesis.
    if (*p == '.' && std::isspace(static_cast<unsigned char>(p[1]))) {
      ++p;
      tail = read_form(p);
      continue;
    }
    items = ilCons(read_form(p), items);
  }
}

// Reads one form and leaves p after it. Text that is empty or starts with a closing parenthesis
// gives an empty token, which becomes the symbol with the empty name without moving p.
ilValue read_form(const char*& p) {
  skip_blanks(p);
  if (*p == '(') {
    ++p;
    return read_list(p);
  }
  if (*p == '"') {
    std::string s;
    // There are no escapes inside strings: a backslash is kept as it stands and the next double
    // quote ends the string. Fixtures that need a quote or control character in a string build it
    // with S instead.
    for (++p; *p && *p != '"'; ++p) s += *p;
    if (*p) ++p;
    return ilMakeString(s.c_str());
  }
  std::string tok;
  while (*p && !std::isspace(static_cast<unsigned char>(*p)) && *p != '(' && *p != ')') tok += *p++;
  // The order of the tries decides the kind: nil first, then integer, then float, and a symbol
  // when nothing else fits. A number counts only if the conversion used the whole token, so "2.5"
  // fails as an integer at the dot and passes as a float, while "7abc" fails both and is interned.
  if (tok == "nil") return ilNil;
  char* end = nullptr;
  long long n = std::strtoll(tok.c_str(), &end, 10);
  // The empty token is excluded because the conversion ends at once on the terminator and would
  // otherwise read as 0.
  if (!tok.empty() && *end == 0) return ilMakeInt(n);
  // strtod also accepts words such as "inf" and "nan", so a fixture cannot have symbols with those
  // names.
  double d = std::strtod(tok.c_str(), &end);
  if (!tok.empty() && *end == 0) return ilMakeFloat(d);
  return ilIntern(tok.c_str());
}

// Takes the first form of the text; anything after it is ignored.
ilValue R(const char* text) {
  const char* p = text;
  return read_form(p);
}

ilValue S(const char* text) { return ilMakeString(text); }

// Calls a built-in with values that are already evaluated, so a symbol passed here arrives as the
// symbol. Use outcome_of when the call is expected to raise an error, since nothing is caught
// here.
ilValue call(const char* fn, std::initializer_list<ilValue> args) {
  // The copy is needed for a pointer to elements that are not const, which an initializer list
  // cannot give.
  std::vector<ilValue> v(args);
  return ilCallBuiltin(ilIntern(fn), int(v.size()), v.data());
}

std::string show(ilValue v) { return ilPrintToString(v); }

using lang_test::last_error;

// The result printed, or "error: " and the message.
std::string outcome(const std::function<ilValue()>& fn) {
  ilValue result;
  // On success ilErrSet leaves the value wrapped in a list, hence the ilCar. Results are in
  // printed notation, so a string comes back with its quotes and a plain nil as "nil".
  if (ilErrSet(fn, false, &result)) return show(ilCar(result));
  return "error: " + last_error();
}

std::string outcome_of(const char* fn, std::initializer_list<ilValue> args) {
  std::vector<ilValue> v(args);
  // Capturing by reference is fine because outcome runs the function before it returns, while v is
  // still alive.
  return outcome([&] { return ilCallBuiltin(ilIntern(fn), int(v.size()), v.data()); });
}

// Binary mode keeps carriage returns, which the port tests compare. A file that cannot be opened
// gives an empty string, just as an empty file does.
std::string file_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& name, const std::string& text) {
  // The stream is closed, and so flushed, by its destructor on return; a test can open the file
  // right after the call.
  std::ofstream out(name, std::ios::binary);
  out << text;
}

// What fn writes to a temporary-file port.
std::string captured(const std::function<void(ilValue)>& fn) {
  // The port has no file until something is written to it, which is why a nil name below means
  // that fn wrote nothing.
  ilValue port = ilMakeStringPort();
  fn(port);
  ilValue name = call("get_filename", {port});
  // Closing comes before reading so that text still held by the stream reaches the file. Close
  // leaves the file in place, and it is removed here by hand.
  call("close", {port});
  if (name == ilNil) return "";
  std::string text = file_text(ilGetString(name));
  ::unlink(ilGetString(name));
  return text;
}

// Goes through the print built-in, so printlevel, printlength and the printer switches apply,
// unlike show, which uses ilPrintToString.
std::string printed(ilValue v) {
  return captured([&](ilValue port) { call("print", {v, port}); });
}

// ---- ports ------------------------------------------------------------------------

TEST_F(lang_ports, TheDigestPortGivesTheDigestOfWhatWasWritten) {
  struct Case {
    const char* text;
    const char* digest;
  };
  // The digests are known MD5 values. The 80 digits exceed MD5's block of 64 bytes, so that case
  // also checks the step from one block to the next.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // One port serves every case, so each digest after the first also shows that taking a result
  // cleared the state before it.
  ilValue port = call("_ilMakeMD5Port", {});
  EXPECT_EQ(ilGetString(call("get_filename", {port})), std::string("*MD5*"));
  for (const Case& c : cases) {
    call("fprintf", {port, S("%s"), S(c.text)});
    EXPECT_EQ(ilGetString(call("_ilGetMD5Result", {port})), std::string(c.digest)) << c.text;
  }
  // The digest starts over after a result.
  EXPECT_EQ(ilGetString(call("_ilGetMD5Result", {port})), std::string(cases[0].digest));
  // Character by character and in pieces longer than a block give the same.
  std::string million(100000, 'a');
  ilPortPuts(million.c_str(), port);
  std::string by_piece = ilGetString(call("_ilGetMD5Result", {port}));
  for (char c : million) ilPortPutc(c, port);
  EXPECT_EQ(ilGetString(call("_ilGetMD5Result", {port})), by_piece);
  // The comparison above would pass if both ways were wrong alike; the fixed digest rules that
  // out.
  EXPECT_EQ(by_piece, "1af6d6f2f682f76f80e606aeaaee1680");
}

TEST_F(lang_ports, FilesAreWrittenReadAndClosed) {
  std::string name = path("out.txt");
  ilValue out = call("outfile", {S(name.c_str())});
  // An assertion and not an expectation, since the calls below cannot go on without a port.
  ASSERT_NE(out, ilNil);
  EXPECT_EQ(show(call("outportp", {out})), "t");
  EXPECT_EQ(show(call("inportp", {out})), "nil");
  call("fprintf", {out, S("first %d\n"), ilMakeInt(1)});
  call("fprintf", {out, S("second\r\nthird")});
  EXPECT_EQ(show(call("close", {out})), "t");
  EXPECT_EQ(show(call("openportp", {out})), "nil");
  EXPECT_EQ(file_text(name), "first 1\nsecond\r\nthird");

  // Appending keeps what is there.
  ilValue more = call("outfile", {S(name.c_str()), S("a")});
  call("fprintf", {more, S("!")});
  call("close", {more});
  EXPECT_EQ(file_text(name), "first 1\nsecond\r\nthird!");

  ilValue in = call("infile", {S(name.c_str())});
  ASSERT_NE(in, ilNil);
  EXPECT_EQ(show(call("inportp", {in})), "t");
  // peekc leaves its character in place, so the getc after it gives the same one, and the line
  // read next starts at the second character.
  EXPECT_EQ(show(call("peekc", {in})), "f");
  EXPECT_EQ(show(call("getc", {in})), "f");
  EXPECT_EQ(show(call("_gets", {in})), "\"irst 1\\n\"");
  EXPECT_EQ(show(call("_gets", {in})), "\"second\\n\"");  // the carriage return goes
  // The last line has no newline in the file and none is added. After it _gets and getc both
  // answer nil for the end of the file.
  EXPECT_EQ(show(call("_gets", {in})), "\"third!\"");
  EXPECT_EQ(show(call("_gets", {in})), "nil");
  EXPECT_EQ(show(call("getc", {in})), "nil");
  EXPECT_EQ(ilGetString(call("get_filename", {in})), name);
  call("close", {in});
  // A missing file is answered with nil and raises no error.
  EXPECT_EQ(call("infile", {S(path("missing").c_str())}), ilNil);
}

TEST_F(lang_ports, ChecksRefuseTheWrongPort) {
  std::string name = path("f.txt");
  write_file(name, "x");
  ilValue in = call("infile", {S(name.c_str())});
  ilValue out = call("outfile", {S(path("g.txt").c_str())});
  // Two ports are closed at once, one for each direction, because a closed port and a port of the
  // wrong direction have different messages and both must be seen.
  ilValue closed = call("outfile", {S(path("h.txt").c_str())});
  call("close", {closed});
  ilValue closed_in = call("infile", {S(name.c_str())});
  call("close", {closed_in});
  ilValue stdout_port = ilGetValue(ilIntern("stdout"));
  // Builds the printed notation of a port, which the messages carry as their offending value.
  auto port_text = [](const std::string& n) { return "port:\"" + n + "\""; };
  EXPECT_EQ(outcome_of("fprintf", {in, S("x")}),
            "error: *Error* printf/fprintf: cannot send output to an input port - " + port_text(name));
  EXPECT_EQ(outcome_of("fprintf", {closed, S("x")}),
            "error: *Error* printf/fprintf: cannot send output to a closed port - " +
                port_text(path("h.txt")));
  EXPECT_EQ(outcome_of("print", {ilMakeInt(1), closed}),
            "error: *Error* print/println: cannot send output to a closed port - " +
                port_text(path("h.txt")));
  EXPECT_EQ(outcome_of("getc", {out}),
            "error: *Error* getc: argument #1 must be an input port - " + port_text(path("g.txt")));
  EXPECT_EQ(outcome_of("getc", {closed_in}),
            "error: *Error* getc: cannot read input from a closed port - " + port_text(name));
  EXPECT_EQ(outcome_of("_gets", {closed_in}),
            "error: *Error* gets: argument #2 is a closed port\n - " + port_text(name));
  EXPECT_EQ(outcome_of("_fscanf", {out, S("%d"), R("(v)")}),
            "error: *Error* fscanf: cannot read input from an output port - " + port_text(path("g.txt")));
  EXPECT_EQ(outcome_of("close", {ilMakeInt(3)}), "error: *Error* close: arg is not a port - 3");
  // The standard ports stay open; another port on a standard stream may not
  // close it.
  EXPECT_EQ(outcome_of("close", {stdout_port}), "t");
  // Closing the standard port answered t above, yet it is still open, so later tests can go on
  // writing to it.
  EXPECT_EQ(outcome_of("openportp", {stdout_port}), "t");
  // A second port on the same stream is not the registered standard port, and for it close raises
  // an error where the standard one was quietly left open.
  ilValue on_stdout = ilMakePort(stdout, IL_PORT_OUT, 0, 0, "mine", 1);
  EXPECT_EQ(outcome_of("close", {on_stdout}),
            "error: *Error* close: user is not allowed to close the stdin/stdout/stderr ports - "
            "port:\"mine\"");
  EXPECT_EQ(outcome_of("outfile", {S(path("r.txt").c_str()), S("r")}),
            "error: *Error* outfile: illegal output mode - \"r\"");
  // Closing twice changes nothing.
  EXPECT_EQ(outcome_of("close", {closed}), "t");
  EXPECT_EQ(outcome_of("drain", {}), "t");
  // A string is accepted in place of a port and handed back as it is.
  EXPECT_EQ(outcome_of("get_filename", {S("plain")}), "\"plain\"");
  EXPECT_EQ(outcome_of("get_filename", {ilMakeInt(1)}),
            "error: *Error* get_filename: value of S_arg must be a port - 1");
  call("close", {in});
  call("close", {out});
}

TEST_F(lang_ports, AVariableThatLostItsPortIsReset) {
  ilValue closed = call("outfile", {S(path("c.txt").c_str())});
  call("close", {closed});
  const std::string closed_text = "port:\"" + path("c.txt") + "\"";
  struct Case {
    const char* variable;
    ilValue value;
    const char* standard;
    std::string message;
  };
  // The cases cover both reasons for a reset: a port that was closed, and a value that is no port
  // at all, be it an integer or nil. The wording of the message differs between them.
  const Case cases[] = {
      {"poport", closed, "stdout",
       "*Error* I/O: port has already been closed, poport reset to stdout - " + closed_text},
      {"piport", ilMakeInt(4), "stdin",
       "*Error* I/O: value of symbol piport must be a port, piport reset to stdin - 4"},
      {"errport", ilNil, "stderr",
       "*Error* I/O: value of symbol errport must be a port, errport reset to stderr - nil"},
      {"ptport", closed, "stdout",
       "*Error* I/O: port has already been closed, ptport reset to stdout - " + closed_text},
  };
  for (const Case& c : cases) {
    ilValue variable = ilIntern(c.variable);
    ilValue saved = ilGetValue(variable);
    // The variable is given the bad value just before the lookup, and the old value is put back
    // after the checks, because the ports are shared with the tests that follow.
    ilSetValue(variable, c.value);
    EXPECT_EQ(outcome([&] {
                // The symbol itself is passed, not its value, so that the lookup can name the
                // variable in its message and store the standard port in it.
                ilPortFile(variable);
                return ilNil;
              }),
              "error: " + c.message);
    // The reset happens although the call ended in an error, so the next use of the variable
    // works.
    EXPECT_EQ(ilGetValue(variable), ilGetValue(ilIntern(c.standard))) << c.variable;
    ilSetValue(variable, saved);
  }
  // During start-up the standard error stream stands in without an error.
  ilValue gcdisable = ilIntern("gcdisable");
  // With gcdisable set, the same kind of closed port that raised errors above gives stderr. It
  // must go back to nil, or later lookups would take this path.
  ilSetValue(gcdisable, ilSymT());
  EXPECT_EQ(ilPortFile(closed), stderr);
  ilSetValue(gcdisable, ilNil);
}

TEST_F(lang_ports, StringPortsReadTheirTextAndTheClosedCellIsReused) {
  ilValue port = call("instring", {S("ab\ncd")});
  EXPECT_EQ(show(call("getc", {port})), "a");
  EXPECT_EQ(show(call("peekc", {port})), "b");
  EXPECT_EQ(show(call("getc", {port})), "b");
  // Two characters were taken from the first line, so what is left of it is the bare newline.
  EXPECT_EQ(show(call("_gets", {port})), "\"\\n\"");
  EXPECT_EQ(show(call("_gets", {port})), "\"cd\"");
  EXPECT_EQ(show(call("getc", {port})), "nil");
  EXPECT_EQ(ilGetString(call("get_filename", {port})), std::string("*string*"));
  call("close", {port});
  ilValue again = call("instring", {S("")});
  // Both variables now name the same cell. Whoever keeps a string port after closing it may
  // therefore find another text in it, and closing it again would close the new port.
  EXPECT_EQ(again, port);
  EXPECT_EQ(show(call("getc", {again})), "nil");
  // An open string port is not reused: a second one is a new cell.
  ilValue other = call("instring", {S("z")});
  EXPECT_NE(other, again);
  EXPECT_EQ(show(call("getc", {other})), "z");
  call("close", {again});
  call("close", {other});
}

// The file is the port's own, under the user's temporary folder.
TEST_F(lang_ports, ATemporaryFilePortGetsItsFileAtTheFirstOutput) {
  std::string name;
  // The port is made before the temporary folder is redirected, while the name is expected in the
  // redirected one: the folder is looked up at the first output.
  ilValue port = ilMakeStringPort();
  {
    tmpdir_setting tmpdir(dir);
    EXPECT_EQ(call("get_filename", {port}), ilNil);
    // Asking for the stream does not create the file either; a caller gets a null pointer until
    // something has been written.
    EXPECT_EQ(ilPortFile(port), nullptr);
    call("fprintf", {port, S("kept")});
    name = ilGetString(call("get_filename", {port}));
  }
  // A result of 0 from rfind with start position 0 means that the name begins with this prefix;
  // what follows the prefix is left open.
  EXPECT_EQ(name.rfind(dir + "/ilTmpPt", 0), 0u) << name;
  call("close", {port});
  EXPECT_EQ(file_text(name), "kept");
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  // The mask 077 covers the permission bits of group and others, none of which may be set.
  EXPECT_EQ(st.st_mode & 077, 0u) << "readable by the user only";
}

TEST_F(lang_ports, BufferedOutputFlushesBeforeTheBufferOverflows) {
  std::string name = path("buffered.txt");
  ilValue port = call("outfile", {S(name.c_str())});
  ilBufferOutputPort(port);
  EXPECT_EQ(ilDrainPort(port), ilNil);  // nothing held
  // The cell is watched directly because the fill level cannot be seen from the output.
  ilPortCell* p = ilPortOf(port);
  int most = 0;
  std::string expected;
  // Three times the buffer size makes the buffer fill and empty more than once, and the changing
  // letters would expose a lost, doubled or misplaced piece.
  for (int i = 0; i < 3 * ilPortBufferSize; ++i) {
    char c = char('a' + i % 26);
    expected += c;
    ilPortPutc(c, port);
    most = std::max(most, int(p->length));
  }
  // One place in the buffer always stays free, also for the text below, which is twice as long as
  // the buffer and arrives in a single call.
  EXPECT_LE(most, ilPortBufferSize - 1);
  std::string long_text(ilPortBufferSize * 2, 'z');
  ilPortPuts(long_text.c_str(), port);
  expected += long_text;
  EXPECT_LE(int(p->length), ilPortBufferSize - 1);
  // Nothing is drained by hand here, so the text still held in the buffer has to be written by
  // close.
  EXPECT_EQ(call("close", {port}), ilSymT());
  EXPECT_EQ(file_text(name), expected);
}

TEST_F(lang_ports, BufferedInputGivesCharactersAndLinesInOrder) {
  std::string name = path("lines.txt");
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
  write_file(name, text);
  ilValue port = call("infile", {S(name.c_str())});
  // Buffering is switched on before the first read, and getc, peekc and _gets must then share one
  // position in the buffer.
  ilBufferInputPort(port);
  EXPECT_EQ(show(call("getc", {port})), "l");
  EXPECT_EQ(show(call("peekc", {port})), "i");
  // Starts with the character getc consumed. The peeked one is still in the port and comes with
  // the first line.
  std::string read = "l";
  for (ilValue line; (line = call("_gets", {port})) != ilNil;) read += ilGetString(line);
  EXPECT_EQ(read, text);
  call("close", {port});
}

TEST_F(lang_ports, TheSearchPathFindsFilesAndReportsMissingDirectories) {
  std::string sub = path("lib");
  ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
  write_file(sub + "/found.il", "found");
  // One string holds both directories, split at the blank, so the temporary folder's own path must
  // not contain one. The result lists the directories that do not exist.
  ilValue missing = call("setDrevoPath", {S((path("nothing") + " " + sub).c_str())});
  EXPECT_EQ(show(missing), "(\"" + path("nothing") + "\")");
  // A missing directory is reported but stays on the path.
  EXPECT_EQ(show(call("getDrevoPath", {})), "(\"" + path("nothing") + "\" \"" + sub + "\")");
  ilValue port = call("infile", {S("found.il")});
  ASSERT_NE(port, ilNil);
  EXPECT_EQ(show(call("_gets", {port})), "\"found\"");
  call("close", {port});
  EXPECT_EQ(outcome_of("setDrevoPath", {R("(\"a\" 1)")}),
            "error: *Error* setDrevoPath: list component must be a string - 1");
  EXPECT_EQ(outcome_of("setDrevoPath", {ilMakeInt(1)}),
            "error: *Error* setDrevoPath: value must be list or string - 1");
  // The path belongs to the interpreter and not to the test, so it is cleared before the folder it
  // names is removed.
  call("setDrevoPath", {ilNil});
  EXPECT_EQ(show(call("probef", {S(sub.c_str())})), "t");
  EXPECT_EQ(show(call("probef", {S(path("none").c_str())})), "nil");
  // The simplification drops leading blanks and "/./", and cancels "x/.." although no directory x
  // was made, so it works on the text of the name.
  EXPECT_EQ(ilGetString(call("simplifyFilename", {S(("  " + sub + "/./x/../found.il").c_str())})),
            sub + "/found.il");
}

// ---- printer ------------------------------------------------------------------------

ilValue dummy(int, ilValue*) { return ilNil; }

// One value and the exact text print must give for it.
struct print_case {
  ilValue value;
  const char* text;
};

TEST_F(lang_ports, EveryValueKindPrintsInItsNotation) {
  // Some rows mark edges: an integer beyond 32 bits, a negative zero that loses its sign, and
  // floats that keep a ".0" so they do not read back as integers. Bytes without a printable form
  // become three octal digits, so \xe9 gives \351. In symbol names, characters that would be
  // misread get a backslash.
  const print_case cases[] = {
      {ilNil, "nil"},
      {ilMakeInt(-42), "-42"},
      {ilMakeInt(int64_t(1) << 40), "1099511627776"},
      {ilMakeFloat(1), "1.0"},
      {ilMakeFloat(100), "100.0"},
      {ilMakeFloat(1e20), "1e+20"},
      {ilMakeFloat(0), "0.0"},
      {ilMakeFloat(-0.0), "0.0"},
      {ilMakeFloat(0.1), "0.1"},
      {ilMakeFloat(1.0 / 3), "0.3333333"},
      {ilMakeFloat(-2.5), "-2.5"},
      {S("plain"), "\"plain\""},
      {S("q\"b\\s\n\t\001\177\xe9"), "\"q\\\"b\\\\s\\n\\t\\001\\177\\351\""},
      {ilIntern("abc"), "abc"},
      {ilIntern("1a2"), "\\1a\\2"},
      {ilIntern("12+3"), "\\1\\2\\+3"},
      {ilIntern("a1"), "a1"},
      {ilIntern("a b"), "a\\ b"},
      {ilIntern("x?_y"), "x?_y"},
      {ilIntern("a.b[c]"), "a\\.b\\[c\\]"},
      {ilIntern("=>"), "=>"},
      {ilIntern("..."), "..."},
      {ilIntern(""), "\\000"},
      {ilGetValue(ilIntern("stdout")), "port:\"*stdout*\""},
      {ilGetFunction(ilIntern("print")), "lambda:print"},
      {ilGetFunction(ilIntern("car")), "primop:car"},
      {ilGetFunction(ilIntern("pp")), "syntax:pp"},
      {R("(1 (2 \"s\") . 3)"), "(1 (2 \"s\") . 3)"},
  };
  for (const print_case& c : cases) EXPECT_EQ(printed(c.value), c.text);
  ilValue array = ilMakeArray(ilNil, ilNil, 2);
  char expected[64];
  // An array prints as the number of its value in hexadecimal, which differs from run to run, so
  // the expected text has to be made here.
  std::snprintf(expected, sizeof expected, "array@0x%lx", static_cast<unsigned long>(array));
  EXPECT_EQ(printed(array), expected);
  EXPECT_EQ(ilGetString(call("printstring", {R("(a \"b\")")})), std::string("(a \"b\")"));
}

TEST_F(lang_ports, FullPrecisionPrintsSixteenDigits) {
  // The switch state is shared by the whole process; left on, it would change the float texts
  // expected by other tests.
  ilPrinterSwitchState().full_precision = true;
  EXPECT_EQ(printed(ilMakeFloat(1.0 / 3)), "0.3333333333333333");
  EXPECT_EQ(printed(ilMakeFloat(0.1)), "0.1");
  ilPrinterSwitchState().full_precision = false;
}

TEST_F(lang_ports, LevelAndLengthLimitTheList) {
  struct Case {
    const char* list;
    int level, length;
    const char* text;
  };
  // The level counts nested lists and the length counts items. At level 2, "(1 (2 (3)))" shows two
  // depths and replaces the third by &; at level 0 even the outer list is replaced. A list with
  // exactly as many items as the length gets no dots.
  const Case cases[] = {
      {"(1 (2 (3)))", 2, 10, "(1 (2 &))"},
      {"(1 2 3 4)", 5, 2, "(1 2 ... )"},
      {"(1 2)", 0, 5, "&"},
      {"(1 2 3)", 5, 3, "(1 2 3)"},
  };
  for (const Case& c : cases) {
    std::string got = captured([&](ilValue port) {
      call("printlev", {R(c.list), ilMakeInt(c.level), ilMakeInt(c.length), port});
    });
    EXPECT_EQ(got, c.text) << c.list;
  }
  ilValue level = ilIntern("printlevel"), length = ilIntern("printlength");
  // The same limits given as variables, which plain print obeys: the inner list lies below level 1
  // and becomes &, and the second item exceeds length 1 and becomes dots.
  ilSetValue(level, ilMakeInt(1));
  ilSetValue(length, ilMakeInt(1));
  EXPECT_EQ(printed(R("((1) 2)")), "(& ... )");
  // printstring and %L ignore the limits, %#L keeps them.
  EXPECT_EQ(ilGetString(call("printstring", {R("((1) 2)")})), std::string("((1) 2)"));
  EXPECT_EQ(ilGetString(call("_sprintf", {S("%L %#L"), R("((1) 2)"), R("((1) 2)")})),
            std::string("((1) 2) (& ... )"));
  // Nil stands for no limit.
  ilSetValue(level, ilNil);
  ilSetValue(length, ilNil);
}

TEST_F(lang_ports, ExpressionsPrintInInfixAndCallNotation) {
  for (const char* name : {"plus", "minus", "setq", "quote", "lessp", "and", "postincrement"})
    if (ilGetFunction(ilIntern(name)) == ilNil) ilDefineBuiltin(name, (void*)dummy, 0, ilUnlimited, nullptr);
  ilDefineBuiltin("twoArgs", (void*)dummy, 2, 2, nullptr);
  struct Case {
    const char* form;
    const char* text;
  };
  // The twoArgs rows trace the rule for counts: two arguments fit, one does not, and a third is
  // accepted when it is a string but not when it is a number.
  const Case cases[] = {
      {"(plus a b c)", "(a + b + c)"},
      {"(arrayref v 3)", "v[3]"},
      {"(setarray v 3 x)", "(v[3] = x)"},
      {"(minus x)", "-x"},
      {"(quote x)", "'x"},
      {"(postincrement i)", "i++"},
      {"(setq x (plus 1 2))", "(x = (1 + 2))"},
      {"(lessp a b)", "(a < b)"},
      {"(and a b c)", "(a && b && c)"},
      {"(car x)", "car(x)"},
      {"(twoArgs 1 2)", "twoArgs(1 2)"},
      {"(twoArgs 1)", "(twoArgs 1)"},
      {"(twoArgs 1 2 \"extra\")", "twoArgs(1 2 \"extra\")"},
      {"(twoArgs 1 2 3)", "(twoArgs 1 2 3)"},
      {"(undefinedHead 1)", "(undefinedHead 1)"},
      {"(_comma x)", ",x"},
      // minus takes one argument, so two do not fit its call notation.
      {"(minus a b)", "(minus a b)"},
  };
  for (const Case& c : cases) EXPECT_EQ(printed(R(c.form)), c.text) << c.form;
  ilPrinterSwitchState().printinfix = false;
  EXPECT_EQ(printed(R("(plus a b c)")), "(plus a b c)");
  ilPrinterSwitchState().printinfix = true;
}

TEST_F(lang_ports, PrettyPrintingBreaksLinesAndIndents) {
  // With two items to a line, the four-item list must break after b while a two-item list stays on
  // one line.
  ilSetValue(ilIntern("_itemsperline"), ilMakeInt(2));
  std::string got = captured([&](ilValue port) { call("pprint", {R("(a b c (d e f))"), port}); });
  ilSetValue(ilIntern("_itemsperline"), ilNil);
  // Each nesting depth adds four columns, and eight columns are written as a tab, which is why f
  // at depth two follows a tab and c at depth one follows four spaces.
  EXPECT_EQ(got, "(a b\n    c\n    (d e\n\tf\n    )\n)");
  EXPECT_EQ(captured([&](ilValue port) { call("pprint", {R("(a b)"), port}); }), "(a b)");
  EXPECT_EQ(captured([&](ilValue port) {
              // A depth of 3 gives 12 columns, written as one tab for eight and four spaces for
              // the rest.
              ilSetValue(ilIntern("_globalindent"), ilMakeInt(3));
              call("ppnewline", {port});
              ilSetValue(ilIntern("_globalindent"), ilMakeInt(0));
            }),
            "\n\t    ");
}

TEST_F(lang_ports, PpShowsValuesAndRefusesBuiltins) {
  ilValue v = ilIntern("ppValue");
  // The symbol has a value but no function, so pp shows the value; for a built-in it writes a
  // notice to the port and raises no error.
  ilSetValue(v, R("(1 2)"));
  EXPECT_EQ(captured([&](ilValue port) { call("pp", {v, port}); }), "(1 2)\n");
  EXPECT_EQ(captured([&](ilValue port) { call("pp", {ilIntern("print"), port}); }),
            "pp : print is a binary function and cannot be pretty printed\n");
  EXPECT_EQ(outcome_of("pp", {v, ilMakeInt(1)}),
            "error: *Error* pp: second argument must be a port or nil - 1");
}

TEST_F(lang_ports, PrintErrorWritesTheMessageAndItsValue) {
  // A string and a value are joined by a dash, and a single element is written alone. The string
  // appears without quotes, whereas println below keeps them.
  EXPECT_EQ(captured([&](ilValue port) { call("printError", {R("(\"oops\" 42)"), port}); }),
            "oops - 42\n");
  EXPECT_EQ(captured([&](ilValue port) { call("printError", {R("(alone)"), port}); }), "alone\n");
  EXPECT_EQ(captured([&](ilValue port) {
              call("println", {S("x"), port});
              call("terpri", {port});
            }),
            "\"x\"\n\n");
}

// ---- formatted output ---------------------------------------------------------------

TEST_F(lang_ports, FormatsGiveTheirTextsAndErrors) {
  struct Case {
    const char* format;
    ilValue args;
    const char* expected;
  };
  // Conversion is strict: %d refuses a float and %f an integer, while %n takes either. %L keeps
  // the quotes of strings and %Y drops them. Surplus arguments are ignored, but too few are an
  // error, as are flags such as + and *.
  const Case cases[] = {
      {"%d|%5d|%-4d|%x|%o|%ld", R("(42 7 3 255 8 -5)"), "42|    7|3   |ff|10|-5"},
      {"%d", ilCons(ilMakeInt(int64_t(1) << 40), ilNil), "1099511627776"},
      {"%f %.2f %e %g", R("(1.5 2.345 100.0 0.25)"), "1.500000 2.35 1.000000e+02 0.25"},
      {"%s|%5s|%-5s|%.2s", R("(\"ab\" \"cd\" \"ef\" \"ghij\")"), "ab|   cd|ef   |gh"},
      {"%s %c", R("(sym \"xyz\")"), "sym x"},
      {"%n %n", R("(3 2.5)"), "3 2.500000"},
      {"%L", R("((1 \"a\"))"), "(1 \"a\")"},
      {"%Y", R("((1 \"a\"))"), "(1 a)"},
      {"%L %Y", R("(nil nil)"), "nil nil"},
      {"%P", R("((1 2))"), "1:2"},
      {"%B", R("(((0 0) (1 2.5)))"), "(0:0 1:2.5)"},
      {"100%% done", ilNil, "100% done"},
      {"%", ilNil, "%"},
      {"a %d b", R("(1 2 3)"), "a 1 b"},
      {"%s", R("(\"\")"), ""},
      {"%d %s", R("(1)"), "error: *Error* fprintf/sprintf: too many format specs."},
      {"%d", R("(1.5)"), "error: *Error* fprintf/sprintf: format spec. incompatible with data - 1.5"},
      {"%f", R("(1)"), "error: *Error* fprintf/sprintf: format spec. incompatible with data - 1"},
      {"%s", R("(1)"), "error: *Error* fprintf/sprintf: format spec. incompatible with data - 1"},
      {"%d", R("(nil)"), "error: *Error* fprintf/sprintf: format spec. incompatible with data - nil"},
      {"%P", R("((1 2 3))"),
       "error: *Error* fprintf/sprintf: format spec. incompatible with data - (1 2 3)"},
      {"%+d", R("(1)"), "error: *Error* fprintf/sprintf: illegal format spec. - \"%+d\""},
      {"%*d", R("(1)"), "error: *Error* fprintf/sprintf: illegal format spec. - \"%*d\""},
      {"%i", R("(1)"), "error: *Error* fprintf/sprintf: illegal format spec. - \"%i\""},
      {"%X", R("(1)"), "error: *Error* fprintf/sprintf: illegal format spec. - \"%X\""},
  };
  for (const Case& c : cases) {
    ilValue result;
    // The format becomes the first element, so the list is the complete argument list of the
    // built-in.
    ilValue args = ilCons(S(c.format), c.args);
    bool ok = ilErrSet([&] { return ilCallBuiltinList(ilIntern("_sprintf"), args); }, false, &result);
    // The string is taken as it is, since outcome would print it and add quotes and escapes to the
    // expected texts.
    std::string got = ok ? ilGetString(ilCar(result)) : "error: " + last_error();
    EXPECT_EQ(got, c.expected) << c.format;
  }
  EXPECT_EQ(outcome_of("_sprintf", {ilMakeInt(1)}),
            "error: *Error* sprintf: argument #2 must be a string - 1");
  // Values of other kinds print in their notation whatever the piece.
  EXPECT_EQ(ilGetString(call("_sprintf", {S("%d"), ilGetValue(ilIntern("stdout"))})),
            std::string("port:\"*stdout*\""));
}

TEST_F(lang_ports, PrintfWritesToPortsAndCprintfCutsLongTexts) {
  EXPECT_EQ(captured([&](ilValue port) { call("fprintf", {port, S("%d-%s\n"), ilMakeInt(5), S("x")}); }),
            "5-x\n");
  ilValue poport = ilIntern("poport");
  ilValue saved = ilGetValue(poport);
  std::string got = captured([&](ilValue port) {
    ilSetValue(poport, port);
    call("printf", {S("to %s"), S("poport")});
    // Restored inside the function because captured closes the port afterwards; poport would
    // otherwise be left holding a closed port.
    ilSetValue(poport, saved);
  });
  EXPECT_EQ(got, "to poport");
  std::string long_text(9000, 'q');
  // Of the 9000 characters the first 8187 arrive, and the rest is dropped without an error.
  got = captured([&](ilValue port) { call("cprintf", {S("%s"), S(long_text.c_str()), port}); });
  EXPECT_EQ(got, std::string(8187, 'q'));
}

// Turns variable arguments into the va_list that the engine takes. The buffer is small on purpose
// of the cut-off check: 64 bytes leave room for 63 characters and the terminator.
std::string native(const char* format, ...) {
  char buffer[64];
  va_list args;
  va_start(args, format);
  ilVSprintf(buffer, format, sizeof buffer, args);
  va_end(args);
  return buffer;
}

TEST_F(lang_ports, TheNativeEngineFormatsNativeArguments) {
  // 2.25 is exact in binary and lies halfway, so rounding to the even digit gives 2.2.
  EXPECT_EQ(native("%d %ld %s %c %.1f %%", 3, 4L, "x", 'y', 2.25), "3 4 x y 2.2 %");
  EXPECT_EQ(native("%L = %Y", R("(a \"b\")"), S("raw")), "(a \"b\") = raw");
  EXPECT_EQ(native("%L", ilNil), "nil");
  // The temporary string lives until the end of the whole statement, so its pointer is valid
  // during the call.
  EXPECT_EQ(native("%s", std::string(100, 'w').c_str()), std::string(63, 'w'));
  // Wrapped in a string so that the texts are compared and not two pointers.
  EXPECT_EQ(std::string(ilFormat("%L points to %d", ilIntern("s"), 9)), "s points to 9");
  EXPECT_EQ(captured([&](ilValue port) { ilPrintPort(port, "%s!", "hi"); }), "hi!");
  EXPECT_EQ(outcome([&] {
              ilPrintPort(ilMakeInt(1), "x");
              return ilNil;
            }),
            "error: *Error* ilPrintPort: first argument must be a port - 1");
}

// ---- formatted input ------------------------------------------------------------------

TEST_F(lang_ports, ScanfAssignsWhatItReadsAndStopsAtTheFirstMismatch) {
  ilValue a = ilIntern("scanA"), b = ilIntern("scanB"), c = ilIntern("scanC");
  ilSetValue(b, ilIntern("untouched"));
  struct Case {
    const char* input;
    const char* format;
    const char* result;
    const char* values;  // of scanA scanB scanC after the call
  };
  // A result counts the variables assigned. In "12 x" the second conversion fails, so the count is
  // 1 and scanB keeps its old value. Input that ends before the first conversion gives nil and not
  // 0.
  const Case cases[] = {
      {"12 x", "%d %d", "1", "(12 untouched nil)"},
      {"7 2.5 word", "%d %f %s", "3", "(7 2.5 \"word\")"},
      {"7 2.5 w", "%d %lf %c", "3", "(7 2.5 w)"},
      {"x=3,y=4", "x=%d,y=%d", "2", "(3 4 nil)"},
      {"abc123", "%[a-z]%d", "2", "(\"abc\" 123 nil)"},
      {"", "%d", "nil", "(nil untouched nil)"},
      {"   ", "%d %d", "nil", "(nil untouched nil)"},
  };
  for (const Case& k : cases) {
    // All three variables are set anew for every case, and scanB gets a marker so that a variable
    // left alone can be told from one set to nil.
    ilSetValue(a, ilNil);
    ilSetValue(b, ilIntern("untouched"));
    ilSetValue(c, ilNil);
    ilValue port = call("instring", {S(k.input)});
    int n = 0;
    // The number of percent signs picks how many variables are passed, so a format in this table
    // must not contain %% or any other percent sign that assigns nothing.
    for (const char* p = k.format; *p; ++p) n += *p == '%';
    ilValue vars = n == 1 ? R("(scanA)") : n == 2 ? R("(scanA scanB)") : R("(scanA scanB scanC)");
    EXPECT_EQ(outcome_of("_fscanf", {port, S(k.format), vars}), k.result) << k.format;
    EXPECT_EQ(show(ilList3(ilGetValue(a), ilGetValue(b), ilGetValue(c))), k.values) << k.format;
    call("close", {port});
  }
  // One port serves the refused calls below, which are about the format and the variable list
  // rather than the input.
  ilValue port = call("instring", {S("1 2")});
  EXPECT_EQ(outcome_of("_fscanf", {port, S("%*d"), R("(scanA)")}),
            "error: *Error* fscanf: illegal format spec. - \"%*d\"");
  EXPECT_EQ(outcome_of("_fscanf", {port, S("%d"), R("(1)")}),
            "error: *Error* fscanf: variable name must be symbol - 1");
  EXPECT_EQ(outcome_of("_fscanf", {port, S("%d %d"), R("(scanA)")}),
            "error: *Error* fscanf: too many format specs. - (\"%d %d\" (scanA))");
  EXPECT_EQ(outcome_of("_fscanf", {port, S("%d"), ilNil}),
            "error: *Error* fscanf: mismatch between format spec. and argument list - (\"%d\")");
  EXPECT_EQ(outcome_of("_fscanf", {port, S("%L"), R("(scanA)")}),
            "error: *Error* fscanf: format spec. incompatible with data - \"%L\"");
  call("close", {port});
}

}  // namespace

namespace {

TEST_F(lang_ports, DumpAndTheDebuggerRoutinesShowBindingsAndCells) {
  ilValue x = ilIntern("dumpX"), y = ilIntern("dumpY");
  // The order matters: dump goes from the newest binding back, so dumpX comes first with 3 and its
  // older binding is passed over.
  iliBindSymbol(x, ilMakeInt(1));
  iliBindSymbol(y, R("(2)"));
  iliBindSymbol(x, ilMakeInt(3));  // shown once, with its current value
  ilValue errport = ilIntern("errport"), dbxport = ilIntern("dbxport");
  ilValue saved = ilGetValue(errport);
  std::string got = captured([&](ilValue port) {
    ilSetValue(errport, port);
    call("dump", {});
    // Put back before captured closes the port, so errport is not left with a closed one.
    ilSetValue(errport, saved);
  });
  EXPECT_EQ(got, "dumpX = 3\ndumpY = (2)\n");
  got = captured([&](ilValue port) {
    ilSetValue(errport, port);
    // The argument limits the number of bindings shown, here to the newest.
    call("dump", {ilMakeInt(1)});
    ilSetValue(errport, saved);
  });
  EXPECT_EQ(got, "dumpX = 3\n");
  // Three bindings were made, two of them for the same symbol, so three have to be undone.
  iliUnbindSymbol();
  iliUnbindSymbol();
  iliUnbindSymbol();

  ilValue sym = ilIntern("describedSymbol");
  ilSetValue(sym, ilMakeInt(5));
  // Supplies an address on the machine stack. Moved by 65536 bytes, it serves as a number that is
  // no cell, which the describing routine must report.
  int local = 0;
  got = captured([&](ilValue port) {
    ilSetValue(dbxport, port);
    ilDbxDescribe(ilNil);
    ilDbxDescribe(sym);
    ilDbxPrint(R("(a 1)"));
    ilDbxDescribe(reinterpret_cast<ilValue>(&local) + 4096 * 16);
    ilSetValue(dbxport, ilNil);
  });
  char address[32];
  // Addresses change from run to run, so the expected text is put together from the values of this
  // run.
  std::snprintf(address, sizeof address, "0x%p", reinterpret_cast<void*>(sym));
  char outside[32];
  std::snprintf(outside, sizeof outside, "0x%p",
                reinterpret_cast<void*>(reinterpret_cast<ilValue>(&local) + 4096 * 16));
  EXPECT_EQ(got, std::string("nil\naddress = ") + address +
                     ", type = symbol, value = 5, pname = describedSymbol\n(a 1)\nCell (" + outside +
                     ") not on an IL memory page\n");
}

}  // namespace

namespace {

// A call prints in call notation when its count fits the function object's
// parameters, one more being allowed for a last string or list argument.
TEST_F(lang_ports, CallsFitTheParametersOfFunctionObjects) {
  // Builds a function object with chosen parameter counts and installs it on the symbol. The
  // counts are written straight into the cell, so they must fit 16 bits for required and 8 bits
  // for optional. The bit 0x40 in kind_shape marks a rest parameter.
  auto define = [](const char* name, int kind, int required, int optional, bool rest) {
    ilValue f = ilMakeFunObj(kind, 0);
    auto* cell = reinterpret_cast<il::FunObjCell*>(f);
    cell->required = uint16_t(required);
    cell->optional = uint8_t(optional);
    if (rest) cell->kind_shape |= 0x40;
    ilPutd(ilIntern(name), f);
  };
  define("fixedTwo", FK_KLambda, 1, 1, false);
  define("withRest", FK_SLambda, 1, 0, true);
  define("quoting", FK_NLambda, 1, 0, false);
  define("aMacro", FK_Macro, 3, 0, false);
  struct Case {
    const char* form;
    const char* text;
  };
  // fixedTwo has one required and one optional parameter, so one or two arguments fit, and a third
  // must be a list or string. The quoting kind takes more than its one parameter but not fewer,
  // and the macro is in call notation even with no argument where three are required.
  const Case cases[] = {
      {"(fixedTwo)", "(fixedTwo)"},
      {"(fixedTwo 1)", "fixedTwo(1)"},
      {"(fixedTwo 1 2)", "fixedTwo(1 2)"},
      {"(fixedTwo 1 2 3)", "(fixedTwo 1 2 3)"},
      {"(fixedTwo 1 2 (3))", "fixedTwo(1 2 (3))"},
      {"(withRest 1 2 3 4)", "withRest(1 2 3 4)"},
      {"(withRest)", "(withRest)"},
      {"(quoting a b c)", "quoting(a b c)"},
      {"(quoting)", "(quoting)"},
      {"(aMacro)", "aMacro()"},
  };
  for (const Case& c : cases) EXPECT_EQ(printed(R(c.form)), c.text) << c.form;
}

}  // namespace

namespace {

// Receives its arguments as one list, whose first element is the whole form. For (special 7) the
// second element of that form is 7, giving "<custom 7>". The port is not passed, so the output
// goes to the one held in _ppport.
ilValue custom_printer(ilValue args) {
  ilValue a[1] = {ilCar(args)};
  ilPortPuts(("<custom " + show(ilCar(ilCdr(a[0]))) + ">").c_str(), ilGetValue(ilIntern("_ppport")));
  return ilNil;
}

TEST_F(lang_ports, SwitchesAndPrintselfChangeTheNotation) {
  ilValue array = ilMakeArray(ilNil, ilNil, 2);
  ilArrayElements(array)[0] = ilMakeInt(1);
  ilArrayElements(array)[1] = S("s");
  ilPrinterSwitchState().scheme_mode = true;
  EXPECT_EQ(printed(array), "#(1 \"s\")");
  EXPECT_EQ(printed(ilEmptyVector()), "#()");
  ilPrinterSwitchState().scheme_mode = false;

  ilValue list = R("(a b)");
  // A list value lies 2 above the address of its cell, so 2 is taken off to reach the fields. The
  // number stored in w2 is printed before the element of that cell once tcov_print is on.
  reinterpret_cast<il::ConsCell*>(list - 2)->w2 = 12;
  reinterpret_cast<il::ConsCell*>(ilCdr(list) - 2)->w2 = 13;
  ilPrinterSwitchState().tcov_print = true;
  EXPECT_EQ(printed(list), "(#12# a #13# b)");
  ilPrinterSwitchState().tcov_print = false;

  // In pretty mode a list headed by a symbol with a printself function is
  // handed to it; plain printing ignores the property.
  ilDefineBuiltin("customPrinter", (void*)custom_printer, 1, 1, nullptr);
  ilPutPropNamed(ilIntern("special"), ilIntern("customPrinter"), "printself");
  // The same form goes through both printers, so the difference comes from the pretty mode alone.
  EXPECT_EQ(captured([&](ilValue port) { call("pprint", {R("(special 7)"), port}); }), "<custom 7>");
  EXPECT_EQ(printed(R("(special 7)")), "(special 7)");
}

}  // namespace

namespace {

// Must not be inlined: the ports would then leave traces in the caller's own stack frame, where
// the conservative scan could still find them and keep them alive.
__attribute__((noinline)) void open_and_drop(const std::string& name, int n) {
  for (int i = 0; i < n; ++i) call("infile", {S(name.c_str())});
}

// The built-in answers with a list, and the number of open files is its first element.
long open_files() { return long(ilGetInt(ilCar(call("numOpenFiles", {})))); }

// The collector closes the streams of ports nobody holds any more.
TEST_F(lang_ports, CollectingUnreachablePortsClosesTheirFiles) {
  std::string name = path("dropped.txt");
  write_file(name, "x");
  // Files may be open already, so the check is made against this count and not against zero.
  long before = open_files();
  open_and_drop(name, 60);
  // With 60 ports dropped and 10 allowed to remain, at least 50 files must have been closed by the
  // collection.
  ilGC();
  // A few may still be seen on the machine stack by the conservative scan.
  EXPECT_LE(open_files(), before + 10);
}

}  // namespace
