// The message catalogue and the one way the system tells the user
// something: a mnemonic key with up to ten text arguments ($1..$10); the
// catalogue entry decides the text, class, prefix, destinations and buttons.
#pragma once

#include <cstdio>
#include <string>

enum message_class { MSG_INFO = 0, MSG_NAME = 1, MSG_WARNING = 2, MSG_ERROR = 3, MSG_QUESTION = 4, MSG_GUISPEC = 5 };

enum message_destination {
  DEST_STDOUT = 1,
  DEST_STDERR = 2,
  DEST_MSG_AREA = 4,
  DEST_BEEP = 8,
  DEST_OFILE = 16,
  DEST_POPUP_MODAL = 32,
  DEST_POPUP_NONMODAL = 64,
  DEST_WIN_POPUP = 128,
};

struct msg_def {
  char* text = nullptr;
  char* mnemonic = nullptr;
  char* prefix = nullptr;
  char** buttons = nullptr;  // null-terminated, at most 3
  int popup_count = 0;       // -1: popups switched off
  int emitted_count = 0;
  int klass = MSG_GUISPEC;
  unsigned char destinations = DEST_STDERR;
};

#define KV_MSG_ARGS                                                                     \
  const char *a1 = nullptr, const char *a2 = nullptr, const char *a3 = nullptr,         \
             const char *a4 = nullptr, const char *a5 = nullptr, const char *a6 = nullptr, \
             const char *a7 = nullptr, const char *a8 = nullptr, const char *a9 = nullptr, \
             const char *a10 = nullptr

// -- The catalogue --------------------------------------------------------

// Loads the configuration source "msg_txt" (a msg_txt.cfg in the GUI
// directory, else the built-in catalogue); 0 on success, 1 on any error.
int load_message_file();
// Loads a catalogue from text (the built-in one, or a test's).
int load_message_text(const char* source_name, const char* text);
msg_def* find_message(const char* mnemonic);
msg_def* find_or_add_message(const char* mnemonic);
msg_def* define_message(const char* mnemonic, const char* text, int klass, const char* prefix,
                        unsigned destinations, const char* const* buttons);
void set_message_buttons(msg_def* entry, const char* const* labels);
int message_button_count(char* const* buttons);
// The text with $0 (mnemonic) and $1..$10 substituted; delete[] it.
char* format_message_text(const char* text, const char* mnemonic, const char* const args[10]);
// Formatted text of the entry, or the undefined-mnemonic text; delete[] it.
char* message_text(const char* mnemonic, KV_MSG_ARGS);
// The same as a string, for text put together by its caller.
std::string message_string(const char* mnemonic, const char* a1 = nullptr);
// Formatted text, or none for an unknown mnemonic.
char* message_text_if_defined(const char* mnemonic, KV_MSG_ARGS);
// Formatted text, or a copy of the mnemonic for an unknown one.
char* message_text_or_mnemonic(const char* mnemonic, KV_MSG_ARGS);
// Number of entries defined by the last load.
int defined_message_count();
// The global prefix ("# " in the built-in catalogue).
const char* global_message_prefix();
// The text of the built-in catalogue.
extern const char* const builtin_message_catalogue;

// -- Emission --------------------------------------------------------------

// While one lives no message is shown or counted: a trial edit made only to
// show what a click would do must not speak as the click would.
struct muted_messages {
  muted_messages();
  ~muted_messages();
  muted_messages(const muted_messages&) = delete;
  muted_messages& operator=(const muted_messages&) = delete;
};

// For a popup or question the index of the button chosen, otherwise -1.
int emit_message(const char* mnemonic, KV_MSG_ARGS);
int emit_message_entry(msg_def* entry, const char* mnemonic, const char* const args[10]);
// Emits unless the same mnemonic has just run more than n times; then "..." once.
int emit_message_limited(int n, const char* mnemonic, KV_MSG_ARGS);
void forget_last_message();
// To standard output or error: emits normally; to any other stream: one line.
void emit_message_to_file(FILE* stream, const char* label, const char* mnemonic, KV_MSG_ARGS);
// The question path alone.
int ask_message(bool modal, const char* mnemonic, KV_MSG_ARGS);
void uncount_message(const char* mnemonic);
int show_message_dialog(bool modal, msg_def* entry, const char* text);
int ask_console_choice(const char* text, char* const* labels, int count);
// Prints the entry with its prefixes on a stream, line by line.
void print_message_entry(FILE* stream, const msg_def* entry, const char* text);

// The command testmessage: a mnemonic and up to ten arguments from the line.
int testmessage_command();

// The stream of the "ofile" destination (standard output by default).
FILE* message_output_file();
void set_message_output_file(const char* file_name);
void close_message_output_file();
void clear_message_area();
const char* last_message_area_text();
// Set by the design loader while a design is being loaded: warnings and
// errors then go to the error log instead of popups.
extern bool error_log_mode;
// The error log's path, "" while no load has written one.  The file is the
// program's own: it lasts while the program runs, for the invocation report,
// and goes when the program ends (the exit list removes it).
const char* error_log_file();
// Ends the log's writing; the file stays for the invocation report.
void close_error_log();
// Closes and removes the error log, once.
void remove_error_log();
// The same from a signal handler, which may only unlink: the file goes.
void remove_error_log_in_signal();
