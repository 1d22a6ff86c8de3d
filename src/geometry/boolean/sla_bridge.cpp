/*
 * Runs polygon operations by holding the operands as SlaPolygon objects, feeding them one at a
 * time to the engine's input callback and storing the rings it returns as new polygons in the
 * operation. The ring functions build an operation for a single call, put two operands on layers 0
 * and 1, and copy the results out before its destructor frees them. Difference and merge skip the
 * engine when there is just one polygon.
 */
#include "geometry/boolean/sla_bridge.h"

#include <algorithm>
#include <cstring>

#include "runtime/assertions.h"
#include "runtime/limited_messages.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {
const char* const kUnit = "geometry/boolean/sla_bridge";

int array_limit_count = 0;
int coord_limit_count = 0;

// Limits x and y independently, so a far vertex moves and its edges change slope: (300000000, 5)
// becomes (268435455, 5). One unit above the limit, times the engine's 8, would be 2147483648 and
// leave the 32-bit range.
int32_t clamp_coord(int32_t v) {
  if (v > SLA_MAX_COORD || v < -SLA_MAX_COORD) {
    if (count_limited_message(&coord_limit_count, 5)) {
      const char* a = format_dbu(v);
      const char* b = format_dbu(SLA_MAX_COORD);
      emit_message("exceedSlaCoordLimit", a, b);
    }
    return v > 0 ? SLA_MAX_COORD : -SLA_MAX_COORD;
  }
  return v;
}

struct input_feed {
  const std::vector<SlaPolygon*>* in;
  size_t next = 0;
};

// Hands out pointers into the operation's own polygons, so the input list must not change during a
// run.
bool sla_next_input_polygon(void* ctx, int* layer, int* count, const sla_point** points) {
  input_feed* f = static_cast<input_feed*>(ctx);
  if (f->next >= f->in->size()) {
    *layer = 0;
    *count = 0;
    *points = nullptr;
    return true;
  }
  const SlaPolygon* p = (*f->in)[f->next++];
  *layer = p->layer();
  *count = p->count();
  *points = p->vertices();
  return true;
}

// Copies the ring, as the engine's points last only for this call; the operation owns the copy.
bool sla_store_output_polygon(void* user, int count, const sla_point* points) {
  if (count == 0) return true;
  static_cast<std::vector<SlaPolygon*>*>(user)->push_back(new SlaPolygon(points, count, 0));
  return true;
}
}  // namespace

// A ring over the limit keeps its first 32000 vertices and then closes from the last of these to
// the first. A negative count becomes 0.
SlaPolygon::SlaPolygon(const sla_point* points, int count, int layer) : layer_(layer) {
  if (count > SLA_MAX_VERTICES) {
    if (count_limited_message(&array_limit_count, 5)) {
      const char* a = format_int(count);
      const char* b = format_int(SLA_MAX_VERTICES);
      emit_message("exceedSlaArrayLimit", a, b);
    }
    count = SLA_MAX_VERTICES;
  }
  count_ = count < 0 ? 0 : count;
  vertices_ = new sla_point[count_ > 0 ? count_ : 1];
  for (int i = 0; i < count_; ++i) {
    vertices_[i].y = clamp_coord(points[i].y);
    vertices_[i].x = clamp_coord(points[i].x);
  }
}

// The vertices are taken as they stand, without clamping them again.
SlaPolygon::SlaPolygon(const SlaPolygon& o) : count_(o.count_), layer_(o.layer_) {
  vertices_ = new sla_point[count_ > 0 ? count_ : 1];
  std::memcpy(vertices_, o.vertices_, sizeof(sla_point) * count_);
}

SlaPolygon::SlaPolygon(int n) : count_(n < 0 ? 0 : n) {
  vertices_ = new sla_point[count_ > 0 ? count_ : 1]();
}

SlaPolygon::~SlaPolygon() { delete[] vertices_; }

sla_point SlaPolygon::vertex(int ix) const {
  if (!(0 <= ix && ix < count_)) {
    report_expected_not_true(kUnit, __LINE__, "0 <= ix && ix < _size");
    return count_ > 0 ? vertices_[0] : sla_point{0, 0};
  }
  return vertices_[ix];
}

SlaPolygonOp::SlaPolygonOp(int maxVert) : max_vert_(maxVert) {}

// Deletes both lists, so a polygon may stand in only one of them: code that moves an input to the
// results must clear the input list.
SlaPolygonOp::~SlaPolygonOp() {
  for (SlaPolygon* p : _polygonIn) delete p;
  for (SlaPolygon* p : result_) delete p;
}

int SlaPolygonOp::addPolygon(SlaPolygon* p) {
  _polygonIn.push_back(p);
  return static_cast<int>(_polygonIn.size());
}

int SlaPolygonOp::addPointArray(const sla_point* points, int count, int layer) {
  return addPolygon(new SlaPolygon(points, count, layer));
}

const SlaPolygon* SlaPolygonOp::getResultPolygon() const {
  if (result_.size() > 1 && trace_output_on)
    out_fprintf(stderr, "## wn (SlaPolygonOp::getResultPolygon) more than one polygon in result\n");
  return result_.empty() ? nullptr : result_[0];
}

// A merge takes layers 0 and 1 together. Results are added behind those already present, and a
// failed run can leave rings it had stored.
bool SlaPolygonOp::run(int op) {
  input_feed feed{&_polygonIn};
  if (op == SLA_OR) return slaMergePolygons(sla_next_input_polygon, &feed, sla_store_output_polygon, &result_, max_vert_);
  return slaBooleanPolygons(sla_next_input_polygon, &feed, sla_store_output_polygon, &result_, max_vert_, op);
}

bool SlaAndOp::perform() {
  if (_polygonIn.size() < 2) {
    report_unexpected_condition(kUnit, __LINE__, "_polygonIn.numberOfElements() < 2");
    return false;
  }
  return run(SLA_AND);
}

bool SlaAndNotOp::perform() {
  if (_polygonIn.empty()) {
    report_unexpected_condition(kUnit, __LINE__, "_polygonIn.numberOfElements() < 1");
    return false;
  }
  // With nothing to subtract, a layer 0 polygon moves over as its own result. A lone layer 1
  // polygon subtracts from nothing: success without a result.
  if (_polygonIn.size() == 1) {
    if (_polygonIn[0]->layer() == 0) {
      result_.push_back(_polygonIn[0]);
      _polygonIn.clear();
    }
    return true;
  }
  return run(SLA_AND_NOT);
}

bool SlaXorOp::perform() {
  if (_polygonIn.size() < 2) {
    report_unexpected_condition(kUnit, __LINE__, "_polygonIn.numberOfElements() < 2");
    return false;
  }
  return run(SLA_XOR);
}

bool SlaMergeOp::perform() {
  if (_polygonIn.empty()) {
    report_unexpected_condition(kUnit, __LINE__, "_polygonIn.numberOfElements() < 1");
    return false;
  }
  // A lone polygon moves over unchanged; its winding is not redone and max_vert_ is not applied.
  if (_polygonIn.size() == 1) {
    result_.push_back(_polygonIn[0]);
    _polygonIn.clear();
    return true;
  }
  return run(SLA_OR);
}

// -- applications ------------------------------------------------------------------

bool polygon_subtract_rings(const sla_ring& a, const sla_ring& b, std::vector<sla_ring>& out) {
  // Cleared first, so a failure leaves out empty; polygon_cut_pieces and merge_path_outlines
  // append instead.
  out.clear();
  SlaAndNotOp op(SLA_BRIDGE_MAX_VERT);
  op.addRing(a, 0);
  op.addRing(b, 1);
  if (!op.perform()) {
    report_unexpected_condition(kUnit, __LINE__, "polygon op failed");
    return false;
  }
  for (const SlaPolygon* p : op.results()) out.push_back(p->ring());
  return true;
}

// A failed operation also gives false, after a report.
bool polygon_rings_overlap(const sla_ring& a, const sla_ring& b) {
  SlaAndOp op(SLA_BRIDGE_MAX_VERT);
  op.addRing(a, 0);
  op.addRing(b, 1);
  if (!op.perform()) {
    report_unexpected_condition(kUnit, __LINE__, "polygon op failed");
    return false;
  }
  return op.numberOfPolygonInResult() > 0;
}

bool polygon_boxes_overlap(const sla_ring& a, const sla_ring& b) {
  if (a.empty() || b.empty()) return false;
  auto box = [](const sla_ring& r, int32_t* bx) {
    bx[0] = bx[2] = r[0].x;
    bx[1] = bx[3] = r[0].y;
    for (const sla_point& p : r) {
      bx[0] = std::min(bx[0], p.x);
      bx[1] = std::min(bx[1], p.y);
      bx[2] = std::max(bx[2], p.x);
      bx[3] = std::max(bx[3], p.y);
    }
  };
  int32_t ba[4], bb[4];
  box(a, ba);
  box(b, bb);
  return ba[0] <= bb[2] && bb[0] <= ba[2] && ba[1] <= bb[3] && bb[1] <= ba[3];
}

// The box test spares an engine run for rings that lie apart; touching boxes still go to the
// engine, which looks for shared area.
bool polygon_rings_overlap_boxed(const sla_ring& a, const sla_ring& b) {
  if (!polygon_boxes_overlap(a, b)) return false;
  return polygon_rings_overlap(a, b);
}

namespace {
// Whether some edge of the cutout lies along an edge of the polygon.
bool ring_shares_edge(const sla_ring& poly, const sla_ring& cut) {
  for (size_t i = 0; i < cut.size(); ++i) {
    sla_point a = cut[i], b = cut[(i + 1) % cut.size()];
    for (size_t j = 0; j < poly.size(); ++j) {
      sla_point c = poly[j], d = poly[(j + 1) % poly.size()];
      long long dx = static_cast<long long>(d.x) - c.x, dy = static_cast<long long>(d.y) - c.y;
      auto on_line = [&](sla_point p) {
        return dx * (static_cast<long long>(p.y) - c.y) - dy * (static_cast<long long>(p.x) - c.x) == 0;
      };
      // A polygon edge of no length would put every point on its line.
      if (!on_line(a) || !on_line(b) || (dx == 0 && dy == 0)) continue;
      auto t = [&](sla_point p) { return dx * (static_cast<long long>(p.x) - c.x) + dy * (static_cast<long long>(p.y) - c.y); };
      long long len = dx * dx + dy * dy;
      // t runs from 0 to len along the polygon edge. For the edge (0,0) to (10,0) and a cutout
      // edge (4,0) to (14,0), t gives 40 and 140 and len is 100, leaving 40 to 100: shared.
      // Contact at one point gives lo = hi and does not count.
      long long lo = std::max(0LL, std::min(t(a), t(b))), hi = std::min(len, std::max(t(a), t(b)));
      if (hi > lo) return true;
    }
  }
  return false;
}
}  // namespace

// The AND finds the part of the cutout inside the polygon; the XOR of that part with the whole
// cutout leaves what sticks out. For squares spanning 0 to 10 and 8 to 12 on both axes something
// is left over: code 1. If nothing is left, the cutout lies inside, and a shared border decides
// between 1 and 2.
int classify_polygon_cutout(const sla_ring& poly, const sla_ring& cutout) {
  SlaAndOp and_op(SLA_BRIDGE_MAX_VERT);
  and_op.addRing(poly, 0);
  and_op.addRing(cutout, 1);
  if (!and_op.perform()) {
    report_unexpected_condition(kUnit, __LINE__, "polygon op failed");
    return 3;
  }
  if (and_op.numberOfPolygonInResult() == 0) return 0;
  SlaXorOp xor_op(SLA_BRIDGE_MAX_VERT);
  for (const SlaPolygon* p : and_op.results()) xor_op.addPointArray(p->vertices(), p->count(), 0);
  xor_op.addRing(cutout, 1);
  if (!xor_op.perform()) {
    report_unexpected_condition(kUnit, __LINE__, "polygon op failed");
    return 3;
  }
  if (xor_op.numberOfPolygonInResult() > 0) return 1;
  return ring_shares_edge(poly, cutout) ? 1 : 2;
}

// False stands for one piece, none, or a failure; out receives the piece even when there is just
// one.
bool polygon_cut_pieces(const sla_ring& poly, const sla_ring& points, std::vector<sla_ring>* out) {
  SlaAndNotOp op(SLA_BRIDGE_MAX_VERT);
  op.addRing(poly, 0);
  op.addRing(points, 1);
  if (!op.perform()) {
    report_unexpected_condition(kUnit, __LINE__, "polygon op failed");
    return false;
  }
  if (out)
    for (const SlaPolygon* p : op.results()) out->push_back(p->ring());
  return op.numberOfPolygonInResult() > 1;
}

void merge_path_outlines(const std::vector<sla_ring>& outlines, std::vector<sla_ring>& out) {
  // SlaMergeOp reports an empty input as an error, so that case ends here quietly.
  if (outlines.empty()) return;
  SlaMergeOp op(SLA_BRIDGE_MAX_VERT);
  for (const sla_ring& r : outlines) op.addRing(r, 0);
  if (!op.perform()) {
    report_unexpected_condition(kUnit, __LINE__, "polygon op failed");
    return;
  }
  for (const SlaPolygon* p : op.results()) out.push_back(p->ring());
}
