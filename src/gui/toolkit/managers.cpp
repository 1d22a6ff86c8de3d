/*
 * Geometry passes through the widget tree twice: computePreferredSize gathers what the children
 * want, then setSize divides the space granted and hands it down. The second pass reads the
 * preferred sizes left by the first, so a stale one gives a wrong layout. Rows, columns and toggle
 * boxes share computeExtent and layoutChildren, written for a main and a cross axis so that one
 * routine serves both directions. The other managers override the two passes themselves. Managers
 * own their children and delete them on destruction.
 */
#include "gui/toolkit/managers.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "gui/toolkit/text_metrics.h"

namespace {

// a x b / c rounded to the nearest integer, halves away from zero, as the
// window system's multiply-divide does; -1 for a zero divisor.
int mul_div(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is taken in 64 bits, so two large ints cannot overflow before the division.
  const int64_t p = static_cast<int64_t>(a) * b;
  const bool negative = (p < 0) != (c < 0);
  const int64_t ap = p < 0 ? -p : p, ac = c < 0 ? -static_cast<int64_t>(c) : c;
  // Adding half the divisor to the magnitude rounds it, and the sign returns afterwards: 1 x 100 /
  // 8 gives (100 + 4) / 8 = 13, and -1 x 100 / 8 gives -13.
  const int64_t q = (ap + ac / 2) / ac;
  return static_cast<int>(negative ? -q : q);
}

// Takes the preferred main and cross sizes. A spacer set across the axis has a zero main size,
// fails this test and is handled like an ordinary child.
bool is_spacer_extent(const ZORWFormObject* child, int pm, int pc) {
  return pm != 0 && pc == 0 && zorw_is_kind_of(child, "ZORWSpacer");
}

// The main and cross triples (position, preferred size, size) of a child.
struct axis_view {
  // These point into the widget itself, so writing through the view changes the widget's own
  // fields.
  int32_t *pos, *preferred, *size;
};
axis_view main_axis(ZORWFormObject* w, bool horizontal) {
  return horizontal ? axis_view{&w->x, &w->preferredWidth, &w->width}
                    : axis_view{&w->y, &w->preferredHeight, &w->height};
}
axis_view cross_axis(ZORWFormObject* w, bool horizontal) { return main_axis(w, !horizontal); }

}  // namespace

void ZORWMarginalFormLeaf::applyGeometry() {
  // The preferred height includes the margins, so d is the height left over around the window.
  // With height 30, preferred height 20 and margins of 2, the window is 16 high, d is 14 and 7
  // goes above it.
  const int d = height - preferredHeight + topMargin + bottomMargin;
  moveWindow(x + leftMargin, y + (d >> 1), width - rightMargin - leftMargin,
             preferredHeight - topMargin - bottomMargin);
}

ZORWSpacer::ZORWSpacer(const char* name, ZORWManager* parent, bool vertical, int size) : ZORWFormLeaf(name, parent) {
  const ZORTextMetrics& m = toolkit_metrics();
  // Sizes are meant for an 800 by 600 screen and only ever shrink: a size of 10 becomes 8 on a
  // screen 640 wide, but stays 10 on a larger one.
  const double f = vertical ? m.screenHeight() / 600.0 : m.screenWidth() / 800.0;
  const int scaled = f >= 1 ? size : static_cast<int>(size * f);
  // Only the extent along the spacer's direction is set. The row and column code relies on a zero
  // cross size to recognise it.
  if (vertical) height = scaled;
  else width = scaled;
}

ZORWSingleChildManager::~ZORWSingleChildManager() { delete child_; }

std::vector<ZORWidgetObject*> ZORWSingleChildManager::getChildren() const {
  if (!child_) return {};
  return {child_};
}

void ZORWSingleChildManager::computePreferredSize(int recursive) {
  // An absent or unmanaged child takes no room, so the wrapper asks for none.
  if (!childManaged()) {
    preferredWidth = preferredHeight = 0;
    return;
  }
  // With recursive zero, the child's stored preferred size is used as it stands.
  if (recursive) child_->computePreferredSize(1);
  preferredWidth = child_->preferredWidth;
  preferredHeight = child_->preferredHeight;
}

void ZORWSingleChildManager::setSize(int w, int h, int no_apply) {
  ZORWFormObject::setSize(w, h, no_apply);
  if (!childManaged()) return;
  beginDeferral(10);
  child_->setSize(w, h, no_apply);
  endDeferral();
}

// The children are deleted before the container's window, because the base class destructor runs
// after this one.
ZORWRowColumn::~ZORWRowColumn() {
  for (ZORWFormObject* c : children_) delete c;
}

std::vector<ZORWidgetObject*> ZORWRowColumn::getChildren() const {
  return std::vector<ZORWidgetObject*>(children_.begin(), children_.end());
}

// Sums the children along the main axis and takes the largest across it, then adds the extras to
// both. An unmanaged container asks for the extras alone.
void ZORWRowColumn::computeExtent(int extra_main, int extra_cross, int recursive) {
  const bool h = horizontal();
  uint32_t main_sum = 0, cross_max = 0, spacer_max = 0;
  if (managed) {
    for (ZORWFormObject* c : children_) {
      if (!c->managed) continue;
      // A child whose recomputeChildren is clear keeps its stored preferred size even in a
      // recursive pass.
      if (recursive && c->recomputeChildren) c->computePreferredSize(1);
      const uint32_t pm = *main_axis(c, h).preferred, pc = *cross_axis(c, h).preferred;
      if (is_spacer_extent(c, pm, pc)) {
        if (pm > spacer_max) spacer_max = pm;
        continue;
      }
      main_sum += pm;
      if (pc > cross_max) cross_max = pc;
    }
  }
  // A spacer sets a minimum length instead of adding to the sum. Children of 40 and 50 with a
  // spacer of 100 give 100; with a spacer of 60 they give 90.
  if (spacer_max != 0 && spacer_max > main_sum) main_sum = spacer_max;
  *main_axis(this, h).preferred = static_cast<int32_t>(main_sum + extra_main);
  *cross_axis(this, h).preferred = static_cast<int32_t>(cross_max + extra_cross);
}

// Places the managed children one after another from position 0, each given the full cross size. A
// zero main size returns before anything is stored, which also keeps it from being a divisor
// below.
void ZORWRowColumn::layoutChildren(int main_size, int cross_size, int no_apply) {
  if (main_size == 0) return;
  const bool h = horizontal();
  // endDeferral must run only if a deferral was begun here, so the result is kept until the end.
  const bool deferred = mapped && beginDeferral(static_cast<int>(commandBindings().size()));
  // Measured against the preferred size from the last computePreferredSize, so it is negative when
  // the container gets less than it asked for.
  const int slack = main_size - *main_axis(this, h).preferred;
  *main_axis(this, h).size = main_size;
  *cross_axis(this, h).size = cross_size;

  bool any_portion = false;
  int remaining = 100;
  for (ZORWFormObject* c : children_) any_portion |= c->managed && c->portion != 0;
  // One portion anywhere switches the layout to percentages. In a main size of 400, a portion of
  // 25 and a fixed child of 100, also 25 percent, leave 50 percent, so a resizable child without a
  // portion gets 200.
  if (any_portion) {
    for (ZORWFormObject* c : children_) {
      if (!c->managed) continue;
      if (c->portion) remaining -= c->portion;
      else if (!c->resizable) remaining -= mul_div(*main_axis(c, h).preferred, 100, main_size);
    }
  }

  int position = 0;
  for (ZORWFormObject* c : children_) {
    if (!c->managed) continue;
    const axis_view m = main_axis(c, h), x = cross_axis(c, h);
    *m.pos = position;
    *x.pos = 0;
    // A spacer gets a position but no size and does not advance the next child; its length has
    // already counted in the container's preferred size.
    if (is_spacer_extent(c, *m.preferred, *x.preferred)) {
      c->setSize(0, 0, 1);
      continue;
    }
    int size;
    if (c->resizable) {
      size = any_portion ? mul_div(remaining, main_size, 100) : *m.preferred + slack;
    } else {
      size = c->portion ? mul_div(c->portion, main_size, 100) : *m.preferred;
      // A fixed child is cut to the room left: at position 150 of 200, a child of 100 gets 50.
      if (position + size > main_size) size = main_size - position;
    }
    *m.size = size;
    *x.size = cross_size;
    // The views have just written width and height, so this passes the new size on and lets a
    // nested manager lay out its own children.
    c->setSize(c->width, c->height, no_apply);
    position += size;
  }
  if (deferred) endDeferral();
}

void ZORWRow::computePreferredSize(int recursive) {
  const int hm = leftMargin + rightMargin, vm = topMargin + bottomMargin;
  // The main extra comes first, which for a row is the horizontal margins. With margins of 4 and 4
  // and children totalling 100, the width ends at 100 + 8 + 8 = 116.
  computeExtent(hm, vm, recursive);
  // The margins count twice, as they always have in these forms.
  preferredWidth += hm;
  preferredHeight += vm;
}

void ZORWRow::setSize(int w, int h, int no_apply) {
  layoutChildren(w, h, no_apply);
  // layoutChildren stores nothing for a zero width, so the size is set here as well, before
  // applyGeometry.
  width = w;
  height = h;
  if (!no_apply) applyGeometry();
}

void ZORWColumn::computePreferredSize(int recursive) {
  const int hm = leftMargin + rightMargin, vm = topMargin + bottomMargin;
  // The main axis is vertical here, so the margin sums swap places compared with a row.
  computeExtent(vm, hm, recursive);
  preferredWidth += hm;
  preferredHeight += vm;
}

void ZORWColumn::setSize(int w, int h, int no_apply) {
  layoutChildren(h, w, no_apply);
  width = w;
  height = h;
  if (!no_apply) applyGeometry();
}

void ZORWToggleBox::setSize(int w, int h, int no_apply) {
  ZORWFormObject::setSize(w, h, no_apply);
  // The main size comes first, so width and height trade places with the orientation.
  if (horizontal()) layoutChildren(w, h, no_apply);
  else layoutChildren(h, w, no_apply);
}

ZORWMatrix::ZORWMatrix(const char* name, ZORWManager* parent, int rows, int columns)
    : ZORWContainer(name, parent),
      rows_(rows > 0 ? rows : 0),
      columns_(columns > 0 ? columns : 0),
      cells_(static_cast<size_t>(rows_) * columns_, nullptr) {}

ZORWMatrix::~ZORWMatrix() {
  // Slots past added_ are null and hold no child.
  for (int i = 0; i < added_; ++i) delete cells_[i];
}

void ZORWMatrix::addChild(ZORWFormObject* child) {
  if (columns_ == 0) {
    // A matrix without columns has no cell to give: keep the child so that
    // it is still freed with the matrix.
    cells_.push_back(child);
    ++added_;
    return;
  }
  // When every slot is taken a whole row is added: the seventh child of a 2 by 3 matrix makes it 3
  // by 3, with two slots still empty.
  if (added_ == static_cast<int>(cells_.size())) {
    ++rows_;
    cells_.resize(static_cast<size_t>(rows_) * columns_, nullptr);
  }
  cells_[added_++] = child;
}

std::vector<ZORWidgetObject*> ZORWMatrix::getChildren() const {
  return std::vector<ZORWidgetObject*>(cells_.begin(), cells_.begin() + added_);
}

ZORWFormObject* ZORWMatrix::cell(int row, int column) const {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
  // Cells are numbered row by row, so row 1, column 2 of three columns is index 5.
  const int i = row * columns_ + column;
  return i < added_ ? cells_[i] : nullptr;
}

void ZORWMatrix::computePreferredSize(int recursive) {
  if (!managed) {
    preferredWidth = preferredHeight = 0;
    return;
  }
  uint32_t widest = 0, tallest = 0;
  for (int i = 0; i < added_; ++i) {
    ZORWFormObject* c = cells_[i];
    if (!c) continue;
    if (recursive) c->computePreferredSize(1);
    if (static_cast<uint32_t>(c->preferredWidth) > widest) widest = c->preferredWidth;
    if (static_cast<uint32_t>(c->preferredHeight) > tallest) tallest = c->preferredHeight;
  }
  // Each cell must hold the largest child, so a 2 by 3 matrix whose largest extents are 40 and 20
  // asks for 120 by 40.
  preferredWidth = static_cast<int32_t>(columns_ * widest);
  preferredHeight = static_cast<int32_t>(rows_ * tallest);
}

void ZORWMatrix::setSize(int w, int h, int no_apply) {
  // The division rounds down and the remainder stays unused at the far edge: a width of 100 over
  // three columns gives 33 each.
  const uint32_t cw = columns_ ? static_cast<uint32_t>(w) / columns_ : 0;
  const uint32_t ch = rows_ ? static_cast<uint32_t>(h) / rows_ : 0;
  ZORWFormObject::setSize(w, h, no_apply);
  beginDeferral(rows_ * columns_);
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      ZORWFormObject* child = cell(r, c);
      // Cells fill in order, so the first empty one ends the row.
      if (!child) break;
      // The position goes in before the size, so it is already current if the child's setSize
      // applies its geometry.
      child->setPosition(static_cast<int>(c * cw), static_cast<int>(r * ch), 1);
      child->setSize(static_cast<int>(cw), static_cast<int>(ch), no_apply);
    }
  }
  endDeferral();
}

ZORWMultiPanel::~ZORWMultiPanel() {
  for (ZORWFormObject* p : panels_) delete p;
}

void ZORWMultiPanel::addChild(ZORWFormObject* child) {
  panels_.push_back(child);
  // Adding a panel does not select it; until selectPanel has chosen one, new panels are marked
  // unmapped.
  if (!current_) child->mapped = 0;
}

std::vector<ZORWidgetObject*> ZORWMultiPanel::getChildren() const {
  return std::vector<ZORWidgetObject*>(panels_.begin(), panels_.end());
}

void ZORWMultiPanel::computePreferredSize(int recursive) {
  // With sizeAllSame the largest panel decides, so switching panels does not change the size.
  // Otherwise only the current panel counts.
  if (sizeAllSame) {
    uint32_t widest = 0, tallest = 0;
    for (ZORWFormObject* p : panels_) {
      if (recursive) p->computePreferredSize(1);
      if (static_cast<uint32_t>(p->preferredWidth) > widest) widest = p->preferredWidth;
      if (static_cast<uint32_t>(p->preferredHeight) > tallest) tallest = p->preferredHeight;
    }
    preferredWidth = static_cast<int32_t>(widest);
    preferredHeight = static_cast<int32_t>(tallest);
    return;
  }
  if (!current_) {
    preferredWidth = preferredHeight = 0;
    return;
  }
  if (recursive) current_->computePreferredSize(1);
  preferredWidth = current_->preferredWidth;
  preferredHeight = current_->preferredHeight;
}

void ZORWMultiPanel::setSize(int w, int h, int no_apply) {
  ZORWFormObject::setSize(w, h, no_apply);
  if (sizeAllSame) {
    // Hidden panels get the size too, but with no_apply set, so they are ready when selected.
    for (ZORWFormObject* p : panels_) p->setSize(w, h, p == current_ ? no_apply : 1);
  } else if (current_) {
    current_->setSize(w, h, no_apply);
  }
}

void ZORWMultiPanel::selectPanel(ZORWFormObject* panel) {
  bool known = false;
  for (ZORWFormObject* p : panels_) known |= p == panel;
  // A pointer that was never added is ignored, as is selecting the current panel again.
  if (!known || panel == current_) return;
  ZORWFormObject* before = current_;
  current_ = panel;
  beginDeferral(10);
  for (ZORWFormObject* p : panels_)
    if (p != panel && p->getWindow()) p->setMapped(0);
  panel->setMapped(1);
  endDeferral();
  // If a panel was already showing and all share one size, the space still fits and a relayout is
  // enough. Otherwise the preferred size may have changed and the parent is asked for new
  // geometry.
  if (before && sizeAllSame) {
    relayout(1);
  } else {
    computePreferredSize(1);
    if (parent_) parent_->geometryRequest(0);
  }
}

ZORWCenterChild::ZORWCenterChild(ZORWManager* parent, const char* style_name) : ZORWSingleChildManager("center", parent) {
  background = style_name && std::string(style_name) == "subtitle" ? ZORW_BUTTON_HIGHLIGHT : ZORW_BUTTON_FACE;
  foreground = ZORW_BUTTON_TEXT;
}

void ZORWCenterChild::setSize(int w, int h, int no_apply) {
  ZORWFormObject::setSize(w, h, no_apply);
  if (!child_) return;
  const int pw = child_->preferredWidth, ph = child_->preferredHeight;
  // The child keeps its preferred size, cut to the space, and is centred: 80 in 200 starts at 60,
  // while 80 in 50 becomes 50 and starts at 0.
  const int cw = pw > w ? w : pw, cx = pw > w ? 0 : static_cast<int>(static_cast<uint32_t>(w - pw) >> 1);
  const int ch = ph > h ? h : ph, cy = ph > h ? 0 : static_cast<int>(static_cast<uint32_t>(h - ph) >> 1);
  child_->setPosition(cx, cy, 1);
  child_->setSize(cw, ch, no_apply);
}

ZORWFrame::ZORWFrame(ZORWManager* parent, const char* name) : ZORWSingleChildManager(name ? name : "Frame2", parent) {}

// A label needs a full text line at the top; without one the top inset equals the 3 used on the
// other sides.
int ZORWFrame::topInset() const { return getLabel() ? toolkit_metrics().lineHeight() : 3; }

void ZORWFrame::computePreferredSize(int recursive) {
  const int t = topInset();
  if (!childManaged()) {
    preferredWidth = 6;
    preferredHeight = t + 3;
    return;
  }
  if (recursive) child_->computePreferredSize(1);
  preferredWidth = child_->preferredWidth + 6;
  preferredHeight = child_->preferredHeight + t + 3;
}

void ZORWFrame::setSize(int w, int h, int no_apply) {
  ZORWFormObject::setSize(w, h, no_apply);
  if (!childManaged()) return;
  const int t = topInset();
  child_->setPosition(3, t, 1);
  // Exactly undoes the additions in computePreferredSize. With a top inset of 16, a child of 100
  // by 50 asks for 106 by 69 and gets 100 by 50 back.
  child_->setSize(w - 6, h - t - 3, no_apply);
}

ZORWScrollArea::ZORWScrollArea(ZORWManager* parent, int max_width, int max_height)
    : ZORWSingleChildManager("scroll", parent) {
  const ZORTextMetrics& m = toolkit_metrics();
  // A maximum of -100 on a screen 1024 wide gives 924, and 0 gives the full width.
  max_width_ = max_width > 0 ? max_width : m.screenWidth() + max_width;
  max_height_ = max_height > 0 ? max_height : m.screenHeight() + max_height;
}

void ZORWScrollArea::computePreferredSize(int recursive) {
  ZORWSingleChildManager::computePreferredSize(recursive);
  const ZORTextMetrics& m = toolkit_metrics();
  const uint32_t pw = preferredWidth, ph = preferredHeight;
  // Tall content needs the vertical bar, which costs width, and the reverse. Both tests use the
  // child's size before any bar is added, and content exactly at the maximum already counts.
  const bool vertical_bar = ph >= static_cast<uint32_t>(max_height_);
  const bool horizontal_bar = pw >= static_cast<uint32_t>(max_width_);
  if (vertical_bar) preferredWidth += m.scrollBarWidth();
  if (horizontal_bar) preferredHeight += m.scrollBarHeight();
  if (vertical_bar || horizontal_bar) {
    preferredWidth += m.windowEdge();
    preferredHeight += m.windowEdge();
  }
  preferredWidth = std::min(preferredWidth, max_width_);
  preferredHeight = std::min(preferredHeight, max_height_);
}

void ZORWScrollArea::setSize(int w, int h, int no_apply) {
  ZORWFormObject::setSize(w, h, no_apply);
  if (!childManaged()) return;
  beginDeferral(10);
  // The child is laid out without being given w and h, so it can stay larger than the visible
  // area. The ranges must be read afterwards to match its new size.
  child_->relayout(1);
  endDeferral();
  range_width_ = child_->width;
  range_height_ = child_->height;
}
