#include "database/env_value.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/output.h"

env_value env_value::read(const char* name, bool print_it) {
  env_value v;
  v.text = name ? std::getenv(name) : nullptr;
  v.value = v.text ? std::atoi(v.text) : 0;
  if (print_it) print(name);
  return v;
}

void env_value::print(const char* name) {
  const char* text = name ? std::getenv(name) : nullptr;
  int value = text ? std::atoi(text) : 0;
  const char* shown = name ? name : "<unknown>";
  if (text)
    out_printf("#* %20s: \"%s\"    (%d, %s)\n", shown, text, value, value ? "true" : "false");
  else
    out_printf("#* %20s: <NULL> (%d, %s)\n", shown, value, value ? "true" : "false");
}
