// The ends of a bundle member's global path: the path pieces are stretched
// over the rectangles they meet, and at an end whose terminal is a via a
// rectangle joins the path to the bundle terminal's area.
#pragma once

#include <cstdint>

struct box_typ;
struct gpath_typ;
struct term_typ;

// Stretches the PATH pieces next to RECTANGLE pieces of the chain.
void gpath_fit_to_rects(gpath_typ* first);
// Stretches one path piece along its own axis to cover the rectangle.
void gpath_extend_to_rect(const gpath_typ* rect, gpath_typ* path);
// The box grown by the margin across its narrow side, met with the shape's
// box: false when they do not meet, else their intersection.
bool bundle_end_box_overlap(const box_typ& box, const gpath_typ* shape, int32_t margin, box_typ* out);
// Adds or adjusts the end rectangles of a member's path chain (*chain) for
// its from and to terminals and the bundle terminals' boxes.
void bundle_gpath_ends(gpath_typ** chain, const term_typ* from, const term_typ* to, const box_typ& from_box,
                       const box_typ& to_box);
