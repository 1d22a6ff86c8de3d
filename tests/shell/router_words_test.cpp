// The router's command words as typed: the forms each word refuses with the
// message of the option at fault, the settings the accepted forms leave for
// the passes, and the words whose step is not in this build reading their
// whole line before they refuse.
#include <gtest/gtest.h>

#include <string>

#include "database/design.h"
#include "route/control/route_words.h"
#include "route/compaction/compaction_model.h"
#include "route/optimize/corners.h"
#include "route/control/smart_route.h"
#include "route/optimize/padstack_reduction.h"
#include "route/track/troute_state.h"
#include "database/rule_record.h"
#include "database/ic/pin_opt_records.h"
#include "ic/pinopt/pin_opt_options.h"
#include "runtime/controls.h"
#include "runtime/layout_mode.h"
#include "runtime/units.h"
#include "shell/route_commands.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"

namespace {

// Each test runs command lines against a fresh design and reads the globals they leave. The
// fixture copies route_words, smart_settings, the default rule's via_at_smd and its given flag
// before the test and writes them back afterwards, so one test's words do not reach the next.
// Other globals, such as ic_mode_flag, design_bounds and troute_state, are not covered: a test
// that changes them has to restore them itself.
class RouterWords : public ::testing::Test {
 protected:
  // The command lines below count on this design having layers L1 and L2 and no L5, L7 or L9, nor
  // a component U99. Changing what b builds changes which rows are accepted.
  RouterWords() : b(2) {
    saved_words = route_words;
    saved_smd = design_default_rule().via_at_smd;
    saved_given = via_at_smd_given;
    saved_settings = smart_settings;
  }
  ~RouterWords() override {
    route_words = saved_words;
    design_default_rule().via_at_smd = saved_smd;
    via_at_smd_given = saved_given;
    smart_settings = saved_settings;
    // The sort words also write this control value, which is set to 0 here rather than to a saved
    // value. A test that needs another setting has to make it itself.
    set_ctrl_value("sorting", 0);
  }
  // Returns the result of the line: the tests expect 0 for an accepted line and 1 for a refused
  // one. Pass messages to receive the printed text, or leave it null when only the result or the
  // settings matter.
  int run(const std::string& line, std::string* messages = nullptr) { return run_line(line, messages); }

  // Declared first because members are built in declaration order and destroyed in reverse: the
  // design is there before the constructor body reads design_default_rule(), and still there when
  // the destructor body writes to it.
  design_builder b;
  route_command_state saved_words;
  uint8_t saved_smd = 0;
  bool saved_given = false;
  smart_route_settings saved_settings;
};

// Each bad form fails with the message of its Part, or silently where the
// form is refused without one; nothing runs.
TEST_F(RouterWords, BadFormsAreReportedByTheOptionAtFault) {
  struct bad {
    const char* line;
    const char* message;  // "" : refused without a message
  };
  // All rows run in one fixture, on the same design, so a refused line that left something behind
  // could change the result of a later row. Lines cut off inside a group, such as "shove (limit 5"
  // and "route (remove", check that the end of input is reported rather than taken as a closing
  // parenthesis.
  const bad cases[] = {
      {"sort sideways", "Unrecognized sort option sideways"},
      {"autosave", "Unexpected end of file while parsing autosave"},
      {"bestsave maybe", "Unrecognized token maybe while parsing bestsave"},
      {"did_file", "Unexpected end of file while parsing did_file"},
      {"did_file wobble", "Unrecognized token wobble while parsing did_file"},
      {"did_file suspend", "There is no active did file."},
      {"did_file resume", "There is no did file specified or a suspend did file."},
      {"cb_groute 0", "Expected positive integer, saw 0 while parsing cb_groute"},
      {"cb_groute (mode fancy)", "Unrecognized cb_groute option fancy"},
      {"cb_groute many", "Unrecognized cb_groute option many"},
      {"ca_pre_route_compaction", "Command ca_pre_route_compaction is obsolete.  Please use command pre_route_compaction."},
      {"syntax", ""},
      {"schedule", ""},
      {"seedvia -5", "seedvia value must be greater than or equal to zero."},
      {"balloon wide", "Expected number (dimension), saw wide while parsing balloon"},
      {"testpoint (bogus)", "Unrecognized token bogus while parsing testpoint"},
      {"spread (bogus)", ""},
      {"via_at_smd maybe", "Unrecognized token maybe while parsing via_at_smd"},
      {"via_on_pin", "Unexpected end of file while parsing via_on_pin"},
      {"recorner bend 20 30", ""},
      {"recorner wobbly", "Unrecognized token wobbly while parsing recorner"},
      {"miter (style wavy)", "Unrecognized token wavy while parsing style"},
      {"miter (bogus 3)", ""},
      {"miter x", ""},
      {"unmiter layer", "Expected ( or ), saw layer while parsing unmiter"},
      {"unmiter (sides L1)", "Unrecognized token sides while parsing unmiter"},
      {"unmiter (layer L9)", "Layer L9 not found"},
      {"shove (limit 5", "while parsing limit"},
      {"shove sideways", "Unrecognized shove option sideways"},
      {"shove (push 3)", "Unrecognized shove option push"},
      {"shield power_layers", "Expected ( or ), saw power_layers while parsing shield"},
      {"shield (power_layers L7)", "Layer L7 not found"},
      {"shield (thick 3)", "Unrecognized shield option thick"},
      {"wirebond U99", "Unrecognized Component U99"},
      {"wirebond (bond nopad 10)", "Unrecognized Padstack nopad"},
      {"wirebond (glue)", ""},
      {"fanout (smd_share off (maximum_connections 2))", "Expected ( or ), saw ( while parsing smd_share off"},
      {"fanout (direction sideways)", "Unrecognized token sideways while parsing direction"},
      {"fanout (colour red)", "Unrecognized token colour while parsing fanout"},
      {"pin_escape (depth up 2", "Expected ( or ), saw"},
      {"local_direction", "Descriptor local_direction has one or more option(s) [layer_panel|conduit|area] missing"},
      {"local_direction sideways", "Unrecognized local_direction option sideways"},
      {"local_direction conduit (L1 L2)",
       "Descriptor local_direction conduit has one or more option(s) [parallel_layer|prependicular_layer|<layer_id>] "
       "missing"},
      {"local_direction conduit (parallel L5)", "Layer L5 not found"},
      {"local_direction conduit parallel", "Expected ( or ), saw parallel while parsing local_direction conduit"},
      {"local_direction conduit", "At least one layer must be defined as parallel or perpendicular in conduit mode"},
      {"set_layer_dir", "Descriptor cb_groute_layer_dir has one or more option(s) [layer_panel|channel] missing"},
      {"groute_layer_dir diagonal", "Unrecognized cb_groute_layer_dir option diagonal"},
      {"set_layer_dir channel later", "Unrecognized cb_groute_layer_dir option later"},
      {"route (remove) (no_cross_mode)", ""},
      {"route 1 2 3", "Unrecognized token 3 while parsing route"},
      {"redirect sideways", "sideways"},
      {"smart_route auto_miter", "Expected ( or ), saw auto_miter while parsing smart_route"},
      {"smart_route (auto_wizard on)", "Unrecognized token auto_wizard while parsing smart_route"},
      {"smart_route (auto_miter maybe)", "Unrecognized token maybe while parsing auto_miter"},
      {"smart_route (auto_testpoint on (side middle))", "Unrecognized token middle while parsing side"},
      {"smart_route (min_via_grid 10 (direction z))", "Unrecognized direction option z"},
      {"spaceroute", "The spaceroute command is an internal command and requires view_engr"},
      {"spc_dbg toggle", "The spc_dbg command is an internal command and requires view_engr"},
      {"pre_route_compaction 0", "Expected positive integer, saw 0 while parsing pre_route_compaction"},
      {"pre_route_compaction design_size", "Expected ( or ), saw design_size while parsing pre_route_compaction"},
      {"pre_route_compaction (design_size huge)", "Unrecognized design_size option huge"},
      {"pre_route_compaction (design_size fixed", "Unexpected end of file while parsing pre_route_compaction"},
      {"pre_route_compaction (direction VHX)", "Unrecognized pre_route_compaction option VHX"},
      {"pre_route_compaction (direction VH VHV)", "Maximum four of [v|h] can be specified"},
      {"pre_route_compaction (design_size variable) (direction V V)", "Maximum four of [v|h] can be specified"},
      {"pre_route_compaction (design_size variable) (direction VHV)", "Maximum four of [v|h] can be specified"},
      {"pre_route_compaction (direction V", "Unexpected end of file while parsing pre_route_compaction"},
      {"pre_route_compaction (groute_pass 0)", "Expected positive integer, saw 0 while parsing groute_pass"},
      {"pre_route_compaction (groute_pass two)", ""},
      {"pre_route_compaction (conduit_enlargement -5)",
       "Expected positive integer, saw -5 while parsing conduit_enlargement"},
      {"pre_route_compaction (x_change 10 pct)", "Unrecognized x_change option pct"},
      {"pre_route_compaction (y_change 5 wide)", "Unrecognized y_change option wide"},
      {"pre_route_compaction (ignore_standard_cell_in_conduit maybe)",
       "Unrecognized ignore_standard_cell_in_conduit option maybe"},
      {"pre_route_compaction (wobble 3)", "Unrecognized pre_route_compaction option wobble"},
      {"route 2.5", "Unrecognized token 2.5 while parsing route"},
      {"route (wobble)", "Unrecognized token wobble while parsing route"},
      {"route (", "Unexpected end of file while parsing route"},
      {"route (remove", "Expected ( or ), saw <NULL> while parsing route"},
      {"route 1 (area 10 20 30)", "Expected number (dimension), saw ) while parsing route"},
      {"area_route (wobble)", "Unrecognized token wobble while parsing area_route"},
      {"area_route (area 10 20)", "Expected number (dimension), saw ) while parsing area_route"},
      {"area_route (", "Unexpected end of file while parsing area_route"},
      {"clean 0", "Expected positive integer, saw 0 while parsing clean"},
      {"filter 0", "Expected positive integer, saw 0 while parsing filter"},
      {"zazudud -1", "Expected positive integer, saw -1 while parsing zazudud"},
      {"congestion_analysis 2 x", "Expected integer, saw x while parsing congestion_analysis"},
      {"fence wobble", "Expected number (dimension), saw wobble while parsing fence"},
      {"fence 10 20", "Unexpected end of file while parsing fence"},
      {"via_on_pin sideways", "Unrecognized token sideways while parsing via_on_pin"},
      {"miter (layer L9)", "Layer L9 not found"},
      {"miter (tj wide)", ""},
      {"miter (tj 5 6)", ""},
      {"shield (power_via_spacing wide)", "Expected number (dimension), saw wide while parsing power_via_spacing"},
      {"shield (power_via_spacing 5", "Expected ( or ), saw <NULL> while parsing shield"},
      {"fanout 0", "Expected positive integer, saw 0 while parsing fanout"},
      {"fanout (pin_type sideways)", "Unrecognized token sideways while parsing pin_type"},
      {"recorner slant 10 20", "recorner slant takes one length; only recorner diagonal takes three"},
      {"shove (limit)", "Expected number (dimension), saw ) while parsing limit"},
      {"testpoint (side middle)", "Unrecognized token middle while parsing side"},
      {"testpoint (grid wide)", "Expected number (dimension), saw wide while parsing"},
      {"shrink_wire wobble", "Expected ( or ), saw wobble while parsing shrink_wire"},
      {"shrink_wire (nets N1)", "Unrecognized shrink_wire option nets"},
      {"shrink_wire (net", "Expected ( or ), saw <NULL> while parsing shrink_wire"},
      {"change_width_by_rule wobble", "Unrecognized change_width_by_rule option wobble"},
      {"unmiter (layer", "Unexpected end of file while parsing unmiter"},
  };
  for (const bad& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out;
    EXPECT_EQ(run(c.line, &out), 1);
    // The message is searched for as a substring, so a row may give just the telling part, as
    // "while parsing limit" does. An empty message does not demand silence: it rules out only the
    // "Unrecognized" error here and the "not available" text in the check that follows.
    if (*c.message) EXPECT_NE(out.find(c.message), std::string::npos) << out;
    else EXPECT_EQ(out.find("<<ERROR:>> Unrecognized"), std::string::npos) << out;
    EXPECT_EQ(out.find("not available"), std::string::npos) << out;
  }
}

// The words whose Part lets a stray token change nothing still say so, and
// leave what they set as it was.
TEST_F(RouterWords, StrayTokensChangeNothingAndSaySo) {
  struct stray {
    const char* line;
    const char* message;
  };
  const stray cases[] = {
      {"reduce_padstack wobble", "reduce_padstack takes auto, on or off; wobble leaves the padstack mode as it was."},
      {"reduce_padstack 2", "reduce_padstack takes auto, on or off; 2 leaves the padstack mode as it was."},
      {"reserve", "reserve keeps room only for the fanout vias of SMD pads (reserve smd_via); nothing was reserved."},
      {"reserve vias", "reserve keeps room only for the fanout vias of SMD pads (reserve smd_via); nothing was reserved."},
  };
  for (const stray& c : cases) {
    SCOPED_TRACE(c.line);
    // Set before each row, so that a row which wrote the mode would be seen. The reserve rows are
    // held to it too, though they name no padstack mode.
    route_words.padstack_reduction = kPadReductionOff;
    std::string out;
    // Unlike the bad forms of the test above, a stray token here is no failure: the word prints
    // its notice and returns 0.
    EXPECT_EQ(run(c.line, &out), 0);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(route_words.padstack_reduction, kPadReductionOff);
  }
  std::string out;
  // The contrast to the rows above: an accepted token moves the mode from kPadReductionOff to
  // kPadReductionAuto and prints no notice, which shows that the notice depends on the token.
  EXPECT_EQ(run("reduce_padstack auto", &out), 0);
  EXPECT_EQ(out.find("reduce_padstack takes"), std::string::npos) << out;
  EXPECT_EQ(route_words.padstack_reduction, kPadReductionAuto);
}

// The words whose step belongs to a part of the router this build lacks
// read their whole line, then refuse with the feature message; those whose
// step exists read the same way and run it.
TEST_F(RouterWords, WordsReadTheirOptionsThenRunOrRefuse) {
  struct word_case {
    const char* line;
    // Picks both expected outcomes: true wants result 0 and no "is not available" text, false
    // wants result 1 and that text.
    bool runs;
  };
  // The rows run their step on the one design of the test, in this order, so each starts from the
  // wiring and settings the earlier ones left. The reform_conflicts row must stay, as its argument
  // is checked after the loop.
  const word_case cases[] = {
      {"fanout 3 (direction in) (pin_type power)", true},
      {"pin_escape (smd_share on (maximum_connections 2)) (depth down 3) (max_len 20)", true},
      {"miter 1 (slant 10) (layer L1 L2)", true},
      {"unmiter (layer L2)", true},
      {"recorner diag 5 6 7", true},
      {"criticize", true},
      {"unvia", true},
      {"testpoint (use_rule)", true},
      {"shield (power_layers L2) (power_via_spacing 50)", true},
      {"shove (limit 25)", true},
      {"local_direction conduit (parallel L1) (perpendicular L2)", true},
      {"set_layer_dir channel eco", true},
      {"bus diagonal", true},
      {"unbend", true},
      {"redirect", true},
      {"redirect 0", true},
      {"redirect 2 5", true},
      {"untangle", true},
      {"tangle", true},
      {"balloon 20", true},
      {"reform_conflicts 3", true},
  };
  for (const word_case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out;
    EXPECT_EQ(run(c.line, &out), c.runs ? 0 : 1);
    // Both sides are bools, so this fails in either direction: when a word that should run refuses
    // as missing, and when one that should refuse does not say so.
    EXPECT_EQ(out.find("is not available") != std::string::npos, !c.runs) << out;
    EXPECT_EQ(out.find("Syntax error"), std::string::npos) << out;
  }
  EXPECT_EQ(get_ctrl_value("reform_conflicts"), 3);
}

// rebus only marks wires for the bus router, which reads the mark later:
// the count it prints is all a user sees, and on a design without such
// jogs it must say that it marked none rather than stay silent.
TEST_F(RouterWords, RebusSaysHowManyWiresItMarked) {
  std::string out;
  EXPECT_EQ(run("rebus", &out), 0);
  EXPECT_NE(out.find("Wires marked as bus jogs: 0; the wiring is unchanged."), std::string::npos) << out;
  EXPECT_EQ(out.find("not built"), std::string::npos) << out;
}

// The options of pin_optimization start from the defaults each time and
// keep what the groups set, the shared pin_assignment keywords in the
// design's own record; a bad group is refused with the message of the
// option at fault.
TEST_F(RouterWords, PinOptimizationOptionsAreReadAfreshEachTime) {
  // Runs just the option reader, not the optimization. The reset sits inside the callback, next to
  // the parse, so each line starts from the defaults; without it the options of one row would show
  // up in the next. Both output streams are joined, so a message is found on either.
  auto options = [](const char* line, std::string* messages) {
    output_capture capture;
    const int result = run_after_command_word(line, [] {
      current_pin_opt_options().reset();
      return parse_pin_optimization_options();
    });
    *messages = capture.out() + capture.err();
    return result;
  };
  // Puts the options into one string, so a single comparison covers them and a failure shows them
  // together. The pin count is read through design_assignment, since the shared pin_assignment
  // keywords go to the design's record and not to this one.
  auto describe = [] {
    const pin_opt_options& o = current_pin_opt_options();
    return "mode " + std::to_string(o.mode) + " groute " + std::to_string(o.groute_count) + " use " +
           std::to_string(o.use_groute) + " edge " + std::to_string(o.make_edge_pin) + " free " +
           std::to_string(o.free_pins) + " tile " + std::to_string(o.gtile_size) + " rounds " +
           std::to_string(o.iterations) + " io " + std::to_string(o.assign_io) + " wrong_way " +
           std::to_string(o.wrong_way_grid) + " cut " + std::to_string(o.cut_keepout) + " pins " +
           std::to_string(o.design_assignment->num_pins);
  };
  struct accepted {
    const char* line;
    const char* options;
  };
  // Read together the rows give the defaults: mode 0, groute 3, use 1, edge 0, free 3, tile 6,
  // rounds 5, io 1, wrong_way 1, cut 0, pins 2. The third row leaves 3 pins and the fourth expects
  // 2 again, so the reset has to reach the design's record as well.
  const accepted kept[] = {
      // "fast" turns off what an earlier group turned on.
      {"pin_optimization (make_edge_pin on) (mode fast) (assign_free_pin single)",
       "mode 4 groute 0 use 0 edge 0 free 2 tile 6 rounds 5 io 1 wrong_way 1 cut 0 pins 2"},
      {"pin_optimization (mode cut_keep) (gtile_size 3x) (iteration 2)",
       "mode 1 groute 3 use 1 edge 0 free 3 tile 2 rounds 2 io 1 wrong_way 1 cut 1 pins 2"},
      {"pin_optimization (groute 0) (wrong_way_route on) (num_pins 3)",
       "mode 0 groute 0 use 0 edge 0 free 3 tile 6 rounds 5 io 1 wrong_way 0 cut 0 pins 3"},
      {"pin_optimization (assign_io off)",
       "mode 0 groute 3 use 1 edge 0 free 3 tile 6 rounds 5 io 0 wrong_way 1 cut 0 pins 2"},
  };
  for (const accepted& c : kept) {
    SCOPED_TRACE(c.line);
    std::string out;
    EXPECT_EQ(options(c.line, &out), 0) << out;
    // Some stored values do not mirror the typed one: wrong_way_route on stores wrong_way 0,
    // groute 0 also turns use to 0, gtile_size 3x is kept as tile 2, and mode cut_keep sets cut to
    // 1 besides mode 1.
    EXPECT_EQ(describe(), c.options);
  }
  struct bad {
    const char* line;
    const char* message;
  };
  // Two rows are well formed up to their end: "(use_dbu on) x" has a stray token after a complete
  // group, and "(mode fast" lacks its closing parenthesis. Both must be refused, so the reader may
  // not stop at the first group it accepts.
  const bad refused[] = {
      {"pin_optimization mode", "Expected ( or ), saw mode while parsing pin_optimization"},
      {"pin_optimization (mode sideways)", "Unrecognized token sideways while parsing mode"},
      {"pin_optimization (groute -1)", "Expected positive integer, saw -1 while parsing groute"},
      {"pin_optimization (assign_io maybe)", "Unrecognized token maybe while parsing assign_io"},
      {"pin_optimization (gtile_size 9x)", "Unrecognized token 9x while parsing gtile_size"},
      {"pin_optimization (bogus 3)", "Unrecognized token bogus while parsing pin_optimization"},
      {"pin_optimization (use_dbu on) x", "Expected ( or ), saw x while parsing pin_optimization"},
      {"pin_optimization (mode fast", "Unexpected end of file while parsing pin_optimization"},
  };
  for (const bad& c : refused) {
    SCOPED_TRACE(c.line);
    std::string out;
    EXPECT_EQ(options(c.line, &out), 1);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

// The troute word rewrites its option bits from the defaults each time and
// leaves the squeezing bit and the spread mode to the pass; its mode word
// changes only with "quick", "refine" or a bare "troute".
TEST_F(RouterWords, TrouteOptionsSetTheRunsOptionWord) {
  using namespace troute_flag;
  // The expected word for a bare troute. Each row states its difference from it, which is how the
  // table shows that the bits start over: kPartitionOnly from one row must be gone in the next,
  // whose expected value is built from the defaults again.
  const uint32_t defaults =
      kConstraintGraph | kInsert | kPartition | kPartitionNew | kMazeRouter | kXyz | kGpathsShorten;
  struct option_case {
    const char* line;
    uint32_t flags;
    int mode;
  };
  // The order of the rows matters for the mode. The bare troute stores 3, the quick row changes it
  // to 1, and the rows after that name no mode and so expect the 1 to stay. A row moved above the
  // quick one would see 3.
  const option_case cases[] = {
      {"troute", defaults, 3},
      {"troute (quick)", defaults & ~kMazeRouter, 1},
      {"troute (insert off) (xyz off)", defaults & ~(kInsert | kXyz), 1},
      {"troute (partition only)", defaults | kPartitionOnly, 1},
      {"troute (partition new_off)", defaults & ~kPartition, 1},
      {"troute (nano on)", (defaults | kNano) & ~kMazeRouter, 1},
      {"troute (gpaths_shorten off) (via_via_clear on) (constraint_graph off)",
       (defaults | kViaViaClear) & ~(kGpathsShorten | kConstraintGraph), 1},
  };
  // Clears what an earlier test left in troute_state. The second call, after the loop, does the
  // same for the tests that follow, since the fixture does not save this state.
  forget_troute_state();
  for (const option_case& c : cases) {
    SCOPED_TRACE(c.line);
    output_capture quiet;
    EXPECT_EQ(run_after_command_word(c.line, troute_command), 0);
    EXPECT_EQ(troute_state.flags, c.flags);
    EXPECT_EQ(troute_state.troute_mode, c.mode);
  }
  forget_troute_state();
}

// The words that act only on a chip design, typed with that design's mode
// on: each bad form is refused with the message of the option at fault (or
// the reason nothing ran) before any pass starts.
const char* ic_word = nullptr;

TEST_F(RouterWords, IcWordsRefuseBadFormsByTheOptionAtFault) {
  struct bad {
    const char* word;
    const char* line;
    const char* message;
  };
  // The message names the parser at fault, which is not always the word typed: many of the rows
  // for global and groute expect cb_groute in their text.
  const bad cases[] = {
      {"troute", "troute wobble", "Unrecognized troute option wobble"},
      {"troute", "troute 3", "Unrecognized troute option 3"},
      {"troute", "troute (wobble)", "Unrecognized troute option wobble"},
      {"troute", "troute (quick) x", "Unrecognized troute option x"},
      {"troute", "troute (refine)", "troute (refine) completes what an earlier troute (quick) left unrouted"},
      {"troute", "troute (insert maybe)", "Unrecognized token maybe while parsing insert"},
      {"troute", "troute (partition sideways)", "Unrecognized token sideways while parsing partition"},
      {"troute", "troute (partition", "Unexpected end of file while parsing partition"},
      {"troute", "troute (nano", "Unexpected end of file while parsing nano"},
      {"troute", "troute (", "Unexpected end of file while parsing troute"},
      {"troute", "troute (quick 3)", "Expected ( or ), saw 3 while parsing troute"},
      {"troute", "troute (area 10 20)", "while parsing troute (area)"},
      {"global", "global wobble", "Unrecognized cb_groute option wobble"},
      {"global", "global 0", "Expected positive integer, saw 0 while parsing cb_groute"},
      {"global", "global (", "Unexpected end of file while parsing cb_groute"},
      {"groute", "groute (mode fancy)", "Unrecognized cb_groute option fancy"},
      {"groute", "groute (output_mode wires)", "Unrecognized cb_groute option wires"},
      {"groute", "groute (split_bundle maybe)", "while parsing split_bundle"},
      {"groute", "groute (mode fast", "while parsing cb_groute"},
      {"groute", "groute (output_mode", "Unexpected end of file while parsing output_mode"},
      {"groute", "groute (mode", "Unexpected end of file while parsing mode"},
      {"groute", "groute (save_groutes)", "Unrecognized token ) while parsing save_groutes"},
      {"proute", "proute cell_row", "proute cell_row routes on a signal layer above the first"},
      {"proute", "proute io_ring", "proute io_ring routes on a signal layer above the first"},
      {"proute", "proute pin_trunk stripe", "Descriptor proute can only have 1 of the following option"},
      {"proute", "proute (layer L9)", "Unrecognized proute option layer"},
      {"conduit_analysis", "conduit_analysis 2 x", "Expected integer, saw x while parsing conduit_analysis"},
      {"fix_end_cap", "fix_end_cap (", "Unexpected end of file while parsing fix_end_cap"},
      {"area_fix_end_cap", "area_fix_end_cap (area 1 2)", "Expected number (dimension), saw ) while parsing area"},
      {"toporoute", "toporoute insert maybe", "Unrecognized token maybe while parsing insert"},
      {"toporoute", "toporoute partition", "Unexpected end of file while parsing partition"},
      {"toporoute", "toporoute insert on x", "Unrecognized token x while parsing toporoute"},
      {"pin_optimization", "pin_optimization (iteration -2)", "Expected positive integer, saw -2 while parsing iteration"},
      {"proute", "proute wobble", "Unrecognized proute option wobble"},
      {"proute", "proute (wobble)", "Unrecognized proute option wobble"},
      {"proute", "proute 0", "Expected positive integer, saw 0 while parsing proute"},
      {"proute", "proute (", "Expected ( or ), saw <NULL> while parsing proute"},
      {"incr_groute", "incr_groute wobble", "Expected integer, saw wobble while parsing incr_groute"},
      {"conduit_analysis", "conduit_analysis wobble", "Expected integer, saw wobble while parsing conduit_analysis"},
      {"fix_end_cap", "fix_end_cap wobble", "Expected ( or ), saw wobble while parsing fix_end_cap"},
      {"fix_end_cap", "fix_end_cap (wobble)", "Unrecognized token wobble while parsing fix_end_cap"},
      {"area_fix_end_cap", "area_fix_end_cap 1 2", "Expected ( or ), saw 1 while parsing area_fix_end_cap"},
      {"toporoute", "toporoute wobble", "Unrecognized token wobble while parsing toporoute"},
      {"pin_optimization", "pin_optimization wobble", "Expected ( or ), saw wobble while parsing pin_optimization"},
  };
  const bool was_ic = ic_mode_flag;
  // Set for the loop and put back at the end, as the fixture does not save it. The checks are
  // EXPECT, not ASSERT, so a failing row does not return early and leave the chip mode on for
  // later tests.
  ic_mode_flag = true;
  // The refine row expects to be refused for want of an earlier quick run, so the state is cleared
  // first. The row before it, "troute (quick) x", is refused for its stray token and must not
  // count as such a run.
  forget_troute_state();
  for (const bad& c : cases) {
    SCOPED_TRACE(c.line);
    // The lambda below captures nothing, so the word reaches it through this pointer at namespace
    // scope. It has to be set before the call.
    ic_word = c.word;
    output_capture capture;
    EXPECT_EQ(run_after_command_word(c.line, [] { return route_command_dispatch(ic_word); }), 1);
    const std::string out = capture.out() + capture.err();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(out.find("Start Route"), std::string::npos) << out;
  }
  forget_troute_state();
  ic_mode_flag = was_ic;
}

// The chip-only words that only set a mode or touch the power ports say
// what they did, a stray token included, as a silent word reads as one that
// did nothing.
TEST_F(RouterWords, IcSettingWordsSayWhatTheyDid) {
  struct said {
    const char* word;
    const char* line;
    int fill_mode;  // -1: not a notch word
    const char* message;
  };
  // For remove_notches the token decides the stored mode: none stores 2, "no" stores 1, and an
  // unknown token such as wobble stores 0 without an error.
  const said cases[] = {
      {"remove_notches", "remove_notches", 2, "remove_notches found no same-net notch"},
      {"remove_notches", "remove_notches no", 1, "remove_notches found no same-net notch"},
      {"remove_notches", "remove_notches wobble", 0, "remove_notches found no same-net notch"},
      {"test_add_power", "test_add_power", -1, "0 power port(s) made along the rails"},
      {"test_delete_power", "test_delete_power", -1, "The power ports made along the rails were removed."},
  };
  const bool was_ic = ic_mode_flag;
  const int was_fill = route_words.notch_fill_mode;
  ic_mode_flag = true;
  for (const said& c : cases) {
    SCOPED_TRACE(c.line);
    ic_word = c.word;
    // 5 is a value no row expects from a notch word, so both outcomes can be told apart: a notch
    // word has to replace it, and the power port words, marked -1, have to leave it.
    route_words.notch_fill_mode = 5;
    output_capture capture;
    EXPECT_EQ(run_after_command_word(c.line, [] { return route_command_dispatch(ic_word); }), 0);
    const std::string out = capture.out() + capture.err();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(route_words.notch_fill_mode, c.fill_mode < 0 ? 5 : c.fill_mode);
  }
  route_words.notch_fill_mode = was_fill;
  ic_mode_flag = was_ic;
}

// The compaction word starts from the defaults every time and leaves what
// its options asked for the run.
TEST_F(RouterWords, CompactionOptionsSetTheRun) {
  // Takes its copy of design_bounds when guard is constructed, so guard has to be declared before
  // the box below is assigned. The destructor restores the copy on every way out of the test.
  struct bounds_guard {
    design_box saved = design_bounds;
    ~bounds_guard() { design_bounds = saved; }
  } guard;
  // Fixed sizes make the change targets predictable. The box is set once, not per row, so the row
  // that expects 11000 also relies on the earlier compaction runs, one of them with a variable
  // size, leaving the width at 10000.
  design_bounds = design_box{0, 0, 10000, 8000};
  const int32_t unit = master_resolution();
  struct accepted {
    const char* line;
    // Expected after folding to upper case: "vhVH" gives VHVH, and "H V" in two tokens gives HV.
    // Without a direction group it is VH.
    const char* directions;
    int passes;
    bool variable;
    int groute;
    // The stored factor, not the typed percentage: conduit_enlargement 20 gives 1 + 20/100 = 1.2.
    // Without the option it is 1.05.
    double enlargement;
    // The wanted size, not the change: x_change 10 percent on a width of 10000 gives 10000 * 1.10
    // = 11000, and y_change -100 gives 8000 less 100 typed units. Without a change option both
    // stay 0.
    int32_t x_target, y_target;
    bool ignore;
  };
  const accepted cases[] = {
      {"pre_route_compaction", "VH", 1, false, 2, 1.05, 0, 0, false},
      {"pre_route_compaction 3 (direction vhVH) (groute_pass 4) (conduit_enlargement 20)", "VHVH", 3, false, 4, 1.2, 0,
       0, false},
      {"pre_route_compaction (design_size varia) (direction h)", "H", 1, true, 2, 1.05, 0, 0, false},
      {"pre_route_compaction (design_size variable) (direction H V) (x_change 10 percent) (y_change -100)", "HV", 1,
       true, 2, 1.05, 11000, 8000 - 100 * unit, false},
      {"pre_route_compaction (ignore_standard_cell_in_conduit ON) (direction V)", "V", 1, false, 2, 1.05, 0, 0, true},
      {"pre_route_compaction (ignore_standard_cell_in_conduit off) 2", "VH", 2, false, 2, 1.05, 0, 0, false},
  };
  for (const accepted& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out;
    EXPECT_EQ(run(c.line, &out), 0) << out;
    const compaction::settings& s = compaction::current_settings();
    EXPECT_STREQ(compaction::direction_text(s), c.directions);
    EXPECT_EQ(s.pass_count, c.passes);
    EXPECT_EQ(s.variable_size, c.variable);
    EXPECT_EQ(s.groute_passes, c.groute);
    EXPECT_DOUBLE_EQ(s.enlargement, c.enlargement);
    EXPECT_EQ(s.x_target, c.x_target);
    EXPECT_EQ(s.y_target, c.y_target);
    EXPECT_EQ(s.ignore_standard_cells, c.ignore);
    EXPECT_NE(out.find("Pre_route_compaction: SUMMARY"), std::string::npos) << out;
  }
}

TEST_F(RouterWords, CornerWordsLeaveTheirStyleForTheCornerPass) {
  using namespace corner_flags;
  struct form {
    const char* line;
    int flags;
    int32_t pin, slant, bend, second_bend, tjunction;
    int passes;
  };
  // One length can fill several fields. "recorner diag 1 2 3" stores pin 1 and slant 2, and the 3
  // goes to bend, second_bend and tjunction alike; "test_tj 7" puts 7 in those three. For miter,
  // naming a corner kind drops the kinds not named: (slant 10) leaves only kMiter and kSlant.
  const form forms[] = {
      {"miter", kMiter | kPin | kSlant | kBend | kTjunction, 0, 0, 0, 0, 0, 4},
      {"miter 1 (slant 10)", kMiter | kSlant, 0, 10, 0, 0, 0, 1},
      {"miter 0 (bend 3 4) (style round)", kMiter | kBend | kRound, 0, 0, 3, 4, 0, 4},
      {"recorner", 0x3e, 0, 0, 0, 0, 0, 4},
      {"recorner diag 1 2 3", 0x3e, 1, 2, 3, 3, 3, 4},
      {"recorner test_tj 7", kTjunction, 0, 0, 7, 7, 7, 4},
      {"recorner orthogonal", 0, 0, 0, 0, 0, 0, 4},
  };
  // The lengths are typed in the user unit.
  run("recorner slant 1");
  const int32_t u = route_words.corners.slant;
  // With u at 0 every expected length would be 0 and the table would prove nothing about them, so
  // the test stops here instead.
  ASSERT_GT(u, 0);
  for (const form& f : forms) {
    SCOPED_TRACE(f.line);
    // Set again for each row, because "miter 1" leaves 1 behind. The other rows give no count, or
    // a count of 0, and have to keep the 4.
    route_words.corner_passes = 4;
    run(f.line);
    const corner_style& s = route_words.corners;
    EXPECT_EQ(s.flags, f.flags);
    EXPECT_EQ(s.pin, f.pin * u);
    EXPECT_EQ(s.slant, f.slant * u);
    EXPECT_EQ(s.bend, f.bend * u);
    EXPECT_EQ(s.second_bend, f.second_bend * u);
    EXPECT_EQ(s.tjunction, f.tjunction * u);
    EXPECT_EQ(route_words.corner_passes, f.passes);
  }
  run("miter (layer L2 L1)");
  // The layers keep the order typed, L2 before L1, and are stored by number. The extra parentheses
  // are needed because the macro would otherwise split its arguments at the comma inside the
  // braces.
  EXPECT_EQ(route_words.corner_layers, (std::vector<int>{2, 1}));
}

TEST_F(RouterWords, SettingWordsStoreWhatThePassesRead) {
  struct sort_form {
    const char* line;
    int mode;
  };
  // Adding "down" takes the number after the plain form: length is 0 and 1, area 2 and 3. A bare
  // sort is the same as sort length.
  const sort_form sorts[] = {{"sort", 0},           {"sort length", 0}, {"sort length down", 1}, {"sort area", 2},
                             {"sort area down", 3}, {"sort random", -1}, {"sort smart", 4},      {"sort tough", 5}};
  for (const sort_form& f : sorts) {
    SCOPED_TRACE(f.line);
    EXPECT_EQ(run(f.line), 0);
    EXPECT_EQ(route_words.sort_mode, f.mode);
    // sort random stores -1 in sort_mode but 0 in the control value, the same as mode 0 does, so
    // only sort_mode tells the two apart.
    EXPECT_EQ(get_ctrl_value("sorting"), f.mode > 0 ? f.mode : 0);
  }

  struct smd_form {
    const char* line;
    int mode;
  };
  // via_on_pin and via_at_smd write the same field of the default rule, here with 5 for grid and 3
  // for fit. The off row comes after the on row, so its 0 is a real change.
  const smd_form smd[] = {{"via_on_pin grid", 5}, {"via_at_smd fit", 3}, {"via_at_smd on", 1}, {"via_at_smd off", 0}};
  for (const smd_form& f : smd) {
    SCOPED_TRACE(f.line);
    // Cleared for each row, as a true left by the row before would hide a word that failed to set
    // it. For off the flag has to remain false.
    via_at_smd_given = false;
    EXPECT_EQ(run(f.line), 0);
    EXPECT_EQ(design_default_rule().via_at_smd, f.mode);
    EXPECT_EQ(via_at_smd_given, f.mode != 0);
  }

  // "shove mode" keeps nothing and runs no pass, whatever follows it.
  for (const char* line : {"shove mode 3", "shove mode", "shove mode fast"}) {
    SCOPED_TRACE(line);
    std::string out;
    EXPECT_EQ(run(line, &out), 0);
    EXPECT_EQ(out.find("not available"), std::string::npos);
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    // The two shove messages stand for a pass that ran, so neither may appear, although the result
    // is 0 as for an accepted word.
    EXPECT_EQ(out.find("Conflicts shoved"), std::string::npos) << out;
    EXPECT_EQ(out.find("conflict to shove"), std::string::npos) << out;
  }
}

// A seed-via distance that is not a number is read again as -force.
TEST_F(RouterWords, SeedviaTakesThePseudoInchWhenNoDistanceIsGiven) {
  run("seedvia -force");
  EXPECT_EQ(get_ctrl_value("seedvia"), pseudo_inch);
  EXPECT_TRUE(route_words.seedvia_force);
  // The line before left the flag true, so this shows that a seedvia without -force clears it and
  // does not just leave it alone.
  run("seedvia");
  EXPECT_FALSE(route_words.seedvia_force);
  // A mistyped -force seeds without force, and the word it did not take is
  // reported rather than swallowed.
  std::string out;
  EXPECT_EQ(run("seedvia 10 -forc", &out), 0);
  EXPECT_FALSE(route_words.seedvia_force);
  EXPECT_NE(out.find("found 1 extra token(s)"), std::string::npos) << out;
}

TEST_F(RouterWords, FanoutOptionsAreReadIntoTheirRecord) {
  run("fanout 2 (direction out) (location inside) (pin_type unused (exclude_through_pins)) "
      "(via_share on (maximum_connections 4)) (radial_wires 7) (depth opposite 300) (symbol two_wire_between forced)");
  const fanout_command_options& o = route_words.fanout;
  EXPECT_EQ(o.direction, 2);
  EXPECT_EQ(o.location, 1);
  EXPECT_EQ(o.pin_kinds, 12);
  EXPECT_TRUE(o.exclude_through_pins);
  EXPECT_TRUE(o.via_share);
  EXPECT_EQ(o.via_share_max, 4);
  EXPECT_EQ(o.radial_wires, 7);
  // The layer count of the depth is at most 255.
  EXPECT_EQ(o.depth, 0x10000 | 255);
  EXPECT_EQ(o.symbol, 2);
  EXPECT_TRUE(o.symbol_forced);
  EXPECT_EQ(route_words.count_argument, 2);
}

// Smart route's settings change only when its whole line was read.
TEST_F(RouterWords, SmartRouteSettingsHoldOnlyForAWholeLine) {
  // Starts true so the valid first group, (auto_fanout off), would show if it were stored at once.
  // The bad second group has to make the reader drop it, so the settings can be written only after
  // the last group.
  smart_settings.auto_fanout = true;
  EXPECT_EQ(run("smart_route (auto_fanout off) (auto_bogus on)"), 1);
  EXPECT_TRUE(smart_settings.auto_fanout);
}

}  // namespace
