// A tuning switch read from the process environment as text and number.
#pragma once

struct env_value {
  const char* text = nullptr;  // the environment's own string; null when unset
  int value = 0;               // the text as a decimal integer; 0 when unset

  static env_value read(const char* name, bool print);
  static void print(const char* name);
};
