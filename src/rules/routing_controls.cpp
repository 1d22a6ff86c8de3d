/*
 * Keeps the one control block that holds the router's switches, and reads the on/off values that
 * go into it.
 */
#include "rules/routing_controls.h"

#include "database/design.h"
#include "database/keywords.h"
#include "runtime/token_reader.h"

routing_controls route_controls;

void reset_routing_controls() {
  route_controls = routing_controls();
  if (is_ic_mode()) route_controls.route_to_fanout_only = false;
}

int parse_on_off(const char* name, bool require_close, int* out) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof(name);
  if (word_is(token, "on")) *out = 1;
  else if (word_is(token, "off")) *out = 0;
  else return report_unrecognized_token(token, name);
  // The value is already stored by now, so *out may have changed even when a missing ")" makes the
  // call fail.
  if (!require_close) return 0;
  if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, name);
  return 0;
}
