// How the toolkit paints its own controls, the same on every desktop: the
// colours of faces, text and edges, and the raised and sunken edges.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
class canvas;
}

namespace control_paint {

constexpr uint32_t kFace = 0xD4D0C8, kText = 0x000000, kShadow = 0x808080, kHighlight = 0xFFFFFF;
constexpr uint32_t kField = 0xFFFFFF, kChosen = 0x0A246A, kChosenText = 0xFFFFFF, kDisabledText = 0x808080;
// The darker line a 3-D edge has beyond its shadow.
constexpr uint32_t kDarkShadow = 0x404040;
// The lines between a table's cells.
constexpr uint32_t kGridLine = 0xC0C0C0;

void set_colour(platform::canvas& c, uint32_t rgb);
// The edge round a rectangle: light above and on the left when raised.
void edge(platform::canvas& c, int x, int y, int w, int h, bool sunken);
// A text centred in a rectangle.
void centred_text(platform::canvas& c, int x, int y, int w, int h, const std::string& text, uint32_t rgb = kText);

}  // namespace control_paint
