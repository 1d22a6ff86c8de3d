// The tool bar of the main window: a row of picture buttons and separator
// gaps read from a "toolbar" element.  The bar gives every tool its own
// command id, builds one image strip of all the tool pictures, and keeps a
// check state that arrives before the buttons exist until they are built.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/bitmaps.h"
#include "gui/toolkit/widget.h"

// A tool without a picture: the bar shows it as a gap.
class ZORWToolItem : public ZORWFormObject {
 public:
  ZORWToolItem(const char* name, ZORWManager* parent) : ZORWFormObject(name, parent) {}
  const char* className() const override { return "ZORWToolItem"; }
  void computePreferredSize(int) override { preferredWidth = preferredHeight = 0; }
  virtual const gui_pixmap* image() const { return nullptr; }

  int32_t monochrome = 0;
  int32_t imageHeight = 0, imageWidth = 0;
  int32_t commandId = 0;
  // The bar that gave the command id.
  class ZORWToolBar* bar = nullptr;
};

class ZORWToolButton : public ZORWToolItem {
 public:
  // The picture belongs to the named-picture cache.
  ZORWToolButton(const char* name, ZORWManager* parent, const gui_pixmap* bitmap);
  const char* className() const override { return "ZORWToolButton"; }
  const gui_pixmap* image() const override { return bitmap_; }
  // A tool of a radio group shows pressed while it is the chosen one.
  void setChecked(int flag) override;
  // A press of the tool (notification 0) acts as a push button's click.
  int handleCommand(uint32_t command, void* argument) override;

  uint16_t checkState = 0;

 private:
  const gui_pixmap* bitmap_;
};

class ZORWToolBar : public ZORWManager {
 public:
  ZORWToolBar(const char* name, const char* caption, ZORWManager* parent);
  ~ZORWToolBar() override;
  const char* className() const override { return "ZORWToolBar"; }
  int isShell() const override { return 1; }
  void computePreferredSize(int) override { preferredWidth = preferredHeight = 0; }
  void addChild(ZORWFormObject* child) override { children_.push_back(child); }
  std::vector<ZORWidgetObject*> getChildren() const override;
  int* controlIdCounter() override { return &toolIdCounter_; }
  void geometryRequest(int force) override;
  // The main frame's tool bar takes this bar as the one it shows, with its
  // caption, and the buttons are built.
  void realize() override;

  // Gives the item the next command id, and the bar its image size when
  // the item is the first with a picture.
  void registerToolItem(ZORWToolItem* item);
  ZORWToolItem* itemById(int32_t id) const;
  // The button's check state is stored; it shows at once when the bar has
  // the button (1), else when the buttons are next built (0).
  int setButtonState(ZORWToolButton* button, uint16_t state);
  // Collects the managed and mapped tool items and makes the strip and the
  // button list from them; nothing changes when there is none.
  void buildButtons();

  const std::string& caption() const { return caption_; }
  void setCaption(const char* text) { caption_ = text ? text : ""; }
  // The button list: each tool's command id, 0 for a gap.
  const std::vector<int32_t>& buttonIds() const { return buttonIds_; }
  // The check state each shown button was last given.
  uint16_t shownCheck(int32_t id) const;
  const gui_bitmap* strip() const { return strip_.get(); }
  int imageWidth() const { return imageWidth_; }
  int imageHeight() const { return imageHeight_; }
  size_t pendingChecks() const { return pending_.size(); }

  // Where the bar asks to be: side bits 0-1 (left, top, right, bottom),
  // 4 horizontal, 8 vertical, 16 docked.
  int32_t placement = 0;

  // The side the bar is docked on, as the frame's dock bars name it:
  // 0x1000 left, 0x2000 top, 0x4000 right, 0x8000 bottom.
  enum : int32_t { ALIGN_LEFT = 0x1000, ALIGN_TOP = 0x2000, ALIGN_RIGHT = 0x4000, ALIGN_BOTTOM = 0x8000 };
  int32_t alignment = ALIGN_TOP;
  // A floating bar stands as a row.
  bool vertical() const { return !floating && (alignment == ALIGN_LEFT || alignment == ALIGN_RIGHT); }
  // Where the bar was last floated (-1 when it never was), and whether it
  // floats now.
  int32_t floatX = -1, floatY = -1;
  bool floating = false;
  // The profile section of the bar's name: whether it floats, where it
  // floated and the side it docks on.
  void saveState() const;
  // Docks the bar where the profile saved it (the top when nothing is
  // saved), or floats it when it was saved floating.
  void restoreState();
  // Called when a shown button's check state or the button list changes,
  // so that whatever shows the bar paints it again.
  std::function<void()> changed;

 private:
  void collect(const ZORWidgetObject* widget);
  int32_t toolIdCounter_ = 38364;
  std::unique_ptr<gui_bitmap> strip_;
  std::vector<int32_t> buttonIds_;
  std::vector<ZORWFormObject*> children_;
  std::map<uint16_t, ZORWToolItem*> items_;
  std::vector<ZORWToolItem*> collected_;
  std::vector<ZORWToolButton*> pending_;
  std::map<int32_t, uint16_t> shown_;
  std::string caption_;
  int32_t imageHeight_ = -1, imageWidth_ = -1;
};
