/*
 * Adds antenna clauses to the matching pins of an image or ports of a net, or takes them off, and
 * makes the change undoable. The entry points all go through change_antenna, which reads the
 * target and then the clauses into one temporary list; when adding, it also checks that list
 * against each pin before changing any. Each terminal's previous data goes into an
 * antenna_snapshot just before the change, and on success that snapshot becomes the undo record.
 */
#include "shell/pin_antenna_command.h"

#include <optional>
#include <vector>

#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/ic/antenna_list.h"
#include "reader/pin_antenna.h"
#include "runtime/messages.h"
#include "reader/command_words.h"
#include "shell/undoable_command.h"
#include "undo/state_snapshot.h"
#include "undo/undo_ids.h"

namespace {

// Entries keep their order; tail points at the link to fill next, so the first entry needs no
// special case. Null stays null, which lets restore tell a terminal without data from one with a
// list.
antenna_list* copy_list(const antenna_list* list) {
  if (!list) return nullptr;
  antenna_list* copy = new_antenna_list();
  antenna_entry** tail = &copy->head;
  for (const antenna_entry* e = list->head; e; e = e->next) {
    *tail = copy_antenna_entry(e);
    tail = &(*tail)->next;
  }
  copy->violated = list->violated;
  return copy;
}

// The antenna data of terminals, found again by undo id.
class antenna_snapshot : public state_snapshot {
 public:
  ~antenna_snapshot() override {
    for (entry& e : entries_) delete_antenna_list(e.saved);
  }
  // The first state saved for a terminal wins: a second add of the same id is ignored, so changed
  // data can't replace the original.
  void add(const term_typ* t) {
    const uint32_t id = ptr_to_undo_id(t);
    for (const entry& e : entries_)
      if (e.id == id) return;
    entries_.push_back({id, copy_list(term_antenna_list(t))});
  }
  bool empty() const { return entries_.empty(); }
  state_snapshot* capture_live() const override {
    auto* live = new antenna_snapshot;
    for (const entry& e : entries_)
      if (term_typ* t = undo_object<term_typ>(e.id)) live->add(t);
    return live;
  }
  // Each terminal is cleared before the merge, so entries gained since the snapshot don't survive;
  // a null saved list leaves it without data. Terminals whose id no longer resolves are skipped.
  void restore() const override {
    for (const entry& e : entries_) {
      term_typ* t = undo_object<term_typ>(e.id);
      if (!t) continue;
      term_antenna_free(t);
      if (e.saved) term_antenna_merge(t, e.saved);
    }
  }
  const char* describe() const override { return "antenna data"; }

 private:
  struct entry {
    uint32_t id;
    antenna_list* saved;
  };
  std::vector<entry> entries_;
};

// Every pin of the image (or IO port of the net) of that terminal's name;
// a second one is reported as a duplicate and still taken.
std::vector<term_typ*> pins_named(const image_typ* image, const net_typ* net, const term_typ* pin) {
  std::vector<term_typ*> pins;
  const char* name = pin->name();
  if (image) {
    for (term_typ* t = image->pins; t; t = t->next_in_list)
      if (compare_term_name(t, name)) pins.push_back(t);
  } else {
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if ((t->flags2 & term_flags2::kPort) && compare_term_name(t, name)) pins.push_back(t);
  }
  for (size_t i = 1; i < pins.size(); ++i) {
    if (image) emit_message("dupPinImage", name, image->name);
    else emit_message("duplicatePortId", name, net_name(net));
  }
  return pins;
}

// The antenna clauses up to the end of the line (or a ")" left unread).
// 0 with the list (none without clauses), or 1 after the report.
int read_clauses(antenna_list** list, bool full) {
  const char* context = full ? "pin_antenna" : "forget pin_antenna";
  const char* in = full ? "in pin_antenna" : "in forget pin_antenna";
  char word[kTokenBuffer];
  while (next_word(word)) {
    // The ")" may close an enclosing construct such as a define, so it is put back for that
    // reader.
    if (is_close(word)) {
      unread_token();
      break;
    }
    if (!is_open(word)) return report_expected_parens(word, context);
    if (!next_word(word)) return report_unexpected_eof(context);
    // Only -1 gets a message here; another nonzero result just ends the command. The list may
    // already hold earlier clauses by then, and the caller frees it.
    const int r = read_antenna_entry(list, word, full);
    if (r == -1) {
      emit_message("unknownObjectType", word, in);
      return 1;
    }
    if (r != 0) return 1;
  }
  return 0;
}

// Inside a command of its own, or as part of the command that runs it.
int change_antenna(bool full, bool own_command) {
  const char* name = full ? "pin_antenna" : "forget pin_antenna";
  std::optional<undoable_command> command;
  if (own_command) command.emplace(name);
  auto* saved = new antenna_snapshot;
  auto work = [&]() {
    image_typ* image = nullptr;
    net_typ* net = nullptr;
    term_typ* pin = nullptr;
    if (read_antenna_target(&image, &net, &pin) != 0) return 1;
    antenna_list* list = nullptr;
    // Adding needs at least one clause, so the "(" is checked here and put back for read_clauses.
    // The forget form may have none: list then stays null, and the last loop frees all data of the
    // pin.
    if (full) {
      char word[kTokenBuffer];
      if (!next_word(word) || !is_open(word)) return report_expected_parens(word, name);
      unread_token();
    }
    if (read_clauses(&list, full) != 0) {
      delete_antenna_list(list);
      return 1;
    }
    // Data that names a layer no antenna rule can apply to is refused whole.
    if (full && list)
      for (term_typ* t : pins_named(image, net, pin))
        if (antenna_list_check(list, image, net, t, false)) {
          delete_antenna_list(list);
          return 1;
        }
    // No failure return follows this point, so an error leaves the terminals as they were. If an
    // image has two pins named A, both are saved and both take the same list, which is freed after
    // the loop.
    for (term_typ* t : pins_named(image, net, pin)) {
      saved->add(t);
      if (full) term_antenna_merge(t, list);
      else if (list) term_antenna_unmerge(t, list);
      else term_antenna_free(t);
    }
    delete_antenna_list(list);
    return 0;
  };
  const int result = work();
  // A recorded snapshot is handed over and must not be deleted here; an empty one is dropped
  // without an undo record.
  if (result == 0 && !saved->empty()) {
    record_state_snapshot(saved);
  } else {
    if (result != 0) saved->restore();
    delete saved;
  }
  return command ? command->finish(result) : result;
}

}  // namespace

int cmd_pin_antenna() { return change_antenna(true, true); }

int define_pin_antenna() { return change_antenna(true, false); }

int cmd_forget_pin_antenna() { return change_antenna(false, true); }
