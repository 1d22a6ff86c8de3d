// Menus without a display: a menu builds its native entries from its
// managed children only when it is about to open, entries run their
// commands through the command executor, and the menu-bar definition is
// read into titles and entries with mnemonics, pull-down sources and the
// reader's errors.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/capture.h"
#include "database/documentation.h"
#include "gui/shell/app_modes.h"
#include "gui/shell/online_help.h"
#include "gui/toolkit/menu.h"
#include "gui/toolkit/menu_widgets.h"
#include "gui/toolkit/toolkit_start.h"
#include "runtime/config_sources.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/shell_state.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "support/command_line.h"
#include "support/temp_folder.h"
#include "support/variables.h"

namespace {

std::vector<std::string> menu_ran;
int note_menu_line(const char* line) {
  menu_ran.push_back(line);
  return 0;
}

// The labels of a native menu's entries, "-" for a separator.
std::vector<std::string> labels(const native_menu* m) {
  std::vector<std::string> out;
  if (!m) return out;
  for (const native_menu::entry& e : m->entries) out.push_back(e.kind == native_menu::separator ? "-" : e.label);
  return out;
}

struct Menus : testing::Test {
  void SetUp() override {
    menu_ran.clear();
    set_command_executor(note_menu_line);
  }
  void TearDown() override { set_command_executor(nullptr); }
};

TEST_F(Menus, AHiddenEntryLeavesTheMenuOnlyWhenItIsRebuilt) {
  ZORWMenuEx bar(ZORWMenuEx::menu_bar, nullptr);
  auto* pull = new ZORWMenuEx(ZORWMenuEx::pull_down, &bar);
  pull->setLabel("View");
  auto* a = new ZORWMenuItemEx("A", pull);
  auto* b = new ZORWMenuItemEx("B", pull);
  auto* c = new ZORWMenuItemEx("C", pull);
  new ZORWMenuLabel(nullptr, pull, "Title");
  EXPECT_EQ(b->commandId(), a->commandId() + 1);
  EXPECT_EQ(menu_entry_by_id(c->commandId()), c);
  bar.appendToMenu(0);
  EXPECT_EQ(labels(bar.nativeMenu()), (std::vector<std::string>{"View"}));
  // The pull-down's own entries wait until it opens.
  EXPECT_TRUE(labels(pull->nativeMenu()).empty());
  pull->appendToMenu(0);
  EXPECT_EQ(labels(pull->nativeMenu()), (std::vector<std::string>{"A", "B", "C", "TITLE"}));
  // A title line can never be chosen.
  EXPECT_FALSE(pull->nativeMenu()->entries[3].enabled);

  b->unmanage(1);
  EXPECT_FALSE(pull->isBuilt());
  EXPECT_EQ(labels(pull->nativeMenu()).size(), 4u);  // unchanged until it opens again
  pull->appendToMenu(0);
  EXPECT_EQ(labels(pull->nativeMenu()), (std::vector<std::string>{"A", "C", "TITLE"}));
  EXPECT_EQ(b->position, -1);
  EXPECT_EQ(c->position, 1);

  // An entry that goes leaves its menu and its id.
  const int32_t id = c->commandId();
  delete c;
  EXPECT_EQ(menu_entry_by_id(id), nullptr);
  EXPECT_EQ(pull->getChildren().size(), 3u);
}

TEST_F(Menus, TheMenuBarDefinitionGivesTitlesAndEntriesThatRunTheirCommands) {
  register_builtin_definition("menubar", R"((menubar (orientation top)
    (choice (label "Shapes") (mnemonic "p")
      (menu shapes
        (choice (label "Pa$mt_word") (mnemonic "d") (command "echo pads"))
        (choice (label "Nothing to run"))
        (separator 1)
        (label "more")
        (choice (label "Vias") (mnemonic "z") (command "echo vias"))))
    (pulldown mt_extra)
    (pulldown mt_absent)))");
  register_builtin_definition(is_ic_mode() ? "mt_extra_ic" : "mt_extra_pcb",
                              R"((choice (label "Extra") (menu extra (choice (label "Go") (command "echo go")))))");
  gui_set_variable("mt_word", "dstacks...", nullptr, 2);
  ZORWMenuEx bar(ZORWMenuEx::menu_bar, nullptr);
  ASSERT_EQ(read_menubar_source(&bar), 0);
  // The pull-down of a missing source is left out without a word.
  EXPECT_EQ(labels(bar.nativeMenu()), (std::vector<std::string>{"Sha&pes", "Extra"}));
  auto* shapes = dynamic_cast<ZORWMenuEx*>(bar.getChildren()[0]);
  ASSERT_NE(shapes, nullptr);
  shapes->appendToMenu(0);
  // The label is a template; a mnemonic that is not in it marks nothing;
  // a choice with nothing to run is not made.
  EXPECT_EQ(labels(shapes->nativeMenu()), (std::vector<std::string>{"Pa&dstacks...", "-", "MORE", "Vias"}));
  ZORWMenuWidget* pads = menu_entry_by_id(shapes->nativeMenu()->entries[0].id);
  ASSERT_NE(pads, nullptr);
  pads->activate();
  EXPECT_EQ(menu_ran, (std::vector<std::string>{"echo pads"}));
  EXPECT_STREQ(last_menu_command(), "echo pads");
  register_builtin_definition("menubar", nullptr);
}

// Titles, entries and separators hidden or made inactive by conditions on
// GUI variables follow the variables, whether the program or the user set
// them; the menus show it when they are next built.
TEST_F(Menus, ConditionsHideAndDisableEntriesAsTheirVariablesChange) {
  const bool watching = variable_watches_enabled;
  variable_watches_enabled = true;
  register_builtin_definition("menubar", R"((menubar
    (choice (label "File") (menu file
      (choice (label "Route") (command "route") (hidden (watch mc_mode (value "routing")) (init on)))
      (choice (label "Place") (command "place") (inactive (watch mc_mode (value "placing"))))
      (separator 1 (hidden (watch mc_picked)))
      (choice (label "Unpick") (command "unpick") (inactive (watch mc_picked)))))
    (choice (label "Route") (hidden (watch mc_mode (value "routing")))
      (menu route (choice (label "Go") (command "go"))))))");
  ZORWMenuEx bar(ZORWMenuEx::menu_bar, nullptr);
  ASSERT_EQ(read_menubar_source(&bar), 0);
  auto* file = dynamic_cast<ZORWMenuEx*>(bar.getChildren()[0]);
  ASSERT_NE(file, nullptr);
  // Each step sets a variable (the user's set or the program's), then
  // gives the titles and the entries, inactive ones in brackets.
  struct step {
    const char* variable;
    const char* value;
    int kind;
    std::vector<std::string> titles, entries;
  };
  const step steps[] = {
      {nullptr, nullptr, 0, {"File"}, {"[Place]", "[Unpick]"}},
      {"mc_mode", "routing", 2, {"File", "Route"}, {"Route", "[Place]", "[Unpick]"}},
      {"mc_picked", "C1", 1, {"File", "Route"}, {"Route", "[Place]", "-", "Unpick"}},
      {"mc_mode", "placing", 1, {"File"}, {"Place", "-", "Unpick"}},
      {"mc_picked", "", 1, {"File"}, {"Place", "[Unpick]"}},
  };
  for (const step& st : steps) {
    if (st.variable) gui_set_variable(st.variable, st.value, nullptr, st.kind);
    const std::string at = st.variable ? std::string(st.variable) + "=" + st.value : "start";
    bar.appendToMenu(0);
    EXPECT_EQ(labels(bar.nativeMenu()), st.titles) << at;
    file->appendToMenu(0);
    std::vector<std::string> shown;
    for (const native_menu::entry& e : file->nativeMenu()->entries)
      shown.push_back(e.kind == native_menu::separator ? "-" : e.enabled ? e.label : "[" + e.label + "]");
    EXPECT_EQ(shown, st.entries) << at;
  }
  variable_watches_enabled = watching;
  register_builtin_definition("menubar", nullptr);
}

// An entry's second help attribute tells which tag it replaces.
TEST_F(Menus, ASecondHelpOfAnEntryShowsTheTagItReplaces) {
  register_builtin_definition("menubar", R"((menubar (choice (label "File") (help (tag file_menu)) (menu file
      (choice (label "Go") (command "go") (help (tag first)) (help (tag second) (file "x.hlp")))))))");
  ZORWMenuEx bar(ZORWMenuEx::menu_bar, nullptr);
  capture_stdout();
  EXPECT_EQ(read_menubar_source(&bar), 0);
  EXPECT_EQ(captured_stdout(), "## ---> help_tag is first\n");
  register_builtin_definition("menubar", nullptr);
}

TEST_F(Menus, AnUnknownKeywordEndsTheMenuBarWithItsContext) {
  struct failing {
    const char* text;
    const char* said;
  };
  const failing cases[] = {
      {R"((menubar (colour red)))", "Unrecognized token colour while parsing menubar"},
      {R"((menubar (choice (label "A") (size 3))))", "Unrecognized token size while parsing choice"},
      {R"((menubar (choice (label "A") (menu m (box (label "x"))))))", "Unrecognized token box while parsing menu"},
      // Only the lower-case word names a pull-down source.
      {R"((menubar (Pulldown x)))", "Unrecognized token Pulldown while parsing menubar"},
  };
  for (const failing& c : cases) {
    register_builtin_definition("menubar", c.text);
    ZORWMenuEx bar(ZORWMenuEx::menu_bar, nullptr);
    capture_stdout();
    capture_stderr();
    EXPECT_EQ(read_menubar_source(&bar), 1) << c.text;
    const std::string out = captured_stdout() + captured_stderr();
    EXPECT_NE(out.find(c.said), std::string::npos) << c.text << "\n" << out;
  }
  register_builtin_definition("menubar", nullptr);
}

TEST_F(Menus, AMenuFileNamedOnTheCommandLineTakesThePlaceOfTheBuiltInMenuBar) {
  register_builtin_definition("menubar", R"((menubar (choice (label "Built in") (menu b (choice (label "x") (command "echo x"))))))");
  const temp_folder folder("kv_menu_file_");
  std::ofstream(folder / "own.mnu") << "# the user's menus\n(menubar (choice (label \"Own\") (menu own\n"
                                       "  (choice (label \"Repaint\") (command \"repaint\")))))\n";
  set_menu_file_name((folder / "own.mnu").string());
  ZORWMenuEx bar(ZORWMenuEx::menu_bar, nullptr);
  EXPECT_EQ(read_menubar_source(&bar), 0);
  EXPECT_EQ(labels(bar.nativeMenu()), (std::vector<std::string>{"Own"}));
  // A menu file that is not there is said so, and no menu bar is read.
  set_menu_file_name((folder / "missing.mnu").string());
  ZORWMenuEx none(ZORWMenuEx::menu_bar, nullptr);
  capture_stdout();
  capture_stderr();
  EXPECT_EQ(read_menubar_source(&none), 1);
  const std::string said = captured_stdout() + captured_stderr();
  EXPECT_NE(said.find("missing.mnu"), std::string::npos) << said;
  set_menu_file_name("");
  register_builtin_definition("menubar", nullptr);
}

// The first entry of each popup menu below is its name, so the label
// tells which menu a right click would show.
std::string shown_menu() {
  ZORWMenuEx* m = find_menu();
  if (!m) return "<none>";
  m->appendToMenu(0);
  const std::vector<std::string> l = labels(m->nativeMenu());
  return l.empty() ? "<empty>" : l.front();
}

struct PopupMenus : Menus {
  void SetUp() override {
    Menus::SetUp();
    forget_popup_menus();
  }
  void TearDown() override {
    forget_popup_menus();
    register_builtin_definition("menus", nullptr);
    Menus::TearDown();
  }
  // Reads the definition, with what it said.
  int read(const char* text, std::string* said = nullptr) {
    register_builtin_definition("menus", text);
    capture_stdout();
    capture_stderr();
    const int r = read_menus_config();
    const std::string out = captured_stdout() + captured_stderr();
    if (said) *said = out;
    return r;
  }
};

constexpr const char* kThreeMenus = R"((menus
  (menu base_menu (choice (label "base_menu") (command "echo base")))
  (menu route_menu (choice (label "route_menu") (command "echo route"))
    (separator 1)
    (varlabel pm_status))
  (menu edit_menu (choice (label "edit_menu") (command "echo edit")))
  (dynamic_menus (dynamic route_menu))))";

TEST_F(PopupMenus, TheDefinitionGivesMenusWhoseLinesFollowTheirVariables) {
  // As while the main window is open.
  const bool watching = variable_watches_enabled;
  variable_watches_enabled = true;
  gui_set_variable("pm_status", "idle", nullptr, 2);
  ASSERT_EQ(read(kThreeMenus), 0);
  EXPECT_STREQ(gui_mode_menu(), "base_menu");
  EXPECT_EQ(shown_menu(), "base_menu");
  set_mode_menu("route_menu");
  ZORWMenuEx* route = find_menu();
  ASSERT_NE(route, nullptr);
  route->appendToMenu(0);
  EXPECT_EQ(labels(route->nativeMenu()), (std::vector<std::string>{"route_menu", "-", "IDLE"}));
  gui_set_variable("pm_status", "routing", nullptr, 2);
  route->appendToMenu(0);
  EXPECT_EQ(labels(route->nativeMenu()).back(), "ROUTING");
  variable_watches_enabled = watching;
  ZORWMenuWidget* choice = menu_entry_by_id(route->nativeMenu()->entries[0].id);
  ASSERT_NE(choice, nullptr);
  choice->activate();
  EXPECT_EQ(menu_ran, (std::vector<std::string>{"echo route"}));
}

std::vector<std::string> menu_topics;
int note_menu_topic(const char* book, const char* tag) {
  menu_topics.push_back(std::string(book) + " " + tag);
  return 0;
}

// An entry's help tag is what context help shows for it: the click after
// point_help shows the topic and runs nothing; the next one runs the entry.
TEST_F(PopupMenus, ContextHelpShowsAnEntrysTopicInsteadOfRunningIt) {
  ASSERT_EQ(read(R"((menus (menu base_menu
    (choice (label "Helped") (command "echo helped") (help (tag "menu_topic"))))))"), 0);
  ZORWMenuEx* base = find_menu();
  ASSERT_NE(base, nullptr);
  base->appendToMenu(0);
  ZORWMenuWidget* choice = menu_entry_by_id(base->nativeMenu()->entries.at(0).id);
  ASSERT_NE(choice, nullptr);
  documentation_hooks& hooks = documentation_hook_table();
  const documentation_hooks saved = hooks;
  hooks.show_tag = note_menu_topic;
  const int level = graphics_level;
  graphics_level = 1;
  menu_topics.clear();
  gui_point_help();
  choice->activate();
  EXPECT_TRUE(menu_ran.empty());
  EXPECT_EQ(menu_topics, std::vector<std::string>{"kestrove menu_topic"});
  choice->activate();
  EXPECT_EQ(menu_ran, (std::vector<std::string>{"echo helped"}));
  graphics_level = level;
  hooks = saved;
}

TEST_F(PopupMenus, TheMenuARightClickShowsFollowsTheModeAndTheDynamicMenu) {
  ASSERT_EQ(read(kThreeMenus), 0);
  // Each step: the mode menu (or none to leave it), the dynamic menu ("-"
  // to leave it, "" to remove it), what is said, the menu shown.
  struct step {
    const char* mode;
    const char* dynamic;
    const char* said;
    const char* shown;
  };
  const step steps[] = {
      {"edit_menu", "-", "", "edit_menu"},
      // Names are compared as written.
      {"Edit_menu", "-", "Error Setting Popup Menu Edit_menu, using base_menu", "base_menu"},
      {"edit_menu", "route_menu", "", "route_menu"},
      {nullptr, "edit_menu", "Error Setting Dynamic Popup Menu edit_menu, not Defined as Dynamic", "edit_menu"},
      {nullptr, "no_menu", "Error Setting Popup Menu no_menu, using base_menu", "base_menu"},
      {nullptr, "", "", "edit_menu"},
  };
  for (const step& s : steps) {
    capture_stdout();
    capture_stderr();
    if (s.mode) set_mode_menu(s.mode);
    if (std::string(s.dynamic) != "-") gui_set_menu(*s.dynamic ? s.dynamic : nullptr);
    const std::string said = captured_stdout() + captured_stderr();
    if (*s.said) EXPECT_NE(said.find(s.said), std::string::npos) << said;
    else EXPECT_EQ(said, "");
    EXPECT_EQ(shown_menu(), s.shown) << (s.mode ? s.mode : "") << " " << s.dynamic;
  }
}

// Each application mode brings its own popup menu; a mode name written in
// another case is no mode and leaves the menu and the status as they were.
TEST_F(PopupMenus, TheMenuARightClickShowsFollowsTheApplicationMode) {
  ASSERT_EQ(read(R"((menus
  (menu base_menu (choice (label "base_menu") (command "echo base")))
  (menu iroute_menu (choice (label "iroute_menu") (command "echo route")))
  (menu iplace_menu (choice (label "iplace_menu") (command "echo place")))
  (menu polygon_menu (choice (label "polygon_menu") (command "echo polygon")))))"),
            0);
  reset_app_modes();
  gui_set_variable("status_mode", "irouting", nullptr, 2);
  const struct {
    const char* mode;
    const char* status;
    const char* shown;
    const char* status_mode;
  } steps[] = {
      {"placement", nullptr, "iplace_menu", "iplacement"},
      {"routing", nullptr, "iroute_menu", "irouting"},
      {"Placement", nullptr, "iroute_menu", "irouting"},
      {"polygon", nullptr, "polygon_menu", "polygon"},
      {"routing", "routing", "iroute_menu", "routing"},
      {"placement", "placement", "iplace_menu", "placement"},
      {"routing", nullptr, "iroute_menu", "routing"},
  };
  for (const auto& s : steps) {
    gui_display::set_meta_mode(s.mode, s.status);
    EXPECT_EQ(shown_menu(), s.shown) << s.mode;
    EXPECT_EQ(published_var("status_mode"), s.status_mode) << s.mode;
  }
  reset_app_modes();
}

// A toggle entry turns its check mark over each time it is chosen and runs
// its command with the template of the state it turns to.
TEST_F(PopupMenus, AToggleEntryRunsTheTemplateOfTheStateItTurnsTo) {
  ASSERT_EQ(read(R"((menus (menu base_menu
    (toggle_choice (label "Snap") (init off) (command "mode measure; $$")
      (templates "show_measure_snap on" "show_measure_snap off"))
    (toggle_choice (label "Grid") (ID pm_grid) (init on) (command "grid $$") (templates "wire 25" "wire 0"))
    (toggle_choice (label "Plain") (init on) (command "plain $$")))))"),
            0);
  ZORWMenuEx* menu = find_menu();
  ASSERT_NE(menu, nullptr);
  // Chooses the row of the menu as it is when it opens; gives the marks
  // the menu shows afterwards.
  auto choose = [&](size_t row) {
    menu->appendToMenu(0);
    menu_entry_by_id(menu->nativeMenu()->entries.at(row).id)->activate();
    menu->appendToMenu(0);
    std::string marks;
    for (const native_menu::entry& e : menu->nativeMenu()->entries) marks += e.checked ? 'x' : '-';
    return marks;
  };
  menu->appendToMenu(0);
  EXPECT_EQ(labels(menu->nativeMenu()), (std::vector<std::string>{"Snap", "Grid", "Plain"}));
  EXPECT_EQ(published_var("pm_grid_t"), "wire 25");
  EXPECT_EQ(choose(0), "xxx");
  EXPECT_EQ(choose(0), "-xx");
  EXPECT_EQ(choose(1), "--x");
  char* grid = gui_companion_text("pm_grid");
  EXPECT_STREQ(grid, "off");
  free_string(grid);
  EXPECT_EQ(published_var("pm_grid_t"), "wire 0");
  // Without templates the state itself is the command's own value.
  EXPECT_EQ(choose(2), "---");
  EXPECT_EQ(menu_ran, (std::vector<std::string>{"mode measure; show_measure_snap on",
                                                "mode measure; show_measure_snap off", "grid wire 0", "plain off"}));
  EXPECT_STREQ(last_menu_command(), "plain off");
}

// The toggles of a radio group: the group's variable holds the ID of the
// one that is on; turning one on turns the others off without running
// their commands, and a command that sets the variable chooses a member.
TEST_F(PopupMenus, ARadioGroupKeepsOneToggleOn) {
  const bool watching = variable_watches_enabled;
  variable_watches_enabled = true;
  ASSERT_EQ(read(R"((menus (menu base_menu
    (toggle_choice (label "All") (ID pm_v_all) (init off) (radio_group pm_view) (command "view all $$"))
    (toggle_choice (label "Some") (ID pm_v_some) (init on) (radio_group pm_view) (command "view some $$"))
    (toggle_choice (label "Alone") (ID pm_alone) (init on) (command "alone $$")))))"),
            0);
  ZORWMenuEx* menu = find_menu();
  ASSERT_NE(menu, nullptr);
  auto marks = [&] {
    menu->appendToMenu(0);
    std::string m;
    for (const native_menu::entry& e : menu->nativeMenu()->entries) m += e.checked ? 'x' : '-';
    return m;
  };
  // The member that starts on takes the empty group.
  EXPECT_EQ(marks(), "-xx");
  EXPECT_EQ(published_var("pm_view"), "pm_v_some");
  menu_entry_by_id(menu->nativeMenu()->entries[0].id)->activate();
  EXPECT_EQ(marks(), "x-x");
  EXPECT_EQ(published_var("pm_view"), "pm_v_all");
  gui_set_variable("pm_view", "pm_v_some", nullptr, 2);
  EXPECT_EQ(marks(), "-xx");
  // Turned off, the member leaves the group's variable as it was.
  menu_entry_by_id(menu->nativeMenu()->entries[1].id)->activate();
  EXPECT_EQ(marks(), "--x");
  EXPECT_EQ(published_var("pm_view"), "pm_v_some");
  EXPECT_EQ(menu_ran, (std::vector<std::string>{"view all on", "view some off"}));
  variable_watches_enabled = watching;
}

// A branch of "if" runs under the pause menu, and the dynamic menu in use
// before it is installed again afterwards; without a pause menu among the
// popup menus the branch runs under the first menu, as the message says.
TEST_F(PopupMenus, AnIfBranchRunsUnderThePauseMenuAndTheToolsMenuComesBack) {
  struct reading {
    const char* text;
    const char* said;
  };
  const reading cases[] = {
      {R"((menus (menu base_menu (label "base")) (menu tool_menu (label "tool")) (menu pause_menu (label "pause"))
            (dynamic_menus (dynamic tool_menu) (dynamic pause_menu))))",
       nullptr},
      {R"((menus (menu base_menu (label "base")) (menu tool_menu (label "tool")) (dynamic_menus (dynamic tool_menu))))",
       "Error Setting Popup Menu pause_menu, using base_menu"},
  };
  for (const reading& c : cases) {
    forget_popup_menus();
    ASSERT_EQ(read(c.text), 0);
    gui_set_menu("tool_menu");
    const temp_folder folder("kv_menu_if_");
    const std::string file = (folder.path() / "branch.do").string();
    std::ofstream(file) << "if (1) (\nsetup_form menupopup routing\n)\n";
    std::string said;
    menu_ran.clear();
    EXPECT_EQ(run_line("do " + file, &said), 0) << said;
    EXPECT_EQ(menu_ran, (std::vector<std::string>{"setup_form menupopup routing\n"})) << said;
    if (c.said) EXPECT_NE(said.find(c.said), std::string::npos) << said;
    else EXPECT_EQ(said.find("Error"), std::string::npos) << said;
    EXPECT_STREQ(gui_current_menu(), "tool_menu") << said;
    EXPECT_STREQ(gui_mode_menu(), "base_menu");
  }
}

// Reading the definition names "base_menu" the mode menu even when no
// menu has that name: a right click then shows the first menu, silently.
TEST_F(PopupMenus, AModeMenuOfNoEntryShowsTheFirstMenu) {
  std::string said;
  ASSERT_EQ(read(R"((menus (menu edit_menu (choice (label "edit_menu") (command "x")))
                           (menu route_menu (choice (label "route_menu") (command "y")))))",
                 &said),
            0);
  EXPECT_STREQ(gui_mode_menu(), "base_menu");
  capture_stdout();
  capture_stderr();
  EXPECT_EQ(shown_menu(), "edit_menu");
  EXPECT_EQ(captured_stdout() + captured_stderr(), "");
}

TEST_F(PopupMenus, WithNeitherNameTheFirstMenuIsShownAndBecomesTheModeMenu) {
  // Menus put in the table without the definition's reading, which would
  // name a mode menu.
  for (const char* name : {"first_menu", "second_menu"}) {
    auto* menu = new ZORWMenuEx(ZORWMenuEx::pull_down, nullptr);
    new ZORWMenuLabel(nullptr, menu, name);
    add_popup_menu(name, menu);
  }
  ASSERT_EQ(gui_mode_menu(), nullptr);
  capture_stdout();
  capture_stderr();
  EXPECT_EQ(shown_menu(), "FIRST_MENU");
  const std::string said = captured_stdout() + captured_stderr();
  EXPECT_NE(said.find("Popup Menu NULL not found, using first_menu"), std::string::npos) << said;
  EXPECT_STREQ(gui_mode_menu(), "first_menu");
}

TEST_F(PopupMenus, ADefinitionThatFailsKeepsTheMenusReadBeforeIt) {
  struct reading {
    const char* text;
    int result;
    // The menus in the table, each with the first line it shows.
    std::vector<std::pair<std::string, std::string>> menus;
    bool parsing_error;
  };
  const reading cases[] = {
      // An entry of another kind ends the menus at its ")": later ones are
      // not read.
      {R"((menus (menu a (choice (label "a") (command "x"))) (toolbar) (menu b (choice (label "b") (command "y")))))",
       0, {{"a", "a"}}, false},
      {R"((menus (menu a (choice (label "a") (command "x"))) (menu b (box 1))))", 1, {{"a", "a"}, {"b", "<empty>"}},
       true},
      {R"((menus (menu a (choice (label "a") (command "x"))) (dynamic_menus (dynamic zz))))", 1, {{"a", "a"}}, true},
      {R"((menus (toolbar red)))", 1, {}, true},
      // A wrong head or no source at all fails without a word.
      {R"((menubar (menu a)))", 1, {}, false},
      {nullptr, 1, {}, false},
  };
  for (const reading& c : cases) {
    const std::string text = c.text ? c.text : "<no source>";
    forget_popup_menus();
    std::string said;
    EXPECT_EQ(read(c.text, &said), c.result) << text;
    EXPECT_EQ(said.find("menus.cfg") != std::string::npos, c.parsing_error) << text << "\n" << said;
    EXPECT_EQ(popup_menus_empty(), c.menus.empty()) << text;
    for (const auto& [name, first] : c.menus) {
      set_mode_menu(name.c_str());
      EXPECT_EQ(shown_menu(), first) << text;
    }
  }
}

// The interactive editing menu the popup menus offer is chosen by its
// word, exactly as written; another word changes nothing.
TEST(InteractivePopupMenus, SetupFormMenupopupPublishesTheChosenMenu) {
  struct choice {
    const char* line;
    const char* route;
    const char* polygon;
    const char* topology;
    const char* title;
  };
  const choice steps[] = {
      {"setup_form menupopup polygon", "off", "on", "off", "Polygon Editing Menu"},
      {"setup_form menupopup Routing", "off", "on", "off", "Polygon Editing Menu"},
      {"setup_form menupopup routing", "on", "off", "off", "Interactive Routing Menu"},
      {"setup_form menupopup", "on", "off", "off", "Interactive Routing Menu"},
      {"setup_form menupopup topology", "off", "off", "on", "Topology Editing Menu"},
  };
  for (const choice& c : steps) {
    std::string said;
    EXPECT_EQ(run_line(c.line, &said), 0) << c.line;
    EXPECT_EQ(said.find("nknown"), std::string::npos) << c.line << ": " << said;
    EXPECT_EQ(published_var("guiIrtRoutePopup"), c.route) << c.line;
    EXPECT_EQ(published_var("guiIrtPolygonPopup"), c.polygon) << c.line;
    EXPECT_EQ(published_var("guiIrtTopologyPopup"), c.topology) << c.line;
    EXPECT_EQ(published_var("interactive_popupmenus_mode"), c.title) << c.line;
  }
}

TEST(MenuSwitches, TheMenuFileSwitchAndItsValueLeaveTheArguments) {
  struct switch_case {
    std::vector<std::string> in, left;
    std::string file;
  };
  const switch_case cases[] = {
      {{"prog", "-m", "menus.cfg", "design.dsn"}, {"prog", "design.dsn"}, "menus.cfg"},
      {{"prog", "design.dsn", "-menu", "other.cfg"}, {"prog", "design.dsn"}, "other.cfg"},
      // Only the exact words; a trailing switch without a value goes alone.
      {{"prog", "-mz", "design.dsn", "-m"}, {"prog", "-mz", "design.dsn"}, ""},
  };
  for (const switch_case& c : cases) {
    set_menu_file_name("");
    std::vector<std::string> words = c.in;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int count = static_cast<int>(words.size());
    scan_menu_switches(&count, argv.data());
    EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + count), c.left);
    EXPECT_EQ(argv[static_cast<size_t>(count)], nullptr);
    EXPECT_EQ(menu_file_name(), c.file);
  }
  set_menu_file_name("");
}

}  // namespace
