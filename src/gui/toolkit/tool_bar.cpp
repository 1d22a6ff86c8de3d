/*
 * Turns a tree of tool widgets into one image strip and a list of command ids, and keeps the
 * buttons' check states and the bar's docking place. Items have to be registered before a build,
 * since registration supplies the ids and the picture size that the build reads. Realizing the bar
 * builds the strip, and later geometry requests build it again. A check state for a button not yet
 * in the list waits in a pending queue, which a build empties as far as its new list allows.
 */
#include "gui/toolkit/tool_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/toolkit/main_frame.h"
#include "gui/toolkit/toolkit_start.h"
#include "platform/profile.h"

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

// The upper 16 bits carry the notification, and any but 0 is refused. The ZORW_ACTION_PRESSED
// callbacks are tried only when running the ZORW_ACTIVATED ones returned 0.
int ZORWToolButton::handleCommand(uint32_t command, void*) {
  if ((command >> 16) != 0) return 0;
  if (runCallbacks(ZORW_ACTIVATED)) return 1;
  return runCallbacks(ZORW_ACTION_PRESSED) ? 1 : 0;
}

ZORWToolBar::ZORWToolBar(const char* name, const char* caption, ZORWManager* parent)
    : ZORWManager(name, parent), caption_(caption ? caption : "") {}

ZORWToolBar::~ZORWToolBar() {
  // The bar owns its direct children; items_, collected_ and pending_ hold plain pointers to tools
  // and free nothing.
  for (ZORWFormObject* c : children_) delete c;
}

std::vector<ZORWidgetObject*> ZORWToolBar::getChildren() const { return {children_.begin(), children_.end()}; }

void ZORWToolBar::geometryRequest(int) {
  if (strip_) buildButtons();
}

void ZORWToolBar::realize() {
  if (ZORWMainFrame* frame = get_main_frame()) frame->hostToolBar(this);
  buildButtons();
}

void ZORWToolBar::registerToolItem(ZORWToolItem* item) {
  // Command ids are 16 bits wide and the low ones belong to the menus.
  toolIdCounter_ = toolIdCounter_ >= 57342 ? 100 : toolIdCounter_ + 1;
  item->commandId = toolIdCounter_;
  item->bar = this;
  items_[static_cast<uint16_t>(toolIdCounter_)] = item;
  // A size of -1 means none is set yet, so the first item with a picture fixes the cell size for
  // the whole bar.
  if (item->image() && (imageHeight_ < 0 || imageWidth_ < 0)) {
    imageHeight_ = item->imageHeight;
    imageWidth_ = item->imageWidth;
  }
}

ZORWToolItem* ZORWToolBar::itemById(int32_t id) const {
  // Only the low 16 bits count, so an id that was sign-extended on its way here is still found:
  // -27171 looks up 38365.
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
    if (changed) changed();
    return 1;
  }
  // The queue holds the button, not the state, so one entry is enough: setting 1 and then 0 before
  // a build shows 0.
  if (std::find(pending_.begin(), pending_.end(), button) == pending_.end()) pending_.push_back(button);
  return 0;
}

void ZORWToolBar::collect(const ZORWidgetObject* widget) {
  for (ZORWidgetObject* child : widget->getChildren()) {
    // Skipping an unmanaged or unmapped manager leaves out all the tools beneath it too.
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
  // Gaps count towards the width but copy no pixels: three pictures 16 wide and one gap give 64,
  // the last 16 staying transparent.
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
    // A picture larger than the cell is clipped, and a smaller one sits at its top left.
    for (int y = 0; y < std::min(b.height, h); ++y)
      for (int x = 0; x < std::min(b.width, w); ++x) {
        uint32_t p = b.pixels[static_cast<size_t>(y) * b.width + x];
        // A picture of one bit a pixel: its dark pixels are drawn black,
        // the rest is the button face.
        if (item->monochrome && (p >> 24)) {
          // The weights add up to 1000, so grey stays within 0 to 255. Pure red gives 76 and turns
          // black, pure green gives 149 and turns transparent.
          const uint32_t grey = (((p >> 16) & 0xff) * 299 + ((p >> 8) & 0xff) * 587 + (p & 0xff) * 114) / 1000;
          p = grey < 128 ? 0xff000000u : 0u;
        }
        strip->pixels[static_cast<size_t>(y) * strip->width + at + x] = p;
      }
    at += b.width;
  }
  strip_ = std::move(strip);
  buttonIds_ = std::move(ids);
  // This has to follow the new button list, which decides who is served; buttons still absent from
  // it stay queued.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (std::find(buttonIds_.begin(), buttonIds_.end(), (*it)->commandId) == buttonIds_.end()) {
      ++it;
      continue;
    }
    shown_[(*it)->commandId] = (*it)->checkState;
    it = pending_.erase(it);
  }
  if (changed) changed();
}

void ZORWToolBar::saveState() const {
  const char* section = name().c_str();
  if (floating) {
    profile_write_string(section, "Float", "1");
    if (floatX >= 0 && floatY >= 0) {
      char at[32];
      std::snprintf(at, sizeof at, "%d,%d", floatX, floatY);
      profile_write_string(section, "WhereToFloat", at);
    }
  } else {
    // A missing "Float" key reads back as 0, which restoreState takes as docked.
    profile_delete_key(section, "Float");
    if (floatX >= 0 && floatY >= 0) {
      char at[32];
      std::snprintf(at, sizeof at, "%d,%d", floatX, floatY);
      profile_write_string(section, "Location", at);
    } else {
      profile_delete_key(section, "Location");
    }
  }
  const char* side = alignment == ALIGN_TOP     ? "top"
                     : alignment == ALIGN_RIGHT ? "right"
                     : alignment == ALIGN_LEFT  ? "left"
                                                : "bottom";
  profile_write_string(section, "WhereToDock", side);
}

void ZORWToolBar::restoreState() {
  const char* section = name().c_str();
  const bool float_asked = profile_get_int(section, "Float", 0) != 0;
  const std::string where = profile_get_string(section, "WhereToFloat", "");
  const size_t comma = where.find(',');
  // Without a comma the position stays as it was; "120,45" gives 120 and 45.
  if (comma != std::string::npos) {
    floatX = std::atoi(where.substr(0, comma).c_str());
    floatY = std::atoi(where.substr(comma + 1).c_str());
  }
  // Compared exactly: any other text, "Top" and "Left" among them, docks
  // at the top.
  const std::string side = profile_get_string(section, "WhereToDock", "top");
  alignment = side == "bottom" ? ALIGN_BOTTOM : side == "left" ? ALIGN_LEFT : side == "right" ? ALIGN_RIGHT : ALIGN_TOP;
  // A floating bar keeps the side it docked on, to dock there again.
  floating = float_asked;
  if (changed) changed();
}
