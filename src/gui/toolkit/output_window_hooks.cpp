#include "gui/toolkit/output_window.h"
#include "runtime/output_hooks.h"

// Console output goes to the output window while it exists.
void install_output_window_hooks() {
  output_hooks.output_window_exists = output_window_exists;
  output_hooks.output_window_append = output_window_append;
}
