// Safe-evaluation name spaces: named groups of global functions, and the
// settings under which the evaluator refuses calls outside (or inside) them.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lang/core/il.h"

// One saved name space: its name and the bit it had where it was saved.
struct ilNameSpaceRecord {
  std::string name;
  uint32_t bit;
};

// Remembers how many name spaces exist (creating the internal one on a
// fresh table), so that a context save writes only those made later.
void iliNameSpaceMark();
// The name spaces created since the mark.
std::vector<ilNameSpaceRecord> iliNameSpacesSinceMark();
// Creates the saved name spaces anew; each pair is (saved bit, new bit).
std::vector<std::pair<uint32_t, uint32_t>> iliNameSpacesRestore(const std::vector<ilNameSpaceRecord>& saved);
// A saved name-space word translated through the pairs.
uint32_t iliTranslateNameSpaces(uint32_t word, const std::vector<std::pair<uint32_t, uint32_t>>& pairs);

namespace il {
void register_safe_eval_builtins();
}
