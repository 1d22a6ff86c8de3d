// The guide record: one wanted connection between two terminals of a net,
// with the path list of the wires that realise it.  Only the fields that the
// wire and terminal records touch are here; the guides themselves grow here.
#pragma once

#include <cstdint>

struct link_typ;
class term_typ;

namespace guide_flags {
constexpr uint32_t kNoLength = 1u << 3;
constexpr uint32_t kPending = 1u << 18;
constexpr uint32_t kPathValid = 1u << 20;
constexpr uint32_t kComponentOrder = 1u << 21;
}  // namespace guide_flags

struct guide_typ {
  guide_typ* next = nullptr;  // guide lists chain through the first word
  term_typ* from = nullptr;
  term_typ* to = nullptr;
  uint32_t flags = 0;
  link_typ* path = nullptr;  // the wires of the path (wire_typ items)
};
