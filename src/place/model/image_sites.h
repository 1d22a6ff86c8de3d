// Image sites: the steps at which an image's components may be placed, or,
// in IC mode, explicit rows and columns of sites with their step, mirror
// and turn patterns.  The "site" command reads them into the images.
#pragma once

#include <cstdint>
#include <vector>

struct image_site;
struct image_typ;

// The arguments of "site" after the word: "selected" or (image name ...),
// then an x step [y step] [(side word)], or site descriptions
// (x_coordinate|y_coordinate low high [step | (step_pattern ...)]
// [(mirror_pattern ...)] [(orient_pattern ...)]).  0, or 1 after a report.
int plc_read_site();

// Gives the images their steps (their site lists go).
void plc_set_image_step(const std::vector<image_typ*>& images, int32_t x_step, int32_t y_step);
// Keeps a step only on the grid of the image's mounting kind; the images
// derived from it take the steps as given.
void plc_set_image_site_step(image_typ* image, int32_t x_step, int32_t y_step);
// No steps and no sites, on the images and on those derived from them.
void plc_reset_image_sites(const std::vector<image_typ*>& images);
// which: 1 the x sites, 2 the y sites, 3 both; the steps go too.
void plc_clear_image_sites(image_typ* image, int which);
// IC mode: the new sites, less those overlapping an earlier one, go first
// in each image's list, followed by its old sites that meet none of them.
void plc_merge_image_sites(std::vector<image_site> sites, const std::vector<image_typ*>& images, bool y_sites);
// Warns of each image whose step is not a multiple of its kind's grid.
void plc_check_site_step(int32_t step, const std::vector<image_typ*>& images);
// IC mode: the first mirrored, unfixed component whose image has no site
// allowing its mirroring is reported; true when none.
bool plc_check_image_site_exchange();
