// "component_property" and "image_property": names or patterns of
// components (images) and property groups, in any order, "(property (height
// 250) (type small) ...)" or the pairs alone, "(height 250)".  The groups
// are read once, before anything is given, so that an error leaves every
// target as it was; each named target, or every selected one when none is
// named, then takes what the groups hold.  An image passes what it takes on
// to its variants and to its components that hold no value of their own.
#include <string>
#include <vector>

#include "database/component.h"
#include "database/keywords.h"
#include "database/library.h"
#include "database/placement/place_data.h"
#include "database/properties.h"
#include "database/term.h"
#include "place/commands/place_command_words.h"
#include "place/model/place_properties.h"
#include "place/model/place_rules.h"
#include "reader/name_matching.h"
#include "reader/placement_section.h"
#include "reader/reader_services.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"

namespace {

constexpr uint32_t kIoGiven = elec_given::kIoFrame | elec_given::kIoPad | elec_given::kStdCell |
                              elec_given::kPTransistor | elec_given::kNTransistor | elec_given::kUserType;
constexpr elec_type_word kKindTypes = elec_type::kDiscrete | elec_type::kCapacitor | elec_type::kResistor;
constexpr elec_type_word kSizeTypes = elec_type::kLarge | elec_type::kSmall;

// What the property groups of one command hold.
struct property_groups {
  place_elec_typ* read = new_place_elec();
  user_property_typ* user = nullptr;
  std::vector<std::string> families;
  property_groups() { read->height = 0; }
  ~property_groups() {
    free_place_elec(read);
    free_user_properties(user);
  }
  property_groups(const property_groups&) = delete;
  property_groups& operator=(const property_groups&) = delete;
  bool typed() const { return (read->given & (elec_given::kSizes | elec_given::kKinds | kIoGiven)) != 0; }
};

// The group whose "(" is next, through the property reader the design file
// uses; false after its report.
bool read_group(property_groups& g, bool image) {
  unread_token();
  char* text = read_paren_group(true);
  if (!text) return false;
  std::string pairs = text;
  delete[] text;
  // "(property (k v) ...)" or "(k v)": the reader takes the pairs and the
  // ")" that ends them.
  const size_t word = pairs.find_first_not_of(" \t", 1);
  if (word != std::string::npos && pairs.compare(word, 8, "property") == 0 &&
      (pairs.size() == word + 8 || pairs[word + 8] == ' ' || pairs[word + 8] == '(' || pairs[word + 8] == ')'))
    pairs = pairs.substr(word + 8);
  else
    pairs += " )";
  if (push_work_file("", nullptr, -1, pairs.c_str(), nullptr) != 0) return false;
  const int result = read_component_properties(g.read, &g.user, image ? &g.families : nullptr);
  pop_work_file();
  return result == 0;
}

void copy_user_properties(const user_property_typ* from, user_property_typ** to) {
  for (const user_property_typ* u = from; u; u = u->next) {
    prop_value v;
    if (u->kind() == prop_kind::kInteger) v.int_value = u->int_value;
    else if (u->kind() == prop_kind::kReal) v.real_value = u->real_value;
    else v.text = u->text;
    set_user_property(to, u->name, v, u->kind());
  }
}

// The category words of the groups replace those of their group (kinds,
// sizes, the IO kinds of a chip) in the record.
void take_category(place_elec_typ* e, const place_elec_typ& g, bool own) {
  const auto take = [&](uint32_t given, elec_type_word types) {
    if (!(g.given & given)) return;
    e->type = static_cast<elec_type_word>((e->type & ~types) | (g.type & types));
    if (own) e->given = (e->given & ~given) | (g.given & given);
  };
  take(elec_given::kKinds, kKindTypes);
  take(elec_given::kSizes, kSizeTypes);
  take(kIoGiven, elec_type::kIoKinds);
  if ((g.given & kIoGiven) && g.type_name) {
    free_string(e->type_name);
    e->type_name = dup_string(g.type_name);
  }
}

// Height, power, value, pin model and ring heights of the groups.
void take_values(place_elec_typ* e, const place_elec_typ& g) {
  if (g.height == -1) e->given &= ~elec_given::kHeight;
  else if ((g.given & elec_given::kHeight) && g.height != 0) e->height = g.height, e->given |= elec_given::kHeight;
  if ((g.given & elec_given::kPower) && g.power == -1.0) e->given &= ~elec_given::kPower;
  else if ((g.given & elec_given::kPower) && g.power != 0.0) e->power = g.power, e->given |= elec_given::kPower;
  if ((g.given & elec_given::kValue) && g.value && *g.value) {
    free_string(e->value);
    e->value = dup_string(g.value);
    e->given |= elec_given::kValue;
  }
  e->given |= g.given & elec_given::kPinModel;
  if (g.given & elec_given::kIoRing) {
    e->ring_min = g.ring_min < g.ring_max ? g.ring_min : g.ring_max;
    e->ring_max = g.ring_min < g.ring_max ? g.ring_max : g.ring_min;
    e->given |= elec_given::kIoRing;
  }
}

place_elec_typ* elec_of(place_elec_typ*& record) { return record ? record : (record = new_place_elec()); }

// Names and groups to the end of the command: false after a report.
template <typename Match>
bool read_arguments(property_groups& g, bool image, Match match) {
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    if (is_open(token)) {
      if (!read_group(g, image)) return false;
      continue;
    }
    if (!match(token)) {
      emit_message("compNotFound", token);
      return false;
    }
  }
  return true;
}

}  // namespace

int plc_component_property_word(const char*) {
  property_groups g;
  std::vector<place_typ*> targets;
  const bool read = read_arguments(g, false, [&targets](const char* name) {
    const std::vector<place_typ*> found = components_named(name);
    targets.insert(targets.end(), found.begin(), found.end());
    return !found.empty();
  });
  if (!read) return plc_pass_over_statement(), 1;
  if (targets.empty())
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (c->isSelected()) targets.push_back(c);
  if (targets.empty()) return emit_message("noActiveComp"), 0;
  for (place_typ* c : targets) {
    copy_user_properties(g.user, &c->properties);
    place_elec_typ* e = elec_of(c->electrical);
    take_category(e, *g.read, true);
    take_values(e, *g.read);
    // What the component no longer holds itself comes from its image again.
    plc_inherit_image_properties(c);
    classify_component_size(c);
  }
  return 0;
}

int plc_image_property_word(const char*) {
  property_groups g;
  std::vector<image_typ*> targets;
  const bool read = read_arguments(g, true, [&targets](const char* name) {
    const std::vector<image_typ*> found = images_named(name);
    targets.insert(targets.end(), found.begin(), found.end());
    return !found.empty();
  });
  if (!read) return plc_pass_over_statement(), 1;
  if (targets.empty())
    for (image_typ* i = image_typ::firstImage(); i; i = i->next)
      if (i->selected) targets.push_back(i);
  if (targets.empty()) return emit_message("noActiveImage"), 0;
  for (image_typ* image : targets) {
    copy_user_properties(g.user, &image->properties);
    place_elec_typ* e = elec_of(image->electrical);
    // A part of more than three pins stays large: its whole category
    // change is refused.
    bool typed = g.typed();
    if (typed && !is_ic_mode() && (g.read->type & elec_type::kSmall) && image->pin_count > 3) {
      emit_message("largeNotbeSmall", "Image", image->name);
      typed = false;
    }
    if (typed) take_category(e, *g.read, true);
    take_values(e, *g.read);
    if (g.read->given & elec_given::kFamily) plc_set_image_families(image, g.families);
    for (image_typ* v = image_typ::firstImage(); v; v = v->next) {
      if (v == image || base_image(v) != image) continue;
      place_elec_typ* ve = elec_of(v->electrical);
      ve->height = e->height, ve->power = e->power;
      ve->given = (ve->given & ~(elec_given::kHeight | elec_given::kPower)) |
                  (e->given & (elec_given::kHeight | elec_given::kPower));
      if (e->value) {
        free_string(ve->value);
        ve->value = dup_string(e->value);
        ve->given |= elec_given::kValue;
      }
    }
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      if (!c->pimage || base_image(c->pimage) != image) continue;
      if (typed) take_category(elec_of(c->electrical), *e, false);
      plc_inherit_image_properties(c);
    }
  }
  return 0;
}

namespace {

// One pin property after its "(": "(property (name value))" or "(name
// value)"; false after the report.
bool read_pin_property(user_property_typ** list) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof("property"), false;
  if (!word_is(token, "property")) {
    unread_token();
    return read_user_property(list) == 0;
  }
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, "property"), false;
  if (read_user_property(list) != 0) return false;
  return expect_close("property") == 0;
}

// The pins and properties of a pin property command; pin_owner names what
// a pin name that matches nothing is reported as.
struct pin_property_request {
  std::vector<term_typ*> pins;
  bool every_selected = false;
  user_property_typ* properties = nullptr;
  ~pin_property_request() { free_user_properties(properties); }
};

bool read_pin_arguments(pin_property_request& r, term_typ* pins, const char* pin_owner, bool selected_allowed) {
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    if (is_open(token)) {
      if (!read_pin_property(&r.properties)) return false;
    } else if (selected_allowed && word_prefix(token, "selected", 6)) {
      r.every_selected = true;
    } else {
      const std::vector<term_typ*> found = terminals_named(pins, token);
      if (found.empty()) return emit_message("unknownObjectType", pin_owner, token), false;
      r.pins.insert(r.pins.end(), found.begin(), found.end());
    }
  }
  return true;
}

void apply_pin_properties(const pin_property_request& r, int kind) {
  for (term_typ* pin : r.pins)
    for (const user_property_typ* p = r.properties; p; p = p->next) apply_user_property(pin, kind, p);
  if (!r.every_selected) return;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* pin = c->pins; pin; pin = pin->next_in_list)
      if (pin->isSelected())
        for (const user_property_typ* p = r.properties; p; p = p->next) apply_user_property(pin, kind, p);
}

}  // namespace

int plc_component_pin_property_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("component_pin_property");
  pin_property_request r;
  place_typ* component = nullptr;
  if (word_prefix(token, "selected", 6)) {
    r.every_selected = true;
  } else if (!(component = find_component(token))) {
    emit_message("unknownObjectType", "component", token);
    return plc_pass_over_statement(), 1;
  }
  if (!read_pin_arguments(r, component ? component->pins : nullptr, "component pin", true))
    return plc_pass_over_statement(), 1;
  if (component && r.pins.empty())
    for (term_typ* pin = component->pins; pin; pin = pin->next_in_list)
      if (pin->isSelected()) r.pins.push_back(pin);
  if (!r.properties) return emit_message("optionMissing", word, "[<pin_id>|selected|property]"), 1;
  apply_pin_properties(r, PROP_COMPONENT_PIN);
  return 0;
}

int plc_image_pin_property_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("image_pin_property");
  image_typ* image = find_image(token);
  if (!image) {
    emit_message("unknownObjectType", "image", token);
    return plc_pass_over_statement(), 1;
  }
  pin_property_request r;
  if (!read_pin_arguments(r, image->pins, "image pin", false)) return plc_pass_over_statement(), 1;
  if (!r.properties || r.pins.empty()) return emit_message("optionMissing", word, "[<pin_id>|property]"), 1;
  apply_pin_properties(r, PROP_IMAGE_PIN);
  return 0;
}
