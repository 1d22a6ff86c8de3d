/*
 * Writes images as text, taking the geometry from the first placed component of each image and
 * converting it back to the image's frame. For each layer the options choose between writing
 * copper and keepouts whole, or writing only the conductors reachable from outside and replacing
 * the rest with keepout rectangles or the outline. A simplified_write object carries one image's
 * state: keepouts and pin groups are collected first, and the writing methods then read them.
 * Entry points write one file per image, one shared file, or a library section; the last renames
 * images in memory until restore_image_names puts the old names back.
 */
#include "place/dataprep/simplified_images.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_set>

#include "checks/conflict_check.h"
#include "checks/report_output.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/placement/identical.h"
#include "database/placement/place_data.h"
#include "database/properties.h"
#include "database/rotate.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "output/design_image_file.h"
#include "output/output_files.h"
#include "output/session_library.h"
#include "output/track_scan.h"
#include "output/wires_writer.h"
#include "place/dataprep/identical_relations.h"
#include "runtime/messages.h"
#include "runtime/units.h"
#include "runtime/wildcard.h"

namespace {

// A zlo of 0 stands for all layers, so such a shape runs from layer 1 to design_layer_count.
int shape_first_layer(const shape_typ* s) { return s->zlo ? s->zlo : 1; }
int shape_last_layer(const shape_typ* s) { return s->zlo ? s->zhi : design_layer_count; }

// Layers beyond the table read as false, so an empty table means that no layer has the flag.
bool flag_at(const std::vector<bool>& table, int layer) {
  return layer >= 0 && static_cast<size_t>(layer) < table.size() && table[static_cast<size_t>(layer)];
}

// The element a keepout shape opens, by its owner kind; the shape follows
// at once.
std::string simplified_keepout_prefix(const shape_typ* s) { return std::string("  (") + keepout_keyword(s); }

// Boxes that merely touch at an edge or corner count as meeting.
bool shape_meets_box(const shape_typ* s, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  return s->xlo <= xhi && xlo <= s->xhi && s->ylo <= yhi && ylo <= s->yhi;
}

// One image write: the component it is taken from and what it writes.
struct simplified_write {
  FILE* out = nullptr;
  image_typ* image = nullptr;
  // Pins, conductors and wires are read from this placed component, so their coordinates are in
  // the design's frame until a writer converts them.
  place_typ* component = nullptr;
  const simplified_image_options* options = nullptr;
  // The nets of the component's pins; those on two or more pins.
  std::vector<net_typ*> nets;
  std::unordered_set<const net_typ*> multi_pin;
  // Each pin's conductors.
  std::vector<std::pair<term_typ*, std::vector<term_typ*>>> groups;
  // The component's keepouts: its own keepout terminals when it has them,
  // else its image's, each with its box as placed.
  struct own_keepout {
    // The shape keeps its own coordinates for writing, while the box beside it is always in the
    // design's frame, for comparison with the component's copper. image_frame tells whether the
    // two differ.
    shape_typ* shape;
    bool image_frame;
    int32_t xlo, ylo, xhi, yhi;
  };
  std::vector<own_keepout> keepout_shapes;

  // Must run before pins, conductors_and_vias and keepouts, because blocked and keepouts read the
  // list it fills. When the component has keepout terminals of its own, the image's are ignored.
  void collect_keepouts() {
    if (component->keepouts) {
      for (const term_typ* t = component->keepouts; t; t = t->next_in_list)
        for (shape_typ* s = t->shape; s; s = s->next) keepout_shapes.push_back({s, false, s->xlo, s->ylo, s->xhi, s->yhi});
      return;
    }
    const int mirror = placed_mirror(component->mirror, component->side);
    for (const term_typ* t = image->keepouts; t; t = t->next_in_list)
      for (shape_typ* s = t->shape; s; s = s->next) {
        // The box starts inside out, so the first corner sets all four limits. All four corners
        // are turned because rotation can exchange the extents: a box 10 wide and 4 high becomes 4
        // wide and 10 high after a quarter turn.
        own_keepout k{s, true, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const int32_t x : {s->xlo, s->xhi})
          for (const int32_t y : {s->ylo, s->yhi}) {
            int32_t px, py;
            rotate_offset(component->x, component->y, x, y, &px, &py, component->rotation * 0.01, mirror);
            k.xlo = std::min(k.xlo, px), k.ylo = std::min(k.ylo, py);
            k.xhi = std::max(k.xhi, px), k.yhi = std::max(k.yhi, py);
          }
        keepout_shapes.push_back(k);
      }
  }

  // Common settings for shapes in the design's frame: they are written relative to the component.
  // Callers add the layer and the polygon handling.
  image_shape_options frame(const char* prefix) const {
    image_shape_options o;
    o.prefix = prefix;
    o.relative = true;
    o.component = component;
    o.integer_units = options->integer_units;
    return o;
  }

  // A shape of the component's own that stands between the conductor's
  // shape and the outline: a terminal of another net or a keepout.
  bool blocked(const term_typ* conductor, int layer, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) const {
    // Terminals on the conductor's own net never block it, so copper of one net may lie between a
    // shape and the outline.
    auto any = [&](const term_typ* list) {
      for (const term_typ* t = list; t; t = t->next_in_list) {
        if (t == conductor || t->net() == conductor->net()) continue;
        for (const shape_typ* s = t->shape; s; s = s->next)
          if (shape_first_layer(s) <= layer && layer <= shape_last_layer(s) && shape_meets_box(s, xlo, ylo, xhi, yhi)) return true;
      }
      return false;
    };
    if (any(component->pins) || any(component->conductors)) return true;
    for (const own_keepout& k : keepout_shapes)
      if (shape_first_layer(k.shape) <= layer && layer <= shape_last_layer(k.shape) && k.xlo <= xhi && xlo <= k.xhi &&
          k.ylo <= yhi && ylo <= k.yhi)
        return true;
    return false;
  }

  // Whether a router outside the image could reach the shape on the layer:
  // towards one side at least no copper of another net and no keepout of
  // the component lies between it and the outline (or no outline edge lies
  // that way at all).
  bool exposed(const term_typ* conductor, const shape_typ* s, int layer) const {
    if (s->shapeKind() == PATH && s->dir() > 4) return false;
    // Sides 0 and 1 look up and down along y, sides 2 and 3 right and left along x. One open side
    // is enough to return true.
    for (int side = 0; side < 4; ++side) {
      const bool along_y = side < 2;
      const bool up = side == 0 || side == 2;
      bool found = false;
      int32_t nearest = 0;
      for (const shape_typ* e = component->shapes; e; e = e->next) {
        // Only axis-parallel outline edges are considered; a slanted or zero-length edge is
        // neither horizontal nor vertical and is passed over.
        const bool horizontal = e->ypt == e->ysize && e->xpt != e->xsize;
        const bool vertical = e->xpt == e->xsize && e->ypt != e->ysize;
        if (along_y ? !horizontal : !vertical) continue;
        const int32_t at = along_y ? e->ypt : e->xpt;
        const int32_t from = along_y ? (up ? s->yhi : s->ylo) : (up ? s->xhi : s->xlo);
        // Edges behind the shape's facing side are dropped and the closest one ahead is kept.
        // Looking up from a shape whose yhi is 20, with horizontal edges at 0, 50 and 100, the
        // nearest is 50.
        if (up ? at < from : at > from) continue;
        if (!found || (up ? at < nearest : at > nearest)) nearest = at, found = true;
      }
      if (!found) return true;
      // The tested box is as wide as the shape and reaches from its facing side to the nearest
      // edge, in the example above y from 20 to 50.
      const bool stopped = along_y ? blocked(conductor, layer, s->xlo, up ? s->yhi : nearest, s->xhi, up ? nearest : s->ylo)
                                   : blocked(conductor, layer, up ? s->xhi : nearest, s->ylo, up ? nearest : s->xlo, s->yhi);
      if (!stopped) return true;
    }
    return false;
  }

  // Paths, circles and arcs carry their width in diameter; other shapes use the shorter side of
  // their box.
  static int32_t width_of(const shape_typ* s) {
    if (s->shapeKind() == PATH || s->shapeKind() == CIRCLE || s->shapeKind() == ARC) return s->diameter;
    return std::min(s->xhi - s->xlo, s->yhi - s->ylo);
  }

  // A conductor's shapes that a router outside could meet, on the layers
  // where they are exposed or kept whole; one element for the conductor.
  void visible_shapes(term_typ* t, const char* prefix) {
    const shape_typ* first = t->shape;
    if (!first) return;
    // With several shapes or several layers the element is left open between writes and closed at
    // the end. A single shape on a single layer is written as a complete element, so no closing
    // parenthesis may follow it.
    const bool open = first->next || shape_first_layer(first) != shape_last_layer(first);
    bool opened = false;
    for (shape_typ* s = t->shape; s; s = s->next) {
      if (s->shapeKind() == POLYGON || (s->shapeKind() == PATH && s->dir() > 4)) continue;
      if (width_of(s) == 0 || !s->zoned()) continue;
      for (int z = shape_first_layer(s); z <= shape_last_layer(s); ++z) {
        // A layer marked no_simplification skips the exposure test, so its copper is written even
        // when it is enclosed.
        if (!flag_at(options->no_simplification, z) && !exposed(t, s, z)) continue;
        // Only the first shape written carries the prefix that opens the element; the ones after
        // it continue the same element.
        image_shape_options o = frame(opened ? nullptr : prefix);
        o.layer = z;
        o.single = true;
        o.keep_open = open;
        write_image_shape(out, s, o);
        opened = true;
      }
    }
    // Nothing was opened if every shape was skipped or hidden, and a parenthesis here would then
    // close the enclosing image element.
    if (open && opened) std::fputs(")\n", out);
  }

  // A pin, or a conductor of a net on several pins, whole; any other
  // conductor as far as it is visible.
  void terminal_shapes(term_typ* t, bool conductor, const char* prefix) {
    // Pins pass conductor as false and so are always written whole. A conductor on a single-pin
    // net is reduced to its visible shapes.
    if (conductor && !multi_pin.count(t->net())) return visible_shapes(t, prefix);
    for (shape_typ* s = t->shape; s; s = s->next) {
      // A polygon is written whole from its first shape, its outline or
      // (a pad keeps only its pieces) the area its pieces cover.
      if (s->polygonShape() && !s->polygonStart()) continue;
      if (is_polygon_piece(s) && polygon_pieces_have_outline(s)) continue;
      image_shape_options o = frame(prefix);
      if (s->polygonShape()) o.force_polygon = true;
      else o.single = true;
      // Each layer gets its own element, so a shape spanning layers 1 to 3 is written three times.
      for (int z = shape_first_layer(s); z <= shape_last_layer(s); ++z) {
        o.layer = z;
        write_image_shape(out, s, o);
      }
    }
  }

  void properties(const user_property_typ* p) {
    for (; p; p = p->next) {
      std::fputs("  (property", out);
      if (p->kind() == prop_kind::kInteger) std::fprintf(out, " (%s %d)", p->name, p->int_value);
      else if (p->kind() == prop_kind::kReal) std::fprintf(out, " (%s %9.3f)", p->name, p->real_value);
      else std::fprintf(out, " (%s %s)", p->name, design_name_text(p->text ? p->text : "").c_str());
      std::fputs(")\n", out);
    }
  }

  // Follows the wires from a pin through the component's other terminals
  // (not its pins): each one met belongs to the pin.
  std::vector<term_typ*> collect_pin_conductors(term_typ* pin) {
    // The set holds wires and terminals alike and the start pin is in it from the outset, so loops
    // in the wiring end and no terminal is found twice in one call.
    std::vector<term_typ*> found, todo{pin};
    std::unordered_set<const void*> seen{pin};
    while (!todo.empty()) {
      term_typ* at = todo.back();
      todo.pop_back();
      for (link_typ* l = at->rebuildLinks(); l; l = l->next) {
        auto* w = static_cast<wire_typ*>(l->item);
        if (!w || w->state() == WIRE_DELETED || !seen.insert(w).second) continue;
        for (term_typ* end : {w->from, w->to}) {
          // Pins and terminals of other components are not entered, so the walk stops at them and
          // cannot run on into the copper beyond another pin.
          if (!end || end->component() != component || end->isPinOrSmd() || !seen.insert(end).second) continue;
          found.push_back(end);
          todo.push_back(end);
        }
      }
    }
    return found;
  }

  // Assigns the component's conductors to its pins. When the options leave this step out, nets,
  // multi_pin and groups stay empty and the conductors are written on their own instead.
  void make_groups() {
    std::vector<int> counts;
    for (term_typ* p = component->pins; p; p = p->next_in_list) {
      net_typ* n = p->net();
      if (!n) continue;
      const auto at = std::find(nets.begin(), nets.end(), n);
      // counts runs parallel to nets. Pins on nets A, B, A give nets A, B with counts 2, 1, so
      // only A enters multi_pin.
      if (at == nets.end()) nets.push_back(n), counts.push_back(1);
      else ++counts[static_cast<size_t>(at - nets.begin())];
    }
    for (size_t i = 0; i < nets.size(); ++i)
      if (counts[i] > 1) multi_pin.insert(nets[i]);
    for (term_typ* p = component->pins; p; p = p->next_in_list) {
      std::vector<term_typ*> group;
      // On a net with several pins only the wiring tells which conductor belongs to which pin. On
      // a net with one pin, every conductor of the net belongs to it and no walk is needed.
      if (p->net() && multi_pin.count(p->net())) {
        group = collect_pin_conductors(p);
      } else if (p->net()) {
        for (term_typ* t = component->conductors; t; t = t->next_in_list)
          if (t->net() == p->net()) group.push_back(t);
      }
      groups.emplace_back(p, group);
    }
  }

  // Without make_groups this is false for every net, which makes conductors_and_vias write all
  // conductors.
  bool collected(const net_typ* n) const { return n && std::find(nets.begin(), nets.end(), n) != nets.end(); }

  // Each pin's element holds its own shapes, then those of the conductors grouped with it, then
  // the properties of its image pin, and is closed last.
  void pins() {
    for (term_typ* p = component->pins; p; p = p->next_in_list) {
      std::fprintf(out, "  (spin %s ", design_name_text(p->name() ? p->name() : "").c_str());
      terminal_shapes(p, false, "  (shapes ");
      for (const auto& [pin, group] : groups)
        if (pin == p)
          for (term_typ* t : group) terminal_shapes(t, true, "  (shapes ");
      if (const term_typ* element = image_pin_of(p)) properties(element->properties());
      std::fputs(")\n", out);
    }
  }

  void conductors_and_vias() {
    for (term_typ* t = component->conductors; t; t = t->next_in_list) {
      // Conductors on a net of one of the pins were left to the pin's group and must not be
      // written a second time.
      if (collected(t->net())) continue;
      const padstack_typ* pad = t->p_pads;
      if (t->isVia() || (pad && pad->usable_as_via)) {
        // A padstack that has an array_base is written under the name of that base padstack.
        const padstack_typ* named = pad && pad->array_base ? pad->array_base : pad;
        int32_t x, y;
        to_component_frame(t->x, t->y, component, &x, &y);
        const std::string quoted = design_name_text(named && named->name ? named->name : "");
        const char* name = quoted.c_str();
        if (options->integer_units) {
          std::fprintf(out, "  (via %s %d %d)\n", name, x, y);
        } else {
          double ux = 0, uy = 0;
          to_user_units_d(x, &ux);
          to_user_units_d(y, &uy);
          std::fprintf(out, "  (via %s %.5f %.5f)\n", name, ux, uy);
        }
        continue;
      }
      visible_shapes(t, "  (conductor ");
    }
  }

  void identical_pins() {
    for (const identical_group& g : image_identical_groups(image)) {
      std::fputs("  (identical_pin", out);
      for (size_t i = 0; i < g.members.size(); ++i) {
        const char* name = g.members[i] ? g.members[i]->name() : nullptr;
        if (!name) continue;
        // A name shared by several members is written once, at its last occurrence: members A, B,
        // A come out as B A. Members without a name are left out.
        bool later = false;
        for (size_t j = i + 1; j < g.members.size() && !later; ++j)
          later = g.members[j] && g.members[j]->name() && std::strcmp(g.members[j]->name(), name) == 0;
        if (!later) std::fprintf(out, " %s", design_name_text(name).c_str());
      }
      // Type 1 is must_join and 3 is weak; any other value is written as strong.
      std::fputs(g.type == 1 ? " (type must_join)" : g.type == 3 ? " (type weak)" : " (type strong)", out);
      std::fputs(")\n", out);
    }
  }

  bool holds_copper(int layer) const {
    for (const term_typ* list : {component->pins, component->conductors})
      for (const term_typ* t = list; t; t = t->next_in_list)
        for (const shape_typ* s = t->shape; s; s = s->next)
          if (shape_first_layer(s) <= layer && layer <= shape_last_layer(s)) return true;
    return false;
  }

  // Handles each layer in one of three ways, tried in this order: no_simplification writes the
  // keepouts as they are, as_big_keepout writes the image's outline as one keepout, and the rest
  // get the rectangles of a scan. Layers that hold no copper are passed over unless they are
  // marked no_simplification.
  void keepouts() {
    std::unique_ptr<track_scan> scan;
    int32_t bxlo = 0, bylo = 0, bxhi = 0, byhi = 0;
    int bzlo = 0, bzhi = 0;
    for (int z = 1; z <= design_layer_count; ++z) {
      const bool own = flag_at(options->no_simplification, z);
      if (!own && !holds_copper(z)) continue;
      if (own) {
        const shape_typ* previous = nullptr;
        for (const own_keepout& k : keepout_shapes) {
          // The predecessor is updated before the layer test, so a shape skipped on this layer
          // still counts as the one before its neighbour.
          const shape_typ* before = previous;
          previous = k.shape;
          if (shape_first_layer(k.shape) > z || z > shape_last_layer(k.shape)) continue;
          // A polygon is written whole from its first edge, or from the
          // first piece of its area once it is zoned; its other edges and
          // pieces are no keepouts of their own.
          const int kind = k.shape->shapeKind();
          const bool area = k.shape->polygonShape() && k.shape->polygonStart() && kind != PATH && kind != POLYGON;
          const bool polygon = kind == POLYGON || area;
          // The next link proves that both shapes are in the same chain. Shapes of two terminals
          // can be neighbours in the list, but the later one is then not treated as a
          // continuation.
          const bool follows = before && before->next == k.shape && before->polygonShape();
          if (follows && kind == POLYGON && before->shapeKind() == POLYGON && !k.shape->polygonStart()) continue;
          if (follows && !area && kind != POLYGON && before->shapeKind() != POLYGON && k.shape->polygonShape()) continue;
          const std::string prefix = simplified_keepout_prefix(k.shape);
          image_shape_options o = frame(prefix.c_str());
          // An image keepout is in the image's frame already.
          if (k.image_frame) o.relative = false, o.component = nullptr;
          o.layer = z;
          o.single = !polygon;
          o.this_layer_only = true;
          write_image_shape(out, k.shape, o);
        }
        continue;
      }
      if (flag_at(options->as_big_keepout, z)) {
        // Without an outline, a layer marked this way gets no keepout at all.
        if (!image->outline) continue;
        image_shape_options o;
        o.prefix = "  (keepout  ";
        o.layer = z;
        o.force_polygon = true;
        o.integer_units = options->integer_units;
        write_image_shape(out, image->outline, o);
        continue;
      }
      // The scan is built on the first layer that needs it, with the copper and keepouts of all
      // layers marked at once, and reused for the later ones. If the box cannot be had or simplify
      // fails, no further layers are written.
      if (!scan) {
        if (!component_bbox(component, &bxlo, &bylo, &bxhi, &byhi, &bzlo, &bzhi)) return;
        // The box holds the component's conductors and keepouts too: they
        // may reach past its pins and outline.
        auto grow = [&](int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
          bxlo = std::min(bxlo, xlo), bylo = std::min(bylo, ylo), bxhi = std::max(bxhi, xhi), byhi = std::max(byhi, yhi);
        };
        for (const term_typ* t = component->conductors; t; t = t->next_in_list)
          for (const shape_typ* s = t->shape; s; s = s->next) grow(s->xlo, s->ylo, s->xhi, s->yhi);
        for (const own_keepout& k : keepout_shapes) grow(k.xlo, k.ylo, k.xhi, k.yhi);
        scan = std::make_unique<track_scan>(bxlo, bylo, bxhi, byhi, 1.0, false);
        for (const term_typ* list : {component->pins, component->conductors})
          for (const term_typ* t = list; t; t = t->next_in_list)
            for (const shape_typ* s = t->shape; s; s = s->next) {
              // Shapes without area may have widened the box above, but they are not marked.
              if (s->xhi <= s->xlo || s->yhi <= s->ylo) continue;
              for (int l = shape_first_layer(s); l <= shape_last_layer(s); ++l) scan->mark(l, s->xlo, s->ylo, s->xhi, s->yhi);
            }
        for (const own_keepout& k : keepout_shapes) {
          if (k.xhi <= k.xlo || k.yhi <= k.ylo) continue;
          for (int l = shape_first_layer(k.shape); l <= shape_last_layer(k.shape); ++l) scan->mark(l, k.xlo, k.ylo, k.xhi, k.yhi);
        }
        if (!scan->simplify()) return;
      }
      for (const scan_block& b : scan->blocks(z)) {
        int32_t raw[4];
        // Blocks are counted from the lower corner of the scanned box, so that corner is added
        // back before the conversion. With bxlo at 1000, a block starting at 20 lies at 1020 in
        // the design.
        rect_to_component_frame(b.xlo + bxlo, b.ylo + bylo, b.xhi + bxlo, b.yhi + bylo, component, raw);
        if (options->integer_units) {
          std::fprintf(out, "  (keepout (rect %s %d %d %d %d))\n", design_name_text(layer_name(z)).c_str(), raw[0], raw[1], raw[2], raw[3]);
        } else {
          double v[4] = {0, 0, 0, 0};
          for (int i = 0; i < 4; ++i) to_user_units_d(raw[i], &v[i]);
          std::fprintf(out, "  (keepout (rect %s %.5f %.5f %.5f %.5f))\n", design_name_text(layer_name(z)).c_str(), v[0], v[1], v[2], v[3]);
        }
      }
    }
  }
};

// Returns null for an image that no component uses; such an image has no geometry to write from.
place_typ* first_component_of(const image_typ* image) {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->pimage == image) return c;
  return nullptr;
}

}  // namespace

term_typ* image_pin_of(const term_typ* terminal) { return terminal ? terminal->imagePin() : nullptr; }

// With a suffix the name is simply extended and not tested against existing images. Without one, a
// number is raised until the name is free: "cell" gives "cell_sim1", and "cell_sim4" gives
// "cell_sim5".
std::string simplified_image_name(const image_typ* image, const char* suffix) {
  std::string name = image && image->name ? image->name : "image";
  if (suffix && *suffix) return name + suffix;
  std::string number = "0";
  size_t cut = std::string::npos;
  // The first "_sim" in any case is taken, and the text after it is replaced by the new number:
  // "cell_sim3b" goes on as "cell_sim4". A name that ends in "_sim" leaves the number at 0 and so
  // starts with 1.
  for (size_t i = 0; i + 4 <= name.size(); ++i)
    if (strncasecmp(name.c_str() + i, "_sim", 4) == 0) {
      cut = i + 4;
      break;
    }
  if (cut == std::string::npos) {
    name += "_sim";
  } else {
    if (cut < name.size()) number = name.substr(cut);
    name.resize(cut);
  }
  long value = std::strtol(number.c_str(), nullptr, 10);
  std::string candidate;
  do candidate = name + std::to_string(++value);
  while (find_image(candidate.c_str()));
  return candidate;
}

int write_simplified_image(image_typ* image, const simplified_image_options& options) {
  set_rules_for_wire(nullptr);
  place_typ* component = first_component_of(image);
  // An image without a component writes nothing and still returns 0, as does a refused overwrite
  // further down. Only a file that cannot be opened or closed gives 1.
  if (!component) return 0;
  const std::string name = options.name.empty() ? simplified_image_name(image, options.suffix.c_str()) : options.name;
  std::string file = options.file.empty() ? name + ".i" : options.file;
  // A stream passed in belongs to the caller: it is neither checked for overwriting nor closed
  // here, and no message is sent for it.
  FILE* out = options.stream;
  if (!out) {
    if (ok_to_overwrite_file(file.c_str(), false) != 0) return 0;
    out = report_open_file(file.c_str(), nullptr, "w");
    if (!out) return 1;
  }
  simplified_write w;
  w.out = out, w.image = image, w.component = component, w.options = &options;
  std::fprintf(out, "(image %s\n", design_name_text(name.c_str()).c_str());
  if (image->side_kind == 1) std::fputs("  (side front)\n", out);
  else if (image->side_kind == 2) std::fputs("  (side back)\n", out);
  if (!options.extra_line.empty()) std::fprintf(out, "%s\n", options.extra_line.c_str());
  if (image->outline) {
    image_shape_options o;
    o.prefix = "  (outline  ";
    o.layer = 1;
    o.integer_units = options.integer_units;
    write_image_shape(out, image->outline, o);
  }
  w.properties(image->properties);
  // Keepouts and groups have to be complete before the first writing method runs, since these only
  // read them.
  w.collect_keepouts();
  if (options.pin_groups) w.make_groups();
  w.pins();
  w.conductors_and_vias();
  w.identical_pins();
  w.keepouts();
  std::fputs(")\n", out);
  if (!options.stream) {
    // A file that could not be put in place was reported as such.
    if (report_close_file(out) != 0) return 1;
    emit_message("infoWriteFile", "Simplified image", file.c_str());
  }
  return 0;
}

// Writes the images with all copper and keepouts whole. An empty name or one with a wildcard gives
// a file per image; a plain name puts all images into one file.
int write_single_image(const char* given) {
  if (check_same_identical_pin_names({}, true, false) != 0) return 0;
  const std::string pattern = given ? given : "";
  simplified_image_options options;
  // Layers are numbered from 1, so the table needs one entry more than the layer count. With every
  // flag set, neither the exposure test nor the scan is used.
  options.no_simplification.assign(static_cast<size_t>(design_layer_count) + 1, true);
  options.pin_groups = false;
  options.extra_line = "  (dataprep)";
  const std::vector<image_typ*> images = images_of_components({}, false);
  const size_t wildcard = pattern.find(wildcard_char());
  if (pattern.empty() || wildcard != std::string::npos) {
    int result = 0;
    for (image_typ* image : images) {
      options.file.clear();
      // The first wildcard is replaced by the image's name: if the wildcard is "*", "new*.i" for
      // image "cell" gives "newcell.i".
      if (!pattern.empty()) options.file = pattern.substr(0, wildcard) + (image->name ? image->name : "") +
                                           pattern.substr(wildcard + 1);
      // A failure is remembered, but the remaining images are still written.
      result |= write_simplified_image(image, options);
    }
    return result;
  }
  if (ok_to_overwrite_file(pattern.c_str(), false) != 0) return 0;
  FILE* out = report_open_file(pattern.c_str(), nullptr, "w");
  if (!out) return 1;
  options.stream = out;
  // The results can be ignored, since write_simplified_image returns only 0 when it is given a
  // stream.
  for (image_typ* image : images) write_simplified_image(image, options);
  if (report_close_file(out) != 0) return 1;
  emit_message("infoWriteFile", "Simplified image", pattern.c_str());
  return 0;
}

namespace {

// The images the session library renamed, with the names they had.
struct org_image_name_typ {
  // The list keeps the old name strings alive while the images carry new ones; restore_image_names
  // hands them back.
  image_typ* image;
  char* name;
};
std::vector<org_image_name_typ>& renamed_images() {
  static std::vector<org_image_name_typ> list;
  return list;
}

// The image table still holds a renamed image under its old name, so the
// names given in this write are tested here too.
std::string unused_simplified_name(const image_typ* image) {
  std::string name = simplified_image_name(image, nullptr);
  auto taken = [&](const std::string& n) {
    for (const org_image_name_typ& r : renamed_images())
      if (r.image->name && strcasecmp(r.image->name, n.c_str()) == 0) return true;
    return false;
  };
  if (!taken(name)) return name;
  // The next free number after the one just chosen.
  const size_t digits = name.find_last_not_of("0123456789") + 1;
  const std::string stem = name.substr(0, digits);
  long value = std::strtol(name.c_str() + digits, nullptr, 10);
  do name = stem + std::to_string(++value);
  while (taken(name) || find_image(name.c_str()));
  return name;
}

int32_t database_units_per_inch() {
  // The unit is pushed only for reading the resolution and must be popped again, or later
  // conversions would work in inches.
  push_unit("INCH");
  const double per_inch = current_resolution();
  pop_unit();
  return static_cast<int32_t>(std::lround(per_inch));
}

}  // namespace

// Writes a library section for the placed images whose identical pins have changed, and leaves
// each of them under its new name. restore_image_names has to be called afterwards to undo the
// renaming.
int write_vidadido_library(FILE* f) {
  if (check_same_identical_pin_names({}, false, false) != 0) return 1;
  simplified_image_options options;
  options.no_simplification.assign(static_cast<size_t>(design_layer_count) + 1, true);
  options.pin_groups = false;
  options.integer_units = true;
  options.stream = f;
  bool any = false;
  for (image_typ* image = image_typ::firstImage(); image; image = image->next) {
    if (!(image->state & image_state::kIdenticalPinsChanged) || !first_component_of(image)) continue;
    // The section is opened with the first image that qualifies, so nothing at all is written when
    // there is none.
    if (!any) std::fprintf(f, "(library\n   (resolution %s %d)\n", "INCH", database_units_per_inch());
    any = true;
    // Microns, unless the design's resolution is coarser than a micron:
    // read back, that unit would be truncated to database units and warned about.
    const std::string unit = unit_holds_database_unit("um") ? "um" : master_unit_name();
    if (data_preparation_mode()) {
      options.extra_line = "  (unit " + unit + ") (dataprep)";
    } else {
      const place_elec_typ* e = image->electrical;
      options.extra_line = "  (unit " + unit + ") (new_image)\n  (property (type " +
                           (e && e->type_name ? e->type_name : "") + "))";
    }
    // The name is chosen inside the loop because it depends on the names given to the images
    // before it.
    options.name = unused_simplified_name(image);
    write_simplified_image(image, options);
    // The old pointer must be saved before it is overwritten. The new name is a strdup copy,
    // matching the free in restore_image_names.
    renamed_images().push_back({image, image->name});
    image->name = strdup(options.name.c_str());
  }
  if (any) std::fputs(")\n", f);
  return 0;
}

// Frees the temporary names and puts the original strings back. Clearing the list makes a second
// call do nothing, so no name is freed twice.
void restore_image_names() {
  for (org_image_name_typ& r : renamed_images()) {
    std::free(r.image->name);
    r.image->name = r.name;
  }
  renamed_images().clear();
}
