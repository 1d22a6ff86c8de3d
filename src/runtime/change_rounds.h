// The bound of the clean-up's "repeat until nothing changes" loops: each
// such loop counts its rounds and stops at a limit, reporting the internal
// alarm once, so that a pair of steps that keep undoing each other cannot
// hang the program.
#pragma once

class change_rounds {
 public:
  // unit, line and what name the loop in the alarm.
  change_rounds(const char* unit, int line, const char* what, int limit)
      : unit_(unit), what_(what), line_(line), limit_(limit) {}
  // Called after each round with whether it changed anything: true while
  // another round is wanted and allowed.
  bool another(bool changed);
  int rounds() const { return rounds_; }
  bool hit_limit() const { return hit_; }

 private:
  const char* unit_;
  const char* what_;
  int line_;
  int limit_;
  int rounds_ = 0;
  bool hit_ = false;
};
