// The identical-pin groups of images derived from the netlist: "define
// (identical_pins ...)" makes a group of the pins of one component that lie
// on one net, for every component of its image; "forget identical_pins"
// takes such pins out of their groups.
#pragma once

#include <cstdio>
#include <vector>

struct term_typ;

// The body after the keyword: up to the form's ")" (define) or to the end
// of the command (forget).  0, or 1 on a syntax error.
int plc_define_identical_pins();
int plc_forget_identical_pins();
// Reads one reference image-pin: the image pin goes on the list, or the
// reference is reported.
void plc_parse_image_pin_refs(const char* token, std::vector<term_typ*>* list);

// The session's (library ...) section: the identical-pin groups of each
// image whose groups changed, as changes of that image; nothing when no
// image's groups changed.  0, or 1 when a write failed.
int write_session_library(FILE* f);
// Bridges the pins of every component of each image whose identical pins a
// session's library section changed, as the identical-pin commands did when
// the session was written.
void apply_library_changes();
