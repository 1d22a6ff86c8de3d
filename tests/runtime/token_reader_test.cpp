#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "database/units.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "support/capture.h"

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
  ASSERT_EQ(read_token(&code, buf, 0), 0);
  EXPECT_STREQ(buf, "y");
  pop_work_file();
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
    char name[] = "/tmp/kvtokXXXXXX";
    int fd = mkstemp(name);
    path = name;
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

TEST(DataTokens, EveryRealDesignReadsToItsEnd) {
  namespace fs = std::filesystem;
  fs::path root(KV_DESIGNS_DIR);
  if (!fs::is_directory(root)) GTEST_SKIP() << "no designs folder";
  int files = 0;
  output_capture cap;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".dsn") continue;
    ++files;
    push_data_descriptor(e.path().c_str(), ::open(e.path().c_str(), O_RDONLY), "# ();");
    char buf[kTokenBuffer];
    int code;
    long count = 0;
    while (read_token(&code, buf, 0) == 0) ++count;
    pop_work_file();
    EXPECT_GT(count, 0) << e.path();
  }
  EXPECT_GT(files, 50);
}

}  // namespace
