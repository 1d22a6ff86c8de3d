/*
 * Works out what a wire spanning several tiles finds in each tile's surroundings, by summing
 * capacities and usages over lines of neighbouring tiles. A full refresh derives the span of each
 * layer, then rebuilds the records in gwide if any span changed; the local refresh recomputes
 * existing records around a routed piece. Both store through compute_and_store, which lets
 * gtile_wide_capacity run the walks. The entry functions at the end use the same spans to track
 * how many tiles a wide wire must still run straight and whether two entries may meet.
 */
#include "route/global/wide_capacity.h"

#include <algorithm>

#include "database/layers.h"
#include "route/global/groute_model.h"

wide_state gwide;

// The grid owns its records, so they are deleted before the pointers go; empty slots are null and
// harmless to delete.
void wide_state::clear() {
  for (gtile_wide* w : grid) delete w;
  grid.clear();
}

namespace {

// A layer number outside the table counts as one tile wide, so callers need no range check.
int32_t layer_span(int z) { return z >= 1 && z < static_cast<int>(glayer.info.size()) ? glayer.info[z].wire_span_tiles : 1; }

// The wide rule copy takes precedence once it has been filled; the plain layer table serves until
// then, and a layer in neither gives null.
const glayer_info* wide_info(int z) {
  if (z >= 1 && z < static_cast<int>(gwide.wide.size())) return &gwide.wide[z];
  return z >= 1 && z < static_cast<int>(glayer.info.size()) ? &glayer.info[z] : nullptr;
}

void copy_values(const gtile_typ* t, uint16_t out[16]) {
  const int16_t u[10] = {t->use_h,      t->use_v,      t->use_hy,     t->use_ly,     t->use_hx,
                         t->use_lx,     t->via_blk_hy, t->via_blk_ly, t->via_blk_hx, t->via_blk_lx};
  // The order must match the wide_field indexes, because the walks address these values by number
  // alone.
  out[0] = t->cap_h, out[1] = t->cap_v, out[2] = t->band_hy, out[3] = t->band_ly, out[4] = t->band_hx,
  out[5] = t->band_lx;
  for (int i = 0; i < 10; ++i) out[6 + i] = static_cast<uint16_t>(u[i]);
}

// The lines along which a window grows: the first and the second side at
// distance d.
enum walk_line { kAnti, kDiag, kXMinus, kXPlus, kYMinus, kYPlus };

void side_step(walk_line line, int j, int* dc, int* dr) {
  // Steps alternate between the two sides: j 0 is the tile itself, j 1 and 2 lie at distance 1, j
  // 3 and 4 at distance 2. On kAnti, j 1 is one column left and one row up in number, and j 2 is
  // the opposite tile.
  const int d = (j + 1) / 2;
  const bool first = j % 2 == 1;
  const int s = first ? 1 : -1;
  switch (line) {
    case kAnti: *dc = -d * s, *dr = d * s; break;
    case kDiag: *dc = d * s, *dr = d * s; break;
    case kXMinus: *dc = -d * s, *dr = 0; break;
    case kXPlus: *dc = d * s, *dr = 0; break;
    case kYMinus: *dc = 0, *dr = -d * s; break;
    case kYPlus: *dc = 0, *dr = d * s; break;
  }
}

// kReached means enough capacity was gathered, kExhausted that all tiles were visited without
// gathering it. The two failures end a walk early, and callers discard its partial sums.
enum walk_outcome { kReached, kExhausted, kFailedMissing, kFailedLow };

struct walk_result {
  walk_outcome outcome = kFailedLow;
  int visited = 0;
  uint32_t cap = 0;       // summed capacity
  uint32_t use[2] = {0, 0};
  bool pin_cut = false;   // a visited tile carries the band's pin-cut mark
};

// Sums one capacity (and up to two usages) over the window along a line.
// cap_index < 0 is the via capacity.
walk_result walk(const gtile_typ* t, walk_line line, int a, int cap_index, int use0, int use1, bool low_test,
                 uint8_t gtile_typ::*cut_byte, uint8_t cut_bit) {
  walk_result r;
  const glayer_info* gi = wide_info(t->layer);
  // One wide wire needs its layer's pitch in capacity units. Without layer data the need is 0, and
  // the tile count alone ends the walk.
  const int32_t amount = gi ? (cap_index < 0 ? gi->via_pitch : gi->wire_pitch) : 0;
  // At most 2a tiles are visited, so the farthest lies a tiles away. For a of 2 the distances are
  // 0, 1, 1 and 2; for a of 0 nothing is visited and the walk ends exhausted.
  for (int j = 0; j < 2 * a; ++j) {
    int dc = 0, dr = 0;
    side_step(line, j, &dc, &dr);
    const gtile_typ* n = gtile_grid.at(t->col + dc, t->row + dr, t->layer);
    if (!n) {
      r.outcome = kFailedMissing;
      return r;
    }
    uint16_t vals[16];
    copy_values(n, vals);
    const uint32_t cap = cap_index < 0 ? static_cast<uint16_t>(n->via_cap) : vals[cap_index];
    // One blocked tile breaks the whole window, however much its neighbours hold. A wiring
    // capacity of 1 counts as blocked too, whereas a via capacity must be 0.
    if (low_test && (cap_index < 0 ? cap == 0 : cap <= 1)) {
      r.outcome = kFailedLow;
      return r;
    }
    r.cap = static_cast<uint16_t>(r.cap + cap);
    if (cap_index < 0) r.use[0] = static_cast<uint16_t>(r.use[0] + static_cast<uint16_t>(n->via_use));
    else {
      if (use0 >= 0) r.use[0] = static_cast<uint16_t>(r.use[0] + vals[use0]);
      if (use1 >= 0) r.use[1] = static_cast<uint16_t>(r.use[1] + vals[use1]);
    }
    if (cut_byte && ((n->*cut_byte) & cut_bit)) r.pin_cut = true;
    r.visited = j + 1;
    // Both conditions must hold, so a rich first tile cannot shorten the window below a tiles.
    // With a of 2 and a need of 300, tiles of 200 stop after two with 400, and tiles of 100 stop
    // after three with 300.
    if (static_cast<int32_t>(r.cap) >= amount && r.visited >= a) {
      r.outcome = kReached;
      return r;
    }
  }
  r.outcome = kExhausted;
  return r;
}

// The subtraction is signed so that an overused window compares as negative room instead of
// wrapping to a huge value.
int32_t free_of(uint32_t cap, uint32_t u0, uint32_t u1) {
  return static_cast<int32_t>(cap) - static_cast<int32_t>(u0) - static_cast<int32_t>(u1);
}

// Rule C: the window count of the vertical or horizontal capacity.
void counted_walks(const gtile_typ* t, gtile_wide* rec, int a, int cap, int use, const walk_line* lines, int n,
                   uint8_t* count) {
  *count = 0;
  for (int i = 0; i < n; ++i) {
    const walk_result w = walk(t, lines[i], a, cap, use, -1, true, nullptr, 0);
    // Tiles missing on one line clear both marks for good, even if another line supplies the
    // stored values.
    if (w.outcome == kFailedMissing) rec->flags &= static_cast<uint8_t>(~(wide_flag_bits::kRegular | wide_flag_bits::kNoMissingTile));
    const bool ok = w.outcome == kReached || w.outcome == kExhausted;
    // An exhausted walk ranks one above the longest possible window, so a reached one beats it:
    // for a of 2 it counts as 5 against at most 4. Failure is 0 and is skipped.
    const int k = w.outcome == kReached ? w.visited : w.outcome == kExhausted ? 2 * a + 1 : 0;
    const uint32_t sc = ok ? w.cap : 0, su = ok ? w.use[0] : 0;
    // The first line is stored whatever its outcome. A count of 0 then marks it as not reached,
    // and the next line that does not fail replaces it.
    if (i == 0) {
      rec->v[cap] = static_cast<uint16_t>(sc), rec->v[use] = static_cast<uint16_t>(su);
      *count = static_cast<uint8_t>(w.outcome == kReached ? w.visited : 0);
      continue;
    }
    if (k == 0) continue;
    // The smaller window wins; between equal ones, the one with more capacity left after usage.
    const bool better = k < *count || *count == 0 || (k == *count && free_of(sc, su, 0) > free_of(rec->v[cap], rec->v[use], 0));
    if (better) {
      rec->v[cap] = static_cast<uint16_t>(sc), rec->v[use] = static_cast<uint16_t>(su);
      *count = static_cast<uint8_t>(k);
    }
  }
}

// Rule B and, when the band came out empty, rule F.
void band_walks(const gtile_typ* t, gtile_wide* rec, int a, int band, walk_line fallback, uint8_t gtile_typ::*cut_byte,
                uint8_t cut_bit) {
  // Band 0 uses values 2, 8 and 12, band 3 uses 5, 11 and 15.
  const int cap = wide_field::kBandHy + band, ua = wide_field::kUseA + band, ub = wide_field::kUseB + band;
  const walk_result first = walk(t, kAnti, a, cap, ua, ub, true, nullptr, 0);
  const walk_result second = walk(t, kDiag, a, cap, ua, ub, true, nullptr, 0);
  // Unlike the counted walks, a band needs both diagonals to succeed; one failure empties it and
  // leads to the fallback.
  const bool failed = first.outcome == kFailedMissing || first.outcome == kFailedLow ||
                      second.outcome == kFailedMissing || second.outcome == kFailedLow;
  if (failed) {
    rec->v[cap] = rec->v[ua] = rec->v[ub] = 0;
  } else {
    const int c1 = first.outcome == kReached ? first.visited : 0;
    const int k = second.outcome == kReached ? second.visited : 2 * a + 1;
    rec->v[cap] = static_cast<uint16_t>(second.cap), rec->v[ua] = static_cast<uint16_t>(second.use[0]),
    rec->v[ub] = static_cast<uint16_t>(second.use[1]);
    // The band takes the walk that needed more tiles, with an exhausted one as the longest, and on
    // a tie the one with more free room. If the first took 3 tiles and the second 2, the first is
    // stored.
    if (k < c1 || c1 == 0 ||
        (k == c1 && free_of(first.cap, first.use[0], first.use[1]) > free_of(second.cap, second.use[0], second.use[1])))
      rec->v[cap] = static_cast<uint16_t>(first.cap), rec->v[ua] = static_cast<uint16_t>(first.use[0]),
      rec->v[ub] = static_cast<uint16_t>(first.use[1]);
  }
  if (rec->v[cap] != 0) return;
  // The band's bit records that its diagonals gave nothing, and it stays set whatever the fallback
  // finds.
  rec->flags |= static_cast<uint8_t>(1u << band);
  rec->v[cap] = rec->v[ua] = rec->v[ub] = 0;
  if (a == 0) {
    rec->v[cap] = 1;
    return;
  }
  // The fallback runs straight along one axis without the low test, so blocked tiles add little or
  // nothing but do not stop it. Only a missing tile fails it, leaving the band at 0.
  const walk_result w = walk(t, fallback, a, cap, ua, ub, false, cut_byte, cut_bit);
  if (w.outcome == kFailedMissing || w.outcome == kFailedLow) return;
  rec->v[cap] = static_cast<uint16_t>(w.cap), rec->v[ua] = static_cast<uint16_t>(w.use[0]),
  rec->v[ub] = static_cast<uint16_t>(w.use[1]);
  // A window that never gathered enough capacity is reduced to the token value 1, unless a visited
  // tile has the pin-cut mark; then the summed capacity stays.
  if (w.outcome == kExhausted && !w.pin_cut) rec->v[cap] = 1;
}

// Rule V.
void via_walks(const gtile_typ* t, gtile_wide* rec, int a) {
  const walk_line lines[4] = {kAnti, kDiag, kXMinus, kYMinus};
  int current = 0;
  for (int i = 0; i < 4; ++i) {
    const walk_result w = walk(t, lines[i], a, -1, -1, -1, true, nullptr, 0);
    const bool ok = w.outcome == kReached || w.outcome == kExhausted;
    const uint32_t sc = ok ? w.cap : 0, su = ok ? w.use[0] : 0;
    if (i == 0) {
      rec->via_cap = static_cast<uint16_t>(sc), rec->via_use = static_cast<uint16_t>(su);
      current = w.outcome == kReached ? w.visited : 0;
      continue;
    }
    const int k = w.outcome == kReached ? w.visited : w.outcome == kExhausted ? 2 * a + 1 : 0;
    // A straight walk that reached its capacity sets current to its own count before the
    // comparison, so it replaces the stored pair only by offering more free vias.
    if (i >= 2 && w.outcome == kReached) current = k;
    if (k == 0) continue;
    if (k < current || current == 0 || (k == current && free_of(sc, su, 0) > free_of(rec->via_cap, rec->via_use, 0)))
      rec->via_cap = static_cast<uint16_t>(sc), rec->via_use = static_cast<uint16_t>(su);
  }
}

void compute_and_store(int32_t cell, const gtile_typ* t, int span, bool create) {
  gtile_wide scratch{};
  scratch.flags = wide_flag_bits::kRegular | wide_flag_bits::kNoMissingTile;
  // The result is built in a scratch record, so the grid slot is untouched until it is known
  // whether a record should exist.
  gtile_wide_capacity(cell, &scratch, span);
  // Regular means both directions were satisfied by exactly span tiles, the least the walks allow.
  if (scratch.v_count != scratch.h_count || scratch.v_count != span) scratch.flags &= static_cast<uint8_t>(~wide_flag_bits::kRegular);
  gtile_wide*& slot = gwide.grid[cell];
  const bool keep = scratch.v[0] || scratch.v[1] || scratch.v[2] || scratch.v[3] || scratch.v[4] || scratch.v[5] ||
                    (t->flags_a & gtile_flags::kOpenWiring);
  // Without create, only an existing record is overwritten, so a local refresh never adds or
  // removes slots. With it, a tile whose six capacities are all 0 loses its record unless it is
  // marked for open wiring.
  if (!create) {
    if (slot) *slot = scratch;
    return;
  }
  if (keep) {
    if (!slot) slot = new gtile_wide{};
    *slot = scratch;
  } else {
    delete slot;
    slot = nullptr;
  }
}

}  // namespace

int groute_wire_spans() {
  int largest = 0;
  const int32_t T = groute.tile_size;
  for (int z = 1; z < static_cast<int>(glayer.info.size()); ++z) {
    glayer_info& g = glayer.info[z];
    const layer_typ* l = layer_record(z);
    int32_t span = 1;
    if (l && (l->kind_flags & layer_kind_bits::kSignal)) {
      const int64_t P = g.wire_pitch, B = std::max(g.base_wire_pitch, 1), U = std::max(g.track_unit, 1);
      // One tile carries only whole base pitches: a tile of 100 with base pitch 30 counts as 90.
      // The lower limit of 1 keeps the next division valid when the pitch exceeds the tile.
      const int64_t per_tile = std::max<int64_t>(B * (T / B), 1);
      // The wire pitch is turned from track units into length first. With P 400, B 30 and U 100
      // that is 120, and 120 / 90 + 1 gives 2 tiles; P 100 gives 1.
      span = static_cast<int32_t>(P * B / U / per_tile + 1);
      largest = std::max(largest, span);
    }
    g.wire_span_tiles = span;
    // The rule copies carry their own span field and are kept in step with the layer table.
    if (z < static_cast<int>(gwide.base.size())) gwide.base[z].wire_span_tiles = span;
    if (z < static_cast<int>(gwide.wide.size())) gwide.wide[z].wire_span_tiles = span;
  }
  return largest;
}

void gtile_wide_capacity_plain(const gtile_typ* t, gtile_wide* rec) {
  copy_values(t, rec->v);
  rec->via_use = static_cast<uint16_t>(t->via_use);
  rec->via_cap = static_cast<uint16_t>(t->via_cap);
  rec->h_count = rec->v_count = 1;
  // The window is the tile alone, so the four fallback bits are cleared and the upper marks kept.
  rec->flags &= 0xf0;
}

void gtile_wide_capacity(int32_t cell, gtile_wide* rec, int span) {
  const gtile_typ* t = gtile_grid.cell(cell);
  if (!t) return;
  // When no layer's wire exceeds one tile, the walks are skipped and the tile's own values serve.
  if (!(gwide.flags & wide_run_bits::kSpans)) {
    gtile_wide_capacity_plain(t, rec);
    return;
  }
  const int a = span;
  const walk_line v_lines[4] = {kAnti, kDiag, kXMinus, kXPlus};
  const walk_line h_lines[4] = {kAnti, kDiag, kYMinus, kYPlus};
  // Vertical capacity is gathered across columns and horizontal capacity across rows, since a wide
  // wire takes up neighbours beside its direction. The bands follow the same split: 0 and 1 fall
  // back along columns, 2 and 3 along rows.
  counted_walks(t, rec, a, wide_field::kCapV, wide_field::kUseV, v_lines, 4, &rec->v_count);
  band_walks(t, rec, a, 0, kXMinus, &gtile_typ::flags_a, gtile_flags::kCutHighY);
  band_walks(t, rec, a, 1, kXMinus, &gtile_typ::flags_a, gtile_flags::kCutLowY);
  counted_walks(t, rec, a, wide_field::kCapH, wide_field::kUseH, h_lines, 4, &rec->h_count);
  band_walks(t, rec, a, 2, kYMinus, &gtile_typ::flags_a, gtile_flags::kCutHighX);
  // The mark for this band sits in flags_b, unlike the other three.
  band_walks(t, rec, a, 3, kYMinus, &gtile_typ::flags_b, gtile_flags::kCutLowX);
  via_walks(t, rec, a);
}

void groute_refresh_wide_capacity() {
  gwide.flags |= wide_run_bits::kOn;
  const int largest = groute_wire_spans();
  if (largest <= 1) {
    gwide.flags &= static_cast<uint8_t>(~wide_run_bits::kSpans);
    if (groute.pin_opt_active) {
      gwide.flags &= static_cast<uint8_t>(~wide_run_bits::kOn);
      return;
    }
  } else {
    gwide.flags |= wide_run_bits::kSpans;
  }
  for (size_t z = 1; z < glayer.info.size(); ++z) glayer.info[z].pass_value *= 4;
  std::vector<int32_t> spans(glayer.info.size(), 0);
  for (size_t z = 1; z < glayer.info.size(); ++z) spans[z] = glayer.info[z].wire_span_tiles;
  // Equal spans leave the records as they are; later changes of single tiles come in through
  // refresh_wide_capacity_near.
  if (spans == gwide.span_saved) return;
  if (gwide.grid.size() != gtile_grid.cells.size()) {
    gwide.clear();
    gwide.grid.assign(gtile_grid.cells.size(), nullptr);
  }
  gwide.span_saved = spans;
  for (int32_t i = 0; i < static_cast<int32_t>(gtile_grid.cells.size()); ++i) {
    const gtile_typ* t = gtile_grid.cells[i];
    if (!t || layer_span(t->layer) == 0) continue;
    compute_and_store(i, t, layer_span(t->layer), true);
  }
}

void refresh_wide_capacity_near(const gtile_typ* A, const gtile_typ* B, int w, int d, int low_layer, int high_layer) {
  if (!A || !B || gwide.grid.size() != gtile_grid.cells.size()) return;
  // An even width puts its extra tile on the low side: w 4 covers 2 below and 1 above the centre
  // line, w 3 covers 1 on each side.
  const int lo = w / 2, hi = (w - 1) / 2;
  // A record's window reaches up to one span from its tile, so every record within that distance
  // of a changed tile may have summed it.
  int g = layer_span(A->layer);
  int c0, c1, r0, r1, z0 = A->layer, z1 = A->layer;
  if (d == 1 || d == 2) {
    c0 = A->col - lo - g, c1 = A->col + hi + g;
    r0 = std::min(A->row, B->row) - g, r1 = std::max(A->row, B->row) + g;
  } else if (d == 3 || d == 4) {
    c0 = std::min(A->col, B->col) - g, c1 = std::max(A->col, B->col) + g;
    r0 = A->row - lo - g, r1 = A->row + hi + g;
  } else {
    // Any other direction touches a stack of layers at one position, so the larger span of the two
    // end layers sets the margin.
    g = std::max(layer_span(low_layer), layer_span(high_layer));
    c0 = A->col - lo - g, c1 = A->col + hi + g;
    r0 = A->row - lo - g, r1 = A->row + hi + g;
    z0 = low_layer, z1 = high_layer;
  }
  c0 = std::max(c0, 1), r0 = std::max(r0, 1), c1 = std::min(c1, gtile_grid.cols), r1 = std::min(r1, gtile_grid.rows);
  for (int z = std::max(z0, 1); z <= std::min(z1, gtile_grid.layers); ++z)
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const int32_t i = gtile_grid.cellIndex(c, r, z);
        const gtile_typ* t = gtile_grid.cells[i];
        if (t && gwide.grid[i]) compute_and_store(i, t, layer_span(z) & 0xff, false);
      }
}

// -- entries of the pass loop -------------------------------------------------------

namespace {
int entry_kind(const tile_entry* e) { return static_cast<int>(e->flags & 7u); }
bool entry_is_pin(const tile_entry* e) {
  if (entry_kind(e) != 0 || !e->pin || !e->pin->gpin || !e->pin->gpin->gterm) return false;
  return !(e->pin->gpin->gterm->flags & gterm_flags::kAtTile);
}
// d must be 1 to 4. The direction mask gets every bit but that of d: for d 2 it becomes 61, with
// bit 1 clear.
void set_span_byte(tile_entry* e, int d, int value) {
  for (uint8_t& b : e->spans) b = 0;
  e->spans[d - 1] = static_cast<uint8_t>(value);
  e->flags = (e->flags & ~(63u << 4)) | ((63u & ~(1u << (d - 1))) << 4);
}
}  // namespace

bool tile_entry_access(const tile_scratch* s, int d, int32_t generation) {
  // A stamp from another generation means the entries are stale, so the tile counts as having
  // none.
  if (!s || s->stamp != generation) return false;
  for (const tile_entry* e = s->entries; e; e = e->next) {
    if (entry_is_pin(e)) {
      // Pins answer through their own exit bit for the direction; other entries grant access only
      // above direction 4, and only with their mark set.
      if (d >= 1 && d <= 10 && (e->pin->flags & (1u << (gpin_bits::kExitShift + d - 1)))) return true;
    } else if ((e->flags2 & 1u) && d > 4) {
      return true;
    }
  }
  return false;
}

void wide_entry_set_span(tile_entry* e, const tile_entry* f, int d, int layer) {
  const int s = layer_span(layer), h = s / 2;
  const int fk = entry_kind(f);
  if (fk == d || fk >= 5) {
    if (d >= 1 && d <= 4) {
      // Going straight on uses up one tile of the remaining run. On a layer of span 5 a turn
      // starts with 4, then come 3, 2 and 1; from 1 on nothing more is written.
      if (f->spans[d - 1] >= 2) set_span_byte(e, d, f->spans[d - 1] - 1);
    } else {
      std::copy(f->spans, f->spans + 4, e->spans);
    }
  } else if (entry_is_pin(f)) {
    if (d >= 1 && d <= 4) {
      // A wire leaving a pin starts from its middle, so only half the span has to be run.
      if (h - 1 >= 1) set_span_byte(e, d, h - 1);
    } else {
      for (uint8_t& b : e->spans) b = static_cast<uint8_t>(h);
    }
  } else if (d >= 1 && d <= 4) {
    // After a turn the wire must clear its own full width: span tiles less the one just entered.
    set_span_byte(e, d, s - 1);
  } else {
    for (uint8_t& b : e->spans) b = static_cast<uint8_t>(2 * h);
  }
}

bool wide_entry_has_span(const tile_entry* e) {
  const int k = entry_kind(e);
  return k >= 1 && k <= 4 && e->spans[k - 1] != 0;
}

bool wide_entries_compatible(const tile_entry* e, const tile_entry* f) {
  const int k = entry_kind(e);
  // Directions pair as 1 with 2, 3 with 4 and 5 with 6; kind 0 is its own opposite.
  const int opposite = k == 0 ? 0 : (k % 2 == 1 ? k + 1 : k - 1);
  if (entry_kind(f) == opposite) {
    if (k < 1 || k > 4) return true;
    const gtile_typ* t = gtile_grid.cell(e->cell);
    const int s = t ? layer_span(t->layer) : 1;
    const int fb = f->spans[entry_kind(f) - 1], eb = e->spans[k - 1];
    // Two runs meeting head on must fit together into twice the half span. For span 5 the limit is
    // 4, so 2 and 2 pass and 3 and 2 do not; a run of at most 1 always passes.
    return fb <= 1 || eb <= 1 || fb + eb <= 2 * (s / 2);
  }
  // Entries at an angle can meet only when neither has a run left to finish, and then only in a
  // tile whose window is regular.
  if (wide_entry_has_span(e) || wide_entry_has_span(f) || entry_kind(e) == entry_kind(f)) return false;
  const gtile_wide* w = f->cell >= 0 && f->cell < static_cast<int32_t>(gwide.grid.size()) ? gwide.grid[f->cell] : nullptr;
  return w && (w->flags & wide_flag_bits::kRegular);
}

int wide_wire_feasible(int, int) { return 1; }
