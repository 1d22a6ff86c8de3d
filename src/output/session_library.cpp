#include "output/session_library.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <set>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/keepout_windows.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/placement/identical.h"
#include "database/placement/place_data.h"
#include "database/properties.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "output/output_files.h"
#include "output/padstack_files.h"
#include "output/wires_writer.h"
#include "reader/library_section.h"
#include "reader/placement_model_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/strings.h"
#include "runtime/units.h"

namespace {

// An image loaded under the name of another one (an ECO's changed image
// beside the design's): read back, its definition would replace the other's
// for every component of that name, so it is not written.
bool name_shared(const image_typ* image) {
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
    if (i != image && compare_names(i->name, image->name)) return true;
  return false;
}

std::vector<const image_typ*> images_to_write() {
  std::set<const image_typ*> used;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (const image_typ* i : {c->pimage, c->images[0], c->images[1]})
      if (i) used.insert(i);
  std::vector<const image_typ*> images;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
    if ((i->state & image_state::kDefinedAfterLoad) && (i->state & image_state::kDefined) && used.count(i) &&
        !name_shared(i))
      images.push_back(i);
  return images;
}

// The padstack a pin names in the library: a via array made for the pin
// from a template is named by the template.
const padstack_typ* named_padstack(const term_typ* pin) {
  const padstack_typ* p = pin->p_pads;
  return p && p->array_base ? p->array_base : p;
}

// Every descriptor of the chain as "(keyword descriptor)"; shapes on no
// layer the design file can name are left out, keyword and all.
// entries: what follows each descriptor inside its list (a conductor's
// "(mosfet)"), or none.
void put_shape_entries(file_writer& w, const shape_typ* chain, const char* indent, const char* keyword,
                       const char* entries = nullptr) {
  for (const shape_typ* s = chain; s && !w.failed;) {
    if (!shape_layer_name(s)) {
      s = s->next;
      continue;
    }
    w.put("%s(%s ", indent, keyword ? keyword : keepout_keyword(s));
    s = write_shape_descriptor(w, s, nullptr);
    w.put("%s)\n", entries ? entries : "");
  }
}

// The windows an image's polygon keepout keeps beside its border, on the
// border's layer: read back, its parts open them again.
std::string keepout_window_entries(const term_typ* k) {
  const std::vector<keepout_window>* windows = keepout_windows(k);
  const char* layer = k->shape ? shape_layer_name(k->shape) : nullptr;
  if (!windows || !layer) return {};
  return window_entries(*windows, layer);
}

}  // namespace

std::string window_entries(const std::vector<keepout_window>& windows, const char* layer) {
  if (!layer) return {};
  std::string quoted;
  const char* l = design_name_chars(layer, quoted);
  std::string out;
  for (const keepout_window& corners : windows) {
    out += std::string(" (window (poly ") + l + " 0";
    for (const auto& [x, y] : corners) out += " " + std::to_string(x) + " " + std::to_string(y);
    out += "))";
  }
  return out;
}

namespace {

// A transistor gate keeps its mark when the image is read back.
const char* conductor_entries(const term_typ* c) { return (c->flags2 & term_flags2::kMosfet) ? " (mosfet)" : ""; }

// -- the library syntax of a PCB design ---------------------------------------------------

void write_pcb_image(file_writer& w, const image_typ* image) {
  w.put("  (image %s\n", design_name_text(image->name).c_str());
  if (image->side_kind == 1) w.put("   (side front)\n");
  else if (image->side_kind == 2) w.put("   (side back)\n");
  put_shape_entries(w, image->outline, "   ", "outline");
  const std::string rule = placement_hooks::image_place_rule_text(image, master_unit_name());
  if (!rule.empty()) w.put("   (place_rule %s)\n", rule.c_str());
  for (const term_typ* p = image->pins; p && !w.failed; p = p->next_in_list) write_image_pin_line(w, p, "   ");
  // A keepout's place rule stays with it: read back without it, the parts
  // round the image's components would be spaced by the design's rules.
  for (const term_typ* k = image->keepouts; k && !w.failed; k = k->next_in_list) {
    const std::string kept = placement_hooks::keepout_place_rule_text(k->pnet, master_unit_name());
    const std::string entries = keepout_window_entries(k) + (kept.empty() ? "" : " (place_rule " + kept + ")");
    put_shape_entries(w, k->shape, "   ", nullptr, entries.empty() ? nullptr : entries.c_str());
  }
  for (const term_typ* c = image->conductors; c && !w.failed; c = c->next_in_list)
    put_shape_entries(w, c->shape, "   ", "conductor", conductor_entries(c));
  w.put("  )\n");
}

// The padstacks the images' pins name that came with them from the part
// library (the base design has the others), in padstack-list order.
void write_loaded_padstacks(file_writer& w, const std::vector<const image_typ*>& images) {
  std::set<const padstack_typ*> named;
  for (const image_typ* i : images)
    for (const term_typ* p = i->pins; p; p = p->next_in_list)
      if (const padstack_typ* pad = named_padstack(p)) named.insert(pad);
  for (const padstack_typ* p = first_padstack(); p && !w.failed; p = p->next)
    if (padstack_defined_after_load(p) && named.count(p)) write_padstack_entry(w, p, true);
}

// -- the device text of an IC design ------------------------------------------------------

// A box as "(rect layer xlo ylo xhi yhi)" in database units, which the
// section's resolution line reads back whatever unit the image names.
void put_box(file_writer& w, const char* layer, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  w.put("(rect %s %d %d %d %d)", layer, xlo, ylo, xhi, yhi);
}

// A pad shape's box turned by the pin's rotation (quarter turns) about the
// pin origin, then moved to the pin: where the copper lies in the image.
void pin_box(const term_typ* pin, const shape_typ* s, int32_t out[4]) {
  int32_t xlo = s->xlo, ylo = s->ylo, xhi = s->xhi, yhi = s->yhi;
  const int quarters = ((static_cast<int>(std::lround(pin->rotation() / 90.0)) % 4) + 4) % 4;
  for (int q = 0; q < quarters; ++q) {
    const int32_t nxlo = -yhi, nxhi = -ylo, nylo = xlo, nyhi = xhi;
    xlo = nxlo, xhi = nxhi, ylo = nylo, yhi = nyhi;
  }
  out[0] = xlo + pin->x, out[1] = ylo + pin->y, out[2] = xhi + pin->x, out[3] = yhi + pin->y;
}

const char* layer_text(const shape_typ* s) {
  const char* name = shape_layer_name(s);
  return name ? name : "signal";
}

const char* text_property(const user_property_typ* list, const char* name) {
  for (const user_property_typ* p = list; p; p = p->next)
    if (p->kind() == prop_kind::kText && p->name && strcasecmp(p->name, name) == 0) return p->text;
  return nullptr;
}

// Must-join groups that share a pin are one group: the members of each later
// one join the first.
std::vector<identical_group> merged_must_join(std::vector<identical_group> groups) {
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].type != 1) continue;
    for (size_t j = i + 1; j < groups.size();) {
      const auto& later = groups[j].members;
      const bool shares = groups[j].type == 1 && std::any_of(later.begin(), later.end(), [&](const term_typ* m) {
                            return std::find(groups[i].members.begin(), groups[i].members.end(), m) !=
                                   groups[i].members.end();
                          });
      if (!shares) {
        ++j;
        continue;
      }
      for (term_typ* m : later)
        if (std::find(groups[i].members.begin(), groups[i].members.end(), m) == groups[i].members.end())
          groups[i].members.push_back(m);
      groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(j));
    }
  }
  return groups;
}

// The unit a device image's body is written in: microns, unless the design's
// resolution is coarser than a micron, where lengths in microns would read
// back truncated to database units and warned about; then the design's own.
const char* device_image_unit() { return unit_holds_database_unit("um") ? "um" : master_unit_name(); }

void write_device_image(file_writer& w, const image_typ* image) {
  const char* unit = device_image_unit();
  w.put("   (image %s\n", design_name_text(image->name).c_str());
  w.put("      (unit %s) (new_image)\n", unit);
  const char* type = image->electrical ? image->electrical->type_name : nullptr;
  const char* signature = text_property(image->properties, "signature");
  if (type || signature) {
    w.put("      (property\n");
    if (type) w.put("          (type %s)\n", type);
    if (signature) w.put("          (signature %s)\n", signature);
    w.put("      )\n");
  }
  if (const shape_typ* o = image->outline) {
    w.put("      (outline ");
    if (o->shapeKind() == RECTANGLE || o->shapeKind() == PATH) put_box(w, "signal", o->xlo, o->ylo, o->xhi, o->yhi);
    else w.put("(rect invalid_shape)");
    w.put(")\n");
  }
  // The image's own unit: its body's lengths are read in it.
  const std::string rule = placement_hooks::image_place_rule_text(image, unit);
  if (!rule.empty()) w.put("      (place_rule %s)\n", rule.c_str());
  for (const term_typ* p = image->pins; p && !w.failed; p = p->next_in_list) {
    w.put("      (spin %s\n", design_name_text(p->pname).c_str());
    if (text_property(p->properties(), "serial_node")) w.put("         (property (serial_node true))\n");
    // The pad items in order: a shape from an item's first pad on belongs
    // to it, and a shape of an item that does not connect says so.
    const padstack_typ* pad = p->p_pads;
    size_t item = 0;
    for (const shape_typ* s = pad ? pad->shapes : nullptr; s; s = s->next) {
      while (item + 1 < pad->items.size() && pad->items[item + 1].first_pad == s) ++item;
      int32_t b[4];
      pin_box(p, s, b);
      w.put("         (shapes ");
      put_box(w, layer_text(s), b[0], b[1], b[2], b[3]);
      if (item < pad->items.size() && !pad->items[item].connectable) w.put(" (connect off)");
      w.put(")\n");
    }
    w.put("      )\n");
  }
  for (const term_typ* k = image->keepouts; k && !w.failed; k = k->next_in_list) {
    // Lengths in the image's own unit, which its body is read in.
    const std::string kept = placement_hooks::keepout_place_rule_text(k->pnet, unit);
    for (const shape_typ* s = k->shape; s; s = s->next) {
      w.put("      (%s ", keepout_keyword(s));
      put_box(w, layer_text(s), s->xlo, s->ylo, s->xhi, s->yhi);
      if (!kept.empty()) w.put(" (place_rule %s)", kept.c_str());
      w.put(")\n");
    }
  }
  for (const term_typ* c = image->conductors; c && !w.failed; c = c->next_in_list)
    for (const shape_typ* s = c->shape; s; s = s->next) {
      w.put("      (conductor ");
      put_box(w, layer_text(s), s->xlo, s->ylo, s->xhi, s->yhi);
      w.put("%s)\n", conductor_entries(c));
    }
  static constexpr const char* kTypes[] = {"undefined", "must_join", "strong", "weak"};
  for (const identical_group& g : merged_must_join(image_identical_groups(image))) {
    w.put("      (identical_pin");
    for (const term_typ* m : g.members) w.put(" %s", design_name_text(m ? m->pname : nullptr).c_str());
    w.put(" (type %s))\n", kTypes[g.type <= 3 ? g.type : 0]);
  }
  w.put("   )\n");
}

}  // namespace

const char* keepout_keyword(const shape_typ* s) {
  switch (s->objKind()) {
    case OBJ_VIA_KEEPOUT: return "via_keepout";
    case OBJ_WIRE_KEEPOUT: return "wire_keepout";
    case OBJ_BEND_KEEPOUT: return "bend_keepout";
    case OBJ_ELONGATE_KEEPOUT_2: return "elongate_keepout";
    case OBJ_PLACE_KEEPOUT: return "place_keepout";
    default: return "keepout";
  }
}

void write_image_pin_line(file_writer& w, const term_typ* pin, const char* indent) {
  const padstack_typ* pad = named_padstack(pin);
  w.put("%s(pin ", indent);
  w.put("%-s ", design_name_text(pad && pad->name ? pad->name : "").c_str());
  w.put("%-s ", design_name_text(pin->pname ? pin->pname : "").c_str());
  w.put("%d %d", pin->x, pin->y);
  const double r = pin->rotation();
  if (r != 0) {
    if (std::fabs(r - std::round(r)) <= 1e-6) w.put("(rotate %d)", static_cast<int>(std::round(r)));
    else w.put("(rotate %.2f)", r);
  }
  w.put(")\n");
}

int write_session_image_library(FILE* f) {
  const std::vector<const image_typ*> images = images_to_write();
  if (images.empty()) return 0;
  file_writer w{f};
  w.put(" (library\n");
  w.put("  (resolution %s %d)\n", master_unit_name(), master_resolution());
  // The padstacks first: a pin takes its layers from its padstack as it is read.
  if (!is_ic_mode()) write_loaded_padstacks(w, images);
  for (const image_typ* i : images) {
    if (w.failed) break;
    if (is_ic_mode()) write_device_image(w, i);
    else write_pcb_image(w, i);
  }
  w.put(" )\n");
  return w.failed ? 1 : 0;
}
