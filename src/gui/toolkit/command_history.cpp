/*
 * Keeps the accepted command lines of the session in one growing list, oldest first, until it is
 * cleared.
 */
#include "gui/toolkit/command_history.h"

namespace {
std::vector<std::string>& lines() {
  static auto* l = new std::vector<std::string>;
  return *l;
}
bool takes_flagged = true;
}  // namespace

void note_command_in_history(bool flag, const char* text) {
  if (!text || !*text || *text == '#') return;
  if (flag && !takes_flagged) return;
  // Line ends are cut from the copy: "quit\r\n" is kept as "quit".
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  lines().push_back(line);
}

void set_history_takes_flagged(bool on) { takes_flagged = on; }
const std::vector<std::string>& command_history_lines() { return lines(); }
void clear_command_history() { lines().clear(); }
