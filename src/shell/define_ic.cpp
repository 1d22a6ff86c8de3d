#include <memory>

#include "database/design.h"
#include "ic/devplace/comp_types.h"
#include "reader/keywords.h"
#include "shell/define_objects.h"
#include "undo/state_snapshot.h"

namespace {

// The component-type table of device-level placement as it was.
class comp_types_snapshot : public state_snapshot {
 public:
  comp_types_snapshot() : saved_(std::make_unique<dlp_type_table>(dlp_comp_types())) {}
  state_snapshot* capture_live() const override { return new comp_types_snapshot(); }
  const char* describe() const override { return "component types"; }
  void restore() const override { dlp_comp_types() = *saved_; }

 private:
  std::unique_ptr<dlp_type_table> saved_;
};

template <typename F>
int with_undo(F&& rule) {
  auto* saved = new comp_types_snapshot();
  const int result = rule();
  if (result != 0) {
    saved->restore();
    delete saved;
  } else {
    record_state_snapshot(saved);
  }
  return result;
}

}  // namespace

int define_ic_keyword(const char* k) {
  if (!is_ic_mode()) return -2;
  if (word_is(k, "component_spacing")) return with_undo(dlp_define_spacing);
  if (word_is(k, "folding_threshold")) return with_undo(dlp_define_fold_thresh);
  if (word_is(k, "io_port_type")) return with_undo(dlp_define_port_type);
  return -2;
}
