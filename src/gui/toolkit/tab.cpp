#include "gui/toolkit/tab.h"

#include <strings.h>

#include <algorithm>

#include "gui/toolkit/text_metrics.h"
#include "runtime/variables.h"

void ZORWTabField::addPage(const std::string& page_name, ZORWFormObject* page) {
  pages.emplace_back(page_name, page);
  if (pages.size() == 1) selectPage(page_name);
}

ZORWFormObject* ZORWTabField::pageByName(const std::string& page_name) const {
  for (const auto& p : pages)
    if (p.first == page_name) return p.second;
  return nullptr;
}

std::string ZORWTabField::nameOfPage(const ZORWFormObject* page) const {
  for (const auto& p : pages)
    if (p.second == page) return p.first;
  return {};
}

void ZORWTabField::selectPage(const std::string& page_name) {
  setValue(page_name.c_str());
  if (name) gui_guarded_set(name->c_str(), page_name.c_str());
}

void ZORWTabField::show() {
  if (tab && value && !value->empty()) tab->selectPage(value->c_str());
}

ZORWTab::ZORWTab(ZORWManager* parent, ZORWTabField* field) : ZORWMultiPanel("tab", parent), field_(field) {
  sizeAllSame = 1;
  if (field_) {
    field_->tab = this;
    field_->widget = this;
    setCallbacks(field_);
    if (field_->name) setName(field_->name->c_str());
  }
}

ZORWRow* ZORWTab::addPage(const char* page_name, const char* page_label) {
  const char* shown = page_label ? page_label : "";
  auto* page = new ZORWRow(page_name && *page_name ? page_name : shown, this);
  labels_.emplace_back(shown);
  pages_.push_back(page);
  if (pages_.size() == 1) {
    selectPanel(page);
    if (field_) field_->addPage(page->name(), page);
  } else {
    page->mapped = 0;
    if (field_) field_->addPage(page->name(), page);
  }
  return page;
}

void ZORWTab::selectPage(const char* page_name) {
  for (ZORWRow* page : pages_) {
    if (strcasecmp(page->name().c_str(), page_name ? page_name : "") != 0) continue;
    const bool turned = page != currentPanel();
    // The tab keeps the size its parent gave it: all pages are sized
    // alike, and turning one must not fit the tab to its own.
    const int kept_w = width, kept_h = height;
    selectPanel(page);
    if (turned && kept_w > 0 && kept_h > 0) setSize(kept_w, kept_h, 0);
    // The multi panel shows the page; its siblings wait unmapped.
    for (ZORWRow* p : pages_) p->mapped = p == page ? 1 : 0;
    if (turned && field_) field_->selectPage(page->name());
    return;
  }
}

int ZORWTab::currentIndex() const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] == currentPanel()) return static_cast<int>(i);
  return -1;
}

int ZORWTab::labelWidth(const std::string& text) { return toolkit_metrics().textWidth(text.c_str()) + 12; }

void ZORWTab::computePreferredSize(int recursive) {
  ZORWMultiPanel::computePreferredSize(recursive);
  int labels = 0;
  for (const std::string& l : labels_) labels += labelWidth(l);
  preferredWidth = std::max(preferredWidth, labels) + 2 * kBorder + leftMargin + rightMargin;
  preferredHeight += kHeader + 2 * kBorder + topMargin + bottomMargin;
}

void ZORWTab::setSize(int w, int h, int no_apply) {
  ZORWFormObject::setSize(w, h, no_apply);
  // The pages fill what the labels and the border leave.
  const int px = leftMargin + kBorder, py = topMargin + kHeader + kBorder;
  const int pw = std::max(w - leftMargin - rightMargin - 2 * kBorder, 0);
  const int ph = std::max(h - topMargin - bottomMargin - kHeader - 2 * kBorder, 0);
  beginDeferral(10);
  for (ZORWRow* page : pages_) {
    const bool shown = page == currentPanel();
    page->setPosition(px, py, shown ? no_apply : 1);
    page->setSize(pw, ph, shown ? no_apply : 1);
  }
  endDeferral();
}
