#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/controls.h"
#include "runtime/expressions.h"
#include "runtime/variables.h"
#include "selection/selection.h"
#include "runtime/shell_state.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "undo/undo_commands.h"
#include "support/temp_folder.h"

namespace {

struct outcome {
  int status;
  int kind;
  std::string text;
};

outcome eval(const char* text) {
  typed_value v;
  int r = expr_evaluate(text, v);
  outcome o{r, v.kind, ""};
  if (r == 0) {
    char* t = gui_value_text(v);
    o.text = t ? t : "<none>";
    delete[] t;
  }
  return o;
}

TEST(Expressions, ValuesAndTypes) {
  gui_set_variable("exprTestName", "board", nullptr, 1);
  set_ctrl_value("expr_test_ctrl", 12);
  struct {
    const char* text;
    int kind;
    const char* value;
  } cases[] = {
      {"(1 + 2 * 3)", VALUE_INT, "7"},
      {"(7 / 2)", VALUE_INT, "3"},
      {"(7.0 / 2)", VALUE_REAL, "3.5"},
      {"(-7 % 3)", VALUE_INT, "-1"},
      {"(7.9 % 3)", VALUE_INT, "1"},
      {"(1 , 2)", VALUE_INT, "2"},
      {"(0 ? 1 : 2.5)", VALUE_REAL, "2.5"},
      {"(1 ? 'a' : 'b')", VALUE_STRING, "a"},
      {"('ab' + 'c' == 'abc')", VALUE_INT, "1"},
      {"('b' > 'a')", VALUE_INT, "1"},
      {"(1 < 2 && 2 < 1 || 1)", VALUE_INT, "1"},
      {"(! 0 + -(3))", VALUE_INT, "-2"},  // a lone ! sticks to its neighbour: it needs a blank
      {"(2>=2)", VALUE_INT, "1"},
      {"(exprTestName == 'board')", VALUE_INT, "1"},
      {"(&expr_test_ctrl + &no_such_ctrl)", VALUE_INT, "12"},
      {"(strlen(a b) )", VALUE_INT, "3"},
      {"(is_nonblank( ) + is_nonblank(x))", VALUE_INT, "1"},
      {"(1 + 2.5)", VALUE_REAL, "3.5"},
  };
  for (auto& c : cases) {
    outcome o = eval(c.text);
    EXPECT_EQ(o.status, 0) << c.text;
    EXPECT_EQ(o.kind, c.kind) << c.text;
    EXPECT_EQ(o.text, c.value) << c.text;
  }
}

TEST(Expressions, Failures) {
  struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"(5 / 0)", "Divide by zero in expression"},
      {"(5 % 0.4)", "Divide by zero in expression"},
      {"('a' == 1)", "Expression parsing error: syntax error"},
      {"('a' , 'b')", "Expression parsing error: syntax error"},
      {"(no_such_variable_x > 0)", "Uninitialized variable <no_such_variable_x>"},
      {"('open + 'b')", "missing trailing quote"},
      {"(1 +)", "Expression parsing error: syntax error"},
      {"(1 2)", "Expression parsing error: syntax error"},
  };
  for (auto& c : cases) {
    output_capture cap;
    EXPECT_NE(eval(c.text).status, 0) << c.text;
    EXPECT_NE(cap.err().find(c.message), std::string::npos) << c.text << "\n" << cap.err();
  }
}

// Each comparison and logical operator with an outcome of each kind, the
// boundary cases among them: an operator taken for its neighbour ("<=" for
// "<", "&&" for "||") gives one of them wrong.
TEST(Expressions, ComparisonsAndLogicBothWays) {
  struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"(1 < 2)", "1"},       {"(2 < 2)", "0"},         {"(2 <= 2)", "1"},        {"(3 <= 2)", "0"},
      {"(3 > 2)", "1"},       {"(2 > 2)", "0"},         {"(2 >= 2)", "1"},        {"(1 >= 2)", "0"},
      {"(2 == 2)", "1"},      {"(2 == 3)", "0"},        {"(2 != 3)", "1"},        {"(2 != 2)", "0"},
      {"(1.5 <= 1.5)", "1"},  {"(1 < 1.5)", "1"},       {"(1.5 > 2)", "0"},       {"(2 == 2.0)", "1"},
      {"('a' <= 'a')", "1"},  {"('b' <= 'a')", "0"},    {"('a' < 'a')", "0"},     {"('a' != 'b')", "1"},
      {"(1 && 1)", "1"},      {"(1 && 0)", "0"},        {"(0 && 1)", "0"},        {"(0.5 && 2)", "1"},
      {"(0 || 1)", "1"},      {"(1 || 0)", "1"},        {"(0 || 0)", "0"},        {"(0.0 || 0)", "0"},
      {"(! 0)", "1"},         {"(! 3)", "0"},
      // Precedence and associativity.
      {"(10 - 3 - 2)", "5"},  {"(8 / 2 / 2)", "2"},     {"(2 * 3 % 4)", "2"},     {"(1 + 2 == 3 && 4 > 3)", "1"},
      {"(0 || 1 && 0)", "0"}, {"(1 || 0 && 0)", "1"},   {"(1 == 1 < 2)", "1"},    {"(-2 * -3)", "6"},
      {"(0 ? 1 : 0 ? 2 : 3)", "3"},                     {"(1 ? 0 ? 5 : 6 : 7)", "6"},
      {"(1 , 2 , 3)", "3"},   {"(1 ? 2 , 3 : 4)", "3"}, {"((((1 + 2)) * 3))", "9"},
  };
  for (auto& c : cases) {
    outcome o = eval(c.text);
    EXPECT_EQ(o.status, 0) << c.text;
    EXPECT_EQ(o.kind, VALUE_INT) << c.text;
    EXPECT_EQ(o.text, c.value) << c.text;
  }
}

// Nesting costs the parser's stacks, which stop at their limit with the
// parser's message instead of taking the machine stack with them.
TEST(Expressions, DeepNestingFailsWithTheParserMessage) {
  auto nested = [](int depth, const char* open, const char* core, const char* close) {
    std::string t = "(";
    for (int i = 0; i < depth; ++i) t += open;
    t += core;
    for (int i = 0; i < depth; ++i) t += close;
    return t + ")";
  };
  EXPECT_EQ(eval(nested(8000, "(", "7", ")").c_str()).text, "7") << "deep nesting within the limit evaluates";
  EXPECT_EQ(eval(nested(9001, "- ", "7", "").c_str()).text, "-7");
  for (const std::string& text : {nested(12000, "(", "1", ")"), nested(100000, "- ", "1", "")}) {
    output_capture cap;
    EXPECT_EQ(eval(text.c_str()).status, 1);
    EXPECT_NE(cap.err().find("Expression parsing error: yacc stack overflow"), std::string::npos) << cap.err();
  }
  EXPECT_EQ(eval("(2 + 3)").text, "5") << "the next expression starts afresh";
}

// isa answers from the design's objects (wildcards allowed) and the file
// system; is_selected from the selection.
TEST(Expressions, IsaAndIsSelectedAskTheDesign) {
  design_builder b(2);
  b.net("CLK1");
  b.net("DATA");
  place_typ* u1 = b.component("U1", b.image("DIP"), 0, 0);
  const std::string folder = make_temp_folder("kv_isa_").string();
  std::string existing = folder + "/in.txt";
  std::string fresh = folder + "/out.txt";
  std::FILE* f = std::fopen(existing.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  struct {
    std::string text;
    const char* value;
  } cases[] = {
      {"(isa(CLK1 net))", "1"},
      {"(isa(CLK* net))", "1"},
      {"(isa(ADDR* net))", "0"},
      {"(isa(U1 component))", "1"},
      {"(isa(U2 component))", "0"},
      {"(isa(DATA component))", "0"},
      {"(isa(" + existing + " rfile))", "1"},
      {"(isa(" + fresh + " rfile))", "0"},
      {"(isa(" + fresh + " wfile))", "1"},
      {"(isa(/no/such/folder/x wfile))", "0"},
      {"(is_selected(comps) + is_selected( nets ))", "0"},
  };
  for (auto& c : cases) EXPECT_EQ(eval(c.text.c_str()).text, c.value) << c.text;
  EXPECT_NE(access(fresh.c_str(), F_OK), 0) << "asking about a file to write creates none";
  {
    output_capture cap;
    EXPECT_EQ(eval("(isa(x nonsense))").status, -1);
    EXPECT_NE(cap.err().find("nonsense"), std::string::npos);
  }
  ++command_counter;
  begin_undoable_command("test");
  select_component_objects(u1, SELECT_ON, true, false, false);
  finish_undoable_command();
  EXPECT_EQ(eval("(is_selected(comps))").text, "1");
  EXPECT_EQ(eval("(is_selected(wires))").text, "0");
  std::remove(existing.c_str());
  rmdir(folder.c_str());
}

TEST(Conditions, TruthOfValues) {
  output_capture cap;
  EXPECT_EQ(eval_condition("(3)"), 3);
  EXPECT_EQ(eval_condition("(0.5)"), 1);
  EXPECT_EQ(eval_condition("('on')"), 1);
  EXPECT_EQ(eval_condition("('ON')"), 1);
  EXPECT_EQ(eval_condition("('off')"), 0);
  EXPECT_EQ(eval_condition("(undefined_thing_q)"), 0) << "an evaluation error counts as false";
  EXPECT_EQ(eval_condition("(isa(x nonsense))"), -1) << "a failing built-in";
  bool failed = false;
  eval_condition("(1 / 0)", &failed);
  EXPECT_TRUE(failed);
  eval_condition("(-1)", &failed);
  EXPECT_FALSE(failed);
}

TEST(Variables, KnownNamesWatchesAndCompanions) {
  output_capture cap;
  gui_set_variable("varTestKnown", nullptr, nullptr, 0);
  gui_set_variable("varTestKnown", "user", nullptr, 1);
  EXPECT_NE(cap.err().find("Sorry, variable varTestKnown is reserved"), std::string::npos);
  typed_value five;
  five.set_int(5);
  EXPECT_EQ(gui_set_variable_value("varTestKnown", five, false), 1);
  EXPECT_EQ(gui_set_variable_value("varTestKnown", five, true), 0);
  EXPECT_EQ(gui_variable_value("VARTESTKNOWN")->i, 5) << "names fold case";

  variable_watches_enabled = true;
  static int calls = 0;
  calls = 0;
  auto watch = [](const char*, const char*, const char*, void*) { ++calls; };
  gui_watch_variable("varTestWatched", watch, nullptr, 0);
  gui_watch_variable("varTestWatched", watch, nullptr, 0);
  gui_set_variable("varTestWatched", "a", nullptr, 3);
  gui_set_variable("varTestWatched", "a", nullptr, 3);
  EXPECT_EQ(calls, 1) << "the same value again calls no watch";
  EXPECT_EQ(gui_watch_count("varTestWatched", 0), 2);
  gui_unwatch_variable("varTestWatched", watch, nullptr, 0);
  gui_set_variable("varTestWatched", "b", nullptr, 3);
  EXPECT_EQ(calls, 2) << "a watch added twice must be removed twice";
  gui_unwatch_variable("varTestWatched", watch, nullptr, 0);
  gui_set_variable("varTestWatched", "c", nullptr, 3);
  EXPECT_EQ(calls, 2);
  variable_watches_enabled = false;

  char* companion = gui_companion_text("varTestWatched");
  EXPECT_STREQ(companion, "c");
  delete[] companion;
}

TEST(Variables, FileNamesReadBackQuoted) {
  gui_set_variable("outfile", "my file.w", nullptr, 1);
  gui_set_variable("output", "my file.w", nullptr, 1);
  char* a = gui_get_variable_string("outfile", 0);
  char* b = gui_get_variable_string("output", 0);
  EXPECT_STREQ(a, "\"my file.w\"");
  EXPECT_STREQ(b, "my file.w");
  delete[] a;
  delete[] b;
}

}  // namespace
