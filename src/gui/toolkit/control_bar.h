// A control bar: a panel of widgets docked at an edge of the main frame, in
// one of the slots of that edge, or standing in a frame of its own.  The
// bar is a single-child manager whose child is the panel; its margins come
// from the side it docks on, and while it is docked its size across that
// edge is the extent the frame lays it out with.  The output window stands
// in one ("ZORStdout"), and so does every "controlbar" of a form.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/toolkit/control_bar_state.h"
#include "gui/toolkit/dock_slots.h"
#include "gui/toolkit/managers.h"

namespace platform {
class x11_window;
}
class ZORWControlBoat;

class ZORWControlBar : public ZORWSingleChildManager {
 public:
  // A shell: it has no parent widget, the main frame keeps it.
  ZORWControlBar(const char* name, const char* caption, bool resizable);
  ~ZORWControlBar() override;
  const char* className() const override { return "ZORWControlBar"; }
  int isShell() const override { return 1; }
  int* controlIdCounter() override { return &controlIds_; }
  // Placing the bar shows it.
  void realize() override {}
  void relayout(int recompute) override;
  void geometryRequest(int force) override;
  // The panel's preferred size and the margins of the side.
  void computePreferredSize(int recursive) override;
  // The panel takes the size less the margins; a docked bar keeps the size
  // across its edge (never under 7) as its docked extent while extents are
  // tracked.
  void setSize(int w, int h, int no_apply) override;
  void setPosition(int x, int y, int no_apply) override;

  // The caption, the name when none was given.
  const std::string& caption() const { return caption_.empty() ? name() : caption_; }
  void setCaption(const char* text) { caption_ = text ? text : ""; }
  bool isResizable() const { return dock.resizable; }
  bool docked() const { return dock.in_frame && dock::side_of_slot(dock.id) >= 0; }
  // The side's flag (0x1000 left ... 0x8000 bottom), -1 never docked.
  int32_t alignment() const { return dock.alignment; }

  // The profile section of the bar's name: what the bar keeps between
  // runs (only once its window stands, which a docked bar's does).
  void saveState() const;
  // Reads the section into the placement and the bar's own float place
  // and extents.
  void restoreState(bar_placement& place);

  // How the main frame docks and lays the bar out.
  dock::bar dock;
  // 0 or 12 any side, 4 top and bottom, 8 left and right.
  int32_t orientation = 12;
  int32_t dockStyle = 0;
  bool trackExtents = true;
  // Standing in a frame of its own: the frame, none while docked.
  bool floats = false;
  std::unique_ptr<ZORWControlBoat> boat;
  // Makes the frame of its own at the rectangle (screen pixels, its
  // caption included) on the display, the bar's margins gone; 0 when the
  // bar floats already or the frame cannot be made.
  int floatAt(const dock::rectangle& at, const std::string& display);
  // The frame goes; the bar is to be docked again.
  void landBoat();
  int floatWidth = 0, floatHeight = 0;
  int floatX = -1, floatY = -1;
  // Where a resizable docked bar's sizing edge was last painted, in the
  // bar's pixels (grown by one on every side for the pointer); empty when
  // it has none.
  dock::rectangle sizingEdge;
  // Called when the bar's size asks for the frame to be laid out again.
  std::function<void()> layoutChanged;

 private:
  // The form object's margins follow those the side gave the record.
  void takeMargins();
  bool inSetSize_ = false, geometrySeen_ = false;
  int controlIds_ = 100;
  std::string caption_;
};

// The small frame a floating control bar stands in: a caption strip with
// the bar's caption over the bar.  The bar is its one child, which it does
// not own.
class ZORWControlBoat : public ZORWSingleChildManager {
 public:
  ZORWControlBoat(ZORWControlBar* bar, const std::string& display, const dock::rectangle& at);
  ~ZORWControlBoat() override;
  const char* className() const override { return "ZORWControlBoat"; }
  // None when the frame could not be made.
  platform::x11_window* frame() const { return window_.get(); }
  // The caption and the bar's preferred size.
  void computePreferredSize(int recursive) override;
  // The bar fills what the caption leaves.
  void setSize(int w, int h, int no_apply) override;
  // The border code (dock::border) of a point of the frame, in its own
  // pixels, for a frame of w by h: the outer kBorder pixels are its sizing
  // border, their corners the corners' codes; 0 inside.
  static int borderAt(int w, int h, int x, int y);
  // The sizes the frame may take by its border: a bar that is not
  // resizable keeps the width that fits it unless it lies along an edge
  // (orientation 4), and the height unless it stands across one
  // (orientation 8); a resizable bar, any room for the caption.
  dock::size_limits trackLimits();
  static constexpr int kCaption = 16;
  static constexpr int kBorder = 4;

 private:
  std::unique_ptr<platform::x11_window> window_;
};

// The toolkit's services: a control bar the main frame keeps (none without
// a main frame), and its docking by placement code.
ZORWControlBar* create_control_bar(const char* name, const char* caption, bool resizable);
void dock_control_bar(ZORWControlBar* bar, int code);
