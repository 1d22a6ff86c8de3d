// What the tests of the build without the interpreter share.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "messaging/mpsc.h"

// The printed form of a value.
inline std::string mpsc_printed(mpsc::mpsValue v) {
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  mpsc::mpsPrint(f, v);
  std::fclose(f);
  std::string out(text, size);
  std::free(text);
  return out;
}
