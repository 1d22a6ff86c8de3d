#include "shell/floor_hooks.h"

// Each floor that serves a lower one has one installer; the list below is
// the only place that knows them all.
void install_check_table_hooks();

void install_floor_hooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  install_check_table_hooks();
}
