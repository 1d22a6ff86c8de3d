/*
 * Prints two library listings through a file_writer, whose failed flag ends the loops early and
 * becomes the body's result. The padstack listing walks the design's padstack list and hands an
 * entry with a body to write_padstack_entry, which branches to the via array form when the
 * padstack carries a template. The layer listing is a table of copper rows with an assumed
 * dielectric row between neighbours, in the user's units. write_padstack_file leaves opening and
 * closing to write_named_file, while write_layer_props_file resolves, opens and closes its file
 * itself.
 */
#include "output/padstack_files.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "database/layers.h"
#include "database/library.h"
#include "database/rules.h"
#include "rules/compiled_rules.h"
#include "output/output_files.h"
#include "output/wires_writer.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/product.h"
#include "runtime/strings.h"
#include "runtime/units.h"
#include "runtime/variables.h"

namespace {

const char* padstack_keyword() { return is_ic_mode() ? "via_image" : "padstack"; }

// The range test comes first, so layer_record is asked only for numbers from 1 to
// design_layer_count. A number outside that range, or a layer without a name, is written as
// "signal".
const char* connect_layer_name(int layer) {
  const layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  return l && l->name ? l->name : "signal";
}

// Equal overhangs are written once: 50 and 50 on layer M1 give "(overlap M1 50)", 50 and 30 give
// "(overlap M1 50 30)". Both formats must take the name first and differ only in the count of
// numbers, since the caller's text also carries the closing brackets.
void put_overlap(file_writer& w, const char* format_one, const char* format_two, int layer, int32_t x, int32_t y) {
  const std::string name = design_name_text(connect_layer_name(layer));
  if (x == y) w.put(format_one, name.c_str(), x);
  else w.put(format_two, name.c_str(), x, y);
}

void write_via_array_template(file_writer& w, const padstack_typ* p) {
  w.put(" (Via_array_template %s\n", design_name_text(p->name).c_str());
  for (const via_cut_typ* c = p->va_template ? p->va_template->cuts : nullptr; c && !w.failed; c = c->next) {
    if (c->name) w.put(" (%s %s)", c->named_by_layer ? "cut_layer" : "cut_name", design_name_text(c->name).c_str());
    if (c->clear_x == c->clear_y) w.put("  (cut (clear %d)", c->clear_x);
    else w.put("  (cut (clear %d %d)", c->clear_x, c->clear_y);
    if (c->size_x == c->size_y) w.put(" (cut_size %d)\n", c->size_x);
    else w.put(" (cut_size %d %d)\n", c->size_x, c->size_y);
    put_overlap(w, "   (overlap %s %d)", "   (overlap %s %d %d)", c->connect1, c->overhang1_x, c->overhang1_y);
    // The "(cut" opened with the clearance is still open here; the extra bracket in these two
    // formats closes it.
    put_overlap(w, " (overlap %s %d))\n", " (overlap %s %d %d))\n", c->connect2, c->overhang2_x, c->overhang2_y);
  }
  w.put(" )\n");
}

int write_padstack_body(FILE* f) {
  file_writer w{f};
  w.put("# Design %ss \n", padstack_keyword());
  w.put("# Padstack file created by %s\n", version_line());
  w.put(" (resolution %s %d)\n", master_unit_name(), master_resolution());
  for (const padstack_typ* p = first_padstack(); p && !w.failed; p = p->next) {
    // A padstack with no body of its own (named only) is the program's.
    if (!p->defined() && !p->shapes && !p->va_template) continue;
    write_padstack_entry(w, p, false);
  }
  return w.failed ? 1 : 0;
}

// Keeps a unit pushed for the length of a block. Copying is deleted so that one push is matched by
// exactly one pop.
struct padstack_unit_scope {
  explicit padstack_unit_scope(const char* name) { push_unit(name); }
  ~padstack_unit_scope() { pop_unit(); }
  padstack_unit_scope(const padstack_unit_scope&) = delete;
  padstack_unit_scope& operator=(const padstack_unit_scope&) = delete;
};

bool is_power_layer(const layer_typ* l) { return (l->kind_flags & layer_kind_bits::kPower) != 0; }

int write_layer_props_body(FILE* f) {
  file_writer w{f};
  char* when = current_time_text(false);
  // The time text is an array this function has to delete, so it is copied first. Line ends are
  // then stripped, since one left in would break the comment line in two.
  std::string stamp = when ? when : "";
  delete[] when;
  while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == '\r')) stamp.pop_back();
  w.put("# %s: layer_props_file written at: %s\n", "KESTROVE", stamp.c_str());
  int32_t dielectric = 0, copper = 0;
  {
    // The scope covers only these two conversions. With a current_resolution() of 1000 per mil,
    // dielectric becomes 10000 and copper 1410; both are turned into user units when the rows are
    // written.
    padstack_unit_scope mil("MIL");
    dielectric = static_cast<int32_t>(std::lround(10.0 * current_resolution()));
    copper = static_cast<int32_t>(std::lround(1.41 * current_resolution()));
  }
  char* units = gui_get_variable_string("units", 0);
  const std::string unit_text = units ? units : "";
  if (units) free_string(units);
  // Without a units setting the body stops with only the heading comment written, and the 1 tells
  // the caller that the file is incomplete.
  if (unit_text.empty()) return 1;
  w.put("UNIT %s\n", unit_text.c_str());
  w.put("# Layer name   layer type   trace width   layer thickness   dielectric   t2t_clearance\n");
  w.put("# ----------   ----------   -----------   ---------------   ----------   -------------\n");
  set_rules_for_wire(nullptr);
  const char* previous = nullptr;
  for (int z = 1; z <= design_layer_count && !w.failed; ++z) {
    const layer_typ* l = layer_record(z);
    if (!l) continue;
    const bool power = is_power_layer(l);
    // A dielectric row goes in front of a copper layer once one has been written, and is named
    // after the layer above it: TOP, INNER, BOTTOM come out as TOP, I_TOP, INNER, I_INNER, BOTTOM.
    // A layer number without a record leaves previous as it was.
    if (previous)
      w.put("  %-12s %-12s 0.0           %-12.4f      %-12.4f 0.0\n", (std::string("I_") + previous).c_str(), "I",
            to_user_units(dielectric), 4.5);
    // A power layer takes its width from pcb_layer_values() and a clearance of 0; a signal layer
    // uses its own current values.
    const int32_t width = power ? pcb_layer_values().current_width : l->current_width;
    const int32_t clear = power ? 0 : l->current_clearance;
    w.put("  %-12s %-12s %-12.4f  %-12.4f      %-12.4f %-12.4f\n", l->name, power ? "P" : "S", to_user_units(width),
          to_user_units(copper), 4.5, to_user_units(clear));
    previous = l->name;
  }
  w.put("\n");
  return w.failed ? 1 : 0;
}

}  // namespace

void write_padstack_entry(file_writer& w, const padstack_typ* p, bool with_options) {
  if (p->va_template) {
    write_via_array_template(w, p);
    return;
  }
  w.put(" (%s %s\n", padstack_keyword(), design_name_text(p->name).c_str());
  // The shapes in the descriptors the design file reads, so that the file
  // reads back as it was written.
  for (const shape_typ* s = p->shapes; s && !w.failed;) {
    w.put("  (shape ");
    // The loop has no step of its own: the call returns the shape to go on with, or null at the
    // end. Dropping the assignment would write the same shape forever.
    s = write_shape_descriptor(w, s, nullptr);
    w.put(")\n");
  }
  if (with_options) {
    if (p->flags & padstack_flags::kNoAttach) w.put("  (attach off)\n");
    if (p->flags & padstack_flags::kNoRotation) w.put("  (rotate off)\n");
    if (p->flags & padstack_flags::kAbsolute) w.put("  (absolute on)\n");
  }
  w.put(" )\n");
}

int write_padstack_file(const char* name) {
  return write_named_file(name, "$/design.pad", false, write_padstack_body, "padInfoFile");
}

int report_write_error(const char* name) {
  if (write_padstack_file(name) == 0) return 0;
  emit_message("errWriteFile", name ? name : "");
  return 1;
}

int write_layer_props_file(const char* name) {
  char path[kOutputNameSize];
  const char* given = name && *name ? name : "$/layer.prp";
  if (resolve_output_name(given, "$/layer.prp", path, sizeof path) != 0) return 1;
  FILE* f = open_write_file(path, "w");
  if (!f) return 0;
  const int body = write_layer_props_body(f);
  // Closing happens after a failed body too, with the flag telling close_write_file which case it
  // is. Its result alone decides what is returned from here on.
  if (close_write_file(f, body == 0) != 0) return 0;
  emit_message("layerPropsSaved", current_output_file_name());
  return 1;
}
