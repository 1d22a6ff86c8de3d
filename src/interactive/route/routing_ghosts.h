// The feedback words that the mouse's motion runs while a user routes or
// tidies wiring by hand.  Each shows what a click there would act on and
// leaves the design and its undo history as they were.
#pragma once

#include <cstdint>

// "ghost_critic_wire": the motion of the wire criticism mode, the small box
// round the pointer that a click there would criticise.  While the view is
// up the coordinate read-out follows the box's centre; nothing is drawn.
int ghost_critic_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
