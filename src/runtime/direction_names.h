// The names of the shape direction codes, as traces and engineering
// printouts write them.
#pragma once

// The name of a shape's direction code ("" for an unknown code).
const char* direction_name(int dir);
