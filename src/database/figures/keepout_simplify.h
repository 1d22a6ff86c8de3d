// Simplification of IC cells: many small overlapping keepout, pin and
// conductor shapes are replaced per layer by fewer shapes: the merged
// outline of the keepouts (optionally grown), the component's outline, its
// bounding perimeter, or an opened-and-grown version of the merge, chosen
// per layer or by an area heuristic.
#pragma once

#include <cstdint>
#include <vector>

struct edge_list;
struct image_typ;
struct place_typ;
struct shape_typ;
struct term_typ;

// Per-layer modes of "simplify keepouts".
enum simplify_mode {
  SIMPLIFY_NONE = 0,       // the layer's keepouts stay as they are
  SIMPLIFY_DETAILED = 1,   // merged, grown by the value
  SIMPLIFY_OUTLINE = 2,    // the component's outline becomes the keepout
  SIMPLIFY_PERIMETER = 3,  // merged, grown by the component's extent
  SIMPLIFY_EXPAND = 4,     // opened by the threshold, grown by the value
  SIMPLIFY_SMART = 5,      // chosen per layer by area
};

// Per layer (index 1 to the layer count): mode, value and threshold.
struct simplify_settings {
  std::vector<int> modes;
  std::vector<int32_t> values;
  std::vector<int32_t> thresholds;
  explicit simplify_settings(int layers) : modes(layers + 1, 0), values(layers + 1, 0), thresholds(layers + 1, 0) {}
};

// (w + 2c - 2) / 2 of the layer's wire width and wire-to-wire clearance.
int32_t default_keepout_expansion(int layer);

// The parser of "simplify keepouts" (runs inside the undoable command).
int simplify_keepouts();
void simplify_keepouts_run(place_typ* component, const simplify_settings& settings);
// The detailed merge of the keepouts of a component (results of kind
// keepout) or of an image (of one kind, which the results keep).
shape_typ* simplify_component_keepouts(place_typ* component, image_typ* image, int zlo, int zhi, int objKind,
                                       int32_t x_expand, int32_t y_expand);
void component_keepout_outlines(image_typ* image);
shape_typ* expand_keepouts(place_typ* component, int layer, int32_t value, int32_t threshold);
// The mode a smart layer takes (and its value through value).
int smart_choice(place_typ* component, int layer, int32_t* value);
// The merged area of the shapes of the chain on layers lo to hi.
double area_of_shapes(const shape_typ* chain, int lo, int hi);
// Shapes of the trapezoid pairs (lower edge, upper edge) on the layer.
shape_typ* build_keepout_shapes(const edge_list& trapezoids, int layer, int objKind, term_typ* owner);
// The component's keepout shapes become the chain (recorded for undo).
void replace_component_keepouts(place_typ* component, shape_typ* chain);

void simplify_term_shapes(term_typ* term, bool rezone);
void simplify_image_pins(image_typ* image);
void simplify_component_pins(place_typ* component);
void simplify_component_conductors(place_typ* component);
// The parsers of "simplify pins" and "simplify conductors".
int simplify_pins_command();
int simplify_conductors_command();

// The component's keepout chain becomes the given one; the chain taken out
// goes to the undo record while recording is on (none is answered then),
// else it is answered.
shape_typ* swap_keepout_chain(place_typ* component, shape_typ* chain);
