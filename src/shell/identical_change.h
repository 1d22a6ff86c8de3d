// Undo of the identical-pin commands: the groups of every image (with the
// marks that make the session write them) and, in data preparation, the
// normalisation state are recorded before the change; connections and nets
// go through their own primitives.
#pragma once

// must_join (4 letters), strong (4) or weak: the model 1, 2 or 3; 0 after
// reporting another word as an option the context does not know.
int identical_model_of_word(const char* word, const char* context);

// Records the identical-pin groups of every image.
void record_identical_groups();
// Records the groups and the normalisation state.
void record_identical_state();

template <typename F>
int recorded_identical_groups(F&& change) {
  record_identical_groups();
  return change();
}

// Data preparation: the change with the groups and the normalisation state
// recorded.
template <typename F>
int identical_change(F&& change) {
  record_identical_state();
  return change();
}
