// Menus without a display: a menu builds its native entries from its
// managed children only when it is about to open, entries run their
// commands through the command executor, and the menu-bar definition is
// read into titles and entries with mnemonics, pull-down sources and the
// reader's errors.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "gui/toolkit/menu.h"
#include "gui/toolkit/menu_widgets.h"
#include "gui/toolkit/toolkit_start.h"
#include "runtime/config_sources.h"
#include "runtime/layout_mode.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "support/temp_folder.h"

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
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_menubar_source(&bar), 1) << c.text;
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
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
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_menubar_source(&none), 1);
  const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("missing.mnu"), std::string::npos) << said;
  set_menu_file_name("");
  register_builtin_definition("menubar", nullptr);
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
