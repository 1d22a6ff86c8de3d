// The journal (".did") file: every command of the session, so that a run
// can be replayed as a do file.
#pragma once

#include <string>

// The time-stamped default name in the design directory.
std::string default_journal_name();
// Opens the journal (-did or the default name) and writes its header; runs
// without a journal after openfileFail.
void open_journal();
void write_journal_header();
void flush_journal();
// Writes the line that a replay needs for "quit".
void journal_quit();
void close_journal();
