// Reports about the program's state rather than the design: the undo stack,
// the selection and the nets whose routing changed (the three "*" reports,
// which keep their files in the temporary directory and delete the window's
// file once it is shown), the messages of the start-up, and the showing of
// an existing text file in the report window.
#pragma once

// "*undo": a named file (default "undo.rpt" in the temporary directory), or
// the window for no destination or "window".  0, or 1 on failure.
int write_undo_report(const char* destination);
int report_undo();
// "*selected": the selected nets, terminals, wires, guides and components,
// with the summary that also goes into "selection_summary".
int write_selection_report(const char* destination);
int report_selected();
// "*modified": the nets whose routing changed, also into "modified_nets";
// only in the engineering mode (1 and nothing written outside it).
int write_modified_report(const char* destination);
int report_modified();

// "invocation": the messages collected while the program started, or the
// note that there were none; an empty destination means the window.
int report_startup(const char* destination, void* argument);
// The file in which the start-up collected its messages ("" for none).
void set_startup_message_file(const char* path);
const char* startup_message_file();

// Shows the file "design" of the output directory, a named file (mode 2
// with "window" after the name, else 1) and the installation's read-me.
int show_design_file();
int show_named_file(const char* name, int mode);
int show_readme_file();
