// The preprocessor shared by command files and configuration sources:
// #ifdef, #ifndef, #else, #endif and #include, with the run-mode symbols.
#pragma once

class LineBasedLexer;

constexpr int kMaxIfdefLevels = 7;

// Obeys the directive on the source's current line.
void handle_preprocessor_line(LineBasedLexer& source);
// Reports conditional sections a source left open when it ends.
void check_preprocessor_balance(LineBasedLexer& source);
bool preprocessor_symbol_defined(const char* name);
// Recomputes the predefined symbols (mode, platform, options).
void recompute_preprocessor_symbols();
// Set with the data-preparation mode.
extern bool dataprep_flag;
