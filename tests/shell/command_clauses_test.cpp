// The clause readers and option readers that the design commands share:
// each is fed a command text and its result, its report and what it set are
// checked.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/rule_record.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "shell/command_clauses.h"
#include "shell/command_step.h"
#include "route/control/routing_params.h"
#include "shell/design_routines.h"
#include "reader/object_gaps.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/variables.h"

namespace {

// Runs the reader on the text as the rest of a command line; what it
// reported goes to messages.
template <typename F>
int with_input(const char* text, F reader, std::string* messages = nullptr) {
  // The second argument lists the characters that form tokens of their own, so "(up" would read as
  // two tokens. The reader takes its input from this text until it is popped.
  run_command_string(text, "# ();");
  output_capture cap;
  const int result = reader();
  const std::string all = cap.out() + cap.err();
  if (messages) *messages = all;
  // Balances the push above. Whatever the reader left unread, as after an error, goes with it and
  // cannot leak into the next case.
  pop_work_file();
  return result;
}

// The results are 1 for left, 2 for center, 3 for right and 0 for a refused clause. A bare "#"
// counts as center, the words are matched with their case, and a clause without its "#" is refused
// even when the alignment is valid.
TEST(AppendOptions, ClauseGivesTheAlignmentOnlyWhenItIsWhole) {
  struct row {
    const char* text;
    int alignment;
  } rows[] = {
      {"# text", 2},           {"( left ) # text", 1},  {"( right ) # text", 3}, {"( center ) # text", 2},
      {"( Left ) # text", 0},  {"( left ) text", 0},    {"( left # text", 0},    {"( middle ) # text", 0},
      {"text", 0},             {"", 0},
  };
  // "append" reads its clause with "#" as a token, after the command word.
  auto read = [] {
    // The syntax decides how characters split into tokens, so it is set before the first read.
    set_command_syntax(0, '"', '#', "# ();", nullptr);
    char word[kTokenBuffer];
    int code = 0;
    // Takes the word "append" off the input, so that the option reader starts at the clause
    // itself.
    read_token(&code, word);
    return parse_append_options();
  };
  for (const row& r : rows) {
    const std::string line = std::string("append ") + r.text;
    EXPECT_EQ(with_input(line.c_str(), read), r.alignment) << r.text;
  }
}

TEST(ComponentOption, NamesAreCollectedOnceAndErrorsReported) {
  design_builder b(2);
  image_typ* image = b.image("IMG");
  place_typ* u1 = b.component("U1", image, 0, 0);
  place_typ* u2 = b.component("U2", image, 1000, 0);
  std::vector<place_typ*> list;
  // The option reader is handed its first token already read, which is why the texts lack the
  // opening parenthesis. The inner lambda copies that pointer, as it outlives the call that made
  // it.
  auto read = [&list](const char* first) {
    return [&list, first] { return parse_component_option(first, "extract poly_gate_keepout", &list); };
  };
  std::string messages;
  // The short word "comp" is accepted too. The second U2 is dropped and the order of first mention
  // is kept, so the list is U2, U1.
  EXPECT_EQ(with_input("comp U2 U1 U2 )", read("("), &messages), 0) << messages;
  EXPECT_EQ(list, (std::vector<place_typ*>{u2, u1}));
  struct row {
    const char* first;
    const char* text;
    const char* message;
  } rows[] = {
      {"x", "component U1 )", "Expected ( or ), saw x while parsing extract poly_gate_keepout"},
      {"(", "", "Unexpected end of file while parsing extract poly_gate_keepout"},
      {"(", "net U1 )", "Unrecognized extract poly_gate_keepout option net"},
      {"(", "component U9 )", "Unrecognized component U9"},
      {"(", "component U1", "Unexpected end of file while parsing extract poly_gate_keepout"},
  };
  for (const row& r : rows) {
    list.clear();
    EXPECT_EQ(with_input(r.text, read(r.first), &messages), 1) << r.text;
    EXPECT_NE(messages.find(r.message), std::string::npos) << r.text << ": " << messages;
  }
}

TEST(RouteDiagonal, ModeSwitchAndVariables) {
  struct row {
    const char* text;
    int result, mode;
    bool no_diagonal;
    const char* variable_on;  // the one dialog variable set on, or none
    bool trace;
  } rows[] = {
      {"off", 0, 0, true, "dialog_route_off", false},
      {"always", 0, 4, false, "dialog_route_always", false},
      {"on", 0, 0, false, "dialog_route_on", false},
      {"on 3", 0, 3, false, nullptr, false},
      {"on 9", 0, 9, false, nullptr, true},
      {"on sometimes", 1, -7, true, nullptr, false},
      {"maybe", 1, -7, true, nullptr, false},
      {"", 1, -7, true, nullptr, false},
  };
  for (const row& r : rows) {
    // Start values that no valid text produces together: a refused text must leave both untouched,
    // which the rows with -7 and true check.
    int mode = -7;
    bool no_diagonal = true;
    std::string messages;
    const int result = with_input(
        r.text, [&] { return zor_com2_parse_route_diagonal("diagonal_mode", &mode, &no_diagonal); }, &messages);
    EXPECT_EQ(result, r.result) << r.text;
    EXPECT_EQ(mode, r.mode) << r.text;
    EXPECT_EQ(no_diagonal, r.no_diagonal) << r.text;
    // All three variables are looked at for every row, because setting one must leave the others
    // off; "on 3" leaves all of them off. A row without a name is tested for null before the
    // string comparison.
    for (const char* v : {"dialog_route_on", "dialog_route_off", "dialog_route_always"})
      EXPECT_EQ(published_var(v), r.variable_on && std::string(v) == r.variable_on ? "on" : "off") << r.text << " " << v;
    // The trace line is expected only for 9, which is still stored and still returns 0.
    EXPECT_EQ(messages.find("route_diagonal_val =9 control.no_diag=0") != std::string::npos, r.trace) << r.text;
  }
}

TEST(GridValue, DirectionChoosesTheAxisAndOffsetsFollow) {
  // Expected values in user units; -3 and -5 are the values before.
  struct row {
    const char* text;
    int result;
    int32_t x, y, x_offset, y_offset;
  } rows[] = {
      {"10", 0, 10, 10, -5, -5},
      {"10 (direction y)", 0, -3, 10, -5, -5},
      {"10 (dir x) (offset 2)", 0, 10, -3, 2, -5},
      {"10 (offset 2)", 0, 10, 10, 2, 2},
      {"-4", 0, -1, -1, -5, -5},
      {"10 (direction z)", 1, -3, -3, -5, -5},
      {"10 (spacing 2)", 1, -3, -3, -5, -5},
      {"10 (direction x", 1, -3, -3, -5, -5},
  };
  // Reading "1" gives the stored length of one user unit, so the table can be written in user
  // units whatever the scale is.
  int32_t unit = 0, ignored = 0;
  ASSERT_EQ(with_input("1", [&] { return read_grid_value(&unit, &ignored, &ignored, &ignored, &ignored); }), 0);
  // The marks -3 and -5 mean "left as it was" and -1 is what a negative grid is stored as, so
  // these pass unscaled. Other values are multiplied: 10 becomes 10 * unit.
  auto scaled = [unit](int32_t v) { return v == -3 || v == -5 || v == -1 ? v : v * unit; };
  for (const row& r : rows) {
    // The targets are set anew for each row. "10 (direction x" fails at its missing parenthesis
    // and must leave all four as they were, so nothing may be stored before the clauses are
    // complete.
    int32_t value = 0, x = -3, y = -3, xo = -5, yo = -5;
    EXPECT_EQ(with_input(r.text, [&] { return read_grid_value(&value, &x, &y, &xo, &yo); }), r.result) << r.text;
    EXPECT_EQ(x, scaled(r.x)) << r.text;
    EXPECT_EQ(y, scaled(r.y)) << r.text;
    EXPECT_EQ(xo, scaled(r.x_offset)) << r.text;
    EXPECT_EQ(yo, scaled(r.y_offset)) << r.text;
  }
}

TEST(ShadowRatio, LimitedAndReportedOutsideTheRange) {
  // Limiting and reporting have different bounds. Values are held between 0.01 and 0.99, but 1.0
  // and 0.005 are adjusted silently; only 1.5, -0.2 and NaN are reported. NaN ends at the lower
  // limit.
  struct row {
    double ratio, stored;
    bool reported;
  } rows[] = {{1.5, 0.99, true}, {1.0, 0.99, false}, {0.005, 0.01, false},
              {0.5, 0.5, false}, {-0.2, 0.01, true},  {NAN, 0.01, true}};
  for (const row& r : rows) {
    output_capture cap;
    set_shadow_ratio(r.ratio);
    const std::string messages = cap.err() + cap.out();
    EXPECT_DOUBLE_EQ(shadow_ratio_setting, r.stored) << r.ratio;
    EXPECT_EQ(messages.find("Shadow ratio") != std::string::npos, r.reported) << r.ratio;
  }
}

TEST(CrossingClearances, WarnsOnceInIcModeWhenAClearanceGrows) {
  // Both rules are copies, so the default rule stays unchanged for other tests.
  rule_typ* before = clone_rule(&default_rule());
  rule_typ* after = clone_rule(&default_rule());
  set_blank_clearances(before, 10);
  set_blank_clearances(after, 10);
  // One entry grows from 10 to 12, which is enough to call for the warning.
  after->clearance[3][4] = 12;
  bool warned = false;
  ic_mode_flag = false;
  check_crossing_clearances(after, before, &warned, false);
  EXPECT_FALSE(warned) << "PCB mode";
  ic_mode_flag = true;
  {
    output_capture cap;
    // With the arguments swapped the same entry goes from 12 to 10, so no warning is due.
    check_crossing_clearances(before, after, &warned, false);
    EXPECT_FALSE(warned) << "a clearance that shrinks";
    check_crossing_clearances(after, before, &warned, false);
    EXPECT_TRUE(warned);
    // The flag is already true here, and it is what keeps this call silent. It belongs to the
    // caller, so a fresh flag would allow the warning again.
    check_crossing_clearances(after, before, &warned, false);
    const std::string messages = cap.err() + cap.out();
    // Equal first and last positions mean at most one occurrence. They are also equal when the
    // text is absent, so the next check is needed to prove that it was printed.
    EXPECT_EQ(messages.find("accessibility to the pin"), messages.rfind("accessibility to the pin")) << "warned once";
    EXPECT_NE(messages.find("accessibility to the pin"), std::string::npos);
  }
  ic_mode_flag = false;
  destroy_rule(before);
  destroy_rule(after);
}

TEST(ObjectGaps, LayerPairGapIsSetBothWays) {
  inter_layer_typ* table = new_inter_layer();
  EXPECT_EQ(set_layer_pair_gap(table, "pin_via", 10, false), 0);
  // The two halves of the type name choose the indexes, pin 2 and via 4, and the value is written
  // to the mirrored entry as well.
  EXPECT_EQ(table->clearance[2][4], 10);
  EXPECT_EQ(table->clearance[4][2], 10);
  std::string messages;
  // The names come as an argument, so the input is empty; with_input serves here to catch the
  // message.
  EXPECT_EQ(with_input("", [&] { return set_layer_pair_gap(table, "pin_pad", 3); }, &messages), 1);
  EXPECT_NE(messages.find("Unrecognized token pin_pad while parsing type"), std::string::npos) << messages;
  free_inter_layer(table);
}

TEST(ObjectGaps, ScaleViaArraySetsItsBits) {
  namespace b = rule_flag_bits;
  struct row {
    const char* text;
    int flag, result;
    uint32_t bits;  // of scaling given, up and down
  } rows[] = {
      {"up )", 1, 0, b::kScalingGiven | b::kScaleUp},
      {"down", 0, 0, b::kScalingGiven | b::kScaleDown},
      {"up_down )", 1, 0, b::kScalingGiven | b::kScaleUp | b::kScaleDown},
      {"off )", 1, 0, b::kScalingGiven},
      {"sideways )", 1, 1, 0},
      {"up", 1, 1, 0},
      {"", 1, 1, 0},
  };
  // The flag says whether a closing parenthesis must follow: "down" passes with 0, while "up"
  // fails with 1. That failure leaves no bits, so they may be set only once the parenthesis is
  // read. "off" records that scaling was given, with neither direction.
  for (const row& r : rows) {
    rule_typ* rule = clone_rule(&default_rule());
    // The copy may carry these bits from the default rule. Clearing them first makes the check
    // show only what the reader set.
    rule->rule_flags &= ~(b::kScalingGiven | b::kScaleUp | b::kScaleDown);
    EXPECT_EQ(with_input(r.text, [&] { return read_scale_via_array(rule, r.flag); }), r.result) << r.text;
    EXPECT_EQ(rule->rule_flags & (b::kScalingGiven | b::kScaleUp | b::kScaleDown), r.bits) << r.text;
    destroy_rule(rule);
  }
}

}  // namespace

namespace {

TEST(PausableCommand, FlagIsRestoredAfterTheKind) {
  // The flag is a global, so it gets a known value first; the check after the call then shows that
  // the run left it at that value.
  pausable_command_flag = false;
  EXPECT_EQ(run_pausable_command(kKindNone), 0);
  EXPECT_FALSE(pausable_command_flag);
}

}  // namespace
