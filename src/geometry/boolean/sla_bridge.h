// The bridge through which the board program combines its polygons: input
// polygons on two operand layers, one of four operations (AND, AND-NOT, XOR,
// MERGE), results as plain vertex lists in database units.
//
// The bridge works on its own point rings.  The board program's polygon
// records reach it through thin entry points that turn them into rings:
// a shape chain (one vertex per shape, its (xpt, ypt)), a polygon record
// (one vertex per border part) and a point array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/boolean/sla.h"

// A ring of points in database units.
using sla_ring = std::vector<sla_point>;

constexpr int SLA_MAX_VERTICES = 32000;
constexpr int SLA_MAX_COORD = 268435455;  // its eightfold still fits 32 bits
constexpr int SLA_BRIDGE_MAX_VERT = 2047;

class SlaPolygon {
 public:
  // From existing geometry: cut to 32,000 vertices and clamped coordinates,
  // with capped warnings.
  SlaPolygon(const sla_point* points, int count, int layer);
  explicit SlaPolygon(const sla_ring& ring, int layer = 0) : SlaPolygon(ring.data(), static_cast<int>(ring.size()), layer) {}
  // A copy of another polygon.
  SlaPolygon(const SlaPolygon& other);
  // n vertices (0, 0), filled by the caller.
  explicit SlaPolygon(int n);
  ~SlaPolygon();
  SlaPolygon& operator=(const SlaPolygon&) = delete;

  int count() const { return count_; }
  int layer() const { return layer_; }
  const sla_point* vertices() const { return vertices_; }
  sla_point* vertices() { return vertices_; }
  // Vertex ix; an index out of range raises an internal alarm and gives vertex 0.
  sla_point vertex(int ix) const;
  sla_ring ring() const { return sla_ring(vertices_, vertices_ + count_); }

 private:
  int32_t count_ = 0;
  sla_point* vertices_ = nullptr;
  int32_t layer_ = 0;
};

// An operation: owns its input and result polygons.  Both are kept in the
// order they were added and produced, so that results come back the same
// way on every run.
class SlaPolygonOp {
 public:
  explicit SlaPolygonOp(int maxVert);
  virtual ~SlaPolygonOp();
  SlaPolygonOp(const SlaPolygonOp&) = delete;
  SlaPolygonOp& operator=(const SlaPolygonOp&) = delete;

  // Adds a polygon (taking ownership); returns the number of input polygons.
  int addPolygon(SlaPolygon* p);
  int addPointArray(const sla_point* points, int count, int layer);
  int addRing(const sla_ring& ring, int layer) { return addPointArray(ring.data(), static_cast<int>(ring.size()), layer); }
  virtual bool perform() = 0;
  int numberOfPolygonInResult() const { return static_cast<int>(result_.size()); }
  // The first result polygon, or none.
  const SlaPolygon* getResultPolygon() const;
  const std::vector<SlaPolygon*>& results() const { return result_; }
  int maxVert() const { return max_vert_; }

 protected:
  // Runs an engine entry over the input polygons.
  bool run(int op);
  std::vector<SlaPolygon*> _polygonIn;
  std::vector<SlaPolygon*> result_;
  int max_vert_;
};

class SlaAndOp : public SlaPolygonOp {
 public:
  using SlaPolygonOp::SlaPolygonOp;
  bool perform() override;
};
class SlaAndNotOp : public SlaPolygonOp {
 public:
  using SlaPolygonOp::SlaPolygonOp;
  bool perform() override;
};
class SlaXorOp : public SlaPolygonOp {
 public:
  using SlaPolygonOp::SlaPolygonOp;
  bool perform() override;
};
class SlaMergeOp : public SlaPolygonOp {
 public:
  using SlaPolygonOp::SlaPolygonOp;
  bool perform() override;
};

// Visits every result polygon.
class SlaResultIterator {
 public:
  explicit SlaResultIterator(const SlaPolygonOp& op) : op_(op) {}
  const SlaPolygon* start() {
    i_ = 0;
    return next();
  }
  const SlaPolygon* next() {
    return i_ < op_.results().size() ? op_.results()[i_++] : nullptr;
  }

 private:
  const SlaPolygonOp& op_;
  size_t i_ = 0;
};

// -- applications on rings -----------------------------------------------------
// Each stands for the board program's call of the same name on shape chains,
// polygon records or point arrays, once those are turned into rings.

// A minus B: true, and every result polygon in `out` in the engine's order;
// false on failure.  (polygon_subtract_to_shapes)
bool polygon_subtract_rings(const sla_ring& a, const sla_ring& b, std::vector<sla_ring>& out);
// Whether A and B share area.  (polygons_overlap)
bool polygon_rings_overlap(const sla_ring& a, const sla_ring& b);
// The same after a box test.  (polygon_typs_overlap)
bool polygon_rings_overlap_boxed(const sla_ring& a, const sla_ring& b);
// Whether the bounding boxes overlap; touching counts.  (polygon_boxes_overlap)
bool polygon_boxes_overlap(const sla_ring& a, const sla_ring& b);
// 0 cutout outside, 1 partly inside or inside along the border, 2 strictly
// inside, 3 an operation failed.
int classify_polygon_cutout(const sla_ring& poly, const sla_ring& cutout);
// Poly minus the points: true when more than one piece results; each piece
// appended to `out` when given.
bool polygon_cut_pieces(const sla_ring& poly, const sla_ring& points, std::vector<sla_ring>* out);
// Union of path outlines (four corners each); each result appended to `out`.
void merge_path_outlines(const std::vector<sla_ring>& outlines, std::vector<sla_ring>& out);
