// The journal (".did") file: every command of the session, so that a run
// can be replayed as a do file.
#pragma once

#include <cstdio>
#include <string>

// The time-stamped default name in the design directory.
std::string default_journal_name();
// Opens the journal (-did or the default name) and writes its header; runs
// without a journal after openfileFail.
void open_journal();
// Creates the file only when it does not exist yet; a taken name is followed
// by the next free one ("x.did", "x-2.did", "x-3.did" ...).  The file open
// for writing with its name, or none.
FILE* create_journal_exclusively(const std::string& name, std::string* path);
void write_journal_header();
void flush_journal();
// Writes lines into the journal while one is recording (nothing else).
void journal_comment(const char* text);
// Writes the line that a replay needs for "quit".
void journal_quit();
void close_journal();
// The path of the journal opened last ("" before any).
const std::string& journal_path();
// Opens the journal at the path for writing (didFileName, or openfileFail
// and false) with its header.
bool open_journal_named(const std::string& path);
