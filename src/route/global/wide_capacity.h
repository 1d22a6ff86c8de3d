// The capacity of tiles for wires wider than one tile: each tile's
// capacities and usages summed over the smallest window of neighbouring
// tiles on its layer that holds one wide wire, and the span of one wire of
// each layer in tiles.
#pragma once

#include <cstdint>
#include <vector>

struct glayer_info;
struct gpin_shape_typ;
struct gtile_typ;

// Indexes of the 16 capacity and usage values, in the order of a gtile.
namespace wide_field {
constexpr int kCapH = 0, kCapV = 1, kBandHy = 2, kBandLy = 3, kBandHx = 4, kBandLx = 5;
constexpr int kUseH = 6, kUseV = 7, kUseA = 8, kUseB = 12;  // + band index 0..3
}  // namespace wide_field

// Bits of gtile_wide::flags.
namespace wide_flag_bits {
constexpr uint8_t kFallbackShift = 0;  // bits 0-3: the fallback walk was used for a band
constexpr uint8_t kRegular = 1u << 4;
constexpr uint8_t kNoMissingTile = 1u << 5;
}  // namespace wide_flag_bits

struct gtile_wide {
  uint16_t v[16];
  uint16_t via_use, via_cap;
  uint8_t h_count, v_count;
  uint8_t flags;
};

// Bits of wide_state::flags.
namespace wide_run_bits {
constexpr uint8_t kOn = 1u << 0;
constexpr uint8_t kSpans = 1u << 1;  // some layer's wire span is above 1
}  // namespace wide_run_bits

struct wide_state {
  uint8_t flags = 0;
  std::vector<int32_t> span_saved;  // spans of the last full computation
  std::vector<gtile_wide*> grid;    // parallel to the tile grid's cells
  std::vector<glayer_info> base, wide, saved;

  wide_state() = default;
  wide_state(const wide_state&) = delete;
  wide_state& operator=(const wide_state&) = delete;
  ~wide_state() { clear(); }
  void clear();
};
extern wide_state gwide;

int groute_wire_spans();
void groute_refresh_wide_capacity();
void refresh_wide_capacity_near(const gtile_typ* a, const gtile_typ* b, int span, int dir, int low_layer,
                                int high_layer);
// Computes one record for the tile of a cell (nothing for an empty cell).
void gtile_wide_capacity(int32_t cell, gtile_wide* record, int span);
void gtile_wide_capacity_plain(const gtile_typ* tile, gtile_wide* record);

// The pass loop's pin entries of a tile, as far as the wide-wire rules read
// them.
struct tile_entry {
  uint32_t flags;  // bits 0-2 the direction kind, bits 4-9 the direction mask
  uint8_t spans[4];  // directions 1 to 4
  gpin_shape_typ* pin;
  int32_t cell;
  tile_entry* next;
  uint32_t flags2;
};
struct tile_scratch {
  int32_t stamp;
  tile_entry* entries;
};
bool tile_entry_access(const tile_scratch* scratch, int dir, int32_t generation);
void wide_entry_set_span(tile_entry* e, const tile_entry* from, int dir, int layer);
bool wide_entry_has_span(const tile_entry* e);
bool wide_entries_compatible(const tile_entry* e, const tile_entry* f);
int wide_wire_feasible(int a, int b);
