// The undo record of a table that a command replaces as a whole: a copy
// of the table, put back through its setter.
#pragma once

#include "undo/state_snapshot.h"

template <typename T, const T& (*Get)(), void (*Set)(const T&)>
class value_snapshot : public state_snapshot {
 public:
  explicit value_snapshot(const char* what) : what_(what), saved_(Get()) {}
  state_snapshot* capture_live() const override { return new value_snapshot(what_); }
  void restore() const override { Set(saved_); }
  const char* describe() const override { return what_; }

 private:
  const char* what_;
  T saved_;
};
