// The session's library of the images a run loaded after its design (from
// a part library, for components it defined) or defined again over the
// design's own (a session's library): the base design lacks them or holds
// others, so a session read back over it needs their definitions to make
// those components again.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "database/keepout_windows.h"

struct file_writer;
struct shape_typ;
struct term_typ;

// " (library ...)" with every image loaded after the design, or defined
// again over the design's own, that a component uses, in image-list order, and in a PCB design the padstacks of their pins
// that were loaded after the design too.  Nothing when there is no such
// image.  0, or 1 when a write failed.
int write_session_image_library(FILE* f);

// The windows of a keepout as its " (window (poly LAYER 0 x y ...))"
// entries, on the layer named; empty without a layer.
std::string window_entries(const std::vector<keepout_window>& windows, const char* layer);

// The library keyword of an image keepout shape, by its owner kind.
const char* keepout_keyword(const shape_typ* s);

// One "(pin padstack name x y[(rotate r)])" line of an image pin, after the
// indent; the line ends with ")\n".
void write_image_pin_line(file_writer& w, const term_typ* pin, const char* indent);
