/*
 * Holds the marks in one map keyed by terminal address; lookups use find, so asking about an
 * unmarked terminal adds no entry.
 */
#include "database/wiring_marks.h"

#include <unordered_map>

namespace {
std::unordered_map<const term_typ*, via_marks>& marks() {
  // Created at first use and never deleted, so it outlasts static destruction.
  static auto* m = new std::unordered_map<const term_typ*, via_marks>;
  return *m;
}
}  // namespace

via_marks terminal_wiring_marks(const term_typ* term) {
  auto it = marks().find(term);
  return it == marks().end() ? via_marks{} : it->second;
}

void set_terminal_wiring_marks(const term_typ* term, const via_marks& m) { marks()[term] = m; }

void forget_terminal_wiring_marks(const term_typ* term) { marks().erase(term); }

void clear_terminal_wiring_marks() { marks().clear(); }
