// What the design's routes include, for code outside the reader that must
// not see the reader's parser settings.
#pragma once

// Whether the routes include the wiring of the image conductors.
bool routes_include_image_conductors();
