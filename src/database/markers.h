// Violation markers: pieces of geometry that point the user at a rule
// violation given from outside (a markers file, a design's or session's
// "markers" section) or made by the interactive tools, each with the rule
// identifier it breaks and an optional text.  One program-wide list,
// newest first; the search for markers in an area and the description of
// one marker.  The markers file format is read in reader/markers_reader and
// written in output/markers_writer.
#pragma once

#include <cstdio>

struct link_typ;
struct shape_typ;

struct marker_typ {
  char* rule_id = nullptr;  // own heap copies
  char* info = nullptr;     // none when the marker has no text
  // The marker's shape chain, owned by the marker (owner kind OBJ_MARKER)
  // and entered in the marker zone index.
  shape_typ* shape = nullptr;
  marker_typ* next = nullptr;
};

marker_typ* first_marker();
// Puts the marker at the head of the list.
void add_marker(marker_typ* marker);
// Takes the marker out of the list without freeing it (nothing when it is
// not there) and sets the markers-changed flag.
void remove_marker(marker_typ* marker);
// Frees every marker with its shapes (unzoned) and texts, empties the list
// and asks for a repaint.
void delete_all_markers();
// Frees the markers of one rule identifier as delete_all_markers frees them
// (a check that replaces its own markers); the others stay.  The list
// counts as changed, so that a session written after carries what the
// check puts in their place.
void delete_markers_of_rule(const char* rule_id);

// Whether a marker was removed by the tools, and whether markers were read
// by the "read" command or from a session: with either set, a session
// written carries the markers.  Never cleared once set.
bool marker_list_changed();
bool markers_read();
void set_markers_read();
// Clears both flags and the pending file (a fresh start in the tests).
void reset_marker_flags();

// The file named with "-marker", read once when the design reader asks:
// set here, taken (and so forgotten) by the markers reader.
void set_pending_markers_file(const char* path);
// The pending file's path, or nullptr when none is pending.
const char* take_pending_markers_file();

// Pushes every marker shape over the box, layer by layer, onto the list.
void find_markers_in_box(link_typ** list, int xlo, int ylo, int xhi, int yhi);
// The description of the marker that owns the shape.
void show_marker_details(const shape_typ* marker_shape);
