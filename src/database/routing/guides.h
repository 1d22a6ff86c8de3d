// Guides: rectangles the router keeps free beside rows of pins while the
// passes that need them run, so that the connections of those pins can
// still escape.  A band round each long regular row of pins (before passes
// that follow global paths), and strips along the outer pad rows of large
// surface-mount components (during the first route passes).  Both hang on
// dummy area terminals of a special net of their own, so that they can be
// zoned for those passes and unzoned after them.  The row search is shared
// with the pin rows of the pipelines.
#pragma once

#include <cstdint>

struct net_typ;
struct place_typ;
struct shape_typ;
struct term_typ;

// A run of aligned pins found from a seed pin.  The box spans the centres
// of the first and last pin (a point for a row of one).
struct pin_row_found {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int count = 0;
  // 1 a vertical row, 2 a horizontal one.
  int direction = 0;
  // The spacing the pitch check fixed (0 without the check).
  int32_t pitch = 0;
};

// What a found pin must satisfy besides the component and pitch tests; none
// accepts every terminal.
using pin_row_filter = bool (*)(const term_typ*);

// The row through the seed: pins further than the step (plus the pad's
// extent) apart end it.  Direction 1 searches up and down, 2 right and
// left, 0 both (the longer row wins, the vertical one on a tie of lengths
// only when it is strictly longer).  With a component, only its PIN and SMD
// terminals join; with the pitch check, only padstack terminals aligned with
// the seed at the spacing of the first one found.  With marking, every pin
// of the row (the seed too) is stamped with the current terminal-flag
// generation, which the caller holds.
pin_row_found find_pin_row(term_typ* seed, int32_t step, int direction, pin_row_filter filter,
                           const place_typ* component, bool check_pitch, int first_layer, int last_layer, bool mark);

// A reserve area on the net, on a dummy area terminal at a corner of the
// routing boundary: refused (false) when the box is empty or leaves the
// boundary.  Direction 1 marks a vertical row's area, any other value a
// horizontal one's (3).
bool add_guide_area(const place_typ* component, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int direction,
                    int first_layer, int last_layer, net_typ* net);

// Whether the area is a band or strip kept for the part the terminal is a
// pad of: a part's own connections cross what is kept beside its rows,
// while every other connection keeps out.  An area made by add_guide_area
// serves no pad.
bool guide_serves(const shape_typ* area, const term_typ* t);
// Whether the area is one of the SMD guide strips.
bool is_smd_guide_strip(const shape_typ* area);

// Mode -1 unzones the bands; mode 1 builds them the first time and zones
// them again later.  grow widens a row's box on every side; the band
// reaches layer_span layers either side of the row's layer.  Returns how
// many areas were made by this call.
int reserve_guides(int mode, int32_t grow, int layer_span);

// Builds the SMD guide strips the first time (zoning them again on later
// calls); returns how many were made by this call.
int build_smd_guides();
// Zones the built strips (on) or unzones zoned ones (off).
void zone_smd_guides(bool on);
// 0 never built, 2 built and zoned, 1 built and unzoned.
int smd_guide_state();

// The special nets holding the areas; none before they are made.
net_typ* reserve_guides_net();
net_typ* smd_guides_net();
// The special net of that name; made when missing and asked to.
net_typ* guide_special_net(const char* name, bool make);
