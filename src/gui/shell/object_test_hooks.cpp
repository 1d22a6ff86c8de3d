#include "gui/shell/object_tests.h"
#include "runtime/expression_hooks.h"

// The expression functions isa and is_selected run these tests.
void install_object_test_hooks() {
  expression_hooks.isa_test = isa_test;
  expression_hooks.is_selected_test = is_selected_test;
}
