/*
 * Lists the user and system properties of components, images, their pins, ports, layers, nets and
 * vias as aligned text tables. report_property turns the command's words into a destination and a
 * mask of kinds; report_properties passes the mask to properties_writer, which picks file and
 * title and hands write_sections to write_report. write_sections goes through the chosen sections
 * twice, first without a stream to measure and then with it to print. The column widths sit in one
 * static object shared by both runs and by later reports, so the measuring run has to come first.
 */
#include "place/model/property_report.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "checks/report_output.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/placement/place_data.h"
#include "database/properties.h"
#include "database/term.h"
#include "place/model/place_rules.h"
#include "runtime/messages.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "runtime/units.h"

// Its own namespace: the floor compiles in batches with other reports.
namespace property_listing {
namespace {

// Ties the bit of a property kind to the word that selects it in the command and to the file names
// and title of a report on that kind alone. ic_only words are accepted in IC mode only. The label
// is used here to size the object column, while the section functions pass the same text for their
// headings, so the two have to be changed together.
struct kind_entry {
  uint32_t bit;
  const char* word;
  bool ic_only;
  const char* label;
  const char* file;
  const char* temp;
  const char* title;
};

// In the order the sections are written.
constexpr kind_entry kKinds[] = {
    {property_kind::kComponent, "component", false, "Component", "$/cmp_prop.rpt", "cmp_prop.tmp",
     "Component Properties"},
    {property_kind::kComponentPin, "component_pin", false, "Component Pin", "$/cmppin_prop.rpt", "cmppin_prop.tmp",
     "Component Pin Properties"},
    {property_kind::kImage, "image", false, "Image", "$/image_prop.rpt", "image_prop.tmp", "Image Properties"},
    {property_kind::kImagePin, "image_pin", false, "Image Pin", "$/imagepin_prop.rpt", "imagepin_prop.tmp",
     "Image Pin Properties"},
    {property_kind::kIoPort, "ioport", true, "Net & IO Port", "$/ioport_prop.rpt", "ioport_prop.tmp",
     "IO Port Properties"},
    {property_kind::kLayer, "layer", true, "Layer", "$/layer_prop.rpt", "layer_prop.tmp", "Layer Properties"},
    {property_kind::kNet, "net", true, "Net", "$/net_prop.rpt", "net_prop.tmp", "Net Properties"},
    {property_kind::kVia, "via", true, "Via", "$/via_prop.rpt", "via_prop.tmp", "Via Properties"},
};

// The columns only grow: a report lines up with the reports before it.
struct column_widths {
  int object = 0, name = 0, value = 0;
};

column_widths& widths() {
  static column_widths w;
  return w;
}

// A property the user's files do not show (a built-in kept for the program).
bool shown(const user_property_typ* p) { return !(p->flags & 4u); }

bool any_shown(const user_property_typ* list) {
  for (const user_property_typ* p = list; p; p = p->next)
    if (shown(p)) return true;
  return false;
}

// Left-aligned and filled to eight characters: 2.5 becomes "2.5000" and two blanks, and the blanks
// count towards the value column's width.
std::string real_text(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%-8.4f", value);
  return buffer;
}

// A text property without a text, like a property of any other kind, gives an empty value, so its
// line still appears with the name alone.
std::string value_text(const user_property_typ* p) {
  switch (p->kind()) {
    case prop_kind::kInteger: return std::to_string(p->int_value);
    case prop_kind::kReal: return real_text(p->real_value);
    case prop_kind::kText: return p->text ? p->text : "";
    default: return "";
  }
}

const char* text_or_empty(const char* s) { return s ? s : ""; }

// One object's lines: its name in the object column of the first only.
// Without a stream the lines are only measured, so that the columns fit
// every line before the first is written.
class section {
 public:
  section(FILE* f, const char* label) : f_(f), label_(label) {}

  // Prints nothing yet: the name waits in object_ until the first line takes it. An object that
  // yields no line therefore leaves no trace in the report, as the next begin_object overwrites
  // the name.
  void begin_object(std::string name) {
    object_ = std::move(name);
    object_lines_ = 0;
  }
  // The object column of the next line only.
  void name_next_line(std::string name) { object_ = std::move(name); }
  // The blank line that parts two objects is written only when this one had lines. Group lines
  // count as lines here.
  void end_object() {
    if (object_lines_ > 0 && f_) out_fprintf(f_, "\n");
    object_lines_ = 0;
  }

  void line(const char* defined, const std::string& name, const std::string& value) {
    // The heading waits for the first line, so a section without any shows just the text that
    // finish writes.
    if (!headed_) head();
    // Widths change only in the measuring run. Growing them while printing would shift the columns
    // between one line and the next.
    if (!f_) {
      column_widths& w = widths();
      w.name = std::max<int>(w.name, static_cast<int>(name.size()));
      w.value = std::max<int>(w.value, static_cast<int>(value.size()));
    }
    table_line(' ', object_, defined, name, value);
    // Leaves the object column blank on the following lines, until begin_object or name_next_line
    // sets a name again.
    object_.clear();
    ++object_lines_;
  }
  // Less the one a system line shows, when named.
  void user_lines(const user_property_typ* list, const char* system = nullptr) {
    for (const user_property_typ* p = list; p; p = p->next)
      if (shown(p) && !(system && p->name && std::strcmp(p->name, system) == 0))
        line("user", text_or_empty(p->name), value_text(p));
  }
  // A line that only names the group the next lines belong to.
  void group_line(const std::string& text) {
    if (!headed_) head();
    table_line(' ', text, "", "", "");
    ++object_lines_;
  }

  void finish(const char* none) {
    if (!headed_ && f_) out_fprintf(f_, "%s", none);
  }

 private:
  void table_line(char c, const std::string& object, const char* defined, const std::string& name,
                  const std::string& value) {
    if (!f_) return;
    const column_widths& w = widths();
    out_fprintf(f_, "%c %-*s    %-11s  %-*s     %-*s\n", c, w.object, object.c_str(), defined, w.name, name.c_str(),
                w.value, value.c_str());
  }
  void head() {
    headed_ = true;
    if (!f_) return;
    out_fprintf(f_, "# ===============================================================================\n");
    table_line('#', "", "System/User", "", "");
    table_line('#', label_, "Defined", "Property Name", "Property Value");
    out_fprintf(f_, "# ===============================================================================\n\n");
  }

  FILE* f_;
  const char* label_;
  // Belongs to one section object. Each run builds its sections anew, so the heading noted while
  // measuring does not keep the printing run from writing its own.
  bool headed_ = false;
  std::string object_;
  int object_lines_ = 0;
};

// The texts of the component types, in the order of their bits.
constexpr struct {
  elec_type_word bit;
  const char* text;
} kTypeTexts[] = {{elec_type::kDiscrete, "Discrete"},         {elec_type::kCapacitor, "Capacitor"},
                  {elec_type::kLarge, "Large"},               {elec_type::kSmall, "Small"},
                  {elec_type::kIoFrame, "IO Frame"},          {elec_type::kIoPad, "IO Pad"},
                  {elec_type::kStdCell, "Standard Cell"},     {elec_type::kPTransistor, "P Transistor"},
                  {elec_type::kNTransistor, "N Transistor"},  {elec_type::kResistor, "Resistor"}};

// The mask takes out only the large bit and leaves the record itself unchanged.
elec_type_word listed_types(const place_elec_typ& e) {
  // The large mark classifies boards' components only.
  return is_ic_mode() ? static_cast<elec_type_word>(e.type & ~elec_type::kLarge) : e.type;
}

// In IC designs every cell is marked large: a record with that alone says
// nothing the user gave.
bool has_system_properties(const place_elec_typ* e) {
  if (!e) return false;
  // On a board any record counts, even one with nothing in it. Such a component passes the filter
  // in component_section but prints no line, and so no heading either.
  if (!is_ic_mode()) return true;
  return e->type != elec_type::kLarge || e->value || e->height > 0 || e->power > 0.0;
}

// One line for each type bit that is set, in the order of the table, with only the first carrying
// "system" and "type". A discrete capacitor gives "system type Discrete" and then a line with just
// "Capacitor".
void type_lines(section& s, const place_elec_typ& e) {
  bool first = true;
  const elec_type_word types = listed_types(e);
  for (const auto& t : kTypeTexts) {
    if (!(types & t.bit)) continue;
    s.line(first ? "system" : "", first ? "type" : "", t.text);
    first = false;
  }
  // A kind the design named itself is listed by its name.
  if ((types & elec_type::kUserType) && e.type_name) s.line(first ? "system" : "", first ? "type" : "", e.type_name);
}

// A limit is listed only when it is positive and differs from kNoRingHeight, which marks a height
// that was not set.
void ring_lines(section& s, const place_elec_typ& e) {
  if (e.ring_min > 0 && e.ring_min != kNoRingHeight)
    s.line("system", "Min Ring Height", real_text(to_user_units(e.ring_min)));
  if (e.ring_max > 0 && e.ring_max != kNoRingHeight)
    s.line("system", "Max Ring Height", real_text(to_user_units(e.ring_max)));
}

void component_section(FILE* f) {
  section s(f, "Component");
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!c->pname || !*c->pname) continue;
    const place_elec_typ* e = has_system_properties(c->electrical) ? c->electrical : nullptr;
    // Components with neither a visible property nor a system record are passed over before their
    // name is handed to the section.
    if (!any_shown(c->properties) && !e) continue;
    s.begin_object(c->pname);
    // The pin model name is one of the component's built-in properties,
    // kept in its list where the model lookups find it.
    const user_property_typ* model = property_list_find(c->properties, "pin_model_name");
    // A hidden model name stays hidden: user_lines skips it by its flag, and the system line below
    // must not bring it back.
    if (model && !shown(model)) model = nullptr;
    // With a system record the model name is held back here and printed last as a system line.
    // Without one it stays among the user lines, since the block below is not entered.
    s.user_lines(c->properties, e ? "pin_model_name" : nullptr);
    if (e) {
      type_lines(s, *e);
      if (e->height > 0) s.line("system", "Maximum Height", real_text(to_user_units(e->height)));
      ring_lines(s, *e);
      if (e->power > 0.0) s.line("system", "Power Dissipation", real_text(e->power));
      if (e->value) s.line("system", "Electric Value", e->value);
      if (model) s.line("system", "Pin Model Name", value_text(model));
    }
    s.end_object();
  }
  s.finish("# No Component property has been defined.\n\n");
}

void component_pin_section(FILE* f) {
  section s(f, "Component Pin");
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    // The component gets no name of its own, as each pin's first line carries both, such as
    // "U1-3". Opening the object only restarts the line count, so that a blank line follows the
    // component's last pin.
    s.begin_object("");
    for (const term_typ* p = c->pins; p; p = p->next_in_list) {
      // The check for a visible property also ensures that the name set next is used up by a line
      // of this pin and cannot slip to another.
      if (!p->pname || !any_shown(p->properties())) continue;
      s.name_next_line(std::string(text_or_empty(c->pname)) + "-" + p->pname);
      s.user_lines(p->properties());
    }
    s.end_object();
  }
  s.finish("# No Component Pin property has been defined.\n\n");
}

void image_section(FILE* f) {
  section s(f, "Image");
  const std::vector<std::string>& family_names = plc_families();
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    const place_elec_typ* e = has_system_properties(i->electrical) ? i->electrical : nullptr;
    // The numbers are 1-based indexes into family_names: family 1 is element 0, hence the minus
    // one below. An image that belongs to a family is listed even without any other property.
    const std::vector<int>& families = plc_image_families(i);
    if (!i->name || (!any_shown(i->properties) && !e && families.empty())) continue;
    s.begin_object(i->name);
    s.user_lines(i->properties);
    if (e) {
      type_lines(s, *e);
      ring_lines(s, *e);
      if (e->power > 0.0) s.line("system", "Power Dissipation", real_text(e->power));
    }
    for (size_t k = 0; k < families.size(); ++k)
      s.line("system", k == 0 ? "Family" : "", family_names[static_cast<size_t>(families[k] - 1)].c_str());
    s.end_object();
  }
  s.finish("# No Image Property has been defined.\n\n");
}

void image_pin_section(FILE* f) {
  section s(f, "Image Pin");
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    bool any = false;
    // Looks ahead for a pin worth listing, because the group line has to come before the pins and
    // must not stand alone.
    for (const term_typ* p = i->pins; p && !any; p = p->next_in_list) any = p->pname && any_shown(p->properties());
    if (!any) continue;
    s.group_line(std::string("Image ID: ") + text_or_empty(i->name));
    for (const term_typ* p = i->pins; p; p = p->next_in_list) {
      if (!p->pname || !any_shown(p->properties())) continue;
      s.name_next_line(std::string("  ") + p->pname);
      s.user_lines(p->properties());
    }
    s.end_object();
  }
  s.finish("# No Image Pin property has been defined.\n\n");
}

bool is_io_port(const term_typ* t) { return (t->flags2 & term_flags2::kPort) != 0; }

void io_port_section(FILE* f) {
  section s(f, "Net & IO Port");
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    bool any = false;
    for (const term_typ* t = n->first_term; t && !any; t = t->pterm) any = is_io_port(t) && any_shown(t->properties());
    if (!any) continue;
    s.group_line(std::string("Net ID: ") + text_or_empty(n->name));
    const char* previous = nullptr;
    for (const term_typ* t = n->first_term; t; t = t->pterm) {
      if (!is_io_port(t) || !any_shown(t->properties())) continue;
      // The pieces of one port share its name: it is named once.
      const char* name = text_or_empty(t->pname);
      // Only the port listed just before is compared, so terms A, A, B give the names A and B,
      // with the second A's lines left blank in the object column. Pieces of one port are named
      // once as long as they follow each other among the listed terms.
      if (!previous || std::strcmp(previous, name) != 0) s.name_next_line(std::string("  ") + name);
      previous = name;
      s.user_lines(t->properties());
    }
    s.end_object();
  }
  s.finish("# No IO Port property has been defined.\n\n");
}

// An object that carries only user properties.
void named_object(const char* name, const user_property_typ* list, section* s) {
  // Testing the list first keeps an object with nothing but hidden properties out of the section.
  if (!name || !any_shown(list)) return;
  s->begin_object(name);
  s->user_lines(list);
  s->end_object();
}

void layer_section(FILE* f) {
  section s(f, "Layer");
  // Layer numbers start at 1 and run up to and including the count; a slot may be empty.
  for (int z = 1; z <= design_layer_count; ++z)
    if (const layer_typ* l = design_layer_slots[z]) named_object(l->name, l->properties, &s);
  s.finish("# No Layer property has been defined.\n\n");
}

void net_section(FILE* f) {
  section s(f, "Net");
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    named_object(n->name, n->properties, &s);
  s.finish("# No Net property has been defined.\n\n");
}

void via_section(FILE* f) {
  section s(f, "Via");
  for (const padstack_typ* p = first_padstack(); p; p = p->next)
    named_object(p->name, p->properties, &s);
  s.finish("# No via property has been defined.\n\n");
}

int name_length(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// The object column fits the label and the longest object name of each
// kind asked for.
int object_width(uint32_t kinds) {
  int width = 0;
  int components = 0, component_pins = 0, images = 0, image_pins = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    components = std::max(components, name_length(c->pname));
    for (const term_typ* p = c->pins; p; p = p->next_in_list) component_pins = std::max(component_pins, name_length(p->pname));
  }
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    images = std::max(images, name_length(i->name));
    for (const term_typ* p = i->pins; p; p = p->next_in_list) image_pins = std::max(image_pins, name_length(p->pname));
  }
  int nets = 0, ports = 0, layers = 0, vias = 0;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    nets = std::max(nets, name_length(n->name));
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (is_io_port(t)) ports = std::max(ports, name_length(t->pname));
  }
  for (int z = 1; z <= design_layer_count; ++z)
    if (design_layer_slots[z]) layers = std::max(layers, name_length(design_layer_slots[z]->name));
  for (const padstack_typ* p = first_padstack(); p; p = p->next) vias = std::max(vias, name_length(p->name));
  for (const kind_entry& k : kKinds) {
    if (!(kinds & k.bit)) continue;
    int longest = 0;
    switch (k.bit) {
      case property_kind::kComponent: longest = components; break;
      // Joins the longest component name and the longest pin name with one character for the dash,
      // even if they belong to different components: lengths 4 and 3 give 8. This can only be too
      // wide for the joined names, never too narrow.
      case property_kind::kComponentPin: longest = components + 1 + component_pins; break;
      case property_kind::kImage: longest = images; break;
      case property_kind::kImagePin: longest = images + 1 + image_pins; break;
      case property_kind::kIoPort: longest = ports; break;
      case property_kind::kLayer: longest = layers; break;
      case property_kind::kNet: longest = nets; break;
      case property_kind::kVia: longest = vias; break;
      default: break;
    }
    width = std::max({width, longest, name_length(k.label)});
  }
  return width;
}

// The order of these calls is the order in the report and follows kKinds; the order of words in
// the command has no effect.
void sections(FILE* f, uint32_t kinds) {
  if (kinds & property_kind::kComponent) component_section(f);
  if (kinds & property_kind::kComponentPin) component_pin_section(f);
  if (kinds & property_kind::kImage) image_section(f);
  if (kinds & property_kind::kImagePin) image_pin_section(f);
  if (kinds & property_kind::kIoPort) io_port_section(f);
  if (kinds & property_kind::kLayer) layer_section(f);
  if (kinds & property_kind::kNet) net_section(f);
  if (kinds & property_kind::kVia) via_section(f);
}

void write_sections(FILE* f, void* argument) {
  const uint32_t kinds = *static_cast<const uint32_t*>(argument);
  column_widths& w = widths();
  // Sets the object column directly, since section::line measures only names and values. Taking
  // the larger of old and new keeps the width of earlier reports.
  w.object = std::max(w.object, object_width(kinds));
  // The two runs must get the same kinds, or lines could be printed that were never measured.
  sections(nullptr, kinds);
  sections(f, kinds);
}

// Exactly one kind gets a file, temporary file and title of its own; several share the general
// property report. The argument has to point at the uint32_t mask, which write_sections reads
// through the same pointer.
int properties_writer(const char* destination, void* argument) {
  const uint32_t kinds = *static_cast<const uint32_t*>(argument);
  const kind_entry* only = nullptr;
  int count = 0;
  for (const kind_entry& k : kKinds)
    if (kinds & k.bit) only = &k, ++count;
  // The loop leaves the last match in only, which means something just when it was the sole one.
  if (count > 1) only = nullptr;
  const char* temp = only ? only->temp : "property.tmp";
  const char* title = only ? only->title : "Properties";
  const char* file = only ? only->file : "$/property.rpt";
  return write_report(destination, argument, properties_writer, temp, title, file, title, write_sections);
}

}  // namespace
}  // namespace property_listing

using property_listing::kind_entry;
using property_listing::kKinds;

int report_properties(const char* destination, uint32_t kinds) {
  return property_listing::properties_writer(destination, &kinds);
}

// Outside parentheses a word is the destination, and a later one replaces an earlier one; inside
// them each word names a kind. So "list.txt (component image)" reports two kinds to list.txt.
int report_property() {
  std::string destination;
  uint32_t kinds = 0;
  char word[kTokenBuffer];
  int code = 0;
  while (read_token(&code, word, TOKEN_FILE_NAME) == 0) {
    if (std::strcmp(word, "(") != 0) {
      destination = word;
      continue;
    }
    while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0 && std::strcmp(word, ")") != 0) {
      const kind_entry* found = nullptr;
      // Case does not matter. Outside IC mode the words for ports, layers, nets and vias do not
      // match, so they are reported as unknown like any misspelt word, and the command ends with 1
      // before a report is written.
      for (const kind_entry& k : kKinds)
        if (strcasecmp(word, k.word) == 0 && (!k.ic_only || is_ic_mode())) found = &k;
      if (!found) {
        emit_message("unknownOption", "report property", word);
        skip_rest_of_line();
        return 1;
      }
      // Kinds gather as bits over all the parentheses of the command, so naming one twice changes
      // nothing.
      kinds |= found->bit;
    }
  }
  // Without a kind there is nothing to list: the command ends with success and writes no report,
  // even if a destination was given.
  if (kinds == 0) return 0;
  return report_properties(destination.c_str(), kinds);
}
