// The free text file that the commands "create", "append" and "close"
// write line by line.
#pragma once

// Opens the file for writing (an empty name: "windows.scr" in the run's
// temporary folder, which goes when the run ends), closing the one open before.  0, or 1 after the report.
int script_file_create(const char* name);
// Writes the line and a line end; nothing while no file is open.
void script_file_append(const char* line);
void script_file_close();
bool script_file_is_open();
