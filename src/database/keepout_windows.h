// The windows of a polygon keepout that carries no polygon record while it
// is not in the index: an image's keepout, kept in the image's own
// coordinates, and the copy of it a part carries where it stands.  The
// record the zoning gives the part's copy cuts them out of its area.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct term_typ;

// A window's corners, listed once around it.
using keepout_window = std::vector<std::pair<int32_t, int32_t>>;

// Null when the terminal's keepout has no windows.
const std::vector<keepout_window>* keepout_windows(const term_typ* t);
// No windows forgets the terminal's.
void set_keepout_windows(const term_typ* t, std::vector<keepout_window> windows);
void forget_keepout_windows(const term_typ* t);
