/*
 * Lists the design's nets in two forms: each net with its pins, or just the names of the selected
 * nets. Both walk the same net list and write through file_writer, whose failure flag ends the
 * walk and decides whether the new file takes the target's place.
 */
#include "output/network_files.h"

#include <cstdio>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/net.h"
#include "database/term.h"
#include "output/output_files.h"
#include "output/wires_writer.h"
#include "runtime/product.h"

namespace {

// The net's terminals in the order they were made (the chain holds the
// newest first).
std::vector<const term_typ*> terms_in_order(const net_typ* n) {
  std::vector<const term_typ*> terms;
  for (const term_typ* t = n->first_term; t; t = t->pterm) terms.push_back(t);
  return std::vector<const term_typ*>(terms.rbegin(), terms.rend());
}

int write_network_body(FILE* f) {
  file_writer w{f};
  w.put("(network \n");
  w.put("# Network file created by %s\n", version_line());
  for (net_typ* n = net_typ::firstNet(); n && !w.failed; n = n->next) {
    // Nets without terminals are left out, but one whose terminals are all of other kinds than
    // pins is written with an empty pin list.
    if (!n->first_term) continue;
    w.put(" (net %s (pins", design_name_text(n->name).c_str());
    for (const term_typ* t : terms_in_order(n)) {
      if (!t->isPinOrSmd()) continue;
      const place_typ* c = t->component();
      // Component and pin name are joined before design_name_text, so the pair is treated as one
      // name.
      const std::string reference = std::string(c && c->pname ? c->pname : "") + "-" + (t->name() ? t->name() : "");
      w.put(" %s", design_name_text(reference.c_str()).c_str());
    }
    w.put("))\n");
  }
  w.put(") \n");
  return w.failed ? 1 : 0;
}

}  // namespace

int write_network_file(const char* name) {
  return write_named_file(name, "$/design.net", false, write_network_body, "netInfoFile");
}

int write_selected_nets_file(const char* name) {
  const char* given = name && *name ? name : "$/selnets.ext";
  if (ok_to_overwrite_file(given, false) != 0) return 0;
  FILE* f = open_write_file(given, "w");
  if (!f) return 1;
  file_writer w{f};
  for (net_typ* n = net_typ::firstNet(); n && !w.failed; n = n->next)
    if (n->flags & net_flags::kSelected) w.put("%s\n", n->name);
  // After a failed write the temporary file is dropped and an existing target stays untouched.
  return close_write_file(f, !w.failed);
}
