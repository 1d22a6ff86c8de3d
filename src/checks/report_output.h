// What every report writer shares: finding and opening its destination (a
// named file, the kind's default file in the output directory, or the report
// window through a temporary file), closing it and telling the user where it
// went, the current report stream that the line printers write to, and the
// small printers of objects, layer ranges and shapes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct shape_typ;
struct term_typ;

// The open report stream; the violation lines of the checks write to it.
extern FILE* report_file;

// Opens a file report: the name, else the default name, expanded against
// the output directory.  The report is written to a private temporary file
// beside it (readable and writable by the user only) and takes the name
// when report_info_file closes it, so a failed report never leaves half a
// file; "a" appends to the file itself.  Sets report_file; none after
// fileOpenFail.
FILE* report_open_file(const char* name, const char* default_name, const char* mode);
// Closes the stream (the report takes its name) and emits reportInfoFile
// with the expanded name: 0.  1 when the report could not take its name
// (after fileOpenFail; the old file stays).
int report_info_file(const char* name, const char* default_name, const char* label, FILE* stream);
// Closes a report stream without the message.
int report_close_file(FILE* stream);

// A report writer: (destination, argument) -> 0, or 1 on failure.
using report_writer = int (*)(const char* destination, void* argument);
// Writes the report into the run's temporary folder under its temporary file
// name and shows it in the report window (nothing shows without graphics).
int report_begin(const char* temp_name, const char* title, report_writer writer, void* argument);
// The writer convention: the window through a temporary file (self called
// again with its path), else the destination or the default file, then the
// body, then the closing message with the label.  0, or 1 on failure.
int write_report(const char* destination, void* argument, report_writer self, const char* temp_name,
                 const char* title, const char* default_name, const char* label, void (*body)(FILE*, void*));
// Hands a file to the report window under the header (mode as the window
// takes it); without a graphical interface the file is only remembered.
void report_show_file(const char* path, const char* header, const char* title, int mode);
// The destination names the report window ("window", any case).
bool report_to_window(const char* destination);
// The header of a report window.
void report_window_header(char* buffer, size_t size, const char* title);
// The file of the last window report and its header (tests and the GUI).
const char* last_window_report_path();
const char* last_window_report_header();
const char* last_window_report_title();
// Closes the report window of that title; false when none is open.
bool close_report_window(const char* title);

// -- line printers ------------------------------------------------------------------------

// The layer's name ("" for none) and a length in the current user unit.
const char* report_layer_name(int layer);
double report_length(int32_t length);

// The terminal's name (component-pin for a pin); the kind text (may be
// null) receives "Port METAL", "Virtual VIA", "AREA" ...  New texts the caller
// deletes with delete[]; none for no terminal.
char* describe_object(const term_typ* t, char* kind_text);
// The same name as a string ("" for no terminal).
std::string describe_object_text(const term_typ* t);
void print_object_line(FILE* stream, const term_typ* t);
void print_layer_range(FILE* stream, int first, int last);
// A rotation in degrees through the first format when it has a fraction,
// else as a whole number through the second.
void print_rotation(FILE* stream, const char* with_fraction, const char* whole, double degrees);
// One shape into report_file: kind, layer text (when asked), coordinates
// and width, and the trailing text.
void print_shape_line(const shape_typ* s, bool with_layer, const char* trailing);
