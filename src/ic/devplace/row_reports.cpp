/*
 * Writes the row table back as rule text, in a standalone form for the report and an embedded form
 * for floor plans. Both forms go through write_row and write_cluster, which differ only in how a
 * rule opens and in the order of the rails. Codes become words through three small tables that
 * have to agree with those the rule reader in rows.cpp uses. Rows come out sorted by name and
 * ahead of the clusters, because reading a cluster looks its members up among the rows already
 * defined.
 */
#include "ic/devplace/row_reports.h"

#include <algorithm>
#include <string>
#include <vector>

#include "checks/report_output.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/rows.h"
#include "ic/devplace/rule_groups.h"

namespace {

struct code_word {
  int code;
  const char* word;
};

// The first word of each code in the rule language's tables.
constexpr code_word kAlignmentWords[] = {{1, "bot"},    {2, "top"},    {3, "left"},  {4, "right"}, {5, "center"},
                                         {6, "origin"}, {7, "inner"}, {8, "auto"},  {0, "any"}};
// Orientations are single bits of a mask, so only one bit or the full 255 finds a word; a mix such
// as 5 gives the unknown text.
constexpr code_word kOrientWords[] = {{1, "0"},   {2, "90"},  {4, "180"},  {8, "270"},  {16, "0x"},
                                      {32, "90x"}, {64, "0y"}, {128, "270x"}, {255, "all"}};
constexpr code_word kRailWords[] = {{0, "inside"}, {1, "outside"}, {2, "above_center"}, {3, "below_center"}};

// Codes are searched for, not used as an index, so the tables may have gaps and stand in any
// order. The array reference lets the compiler supply the length.
template <size_t N>
const char* word_of(const code_word (&table)[N], int code, const char* unknown) {
  for (const code_word& w : table)
    if (w.code == code) return w.word;
  return unknown;
}

// Only terminals flagged as ports count, so an ordinary pin with the same name on the net doesn't
// match.
bool io_port_exists(const std::string& net_name, const std::string& id) {
  const net_typ* net = find_net(net_name.c_str());
  if (!net) return false;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if ((t->flags2 & term_flags2::kPort) && compare_term_name(t, id.c_str())) return true;
  return false;
}

// The table itself keeps its order and only pointers are sorted. They hold until a row is added or
// removed.
std::vector<const dlp_row*> rows_by_name() {
  std::vector<const dlp_row*> rows;
  for (const dlp_row& r : dlp_rows().rows) rows.push_back(&r);
  std::sort(rows.begin(), rows.end(), [](const dlp_row* a, const dlp_row* b) { return a->name < b->name; });
  return rows;
}

// The defined form of reports opens with "define (", the form embedded in a
// floor plan with "  (".
void write_row(FILE* f, const dlp_row& row, bool embedded) {
  std::fprintf(f, "%s%s %s\n", embedded ? "  (" : "define (", row.kind == 0 ? "row" : "column", row.name.c_str());
  std::fprintf(f, "\t(area %s %s %s %s)\n", dlp_format_coord(row.llx).c_str(), dlp_format_coord(row.lly).c_str(),
               dlp_format_coord(row.urx).c_str(), dlp_format_coord(row.ury).c_str());
  // Types are sorted by name for a steady output, while the test below uses each type's own index
  // as its bit in allowed_types.
  std::vector<const dlp_comp_type*> types;
  for (const dlp_comp_type& t : dlp_comp_types().types) types.push_back(&t);
  std::sort(types.begin(), types.end(), [](const dlp_comp_type* a, const dlp_comp_type* b) { return a->name < b->name; });
  std::fputs("\t(allow_type", f);
  for (const dlp_comp_type* t : types)
    if (row.allowed_types & (1u << t->index)) std::fprintf(f, " %s", t->name.c_str());
  std::fputs(")\n", f);
  std::fprintf(f, "\t(alignment %s)\n", dlp_format_alignment(row.alignment));
  std::fputs("\t(allow_orient", f);
  // The bits are written one by one, so a mask of 5 gives "0 180" and a full mask gives eight
  // words, not "all".
  for (int bit = 1; bit <= 128; bit <<= 1)
    if (row.allowed_orients & bit) std::fprintf(f, " %s", dlp_format_orient(bit));
  std::fputs(")\n", f);
  // The list is newest first and each rule read puts its rail at the head:
  // the embedded form goes oldest first so a reading makes the same list.
  const auto write_rail = [f](const dlp_rail& rail) {
    // A layer without a record leaves its place in the rail blank.
    const layer_typ* layer = layer_record(rail.layer);
    std::fprintf(f, "\t(add_rail %s %s %s %s %s%s)\n", rail.net.c_str(), layer ? layer->name : "",
                 dlp_format_coord(rail.width).c_str(), dlp_format_rail_pos(rail.position),
                 dlp_format_coord(rail.offset).c_str(), rail.sharable ? " sharable" : "");
  };
  if (embedded) std::for_each(row.rails.rbegin(), row.rails.rend(), write_rail);
  else std::for_each(row.rails.begin(), row.rails.end(), write_rail);
  // No line end is written here: the optional properties below each begin with one, and the final
  // parenthesis closes the rule whichever of them are present.
  std::fprintf(f, "\t(max_util %f)", static_cast<double>(row.max_util));
  if (row.place_grid > 0) std::fprintf(f, "\n\t(place_grid %s)", dlp_format_coord(row.place_grid).c_str());
  if (row.repeat > 1)
    std::fprintf(f, "\n\t(repeatTimes %d)\n\t(repeatSpacing %s)", row.repeat, dlp_format_coord(row.pitch).c_str());
  if (!row.attached_components.empty()) {
    // Up to four names stay on the keyword's line. Longer lists start on a fresh line and break
    // after every fifth name.
    std::fputs(row.attached_components.size() < 5 ? "\n\t(attached_comp" : "\n\t(attached_comp\n\t", f);
    int count = 0;
    for (const auto& [name, align] : row.attached_components) {
      std::fprintf(f, " %s", name.c_str());
      // A component's own alignment is written only when the row's alignment is 0, "any";
      // otherwise the row's applies to the output and the stored value is dropped.
      if (row.alignment == 0) std::fprintf(f, "(align %s)", dlp_format_alignment(align));
      if (++count % 5 == 0) std::fputs("\n\t", f);
    }
    std::fputs(")", f);
  }
  if (!row.attached_ports.empty()) {
    std::fputs("\n\t(attached_port", f);
    // A port removed since it was attached is left out, so that the rules
    // read back never name a port the design lacks.
    for (const std::string& port : row.attached_ports) {
      // The rule reader stores an attached port as net, blank, pin. "VDD P1" splits into net VDD
      // and id P1, and the rule then names the pin first.
      const size_t blank = port.find(' ');
      const std::string net = port.substr(0, blank), id = port.substr(blank + 1);
      if (io_port_exists(net, id)) std::fprintf(f, "\n\t  (io_port %s %s)", id.c_str(), net.c_str());
    }
    std::fputs(")", f);
  }
  std::fputs(")\n", f);
}

// The opening is "define " in the report and two blanks in a floor plan. A cluster whose members
// are all gone is still written, with an empty member list.
void write_cluster(FILE* f, const std::string& name, const std::vector<std::string>& members, const char* opening) {
  std::fprintf(f, "%s(row_column_cluster %s (add_row_column", opening, name.c_str());
  // Deleting a row leaves its name in the clusters; a name without a row
  // is left out, or the written rules would not read back.
  for (const std::string& m : members)
    if (dlp_find_row(m)) std::fprintf(f, " %s", m.c_str());
  std::fputs("))\n", f);
}

void write_row_columns(FILE* f, void*) {
  const dlp_row_table& t = dlp_rows();
  // Clusters alone don't count: without rows only the banner is written, even if clusters remain
  // in the table.
  if (t.rows.empty()) {
    std::fputs("***************************************\n", f);
    std::fputs("** No Rows/Columns Currently Defined **\n", f);
    std::fputs("***************************************\n", f);
    return;
  }
  std::fputs("# ===========================================================\n", f);
  for (const dlp_row* r : rows_by_name()) write_row(f, *r, false);
  for (const auto& [name, members] : t.clusters) write_cluster(f, name, members, "define ");
  std::fputs("# ===========================================================\n", f);
}

}  // namespace

// The returned words are string constants, so callers need not copy or free them. Code 3 gives
// "left" here, and the mask 4 gives "180" below.
const char* dlp_format_alignment(int code) { return word_of(kAlignmentWords, code, "unknown alignment"); }
const char* dlp_format_orient(int mask) { return word_of(kOrientWords, mask, "unknown orientation"); }
const char* dlp_format_rail_pos(int code) { return word_of(kRailWords, code, "unknown alignment"); }

void dlp_write_row_rules(FILE* f) {
  const dlp_row_table& t = dlp_rows();
  if (t.rows.empty()) return;
  // Declared port types go first because a row's allow_type fails on a type name that isn't known
  // yet. Built-in types need no declaration and are skipped.
  for (const dlp_comp_type& type : dlp_comp_types().types)
    if (type.isPort() && !(type.flags & dlp_type_flags::kBuiltIn)) std::fprintf(f, " (io_port_type(%s))\n", type.name.c_str());
  for (const dlp_row* r : rows_by_name()) write_row(f, *r, true);
  for (const auto& [name, members] : t.clusters) write_cluster(f, name, members, "  ");
}

int report_rowcolumns(const char* destination, void* argument) {
  return write_report(destination, argument, report_rowcolumns, "RowColumn.tmp", "RowColumn", "$/RowColumn.rpt",
                      "RowColumn", write_row_columns);
}
