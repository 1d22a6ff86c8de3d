// The expression functions isa and is_selected ask about design objects and
// the selection, which sit floors above the expression evaluator; the
// evaluator reaches their tests through these hooks, which the object tests
// fill in at start.
#pragma once

struct expression_hook_table {
  int (*isa_test)(const char* name, const char* kind) = nullptr;
  int (*is_selected_test)(const char* text) = nullptr;
};
inline expression_hook_table expression_hooks;

// The evaluator's calls, under the names of the tests; 0 while unset.
namespace evaluator {
inline int isa_test(const char* name, const char* kind) {
  return expression_hooks.isa_test ? expression_hooks.isa_test(name, kind) : 0;
}
inline int is_selected_test(const char* text) {
  return expression_hooks.is_selected_test ? expression_hooks.is_selected_test(text) : 0;
}
}  // namespace evaluator
