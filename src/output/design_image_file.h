// The design image: a finished IC block written as one library image, so
// that a design one level up can place the block as a component.  Its pins
// are the block's I/O nets at their ports, its conductors and vias the
// wiring of the I/O nets coded whole, and its keepouts everything else the
// block holds on its layers.
#pragma once

#include <cstdio>
#include <string>
#include <unordered_set>

#include <cstdint>

struct shape_typ;
struct net_typ;
struct place_typ;

struct design_image_request {
  std::string block;  // the image's name
  std::string file;   // empty: "$/<block>.img"
  bool simplify = false;
  double scan_scale = 1.0;
  // I/O nets written as their ports only; every other I/O net is written
  // whole (pins, conductors and vias).
  std::unordered_set<const net_typ*> port_only;
};

// Writes the image file; the trailer and padstacks are written even when a
// port's shape is missing.  0 when the file was written, 1 when it could not
// be opened.
int write_design_image(const design_image_request& request);

// How write_image_shape places and bounds what it writes.
struct image_shape_options {
  const char* prefix = nullptr;  // written before the element
  int layer = 1;                 // the layer named by the element
  bool this_layer_only = false;  // a chain stops at a shape on another layer
  // Placed: relative to the image origin, or in the frame of the
  // component's image when one is given.
  bool relative = false;
  const place_typ* component = nullptr;
  bool single = false;           // this shape only, not its chain
  bool skip_written = false;     // leave out shapes already written
  bool force_polygon = false;    // a path chain is written as a polygon
  bool keep_open = false;        // end with ") " for the caller to go on
  bool integer_units = false;    // database units instead of user units
};

// The shape element writer of the image files: one shape, or the chain that
// starts at it.  Every shape written counts as written for the current
// image write.
void write_image_shape(FILE* out, shape_typ* shape, const image_shape_options& options);

// Whether the polygon that starts with the piece goes on to its outline,
// which then stands for the whole polygon; a pad keeps only its pieces.
bool polygon_pieces_have_outline(const shape_typ* first_piece);

// Takes a design point into the frame of the component's image: the
// component's location taken off, its rotation and mirroring undone in the
// order the placement applied them.
void to_component_frame(int32_t x, int32_t y, const place_typ* component, int32_t* out_x, int32_t* out_y);

// A rectangle taken into the component's frame, low corner first whatever
// the turn or mirror did to its corners: {xlo, ylo, xhi, yhi}.
void rect_to_component_frame(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, const place_typ* component,
                             int32_t out[4]);
