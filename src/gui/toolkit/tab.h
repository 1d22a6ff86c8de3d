// A tab: pages of widgets of which one shows at a time, chosen by its
// label in a row of labels along the top.  The tab's field holds the name
// of the page shown, so a command that sets the variable turns the page.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gui/toolkit/form.h"
#include "gui/toolkit/managers.h"

class ZORWTab;

class ZORWTabField : public ZORWFormField {
 public:
  ZORWTabField(gui_form* form, const zorw_field_spec* spec) : ZORWFormField(form, spec, FIELD_TAB) {}
  // The first page added is the one selected.
  void addPage(const std::string& name, ZORWFormObject* page);
  ZORWFormObject* pageByName(const std::string& name) const;
  std::string nameOfPage(const ZORWFormObject* page) const;
  // The variable names the page.
  void selectPage(const std::string& name);
  // The tab shows the page the value names.
  void show() override;

  ZORWTab* tab = nullptr;
  std::vector<std::pair<std::string, ZORWFormObject*>> pages;
};

class ZORWTab : public ZORWMultiPanel {
 public:
  // The field may be none (a tab read without a form).
  ZORWTab(ZORWManager* parent, ZORWTabField* field);
  const char* className() const override { return "ZORWTab"; }
  // A page named name (the label when no name is given), labelled so; the
  // first one shows, later ones wait hidden.
  ZORWRow* addPage(const char* name, const char* label);
  // The page of that name (case ignored) shows and the field is told;
  // another name does nothing.
  void selectPage(const char* name);
  void computePreferredSize(int recursive) override;
  void setSize(int w, int h, int no_apply) override;

  int pageCount() const { return static_cast<int>(pages_.size()); }
  const std::string& label(int i) const { return labels_[static_cast<size_t>(i)]; }
  ZORWRow* page(int i) const { return pages_[static_cast<size_t>(i)]; }
  // The index of the page shown, -1 before the first page.
  int currentIndex() const;
  // The width of a label's tab in the row along the top.
  static int labelWidth(const std::string& label);

  // The row of labels, and the border round the pages.
  static constexpr int kHeader = 20, kBorder = 2;

 private:
  ZORWTabField* field_;
  std::vector<std::string> labels_;
  std::vector<ZORWRow*> pages_;
};
