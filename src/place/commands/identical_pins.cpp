/*
 * Turns pins picked by reference or by selection into identical-pin groups of their images, takes
 * them out of groups again, and writes changed groups to a session. Both commands fill a
 * run_options through parse and hand it to run, which lets one component stand for each image,
 * edits a copy of the image's groups, stores it back and rebridges the pins. The nets of every
 * component of those images are broken into connections once all images are done. The
 * kIdenticalPinsChanged mark that run leaves on an image is what write_session_library looks for,
 * while apply_library_changes answers to a separate mark, kChanged.
 */
#include "place/commands/identical_pins.h"

#include <algorithm>
#include <string>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "place/commands/pin_bridges.h"
#include "place/commands/same_name_join.h"
#include "database/keywords.h"
#include "database/reader_state.h"
#include "database/placement/identical.h"
#include "output/wires_writer.h"
#include "reader/wiring_section.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

namespace {

// Counts over the whole life of the program, not per command, so the limit below holds for all
// references together.
int missing_pin_lines = 0;
constexpr int kMissingPinLines = 25;

// A null pin or a pin without a name yields an empty text, so the comparisons below never receive
// a null pointer.
const char* name_of(const term_typ* t) { return t && t->name() ? t->name() : ""; }
// The compare function answers nonzero for a match, the reverse of strcmp.
bool same_name(const term_typ* a, const term_typ* b) { return compare_names_by_rule(name_of(a), name_of(b)) != 0; }

struct run_options {
  bool define = false;
  bool same_name_only = false;
  bool selected = false;
  // 0 means no type was given, 1 must_join, 2 strong, 3 weak; write_session_library indexes its
  // words by the same numbers.
  int type = 0;
  std::vector<term_typ*> listed;  // image pins
};

// The words of the command; 0, or 1 on a syntax error.
int parse(run_options* o) {
  const char* context = o->define ? "define identical_pins" : "forget identical_pins";
  char word[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) {
      // A define form must be closed by its own ")", so running out of tokens is an error there,
      // while for forget it is the normal end.
      if (o->define) return report_unexpected_eof(context);
      return 0;
    }
    if (o->define && is_close(word)) return 0;
    if (is_open(word)) {
      if (read_token(&code, word) != 0) return report_unexpected_eof(context);
      if (word_prefix(word, "same_name_pins_only", 9)) {
        if (read_token(&code, word) != 0) return report_unexpected_eof(context);
        if (word_is(word, "on")) o->same_name_only = true;
        else if (word_is(word, "off")) o->same_name_only = false;
        else return report_unrecognized_token(word, "same_name_pins_only");
      } else if (o->define && word_is(word, "type")) {
        if (read_token(&code, word) != 0) return report_unexpected_eof("type");
        if (word_is(word, "strong")) o->type = 2;
        else if (word_is(word, "weak")) o->type = 3;
        else if (word_prefix(word, "must_join", 4)) o->type = 1;
      } else {
        return report_unrecognized_token(word, context);
      }
      if (read_token(&code, word) != 0 || !is_close(word)) return report_expected_parens(word, context);
      continue;
    }
    if (word_prefix(word, "selected", 6)) {
      o->selected = true;
      continue;
    }
    // A bad reference is reported but does not stop the parse; the remaining words still count.
    plc_parse_image_pin_refs(word, &o->listed);
  }
}

// The groups of involved pins on one net each, one pin per name.
std::vector<identical_group> groups_by_net(const std::vector<term_typ*>& pins, int type) {
  // Nets are kept in the order the pins first reach them, which fixes the order of the groups.
  std::vector<net_typ*> nets;
  for (term_typ* p : pins)
    if (p->pnet && std::find(nets.begin(), nets.end(), p->pnet) == nets.end()) nets.push_back(p->pnet);
  std::vector<identical_group> groups;
  // Shared by all nets: an image pin counts only for the first net that reaches it, so no image
  // pin lands in two groups.
  std::vector<term_typ*> visited;  // image pins
  for (net_typ* net : nets) {
    identical_group g;
    g.type = static_cast<uint8_t>(type);
    for (term_typ* p : pins) {
      term_typ* ip = p->imagePin();
      if (p->pnet != net || !ip || std::find(visited.begin(), visited.end(), ip) != visited.end()) continue;
      const bool name_taken =
          std::any_of(g.members.begin(), g.members.end(), [ip](const term_typ* m) { return same_name(m, ip); });
      // Marked as visited even when its name is taken, so a second pin of that name is settled
      // here and not tried again for a later net.
      visited.push_back(ip);
      if (!name_taken) g.members.push_back(ip);
    }
    // A pin alone on its net makes no group. With A and B on one net and C on another, the result
    // is the single group {A, B}.
    if (g.members.size() >= 2) groups.push_back(g);
  }
  return groups;
}

bool named_in(const identical_group& g, const term_typ* pin) {
  return std::any_of(g.members.begin(), g.members.end(), [pin](const term_typ* m) { return same_name(m, pin); });
}

// Members of the existing groups that the new groups take over leave them.
void take_out(std::vector<identical_group>* existing, const std::vector<identical_group>& fresh) {
  for (identical_group& e : *existing) {
    // One-member groups hold the type for pins of one name (see set_same_name_type) and are left
    // alone.
    if (e.members.size() < 2) continue;
    for (const identical_group& n : fresh) {
      const auto shared = std::count_if(e.members.begin(), e.members.end(), [&](term_typ* m) { return named_in(n, m); });
      // One shared name is not enough to lose members. With a new group {A, B}, {A, B, C} shrinks
      // to {C}, {A, B} becomes empty and is dropped below, and {A, C} stays whole for split to
      // look at.
      if (shared >= 2) std::erase_if(e.members, [&](term_typ* m) { return named_in(n, m); });
    }
  }
  std::erase_if(*existing, [](const identical_group& g) { return g.members.empty(); });
}

// Groups that still share names with the new groups give those members up
// (the names list grows through the groups it meets); a group split so
// that fewer than two members are left goes.  The members split off, a
// group for each group they left.
std::vector<identical_group> split(std::vector<identical_group>* existing, const std::vector<identical_group>& fresh) {
  // Starts with one name per new group. For a new group {A, B} and existing {A, C} and {A, C, D}:
  // the first gathers only A and stays, but adds C; the second then gathers A and C, which split
  // off, and the remaining {D} goes. The result therefore depends on the order of the existing
  // groups.
  std::vector<const term_typ*> names;
  for (const identical_group& n : fresh)
    if (n.members.size() >= 2) names.push_back(n.members[0]);
  const auto listed = [&](const term_typ* m) {
    return std::any_of(names.begin(), names.end(), [m](const term_typ* n) { return same_name(n, m); });
  };
  std::vector<bool> gone(existing->size(), false);
  std::vector<identical_group> split_off;
  for (size_t i = 0; i < existing->size(); ++i) {
    identical_group& e = (*existing)[i];
    std::vector<term_typ*> gathered, others;
    for (term_typ* m : e.members) (listed(m) ? gathered : others).push_back(m);
    // Done before the size test, so a group that keeps all its members still passes its names on
    // to the groups after it.
    names.insert(names.end(), others.begin(), others.end());
    if (gathered.size() < 2) continue;
    split_off.push_back(identical_group{e.type, gathered, e.by_name});
    e.members = others;
    gone[i] = e.members.size() < 2;
  }
  // The flags follow the positions before any removal, so the counter advances once for each group
  // tested.
  size_t i = 0;
  std::erase_if(*existing, [&](const identical_group&) { return gone[i++]; });
  return split_off;
}

// Sets the type of the image's one-member group of the pin's name.
void set_same_name_type(image_typ* image, const term_typ* pin, int type) {
  // Without a type the stored one stays, and the image is not marked as changed.
  if (type == 0) return;
  std::vector<identical_group> groups = image_identical_groups(image);
  for (identical_group& g : groups)
    if (g.members.size() == 1 && same_name(g.members[0], pin)) {
      g.type = static_cast<uint8_t>(type);
      set_image_identical_groups(image, groups);
      image->state |= image_state::kIdenticalPinsChanged;
      identical_pins_changed = true;
      return;
    }
}

bool has_routed_wire(const term_typ* pin) {
  if (!pin->pnet) return false;
  // Only wires that end at this very pin count; deleted wires and wires without a shape do not.
  for (const wire_typ* w = pin->pnet->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && w->shape && (w->from == pin || w->to == pin)) return true;
  return false;
}

int run(const run_options& o) {
  const bool listed_mode = !o.listed.empty();
  const auto is_listed = [&](const term_typ* ip) {
    return ip && std::find(o.listed.begin(), o.listed.end(), ip) != o.listed.end();
  };
  // The first component of each image with involved pins stands for it.
  struct involved {
    place_typ* component;
    std::vector<term_typ*> pins;
  };
  std::vector<involved> work;
  std::vector<image_typ*> seen;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    image_typ* image = c->pimage;
    // An image enters seen only once a component of it has picked pins. If U1 has none selected
    // and U2 of the same image has, U2 stands for the image.
    if (!image || std::find(seen.begin(), seen.end(), image) != seen.end()) continue;
    involved entry{c, {}};
    for (term_typ* p = c->pins; p; p = p->next_in_list) {
      const bool chosen = (o.selected && p->isSelected()) || (listed_mode && is_listed(p->imagePin()));
      if (!chosen) continue;
      // Relies on pins of one name being neighbours in the list: a pin counts when the next one
      // has its name. Of three such pins in a row the first two are taken.
      if (o.same_name_only && !(p->next_in_list && same_name(p, p->next_in_list))) continue;
      entry.pins.push_back(p);
    }
    if (entry.pins.empty()) continue;
    seen.push_back(image);
    work.push_back(entry);
  }
  // Tested for all images before the first change, so a refused command leaves every group and
  // bridge as it was. The result is still 0, since 1 is kept for syntax errors.
  if (!reading_design())
    for (const involved& e : work)
      for (const term_typ* p : e.pins)
        if (has_routed_wire(p)) {
          emit_message("NoProcessForRoutedWire");
          return 0;
        }
  for (const involved& e : work) {
    image_typ* image = e.component->pimage;
    if (!o.same_name_only) {
      const std::vector<identical_group> fresh = groups_by_net(e.pins, o.define ? o.type : 0);
      std::vector<identical_group> existing = image_identical_groups(image);
      // take_out must come before split, which works on what is left, and the new groups join the
      // list only after both, so neither treats them as old ones.
      take_out(&existing, fresh);
      if (o.define) {
        plc_rebridge_groups(image, split(&existing, fresh), 0, true);
        plc_rebridge_groups(image, fresh, o.type, true);
        existing.insert(existing.end(), fresh.begin(), fresh.end());
      } else {
        plc_rebridge_groups(image, fresh, 0, false);
      }
      set_image_identical_groups(image, existing);
      image->state |= image_state::kIdenticalPinsChanged;
      identical_pins_changed = true;
      continue;
    }
    std::vector<const term_typ*> done;
    for (const term_typ* p : e.pins) {
      term_typ* ip = p->imagePin();
      // Several component pins may lead to one image pin; it is handled once.
      if (!p->pnet || !ip || std::find(done.begin(), done.end(), ip) != done.end()) continue;
      done.push_back(ip);
      set_same_name_type(image, ip, o.define ? o.type : default_join_type());
      // A net that a same-name list names keeps the list's type.
      int list_type = 0;
      // The lowest type whose list names the net wins, and 0 means no list does. A define then
      // leaves the bridges alone, and a forget goes back to the list's type instead of the
      // default.
      for (int t = 1; t <= 3 && !list_type; ++t)
        if (net_identical_pins_state(p->pnet, t)) list_type = t;
      if (o.define && o.type != 0 && list_type == 0) plc_rebridge_same_name(image, ip, o.type);
      if (!o.define) plc_rebridge_same_name(image, ip, list_type ? list_type : default_join_type());
    }
  }
  // The nets of every component of the images concerned.
  std::vector<net_typ*> nets;
  // The picked pins belong to one component per image, but the groups belong to the image, so its
  // other components' nets are gathered too.
  for (const involved& e : work)
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (c->pimage == e.component->pimage)
        for (term_typ* p = c->pins; p; p = p->next_in_list)
          if (p->pnet && std::find(nets.begin(), nets.end(), p->pnet) == nets.end()) nets.push_back(p->pnet);
  plc_break_up_joined_nets(nets);
  repaint_view(2);
  return 0;
}

}  // namespace

void plc_parse_image_pin_refs(const char* token, std::vector<term_typ*>* list) {
  const std::string ref = token;
  // The last dash divides the reference, so image names may contain dashes: "DIP-14-3" is pin 3 of
  // image DIP-14.
  const size_t dash = ref.rfind('-');
  if (dash == std::string::npos || dash == 0) {
    emit_message("unlawRefDsgntr", token);
    return;
  }
  const std::string image_name = ref.substr(0, dash), pin_name = ref.substr(dash + 1);
  image_typ* image = find_image(image_name.c_str());
  if (!image) {
    emit_message("imageNotFound", image_name.c_str());
    return;
  }
  term_typ* pin = image->pins;
  while (pin && !compare_names_by_rule(name_of(pin), pin_name.c_str())) pin = pin->next_in_list;
  if (!pin) {
    if (missing_pin_lines++ < kMissingPinLines)
      out_printf("## Image %s does not have pin %s.\n", image_name.c_str(), pin_name.c_str());
    return;
  }
  // A pin named twice is listed twice, which does no harm because run only asks whether a pin is
  // on the list.
  list->push_back(pin);
}

int plc_define_identical_pins() {
  run_options o;
  o.define = true;
  if (parse(&o) != 0) return 1;
  // Also reached when every reference was bad; there is nothing to do, and that is not an error.
  if (o.listed.empty() && !o.selected) return 0;
  return run(o);
}

int plc_forget_identical_pins() {
  run_options o;
  if (parse(&o) != 0) return 1;
  if (o.listed.empty() && !o.selected) return 0;
  return run(o);
}

int write_session_library(FILE* f) {
  bool any = false;
  // Looks ahead for a changed image so that no empty library section is written.
  for (const image_typ* i = image_typ::firstImage(); i && !any; i = i->next)
    any = (i->state & image_state::kIdenticalPinsChanged) != 0;
  if (!any) return 0;
  // Indexed by group type; 0, no type given, is written as strong, and so is a number above 3.
  static constexpr const char* kTypes[] = {"strong", "must_join", "strong", "weak"};
  // A failed write is remembered and writing goes on; the caller learns of it from the result at
  // the end.
  bool failed = out_fprintf(f, " (library\n  (resolution %s %d)\n", master_unit_name(), master_resolution()) < 0;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    if (!(i->state & image_state::kIdenticalPinsChanged)) continue;
    failed |= out_fprintf(f, "  (image %s (changed identical_pins)\n", design_name_text(i->name ? i->name : "").c_str()) < 0;
    for (const identical_group& g : image_identical_groups(i)) {
      failed |= out_fprintf(f, "   (identical_pin") < 0;
      for (size_t k = 0; k < g.members.size(); ++k) {
        // Breaks the line before the fifth, ninth and so on, so nine pins are written as four,
        // four and one.
        if (k >= 4 && k % 4 == 0) failed |= out_fprintf(f, "\n                 ") < 0;
        failed |= out_fprintf(f, " %s", design_name_text(name_of(g.members[k])).c_str()) < 0;
      }
      failed |= out_fprintf(f, "(type %s))\n", kTypes[g.type <= 3 ? g.type : 2]) < 0;
    }
    failed |= out_fprintf(f, "  )\n") < 0;
  }
  failed |= out_fprintf(f, " )\n") < 0;
  return failed ? 1 : 0;
}

void apply_library_changes() {
  for (image_typ* image = image_typ::firstImage(); image; image = image->next) {
    if (!(image->state & image_state::kChanged)) continue;
    // Cleared before bridging, so a second call does not bridge the same image again unless it is
    // marked anew.
    image->state &= static_cast<uint8_t>(~image_state::kChanged);
    for (const identical_group& g : image_identical_groups(image))
      if (g.members.size() >= 2) plc_rebridge_groups(image, {g}, g.type, true);
  }
}
