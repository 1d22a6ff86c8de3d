/*
 * Writes one row for each net in the network order, either with pin, via and wire counts and
 * lengths, or with a column for each layer and each padstack in use. report_network resolves the
 * key word, then hands write_report a callback that tidies the wiring, sets report_file and picks
 * write_sorted or write_per_layer. Both of these sort the nets before they read network_net_order.
 * Work on the wiring goes through the hook table, and an empty hook skips it.
 */
#include "checks/network_report.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

#include "checks/report_output.h"
#include "checks/report_wiring_hooks.h"
#include "checks/wiring_profile.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/net_stats.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/work_files.h"
#include "undo/undo_commands.h"

namespace {

struct network_key {
  const char* word;
  int sort;  // network_sort_key; the per-layer table has none
};
// write_sorted takes its headings from entries 0 to 3 by index, so a new key belongs at the end.
const network_key kKeys[] = {{"-name", NET_SORT_BY_NAME},
                             {"-length", NET_SORT_BY_LENGTH},
                             {"-extra", NET_SORT_BY_EXTRA},
                             {"-ratio", NET_SORT_BY_RATIO},
                             {"-layer_length", NET_SORT_BY_NAME}};

// The match ignores case. The result points into kKeys, so it stays valid for the whole run and
// its word can be compared by address.
const network_key* find_key(const char* word) {
  for (const network_key& k : kKeys)
    if (strcasecmp(word, k.word) == 0) return &k;
  return nullptr;
}

int net_total() {
  int n = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) ++n;
  return n;
}

std::string fixed5(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%1.5f", v);
  return text;
}

void write_sorted(FILE* f, const network_key& key) {
  out_fprintf(f, "== Network Report =========================================\n");
  const int count = sort_nets_for_network(key.sort);
  const std::string count_text = std::to_string(count);
  const char* word = key.word + 1;
  emit_message("actionSortNet", count_text.c_str(), word);
  out_fprintf(f, "\n%d nets displayed, sorted by %s.\n", count, word);
  if (count < net_total()) out_fprintf(f, "Only selected nets are displayed in this report.\n");
  // Compares addresses, not text, which works because key is itself an entry of kKeys. The heading
  // of the sort column comes out in capitals.
  const auto upper = [&](const char* k, const char* up, const char* plain) { return key.word == k ? up : plain; };
  out_fprintf(f, "\n %s                      Pins  Vias Wires    TJ  ", upper(kKeys[0].word, "NAME", "Name"));
  out_fprintf(f, "    %s     Actual  %s      %s\n", upper(kKeys[1].word, "LENGTH", "Length"),
              upper(kKeys[3].word, "RATIO", "Ratio"), upper(kKeys[2].word, "EXTRA", "Extra"));
  out_fprintf(f, " ----                      ----  ---- -----    --  ");
  out_fprintf(f, "    ------     ------  -----      -----\n");
  for (net_typ* net : network_net_order()) {
    out_fprintf(f, " %-25s", net->name ? net->name : "");
    if (net->first_term) {
      int pins = 0, vias = 0, wires = 0, tj = 0;
      double manhattan = 0, actual = 0;
      net_wiring_stats(net, &pins, &vias, &wires, &tj, &manhattan, &actual);
      out_fprintf(f, "%5ld %5ld %5ld %5ld ", static_cast<long>(pins), static_cast<long>(vias), static_cast<long>(wires),
                  static_cast<long>(tj));
      // Wiring shorter than the Manhattan length gives no negative extra. With 2.0 and 2.5 the row
      // shows ratio 1.250 and extra 0.50000; with 2.0 and 1.9 it shows 0.950 and 0.00000.
      const double extra = actual - manhattan > 0 ? actual - manhattan : 0;
      char ratio[32] = "N/A";
      // A Manhattan length of practically zero keeps N/A, since the ratio would divide by it.
      if (std::fabs(manhattan) > 1e-7) std::snprintf(ratio, sizeof ratio, "%1.3f", actual / manhattan);
      out_fprintf(f, " %10s %10s %6s %10s", fixed5(manhattan).c_str(), fixed5(actual).c_str(), ratio,
                  fixed5(extra).c_str());
    } else {
      out_fprintf(f, "   no connections defined");
    }
    if (net->fixed()) out_fprintf(f, " *FIX NET*");
    out_fprintf(f, "\n");
  }
}

// The padstack a via counts against: an array via counts against the
// padstack it was made from.
const padstack_typ* counted_padstack(const term_typ* t) {
  const padstack_typ* p = t->p_pads;
  return p && p->array_base ? p->array_base : p;
}

// Makes two passes over the nets: the first finds which padstacks need a column, the second adds
// up and prints the rows. The headings depend on all the nets, so they have to wait for the first
// pass.
void write_per_layer(FILE* f) {
  sort_nets_for_network(NET_SORT_BY_NAME);
  const std::vector<net_typ*>& nets = network_net_order();
  std::map<const padstack_typ*, bool> used;
  for (net_typ* net : nets)
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (t->node() == VIA && counted_padstack(t)) used[counted_padstack(t)] = true;
  std::vector<const padstack_typ*> columns;
  // Columns follow the library's list. The map is ordered by address, which could change the
  // column order from run to run.
  for (const padstack_typ* p = first_padstack(); p; p = p->next)
    if (used.count(p)) columns.push_back(p);
  const int layers = design_layer_count;
  const auto name_of = [](const padstack_typ* p) { return p->name ? p->name : ""; };

  out_fprintf(f, "== Network Report =========================================\n");
  out_fprintf(f, "\n %-25s", "Name");
  for (int z = 1; z <= layers; ++z) out_fprintf(f, " %9s", report_layer_name(z));
  out_fprintf(f, "  Total length");
  for (const padstack_typ* p : columns) out_fprintf(f, " %9s", name_of(p));
  out_fprintf(f, "  Total vias");
  out_fprintf(f, "\n %-25s", "----");
  for (int z = 1; z <= layers; ++z)
    out_fprintf(f, " %9s", std::string(std::min<size_t>(std::strlen(report_layer_name(z)), 256), '-').c_str());
  out_fprintf(f, "  ------------");
  for (const padstack_typ* p : columns) out_fprintf(f, " %9s", std::string(std::strlen(name_of(p)), '-').c_str());
  out_fprintf(f, "  ----------\n");

  for (net_typ* net : nets) {
    out_fprintf(f, " %-25s", net->name ? net->name : "");
    // One slot more than there are layers, so that layer numbers from 1 index it directly; slot 0
    // stays unused.
    std::vector<double> length(layers + 1, 0.0);
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      // A wire without shapes, or on a layer outside the table, is left out, which also keeps the
      // index below within the vector. The full length of a wire goes to the layer of its first
      // shape.
      if (!w->shape || w->shape->zlo < 1 || w->shape->zlo > layers) continue;
      length[w->shape->zlo] += wire_length_user(w);
    }
    double total = 0;
    for (int z = 1; z <= layers; ++z) {
      total += length[z];
      if (length[z] != 0) out_fprintf(f, " %9.3f", length[z]);
      else out_fprintf(f, "     0.000");
    }
    if (total != 0) out_fprintf(f, "  %12.3f", total);
    else out_fprintf(f, "        0.000");
    std::map<const padstack_typ*, double> vias;
    double via_total = 0;
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (t->node() == VIA && counted_padstack(t)) {
        vias[counted_padstack(t)] += 1;
        via_total += 1;
      }
    // Looking up a padstack this net does not use adds a zero entry, which prints as 0 and keeps
    // the columns aligned.
    for (const padstack_typ* p : columns) {
      if (vias[p] != 0) out_fprintf(f, " %9.0f", vias[p]);
      else out_fprintf(f, "         0");
    }
    if (via_total != 0) out_fprintf(f, "  %10.0f", via_total);
    else out_fprintf(f, "           0");
    out_fprintf(f, "\n");
  }
}

// The window form calls the writer again with the temporary file.
int write_network_report(const char* destination, void* key);

}  // namespace

report_wiring_hooks& report_wiring_hook_table() {
  static report_wiring_hooks hooks;
  return hooks;
}

void tidy_wiring_for_report(bool ordered_only) {
  const auto tidy = report_wiring_hook_table().tidy_nets_wiring;
  if (!tidy) return;
  const undo_command_state& u = undo_state();
  // Read before the tidy call, so it describes the state in which the report was asked for. Inside
  // a command, an undo, a redo or a neutral group the history is left alone, whatever the tidy
  // changed.
  const bool own = !u.in_undoable_command && !u.undoing && !u.redoing && u.neutral_group_depth == 0;
  const int changed = tidy(ordered_only);
  // A report takes no undo step of its own, so that undo after it takes
  // back the command before.  The merges make and drop junctions and wires
  // through the plain operations: once they changed the wiring, the steps
  // recorded before no longer meet it, and the history goes.
  if (own && changed > 0) clear_undo_history();
}

void refresh_wiring_for_report() {
  if (const auto refresh = report_wiring_hook_table().refresh_nets_for_length_report) refresh();
}

// A missing or empty key word means -name. Past the pause mode and key word tests, the result is
// that of write_report.
int report_network(const char* destination, const char* key_word) {
  if (pause_mode) {
    emit_message("NoReportPauseMode", "network");
    return 0;
  }
  const char* word = key_word && *key_word ? key_word : "-name";
  const network_key* key = find_key(word);
  if (!key) {
    // Checked before anything is opened, so that no empty report is left.
    emit_message("unknownOption", "report", word);
    return 1;
  }
  // The key travels as a void pointer, hence the const_cast; nothing here writes through it. It
  // may outlive this call, because it points into the static kKeys.
  return write_report(destination, const_cast<network_key*>(key), write_network_report, "network.tmp", "Network",
                      "$/network.rpt", "Network", [](FILE* f, void* k) {
                        // The nets are counted as the clean-up leaves them: two wires
                        // laid along one path out of a pin count once.
                        tidy_wiring_for_report(false);
                        report_file = f;
                        const network_key* nk = static_cast<const network_key*>(k);
                        if (std::strcmp(nk->word, "-layer_length") == 0) write_per_layer(f);
                        else write_sorted(f, *nk);
                        out_fprintf(f, "\n===========================================================\n");
                      });
}

namespace {
// Going back through report_network by the key's word repeats the pause mode test and starts the
// whole report again for the new destination.
int write_network_report(const char* destination, void* key) {
  return report_network(destination, static_cast<const network_key*>(key)->word);
}
}  // namespace
