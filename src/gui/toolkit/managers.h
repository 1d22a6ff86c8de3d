// The geometry managers: leaves, rows and columns that stack their children
// along one axis, matrices of equal cells, switched panels and the
// single-child wrappers.  Each computes its preferred size bottom-up
// (computePreferredSize) and hands sizes and positions down (setSize).
#pragma once

#include <vector>

#include "gui/toolkit/widget.h"

// A widget without children.
class ZORWFormLeaf : public ZORWFormObject {
 public:
  ZORWFormLeaf(const char* name, ZORWManager* parent) : ZORWFormObject(name, parent) {}
  const char* className() const override { return "ZORWFormLeaf"; }
  void computePreferredSize(int) override {}
};

// A leaf kept at its preferred height, centred vertically in its cell.
class ZORWMarginalFormLeaf : public ZORWFormLeaf {
 public:
  ZORWMarginalFormLeaf(const char* name, ZORWManager* parent) : ZORWFormLeaf(name, parent) {}
  const char* className() const override { return "ZORWMarginalFormLeaf"; }
  void applyGeometry() override;
};

// Empty space: its size scales with the screen.
class ZORWSpacer : public ZORWFormLeaf {
 public:
  ZORWSpacer(const char* name, ZORWManager* parent, bool vertical, int size);
  const char* className() const override { return "ZORWSpacer"; }
  void computePreferredSize(int) override {
    preferredWidth = width;
    preferredHeight = height;
  }
};

class ZORWSingleChildManager : public ZORWManager {
 public:
  ZORWSingleChildManager(const char* name, ZORWManager* parent) : ZORWManager(name, parent) {}
  ~ZORWSingleChildManager() override;
  const char* className() const override { return "ZORWSingleChildManager"; }
  // Replaces the child; the old one is not deleted.
  void addChild(ZORWFormObject* child) override { child_ = child; }
  std::vector<ZORWidgetObject*> getChildren() const override;
  void computePreferredSize(int recursive) override;
  void setSize(int w, int h, int no_apply) override;
  ZORWFormObject* child() const { return child_; }

 protected:
  bool childManaged() const { return child_ && child_->managed; }
  ZORWFormObject* child_ = nullptr;
};

// A manager with a window of its own (when the window layer gives one).
class ZORWContainer : public ZORWManager {
 public:
  ZORWContainer(const char* name, ZORWManager* parent) : ZORWManager(name, parent) {}
  const char* className() const override { return "ZORWContainer"; }
  ZORWindow* getWindow() const override { return window_; }
  // The native layer hands the container its window; the container owns it.
  void setWindow(ZORWindow* window) { window_ = window; }
  ~ZORWContainer() override { delete window_; }

 private:
  ZORWindow* window_ = nullptr;
};

// Rows, columns and toggle boxes: one layout along a main axis.
class ZORWRowColumn : public ZORWContainer {
 public:
  ZORWRowColumn(const char* name, ZORWManager* parent) : ZORWContainer(name, parent) {}
  ~ZORWRowColumn() override;
  const char* className() const override { return "ZORWRowColumn"; }
  void addChild(ZORWFormObject* child) override { children_.push_back(child); }
  std::vector<ZORWidgetObject*> getChildren() const override;
  // Lays the children out for a main and cross size, storing them as the
  // container's own.
  void layoutChildren(int main_size, int cross_size, int no_apply);
  virtual bool horizontal() const = 0;

 protected:
  void computeExtent(int extra_main, int extra_cross, int recursive);
  std::vector<ZORWFormObject*> children_;
};

class ZORWRow : public ZORWRowColumn {
 public:
  ZORWRow(const char* name, ZORWManager* parent) : ZORWRowColumn(name, parent) {}
  const char* className() const override { return "ZORWRow"; }
  bool horizontal() const override { return true; }
  void computePreferredSize(int recursive) override;
  void setSize(int w, int h, int no_apply) override;
};

// The row of the application's state buttons.
class ZORWControl : public ZORWRow {
 public:
  ZORWControl(const char* name, ZORWManager* parent) : ZORWRow(name, parent) {}
  const char* className() const override { return "ZORWControl"; }
};

class ZORWColumn : public ZORWRowColumn {
 public:
  ZORWColumn(const char* name, ZORWManager* parent) : ZORWRowColumn(name, parent) {}
  const char* className() const override { return "ZORWColumn"; }
  bool horizontal() const override { return false; }
  void computePreferredSize(int recursive) override;
  void setSize(int w, int h, int no_apply) override;
};

// The box of radio and check items: horizontal for orientation 2.
class ZORWToggleBox : public ZORWRowColumn {
 public:
  ZORWToggleBox(const char* name, ZORWManager* parent, int orientation)
      : ZORWRowColumn(name, parent), orientation(orientation) {}
  const char* className() const override { return "ZORWToggleBox"; }
  bool horizontal() const override { return orientation == 2; }
  void computePreferredSize(int recursive) override { computeExtent(0, 0, recursive); }
  void setSize(int w, int h, int no_apply) override;
  const int orientation;
};

// A grid of equal cells, filled row by row; it grows a row at a time.
class ZORWMatrix : public ZORWContainer {
 public:
  ZORWMatrix(const char* name, ZORWManager* parent, int rows, int columns);
  ~ZORWMatrix() override;
  const char* className() const override { return "ZORWMatrix"; }
  void addChild(ZORWFormObject* child) override;
  std::vector<ZORWidgetObject*> getChildren() const override;
  void computePreferredSize(int recursive) override;
  void setSize(int w, int h, int no_apply) override;
  // None outside the rows, the columns or the children added.
  ZORWFormObject* cell(int row, int column) const;
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  int rows_, columns_;
  int added_ = 0;
  std::vector<ZORWFormObject*> cells_;
};

// Panels of which one shows at a time.
class ZORWMultiPanel : public ZORWContainer {
 public:
  ZORWMultiPanel(const char* name, ZORWManager* parent) : ZORWContainer(name, parent) {}
  ~ZORWMultiPanel() override;
  const char* className() const override { return "ZORWMultiPanel"; }
  void addChild(ZORWFormObject* child) override;
  std::vector<ZORWidgetObject*> getChildren() const override;
  void computePreferredSize(int recursive) override;
  void setSize(int w, int h, int no_apply) override;
  void selectPanel(ZORWFormObject* panel);
  ZORWFormObject* currentPanel() const { return current_; }
  int sizeAllSame = 0;

 private:
  std::vector<ZORWFormObject*> panels_;
  ZORWFormObject* current_ = nullptr;
};

class ZORWCenterChild : public ZORWSingleChildManager {
 public:
  ZORWCenterChild(ZORWManager* parent, const char* style_name);
  const char* className() const override { return "ZORWCenterChild"; }
  void setSize(int w, int h, int no_apply) override;
};

// A titled border around one child.
class ZORWFrame : public ZORWSingleChildManager {
 public:
  ZORWFrame(ZORWManager* parent, const char* name = nullptr);
  const char* className() const override { return "ZORWFrame"; }
  void computePreferredSize(int recursive) override;
  void setSize(int w, int h, int no_apply) override;

 private:
  int topInset() const;
};

// A scrolled window around one child: as large as the child up to its
// maxima, with a scroll bar along each side the child overflows.
class ZORWScrollArea : public ZORWSingleChildManager {
 public:
  // A maximum of 0 or less counts from the size of the screen.
  ZORWScrollArea(ZORWManager* parent, int max_width, int max_height);
  const char* className() const override { return "ZORWScrollArea"; }
  void computePreferredSize(int recursive) override;
  void setSize(int w, int h, int no_apply) override;
  int maxWidth() const { return max_width_; }
  int maxHeight() const { return max_height_; }
  // The extent the scroll bars range over: the child's size.
  int rangeWidth() const { return range_width_; }
  int rangeHeight() const { return range_height_; }

 private:
  int max_width_, max_height_;
  int range_width_ = 0, range_height_ = 0;
};
