// The entry of the design file reader: opening a design (or session) file,
// its header and its top-level sections in their fixed order, and the checks
// after the library and after the whole design.
#pragma once

struct image_typ;

// Reads the design (or session) at path.  0 when read; non-zero after a
// report.  A file that cannot be opened ends the run with termination code
// 3; a syntax error in the design, with code 5 after the token context.
// low_level reads the file through a descriptor; report asks for the
// statistics messages; complete requires the network section.
int read_design_or_session(const char* path, bool low_level, bool report, bool complete);
// Reads the design whose first "(" has been consumed: header, sections,
// finishing steps; 0, or ends the run with code 5.
int read_design_file(bool report, bool complete);
int read_design_header(bool report, bool complete);
// The sections until the design's ")" or the end of a nested file;
// unit_pushed and wiring_seen report what the sections did.
int read_design_sections(image_typ* design_image, bool* unit_pushed, bool* wiring_seen);
// A design or session whose library held IC-only items cannot be read in
// PCB mode: NoRunKestroveForIcDesign and 1; 0 when there were none.
int refuse_ic_only_items(bool ic_only_items);
// Pushes the file as the active input source with the design syntax; 0, or
// 1 after the report.
int open_sexpr_file(const char* path, bool low_level);
// The syntax options of the design syntax (quotes kept, "#" at the start of
// a word a comment, blanks in quotes as the parser settings say).
unsigned data_syntax_options();
// Reads the base design of a session in full (the session's file stays
// the source afterwards); 0, or 1 after the report.
int read_base_design(const char* path);
// The design file of the run from now on: its folder is the design folder.
void set_design_path_for_run(const char* path);
// Pushes a text as the active input source with the design syntax (an
// image recorded elsewhere, read as a library item); 0, or 1 when it
// cannot be pushed.  close_sexpr_file pops it.
int open_sexpr_text(const char* name, const char* text);
// Closes the file that open_sexpr_file pushed last.
void close_sexpr_file();
// Refuses a technology the program's mode does not support: ends the run
// with code 5 after badTechnology.
void check_technology(const char* technology);
// The design's technology as the header named it ("PCB" by default).
const char* design_technology();
// The design file being read, as it was named (the base design of a
// session once the session names it).
const char* design_file_path();
