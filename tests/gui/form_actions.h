// Forms act only through command lines: the tests run them with a command
// executor that notes each line, as the journal would, and answers
// "popdown_form" by taking the form down.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/toolkit/form.h"
#include "runtime/shell_state.h"
#include "runtime/work_files.h"

namespace form_actions {

inline std::vector<std::string> ran;
inline int note_line(const char* line) {
  ran.push_back(line);
  std::string word(line, std::strcspn(line, " "));
  if (word == "popdown_form") return popdown_form_by_name(line + word.size() + 1);
  return 0;
}

}  // namespace form_actions

struct FormActions : testing::Test {
  void SetUp() override {
    form_actions::ran.clear();
    saved_level_ = graphics_level;
    graphics_level = 1;
    set_command_executor(form_actions::note_line);
  }
  void TearDown() override {
    set_command_executor(nullptr);
    graphics_level = saved_level_;
  }
  int saved_level_ = 0;
};
