/*
 * Keeps a list of blocks and a list of other areas, and writes them with the design's nets as a
 * small chip design in text form. Outlines enter through add_dummy_area, which cuts them into
 * rectangles, and find_block uses those rectangles to tell which block a pin lies in.
 * write_dummy_chip_file may first add blocks made from component outlines. It then numbers the
 * blocks that hold pins, and uses those numbers throughout the placement, library and network
 * sections. Both lists last until clear_dummy_areas empties them, so blocks added by a write are
 * still there at the next one.
 */
#include "output/dummy_chip_file.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include <strings.h>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/rotate.h"
#include "database/wire_utils.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/area_points.h"
#include "geometry/path_outlines.h"
#include "geometry/shape.h"
#include "output/output_files.h"
#include "output/wires_writer.h"
#include "output/write_flags.h"
#include "runtime/controls.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/product.h"
#include "runtime/units.h"

namespace {

// Low corner first, edges included. The kind is repeated on each rectangle because the node itself
// does not hold it.
struct dummy_rect {
  int32_t xlo, ylo, xhi, yhi;
  int kind;
};

// rects serves hit tests and the rectangle output, outline the polygon output. add_dummy_area sees
// to it that rects is not empty, which the writer relies on when it takes rects[0].
struct dummy_node {
  std::vector<dummy_rect> rects;
  std::vector<dummy_point> outline;
  int block = 0;  // areas: the number of the block holding the first corner
  // A block made from a component's outline: that component, whose image's
  // keepouts and conductors the block's image takes.
  const place_typ* component = nullptr;
};

// Newest first, as they are drawn.
std::vector<dummy_node>& blocks() {
  // Made at first use and not deleted, so no destructor runs for it at exit. A block's number is
  // its position here plus 1; adding a block at the front shifts the numbers of all the others, so
  // a number must not be kept across an addition.
  static auto* list = new std::vector<dummy_node>;
  return *list;
}
std::vector<dummy_node>& areas() {
  static auto* list = new std::vector<dummy_node>;
  return *list;
}

// The outline cut into rectangles by horizontal slabs between the heights
// of its corners; each slab keeps the spans inside the outline at its
// middle height.
std::vector<dummy_rect> rectangles_of(const std::vector<dummy_point>& outline, int kind) {
  std::vector<dummy_rect> out;
  // An L with corners (0,0) (10,0) (10,4) (4,4) (4,10) (0,10) has heights 0, 4 and 10. The slab
  // from 0 to 4 is crossed at x 0 and 10, the slab from 4 to 10 at x 0 and 4, giving two
  // rectangles that cover the L exactly. A slanted edge is approximated by its place at the middle
  // of the slab.
  std::set<int32_t> heights;
  for (const dummy_point& p : outline) heights.insert(p.y);
  for (auto it = heights.begin(); it != heights.end() && std::next(it) != heights.end(); ++it) {
    const int32_t lo = *it, hi = *std::next(it);
    // Taken as a double, since the sum of two large coordinates could overflow 32 bits.
    // Neighbouring heights have no corner between them, so the middle line does not meet one.
    const double mid = (static_cast<double>(lo) + hi) / 2;
    std::vector<double> crossings;
    for (size_t i = 0; i < outline.size(); ++i) {
      const dummy_point& a = outline[i];
      const dummy_point& b = outline[(i + 1) % outline.size()];
      // Edges with both ends on one side do not cross. This also drops the horizontal ones, so the
      // division below cannot be by zero.
      if ((a.y <= mid) == (b.y <= mid)) continue;
      crossings.push_back(a.x + (mid - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    // A closed outline crosses the line an even number of times. In sorted order, the spans from
    // the first to the second crossing and from the third to the fourth are inside, and the gap
    // between them is outside.
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
      out.push_back({static_cast<int32_t>(crossings[i]), lo, static_cast<int32_t>(crossings[i + 1]), hi, kind});
  }
  return out;
}

bool holds(const dummy_rect& r, int32_t x, int32_t y) { return x >= r.xlo && x <= r.xhi && y >= r.ylo && y <= r.yhi; }

// Set at the start of each write and read by chip_units; 0 means no factor is in force.
double amplify = 0;

// A length or coordinate in the chip's units.
double chip_units(int32_t v) {
  const double user = to_user_units(v);
  // A factor replaces the division by 50 instead of adding to it. On a board, where the writer has
  // pushed MIL, 250 mil comes out as 5.00 without a factor and as 500.00 with a factor of 2.
  if (amplify > 0) return user * amplify;
  return is_ic_mode() ? user : user / 50.0;
}

std::string coords(int32_t x, int32_t y) {
  char text[64];
  // Ends with a blank, so two results can be written one after the other without a separator.
  std::snprintf(text, sizeof text, "%8.2f %8.2f ", chip_units(x), chip_units(y));
  return text;
}

bool pin_like(const term_typ* t) { return t->isPinOrSmd(); }

// The component's image outline where the component stands, turned and
// mirrored as placing it turns its pins; empty without an outline.
std::vector<dummy_point> placed_outline(const place_typ* c) {
  std::vector<dummy_point> out;
  // The image for the component's side is preferred, with the general image as fallback.
  const image_typ* image = c->images[c->side ? 1 : 0];
  if (!image) image = c->pimage;
  if (!image || !image->outline) return out;
  const int mirror = placed_mirror(c->mirror, c->side);
  for (const auto& [dx, dy] : outline_points(image->outline)) {
    dummy_point p{};
    // The stored rotation is in hundredths of a degree, so 9000 turns by 90 degrees.
    rotate_offset(c->x, c->y, dx, dy, &p.x, &p.y, c->rotation * 0.01, mirror);
    // Neighbouring corners can fall on the same point once turned and rounded; the repeat is
    // dropped.
    if (!out.empty() && out.back().x == p.x && out.back().y == p.y) continue;
    out.push_back(p);
  }
  // A closed path repeats its first corner at the end; the outline closes
  // itself.
  if (out.size() > 1 && out.front().x == out.back().x && out.front().y == out.back().y) out.pop_back();
  return out;
}

// With component outlines asked for: every component none of whose pins
// lies in a drawn block (with selected_only, every selected one) and whose
// image has an outline becomes a block of its own.
void add_component_blocks(bool selected_only) {
  // Works in two passes. If blocks were added while components were still being tested, a
  // component overlapping a new block would count as inside and be lost. A component without pins
  // counts as outside.
  std::vector<const place_typ*> outside;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    bool inside = false;
    for (const term_typ* p = c->pins; p && !inside; p = p->next_in_list) inside = find_block(p->x, p->y) != 0;
    if (inside || (selected_only && !c->isSelected())) continue;
    outside.push_back(c);
  }
  for (const place_typ* c : outside) {
    const std::vector<dummy_point> outline = placed_outline(c);
    // The size is tested here first because add_dummy_area would report an outline of fewer than
    // three corners with a message.
    if (outline.size() < 3 || add_dummy_area(outline, kDummyBlock) != 0) continue;
    // Right only because add_dummy_area puts the new block at the front of the list.
    blocks().front().component = c;
  }
}

// The chip's layers: a keepout or conductor of a board layer that the chip
// lacks would stop the chip's read, so only these are carried over.
const char* chip_layer_name(const shape_typ* s) {
  // A shape over several layers is carried over only when it spans the whole board, as "signal".
  // On a four-layer board a shape on layers 1 to 4 passes and one on layers 2 to 3 gives null,
  // which the caller takes as leave it out.
  if (s->zlo != s->zhi) return s->zlo <= 1 && s->zhi >= design_layer_count ? "signal" : nullptr;
  const char* name = layer_name(s->zlo);
  for (const char* chip : {"metal1", "metal2", "metal3", "metal4", "signal"})
    if (strcasecmp(name, chip) == 0) return chip;
  return nullptr;
}

}  // namespace

// Returns 1 with a message for fewer than three corners, else 0. The outline is expected without
// its first corner repeated at the end.
int add_dummy_area(const std::vector<dummy_point>& outline, int kind) {
  if (outline.size() < 3) {
    emit_message("noEditAreaPoints");
    return 1;
  }
  dummy_node node;
  node.outline = outline;
  node.rects = rectangles_of(outline, kind);
  // Corners all at one height leave no slab to cut. The bounding box stands in, so that the node
  // still has a rectangle.
  if (node.rects.empty()) {
    int32_t xlo = outline[0].x, ylo = outline[0].y, xhi = xlo, yhi = ylo;
    for (const dummy_point& p : outline)
      xlo = std::min(xlo, p.x), ylo = std::min(ylo, p.y), xhi = std::max(xhi, p.x), yhi = std::max(yhi, p.y);
    node.rects.push_back({xlo, ylo, xhi, yhi, kind});
  }
  // Any kind other than a block goes to the areas, whose rectangles keep the kind that later picks
  // their output.
  auto& list = kind == kDummyBlock ? blocks() : areas();
  list.insert(list.begin(), node);
  // The view shows the new area from now on.
  int32_t xlo = outline[0].x, ylo = outline[0].y, xhi = xlo, yhi = ylo;
  for (const dummy_point& p : outline)
    xlo = std::min(xlo, p.x), ylo = std::min(ylo, p.y), xhi = std::max(xhi, p.x), yhi = std::max(yhi, p.y);
  repaint_area(xlo, ylo, xhi, yhi);
  return 0;
}

// Copies the points, so the chain is not kept. A null chain gives an empty outline and ends in the
// message and 1.
int add_dummy_area_from_points(const point_typ* first, int kind) {
  std::vector<dummy_point> outline;
  for (const point_typ* p = first; p; p = p->next) outline.push_back({p->x, p->y});
  // A closed outline ends where it began; the area closes itself.
  if (outline.size() > 1 && outline.front().x == outline.back().x && outline.front().y == outline.back().y)
    outline.pop_back();
  return add_dummy_area(outline, kind);
}

// Returns the position in the list plus 1, or 0 outside all blocks. Where blocks overlap or share
// an edge the newest wins, as it stands first.
int find_block(int32_t x, int32_t y) {
  const auto& list = blocks();
  for (size_t i = 0; i < list.size(); ++i)
    for (const dummy_rect& r : list[i].rects)
      if (holds(r, x, y)) return static_cast<int>(i + 1);
  return 0;
}

void clear_dummy_areas() {
  blocks().clear();
  areas().clear();
}

// Blocks come before areas, and within each the newest first.
std::vector<dummy_area_rect> dummy_area_rects() {
  std::vector<dummy_area_rect> out;
  for (const auto* list : {&blocks(), &areas()})
    for (const dummy_node& node : *list)
      for (const dummy_rect& r : node.rects) out.push_back({r.xlo, r.ylo, r.xhi, r.yhi, r.kind});
  return out;
}

// Here kChangedOnly asks for component outlines, and kSelectedOnly narrows those to selected
// components. Bit 0x4 lists all of a net's pins in a block instead of one per block.
int write_dummy_chip_file(const char* name, int flags) {
  return write_named_file(
      name, "$/dummy_ic.file", false,
      [flags](FILE* f) {
        const int amplify_control = get_ctrl_value("ic_amplify");
        amplify = amplify_control > 0 ? amplify_control : 0;
        const bool pcb = !is_ic_mode();
        // Paired with the pop at the end of this function; a return put in between would leave MIL
        // pushed.
        if (pcb) push_unit("MIL");
        file_writer w{f};
        // The pins of each block, in net order, numbered from 1.
        if (flags & write_flags::kChangedOnly) add_component_blocks(flags & write_flags::kSelectedOnly);
        const auto& list = blocks();
        std::vector<std::vector<const term_typ*>> pins(list.size());
        std::map<const term_typ*, std::pair<int, int>> where;  // block, pin number
        for (net_typ* n = net_typ::firstNet(); n; n = n->next)
          for (const term_typ* t = n->first_term; t; t = t->pterm) {
            if (!pin_like(t)) continue;
            // Pins are reached through their nets, so a pin without a net gets no number.
            const int b = find_block(t->x, t->y);
            if (!b) continue;
            pins[b - 1].push_back(t);
            where[t] = {b, static_cast<int>(pins[b - 1].size())};
          }
        // Blocks with pins get numbers; each area the number of the block
        // that holds its first corner.
        std::vector<int> number(list.size(), 0);
        int count = 0;
        // With three blocks of which the second holds no pins, the numbers are 1, 0 and 2. A 0
        // keeps the block out of the placement and the library.
        for (size_t i = 0; i < list.size(); ++i)
          if (!pins[i].empty()) number[i] = ++count;
        for (dummy_node& a : areas()) {
          // This is the low corner of the area's lowest rectangle. An area outside the blocks, or
          // in one without pins, gets 0 and matches no image below, though a metal4 ground area is
          // still written as a plane.
          const int b = find_block(a.rects[0].xlo, a.rects[0].ylo);
          a.block = b ? number[b - 1] : 0;
        }

        w.put("(IC %s\n", current_output_file_name());
        w.put("# Dummy-chip file created by %s\n", version_line());
        // A board's net names may hold delimiters; the chip has no parser
        // section of its own to say how they are quoted unless one is needed.
        bool quoted = false;
        for (net_typ* n = net_typ::firstNet(); n && !quoted; n = n->next)
          quoted = n->name && design_name_text(n->name) != n->name;
        if (quoted) w.put(" (parser (string_quote \"))\n");
        w.put(" (resolution um 100)\n");
        w.put(" (structure \n");
        w.put("  (boundary (rect signal %s%s))\n", coords(design_bounds.xlo, design_bounds.ylo).c_str(),
              coords(design_bounds.xhi, design_bounds.yhi).c_str());
        w.put("  (grid wire 0.1)\n");
        w.put("  (grid via  0.1)\n");
        w.put("  (rule (width 0.5) (clear 0.5))\n");
        w.put("  (rule (%s on (fit off)))\n", via_at_smd_word);
        w.put("  (layer metal4 (type signal)\n            (direct off)\n            (rule (width 0.6)(clear 0.5)))\n");
        w.put("  (layer metal3 (type signal)\n            (direct horizontal)\n            (cost high)\n"
              "            (rule (width 0.5)(clear 0.5)))\n");
        w.put("  (layer metal2 (type signal)\n            (direct vertical)\n            (rule (width 0.4)(clear 0.4)))\n");
        w.put("  (layer metal1 (type signal)\n            (direct horizontal)\n            (rule (width 0.4)(clear 0.4)))\n");
        w.put("  (via v12 v23 v34 (spare vthru))\n");
        for (const dummy_node& a : areas())
          for (const dummy_rect& r : a.rects)
            if (r.kind == kDummyGroundMetal4)
              w.put("  (plane GND (rect metal4%s%s   ))\n", (" " + coords(r.xlo, r.ylo)).c_str(),
                    coords(r.xhi, r.yhi).c_str());
        for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
          // The pours of any power net are written as planes of GND, whatever the net is called,
          // and by the bounding box of each shape.
          if (!n->isPower()) continue;
          for (const term_typ* t = n->first_term; t; t = t->pterm)
            if (t->node() == METAL)
              for (const shape_typ* s = t->shape; s; s = s->next)
                // The rim of a pour is kept as paths without width beside its
                // area: boxes of no area would be planes of nothing.
                if (s->xlo < s->xhi && s->ylo < s->yhi)
                  w.put("  (plane GND (rect metal4%s%s   ))\n", (" " + coords(s->xlo, s->ylo)).c_str(),
                      coords(s->xhi, s->yhi).c_str());
        }
        w.put(" )\n");

        w.put(" (placement \n");
        for (size_t i = 0; i < list.size(); ++i) {
          if (!number[i]) continue;
          w.put("  (component IMAGE_%d\n", number[i]);
          // The block's first pin is its origin. The image holds coordinates relative to that pin,
          // so placing the image here brings them back to where they were: pins at x 100 and 140
          // become 0 and 40, placed at 100.
          w.put("   (place  BLOCK_%d %s front 0))\n", number[i], coords(pins[i][0]->x, pins[i][0]->y).c_str());
        }
        w.put(" )\n");

        w.put(" (library \n");
        for (size_t i = 0; i < list.size(); ++i) {
          if (!number[i]) continue;
          const int32_t ox = pins[i][0]->x, oy = pins[i][0]->y;
          w.put("  (image IMAGE_%d\n", number[i]);
          // Starting from 0 is right because the first pin's offset is (0,0).
          int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
          for (size_t k = 0; k < pins[i].size(); ++k) {
            const int32_t x = pins[i][k]->x - ox, y = pins[i][k]->y - oy;
            xlo = std::min(xlo, x), ylo = std::min(ylo, y), xhi = std::max(xhi, x), yhi = std::max(yhi, y);
            w.put("   (pin PAD_1 %d %s )\n", static_cast<int>(k + 1), coords(x, y).c_str());
          }
          const auto& outline = list[i].outline;
          auto put_outline_points = [&]() {
            int n = 0;
            // Runs one step past the last corner to write the first again and close the path.
            // Lines break after four points but not after the final one: four corners give five
            // points with one break, seven give eight, also with one.
            for (size_t k = 0; k <= outline.size(); ++k) {
              const dummy_point& p = outline[k % outline.size()];
              w.put("%s", coords(p.x - ox, p.y - oy).c_str());
              if (++n % 4 == 0 && k < outline.size()) w.put("\n     ");
            }
          };
          if (!outline.empty()) {
            w.put("   (outline (path signal 0\n     ");
            put_outline_points();
            w.put(" ))\n");
          }
          if (const place_typ* c = list[i].component) {
            auto put_terms = [&](const term_typ* first, const char* kind) {
              for (const term_typ* t = first; t; t = t->next_in_list) {
                const shape_typ* s = t->shape;
                if (!s) continue;
                // The layer of the first shape stands for the terminal's whole chain.
                const char* layer = chip_layer_name(s);
                if (!layer) continue;
                bool rects = true;
                // A chain made of rectangles alone is written rectangle by rectangle. If any shape
                // is of another kind, the chain becomes one polygon from its outline points.
                for (const shape_typ* r = s; r; r = r->next) rects = rects && r->shapeKind() == RECTANGLE;
                if (rects) {
                  for (const shape_typ* r = s; r; r = r->next)
                    w.put("   (%s (rect %s %s%s   ))\n", kind, layer, coords(r->xlo - ox, r->ylo - oy).c_str(),
                          coords(r->xhi - ox, r->yhi - oy).c_str());
                  continue;
                }
                w.put("   (%s (poly %s 0", kind, layer);
                int n = 0;
                for (const auto& [x, y] : outline_points(s)) {
                  w.put("%s", n++ % 4 == 0 ? "\n     " : "");
                  w.put("%s", coords(x - ox, y - oy).c_str());
                }
                w.put("   ))\n");
              }
            };
            put_terms(c->keepoutTerm(), "keepout");
            put_terms(c->conductors, "conductor");
          }
          // The whole block is closed on metal1, whatever keepouts its component brought along.
          if (!outline.empty()) {
            w.put("   (keepout (poly metal1 0\n     ");
            put_outline_points();
            w.put(" ))\n");
          } else {
            w.put("   (keepout (rect metal1 %s%s   ))\n", coords(xlo, ylo).c_str(), coords(xhi, yhi).c_str());
          }
          for (const dummy_node& a : areas()) {
            // number[i] is at least 1 here, so areas that belong to no numbered block are passed
            // over.
            if (a.block != number[i]) continue;
            for (const dummy_rect& r : a.rects) {
              // Kinds without a head write nothing in the image; the metal4 ground areas were
              // already written in the structure section.
              const char* head = r.kind == kDummyKeepoutMetal2     ? "   (keepout (rect metal2"
                                 : r.kind == kDummyConductorMetal2 ? "   (conductor (rect metal2"
                                 : r.kind == kDummyKeepoutMetal3   ? "   (keepout (rect metal3"
                                                                   : nullptr;
              if (head)
                w.put("%s %s%s   ))\n", head, coords(r.xlo - ox, r.ylo - oy).c_str(),
                      coords(r.xhi - ox, r.yhi - oy).c_str());
            }
          }
          w.put("  )\n");
        }
        // All pins share this padstack, whatever shape they have in the design. Its name must
        // match the one in the pin lines above.
        w.put("  (via_image PAD_1\n   (shape (rect metal1 -0.3 -0.3 0.3 0.3))   (shape (rect metal2 -0.3 -0.3 0.3 0.3))  )\n");
        // This image and the three after it carry the names listed in the via line of the
        // structure section, so the names have to change in both places.
        w.put("  (via_image v12\n    (shape (rect metal1 -0.2 -0.2 0.2 0.2))\n    (shape (rect metal2 -0.2 -0.2 0.2 0.2)))\n");
        w.put("  (via_image v23\n    (shape (rect metal2 -0.2 -0.2 0.2 0.2))\n    (shape (rect metal3 -0.2 -0.2 0.2 0.2)))\n");
        w.put("  (via_image v34\n    (shape (rect metal3 -0.2 -0.2 0.2 0.2))\n    (shape (rect metal4 -0.2 -0.2 0.2 0.2)))\n");
        w.put("  (via_image vthru\n    (shape (rect signal -0.2 -0.2 0.2 0.2)))\n");
        w.put(" )\n");

        w.put(" (network \n");
        for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
          std::vector<std::pair<int, int>> in_blocks;
          int pin_count = 0;
          for (const term_typ* t = n->first_term; t; t = t->pterm) {
            pin_count += pin_like(t) ? 1 : 0;
            if (auto it = where.find(t); it != where.end()) in_blocks.push_back(it->second);
          }
          // With component outlines every net of two pins or more is the
          // chip's; a net none of whose pins lies in a block has nothing to
          // join there and would leave an empty pin list the reader refuses.
          const bool component_outlines = flags & write_flags::kChangedOnly;
          // Take a net of three pins with one in a block. Without component outlines it counts 1
          // and is left out; with them it counts 3 and is written with that one pin.
          if ((component_outlines ? pin_count : static_cast<int>(in_blocks.size())) < 2 || in_blocks.empty()) continue;
          // Turns net order round, so when one pin per block is kept it is the net's last: with
          // pins 3 and 7 of block 1 on the net, BLOCK_1-7 is written.
          std::reverse(in_blocks.begin(), in_blocks.end());
          w.put("  (net %s (pins", design_name_text(n->name).c_str());
          std::set<int> written;
          for (const auto& [b, pin] : in_blocks) {
            if (!(flags & 0x4) && !written.insert(b).second) continue;
            // The stored block is a list position and has to go through number to match the
            // placement. It is not 0, since this very pin gave the block its number.
            w.put(" BLOCK_%d-%d", number[b - 1], pin);
          }
          w.put("))\n");
        }
        w.put(" )\n");
        w.put(")\n");
        if (pcb) pop_unit();
        return w.failed ? 1 : 0;
      },
      nullptr);
}
