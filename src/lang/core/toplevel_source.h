// Stand-in until the reader and the ports: program text read from memory,
// with a stack of the sources being read (the loader pushes a file's text).
#pragma once

#include <string>

#include "lang/core/il.h"

namespace il {
struct TextSource {
  std::string text;
  size_t pos = 0;
  int line = 1;
  std::string name;
};
ilValue read_text_line(TextSource& s);
ilValue read_text_expr(TextSource& s);
void push_source(TextSource* s);
void pop_source();
TextSource* current_source();
}  // namespace il
