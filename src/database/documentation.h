// Opening the program's online documentation on a topic of a book.  The
// documentation client lives on a higher floor and fills in the hook; until
// it does, every request reports that the server cannot start.
#pragma once

struct documentation_hooks {
  // Shows the tag of the book; the client's status code (0 shown, 1 the
  // viewer is busy, 19 the server does not answer, 20 it cannot start, 21
  // the documentation is still starting, others from the server).
  int (*show_tag)(const char* book, const char* tag) = nullptr;
};

inline documentation_hooks& documentation_hook_table() {
  static documentation_hooks hooks;
  return hooks;
}

// Shows the topic (default "DEFAULT") of the book (default: the
// environment's "qvddoc", else "kestrove"); a failure is reported.  0 when
// shown, else the client's status code.
int open_documentation(const char* book, const char* topic);
