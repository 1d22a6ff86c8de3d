// File names: expansion against the output, home and temporary directories,
// path pieces in rotating buffers, the install and user directories.
#pragma once

#include <string>

// The name with "~/" (home), "$/" (the output directory), "/tmp" and the
// design placeholders ($dsn, $designFile, $designID) expanded.
std::string expand_file_name(const char* name);
// The same against a given base directory; none for a null base or an empty
// name (in a rotating path buffer).
const char* expand_file_name_in(const char* base, const char* name);
// The output directory of the current design (default ".").
const char* output_directory();
void set_output_directory(const char* dir);
// Facts of the loaded design that names may refer to.
void set_design_name_facts(const char* file, const char* base_name, const char* design_id);

const char* path_dirname(const char* path);
const char* path_basename(const char* path);
const char* path_first_component(const char* path);
const char* path_join(const char* directory, const char* name);
const char* make_path(const char* directory, const char* name);
bool path_is_absolute(const char* path);
bool is_explicit_path(const char* path);
bool is_directory(const char* path);
// The path quoted when it holds a blank.
std::string quote_if_blank(const char* path);

// The temporary directory ($TEMP, else $TMP, else $TMPDIR, else /tmp).
std::string temporary_directory();
// 1 when the temporary directory exists or was created.
int ensure_temp_dir();
// Creates a new file only the user can read, "<tmp>/kestroveXXXXXX.<suffix>";
// returns its descriptor (and path), or -1.
int make_temporary_file(const char* suffix, std::string& path);
// The run's own folder in the temporary directory, "<tmp>/kestrove-run.XXXXXX"
// (a fresh name, only the user may enter it), made on first use and removed
// with what was written into it when the run ends: the files that take a
// fixed name there (a report window's file, the script file) can then never
// meet, replace or leave behind a file of that name that is not the run's.
// The path of the name in it; "" after unableCreateTmp.
std::string run_temporary_path(const char* name);
// Removes the run's folder and its files now (the exit list does it at the
// end of the run); nothing when none was made.
void remove_run_temporary_folder();
// The same from a signal handler: by descriptors and system calls only.
void remove_run_temporary_folder_in_signal();
// The user's settings directory ("$user_zor_dir", else "<home>/.zor"), or "".
std::string user_settings_dir(bool create);
std::string install_dir();
std::string install_subdir(const char* name);
// The expanded name, or it with ".Z", ".z", ".gz" or "-gz", exists.
bool file_exists(const char* name);
// Opens the expanded name for writing (creating or emptying it).
bool can_create_file(const char* name);
// "<dir>/MMDDHHMMSS<suffix>" from the local time now.
std::string timestamp_file_name(const char* directory, const char* suffix);
std::string current_directory();
bool change_directory(const char* path);

// 256-entry character sets.
struct char_set {
  bool member[256] = {false};
};
void reset_char_set(char_set& s);
void add_char_set(char_set& s, const char* text);
void merge_char_set(char_set& into, const char_set& from);
void intersect_char_set(char_set& into, const char_set& from);
// The punctuation characters not in the set, separated by single blanks.
std::string punctuation_not_in(const char_set& s);

// The runtime's own pseudo-random numbers (0..0x7FFF).
void runtime_srand(unsigned seed);
int runtime_rand();
