// The stack of input sources on which the token reader works, the queue of
// command lines being executed (so that each statement is echoed and
// journalled exactly as typed), and the entry points that execute a command
// line as if typed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

struct block_view;

// Saves the active source and makes a new one: a line source for a file or a
// string, else a data source on the descriptor.
int push_work_file(const char* name, FILE* file, int fd, const char* command_string,
                   const char* delimiters);
int run_command_file(const char* path, FILE* file, const char* delimiters);
int push_data_descriptor(const char* name, int fd, const char* delimiters);
int run_command_string(const char* text, const char* delimiters);
// Opens a command file with the data-file syntax; 1 after openfileFail.
int open_command_file(const char* path);
// 0, 1 when the line source had neither file nor string, -1 on an empty stack.
int pop_work_file();
// Number of saved sources below the active one.
int work_file_depth();
// A NUL byte ended the active source before its end.
bool active_source_hit_nul();

// The command step the runners call: 0 to go on, non-zero when it failed.
using command_step_fn = int (*)();
// Runs text statement by statement through the step; 0 when all succeeded.
int run_command_text(const char* text, command_step_fn step);
// Stops the command-string run in progress.
extern bool command_string_stop;

int queue_command_lines(const char* text);
void queue_command_line(const char* text);
// Marks the current statement as done without echo or journal.
void mark_statement_executed();
void remove_first_queued_line();
void clear_command_queue();
void drop_executed_text();
// The command line queue of the active source, for diagnostics.
int queued_line_count();

// Echo of the current statement: kind "echo", "statement" or the command word.
void echo_command(const char* kind);
// Journal of the current statement: kind "echo", "ifelse", "error", "cancel",
// "if" or the command word.
void journal_command(const char* kind);
void write_statement_to_file(const char* kind, FILE* file);
void journal_block_line(const char* text, int kind);

// Echo and journal state the shell owns.
extern bool echo_off_flag;
extern bool pause_mode;
extern bool transcript_motion;
extern bool demo_ghost_journalling;
extern bool if_block_flag;
extern bool requeue_flag;
extern bool suppress_journal_writing;
// How deep the do files that run now are nested: do and qdo raise it around
// their file, vdo runs its file at 0.
extern int do_file_echo_level;
// The journal while it records; none otherwise.
extern FILE* journal_file;
// Command words the step marked: not to be echoed, and echoed with "# ".
extern const char* tracking_command_word;
extern const char* do_prefix_command_word;
// Runtime output file: standard output, or the message file while one is open.
FILE* runtime_output_file();

// The executor of command lines (the shell's string callback) and its hook.
using command_executor_fn = int (*)(const char* line);
void set_command_executor(command_executor_fn executor);
int run_command(const char* line);
int run_command2(const char* a, const char* b);
int run_command3(const char* a, const char* b, const char* c);
// Inside a nested command of the undo history.
int run_command_nested(const char* line);
// The same for an if or while block: the block is read from the text it
// lies in, where the blocks nested in it are found without reading it again.
int run_command_nested(const block_view& block);
// The answer of a check over the whole text that a block being run lies in,
// asked once for all the blocks nested in it, or of the check over text when
// it is no such block: a check that no part of the whole text passes need
// not be made for each nested block.
bool test_enclosing_text(const char* text, bool (*test)(std::string_view));
// With the quiet-command bit of the GUI set.
int run_command_quiet(const char* line);

// Interactive actions as command lines, so that a journal replays them:
// while motion is transcribed, or without a direct handler, the word and
// the values in user units run through run_command; otherwise the handler
// runs at once inside the command's undo state.
using action2_fn = int (*)(int32_t a, int32_t b);
using action4_fn = int (*)(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int do_command_2(const char* word, int32_t a, int32_t b, action2_fn handler);
int do_command_4(const char* word, int32_t x1, int32_t y1, int32_t x2, int32_t y2, action4_fn handler);
// A box of at least 5 pixels each way acts as a box; a smaller one at its
// centre.  The snapped form snaps the corners and the centre to the layer
// pitch as well.
int do_command_box(const char* word, int32_t x1, int32_t y1, int32_t x2, int32_t y2, action4_fn handler);
int do_command_box_snapped(const char* word, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           action4_fn handler);
// A point as a box of 3 pixels around it.
int do_command_point(const char* word, int32_t x, int32_t y, action4_fn handler);
// A point on the wire grid when one applies to it, else as do_command_point.
int do_command_xy(const char* word, int32_t x, int32_t y, action4_fn handler);
