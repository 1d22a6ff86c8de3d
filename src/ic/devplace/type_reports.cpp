#include "ic/devplace/type_reports.h"

#include <cstdio>
#include <map>

#include "checks/report_output.h"
#include "database/component.h"
#include "database/net.h"
#include "database/term.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/rule_groups.h"

namespace {

const char kTypeReportRuler[] = "# ===========================================================\n";

// Every pair of types that are not IO ports, each once (the second not
// before the first in the table), in the defined form the define command
// reads back.  Pairs that keep no distance are written too.
void write_type_spacing_defines(FILE* f) {
  const dlp_type_table& t = dlp_comp_types();
  for (const dlp_comp_type& a : t.types) {
    if (a.isPort()) continue;
    for (const dlp_comp_type& b : t.types) {
      if (b.isPort() || b.index < a.index) continue;
      const dlp_spacing_entry none;
      const dlp_spacing_entry& e = static_cast<size_t>(b.index) < a.spacing.size() ? a.spacing[b.index] : none;
      std::fprintf(f, "define (component_spacing\n\t(type %s %s)\n", a.name.c_str(), b.name.c_str());
      std::fprintf(f, "\t(distance %s ", dlp_format_coord(e.x).c_str());
      std::fprintf(f, "%s)", dlp_format_coord(e.y).c_str());
      if (e.overlap) std::fputs(" (allow_overlap)", f);
      std::fputs(")\n", f);
    }
  }
}

void write_component_spacings(FILE* f, void*) {
  if (dlp_comp_types().types.empty()) {
    std::fputs("***************************************\n", f);
    std::fputs("** No spacings are defined           **\n", f);
    std::fputs("***************************************\n", f);
    return;
  }
  std::fputs("# ===== Component spacings rule ================================\n", f);
  write_type_spacing_defines(f);
  std::fputs(kTypeReportRuler, f);
}

void write_folding_thresholds(FILE* f, void*) {
  const dlp_type_table& t = dlp_comp_types();
  if (t.types.empty()) {
    std::fputs("***************************************\n", f);
    std::fputs("** No folding threshold are defined  **\n", f);
    std::fputs("***************************************\n", f);
    return;
  }
  std::fputs("# ===== Folding threshold =====================================\n", f);
  for (const dlp_comp_type& type : t.types) {
    if (!(type.flags & dlp_type_flags::kFoldable) || type.isPort()) continue;
    std::fprintf(f, "define (folding_threshold\n\t(type %s)\n", type.name.c_str());
    std::fprintf(f, "\t(min_size %s)", dlp_format_coord(type.min_size).c_str());
    std::fprintf(f, " (max_size %s)", dlp_format_coord(type.max_size).c_str());
    std::fprintf(f, " (choices %d)", type.choices);
    std::fputs(")\n", f);
  }
  std::fputs(kTypeReportRuler, f);
}

// One table of how many owners have how many pins, ascending by the
// count, then the totals; the ratio is 0 when there is no owner.  The
// column title is the file format's own ("net(s)" but "components(s)").
void write_pin_count_table(FILE* f, const std::map<int, int>& owners_by_pins, const char* title, const char* owner,
                           const char* owners, int pins, int count) {
  std::fputs(kTypeReportRuler, f);
  std::fprintf(f, "  Number of pin(s)\tNumber of %s.\n", title);
  std::fputs(kTypeReportRuler, f);
  for (const auto& [pin_count, number] : owners_by_pins) std::fprintf(f, "\t%d:\t\t%d\n", pin_count, number);
  std::fprintf(f, "\nTotal number of pins on %s\t= %d\n", owners, pins);
  std::fprintf(f, "Total number of %s\t\t= %d\n", owners, count);
  std::fprintf(f, "Number of pins per %s\t\t= %f\n\n", owner,
               count > 0 ? static_cast<double>(pins) / count : 0.0);
}

void write_pin_statistics(FILE* f, void*) {
  dlp_comp_types();
  std::map<int, int> by_pins;
  int pins = 0, count = 0;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    int here = 0;
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (t->isPinOrSmd()) ++here;
    ++by_pins[here];
    pins += here;
    ++count;
  }
  write_pin_count_table(f, by_pins, "net(s)", "net", "nets", pins, count);
  by_pins.clear();
  pins = count = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    int here = 0;
    for (const term_typ* t = c->pins; t; t = t->next_in_list) ++here;
    ++by_pins[here];
    pins += here;
    ++count;
  }
  write_pin_count_table(f, by_pins, "components(s)", "component", "components", pins, count);
}

}  // namespace

int report_component_spacings(const char* destination, void* argument) {
  return write_report(destination, argument, report_component_spacings, "compspc.rpt", "CompSpacing", "$/compspc.rpt",
                      "CompSpacing", write_component_spacings);
}

int report_folding_threshold(const char* destination, void* argument) {
  return write_report(destination, argument, report_folding_threshold, "thrhold.rpt", "FoldThreshold",
                      "$/thrhold.rpt", "FoldThreshold", write_folding_thresholds);
}

int report_pin_stat(const char* destination, void* argument) {
  return write_report(destination, argument, report_pin_stat, "pinstat.rpt", "Pin Statistics", "$/pinstat.rpt",
                      "Pin Statistics", write_pin_statistics);
}
