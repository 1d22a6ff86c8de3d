#include "shell/floor_hooks.h"

void install_display_hooks();  // gui/shell/display_install.cpp

// Each floor that serves a lower one has one installer; the list below is
// the only place that knows them all.

void install_floor_hooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  install_display_hooks();
}
