// Selecting images: an image's mark and, with it, the components placed
// from it (or from an image derived from it).
#pragma once

struct image_typ;

// type: 0 select, 1 unselect, 2 toggle by the image's own mark.
void plc_set_image_selected(image_typ* image, int type);
// Image names (wildcards allowed) until the end of the line, or every image
// with all; a name that matches none is reported and the rest go on.
// 0, or 1 when a name matched nothing.
int plc_select_images(int type, bool all);
