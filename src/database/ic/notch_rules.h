// The notch rules of IC layouts as far as the same-net rules use them.  Pin
// optimisation and the antenna rules grow here.
#pragma once

#include <cstdint>

struct shape_typ;

// Two shapes of one net leave a notch: a gap narrower than the clearance
// between shapes that do not touch.
bool notch_conflict(const shape_typ* a, const shape_typ* b, int32_t clearance);
// The gap alone, whatever covers it.
bool notch_gap(const shape_typ* a, const shape_typ* b, int32_t clearance);

// The IC tools' notch test, once they are installed: whether such a gap is
// a notch that no other shape of the net closes (a fill rectangle, a wire
// across it, a shape holding one of the two).  Without it every gap counts.
extern bool (*notch_cover_hook)(shape_typ* a, shape_typ* b, int32_t clearance);

// The IC tools' removal of fill pins (type 1: all of them), for routing,
// which asks before it routes over them.  Null until they are installed.
extern int (*fill_pin_removal_hook)(int type);

// The IC tools' notch scan of the whole design (fill mode 1 closes notches
// by wire ends, 2 fills the rest too), then a repaint unless no_repaint is
// set; the number of notches closed.  Null until they are installed.
extern int (*fill_ic_notches_hook)(int fill_mode, int no_repaint);
