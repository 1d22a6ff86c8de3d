// The device-placement rules that "define" gives in IC mode: spacings
// between component types, IO port types and folding thresholds, as a user
// types them, each taken back by "undo" and made again by "redo".
#include <gtest/gtest.h>

#include <string>

#include "database/design.h"
#include "database/library.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "ic/devplace/comp_types.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "undo/undo_commands.h"

namespace {

// One image of type n_transistor, one of type p_transistor, one without a
// type; IC mode on.
struct DefineIcRules : ::testing::Test {
  design_builder b;
  void SetUp() override {
    ic_mode_flag = true;
    clear_undo_history();
    for (const char* type : {"n_transistor", "p_transistor"}) {
      image_typ* image = b.image(type);
      prop_value v;
      v.text = type;
      set_user_property(&image->properties, "type", v, prop_kind::kText);
    }
    b.image("plain");
    reset_dlp_comp_types();
  }
  void TearDown() override {
    reset_dlp_comp_types();
    clear_undo_history();
    ic_mode_flag = false;
  }
  static int run(const std::string& line, std::string* out = nullptr) {
    int result = -9;
    const std::string printed = run_command_line(line.c_str(), &result);
    if (out) *out = printed;
    return result;
  }
  static dlp_comp_type& type(const char* name) {
    for (dlp_comp_type& t : dlp_comp_types().types)
      if (t.name == name) return t;
    ADD_FAILURE() << "no type " << name;
    return dlp_comp_types().types.front();
  }
  static const dlp_spacing_entry& entry(const char* a, const char* b) { return type(a).spacing[type(b).index]; }
};

TEST_F(DefineIcRules, TheTableStartsWithTheBuiltInAndTheImageTypes) {
  std::string names;
  for (const dlp_comp_type& t : dlp_comp_types().types) names += t.name + (t.isPort() ? "* " : " ");
  EXPECT_EQ(names, "feedthrough* undefined left* right* top* bottom* boundary* n_transistor p_transistor ");
  EXPECT_EQ(entry("n_transistor", "n_transistor").overlap, 1);
  EXPECT_EQ(entry("n_transistor", "p_transistor").overlap, 0);
  EXPECT_EQ(entry("left", "undefined").overlap, 1) << "a port may overlap a device";
  EXPECT_EQ(entry("left", "right").overlap, 0);
}

TEST_F(DefineIcRules, SpacingsGoBothWaysAlongTheTypeSequence) {
  ASSERT_EQ(run("define (component_spacing (type n_transistor p_transistor) (type undefined left) (distance 3 2))"),
            0);
  // n-p, p-undefined and undefined-left; halves of an odd distance differ.
  for (auto [a, c] : {std::pair{"n_transistor", "p_transistor"}, {"p_transistor", "undefined"}, {"undefined", "left"}}) {
    SCOPED_TRACE(std::string(a) + "-" + c);
    EXPECT_EQ(entry(a, c), entry(c, a));
    const int32_t x = 3 * current_resolution(), y = 2 * current_resolution();
    EXPECT_EQ(entry(a, c).x, x);
    EXPECT_EQ(entry(a, c).y, y);
    EXPECT_EQ(entry(a, c).first_x_half + entry(a, c).second_x_half, x);
    EXPECT_EQ(entry(a, c).overlap, 0) << "no allow_overlap withdraws a permission";
  }
  EXPECT_EQ(entry("n_transistor", "undefined").x, 0) << "only neighbours of the sequence";
}

TEST_F(DefineIcRules, ARuleWithoutTypesTakesEveryDevicePairButNoPort) {
  std::string out;
  ASSERT_EQ(run("define (component_spacing (distance 1) (allow_overlap))", &out), 0);
  EXPECT_NE(out.find("The spacing rule will be applied to all components."), std::string::npos) << out;
  EXPECT_EQ(entry("p_transistor", "p_transistor").overlap, 1);
  EXPECT_GT(entry("undefined", "n_transistor").x, 0);
  EXPECT_EQ(entry("undefined", "left").x, 0);
}

TEST_F(DefineIcRules, BadRulesAreReportedAndChangeNothing) {
  const dlp_type_table before = dlp_comp_types();
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"define (component_spacing (type undefined) (distance 1))", "Only two types should be given."},
      {"define (component_spacing (type nosuch undefined) (distance 1))", "Type property 'nosuch' is not pre-defined."},
      {"define (component_spacing (type undefined undefined))", "'distance' is not provided."},
      {"define (component_spacing (distance 1 2 3))", "Illegal distance. ( distance x y )"},
      {"define (component_spacing (distance 1) (distance 2))", "'distance' is redefined."},
      {"define (component_spacing (distance 1.2.3))", "'1.2.3' is not a legal DBU value."},
      {"define (component_spacing (distance 1) (allow_overlap yes))", "Syntax error at yes."},
      {"define (component_spacing distance)", "Expect '(' for vector."},
      {"define (folding_threshold (min_size 6) (max_size 5) (choices 2))",
       "'min_size' should be smaller than 'max_size.'"},
      {"define (folding_threshold (min_size 1) (max_size 5))", "'choices' is not provided."},
      {"define (folding_threshold (min_size 1 2) (max_size 5) (choices 2))", "Expect (min_size <value>)"},
      {"define (io_port_type (n_transistor))", "Type 'n_transistor' is already defined."},
      {"define (io_port_type ())", "'type' is not provided."},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(run(c.line, &out), 1) << c.line;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.line << "\n" << out;
    EXPECT_TRUE(dlp_comp_types() == before) << c.line;
  }
}

TEST_F(DefineIcRules, PortTypesAndThresholdsAreTakenBackAndMadeAgain) {
  const dlp_type_table before = dlp_comp_types();
  ASSERT_EQ(run("define (io_port_type (pad ring))"), 0);
  ASSERT_EQ(run("define (folding_threshold (type n_transistor) (min_size 1) (max_size 4) (choices 3))"), 0);
  const dlp_type_table after = dlp_comp_types();
  EXPECT_TRUE(type("pad").isPort());
  EXPECT_EQ(entry("pad", "ring").overlap, 0);
  EXPECT_EQ(entry("pad", "undefined").overlap, 1);
  EXPECT_EQ(type("n_transistor").choices, 3);
  run("undo");
  run("undo");
  EXPECT_TRUE(dlp_comp_types() == before);
  run("redo");
  run("redo");
  EXPECT_TRUE(dlp_comp_types() == after);
}

TEST_F(DefineIcRules, TheKeywordsAreRefusedOutsideIcMode) {
  ic_mode_flag = false;
  std::string out;
  EXPECT_EQ(run("define (component_spacing (distance 1))", &out), 1);
  EXPECT_NE(out.find("Unrecognized token component_spacing while parsing define"), std::string::npos) << out;
}

}  // namespace
