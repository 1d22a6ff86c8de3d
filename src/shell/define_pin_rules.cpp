/*
 * Reads the define and forget forms that give pin rules to images, components or their pins, and
 * makes each change undoable. Both entry points go through one routine, which matches the keyword,
 * reads the target name and any pin list, saves the present rules of what it is about to touch,
 * and only then lets the pin_assignment or pin_constraint parser change them. A result of 0 hands
 * the saved state to the undo history, and any other result puts it back at once. The saving has
 * to come before the parsing, since the snapshot copies whatever the rules are at that moment.
 */
#include "shell/define_pin_rules.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/library.h"
#include "database/term.h"
#include "database/ic/pin_opt_language.h"
#include "database/ic/pin_opt_records.h"
#include "reader/name_matching.h"
#include "runtime/messages.h"
#include "reader/command_words.h"
#include "shell/undoable_command.h"
#include "undo/state_snapshot.h"
#include "undo/undo_ids.h"

namespace {

// The pin rules of images, components and terminals, found again by undo
// id.
class pin_rules_snapshot : public state_snapshot {
 public:
  // Must run before the owner's rules change. Only the first call for an owner counts, so a
  // repeated target cannot overwrite the saved state. An owner without rules is still entered,
  // with a null copy, so that restoring removes rules it gained since.
  void add_owner(void* owner, bool component) {
    const uint32_t id = ptr_to_undo_id(owner);
    for (const owner_entry& e : owners_)
      if (e.id == id) return;
    const PinAssignment* now = component ? component_pin_assignment(static_cast<place_typ*>(owner))
                                         : image_pin_assignment(static_cast<image_typ*>(owner));
    owners_.push_back({id, component, now ? std::make_shared<PinAssignment>(*now) : nullptr});
  }
  // Keeps the first state per pin, as for owners; a null copy records that the pin had no rule.
  void add_pin(term_typ* t) {
    const uint32_t id = ptr_to_undo_id(t);
    for (const pin_entry& e : pins_)
      if (e.id == id) return;
    std::shared_ptr<PinOptPin> saved;
    if (const PinOptPin* now = term_pin_opt(t)) {
      saved = std::make_shared<PinOptPin>(now->name, t, nullptr, false);
      saved->copyFrom(*now, true);
    }
    pins_.push_back({id, saved});
  }
  // Covers the same owners and pins as this snapshot but with their rules of now, which gives the
  // state to return to after a restore. Ids that no longer resolve are left out.
  state_snapshot* capture_live() const override {
    auto* live = new pin_rules_snapshot;
    for (const owner_entry& e : owners_)
      if (void* o = undo_id_to_ptr(e.id)) live->add_owner(o, e.component);
    for (const pin_entry& e : pins_)
      if (term_typ* t = undo_object<term_typ>(e.id)) live->add_pin(t);
    return live;
  }
  void restore() const override {
    for (const owner_entry& e : owners_) {
      void* o = undo_id_to_ptr(e.id);
      if (!o) continue;
      // The setter takes ownership, so it gets a fresh copy and the snapshot keeps its own for
      // another restore. A null pointer is passed on for an owner that had no rules.
      std::unique_ptr<PinAssignment> copy = e.saved ? std::make_unique<PinAssignment>(*e.saved) : nullptr;
      if (e.component) set_component_pin_assignment(static_cast<place_typ*>(o), std::move(copy));
      else set_image_pin_assignment(static_cast<image_typ*>(o), std::move(copy));
    }
    for (const pin_entry& e : pins_) {
      term_typ* t = undo_object<term_typ>(e.id);
      if (!t) continue;
      // The present rule goes first in either case; a pin saved without one therefore ends up with
      // none.
      term_pin_opt_free(t);
      if (e.saved) term_pin_opt_set(t, e.saved.get());
    }
  }
  const char* describe() const override { return "pin optimisation rules"; }

 private:
  // The component flag tells which type the untyped object has when the id is turned back into a
  // pointer.
  struct owner_entry {
    uint32_t id;
    bool component;
    std::shared_ptr<const PinAssignment> saved;
  };
  struct pin_entry {
    uint32_t id;
    std::shared_ptr<const PinOptPin> saved;
  };
  std::vector<owner_entry> owners_;
  std::vector<pin_entry> pins_;
};

// What the keyword names: the images or components, and whether their pins.
struct rule_form {
  // This also fixes the real type behind the void pointers of the targets: place_typ when true,
  // image_typ when false. Casts must follow it.
  bool components = false;
  bool pins = false;
  std::string context;  // "define image_pin", "forget instance" ...
};

// For example, "instance_pin" with the verb "forget" sets both flags and the context "forget
// instance_pin". The form is left untouched when nothing matches.
bool form_of(const char* keyword, const char* verb, rule_form* form) {
  static const struct {
    const char* word;
    bool components, pins;
  } kForms[] = {
      {"image", false, false}, {"instance", true, false}, {"image_pin", false, true}, {"instance_pin", true, true}};
  for (const auto& f : kForms)
    if (word_is(keyword, f.word)) {
      form->components = f.components;
      form->pins = f.pins;
      form->context = std::string(verb) + " " + f.word;
      return true;
    }
  return false;
}

// The images or components the next name stands for; empty after the report.
std::vector<void*> read_targets(const rule_form& form) {
  std::vector<void*> targets;
  char name[kTokenBuffer];
  if (!next_word(name)) {
    report_unexpected_eof(form.context.c_str());
    return targets;
  }
  if (form.components) {
    for (place_typ* c : components_named(name)) targets.push_back(c);
    if (targets.empty()) emit_message("compNotFound", name);
  } else {
    for (image_typ* i : images_named(name)) targets.push_back(i);
    if (targets.empty()) emit_message("imageNotFound", name);
  }
  return targets;
}

// "(" and the keyword; 0, or 1 after the report.
int expect_group(const char* keyword, const char* context) {
  char word[kTokenBuffer];
  if (!next_word(word) || !is_open(word)) return report_expected_parens(word, context);
  if (!next_word(word)) return report_unexpected_eof(context);
  if (!word_is(word, keyword)) return report_unrecognized_token(word, context);
  return 0;
}

// "(" pin names ")": the matching pins of every target, each once.
int read_pins(const rule_form& form, const std::vector<void*>& targets, std::vector<term_typ*>* pins) {
  const char* context = form.context.c_str();
  if (expect_group("pin", context) != 0) return 1;
  char word[kTokenBuffer];
  bool named = false;
  for (;;) {
    if (!next_word(word)) return report_unexpected_eof(context);
    if (is_close(word)) break;
    // Tells an empty group from a filled one: "(pin)" reaches its close with this still false and
    // is refused below.
    named = true;
    for (void* target : targets) {
      auto* c = form.components ? static_cast<place_typ*>(target) : nullptr;
      auto* image = form.components ? nullptr : static_cast<image_typ*>(target);
      // A name has to match in every target: if two images are named and one lacks the pin, the
      // whole command fails.
      const std::vector<term_typ*> found = terminals_named(c ? c->pins : image->pins, word);
      if (found.empty()) {
        if (c) emit_message("pinNotFoundInComp", word, c->pname);
        else emit_message("noPinInImage", word, image->name);
        return 1;
      }
      for (term_typ* t : found)
        if (std::find(pins->begin(), pins->end(), t) == pins->end()) pins->push_back(t);
    }
  }
  if (!named) return report_unrecognized_token(")", "pin");
  return 0;
}

// Returns -2 before reading any token, so the caller can offer the keyword elsewhere.
int change_rules(const char* keyword, bool define) {
  rule_form form;
  if (!form_of(keyword, define ? "define" : "forget", &form)) return -2;
  // Stays empty until the targets and groups have been read, so restoring after an earlier error
  // changes nothing.
  auto saved = std::make_unique<pin_rules_snapshot>();
  auto work = [&]() {
    const std::vector<void*> targets = read_targets(form);
    if (targets.empty()) return 1;
    if (form.pins) {
      std::vector<term_typ*> pins;
      if (read_pins(form, targets, &pins) != 0) return 1;
      if (expect_group("pin_constraint", form.context.c_str()) != 0) return 1;
      for (term_typ* t : pins) saved->add_pin(t);
      return define ? parse_pin_constraint(pins, nullptr, false) : forget_pin_constraint(pins);
    }
    if (expect_group("pin_assignment", form.context.c_str()) != 0) return 1;
    for (void* t : targets) saved->add_owner(t, form.components);
    return define ? parse_pin_assignment(targets, form.components)
                  : forget_pin_assignment(targets, form.components);
  };
  const int result = work();
  // A forget that removed the records and then missed its ")" puts them back.
  if (result != 0) saved->restore();
  else record_state_snapshot(saved.release());
  return result;
}

}  // namespace

int define_pin_rule_keyword(const char* keyword) {
  if (!is_ic_mode()) return -2;
  return change_rules(keyword, true);
}

// The kind is matched here first so that an unknown one opens no command. The form is declared
// before the command and so outlives the context string passed to it.
int forget_pin_rule_kind(const char* kind) {
  rule_form form;
  if (!form_of(kind, "forget", &form)) return -2;
  undoable_command command(form.context.c_str());
  return command.finish(change_rules(kind, false));
}
