#include "database/routing/conn_limits.h"

#include <climits>
#include <unordered_map>

#include "database/guide.h"
#include "database/term.h"

namespace {
struct limits {
  int32_t max_length = INT32_MAX, min_length = INT32_MIN;
  bool fromto = false;
};
std::unordered_map<const guide_typ*, limits>& table() {
  static auto* t = new std::unordered_map<const guide_typ*, limits>;
  return *t;
}
conn_length_rule_hook rule_reader = nullptr;

// A connection an order rule locks keeps the path the rule gives it; the
// lock the reader puts on a from-to drawn to a virtual pin only keeps the
// from-to through breakups and leaves its length rules standing.
bool locked_by_order(const guide_typ* g) {
  return guide_is_locked(g) && !(g->from && g->from->isVirtualMember()) && !(g->to && g->to->isVirtualMember());
}
}  // namespace

void set_conn_length_rule_hook(conn_length_rule_hook hook) { rule_reader = hook; }

bool get_conn_length_limits(const guide_typ* connection, int32_t* max_length, int32_t* min_length, bool* fromto) {
  limits l;
  if (guide_excluded(connection) || locked_by_order(connection)) {
    // No limits, whatever was given to it.
  } else if (auto it = table().find(connection); it != table().end()) l = it->second;
  else if (rule_reader && connection) rule_reader(connection, &l.max_length, &l.min_length, &l.fromto);
  if (l.min_length > l.max_length) l.min_length = l.max_length;
  if (max_length) *max_length = l.max_length;
  if (min_length) *min_length = l.min_length;
  if (fromto) *fromto = l.fromto;
  return l.max_length != INT32_MAX || l.min_length != INT32_MIN;
}

void set_conn_length_limits(const guide_typ* connection, int32_t max_length, int32_t min_length, bool fromto) {
  if (max_length == INT32_MAX && min_length == INT32_MIN) table().erase(connection);
  else table()[connection] = limits{max_length, min_length, fromto};
}

void clear_conn_length_limits() { table().clear(); }
