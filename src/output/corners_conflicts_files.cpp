/*
 * Writes two text reports on the routed design: the points where wires bend, and the midpoints of
 * the conflict markers. For the corners, each net's wires are walked shape by shape, then its
 * junction terminals, where bends between different wires show. Both walks also serve callers that
 * pass a marker function instead of a stream, and that choice decides which corner test applies.
 */
#include "output/corners_conflicts_files.h"

#include <vector>

#include "checks/conflict_markers.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "output/output_files.h"
#include "output/wires_writer.h"
#include "runtime/links.h"
#include "runtime/product.h"
#include "runtime/units.h"

namespace {

// Rows: the direction of a segment; columns: the direction of the next.
constexpr signed char kFileCorners[9][9] = {
    {-1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 0, 1, 1, 1, 0, 1, 1, 0}, {1, 1, 0, 1, 1, 1, 0, 0, 1},
    {1, 1, 1, 0, 1, 0, 1, 0, 1},  {1, 1, 1, 1, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 0, 1, 1, 1},
    {1, 1, 0, 1, 0, 1, 0, 1, 1},  {1, 1, 0, 0, 1, 1, 1, 0, 1}, {1, 0, 1, 1, 0, 1, 1, 1, 0},
};

// Layer 0, a number beyond the design's layers and a layer without a name all come out as
// "signal".
const char* layer_name_of(int layer) {
  const layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  return l && l->name ? l->name : "signal";
}

void put_corner(FILE* stream, const shape_typ* s, int32_t x, int32_t y) {
  std::fprintf(stream, "  ( corner %s %d %d)\n", design_name_text(layer_name_of(s->zlo)).c_str(), x, y);
}

}  // namespace

// Any nonzero entry counts, so the -1 for the pair 0, 0 is a corner too. After direction 1 only 1,
// 5 and 8 give none: straight on, or a bend of 45 degrees.
bool file_corner(int a, int b) {
  if (a < 0 || b < 0 || a > 8 || b > 8) return false;
  return kFileCorners[a][b] != 0;
}

// Stricter than the file's test: 1 followed by 3 is a corner there but not here, where 1 needs a 6
// or 7 after it.
bool marking_corner(int a, int b) {
  if (a < 0 || b < 0 || a > 13 || b > 13) return false;
  if (a == 0) return true;
  if (a == 13) return true;
  if (b == 13) return true;
  // Must stay ahead of the table, which has rows for 0 to 8 only. Its place also means that 9
  // followed by 0 is no corner, although 0 followed by 9 is one.
  if (a >= 9) return false;
  if (b == 0) return true;
  static const int sharp[9][2] = {{0, 0}, {6, 7}, {5, 8}, {6, 8}, {5, 7}, {2, 4}, {1, 3}, {1, 4}, {2, 3}};
  return b == sharp[a][0] || b == sharp[a][1];
}

void wire_corners(FILE* stream, const wire_typ* wire, corner_marker_fn mark) {
  for (const shape_typ* s = wire->shape; s && s->next; s = s->next) {
    const int a = s->dir(), b = s->next->dir();
    if (stream) {
      // Arcs are left out of the file only; the marker function can still receive them.
      if (is_arc_dir(a) || is_arc_dir(b)) continue;
      if (file_corner(a, b)) put_corner(stream, s, s->xsize, s->ysize);
    } else if (mark && marking_corner(a, b)) {
      mark(s->xsize, s->ysize, s->zlo, s->diameter);
    }
  }
}

void junction_corners(FILE* stream, const term_typ* terminal, corner_marker_fn mark) {
  struct arrival {
    const wire_typ* wire;
    int in, out;  // arriving at the terminal, and leaving it
  };
  std::vector<arrival> wires;
  for (const link_typ* l = terminal->wireLinks(); l; l = l->next) {
    const auto* x = static_cast<const wire_typ*>(l->item);
    if (!x) continue;
    int in = DIR_ALL_ANGLE;
    // A wire that starts at this terminal is turned round: leaving eastward, it arrives heading
    // west. Otherwise its last shape already points at the terminal.
    if (x->shape) {
      const shape_typ* last = x->shape;
      while (last->next) last = last->next;
      in = x->from == terminal ? dir_reverse(x->shape->dir()) : last->dir();
    }
    if (in >= 9 && stream) continue;
    wires.push_back({x, in, dir_reverse(in)});
  }
  for (size_t i = 0; i < wires.size(); ++i)
    for (size_t j = i + 1; j < wires.size(); ++j) {
      // Enter by one wire, leave by the other. Wires arriving eastward and westward run straight
      // through and make no corner; if the second arrives northward, the way out is south, a right
      // angle, which the file counts.
      const bool corner = stream ? file_corner(wires[i].in, wires[j].out) : marking_corner(wires[i].in, wires[j].out);
      if (!corner) continue;
      const shape_typ* s = wires[i].wire->shape;
      if (stream) {
        if (s) put_corner(stream, s, terminal->x, terminal->y);
        else std::fprintf(stream, "  ( corner %s %d %d)\n", layer_name_of(terminal->zlo), terminal->x, terminal->y);
      } else if (mark) {
        mark(terminal->x, terminal->y, s ? s->zlo : terminal->zlo, s ? s->diameter : 0);
      }
      // The first bending pair settles it, so a terminal gives at most one corner.
      return;
    }
}

int write_corners_file(const char* name) {
  return write_named_file(
      name, "$/design.crn", false,
      [](FILE* f) {
        file_writer w{f};
        w.put("(corners \n");
        w.put("# Wire-corners file created by %s\n", version_line());
        w.put(" (resolution %s %d)\n", master_unit_name(), master_resolution());
        for (net_typ* n = net_typ::firstNet(); n && !w.failed; n = n->next) {
          // junction_corners follows the terminals' wire links, so they are rebuilt first.
          n->rebuildTermLinks();
          for (const wire_typ* x = n->first_wire; x; x = x->next_in_net)
            if (x->state() != WIRE_DELETED) wire_corners(f, x);
          for (const term_typ* t = n->first_term; t; t = t->pterm)
            if (t->node() == XYZ) junction_corners(f, t);
          // Corner lines are printed straight to the stream, past the writer, so the stream's
          // error is copied into its flag to end the loop over the nets.
          if (std::ferror(f)) w.failed = true;
        }
        w.put(")\n");
        return w.failed || std::ferror(f) ? 1 : 0;
      },
      "infoWriteFile", "Corners");
}

int write_conflicts_file(const char* name) {
  return write_named_file(
      name, "$/design.cnf", false,
      [](FILE* f) {
        file_writer w{f};
        w.put("(conflict \n");
        w.put("# Wire-conflicts file created by %s\n", version_line());
        w.put(" (resolution %s %d)\n", master_unit_name(), master_resolution());
        // Without markers the file still gets its head and closing parenthesis.
        for (const shape_typ* s = design_conflict_markers ? &design_conflict_markers->shape : nullptr; s && !w.failed;
             s = s->next) {
          const char* layer = s->zlo >= 1 && s->zlo == s->zhi ? layer_name_of(s->zlo) : "signal";
          // Both objects fixed hides the crossing bit under the fixed mark.
          const bool cross = (s->check_marks & 1) && s->check_marks != 8;
          // Added in 64 bits because the sum can exceed 32: 2000000000 and 2100000000 make
          // 4100000000, whose half, 2050000000, fits again.
          const int32_t x = static_cast<int32_t>((static_cast<int64_t>(s->xlo) + s->xhi) / 2);
          const int32_t y = static_cast<int32_t>((static_cast<int64_t>(s->ylo) + s->yhi) / 2);
          w.put(cross ? " (cross %s %d %d)\n" : " (near %s %d %d)\n", design_name_text(layer).c_str(), x, y);
        }
        w.put(")\n");
        return w.failed ? 1 : 0;
      },
      "infoWriteFile", "Conflicts");
}
