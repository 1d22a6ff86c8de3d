// The cells the engine measures the board by: the main cell (the image
// whose instances take the most area, or a smaller one that is more
// numerous) sizes the bands and free-run limits of the room making and the
// slide of the local refinement; the reference cell sets the halo step.
#pragma once

struct image_typ;

// Chooses the reference and main cells over the images as they are sized
// now; done is set to 1 at the end.  pass_kind 0 is the first fit of an
// initial placement, 1 and 2 the later ones.
void plc_fit_cell_scale(int* done, int pass_kind);

// The main image of the last fit, null before the first.
const image_typ* plc_main_image();
