// Configuration sources: texts in the command-file syntax (the message
// catalogue, forms, menus) found as a ".cfg" file along the GUI directory
// list, else among the built-in definitions.
#pragma once

class LineBasedLexer;

// The directories searched for configuration files, ";"-separated.
const char* gui_dir_list();
void set_gui_dir_list(const char* list);
// The list without the directories that do not exist (each reported with
// dirNotExist); none when nothing remains (delete[]).
char* check_dir_list(const char* list);
// Makes the checked list the GUI directory list when a directory remains
// (what the user sets; the -guidir switch is taken as given).
void gui_dir(const char* list);
void print_gui_dir();
// Set by -nointgui: never take a source from the built-in definitions.
extern bool no_internal_definitions;
// Path of name + suffix (".cfg" when none) along the GUI directory list; a
// new string (delete[]), or none.
char* find_config_file(const char* name, const char* suffix = nullptr);
// Path of a ".bit" picture file (another suffix, or no name, gives none):
// found in the output directory, then along the GUI's bitmap directory list,
// then along the GUI directory list; else name + suffix itself.  A new
// string (free_string).
char* find_bitmap_file(const char* name, const char* suffix);
// The GUI registers the hook that gives its bitmap directory list.
void set_bitmap_dir_list_hook(const char* (*list)());
// Pushes the source; 0 when pushed, else 1.
int open_config_source(const char* name);
void close_config_source();
// The built-in definition of that name (not a copy), or none.
const char* builtin_definition(const char* name);
void register_builtin_definition(const char* name, const char* text);
// A new copy (free_string) of the built-in definition of that name, or none.
char* load_form_resource(const char* name);
// The environment variable ALIVH is "1".
bool alivh_set();
// Opens a source named by #include and has it read as part of includer.
void include_config_source(const char* name, LineBasedLexer& includer);
// The name of the message-catalogue source ("msg_txt").
const char* message_source_name();
void set_message_source_name(const char* name);

// Starts the runtime: takes "-guidir DIR" and "-nointgui" out of the
// arguments, keeps the names and the command executor, and loads the message
// catalogue; the catalogue load's result.
int ulib_init(int& argc, char** argv, int (*executor)(const char* line), const char* main_window,
              const char* message_source, const char* menubar);
const char* main_window_source_name();
const char* menubar_source_name();
