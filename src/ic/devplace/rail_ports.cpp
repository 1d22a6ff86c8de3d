/*
 * Turns the rails of non-empty rows and columns into IO port terminals. dlp_insert_rail_ports
 * walks the sorted rows, lets dlp_rail_port_box work out each rectangle and make_port create the
 * terminal. Nets that gained a port are collected on the way and broken up once at the end. The
 * name counter is shared with dlp_clear_auto_ports, which finds the ports again by the property
 * make_port sets.
 */
#include "ic/devplace/rail_ports.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "ic/devplace/rows.h"
#include "route/cleanup/io_ports.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// The running number of the ports' names; 0 again after every removal.
int port_counter = 0;

namespace align {
constexpr int kBottom = 1, kTop = 2, kLeft = 3, kRight = 4, kCenter = 5;
}
namespace place {
constexpr int kInside = 0, kOutside = 1, kAboveCenter = 2, kBelowCenter = 3;
}

// The rows (kind 0) or columns (kind 1) that hold components, lowest first.
std::vector<const dlp_row*> sorted_rows(int kind) {
  std::vector<const dlp_row*> out;
  for (const dlp_row& r : dlp_rows().rows)
    if (r.kind == kind && !r.empty) out.push_back(&r);
  std::stable_sort(out.begin(), out.end(), [kind](const dlp_row* a, const dlp_row* b) {
    return kind == 0 ? std::pair{a->lly, a->llx} < std::pair{b->lly, b->llx}
                     : std::pair{a->llx, a->lly} < std::pair{b->llx, b->lly};
  });
  return out;
}

const dlp_rail* rail_on(const dlp_row* row, const std::string& net) {
  if (!row) return nullptr;
  for (const dlp_rail& r : row->rails)
    if (r.net == net) return &r;
  return nullptr;
}

// The port is named after the net and the counter, as in VDD_auto0. An unknown net uses up no
// number, a terminal that can't be added does. A net enters the list once, however many ports it
// gets.
bool make_port(const dlp_rail& rail, const int32_t box[4], std::vector<net_typ*>* nets) {
  net_typ* net = find_net(rail.net.c_str());
  if (!net) return false;
  const std::string id = rail.net + "_auto" + std::to_string(port_counter++);
  term_typ* port = add_io_port_terminal(net, id.c_str(), rail.layer, box[0], box[1], box[2], box[3]);
  if (!port) return false;
  prop_value on;
  on.text = "on";
  set_object_property_value(port, PROP_IO_PORT, "auto_insert", on, prop_kind::kText, false);
  if (std::find(nets->begin(), nets->end(), net) == nets->end()) nets->push_back(net);
  return true;
}

}  // namespace

int dlp_rail_port_box(const dlp_row& row, const dlp_rail& rail, int32_t box[4]) {
  box[0] = row.llx, box[1] = row.lly, box[2] = row.urx, box[3] = row.ury;
  const int32_t w = rail.width, o = rail.offset;
  const bool column = row.kind == 1;
  // The pair of coordinates across the rail; the other pair spans the row.
  int32_t* lo = column ? &box[0] : &box[1];
  // Both edges are copied before either is overwritten, since lo and hi point into the box.
  int32_t* hi = column ? &box[2] : &box[3];
  const int32_t low = *lo, high = *hi, mid = (low + high) / 2;
  int32_t at = 0;
  // The offset counts from the edge or centre line the row is aligned to. For a row from 0 to 100
  // with a rail of width 10 and offset 5, bottom inside gives 5 to 15, bottom outside -15 to -5,
  // and below_center 35 to 45.
  switch (row.alignment) {
    case align::kBottom:
    case align::kLeft: at = rail.position == place::kInside ? low + o : low - w - o; break;
    case align::kTop:
    case align::kRight: at = rail.position == place::kOutside ? high + o : high - o - w; break;
    case align::kCenter:
      if (rail.position == place::kAboveCenter) {
        at = mid + o;
      } else if (rail.position == place::kBelowCenter) {
        at = mid - o - w;
      } else {
        if (trace_output_on) out_printf("### dlppwr: can't determine power rail location\n");
        // The box still holds the whole row here, so a caller must not use it after a 1.
        return 1;
      }
      break;
    // Other alignments centre the rail and ignore its position and offset: 45 to 55 in the same
    // row.
    default: at = mid - w / 2; break;
  }
  *lo = at;
  *hi = at + w;
  return 0;
}

int dlp_insert_rail_ports() {
  std::vector<net_typ*> nets;
  int made = 0;
  for (int kind = 0; kind < 2; ++kind) {
    const std::vector<const dlp_row*> rows = sorted_rows(kind);
    // The rails whose port the next row makes, shared with its own rail.
    std::set<const dlp_rail*> waiting;
    for (size_t i = 0; i < rows.size(); ++i) {
      const dlp_row* previous = i > 0 ? rows[i - 1] : nullptr;
      const dlp_row* next = i + 1 < rows.size() ? rows[i + 1] : nullptr;
      for (const dlp_rail& rail : rows[i]->rails) {
        int32_t box[4];
        const dlp_rail* shared = rail.sharable ? rail_on(previous, rail.net) : nullptr;
        // Erasing makes sure a waiting rail is used once. Of three neighbouring rows with matching
        // rails, the first two share a port and the third gets its own.
        if (shared && waiting.erase(shared)) {
          int32_t own[4];
          if (dlp_rail_port_box(*previous, *shared, box) != 0 || dlp_rail_port_box(*rows[i], rail, own) != 0) continue;
          // Midway between the two rails, as wide as this one.
          const int cross = kind == 0 ? 1 : 0;
          // Low edges at 90 and 110 with width 10 give a port from 100 to 110. Along the rail it
          // keeps the extent of the previous row.
          box[cross] = (box[cross] + own[cross]) / 2;
          box[cross + 2] = box[cross] + rail.width;
        } else if (const dlp_rail* after = rail.sharable ? rail_on(next, rail.net) : nullptr;
                   after && after->sharable && after->layer == rail.layer && after->width == rail.width) {
          waiting.insert(&rail);
          continue;
        } else if (dlp_rail_port_box(*rows[i], rail, box) != 0) {
          continue;
        }
        if (make_port(rail, box, &nets)) ++made;
      }
    }
  }
  break_up_nets_with_new_ports(nets);
  return made;
}

void dlp_clear_auto_ports() {
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) remove_io_ports(net, "auto_insert", false);
  port_counter = 0;
}
