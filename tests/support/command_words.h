// The words that follow each command word in its forms, for tests that
// build random command lines: the keywords each command's handler reads,
// with numbers, names and clauses of the shapes it takes.
#pragma once

#include <vector>

struct command_words {
  const char* command;
  std::vector<const char*> words;
};

// The design commands (rules, properties, definitions, settings, selection,
// forgetting, protection, deletion, fixing, ordering, grids, circuits, pin
// and supply assignment, costs, undo and redo, summary and synchronize).
// Their names are those of the small routed boards of the tests (nets VCC,
// GND, SIG1..SIG3, components U1, R1, R2, J1).
const std::vector<command_words>& design_command_words();

// The router's words (passes, clean-up, corners, analyses and their
// settings), the checks, the reports and the files written and read.
const std::vector<command_words>& router_and_file_command_words();
