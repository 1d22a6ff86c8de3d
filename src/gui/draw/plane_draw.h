// Plane layers as the design view shows them: plane metal, anti-pads and
// thermal spokes.
#pragma once

void draw_power_planes();
