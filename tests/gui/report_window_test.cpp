// The report window without a display: the searches, which window a report
// is shown in and how showing it again refreshes it, the commands that close
// the windows, and the outside viewer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "gui/shell/gui_state.h"
#include "gui/shell/report_window.h"
#include "gui/toolkit/leaves.h"
#include "runtime/shell_state.h"
#include "runtime/work_files.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(Kmp, FindsTheFirstAndTheLastOccurrence) {
  struct search {
    const char *pattern, *text;
    bool case_sensitive;
    long first, last;
  };
  const search cases[] = {
      {"net", "a net and a net", true, 2, 12},
      {"NET", "a net and a net", false, 2, 12},
      {"NET", "a net and a net", true, -1, -1},
      // A pattern whose start repeats inside it.
      {"aab", "aaab aab", true, 1, 5},
      {"abab", "abababab", true, 0, 4},
      {"x", "", true, -1, -1},
      {"", "abc", true, -1, -1},
      {"long pattern", "short", true, -1, -1},
  };
  for (const search& c : cases) {
    EXPECT_EQ(find_forward_kmp(c.pattern, c.text, c.case_sensitive), c.first) << c.pattern << " in " << c.text;
    const long last = find_backward_kmp(c.pattern, c.text, c.case_sensitive);
    if (c.last < 0) EXPECT_LT(last, 0) << c.pattern << " in " << c.text;
    else EXPECT_EQ(last, c.last) << c.pattern << " in " << c.text;
  }
}

// A run with graphics but no display: windows are registered and filled,
// not shown.
struct ReportWindow : testing::Test {
  int graphics_before = graphics_level;
  const temp_folder scratch{"kv_report_window_"};
  void SetUp() override { graphics_level = 1; }
  void TearDown() override {
    close_all_report_windows();
    graphics_level = graphics_before;
  }
  std::string file(const char* name, const std::string& text) {
    const fs::path p = scratch / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
};

TEST_F(ReportWindow, ShownAgainItAppendsWhatGrewAndReplacesWhatChanged) {
  const std::string path = file("r.tmp", "one\ntwo\n");
  report_window(path.c_str(), "Conflict", nullptr, true);
  ZORWTextWindow* text = find_report_window(path.c_str(), "Conflict", "Conflict");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "one\ntwo\n");
  EXPECT_EQ(text->lineCount(), 2);
  file("r.tmp", "one\ntwo\nthree\n");
  report_window(path.c_str(), "Conflict", nullptr, true);
  EXPECT_EQ(text->text(), "one\ntwo\nthree\n");
  EXPECT_EQ(text->selectionStart(), text->text().size());
  file("r.tmp", "ONE\n");
  report_window(path.c_str(), "Conflict", nullptr, true);
  EXPECT_EQ(text->text(), "ONE\n");
  EXPECT_EQ(report_window_count(), 1);
  // Another title is another window; an unreadable file shows nothing.
  report_window(path.c_str(), "Other", nullptr, true);
  report_window((scratch / "missing").c_str(), "Conflict", nullptr, true);
  EXPECT_EQ(report_window_count(), 2);
  EXPECT_TRUE(close_report_window_of(path.c_str()));
  EXPECT_EQ(report_window_count(), 1);
  close_all_report_windows();
  EXPECT_EQ(report_window_count(), 0);
  EXPECT_FALSE(close_report_window_of(path.c_str()));
}

TEST_F(ReportWindow, WithoutGraphicsNothingIsShown) {
  graphics_level = 0;
  const std::string path = file("r.tmp", "text\n");
  report_window(path.c_str(), "Conflict", nullptr, true);
  EXPECT_EQ(report_window_count(), 0);
}

// The searches as the search bar runs them, on a window of the text.
struct Searching : ReportWindow {
  report_search_record search;
  ZORWTextField field{"search_text", nullptr, "", false, false};
  ZORWToggleButton case_toggle{"case", nullptr, "Case Sensitive", false};
  ZORWTextWindow* text = nullptr;
  void SetUp() override {
    ReportWindow::SetUp();
    const std::string path = file("s.tmp", "the net, a NET and net\n");
    report_window(path.c_str(), "Search", nullptr, true);
    text = find_report_window(path.c_str(), "Search", "Search");
    ASSERT_NE(text, nullptr);
    search = {&field, text, &case_toggle, true};
  }
  void pattern(const char* p) {
    field.setValue(p);
    search.fresh = true;
  }
  size_t selected() const { return text->selectionStart(); }
};

TEST_F(Searching, ForwardFindsEachInTurnThenBeepsAndKeepsTheLast) {
  case_toggle.setChecked(1);
  pattern("net");
  struct step {
    bool found;
    size_t at;
  };
  const step steps[] = {{true, 4}, {true, 19}, {false, 19}};
  for (const step& s : steps) {
    const int beeps = gui_beep_count();
    EXPECT_EQ(report_search(search, false), s.found);
    EXPECT_EQ(selected(), s.at);
    EXPECT_EQ(text->selectionEnd() - text->selectionStart(), 3u);
    EXPECT_EQ(gui_beep_count() - beeps, s.found ? 0 : 1);
  }
  // Edited, a search from the very end starts again at the top.
  text->caretToEnd();
  pattern("the");
  EXPECT_TRUE(report_search(search, false));
  EXPECT_EQ(selected(), 0u);
}

TEST_F(Searching, BackwardFromTheTopFindsTheLastAndCaseMattersOnlyWhenAsked) {
  text->select(0, 0);
  pattern("NET");
  // Without case sensitivity "NET" finds "net".
  EXPECT_TRUE(report_search(search, true));
  EXPECT_EQ(selected(), 19u);
  EXPECT_TRUE(report_search(search, true));
  EXPECT_EQ(selected(), 11u);
  case_toggle.setChecked(1);
  text->select(0, 0);
  pattern("NET");
  EXPECT_TRUE(report_search(search, false));
  EXPECT_EQ(selected(), 11u);
  // An empty pattern does nothing.
  pattern("");
  EXPECT_FALSE(report_search(search, false));
  EXPECT_EQ(selected(), 11u);
}

TEST_F(Searching, SaveWritesTheTextShown) {
  const fs::path out = scratch / "saved.txt";
  std::ofstream(out) << "a much longer text than the report holds\n";
  ASSERT_TRUE(save_report_text(text, out.string()));
  std::ifstream in(out);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, text->text());
  EXPECT_FALSE(save_report_text(text, ""));
  EXPECT_FALSE(save_report_text(text, scratch.path().string()));
}

// ZOR_REPORT_CMD names the viewer: its words and the path are its argument
// vector, so a ";" in the path is part of the name, not a second command.
TEST_F(ReportWindow, TheOutsideViewerGetsThePathAsItsLastArgument) {
  const fs::path made = scratch / "made;touch x";
  ::setenv("ZOR_REPORT_CMD", "mkdir -p", 1);
  report_window(made.c_str(), "Conflict", nullptr, true);
  ::unsetenv("ZOR_REPORT_CMD");
  for (int i = 0; i < 100 && !fs::is_directory(made); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_FALSE(fs::exists(scratch / "x"));
  EXPECT_EQ(report_window_count(), 0);
}

}  // namespace
