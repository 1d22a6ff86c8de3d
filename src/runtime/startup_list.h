// The do files and command strings named on the command line, run once the
// design is loaded.
#pragma once

#include <cstdio>

enum startup_kind { STARTUP_COMMAND = 0, STARTUP_DO_FILE = 1 };

void add_startup_item(const char* text, int kind);
void prepend_startup_item(const char* text, int kind);
int startup_list_size();
// Runs and frees every entry: command strings through run_command, do files
// through the installed runner (non-zero when the file failed).  The
// echo-off flag is cleared afterwards.  The number of entries that failed.
int run_startup_list();
void set_startup_do_runner(int (*runner)(const char* name));
// Emits batchFileName with the expanded path of each do file.
void batch_file_name();
void print_init_options(FILE* file);
// True when a do file of the list does not exist (reported with the flag).
bool check_startup_do_files(bool report);
void free_startup_list();
// Visits the entries in order.
void for_each_startup_entry(void (*fn)(const char* text, int kind, void* data), void* data);
// Set while a start-up command string runs.
extern bool startup_command_running;
