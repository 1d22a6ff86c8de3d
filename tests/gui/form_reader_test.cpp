// Form texts read into widget trees: the reader hands portions and the
// resize flag to the layout, builds the action area from the header, and
// leaves nothing behind when a form fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <list>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/capture.h"
#include "form_actions.h"
#include "database/documentation.h"
#include "database/library.h"
#include "gui/shell/key_bindings.h"
#include "gui/toolkit/bitmaps.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/managers.h"
#include "gui/toolkit/tab.h"
#include "gui/toolkit/tool_bar.h"
#include "platform/profile.h"
#include "runtime/config_sources.h"
#include "runtime/shell_state.h"
#include "runtime/strings.h"
#include "runtime/work_files.h"
#include "runtime/variables.h"
#include "support/temp_folder.h"
#include "support/variables.h"

namespace {

std::vector<ZORWidgetObject*> children(ZORWidgetObject* w) { return w ? w->getChildren() : std::vector<ZORWidgetObject*>{}; }

TEST(FormReader, PortionsAndTheResizableChildReachTheLayout) {
  // Three columns as wide as their spacers: 50 with a portion of 20, 40,
  // and 60 that takes the rest.
  register_builtin_definition("portions", R"((form "Portions"
    (action_area (default ok))
    (widgets (row (ID parts) (widgets
      (column (portion 20) (widgets (spacer (horizontal 50))))
      (column (widgets (spacer (horizontal 40))))
      (column (resize) (widgets (spacer (horizontal 60)))))))))");
  gui_form* form = open_form("portions", 0);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(gui_form_exists("portions"));
  // The root column holds the row, a separator and the action area.
  const auto top = children(form->root);
  ASSERT_EQ(top.size(), 3u);
  auto* row = top[0]->asWidget();
  EXPECT_EQ(row->name(), "parts");
  EXPECT_EQ(row->resizable, 1);  // the first child of a form takes its slack
  form->root->relayout(1);
  form->root->setSize(300, form->root->preferredHeight, 0);
  const auto parts = children(row);
  ASSERT_EQ(parts.size(), 3u);
  const int widths[] = {60, 40, 201};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(parts[i]->asWidget()->width, widths[i]) << i;

  auto* area = dynamic_cast<ZORWActionArea*>(top[2]);
  ASSERT_NE(area, nullptr);
  // "default ok" also asks for Apply.
  ASSERT_EQ(area->count(), 3);
  EXPECT_EQ(area->defaultButton(), area->button(0));
  unregister_form("portions");
  EXPECT_FALSE(gui_form_exists("portions"));
}

TEST(FormReader, AFormThatFailsLeavesNothing) {
  struct failing_case {
    const char* name;
    const char* text;
  };
  const failing_case cases[] = {
      {"unknown_entry", R"((form "x" (colour red) (widgets (label "a"))))"},
      {"initialize_word", R"((form "x" (initialize "echo" (do_after_ok)) (widgets (label "a"))))"},
      {"special_without_label", R"((form "x" (action_area (special (pushbutton (command "echo")))) (widgets (label "a"))))"},
      {"matrix_without_widgets", R"((form "x" (widgets (matrix (rows 1) (columns 1)))))"},
      {"label_without_text", R"((form "x" (widgets (label (ID a)))))"},
      {"row_id_after_widgets", R"((form "x" (widgets (row (widgets (label "a")) (ID late)))))"},
  };
  for (const failing_case& c : cases) {
    register_builtin_definition(c.name, c.text);
    capture_stderr();
    capture_stdout();
    EXPECT_EQ(open_form(c.name, 0), nullptr) << c.name;
    captured_stdout();
    captured_stderr();
    EXPECT_FALSE(gui_form_exists(c.name)) << c.name;
  }
}

TEST(FormReader, MatrixCellsAndNullWidgets) {
  register_builtin_definition("grid", R"((form "Grid" (action_area (omit))
    (widgets (matrix (rows 2) (columns 3)
      (widgets (label "a") () (label "c") (label "d") (label "e") (label "f") (label "g"))))))");
  gui_form* form = open_form("grid", 0);
  ASSERT_NE(form, nullptr);
  const auto top = children(form->root);
  ASSERT_EQ(top.size(), 1u);  // omit: no action area
  auto* matrix = dynamic_cast<ZORWMatrix*>(top[0]);
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(matrix->rows(), 3);
  ASSERT_NE(matrix->cell(0, 1), nullptr);
  EXPECT_EQ(matrix->cell(0, 1)->getValue(), "");  // the empty cell
  EXPECT_EQ(matrix->cell(2, 0)->getValue(), "g");
  unregister_form("grid");
}

}  // namespace

namespace {

TEST(FormReader, ToggleItemsStartFromTheirInitWordAndClicksFollowTheirStyle) {
  register_builtin_definition("toggles", R"((form "Toggles" (action_area (omit))
    (widgets (column (widgets
      (radiobox (horizontal)
        (item (ID tg_first) (label "First") (init on))
        (item (ID tg_second) (label "Second") (init ON)))
      (checkbox (item (ID tg_check) (label "Check"))))))))");
  gui_form* form = open_form("toggles", 0);
  ASSERT_NE(form, nullptr);
  const auto boxes = form->root->getChildren()[0]->getChildren();
  ASSERT_EQ(boxes.size(), 2u);
  auto* radio = dynamic_cast<ZORWToggleBox*>(boxes[0]);
  ASSERT_NE(radio, nullptr);
  EXPECT_TRUE(radio->horizontal());
  const auto items = radio->getChildren();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->getValue(), "on");
  EXPECT_EQ(items[1]->getValue(), "off");  // only the exact word starts an item on
  items[0]->handleCommand(0, nullptr);
  EXPECT_EQ(items[0]->getValue(), "on");  // a radio button stays checked
  auto* check = boxes[1]->getChildren()[0];
  check->handleCommand(0, nullptr);
  EXPECT_EQ(check->getValue(), "on");
  check->handleCommand(0, nullptr);
  EXPECT_EQ(check->getValue(), "off");
  unregister_form("toggles");
}

}  // namespace

namespace {

// A widget's hidden and inactive conditions follow the GUI variable they
// watch while the form is up; a widget without a field has none to act
// through and stays as it is.
TEST(FormReader, ConditionsHideAndDisableWidgetsAsTheirVariableChanges) {
  const bool watching = variable_watches_enabled;
  variable_watches_enabled = true;
  gui_set_variable("fc_mode", "routing", nullptr, 2);
  register_builtin_definition("conditions", R"((form "Conditions" (action_area (omit))
    (widgets (column (widgets
      (pushbutton (label "Go") (command "go") (hidden (watch fc_mode (value "routing")) (init off)))
      (textfield (ID fc_width) (inactive (watch fc_mode (value "placing"))))
      (textfield (ID fc_any) (inactive (watch fc_mode)))
      (label "Note" (hidden (watch fc_mode (value "never")))))))))");
  gui_form* form = open_form("conditions", 0);
  ASSERT_NE(form, nullptr);
  const std::vector<ZORWidgetObject*> w = children(children(form->root)[0]);
  ASSERT_EQ(w.size(), 4u);
  // Each step: the value set, then whether each widget is shown and
  // sensitive, as "shown/sensitive" letters.
  auto state = [&] {
    std::string out;
    for (ZORWidgetObject* x : w) {
      out += x->managed ? 'S' : 'h';
      out += x->asWidget() && x->asWidget()->isSensitive() ? 'a' : 'i';
    }
    return out;
  };
  struct step {
    const char* mode;
    int kind;
    const char* expected;
  };
  const step steps[] = {
      {nullptr, 0, "SaSiSaSa"},
      {"placing", 2, "haSaSaSa"},
      {"", 1, "haSiSiSa"},
      {"routing", 1, "SaSiSaSa"},
  };
  for (const step& st : steps) {
    if (st.mode) gui_set_variable("fc_mode", st.mode, nullptr, st.kind);
    EXPECT_EQ(state(), st.expected) << (st.mode ? st.mode : "start");
  }
  unregister_form("conditions");
  // The form gone, its conditions no longer watch.
  gui_set_variable("fc_mode", "placing", nullptr, 2);
  variable_watches_enabled = watching;
}

TEST(FormReader, ASwitchPanelShowsTheCaseOfItsVariable) {
  gui_set_variable("sp_mode", "wide", nullptr, 2);
  register_builtin_definition("switched", R"((form "Switched" (action_area (omit))
    (widgets (switch_panel (switch sp_mode
      (case narrow (widgets (label "narrow")))
      (default (widgets (label "other")))
      (case wide (widgets (label "wide"))))))))");
  register_builtin_definition("switched_twice", R"((form "Twice" (widgets (switch_panel (switch sp_mode
      (case wide (widgets (label "a")))
      (case wide (widgets (label "b"))))))))");
  gui_form* form = open_form("switched", 0);
  ASSERT_NE(form, nullptr);
  auto* panels = dynamic_cast<ZORWMultiPanel*>(form->root->getChildren()[0]);
  ASSERT_NE(panels, nullptr);
  ASSERT_NE(panels->currentPanel(), nullptr);
  EXPECT_EQ(panels->currentPanel()->getValue(), "wide");
  unregister_form("switched");
  gui_set_variable("sp_mode", "tall", nullptr, 2);
  form = open_form("switched", 0);
  ASSERT_NE(form, nullptr);
  panels = dynamic_cast<ZORWMultiPanel*>(form->root->getChildren()[0]);
  EXPECT_EQ(panels->currentPanel()->getValue(), "other");
  unregister_form("switched");

  capture_stdout();
  capture_stderr();
  EXPECT_EQ(open_form("switched_twice", 0), nullptr);
  const std::string said = captured_stdout() + captured_stderr();
  EXPECT_NE(said.find("more than one case labeled wide"), std::string::npos) << said;
}

}  // namespace

namespace {

using form_actions::ran;

TEST_F(FormActions, OkRunsTheFieldCommandsBeforeAnExecuteLastFormCommandAndCloses) {
  gui_set_variable("fa_width", "5", nullptr, 2);
  register_builtin_definition("fa_ok", R"((form "OK" (command "echo form $fa_width" (execute_last))
    (widgets (column (widgets
      (textfield (ID fa_width) (command "echo width $$"))
      (textfield (ID fa_note) (command "echo note $$" (if_nonempty))))))))");
  gui_form* form = open_form("fa_ok", 0);
  ASSERT_NE(form, nullptr);
  form->state |= FORM_UP;
  ran.clear();
  for (ZORWFormField* f : form->fields)
    if (f->name == std::optional<std::string>("fa_width")) f->setValue("7");
  gui_form_okay(form);  // frees the form once closed
  const std::vector<std::string> expected = {"popdown_form fa_ok", "echo width 7", "echo form 7"};
  EXPECT_EQ(ran, expected);
  EXPECT_FALSE(gui_form_exists("fa_ok"));
  char* width = gui_get_variable_string("fa_width", 1);
  EXPECT_STREQ(width, "7");
  free_string(width);
}

// The key field of a key-definition form takes a pressed key as the key
// to bind: the field names it and the form shows what it runs now; other
// text fields type the key as text.
TEST_F(FormActions, TheKeyFieldOfAKeyFormTakesThePressedKey) {
  const bool watching = variable_watches_enabled;
  variable_watches_enabled = true;
  add_key_binding(key_string("F3", "shift").c_str(), "redo");
  register_builtin_definition("fa_keydef", R"((form "Keys" (action_area (omit))
    (widgets (column (widgets
      (textfield (ID kb_key))
      (textfield (ID add_keybind_cmd)))))))");
  gui_form* form = open_form("fa_keydef", 0);
  ASSERT_NE(form, nullptr);
  std::map<std::string, ZORWFormField*> by_name;
  for (ZORWFormField* f : form->fields) by_name[*f->name] = f;
  auto* key_field = dynamic_cast<ZORWTextField*>(by_name["kb_key"]->widget);
  auto* command_field = dynamic_cast<ZORWTextField*>(by_name["add_keybind_cmd"]->widget);
  ASSERT_NE(key_field, nullptr);
  ASSERT_NE(command_field, nullptr);
  ASSERT_NE(key_field->keyPressed, nullptr);
  EXPECT_EQ(command_field->keyPressed, nullptr);
  EXPECT_TRUE(key_field->keyPressed("F3", "", key_event::shift));
  EXPECT_EQ(key_field->getValue(), "F3");
  EXPECT_EQ(command_field->getValue(), "redo");
  char* shift = gui_get_variable_string("mk_shift", 1);
  EXPECT_STREQ(shift, "on");
  free_string(shift);
  // A modifier alone is left to the field, which types nothing for it.
  EXPECT_FALSE(key_field->keyPressed("Shift_L", "", key_event::shift));
  EXPECT_TRUE(ran.empty());
  unregister_form("fa_keydef");
  remove_key_binding(key_string("F3", "shift").c_str());
  variable_watches_enabled = watching;
}

// A toggle item with templates runs its command with the template of its
// state, and keeps "<ID>_t" at that template's expansion.
TEST_F(FormActions, AToggleItemRunsTheTemplateOfItsState) {
  register_builtin_definition("fa_toggle", R"((form "Toggle"
    (widgets (checkbox
      (item (ID fa_snap) (label "Snap") (init off) (command "mode measure; $$") (templates "snap on" "snap $$"))
      (item (ID fa_plain) (label "Plain") (init on) (command "plain $$"))))))");
  gui_form* form = open_form("fa_toggle", 0);
  ASSERT_NE(form, nullptr);
  form->state |= FORM_UP;
  EXPECT_EQ(published_var("fa_snap_t"), "snap off");
  const std::vector<ZORWidgetObject*> items = children(form->root->getChildren()[0]);
  ASSERT_EQ(items.size(), 2u);
  items[0]->handleCommand(0, nullptr);
  items[1]->handleCommand(0, nullptr);
  EXPECT_EQ(published_var("fa_snap_t"), "snap on");
  ran.clear();
  gui_form_okay(form);
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<std::string>{"mode measure; snap on", "plain off", "popdown_form fa_toggle"}));
}

TEST_F(FormActions, CancelWithoutACancelCommandPutsTheSavedValuesBack) {
  gui_set_variable("fa_size", "3", nullptr, 2);
  register_builtin_definition("fa_cancel", R"((form "Cancel"
    (widgets (textfield (ID fa_size) (command "echo size $$")))))");
  gui_form* form = open_form("fa_cancel", 0);
  ASSERT_NE(form, nullptr);
  form->state |= FORM_UP;
  ran.clear();
  form->fields.front()->setValue("9");
  gui_form_cancel(form);
  const std::vector<std::string> expected = {"popdown_form fa_cancel"};
  EXPECT_EQ(ran, expected);
  char* size = gui_get_variable_string("fa_size", 1);
  EXPECT_STREQ(size, "3");
  free_string(size);
}

}  // namespace

namespace {

TEST_F(FormActions, TypedTextReachesTheFieldFilteredAndAnImmediateFieldActsAtOnce) {
  register_builtin_definition("fa_typed", R"((form "Typed" (action_area (omit))
    (widgets (column (widgets
      (textfield (ID fa_gap) (numeric))
      (textfield (ID fa_count) (numeric integer) (command "echo count $$" (immediate))))))))");
  gui_form* form = open_form("fa_typed", 0);
  ASSERT_NE(form, nullptr);
  ran.clear();
  std::map<std::string, ZORWFormField*> by_name;
  for (ZORWFormField* f : form->fields) by_name[*f->name] = f;
  auto* gap = dynamic_cast<ZORWTextField*>(by_name["fa_gap"]->widget);
  auto* count = dynamic_cast<ZORWTextField*>(by_name["fa_count"]->widget);
  ASSERT_NE(gap, nullptr);
  ASSERT_NE(count, nullptr);
  EXPECT_TRUE(gap->type("-1.2.3x"));
  EXPECT_EQ(gap->getValue(), "-1.23");
  EXPECT_EQ(by_name["fa_gap"]->value, std::optional<std::string>("-1.23"));
  EXPECT_TRUE(ran.empty());  // not immediate: waits for OK
  count->type("-1.2.3x");
  EXPECT_EQ(by_name["fa_count"]->value, std::optional<std::string>("-123"));
  const std::vector<std::string> expected = {"echo count -123"};
  EXPECT_EQ(ran, expected);
  unregister_form("fa_typed");
}

}  // namespace

namespace {

TEST_F(FormActions, AnOptionShowsTheChoiceOfItsVariableAndAChoiceReachesTheField) {
  gui_set_variable("fa_side", "back", nullptr, 2);
  register_builtin_definition("fa_option", R"((form "Option" (action_area (omit))
    (widgets (option (ID fa_side)
      (choices ((label "Front") (value front)) ((label "Back") (value back)) ((label "None")))
      (command "echo side $$")))))");
  gui_form* form = open_form("fa_option", 0);
  ASSERT_NE(form, nullptr);
  auto* option = dynamic_cast<ZORWOption*>(form->root->getChildren()[0]);
  ASSERT_NE(option, nullptr);
  ASSERT_EQ(option->count(), 3);
  EXPECT_EQ(option->selected(), 1);
  char* qa = gui_get_variable_string("fa_side_optqa", 1);
  EXPECT_STREQ(qa, "<Front | Back | None>");
  free_string(qa);
  option->choose(0);
  ZORWFormField* field = form->fields.front();
  EXPECT_EQ(field->value, std::optional<std::string>("front"));
  EXPECT_FALSE(field->command.has_value());  // a command after the choices is left out
  unregister_form("fa_option");
}

}  // namespace

namespace {

TEST(FormReader, AScaleKeepsItsRangeInOrderAndTakesAWholeNumberFromItsVariable) {
  gui_set_variable("sc_level", "12.7", nullptr, 2);
  register_builtin_definition("scales", R"((form "Scales" (action_area (omit))
    (widgets (column (widgets
      (scale (ID sc_level) (minval 0) (maxval 100) (horizontal))
      (scale (ID sc_swapped) (minval 50) (maxval 10) (init 70))
      (scale (ID sc_odd) (maxval 15)))))))");
  gui_form* form = open_form("scales", 0);
  ASSERT_NE(form, nullptr);
  const auto kids = form->root->getChildren()[0]->getChildren();
  ASSERT_EQ(kids.size(), 3u);
  auto* level = dynamic_cast<ZORWScale*>(kids[0]);
  auto* swapped = dynamic_cast<ZORWScale*>(kids[1]);
  auto* odd = dynamic_cast<ZORWScale*>(kids[2]);
  ASSERT_TRUE(level && swapped && odd);
  EXPECT_EQ(level->getValue(), "12");
  char* held = gui_get_variable_string("sc_level", 1);
  EXPECT_STREQ(held, "12");
  free_string(held);
  EXPECT_EQ(level->tickFrequency(), 10);
  EXPECT_EQ(swapped->minimum(), 10);
  EXPECT_EQ(swapped->maximum(), 50);
  EXPECT_EQ(swapped->getValue(), "50");
  EXPECT_EQ(odd->tickFrequency(), 2);  // 15 / 10 with a remainder of 5 rounds up
  // The readout beside the slider shows the value the slider moved to.
  form->root->relayout(1);
  level->slide(130);
  EXPECT_EQ(level->getValue(), "100");
  EXPECT_EQ(level->readout()->getValue(), "100");
  EXPECT_EQ(form->fields.back()->value, std::optional<std::string>("100"));
  // Squeezed to nothing by the portions of its column, the scale keeps its
  // readout at its top edge.
  level->setPosition(5, 7, 1);
  level->setSize(200, 0, 1);
  EXPECT_EQ(level->readout()->y, 7);
  unregister_form("scales");
}

}  // namespace

namespace {

// Every cut of a form text that uses each kind the reader builds: a cut
// form fails and leaves nothing registered, and nothing is read past the
// text; the whole text builds.
TEST(FormReader, EveryCutOfAFormTextFailsCleanly) {
  static const std::string text = R"((form "Cuts"
  (action_area (compress) (default apply) (special (pushbutton (label "Reset") (command "echo reset") (default)) ()))
  (command "echo $cut_gap")
  (widgets
    (column (widgets
      (varlabel cut_net (init "none"))
      (row (portion 30) (widgets (label "Gap") (textfield (ID cut_gap) (numeric integer) (init 4))))
      (radiobox (item (ID cut_top) (label "Top") (init on)) (item (ID cut_bottom) (label "Bottom")))
      (option (ID cut_layer) (choices ((label "Top") (value TOP))))
      (matrix (rows 1) (columns 2) (widgets () (scale (ID cut_level) (maxval 5))))
      (frame (title "Scrolled") (widgets (scroll (max_height 40) (widgets (textarea (ID cut_notes))))))
      (switch_panel (switch cut_top (case on (widgets (label "on"))) (default (widgets (pad 4)))))
      (pushbutton (label "Go") (command "echo go" (immediate)) (grayout cut_gap (if_no_select ne -3))))))))";
  static std::vector<std::string> cuts;
  cuts.reserve(text.size() + 1);
  for (size_t n = 0; n <= text.size(); ++n) {
    cuts.push_back(text.substr(0, n));
    const std::string name = "cut_" + std::to_string(n);
    register_builtin_definition(name.c_str(), cuts.back().c_str());
    capture_stdout();
    capture_stderr();
    gui_form* form = open_form(name.c_str(), 0);
    captured_stdout();
    captured_stderr();
    if (n < text.size()) {
      EXPECT_EQ(form, nullptr) << n;
      EXPECT_FALSE(gui_form_exists(name.c_str())) << n;
    } else {
      ASSERT_NE(form, nullptr);
      unregister_form(name.c_str());
    }
  }
}

}  // namespace

namespace {

TEST_F(FormActions, SpecialButtonsRunTheirCommandAndTheFieldsOrCancel) {
  gui_set_variable("sb_gap", "2", nullptr, 2);
  // The status figures are names the program knows.
  gui_set_variable("route_pass", nullptr, nullptr, 0);
  gui_set_variable("route_pass", "3.7", nullptr, 2);
  register_builtin_definition("fa_special", R"((form "Special"
    (action_area (special (pushbutton (label "Reset") (command "echo reset") (default))
                          (pushbutton (label "Leave") (command "echo never") (use_as_cancel))))
    (widgets (column (widgets
      (textfield (ID sb_gap) (command "echo gap $$"))
      (textfield (ID route_pass)))))))");
  gui_form* form = open_form("fa_special", 0);
  ASSERT_NE(form, nullptr);
  form->state |= FORM_UP;
  auto* area = dynamic_cast<ZORWActionArea*>(form->root->getChildren().back());
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->count(), 2);  // the special buttons only
  EXPECT_EQ(area->defaultButton(), area->button(0));
  ran.clear();
  area->dispatchCommand(90, nullptr);  // a click on Reset
  std::vector<std::string> expected = {"echo reset", "echo gap 2"};
  EXPECT_EQ(ran, expected);
  EXPECT_TRUE(gui_form_exists("fa_special"));  // the form stays up
  // Pushing the values turned the pass number back into a whole number.
  const typed_value* pass = gui_variable_value("route_pass");
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(pass->kind, VALUE_INT);
  ran.clear();
  area->dispatchCommand(91, nullptr);  // Leave cancels; its command is not run
  expected = {"popdown_form fa_special"};
  EXPECT_EQ(ran, expected);
  EXPECT_FALSE(gui_form_exists("fa_special"));
}

}  // namespace

namespace {

TEST(FormReader, AFileFieldNeedsAnIdAndTakesItsFilterFromItsInitialText) {
  register_builtin_definition("files", R"form((form "Files" (action_area (omit))
    (widgets (column (widgets
      (file (ID fl_status) (init "|Status Files (*.sts)"))
      (file (ID fl_do) (must_exist) (init "run.do|Do Files (*.do;*.did)"))
      (file (ID fl_any) (init "*.w"))))))))form");
  register_builtin_definition("file_without_id", R"((form "No ID" (widgets (file (must_exist)))))");
  register_builtin_definition("file_form", R"((form "Save" (file (init "$/out.w") (must_exist))))");
  gui_form* form = open_form("files", 0);
  ASSERT_NE(form, nullptr);
  const auto kids = form->root->getChildren()[0]->getChildren();
  ASSERT_EQ(kids.size(), 3u);
  auto* status = dynamic_cast<ZORWFileField*>(kids[0]);
  auto* dofile = dynamic_cast<ZORWFileField*>(kids[1]);
  ASSERT_TRUE(status && dofile);
  EXPECT_EQ(status->filter(), "Status Files (*.sts)|*.sts|All Files (*.*)|*.*||");
  EXPECT_EQ(status->getValue(), "");  // a leading bar keeps the pattern out
  EXPECT_EQ(dofile->getValue(), "run.do");
  EXPECT_TRUE(dofile->mustExist);
  EXPECT_EQ(kids[2]->getValue(), "*.w");
  // The button stands right of the text, as tall as the field.
  form->root->relayout(1);
  ZORWPushButton* browse = dofile->browseButton();
  EXPECT_EQ(browse->x, dofile->x + dofile->width - dofile->rightMargin - browse->preferredWidth);
  EXPECT_EQ(browse->height, dofile->height);
  unregister_form("files");

  capture_stdout();
  capture_stderr();
  EXPECT_EQ(open_form("file_without_id", 0), nullptr);
  const std::string said = captured_stdout() + captured_stderr();
  EXPECT_NE(said.find("Widget file missing required ID"), std::string::npos) << said;

  gui_form* save = open_form("file_form", 0);
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->fileForm);
  EXPECT_TRUE(save->fileSpec.mustExist);
  EXPECT_EQ(save->fileSpec.initial, "$/out.w");
  unregister_form("file_form");
}

}  // namespace

namespace tool_bar_cases {

ZORWToolBar* find_tool_bar(ZORWidgetObject* w) {
  if (auto* bar = dynamic_cast<ZORWToolBar*>(w)) return bar;
  for (ZORWidgetObject* c : children(w))
    if (ZORWToolBar* bar = find_tool_bar(c)) return bar;
  return nullptr;
}

// The registry keeps the text's address: the texts made here live on.
const char* kept(std::string text) {
  static std::list<std::string> texts;
  return texts.emplace_back(std::move(text)).c_str();
}

}  // namespace tool_bar_cases

// A tool bar gives its tools consecutive command ids, one image strip of
// their pictures, a gap for every button without a picture and separator,
// and the tools found inside its rows too.
TEST_F(FormActions, AToolBarListsItsToolsAndAPressedToolRunsItsCommand) {
  register_builtin_definition("fa_tools", R"((form "Tools"
    (widgets (column (widgets
      (toolbar (ID edit_tools) (caption "Edit") (orient vertical) (dock left) (widgets
        (pushbutton (pixmap "pencil") (ID draw) (command "echo draw"))
        (separator 1)
        (row (widgets (pushbutton (pixmap "repaint") (command "redraw"))))
        (pushbutton (label "gap"))
        (pushbutton (pixmap "measure") (command "echo measure"))))
      (label "below"))))))");
  gui_form* form = open_form("fa_tools", 0);
  ASSERT_NE(form, nullptr);
  form->state |= FORM_UP;
  ZORWToolBar* bar = tool_bar_cases::find_tool_bar(form->root);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->name(), "edit_tools");
  EXPECT_EQ(bar->caption(), "Edit");
  EXPECT_EQ(bar->placement, 8 | 0 | 16);
  const std::vector<int32_t> ids = {38365, 0, 38367, 0, 38369};
  EXPECT_EQ(bar->buttonIds(), ids);
  EXPECT_EQ(bar->itemById(38366)->name(), "separator");
  ASSERT_NE(bar->strip(), nullptr);
  EXPECT_EQ(bar->strip()->width, 5 * bar->imageWidth());
  EXPECT_EQ(bar->strip()->height, bar->imageHeight());
  EXPECT_GT(bar->imageWidth(), 0);

  form_actions::ran.clear();
  auto* measure = dynamic_cast<ZORWToolButton*>(bar->itemById(38369));
  ASSERT_NE(measure, nullptr);
  measure->runCallbacks(ZORW_ACTIVATED);
  const std::vector<std::string> expected = {"echo measure"};
  EXPECT_EQ(form_actions::ran, expected);
  unregister_form("fa_tools");
}

TEST(FormReader, APixmapIsAFlatPictureOfItsBitmapNamedByItsId) {
  register_builtin_definition("pictures", R"((form "Pictures" (action_area (omit))
    (widgets (row (widgets (pixmap measure (ID gauge) (attr a) (resize) (help (tag gauge_topic))) (pixmap repaint))))))");
  gui_form* form = open_form("pictures", 0);
  ASSERT_NE(form, nullptr);
  const auto top = children(form->root);
  ASSERT_EQ(top.size(), 1u);
  const auto pictures = children(top[0]);
  ASSERT_EQ(pictures.size(), 2u);
  const char* const names[] = {"gauge", "repaint"}, *const bitmaps[] = {"measure", "repaint"};
  for (size_t i = 0; i < 2; ++i) {
    auto* picture = dynamic_cast<ZORWPixmapButton*>(pictures[i]);
    ASSERT_NE(picture, nullptr) << i;
    EXPECT_EQ(picture->name(), names[i]);
    EXPECT_FALSE(picture->hasCommand());
    int w = 0, h = 0;
    EXPECT_EQ(picture->pixmap(), get_named_bitmap(bitmaps[i], &w, &h));
    // The picture and margins of 3 beside it and 2 above and below.
    EXPECT_EQ(picture->preferredWidth, w + 6) << i;
    EXPECT_EQ(picture->preferredHeight, h + 4) << i;
    EXPECT_EQ(picture->resizable, 0) << i;
  }
  EXPECT_EQ(dynamic_cast<ZORWPixmapButton*>(pictures[0])->helpTag, std::optional<std::string>("gauge_topic"));
  unregister_form("pictures");
  struct bad_case {
    const char* name;
    const char* text;
    const char* says;
  };
  const bad_case cases[] = {
      {"px_unnamed", "(pixmap)", "Bad specification for widget pixmap"},
      {"px_command", "(pixmap measure (command \"zoom in\"))", "Unrecognized token command while parsing pixmap"},
  };
  for (const bad_case& c : cases) {
    register_builtin_definition(c.name, tool_bar_cases::kept(std::string("(form \"x\" (widgets ") + c.text + "))"));
    capture_stderr();
    capture_stdout();
    EXPECT_EQ(open_form(c.name, 0), nullptr) << c.name;
    const std::string said = captured_stdout() + captured_stderr();
    EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
    EXPECT_FALSE(gui_form_exists(c.name)) << c.name;
  }
}

TEST(FormReader, AToolBarTakesOnlyTheKindsAToolBarCanHoldAndItsOwnPlacementWords) {
  // Each text stands inside "(toolbar ...)", after "(widgets" when it
  // names children.
  struct bad_case {
    const char* name;
    bool children;
    const char* text;
    const char* says;
  };
  const bad_case cases[] = {
      {"tb_textfield", true, "(textfield (ID t))", "Unrecognized token textfield while parsing widgets"},
      {"tb_list", true, "(list \"x\" (ID l))", "Unrecognized token list while parsing widgets"},
      {"tb_nested", true, "(row (widgets (checkbox (ID c))))", "Unrecognized token checkbox while parsing widgets"},
      {"tb_orient", false, "(orient sideways)", "Expected token horiz | vert, saw sideways while parsing orient"},
      {"tb_dock", false, "(dock middle)", "Expected token top | bottom | left | right, saw middle while parsing dock"},
  };
  for (const bad_case& c : cases) {
    const std::string bar = c.children ? std::string("(widgets ") + c.text + ")" : c.text;
    register_builtin_definition(c.name, tool_bar_cases::kept("(form \"x\" (widgets (toolbar " + bar + ")))"));
    capture_stderr();
    capture_stdout();
    EXPECT_EQ(open_form(c.name, 0), nullptr) << c.name;
    captured_stdout();
    EXPECT_NE(captured_stderr().find(c.says), std::string::npos) << c.name;
    EXPECT_FALSE(gui_form_exists(c.name)) << c.name;
  }
  // Outside a tool bar the same text field is read.
  register_builtin_definition("tb_after", "(form \"x\" (widgets (column (widgets (toolbar (widgets "
                                          "(pushbutton (pixmap \"pencil\")))) (textfield (ID tb_t))))))");
  gui_form* form = open_form("tb_after", 0);
  ASSERT_NE(form, nullptr);
  unregister_form("tb_after");
}

TEST(ToolBar, PlacementWordsAndSavedDocking) {
  struct place_case {
    const char* attrs;
    int placement;
  };
  const place_case cases[] = {
      {"(orient horizontal)", 4},
      {"(orient VERTICAL)", 8},
      {"(dock bottom)", 3 | 16},
      {"(orient horiz) (dock top (save))", 4 | 1},
      {"(dock right) (orient vert)", 2 | 16 | 8},
  };
  int n = 0;
  for (const place_case& c : cases) {
    const std::string name = "tb_place" + std::to_string(n++);
    register_builtin_definition(name.c_str(), tool_bar_cases::kept(std::string("(form \"x\" (widgets (toolbar ") +
                                                                        c.attrs + " (widgets (pushbutton (pixmap \"pencil\"))))))"));
    gui_form* form = open_form(name.c_str(), 0);
    ASSERT_NE(form, nullptr) << c.attrs;
    ZORWToolBar* bar = tool_bar_cases::find_tool_bar(form->root);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->placement, c.placement) << c.attrs;
    EXPECT_EQ(bar->caption(), "Toolbar");
    unregister_form(name.c_str());
  }
}

// A check state set before the buttons exist shows once they are built; a
// tool no longer shown keeps its state waiting.
TEST(ToolBar, ChecksWaitForTheirButtons) {
  ZORWToolBar bar("bar", "Bar", nullptr);
  gui_pixmap* pencil = get_named_bitmap("pencil", nullptr, nullptr);
  auto* a = new ZORWToolButton("a", &bar, pencil);
  auto* b = new ZORWToolButton("b", &bar, pencil);
  bar.registerToolItem(a);
  bar.registerToolItem(b);
  EXPECT_EQ(bar.setButtonState(a, 1), 0);
  EXPECT_EQ(bar.pendingChecks(), 1u);
  b->mapped = 0;
  EXPECT_EQ(bar.setButtonState(b, 1), 0);
  bar.buildButtons();
  EXPECT_EQ(bar.shownCheck(a->commandId), 1);
  EXPECT_EQ(bar.shownCheck(b->commandId), 0);
  EXPECT_EQ(bar.pendingChecks(), 1u);
  EXPECT_EQ(bar.setButtonState(a, 0), 1);
  EXPECT_EQ(bar.shownCheck(a->commandId), 0);
  b->mapped = 1;
  bar.buildButtons();
  EXPECT_EQ(bar.shownCheck(b->commandId), 1);
  EXPECT_EQ(bar.pendingChecks(), 0u);
}

TEST(ToolBar, CommandIdsWrapBelowTheFrameworksRange) {
  ZORWToolBar bar("bar", "Bar", nullptr);
  *bar.controlIdCounter() = 57341;
  auto* a = new ZORWToolItem("separator", &bar);
  auto* b = new ZORWToolItem("separator", &bar);
  auto* c = new ZORWToolItem("separator", &bar);
  for (ZORWToolItem* i : {a, b, c}) bar.registerToolItem(i);
  EXPECT_EQ(a->commandId, 57342);
  EXPECT_EQ(b->commandId, 100);
  EXPECT_EQ(c->commandId, 101);
  EXPECT_EQ(bar.itemById(100), b);
  // Gaps alone give no image size and no strip picture.
  bar.buildButtons();
  EXPECT_EQ(bar.imageWidth(), -1);
  EXPECT_EQ(bar.buttonIds(), (std::vector<int32_t>{0, 0, 0}));
}

// The profile of a test: its own folder, the last one's name put back.
struct own_profile {
  const temp_folder folder{"kv_profile_"};
  std::string saved_home;
  own_profile() {
    if (const char* home = std::getenv("XDG_CONFIG_HOME")) saved_home = home;
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  }
  ~own_profile() {
    if (saved_home.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", saved_home.c_str(), 1);
  }
};

// The side a tool bar docks on is read from the profile section of its
// name, compared exactly (any other text is the top), and written back as
// the word it was read from; a bar that never floated keeps no place.
TEST(ToolBar, TheProfileKeepsTheSideItDocksOn) {
  const own_profile profile;
  struct side_case {
    const char* saved;  // nullptr: nothing saved
    int32_t alignment;
    const char* written;
  };
  const side_case cases[] = {
      {nullptr, ZORWToolBar::ALIGN_TOP, "top"},       {"bottom", ZORWToolBar::ALIGN_BOTTOM, "bottom"},
      {"left", ZORWToolBar::ALIGN_LEFT, "left"},      {"right", ZORWToolBar::ALIGN_RIGHT, "right"},
      {"Left", ZORWToolBar::ALIGN_TOP, "top"},        {"middle", ZORWToolBar::ALIGN_TOP, "top"},
  };
  for (const side_case& c : cases) {
    ZORWToolBar bar("tb_side", "Tools", nullptr);
    profile_delete_key("tb_side", "WhereToDock");
    profile_write_string("tb_side", "Location", "5,6");
    profile_write_string("tb_side", "Float", "0");
    if (c.saved) profile_write_string("tb_side", "WhereToDock", c.saved);
    int changes = 0;
    bar.changed = [&] { ++changes; };
    bar.restoreState();
    EXPECT_EQ(bar.alignment, c.alignment) << (c.saved ? c.saved : "nothing");
    EXPECT_EQ(bar.vertical(), c.alignment == ZORWToolBar::ALIGN_LEFT || c.alignment == ZORWToolBar::ALIGN_RIGHT);
    EXPECT_EQ(changes, 1);
    bar.saveState();
    EXPECT_EQ(profile_get_string("tb_side", "WhereToDock", ""), c.written);
    EXPECT_EQ(profile_get_string("tb_side", "Location", "none"), "none");
    EXPECT_EQ(profile_get_string("tb_side", "Float", "none"), "none");
  }
  // A place it floated at is kept for the next run.
  ZORWToolBar bar("tb_side", "Tools", nullptr);
  profile_write_string("tb_side", "WhereToFloat", " 40 , 70 ");
  bar.restoreState();
  EXPECT_EQ(bar.floatX, 40);
  EXPECT_EQ(bar.floatY, 70);
  EXPECT_FALSE(bar.floating);
  bar.saveState();
  EXPECT_EQ(profile_get_string("tb_side", "Location", ""), "40,70");
  // Saved floating, the bar floats as a row and keeps its side to dock on;
  // docked again and saved, the next run docks it.
  profile_write_string("tb_side", "Float", "1");
  profile_write_string("tb_side", "WhereToDock", "left");
  ZORWToolBar floats("tb_side", "Tools", nullptr);
  floats.restoreState();
  EXPECT_TRUE(floats.floating);
  EXPECT_FALSE(floats.vertical());
  EXPECT_EQ(floats.alignment, ZORWToolBar::ALIGN_LEFT);
  floats.floatX = 300, floats.floatY = 20;
  floats.saveState();
  EXPECT_EQ(profile_get_string("tb_side", "Float", ""), "1");
  EXPECT_EQ(profile_get_string("tb_side", "WhereToFloat", ""), "300,20");
  floats.floating = false;
  floats.saveState();
  ZORWToolBar docked("tb_side", "Tools", nullptr);
  docked.restoreState();
  EXPECT_FALSE(docked.floating);
  EXPECT_TRUE(docked.vertical());
  EXPECT_EQ(profile_get_string("tb_side", "Location", ""), "300,20");
}

// A tab's pages: the first shows and its name is the variable's; a command
// setting the variable shows the page it names, and a page chosen on the
// tab sets the variable.  A page the variable named before is the one
// shown.  The tab is as large as its largest page below its labels.
TEST(TabWidget, ThePageShownFollowsTheVariable) {
  const bool watching = variable_watches_enabled;
  variable_watches_enabled = true;
  const char* const kPages = R"((form "T" (widgets (tab (ID tw_page)
      (child (tab_label "First") (ID tw_one) (widgets (label "a")))
      (child (tab_label "Second") (ID tw_two) (widgets (column (widgets (label "b") (label "c")))))))))";
  register_builtin_definition("tw_pages", kPages);
  gui_form* form = open_form("tw_pages", 0);
  ASSERT_NE(form, nullptr);
  auto* tab = dynamic_cast<ZORWTab*>(form->root->getChildren().front());
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(tab->pageCount(), 2);
  EXPECT_EQ(tab->label(1), "Second");
  EXPECT_EQ(tab->currentIndex(), 0);
  EXPECT_EQ(published_var("tw_page"), "tw_one");
  gui_set_variable("tw_page", "tw_two", nullptr, 2);
  EXPECT_EQ(tab->currentIndex(), 1);
  EXPECT_TRUE(tab->page(1)->mapped && !tab->page(0)->mapped);
  tab->selectPage("TW_ONE");
  EXPECT_EQ(tab->currentIndex(), 0);
  EXPECT_EQ(published_var("tw_page"), "tw_one");
  tab->selectPage("tw_none");
  EXPECT_EQ(tab->currentIndex(), 0);
  tab->computePreferredSize(1);
  const int tallest = std::max(tab->page(0)->preferredHeight, tab->page(1)->preferredHeight);
  EXPECT_EQ(tab->preferredHeight, tallest + ZORWTab::kHeader + 2 * ZORWTab::kBorder + tab->topMargin + tab->bottomMargin);
  unregister_form("tw_pages");
  gui_set_variable("tw_page", "tw_two", nullptr, 2);
  form = open_form("tw_pages", 0);
  ASSERT_NE(form, nullptr);
  tab = dynamic_cast<ZORWTab*>(form->root->getChildren().front());
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->currentIndex(), 1);
  EXPECT_EQ(published_var("tw_page"), "tw_two");
  unregister_form("tw_pages");
  variable_watches_enabled = watching;
}

TEST(TabWidget, ATabNeedsLabelledPagesAndItsNameFirst) {
  struct bad_case {
    const char* name;
    const char* tab;
    const char* says;
  };
  const bad_case cases[] = {
      {"tw_empty", "(tab (ID tw_x))", "Widget tab missing required child"},
      {"tw_unlabelled", "(tab (child (ID p) (widgets (label \"a\"))))", "Widget child missing required tab_label"},
      {"tw_late_id", "(tab (child (tab_label \"A\") (widgets (label \"a\"))) (ID tw_x))",
       "Bad specification for widget tab"},
      {"tw_stray", "(tab (page (tab_label \"A\")))", "Unrecognized token page while parsing tab"},
  };
  for (const bad_case& c : cases) {
    register_builtin_definition(c.name, tool_bar_cases::kept(std::string("(form \"x\" (widgets ") + c.tab + "))"));
    capture_stderr();
    capture_stdout();
    EXPECT_EQ(open_form(c.name, 0), nullptr) << c.name;
    captured_stdout();
    EXPECT_NE(captured_stderr().find(c.says), std::string::npos) << c.name;
    EXPECT_FALSE(gui_form_exists(c.name)) << c.name;
  }
}

// The main-window form: "(form", any name and "(" begin it; of its entries
// help is attached to the frame, attr and resize are passed over, and the
// widgets are read into the frame with their fields in the form's record.
TEST_F(FormActions, MainWindowFormReadsItsWidgetsIntoTheFrameAfterTheHeader) {
  struct header_case {
    const char* text;
    int result;
    const char* says;  // on standard error, nullptr for nothing
  };
  const header_case cases[] = {
      {"(frm main_window (widgets (label \"x\")))", 1, "Main window file must start with (form main_window"},
      {"(form anything widgets (label \"x\"))", 1, "Main window file must start with (form main_window"},
      {"(form main_window (attr)", 1, nullptr},
      {"(form main_window (help (tag mw_topic)) (attr a) (resize) (stray word)\n"
       "  (widgets (toolbar (ID mw_tools) (widgets\n"
       "    (pushbutton (ID mw_a) (pixmap pencil) (radio_group mw_mode) (command \"mode a\"))\n"
       "    (pushbutton (ID mw_b) (pixmap measure) (radio_group mw_mode) (command \"mode b\"))))))",
       0, nullptr},
  };
  const std::string source = main_window_source_name();
  const char* before = builtin_definition(source.c_str());
  const std::string kept_text = before ? before : "";
  const bool watching = variable_watches_enabled;
  variable_watches_enabled = true;
  for (const header_case& c : cases) {
    register_builtin_definition(source.c_str(), c.text);
    // The widgets go before the record whose fields they call back.
    std::unique_ptr<gui_form> form;
    ZORWSingleChildManager frame("frame", nullptr);
    capture_stderr();
    capture_stdout();
    EXPECT_EQ(read_main_window_form(&frame, form), c.result) << c.text;
    captured_stdout();
    const std::string said = captured_stderr();
    if (c.says) EXPECT_NE(said.find(c.says), std::string::npos) << said;
    else EXPECT_EQ(said.find("ERROR"), std::string::npos) << said;
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(gui_form_exists(source.c_str()));
    if (c.result != 0) continue;
    EXPECT_EQ(frame.helpTag.value_or(""), "mw_topic");
    auto* bar = dynamic_cast<ZORWToolBar*>(frame.child());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->name(), "mw_tools");
    ASSERT_EQ(bar->buttonIds().size(), 2u);
    // The radio group chose its first tool; a command that names the other
    // one checks it instead.
    const int32_t a = bar->buttonIds()[0], b = bar->buttonIds()[1];
    EXPECT_EQ(bar->shownCheck(a), 1);
    EXPECT_EQ(bar->shownCheck(b), 0);
    gui_set_variable("mw_mode", "mw_b", nullptr, 2);
    EXPECT_EQ(bar->shownCheck(a), 0);
    EXPECT_EQ(bar->shownCheck(b), 1);
    EXPECT_EQ(form->fields.size(), 2u);
    // A tool pressed runs its command; the record stays for the next.
    for (int press = 0; press < 2; ++press) bar->itemById(a)->runCallbacks(ZORW_ACTIVATED);
    EXPECT_EQ(form_actions::ran, (std::vector<std::string>{"mode a", "mode a"}));
    EXPECT_EQ(bar->shownCheck(a), 1);
    form_actions::ran.clear();
    // As the frame does: no watch reaches a field once its widget goes.
    for (ZORWFormField* f : form->fields) f->detach();
  }
  variable_watches_enabled = watching;
  register_builtin_definition(source.c_str(), kept_text.empty() ? nullptr : tool_bar_cases::kept(kept_text));
}

namespace {

std::vector<std::string> shown_topics;
int note_topic(const char* book, const char* tag) {
  shown_topics.push_back(std::string(book) + " " + tag);
  return 0;
}

// A form with a help topic has a Help button that shows the topic in the
// program's book; after context help is asked for, the next click on any
// of its buttons shows the topic instead of acting, and the one after
// acts again.
TEST_F(FormActions, HelpShowsTheFormsTopicAndContextHelpTakesTheNextClick) {
  register_builtin_definition("fa_help", R"((form "Helped" (help (tag "fa_topic"))
    (widgets (column (widgets (textfield (ID fa_helped) (command "echo helped $$"))))))))");
  documentation_hooks& hooks = documentation_hook_table();
  const documentation_hooks saved = hooks;
  hooks.show_tag = note_topic;
  shown_topics.clear();
  gui_form* form = open_form("fa_help", 0);
  ASSERT_NE(form, nullptr);
  form->state |= FORM_UP;
  auto* area = dynamic_cast<ZORWActionArea*>(form->root->getChildren().back());
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->count(), 3);  // OK, Cancel, Help
  area->dispatchCommand(92, nullptr);
  EXPECT_EQ(shown_topics, std::vector<std::string>{"kestrove fa_topic"});
  zorw_enter_context_help();
  ran.clear();
  area->dispatchCommand(90, nullptr);  // OK, asked about
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(gui_form_exists("fa_help"));
  EXPECT_FALSE(zorw_context_help_pending());
  EXPECT_EQ(shown_topics, (std::vector<std::string>{"kestrove fa_topic", "kestrove fa_topic"}));
  area->dispatchCommand(91, nullptr);  // Cancel, at work again
  EXPECT_EQ(ran, std::vector<std::string>{"popdown_form fa_help"});
  EXPECT_FALSE(gui_form_exists("fa_help"));
  hooks = saved;
}

// Under context help a click on a widget shows the widget's own topic; a
// widget without one shows that of the nearest box around it that has one
// (also when the box names it after its widgets), else its form's, also
// after an unnamed label whose topic no field could keep.
TEST_F(FormActions, ContextHelpShowsAWidgetsOwnTopicElseItsFormsTopic) {
  register_builtin_definition("fa_widget_help", R"((form "Helped" (help (tag "fa_form_topic"))
    (widgets (column (widgets
      (pushbutton (ID fa_button) (label "Go") (command "echo go") (help (tag "fa_button_topic")))
      (textfield (ID fa_text) (command "echo text $$") (help (tag "fa_text_topic")))
      (file (ID fa_file) (init "*.w") (help (tag "fa_file_topic")))
      (label "Note" (help (tag "fa_lost_topic")))
      (textfield (ID fa_plain) (command "echo plain $$"))
      (row (widgets (textfield (ID fa_inner) (command "echo inner $$"))) (help (tag "fa_row_topic")))
      (checkbox (help (tag "fa_box_topic"))
        (item (ID fa_item) (label "One"))
        (item (ID fa_own_item) (label "Two") (help (tag "fa_item_topic"))))))))))");
  documentation_hooks& hooks = documentation_hook_table();
  const documentation_hooks saved = hooks;
  hooks.show_tag = note_topic;
  gui_form* form = open_form("fa_widget_help", 0);
  ASSERT_NE(form, nullptr);
  form->state |= FORM_UP;
  std::map<std::string, ZORWFormField*> by_name;
  for (ZORWFormField* f : form->fields)
    if (f->name) by_name[*f->name] = f;
  const struct {
    const char* field;
    const char* topic;
  } cases[] = {
      {"fa_button", "kestrove fa_button_topic"},
      {"fa_text", "kestrove fa_text_topic"},
      {"fa_file", "kestrove fa_file_topic"},
      {"fa_plain", "kestrove fa_form_topic"},
      {"fa_inner", "kestrove fa_row_topic"},
      {"fa_item", "kestrove fa_box_topic"},
      {"fa_own_item", "kestrove fa_item_topic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    ASSERT_EQ(by_name.count(c.field), 1u);
    shown_topics.clear();
    ran.clear();
    zorw_enter_context_help();
    by_name[c.field]->widget->runCallbacks(ZORW_ACTIVATED);
    EXPECT_EQ(shown_topics, std::vector<std::string>{c.topic});
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(zorw_context_help_pending());
  }
  unregister_form("fa_widget_help");
  hooks = saved;
}

}  // namespace
