#include "gui/toolkit/tool_bar.h"

#include <algorithm>

ZORWToolButton::ZORWToolButton(const char* name, ZORWManager* parent, const gui_pixmap* bitmap)
    : ZORWToolItem(name, parent), bitmap_(bitmap) {
  if (bitmap_) {
    imageWidth = bitmap_->width();
    imageHeight = bitmap_->height();
    monochrome = bitmap_->colour ? 0 : 1;
  }
}

void ZORWToolButton::setChecked(int flag) {
  if (bar) bar->setButtonState(this, flag ? 1 : 0);
  else checkState = flag ? 1 : 0;
}

int ZORWToolButton::handleCommand(uint32_t command, void*) {
  if ((command >> 16) != 0) return 0;
  if (runCallbacks(ZORW_ACTIVATED)) return 1;
  return runCallbacks(ZORW_ACTION_PRESSED) ? 1 : 0;
}

ZORWToolBar::ZORWToolBar(const char* name, const char* caption, ZORWManager* parent)
    : ZORWManager(name, parent), caption_(caption ? caption : "") {}

ZORWToolBar::~ZORWToolBar() {
  for (ZORWFormObject* c : children_) delete c;
}

std::vector<ZORWidgetObject*> ZORWToolBar::getChildren() const { return {children_.begin(), children_.end()}; }

void ZORWToolBar::geometryRequest(int) {
  if (strip_) buildButtons();
}

void ZORWToolBar::registerToolItem(ZORWToolItem* item) {
  // Command ids are 16 bits wide and the low ones belong to the menus.
  toolIdCounter_ = toolIdCounter_ >= 57342 ? 100 : toolIdCounter_ + 1;
  item->commandId = toolIdCounter_;
  item->bar = this;
  items_[static_cast<uint16_t>(toolIdCounter_)] = item;
  if (item->image() && (imageHeight_ < 0 || imageWidth_ < 0)) {
    imageHeight_ = item->imageHeight;
    imageWidth_ = item->imageWidth;
  }
}

ZORWToolItem* ZORWToolBar::itemById(int32_t id) const {
  auto it = items_.find(static_cast<uint16_t>(id));
  return it == items_.end() ? nullptr : it->second;
}

uint16_t ZORWToolBar::shownCheck(int32_t id) const {
  auto it = shown_.find(id);
  return it == shown_.end() ? 0 : it->second;
}

int ZORWToolBar::setButtonState(ZORWToolButton* button, uint16_t state) {
  button->checkState = state;
  if (std::find(buttonIds_.begin(), buttonIds_.end(), button->commandId) != buttonIds_.end()) {
    shown_[button->commandId] = state;
    return 1;
  }
  if (std::find(pending_.begin(), pending_.end(), button) == pending_.end()) pending_.push_back(button);
  return 0;
}

void ZORWToolBar::collect(const ZORWidgetObject* widget) {
  for (ZORWidgetObject* child : widget->getChildren()) {
    if (!child->managed || !child->mapped) continue;
    if (auto* item = dynamic_cast<ZORWToolItem*>(child)) collected_.push_back(item);
    else if (child->asManager()) collect(child);
  }
}

void ZORWToolBar::buildButtons() {
  collected_.clear();
  collect(this);
  if (collected_.empty()) return;
  const int w = std::max(imageWidth_, 0), h = std::max(imageHeight_, 0);
  auto strip = std::make_unique<gui_bitmap>();
  strip->width = w * static_cast<int>(collected_.size());
  strip->height = h;
  // Where a picture is transparent the button face shows through.
  strip->pixels.assign(static_cast<size_t>(strip->width) * h, 0u);
  std::vector<int32_t> ids;
  int at = 0;
  for (ZORWToolItem* item : collected_) {
    const gui_pixmap* picture = item->image();
    ids.push_back(picture ? item->commandId : 0);
    if (!picture || !picture->picture) continue;
    const gui_bitmap& b = *picture->picture;
    for (int y = 0; y < std::min(b.height, h); ++y)
      for (int x = 0; x < std::min(b.width, w); ++x) {
        uint32_t p = b.pixels[static_cast<size_t>(y) * b.width + x];
        if (item->monochrome && (p >> 24)) p = 0xff000000u;
        strip->pixels[static_cast<size_t>(y) * strip->width + at + x] = p;
      }
    at += b.width;
  }
  strip_ = std::move(strip);
  buttonIds_ = std::move(ids);
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (std::find(buttonIds_.begin(), buttonIds_.end(), (*it)->commandId) == buttonIds_.end()) {
      ++it;
      continue;
    }
    shown_[(*it)->commandId] = (*it)->checkState;
    it = pending_.erase(it);
  }
}
