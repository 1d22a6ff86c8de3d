/*
 * Lays out a control bar around its single child, either with the margins of its dock or floating
 * in a window of its own. floatAt makes a ZORWControlBoat whose child is the bar itself, and
 * landBoat destroys it again; the bar owns the boat, while the boat only points back. Sizes flow
 * down, from the boat less its caption to the bar and less the margins to the child, and preferred
 * sizes are added up the other way. Docked and floating extents are stored apart, so one does not
 * overwrite the other.
 */
#include "gui/toolkit/control_bar.h"

#include <algorithm>
#include <memory>

#include "gui/toolkit/main_frame.h"
#include "gui/toolkit/toolkit_start.h"
#include "platform/x11_window.h"

ZORWControlBar::ZORWControlBar(const char* name, const char* caption, bool resizable)
    : ZORWSingleChildManager(name, nullptr), caption_(caption ? caption : "") {
  dock.resizable = resizable;
  takeMargins();
}

// The frame goes first, while the bar it points to is still whole.
ZORWControlBar::~ZORWControlBar() { boat.reset(); }

void ZORWControlBar::takeMargins() {
  if (floats) {
    topMargin = bottomMargin = leftMargin = rightMargin = 0;
    return;
  }
  topMargin = dock.margin_top, bottomMargin = dock.margin_bottom;
  leftMargin = dock.margin_left, rightMargin = dock.margin_right;
}

int ZORWControlBar::floatAt(const dock::rectangle& at, const std::string& display) {
  if (boat) return 0;
  // Must come before the boat is made: its constructor positions the bar, and the margins have to
  // be 0 by then.
  floats = true;
  takeMargins();
  // The frame's size is not the bar's docked extent.
  trackExtents = false;
  boat = std::make_unique<ZORWControlBoat>(this, display, at);
  // Without a window the flags and margins are put back and 0 is returned, so the bar stays as it
  // was.
  if (!boat->frame()) {
    boat.reset();
    floats = false;
    trackExtents = true;
    takeMargins();
    return 0;
  }
  floatX = at.left, floatY = at.top;
  floatWidth = at.width(), floatHeight = at.height();
  boat->setSize(at.width(), at.height(), 0);
  trackExtents = true;
  return 1;
}

void ZORWControlBar::landBoat() {
  // Only the state and margins change here; the bar keeps its floating size until the next layout.
  boat.reset();
  floats = false;
  takeMargins();
}

ZORWControlBoat::ZORWControlBoat(ZORWControlBar* bar, const std::string& display, const dock::rectangle& at)
    : ZORWSingleChildManager((bar->name() + "_Boat").c_str(), nullptr) {
  child_ = bar;
  x = at.left, y = at.top;
  std::string error;
  window_ = platform::x11_window::open(display, std::max(at.width(), 1), std::max(at.height(), 1), bar->caption(),
                                       &error, true);
  if (window_) window_->move_to(at.left, at.top);
  bar->setPosition(0, 0, 1);
}

// The bar is not the boat's to delete.
ZORWControlBoat::~ZORWControlBoat() { child_ = nullptr; }

void ZORWControlBoat::computePreferredSize(int recursive) {
  preferredWidth = 0, preferredHeight = kCaption;
  if (!childManaged()) return;
  if (recursive) child_->computePreferredSize(1);
  preferredWidth += child_->preferredWidth;
  preferredHeight += child_->preferredHeight;
}

void ZORWControlBoat::setSize(int w, int h, int no_apply) {
  width = w, height = h;
  if (childManaged()) child_->setSize(w, std::max(h - kCaption, 0), no_apply);
}

// Top and bottom are tested before the sides, so that corners get codes of their own: (0, 0) gives
// border_top_left. The result is 0 both outside the frame and in its interior.
int ZORWControlBoat::borderAt(int w, int h, int x, int y) {
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  const bool left = x < kBorder, right = x >= w - kBorder, top = y < kBorder, bottom = y >= h - kBorder;
  if (top) return left ? dock::border_top_left : right ? dock::border_top_right : dock::border_top;
  if (bottom) return left ? dock::border_bottom_left : right ? dock::border_bottom_right : dock::border_bottom;
  return left ? dock::border_left : right ? dock::border_right : 0;
}

dock::size_limits ZORWControlBoat::trackLimits() {
  dock::size_limits limits;
  limits.min_width = 2 * kBorder + 1, limits.min_height = kCaption + kBorder;
  auto* bar = static_cast<ZORWControlBar*>(child_);
  if (!bar || bar->isResizable()) return limits;
  computePreferredSize(1);
  const int w = std::max(preferredWidth, limits.min_width), h = std::max(preferredHeight, limits.min_height);
  // An orientation bit frees its direction: with 4 set and 8 clear the width may change, while the
  // height is pinned to h.
  if (!(bar->orientation & 4)) limits.min_width = limits.max_width = w;
  if (!(bar->orientation & 8)) limits.min_height = limits.max_height = h;
  return limits;
}

void ZORWControlBar::relayout(int recompute) {
  if (recompute) computePreferredSize(1);
  setSize(preferredWidth, preferredHeight, 0);
}

void ZORWControlBar::computePreferredSize(int recursive) {
  takeMargins();
  if (!child_) {
    dock.preferred_width = preferredWidth, dock.preferred_height = preferredHeight;
    return;
  }
  if (recursive) child_->computePreferredSize(1);
  preferredWidth = child_->preferredWidth + leftMargin + rightMargin;
  preferredHeight = child_->preferredHeight + topMargin + bottomMargin;
  dock.preferred_width = preferredWidth, dock.preferred_height = preferredHeight;
}

void ZORWControlBar::setSize(int w, int h, int no_apply) {
  // Stops recursion: a size request that comes back here while the child is being sized returns at
  // once.
  if (inSetSize_) return;
  inSetSize_ = true;
  takeMargins();
  if (!no_apply) beginDeferral(10);
  if (child_) {
    child_->setPosition(x + leftMargin, y + topMargin, 1);
    child_->setSize(std::max(w - leftMargin - rightMargin, 0), std::max(h - topMargin - bottomMargin, 0), no_apply);
  }
  if (docked() && trackExtents) {
    const int side = dock::side_of_alignment(dock.alignment);
    // Only the extent away from the docked side is recorded, and never below 7: at the top or
    // bottom a height of 3 is stored as 7 and docked_width is left alone.
    if (side == dock::top || side == dock::bottom) dock.docked_height = std::max(h, 7);
    else if (side >= 0) dock.docked_width = std::max(w, 7);
  }
  if (!no_apply) endDeferral();
  width = w, height = h;
  inSetSize_ = false;
}

void ZORWControlBar::setPosition(int nx, int ny, int no_apply) {
  x = nx, y = ny;
  if (child_) child_->setPosition(x + leftMargin, y + topMargin, no_apply);
}

void ZORWControlBar::geometryRequest(int) {
  // A floating bar fills its frame, whose size only the user changes.
  if (boat) {
    boat->setSize(boat->width, boat->height, 0);
    return;
  }
  if (!docked()) {
    ZORWSingleChildManager::geometryRequest(0);
    return;
  }
  // The first request comes while the bar is made, before it stands.
  if (geometrySeen_ && !isResizable()) {
    // The child's preferred size is taken as it stands, not computed anew. layoutChanged comes
    // after setSize, so that it finds the new extents in place.
    computePreferredSize(0);
    setSize(preferredWidth, preferredHeight, 0);
    if (dock.alignment != -1 && layoutChanged) layoutChanged();
  }
  geometrySeen_ = true;
  // A resizable bar keeps the size it stands at.
  if (isResizable()) setSize(width, height, 0);
}

void ZORWControlBar::saveState() const {
  control_bar_state s;
  s.floats = floats;
  s.orientation = orientation;
  s.dock_style = dockStyle;
  s.alignment = dock.alignment;
  s.resizable = isResizable();
  s.docked_width = dock.docked_width, s.docked_height = dock.docked_height;
  s.float_x = floatX, s.float_y = floatY;
  s.float_width = floatWidth, s.float_height = floatHeight;
  save_control_bar_state(name().c_str(), s);
}

void ZORWControlBar::restoreState(bar_placement& place) {
  // Filled from the bar first, so a value that the restoring call leaves alone comes back
  // unchanged. Extents and floating position are copied back below; the floating flag, orientation
  // and alignment in s are not.
  control_bar_state s;
  s.docked_width = dock.docked_width, s.docked_height = dock.docked_height;
  s.float_x = floatX, s.float_y = floatY;
  s.float_width = floatWidth, s.float_height = floatHeight;
  restore_control_bar_state(name().c_str(), s, place);
  dock.docked_width = s.docked_width, dock.docked_height = s.docked_height;
  floatX = s.float_x, floatY = s.float_y;
  floatWidth = s.float_width, floatHeight = s.float_height;
}

ZORWControlBar* create_control_bar(const char* name, const char* caption, bool resizable) {
  ZORWMainFrame* frame = get_main_frame();
  if (!frame) return nullptr;
  // The bar is handed over to the frame, and the caller gets a plain pointer that it must not
  // delete.
  return frame->adoptControlBar(std::make_unique<ZORWControlBar>(name, caption, resizable));
}

void dock_control_bar(ZORWControlBar* bar, int code) {
  if (ZORWMainFrame* frame = get_main_frame()) frame->dockControlBar(bar, code);
}
