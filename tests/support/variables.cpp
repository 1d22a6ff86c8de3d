/*
 * Tries the entry for flag 1, then flag 0, and copies the text before freeing it.
 */
#include "support/variables.h"

#include "runtime/strings.h"
#include "runtime/variables.h"

std::string published_var(const char* name) {
  char* text = gui_get_variable_string(name, 1);
  if (!text) text = gui_get_variable_string(name, 0);
  std::string s = text ? text : "";
  free_string(text);
  return s;
}
