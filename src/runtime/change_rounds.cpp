#include "runtime/change_rounds.h"

#include <string>

#include "runtime/assertions.h"

bool change_rounds::another(bool changed) {
  ++rounds_;
  if (!changed) return false;
  if (rounds_ < limit_) return true;
  hit_ = true;
  const std::string text = std::string(what_) + " still changing after the round limit";
  report_unexpected_condition(unit_, line_, text.c_str());
  return false;
}
