// The refill of a pour: the copper an editor leaves of a poured area once the
// other nets' copper has been given its clearance.  The pour's copper is its
// outline less its windows and less every other net's copper grown by the gap
// the rules ask between that net and the pour's; of what is left only the
// pieces that reach some copper of the pour's own net (a pin, a via, a wire)
// stay, and two pieces count as one where a piece of own copper touches both.
//
// Shapes are plain rings in design units; curved copper is grown into a
// polygon that encloses the exact outline, so the refill never keeps copper
// nearer another net than the gap asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "geometry/boolean/sla_bridge.h"

struct slm_replay;

// A piece of copper near the pour: a polygon, a segment with round ends (a
// wire, or a disc when both ends are one point) of half width `radius`.
struct pour_copper {
  enum class kind : uint8_t { polygon, segment };
  kind form = kind::polygon;
  sla_ring ring;              // the polygon
  sla_point a{0, 0}, b{0, 0};  // the segment's ends
  int32_t radius = 0;         // the segment's half width
  int32_t clearance = 0;      // the gap kept between it and the pour

  static pour_copper polygon(sla_ring r, int32_t clearance = 0);
  static pour_copper segment(sla_point a, sla_point b, int32_t radius, int32_t clearance = 0);
  static pour_copper disc(sla_point c, int32_t radius, int32_t clearance = 0);
};

struct pour_refill_result {
  bool ok = false;  // false when the polygon engine failed
  // The pieces kept, and for each the group it belongs to: pieces of one
  // group are joined by the pour's own copper.
  std::vector<sla_ring> pieces;
  std::vector<int> piece_group;
  // For each own-net anchor, the group of the pieces it reaches, or -1 when
  // it reaches none.  Two anchors are joined through the pour exactly when
  // their groups are equal and not -1.
  std::vector<int> anchor_group;
};

// The polygons covering the copper grown by `grow` on every side: the copper
// itself plus what lies within `grow` of it.
void grown_copper_rings(const pour_copper& copper, int32_t grow, std::vector<sla_ring>& out);

// Refills the area (the union of its rings): `others` are the other nets'
// copper (each grown by its own clearance), `anchors` the pour net's own
// copper.
pour_refill_result refill_pour(const std::vector<sla_ring>& area, const std::vector<sla_ring>& windows,
                               const std::vector<pour_copper>& others, const std::vector<pour_copper>& anchors);

// The refill in its two steps: the area less the windows and the others'
// grown copper, every piece that leaves; then the pieces the anchors reach,
// grouped.  The polygon engine works only in the first, which the pour's
// own copper does not enter.
struct pour_cut {
  bool ok = false;  // false when the polygon engine failed
  std::vector<sla_ring> pieces;
};
// With `replay`, the cut starts from a kept cut of the same leading edges
// (and keeps its own there): the same pieces, in the same order.
pour_cut cut_pour(const std::vector<sla_ring>& area, const std::vector<sla_ring>& windows,
                  const std::vector<pour_copper>& others, slm_replay* replay = nullptr);
pour_refill_result keep_reached_pieces(const std::vector<sla_ring>& cut, bool cut_ok,
                                       const std::vector<pour_copper>& anchors);

// Refills (without windows) answered from memory where the inputs were met
// before, value by value: the same answers as refill_pour.  A refill asked
// again after its pour's own copper alone changed (the pour net's wiring)
// cuts nothing anew; only the pieces its copper reaches are found again.
class pour_refill_memory {
 public:
  explicit pour_refill_memory(size_t answers_kept, size_t cuts_kept)
      : answers_kept_(answers_kept), cuts_kept_(cuts_kept) {}
  pour_refill_result refill(const std::vector<sla_ring>& area, const std::vector<pour_copper>& others,
                            const std::vector<pour_copper>& anchors);

 private:
  struct kept_answer {
    std::vector<int32_t> key;
    pour_refill_result answer;
  };
  struct kept_cut {
    std::vector<int32_t> key;
    pour_cut cut;
  };
  size_t answers_kept_, cuts_kept_;
  std::list<kept_answer> answers_;  // the latest first
  std::list<kept_cut> cuts_;
  // A cut not remembered whole mostly differs from a recent one in a few
  // pieces of copper: its sweep starts from that one's where their edges
  // are the same.
  std::shared_ptr<slm_replay> sweeps_;
};

// The convex hull of the points, counter-clockwise.
sla_ring convex_ring(std::vector<sla_point> points);

// Whether the two rings share area or touch.
bool rings_meet(const sla_ring& a, const sla_ring& b);

// A ring asked many times whether other rings meet it (a piece of copper
// over the whole board against every pad of its net).  Its edges are kept
// by band of height, so that a question looks only at the edges near the
// other ring; the answers are those of rings_meet.
class ring_meet_index {
 public:
  explicit ring_meet_index(const sla_ring& ring);
  bool meets(const sla_ring& other) const;

 private:
  const sla_ring& ring_;
  int32_t xlo_ = 0, ylo_ = 0, xhi_ = 0, yhi_ = 0;
  int64_t band_ = 1;  // the height of a band
  std::vector<int> start_, edges_;  // the edges reaching into each band
  size_t band_of(int32_t y) const;
  bool point_in(sla_point p) const;
};
