// The check every undo record test makes: an edit run as one undoable
// command is taken back by undo, made again by redo and taken back again by
// a second undo, each time to exactly what an observer of the records saw.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "undo/undo.h"

// Answers what the observer saw after the edit.  With must_change, an edit
// that changes nothing the observer sees is a failure (the test proves
// nothing then).
inline std::string expect_undo_round_trip(const std::function<std::string()>& observe,
                                          const std::function<void()>& edit, bool must_change = true) {
  const std::string before = observe();
  begin_undoable_command(nullptr);
  edit();
  finish_undoable_command();
  const std::string after = observe();
  if (must_change) {
    EXPECT_NE(after, before) << "the edit changed nothing";
  }
  EXPECT_EQ(undo_last_command(), 0);
  EXPECT_EQ(observe(), before) << "after undo";
  EXPECT_EQ(redo_last_command(), 0);
  EXPECT_EQ(observe(), after) << "after redo";
  EXPECT_EQ(undo_last_command(), 0);
  EXPECT_EQ(observe(), before) << "after a second undo";
  return after;
}
