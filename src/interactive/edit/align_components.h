// Lining components up with a reference, or spacing one from it: the
// objects are picked first (each remembered as an align marker: a point,
// or one edge of the object's box), then the reference; every picked
// component moves along one axis so that its feature (centre, origin or an
// edge) lies on the reference's line, or the edit spacing from it, with the
// wiring at its pins as the move-wires option says.
#pragma once

#include <cstdint>
#include <vector>

// Pick kinds: 1 pick objects, 2 toggle objects, 3 reference, 4 the
// component to space, 5 the reference it is spaced from.
namespace align_pick {
constexpr int kObjects = 1;
constexpr int kToggle = 2;
constexpr int kReference = 3;
constexpr int kSpacingObject = 4;
constexpr int kSpacingReference = 5;
}  // namespace align_pick

// Adds markers for the components under the box (a zero box is a click);
// true when anything was picked.
bool pick_align_objects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int kind);

// Removes every marker (undoably).
void clear_align_markers();

// The align mode of the drawing: entering it puts in its mouse behaviour
// and menu and removes every marker; leaving it takes both away.
void enter_align_mode();
void leave_align_mode();

// The number of markers, the reference included once it is picked.
int align_marker_count();

// "edit_pick_align" (extend false) and "edit_extend_pick_align": one
// undoable command each; "Nothing picked." when the box holds nothing.
int edit_pick_align(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool extend);

// "edit_align": picks the reference under the box and moves the picked
// components onto its line; 0 on success.
int edit_align(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Shows the change of the nets' Manhattan length (database units) that a
// placement edit made, in the placement status field "manhattan_diff".
void manhattan_diff(int64_t before, int64_t after);

struct place_typ;
// The sum of the Manhattan lengths of the nets at the components' pins,
// taken when made; report() takes it again and shows the difference.  The
// nets are kept by id: a refused move restores.
class net_length_measure {
 public:
  net_length_measure() = default;
  explicit net_length_measure(const std::vector<const place_typ*>& components);
  void report() const;

 private:
  int64_t sum() const;
  std::vector<uint32_t> nets_;
  int64_t before_ = 0;
};

// The edit spacing: a distance (distance_given) or a number of tracks;
// setting one keeps the other, and a distance once set wins.  Neutral for
// undo.  setup_changespace shows both in the GUI variables "change_space"
// and "change_track".
void set_change_spacing(int32_t distance, int tracks, bool distance_given);
void setup_changespace();

// The spacing mode of the drawing: a press picks the component to move,
// the next the reference.  Entering it with no spacing set opens the form
// that sets it.
void enter_spacing_mode();
void leave_spacing_mode();

// "edit_pick_spacing" picks the component to move; "edit_spacing" picks
// the reference and moves the picked component, along one axis, to the
// edit spacing from it on the side where it was.  0 on success.
int edit_pick_spacing(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int edit_spacing(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// "edit_pick_align_preview" (kind 1), "edit_pick_alignref_preview" (3) and
// "edit_pick_spacing_preview" (4): ghosts of what that pick would mark,
// nothing kept and nothing to undo; the box's centre becomes the cursor
// coordinates.
int pick_preview(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int kind);
