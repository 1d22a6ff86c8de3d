// A form that is up follows what commands set: its fields load their
// variables, radio groups keep one member on, grayout conditions gray
// other widgets of the form, and set-if-change entries carry a change from
// one field to another.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "gui/shell/listvar.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/tool_bar.h"
#include "runtime/config_sources.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "form_actions.h"
#include "support/capture.h"
#include "support/variables.h"

namespace form_wiring {

using form_actions::ran;

// Watches run as they do while the main window is up; command lines are
// noted instead of run.
struct LiveForm : FormActions {
  void SetUp() override {
    FormActions::SetUp();
    saved_watching_ = variable_watches_enabled;
    variable_watches_enabled = true;
  }
  void TearDown() override {
    if (form_ && gui_form_exists(form_name_.c_str())) unregister_form(form_name_.c_str());
    variable_watches_enabled = saved_watching_;
    FormActions::TearDown();
  }
  gui_form* open(const char* name, const char* text) {
    register_builtin_definition(name, text);
    form_name_ = name;
    form_ = open_form(name, 0);
    if (form_) form_->state |= FORM_UP;
    by_name_.clear();
    // Newest first: the first built of a name wins here.
    if (form_)
      for (ZORWFormField* f : form_->fields)
        if (f->name) by_name_[*f->name] = f;
    return form_;
  }
  ZORWFormField* field(const char* name) { return by_name_.count(name) ? by_name_[name] : nullptr; }
  ZORWidgetObject* widget(const char* name) {
    ZORWFormField* f = field(name);
    return f ? f->widget : nullptr;
  }
  static std::string companion(const char* name) {
    char* t = gui_companion_text(name);
    std::string out = t ? t : "<none>";
    free_string(t);
    return out;
  }
  gui_form* form_ = nullptr;
  std::string form_name_;
  std::map<std::string, ZORWFormField*> by_name_;
  bool saved_watching_ = false;
};

bool sensitive(ZORWidgetObject* w) { return w && w->asWidget() && w->asWidget()->isSensitive(); }

TEST_F(LiveForm, EachKindOfFieldShowsWhatACommandSetsItsVariableTo) {
  ASSERT_NE(open("fw_follow", R"((form "Follow" (action_area (omit))
    (widgets (column (widgets
      (textfield (ID fw_text))
      (textfield (ID fw_number) (numeric integer))
      (option (ID fw_side) (choices ((label "Front") (value front)) ((label "Back") (value back))))
      (checkbox (item (ID fw_check) (label "Check")))
      (scale (ID fw_level) (minval 0) (maxval 10))
      (varlabel fw_status)
      (file (ID fw_file) (init "a.w")))))))"),
            nullptr);
  struct step {
    const char* variable;
    const char* value;
    const char* shown;  // the widget's value afterwards
  };
  const step steps[] = {
      {"fw_text", "wide", "wide"},
      {"fw_number", "12x5", "125"},
      {"fw_side", "back", "back"},
      {"fw_side", "none of them", ""},
      {"fw_check", "on", "on"},
      {"fw_check", "off", "off"},
      {"fw_level", "7", "7"},
      {"fw_status", "routing pass 3", "routing pass 3"},
      // A file field keeps what the user chose.
      {"fw_file", "b.w", "a.w"},
  };
  for (const step& s : steps) {
    gui_set_variable(s.variable, s.value, nullptr, 2);
    const char* name = std::strcmp(s.variable, "fw_status") == 0 ? "fw_status" : s.variable;
    ASSERT_NE(widget(name), nullptr) << name;
    EXPECT_EQ(widget(name)->getValue(), s.shown) << s.variable << " := " << s.value;
  }
  // A loaded value is the baseline: nothing counts as changed.
  EXPECT_FALSE(field("fw_text")->isChanged());
  EXPECT_EQ(field("fw_text")->value, std::optional<std::string>("wide"));
  EXPECT_EQ(companion("fw_text"), "wide");
}

TEST_F(LiveForm, AnEditIsKeptThroughThePushAndTheIfChangeCommandRuns) {
  gui_set_variable("fw_gap", "5", nullptr, 2);
  ASSERT_NE(open("fw_edit", R"((form "Edit"
    (widgets (column (widgets
      (textfield (ID fw_gap) (command "gap $$" (if_change)))
      (textfield (ID fw_same) (command "same $$" (if_change))))))))"),
            nullptr);
  auto* gap = dynamic_cast<ZORWTextField*>(widget("fw_gap"));
  ASSERT_NE(gap, nullptr);
  gap->type("8");
  EXPECT_EQ(companion("fw_gap"), "8");
  ran.clear();
  gui_form_okay(form_);
  form_ = nullptr;
  const std::vector<std::string> expected = {"popdown_form fw_edit", "gap 8"};
  EXPECT_EQ(ran, expected);
  EXPECT_EQ(published_var("fw_gap"), "8");
}

TEST_F(LiveForm, ThreeButtonsOfARadioGroupKeepOnePressed) {
  auto pressed = [&] {
    std::string out;
    for (const char* b : {"fw_b1", "fw_b2", "fw_b3"}) {
      auto* button = dynamic_cast<ZORWPushButton*>(widget(b));
      out += button && button->pressed() ? '1' : '0';
    }
    return out;
  };
  const char* text = R"((form "Buttons" (action_area (omit))
    (widgets (row (widgets
      (pushbutton (ID fw_b1) (label "One") (radio_group fw_pick) (command "pick 1"))
      (pushbutton (ID fw_b2) (label "Two") (radio_group fw_pick) (command "pick 2"))
      (pushbutton (ID fw_b3) (label "Three") (radio_group fw_pick) (command "pick 3")))))))";
  ASSERT_NE(open("fw_buttons", text), nullptr);
  // The group was empty: the first button built takes it.
  EXPECT_EQ(published_var("fw_pick"), "fw_b1");
  EXPECT_EQ(pressed(), "100");
  gui_set_variable("fw_pick", "fw_b3", nullptr, 2);
  EXPECT_EQ(pressed(), "001");
  // A press turns its button on and runs its command.
  ran.clear();
  widget("fw_b2")->handleCommand(0, nullptr);
  EXPECT_EQ(pressed(), "010");
  EXPECT_EQ(published_var("fw_pick"), "fw_b2");
  EXPECT_EQ(ran, std::vector<std::string>{"pick 2"});
  unregister_form("fw_buttons");
  // Built again, the form shows the member the group names.
  ASSERT_NE(open("fw_buttons", text), nullptr);
  EXPECT_EQ(pressed(), "010");
  EXPECT_EQ(published_var("fw_pick"), "fw_b2");
}

TEST_F(LiveForm, ButtonsWithoutAnIdAreNamedByTheirLabelOrPicture) {
  ASSERT_NE(open("fw_named_buttons", R"((form "Named" (action_area (omit))
    (widgets (row (widgets
      (pushbutton (label "Left") (radio_group fw_hand))
      (pushbutton (pixmap pencil) (radio_group fw_hand)))))))"),
            nullptr);
  auto* left = dynamic_cast<ZORWPushButton*>(widget("Left"));
  auto* pencil = dynamic_cast<ZORWPixmapButton*>(widget("pencil"));
  ASSERT_TRUE(left && pencil);
  EXPECT_EQ(published_var("fw_hand"), "Left");
  pencil->handleCommand(0, nullptr);
  EXPECT_EQ(published_var("fw_hand"), "pencil");
  EXPECT_TRUE(pencil->pressed());
  EXPECT_FALSE(left->pressed());
}

// Tools of a radio group: the bar shows the chosen one checked, also when
// the choice comes from the variable.
TEST_F(LiveForm, ToolsOfARadioGroupShowTheChosenOneCheckedOnTheBar) {
  ASSERT_NE(open("fw_tools", R"((form "Tools" (action_area (omit))
    (widgets (toolbar (widgets
      (pushbutton (pixmap pencil) (radio_group fw_tool) (command "tool draw"))
      (pushbutton (pixmap measure) (radio_group fw_tool) (command "tool measure")))))))"),
            nullptr);
  auto* pencil = dynamic_cast<ZORWToolButton*>(widget("pencil"));
  auto* measure = dynamic_cast<ZORWToolButton*>(widget("measure"));
  ASSERT_TRUE(pencil && measure && pencil->bar);
  const ZORWToolBar* bar = pencil->bar;
  auto checks = [&] {
    return std::to_string(bar->shownCheck(pencil->commandId)) + std::to_string(bar->shownCheck(measure->commandId));
  };
  EXPECT_EQ(published_var("fw_tool"), "pencil");
  EXPECT_EQ(checks(), "10");
  ran.clear();
  measure->handleCommand(0, nullptr);
  EXPECT_EQ(published_var("fw_tool"), "measure");
  EXPECT_EQ(checks(), "01");
  EXPECT_EQ(ran, std::vector<std::string>{"tool measure"});
  gui_set_variable("fw_tool", "pencil", nullptr, 2);
  EXPECT_EQ(checks(), "10");
}

TEST_F(LiveForm, AfterApplyTheAppliedValueIsTheBaselineOfIfChange) {
  ASSERT_NE(open("fw_apply", R"((form "Apply" (action_area (apply))
    (widgets (textfield (ID fw_pitch) (command "pitch $$" (if_change))))))"),
            nullptr);
  dynamic_cast<ZORWTextField*>(widget("fw_pitch"))->type("25");
  ran.clear();
  gui_form_apply(form_);
  gui_form_apply(form_);
  EXPECT_EQ(ran, std::vector<std::string>{"pitch 25"});
  dynamic_cast<ZORWTextField*>(widget("fw_pitch"))->type("30");
  gui_form_apply(form_);
  EXPECT_EQ(ran, (std::vector<std::string>{"pitch 25", "pitch 30"}));
}

// A text field's templates give the words of the form's command: one
// while the field holds a value, the other while it is empty.
TEST_F(LiveForm, FillAndEmptyVariablesFollowTheFieldsValueAtThePush) {
  ASSERT_NE(open("fw_fill", R"form((form "Fill" (command "write wire$fw_out_fill$fw_out_empty")
    (widgets (textfield (ID fw_out) (templates " $$" " (default)")))))form"),
            nullptr);
  auto* out = dynamic_cast<ZORWTextField*>(widget("fw_out"));
  struct step {
    const char* typed;
    const char* line;
  };
  for (const step& st : {step{"b.w", "write wire b.w"}, step{"", "write wire (default)"}}) {
    out->type(st.typed);
    ran.clear();
    gui_form_apply(form_);
    EXPECT_EQ(ran, std::vector<std::string>{st.line}) << st.typed;
  }
}

TEST_F(LiveForm, CancelKeepsAnImmediateChoiceAndPutsBackTheRest) {
  gui_set_variable("fw_face", "front", nullptr, 2);
  gui_set_variable("fw_depth", "3", nullptr, 2);
  ASSERT_NE(open("fw_cancel", R"((form "Cancel"
    (widgets (column (widgets
      (option (ID fw_face) (command "face $$" (immediate))
              (choices ((label "Front") (value front)) ((label "Back") (value back))))
      (textfield (ID fw_depth)))))))"),
            nullptr);
  ran.clear();
  dynamic_cast<ZORWOption*>(widget("fw_face"))->choose(1);
  dynamic_cast<ZORWTextField*>(widget("fw_depth"))->type("9");
  EXPECT_EQ(ran, std::vector<std::string>{"face back"});
  gui_form_cancel(form_);
  form_ = nullptr;
  EXPECT_EQ(published_var("fw_face"), "back");
  EXPECT_EQ(published_var("fw_depth"), "3");
}

TEST_F(LiveForm, ARadioBoxItemClickedTurnsTheOthersOff) {
  ASSERT_NE(open("fw_radio", R"((form "Radio" (action_area (omit))
    (widgets (radiobox
      (item (ID fw_r1) (label "One") (init on) (templates "one" "not one"))
      (item (ID fw_r2) (label "Two"))
      (item (ID fw_r3) (label "Three") (init on))))))"),
            nullptr);
  auto state = [&] {
    std::string out;
    for (const char* r : {"fw_r1", "fw_r2", "fw_r3"}) out += widget(r)->getValue() == "on" ? '1' : '0';
    return out;
  };
  // The first item built on takes the group; a later one that starts on
  // gives way to it.
  EXPECT_EQ(state(), "100");
  EXPECT_EQ(published_var("fw_r3"), "off");
  EXPECT_EQ(published_var("fw_r1_t"), "one");
  widget("fw_r2")->handleCommand(0, nullptr);
  EXPECT_EQ(state(), "010");
  EXPECT_EQ(field("fw_r1")->value, std::optional<std::string>("off"));
  // A command that sets an item's variable reaches the group too.
  gui_set_variable("fw_r3", "on", nullptr, 2);
  EXPECT_EQ(state(), "001");
  ran.clear();
  gui_form_okay(form_);
  form_ = nullptr;
  EXPECT_EQ(published_var("fw_r1"), "off");
  EXPECT_EQ(published_var("fw_r1_t"), "not one");
  EXPECT_EQ(published_var("fw_r3"), "on");
}

TEST_F(LiveForm, AGrayoutFollowsTheValueOfTheWidgetThatCarriesIt) {
  ASSERT_NE(open("fw_gray", R"((form "Gray" (action_area (omit))
    (widgets (column (widgets
      (checkbox (item (ID fw_titled) (label "Titled") (init off) (grayout fw_subtitle (if_value off))
                                                                  (grayout Apply (if_value on))))
      (textfield (ID fw_subtitle))
      (pushbutton (label "Apply") (command "apply"))
      (textfield (ID fw_width) (grayout fw_subtitle (if_value "")) (grayout fw_nothing (if_value "x"))))))))"),
            nullptr);
  ZORWidgetObject* apply = nullptr;
  for (ZORWFormField* f : form_->fields)
    if (f->kind == FIELD_BUTTON) apply = f->widget;
  ASSERT_NE(apply, nullptr);
  // Off from the start, and the empty width grays it too.
  EXPECT_FALSE(sensitive(widget("fw_subtitle")));
  EXPECT_TRUE(sensitive(apply));
  widget("fw_titled")->handleCommand(0, nullptr);
  EXPECT_TRUE(sensitive(widget("fw_subtitle")));
  EXPECT_FALSE(sensitive(apply));  // a button without an ID is known by its label
  // A command that sets the item's variable acts the same as a click.
  gui_set_variable("fw_titled", "off", nullptr, 2);
  EXPECT_FALSE(sensitive(widget("fw_subtitle")));
  EXPECT_TRUE(sensitive(apply));
  auto* width = dynamic_cast<ZORWTextField*>(widget("fw_width"));
  width->type("5");
  EXPECT_TRUE(sensitive(widget("fw_subtitle")));
  width->type("");
  EXPECT_FALSE(sensitive(widget("fw_subtitle")));
}

TEST_F(LiveForm, GrayoutsThatComeBackToTheirStartEndAndDuplicateTargetsAreSaid) {
  const bool debug = view_engr;
  view_engr = true;
  capture_stderr();
  ASSERT_NE(open("fw_cycle", R"((form "Cycle" (action_area (omit))
    (widgets (column (widgets
      (textfield (ID fw_a) (grayout fw_b (if_value "x")))
      (textfield (ID fw_b) (grayout fw_a (if_value "y")))
      (textfield (ID fw_b)))))))"),
            nullptr);
  const std::string said = captured_stderr();
  view_engr = debug;
  EXPECT_NE(said.find("## <<WARNING>> find duplication ID ==> fw_b\n# Fixed, or infinitive loop may occure!\n"),
            std::string::npos)
      << said;
  // The target is the field built first.
  ZORWFormField* first_b = nullptr;
  for (ZORWFormField* f : form_->fields)
    if (f->name == std::optional<std::string>("fw_b")) first_b = f;
  ASSERT_NE(first_b, nullptr);
  gui_set_variable("fw_a", "x", nullptr, 2);
  EXPECT_FALSE(sensitive(first_b->widget));
  EXPECT_TRUE(sensitive(form_->fields.front()->widget));  // the second fw_b
  // fw_b, grayed out itself, grays what it names, and the chain back to
  // fw_a ends there.
  EXPECT_FALSE(sensitive(widget("fw_a")));
  gui_set_variable("fw_b", "y", nullptr, 2);
  gui_set_variable("fw_a", "z", nullptr, 2);
  EXPECT_FALSE(sensitive(first_b->widget));
  EXPECT_FALSE(sensitive(widget("fw_a")));
}

TEST_F(LiveForm, SetIfChangeCarriesAChangeToAnotherField) {
  ASSERT_NE(open("fw_carry", R"((form "Carry" (action_area (omit))
    (widgets (column (widgets
      (option (ID fw_answer) (set_if_change fw_other on (if_value yes))
              (set_if_change fw_note changed)
              (choices ((label "Yes") (value yes)) ((label "No") (value no))))
      (checkbox (item (ID fw_other) (label "Other")))
      (textfield (ID fw_note))
      (textfield (ID fw_name) (set_if_change fw_named on (if_nonempty)) (set_if_change fw_exact on (if_value abc)))
      (checkbox (item (ID fw_named) (label "Named")) (item (ID fw_exact) (label "Exact")))))))))"),
            nullptr);
  auto* answer = dynamic_cast<ZORWOption*>(widget("fw_answer"));
  ASSERT_NE(answer, nullptr);
  answer->choose(1);  // no
  EXPECT_EQ(widget("fw_other")->getValue(), "off");
  EXPECT_EQ(widget("fw_note")->getValue(), "changed");
  answer->choose(0);  // yes
  EXPECT_EQ(companion("fw_other"), "on");
  EXPECT_EQ(widget("fw_other")->getValue(), "on");
  // The variable itself waits for the form's push.
  EXPECT_EQ(published_var("fw_other"), "off");

  auto* name = dynamic_cast<ZORWTextField*>(widget("fw_name"));
  name->type("");
  EXPECT_EQ(widget("fw_named")->getValue(), "off");
  name->type("abd");
  EXPECT_EQ(widget("fw_named")->getValue(), "on");
  EXPECT_EQ(widget("fw_exact")->getValue(), "off");
  name->type("abc");
  EXPECT_EQ(widget("fw_exact")->getValue(), "on");

  // While a setup command fills the form the entries stay still.
  gui_set_variable("fw_other", "off", nullptr, 2);
  set_if_change_suppressed = true;
  gui_set_variable("fw_answer", "no", nullptr, 2);
  gui_set_variable("fw_answer", "yes", nullptr, 2);
  set_if_change_suppressed = false;
  EXPECT_EQ(widget("fw_other")->getValue(), "off");
}

TEST_F(LiveForm, SurplusAndUnknownSetIfChangeEntries) {
  std::string items;
  for (int i = 1; i <= 12; ++i) items += "(set_if_change fw_count" + std::to_string(i) + " on)";
  const std::string text = R"((form "Many" (action_area (omit)) (widgets (checkbox
    (item (ID fw_many) (label "Many") )" + items + R"( (set_if_change fw_any on (if_nonempty))))))))";
  capture_stdout();
  capture_stderr();
  ASSERT_NE(open("fw_many", text.c_str()), nullptr);
  const std::string said = captured_stdout() + captured_stderr();
  size_t surplus = 0;
  for (size_t at = said.find("set_if_change watchers"); at != std::string::npos;
       at = said.find("set_if_change watchers", at + 1))
    ++surplus;
  EXPECT_EQ(surplus, 3u) << said;  // the 11th, the 12th and the one after
  widget("fw_many")->handleCommand(0, nullptr);
  EXPECT_EQ(companion("fw_count10"), "on");
  EXPECT_EQ(companion("fw_count11"), "<none>");
  // if_nonempty is unknown on an item: the entry acts on every change,
  // but it came after the tenth and is left out here.
  EXPECT_EQ(companion("fw_any"), "<none>");

  capture_stdout();
  capture_stderr();
  ASSERT_NE(open("fw_unknown", R"((form "Unknown" (action_area (omit)) (widgets (checkbox
    (item (ID fw_plain) (label "Plain") (set_if_change fw_every yes (if_nonempty))))))))"),
            nullptr);
  const std::string unknown = captured_stdout() + captured_stderr();
  EXPECT_NE(unknown.find("set_if_change"), std::string::npos) << unknown;
  widget("fw_plain")->handleCommand(0, nullptr);
  EXPECT_EQ(companion("fw_every"), "yes");
  gui_set_variable_expanded("fw_every", "no", nullptr, 2);
  widget("fw_plain")->handleCommand(0, nullptr);  // off again: it still acts
  EXPECT_EQ(companion("fw_every"), "yes");
}

TEST_F(LiveForm, APushButtonRunsItsCommandWithTheFormsValuesPushed) {
  ASSERT_NE(open("fw_press", R"((form "Press" (action_area (omit))
    (widgets (column (widgets
      (textfield (ID fw_layer))
      (pushbutton (label "Show") (command "show $fw_layer"))
      (pushbutton (label "Leave") (use_as_cancel)))))))"),
            nullptr);
  dynamic_cast<ZORWTextField*>(widget("fw_layer"))->type("s2");
  std::vector<ZORWidgetObject*> buttons;
  for (ZORWFormField* f : form_->fields)
    if (f->kind == FIELD_BUTTON) buttons.insert(buttons.begin(), f->widget);
  ASSERT_EQ(buttons.size(), 2u);
  ran.clear();
  buttons[0]->handleCommand(0, nullptr);
  EXPECT_EQ(ran, std::vector<std::string>{"show s2"});
  buttons[1]->handleCommand(0, nullptr);
  EXPECT_EQ(ran.back(), "popdown_form fw_press");
  EXPECT_FALSE(gui_form_exists("fw_press"));
  form_ = nullptr;
}


TEST(ListGrayout, AListGraysByItsItemsAndTheCountOfItsSelection) {
  struct gray_case {
    int mode, count;
    std::vector<int> selected;
    bool empty, greyed;
  };
  const gray_case cases[] = {
      {GRAYOUT_IF_NO_ITEM, 0, {}, true, true},   {GRAYOUT_IF_NO_ITEM, 0, {}, false, false},
      {GRAYOUT_GREATER, 2, {0, 1, 2}, false, true}, {GRAYOUT_GREATER, 2, {0, 1}, false, false},
      {GRAYOUT_EQUAL, 1, {3}, false, true},      {GRAYOUT_LESSER, 1, {}, false, true},
      {GRAYOUT_GE, 2, {0, 1}, false, true},      {GRAYOUT_LE, 0, {2}, false, false},
      {GRAYOUT_NE, 0, {}, false, false},         {GRAYOUT_NE, 0, {1}, false, true},
      {GRAYOUT_IF_VALUE, 0, {}, true, false},  // a list's value grays nothing
  };
  for (const gray_case& c : cases) {
    ZORWList list("list", nullptr, true, 4);
    if (!c.empty) list.setItems({"a", "b", "c", "d"});
    for (int i : c.selected) list.select(i);
    ZORWTextField text("formString", nullptr, "", false, false);
    ZORWFormField owner(nullptr, nullptr, FIELD_LIST), target(nullptr, nullptr, FIELD_TEXT);
    owner.widget = &list;
    target.widget = &text;
    grayout_entry e;
    e.target = "target";
    e.field = &target;
    e.mode = c.mode;
    e.count = c.count;
    owner.grayout.push_back(e);
    evaluate_grayout_list(&owner, nullptr);
    EXPECT_EQ(text.isSensitive() == 0, c.greyed) << "mode " << c.mode << " count " << c.count;
  }
}

ZORWList* list_widget(gui_form* form) {
  for (ZORWFormField* f : form->fields)
    if (f->kind == FIELD_LIST) return dynamic_cast<ZORWList*>(f->widget);
  return nullptr;
}

void click_rows(ZORWList* list, std::initializer_list<int> rows) {
  for (int r : rows) {
    if (list->isSelected(r)) list->deselect(r);
    else list->select(r);
    list->handleCommand(ZORWList::kSelectionChange << 16, nullptr);
  }
}

constexpr const char* kNetList = R"((form "Nets" (action_area (default ok))
    (widgets (column (widgets
      (list fw_nets (ID fw_net) (view select) (multiple) (filter) (title "Nets")
        (templates (on " $$") (change_on " +$$") (change_off " -$$") (all "$$,"))
        (command "show$fw_net_on")))))))";

// The list shows its GUI list with the marked items selected; clicks set
// the selection variables, OK runs the command with them and leaves the
// selection with the list, and the next form on it shows that selection
// rather than the marks.
TEST_F(LiveForm, AListShowsItsGuiListAndTheNextFormItsConfirmedSelection) {
  gui_list_set_items("fw_nets", {"GND", "VCC", "CLK"});
  gui_listvar_set_attribute("fw_nets", "select", 0, true);
  ASSERT_NE(open("fw_list", kNetList), nullptr);
  ZORWList* list = list_widget(form_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->name(), "fw_net");
  EXPECT_EQ(list->getItems(), (std::vector<std::string>{"GND", "VCC", "CLK"}));
  EXPECT_EQ(list->getSelection(true), std::vector<int>{0});
  // The filter's frame holds the pattern's label and field, the title and
  // the list.
  ZORWidgetObject* frame = list->getParent() ? list->getParent()->getParent() : nullptr;
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->name(), "listFrame");
  click_rows(list, {0, 2});
  EXPECT_EQ(published_var("fw_net_on"), " CLK");
  EXPECT_EQ(published_var("fw_net_change_on"), " +CLK");
  EXPECT_EQ(published_var("fw_net_change_off"), " -GND");
  EXPECT_EQ(published_var("fw_net_all"), "GND,VCC,CLK,");
  EXPECT_EQ(published_var("fw_net_first"), "CLK");
  click_rows(list, {1});
  EXPECT_EQ(published_var("fw_net_on"), " VCC CLK");
  EXPECT_EQ(published_var("fw_net_last"), "CLK");
  ran.clear();
  EXPECT_EQ(gui_form_okay(form_), 0);
  form_ = nullptr;
  EXPECT_EQ(ran, (std::vector<std::string>{"popdown_form fw_list", "show VCC CLK"}));

  ASSERT_NE(open("fw_list", kNetList), nullptr);
  list = list_widget(form_);
  EXPECT_EQ(list->getSelection(true), (std::vector<int>{1, 2}));
  // The list follows its GUI list: the shown attribute selects, another
  // changes nothing, new items are shown with the marks.
  gui_listvar_set_attribute("fw_nets", "select", 0, true);
  EXPECT_EQ(list->getSelection(true), (std::vector<int>{0, 1, 2}));
  gui_listvar_set_attribute("fw_nets", "active", 1, false);
  gui_listvar_set_attribute("fw_nets", "select", 1, false);
  gui_listvar_set_attribute("fw_nets", "active", 1, true);
  EXPECT_EQ(list->getSelection(true), (std::vector<int>{0, 2}));
  gui_list_insert_item("fw_nets", "RST", -1);
  EXPECT_EQ(list->getItems().size(), 4u);
  EXPECT_EQ(list->getSelection(true), (std::vector<int>{0}));
  unregister_form("fw_list");
  form_ = nullptr;
  // The form is gone and so is its watcher: the list changes alone.
  gui_list_remove_item("fw_nets", "RST");
}

// A double click acts as the form's default button; a single selection
// list keeps one item chosen.
TEST_F(LiveForm, ADoubleClickOnAListRunsTheFormsDefaultAction) {
  gui_list_set_items("fw_layers", {"TOP", "BOTTOM"});
  ASSERT_NE(open("fw_pick", R"((form "Pick" (action_area (default ok))
    (widgets (list fw_layers (ID fw_layer) (templates (on "$$")) (command "use $fw_layer_on")))))"),
            nullptr);
  ZORWList* list = list_widget(form_);
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->extended());
  click_rows(list, {0, 1});
  EXPECT_EQ(list->getSelection(true), std::vector<int>{1});
  ran.clear();
  list->handleCommand(ZORWList::kDoubleClick << 16, nullptr);
  form_ = nullptr;
  EXPECT_EQ(ran, (std::vector<std::string>{"popdown_form fw_pick", "use BOTTOM"}));
  EXPECT_FALSE(gui_form_exists("fw_pick"));
}

// A selection in a list that acts at once: an immediate command runs
// after the form's commands instead of the initialize command; an
// immediate list runs its own command first; one that re-initialises the
// form runs only the initialize command.
TEST_F(LiveForm, AListThatActsAtOnceRunsTheFormsCommandsOnASelection) {
  struct at_once_case {
    const char* attribute;
    std::vector<std::string> ran;
  };
  const at_once_case cases[] = {
      {"(immedcmd \"show $fw_now_on\")", {"zoom in", "show VCC"}},
      {"(immediate) (command \"use $fw_now_on\")", {"use VCC", "zoom in", "echo init"}},
      {"(exec_form_cmd_immed)", {"echo init"}},
  };
  gui_list_set_items("fw_now", {"GND", "VCC"});
  // The built-in forms keep the texts they are given.
  static std::list<std::string> texts;
  for (const at_once_case& c : cases) {
    texts.push_back(std::string(R"((form "Now" (command "zoom in") (initialize "echo init")
      (widgets (list fw_now (ID fw_now) (templates (on "$$")) )") + c.attribute + ")))");
    ASSERT_NE(open("fw_now", texts.back().c_str()), nullptr) << c.attribute;
    ran.clear();
    click_rows(list_widget(form_), {1});
    EXPECT_EQ(ran, c.ran) << c.attribute;
    unregister_form("fw_now");
    form_ = nullptr;
  }
}

// A list that must keep one item selected starts with the first and
// takes back the last one let go.
TEST_F(LiveForm, ASelectAtLeastOneListKeepsAnItemSelected) {
  gui_list_set_items("fw_sides", {"TOP", "BOTTOM"});
  ASSERT_NE(open("fw_sides", R"((form "Sides"
    (widgets (list fw_sides (ID fw_side) (multiple) (select_at_least_one)))))"),
            nullptr);
  ZORWList* list = list_widget(form_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getSelection(true), std::vector<int>{0});
  click_rows(list, {1, 0});
  EXPECT_EQ(list->getSelection(true), std::vector<int>{1});
  click_rows(list, {1});
  EXPECT_EQ(list->getSelection(true), std::vector<int>{1});
}

// The setup-form option "select_last_item" marks the GUI list's last item
// alone and the list widget of the name selects it and scrolls to show it;
// a widget of another name is left as it was.
TEST_F(LiveForm, SelectLastItemShowsTheLastItemInTheNamedListWidget) {
  gui_list_set_items("fw_many", {"A", "B", "C", "D", "E", "F"});
  gui_listvar_set_attribute("fw_many", "select", 1, true);
  ASSERT_NE(open("fw_many", R"((form "Many"
    (widgets (list fw_many (ID fw_one) (visibleitems 3)))))"),
            nullptr);
  ZORWList* list = list_widget(form_);
  ASSERT_NE(list, nullptr);
  const std::vector<int> before = list->getSelection(true);
  gui_list_select_last("fw_many", "fw_other");
  EXPECT_EQ(list->getSelection(true), before);
  EXPECT_EQ(list->topIndex(), 0);
  EXPECT_FALSE(gui_listvar_has_attribute("fw_many", "select", 1));
  EXPECT_TRUE(gui_listvar_has_attribute("fw_many", "select", 5));
  gui_list_select_last("fw_many", "fw_one");
  EXPECT_EQ(list->getSelection(true), std::vector<int>{5});
  // Far below the rows shown, the item is brought to the middle.
  EXPECT_EQ(list->topIndex(), 4);
}

// The filter's pattern selects the items it matches whole, in any case: all
// of them in a list of several selections, the next one after the chosen
// item, round the list, in a list of one.
TEST(ListFilter, APatternSelectsTheItemsItMatches) {
  struct filter_case {
    bool multiple;
    std::vector<int> before;
    const char* pattern;
    std::vector<int> after;
  };
  const filter_case cases[] = {
      {true, {}, "gnd*", {0, 1}}, {false, {}, "gnd*", {0}},     {false, {0}, "gnd*", {1}},
      {false, {1}, "gnd*", {0}},  {false, {2}, "GND?", {0}},    {true, {}, "vcc", {2}},
  };
  for (const filter_case& c : cases) {
    ZORWList list("list", nullptr, c.multiple, 4);
    list.setItems({"GND", "GND2", "VCC"});
    for (int i : c.before) list.select(i);
    ZORWFormField field(nullptr, nullptr, FIELD_LIST);
    field.widget = &list;
    list_filter_select(&field, c.pattern);
    EXPECT_EQ(list.getSelection(true), c.after) << c.pattern << (c.multiple ? " multiple" : " single");
  }
}

}  // namespace form_wiring
