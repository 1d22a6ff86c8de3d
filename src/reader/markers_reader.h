// The markers file format, read: a markers file, the "markers" section of a
// design or session file, and the pending "-marker" file.  The markers read
// go into the program-wide list of checks/markers.
#pragma once

// Reads a markers file ("(markers" entries ")") and adds its markers.  0,
// or 1 on any error (the markers read before it stay).
int read_markers_file(const char* path);
// The entries of a "markers" list up to and including its ")".
int read_markers_body();
// A "markers" section of a design or session file: the pending markers file
// first (its failure is the section's), then the section's entries.
int read_markers_section();
// Reads the file set with set_pending_markers_file, once.
int load_pending_markers_file();
// One marker entry after its keyword "marker".
int read_marker();
