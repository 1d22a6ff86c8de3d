/*
 * Undo support for identical-pin changes: a snapshot copies the identical-pin groups of every
 * image out of the database and can later write them back. Images and pins are held by undo id and
 * looked up again on restore, so no pointer has to outlive the change. The record functions must
 * run before the change, because the constructor reads the state as it stands at that moment.
 */
#include "shell/identical_change.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "database/library.h"
#include "database/term.h"
#include "database/wire.h"
#include "place/dataprep/identical_relations.h"
#include "database/reader_state.h"
#include "database/placement/identical.h"
#include "runtime/messages.h"
#include "reader/command_words.h"
#include "undo/state_snapshot.h"
#include "undo/undo_ids.h"

namespace {

// The identical-pin groups of every image, found again by undo id, with
// the marks that make the session write them.
class identical_groups_snapshot : public state_snapshot {
 public:
  identical_groups_snapshot() : changed_(identical_pins_changed) {
    for (image_typ* i = image_typ::firstImage(); i; i = i->next) {
      image_entry e{ptr_to_undo_id(i), static_cast<uint8_t>(i->state & image_state::kIdenticalPinsChanged), {}};
      for (const identical_group& g : image_identical_groups(i)) {
        std::vector<uint32_t> ids;
        for (term_typ* t : g.members) ids.push_back(ptr_to_undo_id(t));
        e.groups.emplace_back(g.type, ids);
      }
      images_.push_back(e);
    }
  }
  // Runs the same constructor over the present state, so this snapshot stays as it was recorded.
  state_snapshot* capture_live() const override { return new identical_groups_snapshot; }
  void restore() const override {
    identical_pins_changed = changed_;
    for (const image_entry& e : images_) {
      image_typ* image = undo_object<image_typ>(e.id);
      if (!image) continue;
      std::vector<identical_group> groups;
      for (const auto& [type, ids] : e.groups) {
        identical_group g;
        g.type = type;
        // A pin whose id finds no object is dropped from its group; the group is still written
        // back, even when it ends up empty.
        for (uint32_t id : ids)
          if (term_typ* t = undo_object<term_typ>(id)) g.members.push_back(t);
        groups.push_back(g);
      }
      set_image_identical_groups(image, groups);
      // Only the identical-pins mark is replaced, and the other state bits keep their present
      // values. Done after the groups are set, so the recorded mark is what remains.
      image->state = static_cast<uint8_t>((image->state & ~image_state::kIdenticalPinsChanged) | e.changed);
    }
  }
  const char* describe() const override { return "identical pin groups"; }

 private:
  struct image_entry {
    uint32_t id;
    uint8_t changed;
    std::vector<std::pair<uint8_t, std::vector<uint32_t>>> groups;
  };
  std::vector<image_entry> images_;
  bool changed_;
};

}  // namespace

void record_identical_groups() { record_state_snapshot(new identical_groups_snapshot); }

void record_identical_state() {
  record_identical_groups();
  record_state_snapshot(capture_identical_relation_state());
}

int identical_model_of_word(const char* word, const char* context) {
  if (word_prefix(word, "must_join", 4)) return MUST_JOIN;
  if (word_prefix(word, "strong", 4)) return JOIN_STRONG;
  if (word_is(word, "weak")) return JOIN_WEAK;
  emit_message("unknownOption", context, word);
  return 0;
}
