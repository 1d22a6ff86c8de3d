#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "database/units.h"
#include "runtime/counts.h"
#include "runtime/lexers.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "support/capture.h"
#include "support/temp_folder.h"

namespace {

struct token {
  std::string text;
  int code;
  bool operator==(const token& o) const { return text == o.text && code == o.code; }
};
std::ostream& operator<<(std::ostream& os, const token& t) { return os << "{" << t.text << "," << t.code << "}"; }

// The tokens of a command string read with the given syntax.
std::vector<token> line_tokens(const char* text, unsigned options, const char* const* keywords = nullptr,
                               char quote = '"', const char* delimiters = "# ();") {
  run_command_string(text, delimiters);
  set_command_syntax(options, quote, '#', delimiters, keywords);
  std::vector<token> out;
  char buf[kTokenBuffer];
  int code;
  while (read_token(&code, buf, 0) == 0) out.push_back({buf, code});
  pop_work_file();
  return out;
}

using tl = std::vector<token>;

TEST(LineTokens, SplittingAndClassification) {
  const unsigned keep = KEEP_QUOTES;
  struct {
    const char* text;
    unsigned options;
    tl expected;
  } cases[] = {
      {"a(b)c", keep, {{"a", 1}, {"(", 1}, {"b", 1}, {")", 1}, {"c", 1}}},
      {"x;y", keep, {{"x", 1}, {";", 1}, {"y", 1}}},
      {"1/4 1/2/3 1e --1 1-2 - 12 1.5 -3e2", keep,
       {{"1/4", 3}, {"1/2/3", 1}, {"1e", 1}, {"--1", 1}, {"1-2", 1}, {"-", 2}, {"12", 2}, {"1.5", 3}, {"-3e2", 3}}},
      {"w \"a b\"", keep, {{"w", 1}, {"\"a b\"", 1}}},
      // A blank ends quoting, so the rest reopens a quote that the reader closes.
      {"w \"a b\"", keep | SPLIT_QUOTED_BLANKS, {{"w", 1}, {"\"a", 1}, {"b\"\"", 1}}},
      {"say \"open", keep, {{"say", 1}, {"\"open\"", 1}}},
      {"w \"q\"", 0, {{"w", 1}, {"q", 1}}},
  };
  for (auto& c : cases) EXPECT_EQ(line_tokens(c.text, c.options), c.expected) << c.text;
}

// Data files: a word that begins with the comment character ends the line;
// one inside a word or inside quotes is text.
TEST(LineTokens, WordCommentsEndTheLineAtTheStartOfAWord) {
  const unsigned data = KEEP_QUOTES | WORD_COMMENTS;
  struct {
    const char* text;
    unsigned options;
    tl expected;
  } cases[] = {
      {"(net A) # a note (with a bracket", data, {{"(", 1}, {"net", 1}, {"A", 1}, {")", 1}}},
      {"   # an indented line", data, {}},
      {"(pins A-1)#(pins B-1)", data, {{"(", 1}, {"pins", 1}, {"A-1", 1}, {")", 1}}},
      {"(#x y)", data, {{"(", 1}}},
      {"(net CS#1 \"#PWR01\")", data, {{"(", 1}, {"net", 1}, {"CS#1", 1}, {"\"#PWR01\"", 1}, {")", 1}}},
      {"\"a #b\" c", data, {{"\"a #b\"", 1}, {"c", 1}}},
      // A blank ends quoting here, so "#b" starts a word of its own.
      {"\"a #b\" c", data | SPLIT_QUOTED_BLANKS, {{"\"a", 1}}},
      // Commands keep "#" as text.
      {"append # plain line", KEEP_QUOTES, {{"append", 1}, {"#", 1}, {"plain", 1}, {"line", 1}}},
  };
  for (auto& c : cases) EXPECT_EQ(line_tokens(c.text, c.options), c.expected) << c.text;
}

TEST(LineTokens, ExpressionKeywords) {
  const char* const keywords[] = {">=", "<=", "==", "!=", nullptr};
  EXPECT_EQ(line_tokens("a>=b", KEEP_QUOTES, keywords, '\'', "# ();><=!-+*/%|"),
            (tl{{"a", 1}, {">=", 1}, {"b", 1}}));
  EXPECT_EQ(line_tokens("a=b", KEEP_QUOTES, keywords, '\'', "# ();><=!-+*/%|"), (tl{{"a=b", 1}}))
      << "no keyword == matches, so = stays in the word";
}

TEST(LineTokens, SingleStatementStopsAtSemicolon) {
  // As the command step reads: the word may come from the next line, the
  // arguments stand on the word's line.
  run_command_string("x;y", "# ();");
  set_command_syntax(SEMICOLON_SEPARATES, '"', '#', "# ();", nullptr);
  char buf[kTokenBuffer];
  int code;
  ASSERT_EQ(read_token(&code, buf, 0), 0);
  EXPECT_STREQ(buf, "x");
  set_command_syntax(SINGLE_STATEMENT | SEMICOLON_SEPARATES, '"', '#', "# ();", nullptr);
  EXPECT_NE(read_token(&code, buf, 0), 0) << "the statement ends at the ;";
  EXPECT_NE(read_token(&code, buf, 0), 0)
      << "and stays ended: a word reading a second optional value does not take the next statement's word";
  // The next statement's word, read as the command step reads it.
  set_command_syntax(SEMICOLON_SEPARATES, '"', '#', "# ();", nullptr);
  ASSERT_EQ(read_token(&code, buf, 0), 0);
  EXPECT_STREQ(buf, "y");
  pop_work_file();
}

// A word that passes what is left of its statement (after a refusal, or
// options it does not read) leaves the later statements of the line to run;
// only a reader that took the line's text whole passes them too.
TEST(LineTokens, PassingTheRestOfAStatement) {
  constexpr unsigned kStatement = SINGLE_STATEMENT | SEMICOLON_SEPARATES | COMMAND_MODE;
  struct {
    const char* why;
    unsigned options;  // the syntax the word reads its values in
    int values_read;   // before the rest is passed
    void (*pass)();
    const char* next;  // the next command word ("" for none)
  } cases[] = {
      {"the rest of the statement", kStatement, 1, skip_rest_of_line, "b"},
      {"a statement already ended at its ;", kStatement, 3, skip_rest_of_line, "b"},
      {"a line with no ; separation", SINGLE_STATEMENT | COMMAND_MODE, 1, skip_rest_of_line, ""},
      {"a line taken whole", kStatement, 1, skip_line_past_statements, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    output_capture cap;
    run_command_string("a x y; b z; c", "# ();");
    set_command_syntax(SEMICOLON_SEPARATES | COMMAND_MODE, '"', '#', "# ();", nullptr);
    char buf[kTokenBuffer];
    int code;
    ASSERT_EQ(read_token(&code, buf, 0), 0);
    set_command_syntax(c.options, '"', '#', "# ();", nullptr);
    for (int i = 0; i < c.values_read; ++i) read_token(&code, buf, 0);
    c.pass();
    // The command step closes every command.
    end_command_line(true);
    set_command_syntax(SEMICOLON_SEPARATES | COMMAND_MODE, '"', '#', "# ();", nullptr);
    const bool more = read_token(&code, buf, 0) == 0;
    EXPECT_EQ(more ? std::string(buf) : std::string(), c.next);
    pop_work_file();
    EXPECT_EQ(cap.err().find("extra token"), std::string::npos) << "what was passed is no extra word";
  }
}

TEST(LineTokens, NumbersAndDimensions) {
  reset_units();
  output_capture cap;
  set_master_unit("MIL", 10);
  run_command_string("12 1.25 1/0 word 53687092", "# ();");
  set_command_syntax(0, '"', '#', "# ();", nullptr);
  int v = 0;
  double r = 0;
  EXPECT_EQ(read_int(&v), 0);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(read_dimension(&v), 0);
  EXPECT_EQ(v, 13) << "1.25 mil at 10 units per mil, rounded";
  EXPECT_EQ(read_dimension(&v), 2) << "a zero denominator overflows";
  EXPECT_NE(read_real(&r), 0) << "a word is no number";
  EXPECT_EQ(read_dimension(&v), 0);
  EXPECT_EQ(v, 536870920) << "accepted, but reported";
  pop_work_file();
  reset_units();
  std::string err = cap.err();
  EXPECT_NE(err.find("Overflow detected; compare input unit with resolution unit."), std::string::npos);
  EXPECT_NE(err.find("could be too large"), std::string::npos);
}

// A count is read from its whole text: a number past the range of int is
// refused, never wrapped around to some count inside it.
TEST(LineTokens, CountsOutsideTheirRangeAreRefused) {
  struct {
    const char* text;
    count_range range;
    int value;          // when accepted
    const char* error;  // the report when refused, nullptr when accepted
  } cases[] = {
      {"3", kPositiveCount, 3, nullptr},
      {"2147483647", kPositiveCount, 2147483647, nullptr},
      {"-2147483648", kAnyInt, -2147483647 - 1, nullptr},
      {"0", kPositiveCount, 0, "Expected positive integer, saw 0 while parsing route"},
      {"-1", kPositiveCount, 0, "Expected positive integer, saw -1 while parsing route"},
      {"-2147483649", kPositiveCount, 0, "Expected positive integer, saw -2147483649 while parsing route"},
      {"4294967297", kPositiveCount, 0, "value 4294967297 out of range.  Valid range is 1 to 2147483647"},
      {"99999999999999999999", kAnyInt, 0, "value 99999999999999999999 out of range"},
      {"-99999999999999999999", {0, 10}, 0, "value -99999999999999999999 out of range.  Valid range is 0 to 10"},
      {"11", {0, 10}, 0, "value 11 out of range.  Valid range is 0 to 10"},
      {"1.5", kAnyInt, 0, "Expected integer, saw 1.5 while parsing route"},
  };
  for (const auto& c : cases) {
    output_capture cap;
    int value = -7;
    const int result = count_in_range(c.text, c.range, "route", &value);
    const std::string err = cap.err();
    if (!c.error) {
      EXPECT_EQ(result, 0) << c.text;
      EXPECT_EQ(value, c.value) << c.text;
      EXPECT_EQ(err, "") << c.text;
    } else {
      EXPECT_EQ(result, 1) << c.text;
      EXPECT_EQ(value, -7) << c.text << ": a refused count leaves the value as it was";
      EXPECT_NE(err.find(c.error), std::string::npos) << c.text << ": " << err;
    }
  }
}

TEST(LineTokens, UnreadStepsBack) {
  run_command_string("first second", "# ();");
  set_command_syntax(0, '"', '#', "# ();", nullptr);
  char buf[kTokenBuffer];
  int code;
  read_token(&code, buf, 0);
  unread_token();
  read_token(&code, buf, 0);
  EXPECT_STREQ(buf, "first");
  pop_work_file();
}

TEST(LineTokens, LongTokenIsCutOnce) {
  std::string line = "w " + std::string(2000, 'z');
  output_capture cap;
  std::vector<token> t = line_tokens(line.c_str(), 0);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1].text, std::string(1024, 'z'));
  std::string err = cap.err();
  size_t first = err.find("token length 2000 exceeds maximum length 1024");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(err.find("token length", first + 1), std::string::npos);
}

// Data-file tokens through a descriptor.
struct data_file {
  std::string path;
  explicit data_file(const std::string& text) {
    path = make_temp_file("kvtok").string();
    int fd = ::open(path.c_str(), O_WRONLY);
    ssize_t w = ::write(fd, text.data(), text.size());
    (void)w;
    ::close(fd);
  }
  ~data_file() { std::remove(path.c_str()); }
  std::vector<token> tokens(int unreads_after = 0, std::vector<token>* again = nullptr) const {
    push_data_descriptor(path.c_str(), ::open(path.c_str(), O_RDONLY), "# ();");
    std::vector<token> out;
    char buf[kTokenBuffer];
    int code;
    while (read_token(&code, buf, 0) == 0) out.push_back({buf, code});
    if (unreads_after && again) {
      for (int i = 0; i < unreads_after; ++i) unread_token();
      while (read_token(&code, buf, 0) == 0) again->push_back({buf, code});
    }
    pop_work_file();
    return out;
  }
};

TEST(DataTokens, CommentsQuotesAndNumbers) {
  data_file f("(pcb \"my board (v2)\" # a comment (ignored\n (unit mil) 12 -3.5 1e5 1e 1/4 naïve_ü)");
  EXPECT_EQ(f.tokens(), (tl{{"(", 1},
                            {"pcb", 1},
                            {"my board (v2)", 1},
                            {"(", 1},
                            {"unit", 1},
                            {"mil", 1},
                            {")", 1},
                            {"12", 2},
                            {"-3.5", 3},
                            {"1e5", 3},
                            {"1e", 1},
                            {"1/4", 1},
                            {"naïve_ü", 1},
                            {")", 1}}))
      << "bytes of 128 and more belong to names";
}

TEST(DataTokens, ThreeTokensCanBePushedBack) {
  data_file f("a b c d e");
  std::vector<token> again;
  f.tokens(3, &again);
  EXPECT_EQ(again, (tl{{"c", 1}, {"d", 1}, {"e", 1}}));
}

TEST(DataTokens, QuotedStringRunsPastEscapedQuotes) {
  struct {
    const char* text;
    tl expected;
  } cases[] = {
      {"(a \"say \\\"hi\\\" now\" b)", {{"(", 1}, {"a", 1}, {"say \\\"hi\\\" now", 1}, {"b", 1}, {")", 1}}},
      // Escaped quotes beside delimiters, the comment character and a line end.
      {"\"x (y\\\") # z\nw\\\"\" 7", {{"x (y\\\") # z\nw\\\"", 1}, {"7", 2}}},
      {"\"\" \"\\\"\"", {{"", 1}, {"\\\"", 1}}},
  };
  for (auto& c : cases) EXPECT_EQ(data_file(c.text).tokens(), c.expected) << c.text;
}

// A bad token is reported with its file, line, place in the line and the
// line itself, also when it lies past a refill of the reader's buffer.
TEST(DataTokens, ErrorReportNamesTheTokenAndItsLine) {
  for (size_t filler : {size_t{0}, size_t{70000}}) {
    SCOPED_TRACE(filler);
    std::string text = "(pcb " + std::string(filler, 'x') + "\n  (unit 12x) )\n";
    data_file f(text);
    push_data_descriptor("board.dsn", ::open(f.path.c_str(), O_RDONLY), "# ();");
    char buf[kTokenBuffer];
    int code;
    for (int i = 0; i < (filler ? 5 : 4); ++i) read_token(&code, buf, 0);
    EXPECT_STREQ(buf, "unit");
    int value = 0;
    std::string err;
    {
      output_capture cap;
      EXPECT_EQ(read_int_or_report(&value, "the unit"), 1);
      err = cap.out() + cap.err();
    }
    pop_work_file();
    EXPECT_NE(err.find("Error in file board.dsn, line 2: token 3 = 12x"), std::string::npos) << err;
    EXPECT_NE(err.find("(content):   (unit 12x) )"), std::string::npos) << err;
    EXPECT_NE(err.find("Expected integer, saw 12x while parsing the unit"), std::string::npos) << err;
  }
}

// The data-file rules as plainly as they can be said, over a whole text in
// memory: the reader must give the same tokens, whatever its buffering.
// `spans` gets where each token starts (at its opening quote) and ends
// (past its closing quote).
struct span {
  size_t start, end;
};
std::vector<token> reference_tokens(const std::string& s, std::vector<span>* spans = nullptr) {
  std::vector<token> out;
  size_t i = 0, start = 0;
  // Every token is cut to its first 1,024 characters.
  auto emit = [&](const std::string& text, int code) {
    out.push_back({text.substr(0, 1024), code});
    if (spans) spans->push_back({start, i});
  };
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; };
  auto delimiter = [](char c) { return c == ' ' || c == '(' || c == ')' || c == ';'; };
  while (i < s.size()) {
    start = i;
    if (blank(s[i])) {
      ++i;
    } else if (s[i] == '#') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (delimiter(s[i])) {
      ++i;
      emit(std::string(1, s[i - 1]), 1);
    } else {
      // A quoted part runs to the next quote that no backslash escapes.
      auto closing = [&](size_t open) {
        size_t close = open + 1;
        while (close < s.size() && !(s[close] == '"' && s[close - 1] != '\\')) ++close;
        return close;
      };
      auto ends_word = [&](size_t k) { return k >= s.size() || blank(s[k]) || delimiter(s[k]); };
      if (s[i] == '"') {
        const size_t close = closing(i);
        if (close >= s.size()) break;  // unterminated: the input ends
        if (ends_word(close + 1)) {
          // A quoted string alone comes without its quotes.
          const std::string text = s.substr(i + 1, close - i - 1);
          i = close + 1;
          emit(text, 1);
          continue;
        }
      }
      // A word.  One that starts with a quoted part is a word of quoted parts
      // (blanks and all) and what lies between them, kept with its quotes.
      size_t end = i;
      const bool quoted = s[i] == '"';
      bool unterminated = false;
      while (!ends_word(end)) {
        if (quoted && s[end] == '"') {
          const size_t close = closing(end);
          if (close >= s.size()) {
            unterminated = true;
            break;
          }
          end = close + 1;
        } else {
          ++end;
        }
      }
      if (unterminated) break;
      const std::string w = s.substr(i, end - i);
      i = end;
      if (quoted) {
        emit(w, 1);
        continue;
      }
      // Optional sign, digits, at most one dot, then an exponent letter and
      // digits with at most one sign.
      size_t k = 0;
      if (w[k] == '+' || w[k] == '-') ++k;
      bool digits = false, dot = false, ok = true;
      for (; k < w.size() && ok; ++k) {
        if (std::isdigit(static_cast<unsigned char>(w[k]))) digits = true;
        else if (w[k] == '.' && !dot) dot = true;
        else if ((w[k] == 'e' || w[k] == 'E') && k > 0) {
          size_t e = k + 1;
          if (e < w.size() && (w[e] == '+' || w[e] == '-')) ++e;
          ok = e < w.size();
          for (; e < w.size(); ++e) ok = ok && std::isdigit(static_cast<unsigned char>(w[e]));
          dot = true;
          break;
        } else ok = false;
      }
      emit(w, ok && digits ? (dot ? 3 : 2) : 1);
    }
  }
  return out;
}

uint64_t fold(const std::vector<token>& tokens) {
  uint64_t h = 1469598103934665603ull;
  for (const token& t : tokens) {
    for (unsigned char c : t.text) h = (h ^ c) * 1099511628211ull;
    h = (h ^ static_cast<unsigned>(0x100 + t.code)) * 1099511628211ull;
  }
  return h;
}

std::string file_text(const std::string& path) {
  std::string s;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

// The reader cuts tokens by blocks of bytes in one wide register or in two
// where the processor allows it, else byte by byte: every way must give the
// same tokens.  (Where the processor lacks a way, the next narrower one is
// tried twice.)
struct scan_way {
  scan_width width;
  const char* name;
};
constexpr scan_way kScanWays[] = {
    {scan_width::wide_blocks, "by wide blocks"}, {scan_width::blocks, "by blocks"}, {scan_width::bytes, "byte by byte"}};
struct narrow_scan {
  explicit narrow_scan(const scan_way& way) { widest_scan_allowed = way.width; }
  ~narrow_scan() { widest_scan_allowed = scan_width::wide_blocks; }
};

TEST(DataTokens, RealDesignsGiveTheTokensOfThePlainRules) {
  namespace fs = std::filesystem;
  fs::path root(KV_DESIGNS_DIR);
  if (!fs::is_directory(root)) GTEST_SKIP() << "no designs folder";
  for (const scan_way& way : kScanWays) {
  SCOPED_TRACE(way.name);
  narrow_scan scan(way);
  int files = 0;
  size_t largest = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".dsn") continue;
    ++files;
    const std::string text = file_text(e.path());
    largest = std::max(largest, text.size());
    std::vector<token> got;
    {
      output_capture cap;  // reports of tokens cut to length
      push_data_descriptor(e.path().c_str(), ::open(e.path().c_str(), O_RDONLY), "# ();");
      char buf[kTokenBuffer];
      int code;
      while (read_token(&code, buf, 0) == 0) got.push_back({buf, code});
      pop_work_file();
    }
    const std::vector<token> want = reference_tokens(text);
    EXPECT_GT(want.size(), 0u) << e.path();
    EXPECT_EQ(got.size(), want.size()) << e.path();
    EXPECT_EQ(fold(got), fold(want)) << e.path();
  }
  EXPECT_GT(files, 50);
  EXPECT_GT(largest, 200000u) << "a file larger than the reader's buffer";
  }
}

// Generated text that puts every kind of token across the reader's refills:
// words and numbers of every length, quoted strings with escaped quotes and
// line ends, comments, delimiters packed without blanks.
std::string generated_data_text(unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  const char* pieces[] = {"(", ")", ";", " ", "\n", "\t", "\r\n", "# note (x) \"\n", "-12", "3.25", "1e5", "2E-3", "e5", "+.", "1.2.3"};
  while (text.size() < 400000) {
    const int k = static_cast<int>(random() % 20);
    if (k < 10) {
      text += pieces[random() % (sizeof pieces / sizeof *pieces)];
    } else if (k < 16) {
      const size_t len = 1 + random() % (random() % 8 ? 12 : 900);
      for (size_t i = 0; i < len; ++i) text += "abcxyz_0123456789.-+eE$&"[random() % 24];
    } else {
      text += '"';
      const size_t len = random() % (random() % 8 ? 20 : 700);
      for (size_t i = 0; i < len; ++i) {
        const int c = static_cast<int>(random() % 12);
        text += c == 0 ? "\\\"" : c == 1 ? "\n" : c == 2 ? "(" : c == 3 ? " " : c == 4 ? "#" : "q";
      }
      text += "\" ";
    }
  }
  return text + " end";
}

// Reads every token of the descriptor; now and then up to three tokens are
// pushed back and must come again.  The first token read again otherwise
// is named in `trouble`.
std::vector<token> tokens_with_pushbacks(const char* name, int fd, std::string& trouble) {
  std::mt19937 random(9);
  std::vector<token> got;
  output_capture cap;  // reports of tokens cut to length
  push_data_descriptor(name, fd, "# ();");
  char buf[kTokenBuffer];
  int code;
  while (read_token(&code, buf, 0) == 0 && trouble.empty()) {
    got.push_back({buf, code});
    const size_t back = 1 + random() % 3;
    if (random() % 5 || got.size() < back) continue;
    for (size_t i = 0; i < back; ++i) unread_token();
    for (size_t i = got.size() - back; i < got.size() && trouble.empty(); ++i)
      if (read_token(&code, buf, 0) != 0 || !(token{buf, code} == got[i]))
        trouble = "token " + std::to_string(i) + " read again as " + buf;
  }
  pop_work_file();
  return got;
}

// A pipe that a thread fills with the text in pieces of a few hundred bytes,
// so that the reader's refills fall everywhere.  The reader closes the read
// end (the data source it makes does).
class text_in_pieces {
 public:
  text_in_pieces(const std::string& text, unsigned seed, size_t largest) {
    if (::pipe(ends_) != 0) ends_[0] = ends_[1] = -1;
    // A reader that stops early must not end the test by a broken pipe.
    saved_ = std::signal(SIGPIPE, SIG_IGN);
    writer_ = std::thread([this, &text, seed, largest] {
      std::mt19937 random(seed);
      for (size_t at = 0; at < text.size();) {
        const size_t n = std::min(text.size() - at, size_t{1} + random() % largest);
        const ssize_t w = ::write(ends_[1], text.data() + at, n);
        if (w <= 0) break;
        at += static_cast<size_t>(w);
      }
      ::close(ends_[1]);
    });
  }
  ~text_in_pieces() {
    writer_.join();
    std::signal(SIGPIPE, saved_);
  }
  int read_end() const { return ends_[0]; }

 private:
  int ends_[2];
  void (*saved_)(int);
  std::thread writer_;
};

// The same text from a file, and from a pipe that hands it over in pieces
// of a few hundred bytes, so that refills fall everywhere.
TEST(DataTokens, GeneratedTextAcrossRefills) {
  const std::string text = generated_data_text(3);
  const std::vector<token> want = reference_tokens(text);
  for (int way = 0; way < 6; ++way) {
    const bool piped = way & 1;
    SCOPED_TRACE(piped ? "pipe" : "file");
    SCOPED_TRACE(kScanWays[way / 2].name);
    narrow_scan scan(kScanWays[way / 2]);
    std::string trouble;
    std::vector<token> got;
    if (!piped) {
      data_file f(text);
      got = tokens_with_pushbacks(f.path.c_str(), ::open(f.path.c_str(), O_RDONLY), trouble);
    } else {
      text_in_pieces pipe(text, 5, 700);
      got = tokens_with_pushbacks("pipe", pipe.read_end(), trouble);
    }
    EXPECT_EQ(trouble, "");
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "token " << i;
  }
}

// The line the reader stands on, and the place of a token within its line
// in the report of a bad token: across refills (a pipe that hands the text
// over in small pieces, and a file read in whole buffers, whose refills drop
// tens of kilobytes at once), pushed-back tokens and quoted strings over
// lines.  Asked after every token, or only now and then, so that tokens are
// pushed back and read again while the reader is far ahead in its scan.
TEST(DataTokens, LineNumbersAcrossRefills) {
  const std::string text = generated_data_text(11);
  std::vector<span> spans;
  const std::vector<token> want = reference_tokens(text, &spans);
  std::vector<int> lines(text.size() + 1, 1);
  for (size_t i = 0; i < text.size(); ++i) lines[i + 1] = lines[i] + (text[i] == '\n');
  auto line_at = [&](size_t at) { return lines[at]; };
  // Far into the text, the report of a bad token.
  const size_t reported = want.size() - want.size() / 7;
  const data_file whole(text);
  for (int way = 0; way < 12; ++way) {
    const bool from_pipe = way & 1;
    const size_t asked_every = way & 2 ? 29 : 1;
    SCOPED_TRACE(kScanWays[way / 4].name);
    SCOPED_TRACE(from_pipe ? "from a pipe" : "from a file");
    SCOPED_TRACE("line asked every " + std::to_string(asked_every) + " tokens");
    narrow_scan scan(kScanWays[way / 4]);
    std::optional<text_in_pieces> pipe;
    if (from_pipe) pipe.emplace(text, 7, 900);
    std::string err, trouble;
    {
      output_capture cap;  // reports of tokens cut to length
      // A suppression of the next report left by an earlier test is used up.
      token_error_context_off();
      show_token_error_context(false);
      push_data_descriptor("gen.dsn", from_pipe ? pipe->read_end() : ::open(whole.path.c_str(), O_RDONLY), "# ();");
      char buf[kTokenBuffer];
      int code;
      for (size_t k = 0; k < want.size() && trouble.empty(); ++k) {
        if (read_token(&code, buf, 0) != 0) {
          trouble = "end at token " + std::to_string(k);
          break;
        }
        int line = 0;
        if (k % asked_every == 0) {
          source_position(&line, nullptr);
          if (line != line_at(spans[k].end)) trouble = "token " + std::to_string(k) + " on line " + std::to_string(line);
        }
        if (k % 13 == 5 && k >= 2) {
          // Two back: the reader stands at the start of the token before.
          unread_token();
          unread_token();
          if (k % asked_every == 0) {
            source_position(&line, nullptr);
            if (line != line_at(spans[k - 1].start))
              trouble = "back at token " + std::to_string(k - 1) + " on line " + std::to_string(line);
          }
          for (size_t again = k - 1; again <= k; ++again)
            if (read_token(&code, buf, 0) != 0 || !(token{buf, code} == want[again]))
              trouble = "token " + std::to_string(again) + " read again as " + buf;
        }
        if (k == reported) show_token_error_context(true);
      }
      pop_work_file();
      err = cap.out() + cap.err();
    }
    EXPECT_EQ(trouble, "");
    // The report names the line and the place in it of the last token read:
    // a line break between two tokens starts the count again.
    int place = 1;
    for (size_t j = reported; j > 0 && text.find('\n', spans[j - 1].end) >= spans[j].start; --j) ++place;
    const std::string expected = "Error in file gen.dsn, line " + std::to_string(line_at(spans[reported].end)) +
                                 ": token " + std::to_string(place) + " = ";
    EXPECT_NE(err.find(expected), std::string::npos) << expected << "\n" << err.substr(0, 400);
  }
}

// Skipping the rest of a line stops at its line break, also inside what
// would have been a quoted string; a token pushed back after the skip is read
// again with what the skip passed over.
TEST(DataTokens, SkipToTheNextLine) {
  struct {
    const char* text;
    int reads_before;
    int unreads_after;
    tl expected;
  } cases[] = {
      {"a b c\nd e\n", 1, 0, {{"a", 1}, {"d", 1}, {"e", 1}}},
      {"a \"x\ny\" z\nw", 1, 0, {{"a", 1}, {"y\"", 1}, {"z", 1}, {"w", 1}}},
      {"a b c\nd", 1, 1, {{"a", 1}, {"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}},
      {"a b", 2, 0, {{"a", 1}, {"b", 1}}},
  };
  for (auto& c : cases) {
    for (const scan_way& way : kScanWays) {
      SCOPED_TRACE(c.text);
      SCOPED_TRACE(way.name);
      narrow_scan scan(way);
      data_file f(c.text);
      push_data_descriptor(f.path.c_str(), ::open(f.path.c_str(), O_RDONLY), "# ();");
      std::vector<token> got;
      char buf[kTokenBuffer];
      int code;
      for (int i = 0; i < c.reads_before && read_token(&code, buf, 0) == 0; ++i) got.push_back({buf, code});
      skip_rest_of_line();
      for (int i = 0; i < c.unreads_after; ++i) unread_token();
      while (read_token(&code, buf, 0) == 0) got.push_back({buf, code});
      pop_work_file();
      EXPECT_EQ(got, c.expected);
    }
  }
}

// A data source covered by another source reads on where it stood once the
// other is gone: typed reads and reports take its tokens, not what the
// other source read last (a token, or its end).
// A data source that goes away with tokens still at hand leaves none of
// them to the source beneath.
TEST(DataTokens, SourceBeneathReadsItsOwnTokensAfterAPop) {
  for (const scan_way& way : kScanWays) {
    SCOPED_TRACE(way.name);
    narrow_scan scan(way);
    data_file f("(a 7 2.5 b c d e f)\n");
    run_command_string("p 5", "# ();");
    set_command_syntax(0, '"', '#', "# ();", nullptr);
    push_data_descriptor(f.path.c_str(), ::open(f.path.c_str(), O_RDONLY), "# ();");
    char buf[kTokenBuffer];
    int code;
    ASSERT_EQ(read_token(&code, buf, 0), 0);
    EXPECT_STREQ(buf, "(");
    pop_work_file();
    ASSERT_EQ(read_token(&code, buf, 0), 0);
    EXPECT_STREQ(buf, "p");
    EXPECT_EQ(code, TOKEN_WORD);
    ASSERT_EQ(read_token(&code, buf, 0), 0);
    EXPECT_STREQ(buf, "5");
    EXPECT_EQ(code, TOKEN_INT);
    EXPECT_NE(read_token(&code, buf, 0), 0);
    pop_work_file();
  }
}

TEST(DataTokens, ReadsOnAfterAnotherSourceOnTop) {
  data_file covering("x 99");
  for (bool data_on_top : {false, true}) {
    for (const scan_way& way : kScanWays) {
      SCOPED_TRACE(data_on_top ? "data source on top" : "command string on top");
      SCOPED_TRACE(way.name);
      narrow_scan scan(way);
      data_file f("(a 7 2.5 b)\n");
      output_capture cap;
      push_data_descriptor(f.path.c_str(), ::open(f.path.c_str(), O_RDONLY), "# ();");
      char buf[kTokenBuffer];
      int code;
      ASSERT_EQ(read_token(&code, buf, 0), 0);
      ASSERT_EQ(read_token(&code, buf, 0), 0);
      EXPECT_STREQ(buf, "a");
      if (data_on_top) {
        push_data_descriptor(covering.path.c_str(), ::open(covering.path.c_str(), O_RDONLY), "# ();");
      } else {
        run_command_string("x 99", "# ();");
        set_command_syntax(0, '"', '#', "# ();", nullptr);
      }
      int value = 0;
      ASSERT_EQ(read_token(&code, buf, 0), 0);
      ASSERT_EQ(read_int(&value), 0);
      EXPECT_EQ(value, 99);
      EXPECT_NE(read_token(&code, buf, 0), 0);
      pop_work_file();
      ASSERT_EQ(read_int(&value), 0);
      EXPECT_EQ(value, 7);
      double real = 0;
      ASSERT_EQ(read_real(&real), 0);
      EXPECT_EQ(real, 2.5);
      token_error_context_off();
      show_token_error_context(false);
      EXPECT_EQ(read_int_or_report(&value, "test"), 1);
      pop_work_file();
      const std::string err = cap.out() + cap.err();
      EXPECT_NE(err.find("saw b while parsing test"), std::string::npos) << err;
    }
  }
}

}  // namespace

namespace {

// The texts of the tokens of a file read as a design file is read (quotes
// kept, a "#" at the start of a word a comment, quoted blanks split or
// not, the quote character given), through a descriptor or by lines, each
// read with the flags given, by turns into a buffer and whole.  (The codes
// differ by design: a line source takes 1/4 for a fraction.)
std::vector<std::string> design_file_tokens(const std::string& path, bool split, bool by_descriptor, char quote = '"',
                                            int flags = 0) {
  const unsigned options = KEEP_QUOTES | WORD_COMMENTS | (split ? unsigned(SPLIT_QUOTED_BLANKS) : 0u);
  if (by_descriptor) {
    push_data_descriptor(path.c_str(), ::open(path.c_str(), O_RDONLY), "# ();");
  } else {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return {};
    push_work_file(path.c_str(), f, -1, nullptr, "# ();");
  }
  set_command_syntax(options, quote, '#', "# ();", nullptr);
  std::vector<std::string> out;
  std::string text;
  char buffer[kTokenBuffer];
  int code;
  for (;;) {
    if (out.size() % 2) {
      if (read_token_text(&code, text, flags) != 0) break;
    } else {
      if (read_token(&code, buffer, flags) != 0) break;
      text = buffer;
    }
    out.push_back(text);
  }
  pop_work_file();
  return out;
}

// The first place where two lists of tokens part, for the report.
std::string first_difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return "token " + std::to_string(i) + ": [" + a[i] + "] and [" + b[i] + "]";
  return a.size() == b.size() ? "" : "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

}  // namespace

// A design file gives the same tokens read through a descriptor as by
// lines, with quoted blanks kept or split: a quoted token keeps its quotes,
// a quote inside a word opens a quoted part of it, and quoting ends at a
// line's end (a double quote added) or, split, at a blank.
TEST(DataTokens, ADesignFileGivesTheSameTokensEitherWay) {
  const char* const cases[] = {
      "(net \"my net\" (pins \"U1\"-\"1\" a\"b c\"d))\n",
      "(name \"open (x)\n  y) \"\" \"a\\\" b\" # \"c\n",
      "(host \"a\tb\") (k 'x y')\r\n(z \"q\r\nw\")",
      "(file \"a long file name in quotes.dsn\") (f \"x\"y) (g 'it''s')\n",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    data_file f(text);
    for (const bool split : {false, true}) {
      SCOPED_TRACE(split ? "quoted blanks split" : "quoted blanks kept");
      // Also under another quote character or none, and for readers that
      // ask for the quotes (or double quotes, of a file name) removed.
      for (const char quote : {'"', '\'', '\0'})
        for (const int flags : {0, TOKEN_STRIP_QUOTES, TOKEN_FILE_NAME}) {
          SCOPED_TRACE(std::string("quote ") + (quote ? quote : '0') + ", flags " + std::to_string(flags));
          const std::vector<std::string> lines = design_file_tokens(f.path, split, false, quote, flags);
          for (const scan_way& way : kScanWays) {
            SCOPED_TRACE(way.name);
            narrow_scan scan(way);
            EXPECT_EQ(first_difference(lines, design_file_tokens(f.path, split, true, quote, flags)), "");
          }
        }
    }
  }
}

// Every shared design, and generated text across the reader's refills,
// read both ways.
TEST(DataTokens, RealDesignsAndGeneratedTextGiveTheSameTokensEitherWay) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  fs::path root(KV_DESIGNS_DIR);
  if (fs::is_directory(root))
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".dsn") paths.push_back(e.path().string());
  const data_file generated(generated_data_text(5));
  paths.push_back(generated.path);
  output_capture cap;  // reports of tokens cut to length
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    for (const bool split : {false, true}) {
      SCOPED_TRACE(split ? "quoted blanks split" : "quoted blanks kept");
      const std::vector<std::string> lines = design_file_tokens(path, split, false);
      EXPECT_GT(lines.size(), 0u);
      for (const scan_way& way : kScanWays) {
        SCOPED_TRACE(way.name);
        narrow_scan scan(way);
        EXPECT_EQ(first_difference(lines, design_file_tokens(path, split, true)), "");
      }
    }
  }
}
