// The polygon record's operations; each change leaves its undo record
// through the undo hooks, the undo floor standing above the database.
#include "database/interactive/polygon.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/assertions.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "database/interactive/mouse.h"
#include "database/undo_hooks.h"
#include "database/undo_types.h"

namespace {
constexpr const char* kUnit = "src/irt/irt_polygon";

PolygonPart* as_part(shape_typ* s) { return s && s->isPolygonPart() ? static_cast<PolygonPart*>(s) : nullptr; }
}  // namespace

// -- DBPointArray -------------------------------------------------------------------------

DBPointArray::DBPointArray(const int32_t* source, int n) : _size(n > 0 ? n : 0) {
  _points = new int32_t[static_cast<size_t>(_size) * 2 + 2];
  if (source) std::memcpy(_points, source, sizeof(int32_t) * 2 * static_cast<size_t>(_size));
  else std::memset(_points, 0, sizeof(int32_t) * 2 * static_cast<size_t>(_size));
}

DBPointArray::~DBPointArray() { delete[] _points; }

// -- the record ------------------------------------------------------------------------------

polygon_typ::polygon_typ(shape_typ* prev, shape_typ* firstBorder, bool frmDesign, bool isRect)
    : _prev(prev), _firstBorder(firstBorder) {
  for (shape_typ* s = firstBorder; s; s = s->next) {
    // The construction record stands for these owners.
    if (PolygonPart* p = as_part(s)) p->wholePolygon = this;
    _lastBorder = s;
  }
  setIsRect(isRect);
  setModified(!frmDesign);
}

polygon_typ::~polygon_typ() {
  shape_typ* first = _head ? _head : _firstBorder;
  if (_lastBorder) _lastBorder->next = nullptr;
  for (shape_typ* s = first; s;) {
    shape_typ* n = s->next;
    if (s->zoned()) unzone_shape(s);
    if (PolygonPart* p = as_part(s)) p->wholePolygon = nullptr;
    s->destroy();
    if (s == _lastBorder) break;
    s = n;
  }
  uRemoveAllWindows();
  undo_object_freed(this);
}

void polygon_typ::setIsRect(bool on) {
  _flags = on ? (_flags | polygon_flags::kIsRect) : (_flags & ~polygon_flags::kIsRect);
}
void polygon_typ::setModified(bool on) {
  _flags = on ? (_flags | polygon_flags::kModified) : (_flags & ~polygon_flags::kModified);
}
void polygon_typ::setPrev(shape_typ* s) {
  if (_prev == s) return;
  record_polygon_field(UT_UnSetPrev, this, _prev);
  _prev = s;
}
// The owner changes first, so that undo restores the field before the owner.
void polygon_typ::setHead(shape_typ* s) {
  if (_head == s) return;
  if (PolygonPart* p = as_part(s); p && p->wholePolygon != this) p->setPolygon(this);
  record_polygon_field(UT_UnSetHead, this, _head);
  _head = s;
}
void polygon_typ::setFirstBorder(shape_typ* s) {
  if (_firstBorder == s) return;
  if (PolygonPart* p = as_part(s); p && p->wholePolygon != this) p->setPolygon(this);
  record_polygon_field(UT_UnSetFirstBorder, this, _firstBorder);
  _firstBorder = s;
}
void polygon_typ::setLastBorder(shape_typ* s) {
  if (_lastBorder == s) return;
  if (PolygonPart* p = as_part(s); p && p->wholePolygon != this) p->setPolygon(this);
  record_polygon_field(UT_UnSetLastBorder, this, _lastBorder);
  _lastBorder = s;
}
void polygon_typ::recordIsRect() { record_polygon_bit(UT_UnSetIsRect, this, isRect()); }
void polygon_typ::recordModified() { record_polygon_bit(UT_UnSetModified, this, modified()); }

void DBPointArray::recordAt(int i) {
  if (i >= 0 && i < _size) record_point_at(this, i, x(i), y(i));
}

polygon_typ* new_polygon(shape_typ* prev, shape_typ* firstBorder, bool frmDesign, bool isRect, int undoId) {
  auto* polygon = new polygon_typ(prev, firstBorder, frmDesign, isRect);
  const uint32_t id = ptr_to_undo_id(polygon, static_cast<uint32_t>(undoId), nullptr);
  record_construct_polygon(id);
  return polygon;
}

void polygon_typ::destructKeepUnzonedBorders(polygon_typ* polygon, uint32_t undoId) {
  if (!polygon) return;
  for (shape_typ* s = polygon->_firstBorder; s; s = s->next) {
    PolygonPart* p = as_part(s);
    if (!p) break;
    if (p->wholePolygon == polygon) p->wholePolygon = nullptr;
    if (s == polygon->_lastBorder) break;
  }
  record_destruct_polygon(polygon, undoId);
  polygon->_firstBorder = polygon->_lastBorder = nullptr;
  undo_object_freed(polygon);
  delete polygon;
}

namespace {
int move_saved_mode = 0;
}  // namespace

void polygon_typ::uStartMove() {
  record_polygon_move(UT_UnStartMovePolygon, this);
  draw_whole_polygon(_head, false);
  move_saved_mode = undo_graphics_mode;
  undo_graphics_mode = 0;
}

void polygon_typ::uFinishMove() {
  record_polygon_move(UT_UnFinishMovePolygon, this);
  undo_graphics_mode = move_saved_mode;
  draw_whole_polygon(_head, true);
}

// -- the move of polygon borders ---------------------------------------------------------------

MovePolygonStateRec::~MovePolygonStateRec() {
  while (cells) {
    cell* c = cells;
    cells = c->next;
    delete c;
  }
}

int MovePolygonStateRec::count() const {
  int n = 0;
  for (cell* c = cells; c; c = c->next) ++n;
  return n;
}

void MovePolygonStateRec::uAddPolygon(polygon_typ* polygon, shape_typ* border, int32_t px, int32_t py) {
  auto* c = new cell;
  c->polygon = polygon, c->border = border, c->x = px, c->y = py;
  c->next = cells;
  cells = c;
  x = px, y = py;
  record_mps_add(this, polygon);
}

void MovePolygonStateRec::uRemovePolygon(polygon_typ* polygon) {
  for (cell** link = &cells; *link; link = &(*link)->next) {
    if ((*link)->polygon != polygon) continue;
    cell* c = *link;
    record_mps_remove(this, c->polygon, c->border, c->x, c->y);
    *link = c->next;
    delete c;
    if (cells) x = cells->x, y = cells->y;
    else x = y = 0;
    return;
  }
  if (view_engr || trace_output_on) out_printf("## Warning: polygon not found (MovePolygonStateRec::uRemovePolygon)\n");
}

void MovePolygonStateRec::uStartCmd() {
  begin_batch_undraw();
  ghost_clear(nullptr);
  record_mps_frame(UT_UnStartMPBCmd, this);
}

void MovePolygonStateRec::uFinishCmd() {
  gui_set_menu(cells ? "move_route_menu" : nullptr);
  if (batch_undraw_depth() > 0) end_batch_undraw();
  for (cell* c = cells; c; c = c->next)
    if (c->border) ghost_add_line(c->border->xlo, c->border->ylo, c->border->xhi, c->border->yhi);
  mouse_behavior m;
  m.entries[0].kind = cells ? kPickNextBorderBehaviour : kPickObjectBehaviour;
  gui_set_mouse_behavior(m);
  record_mps_frame(UT_UnFinishMPBCmd, this);
}

void start_simple_ipe_cmd() {
  begin_batch_undraw();
  ghost_clear(nullptr);
  record_polygon_bracket(UT_UnStartSimpleIPECmd);
}

void finish_simple_ipe_cmd() {
  if (batch_undraw_depth() > 0) end_batch_undraw();
  record_polygon_bracket(UT_UnFinishSimpleIPECmd);
}

void delete_polygon(polygon_typ* polygon) { delete polygon; }

// -- windows -------------------------------------------------------------------------------------

bool polygon_typ::uAddWindowArray(const DBPointArray& array, bool cut, bool merge) {
  if (zoned()) {
    report_unexpected_condition(kUnit, __LINE__, "adding cut while polygon is still zoned");
    return false;
  }
  auto* node = new polygon_window;
  node->_vertices = new DBPointArray(array._points, array._size);
  node->next = _windows;
  _windows = node;
  _flags = (_flags & ~(polygon_flags::kCutPending | polygon_flags::kMergePending)) |
           (cut ? polygon_flags::kCutPending : 0u) | (merge ? polygon_flags::kMergePending : 0u);
  return true;
}

DBPointArray* polygon_typ::uAttachPolygonWindow(const shape_typ* shape) {
  if (!shape) return nullptr;
  int k = shape->shapeKind();
  if (k == PATH || k == POLYGON) {
    int n = 0;
    for (const shape_typ* s = shape; s; s = s->next) ++n;
    auto* a = new DBPointArray(nullptr, n);
    int i = 0;
    for (const shape_typ* s = shape; s; s = s->next) a->setAt(i++, s->xpt, s->ypt);
    return a;
  }
  if (k == RECTANGLE) {
    auto* a = new DBPointArray(nullptr, 4);
    a->setAt(0, shape->xlo, shape->ylo);
    a->setAt(1, shape->xhi, shape->ylo);
    a->setAt(2, shape->xhi, shape->yhi);
    a->setAt(3, shape->xlo, shape->yhi);
    return a;
  }
  if (k == TRAPEZOID) {
    if (trace_output_on) out_printf("## Warning: TRAPEZOID cut window is thrown away.\n");
    return nullptr;
  }
  if (trace_output_on) out_printf("## Error: uAttachPolygonWindow called w/ non-polygon shape\n");
  return nullptr;
}

bool polygon_typ::uAddWindow(const shape_typ* shape, bool cut, bool merge) {
  if (!shape || shape->objKind() != OBJ_QUERY_RECT) {
    if (trace_output_on) out_printf("## Warning: bad argument (polygon_typ::uAddWindow)\n");
    return false;
  }
  int k = shape->shapeKind();
  if (k != PATH && k != RECTANGLE && k != POLYGON && k != TRAPEZOID) {
    out_printf("# Warning: non-polygon cut window is not supported yet.\n");
    return false;
  }
  DBPointArray* a = uAttachPolygonWindow(shape);
  if (!a) return false;
  bool ok = uAddWindowArray(*a, cut, merge);
  delete a;
  return ok;
}

DBPointArray* polygon_typ::uAddDBPointArray(int size, uint32_t undoId) {
  auto* node = new polygon_window;
  node->_vertices = new DBPointArray(nullptr, size);
  node->next = _windows;
  _windows = node;
  const uint32_t id = ptr_to_undo_id(node->_vertices, undoId, nullptr);
  record_add_point_array(this, id);
  return node->_vertices;
}

void polygon_typ::uRemoveDBPointArray(DBPointArray* array, uint32_t undoId) {
  for (polygon_window** link = &_windows; *link; link = &(*link)->next) {
    if ((*link)->_vertices != array) continue;
    // The record keeps only the count: the points go through the setter.
    for (int i = 0; i < array->size(); ++i) {
      array->recordAt(i);
      array->setAt(i, 0, 0);
    }
    record_remove_point_array(this, array, undoId);
    polygon_window* node = *link;
    *link = node->next;
    undo_object_freed(node->_vertices);
    delete node->_vertices;
    delete node;
    return;
  }
  if (trace_output_on) out_printf("## Warning: array not found (polygon_typ::uRemoveDBPointArray)\n");
}

void polygon_typ::uRemoveAllWindows() {
  while (_windows) {
    polygon_window* node = _windows;
    _windows = node->next;
    undo_object_freed(node->_vertices);
    delete node->_vertices;
    delete node;
  }
}

const DBPointArray* polygon_typ::nextWindow(const polygon_window** cursor) const {
  const polygon_window* n = *cursor ? (*cursor)->next : _windows;
  *cursor = n;
  return n ? n->_vertices : nullptr;
}

int polygon_typ::windowCount() const {
  int n = 0;
  for (const polygon_window* w = _windows; w; w = w->next) ++n;
  return n;
}

int polygon_typ::windowVertexCount() const {
  int n = 0;
  for (const polygon_window* w = _windows; w; w = w->next) {
    if (!w->_vertices) {
      report_unexpected_condition(kUnit, __LINE__, "pl->_vertices");
      continue;
    }
    n += w->_vertices->size();
  }
  return n;
}

// -- geometry ------------------------------------------------------------------------------------

int polygon_typ::borderCount() const {
  int n = 0;
  for (const shape_typ* s = _firstBorder; s; s = s->next) {
    ++n;
    if (s == _lastBorder) break;
  }
  return n;
}

int polygon_typ::vertexCount() const {
  if (!_firstBorder) return 0;
  int n = 0;
  for (const shape_typ* s = _firstBorder; s; s = s->next) {
    ++n;
    if (s == _lastBorder || !s->next || !s->next->isPolygonPart()) break;
  }
  return n;
}

void polygon_typ::boundingBox(int32_t& xlo, int32_t& ylo, int32_t& xhi, int32_t& yhi) const {
  xlo = ylo = INT32_MAX;
  xhi = yhi = INT32_MIN;
  for (const shape_typ* s = _firstBorder; s; s = s->next) {
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
    xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
    if (s == _lastBorder) break;
  }
}

bool polygon_typ::hasLongAllAngleEdge(int32_t limit) const {
  for (const shape_typ* s = _firstBorder; s; s = s->next) {
    if (s->dir() == DIR_ALL_ANGLE && std::llabs(static_cast<int64_t>(s->xsize) - s->xpt) >= limit &&
        std::llabs(static_cast<int64_t>(s->ysize) - s->ypt) >= limit)
      return true;
    if (s == _lastBorder) break;
  }
  return false;
}

bool polygon_typ::isMovableBorder(const shape_typ* piece) const {
  if (!piece || !_firstBorder) return false;
  const shape_typ* before = _lastBorder;
  for (const shape_typ* s = _firstBorder; s && s != piece; s = s->next) {
    before = s;
    if (s == _lastBorder) return false;
  }
  const shape_typ* after = piece == _lastBorder ? _firstBorder : piece->next;
  if (!after) return false;
  int d = piece->dir(), b = before->dir(), a = after->dir();
  auto orth = [](int v) { return v >= DIR_N && v <= DIR_W; };
  if (orth(d)) return !(b == DIR_ALL_ANGLE && a == DIR_ALL_ANGLE);
  auto joins = [&](int one, int two) { return (b == one || b == two) && (a == one || a == two); };
  switch (d) {
    case DIR_NE: return joins(DIR_N, DIR_E);
    case DIR_SW: return joins(DIR_S, DIR_W);
    case DIR_SE: return joins(DIR_S, DIR_E);
    case DIR_NW: return joins(DIR_N, DIR_W);
    default: return false;
  }
}

bool polygon_typ::movableBorderInBox(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) const {
  box_typ q(xlo, ylo, xhi, yhi);
  for (const shape_typ* s = _firstBorder; s; s = s->next) {
    if (s->meets(q) && isMovableBorder(s)) return true;
    if (s == _lastBorder) break;
  }
  return false;
}

bool polygon_typ::zoned() const {
  if (_head) return _head->zoned();
  return _firstBorder && _firstBorder->zoned();
}

// -- zoning ----------------------------------------------------------------------------------------

shape_typ* window_rectangles(const DBPointArray& w, const shape_typ* border) {
  const int n = w.size();
  if (n < 3) return nullptr;
  box_typ box{w.x(0), w.y(0), w.x(0), w.y(0)};
  for (int i = 1; i < n; ++i) box.unite(box_typ{w.x(i), w.y(i), w.x(i), w.y(i)});
  bool on_box = true;
  for (int i = 0; i < n && on_box; ++i) {
    const int j = (i + 1) % n;
    const bool vertical = w.x(i) == w.x(j) && (w.x(i) == box.xlo || w.x(i) == box.xhi);
    const bool horizontal = w.y(i) == w.y(j) && (w.y(i) == box.ylo || w.y(i) == box.yhi);
    on_box = vertical || horizontal;
  }
  if (on_box) {
    shape_typ* r = new_shape();
    r->setShapeKind(RECTANGLE);
    r->set(box.xlo, box.ylo, box.xhi, box.yhi);
    r->setCentreFromBox();
    r->copyLayers(*border);
    return r;
  }
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    shape_typ* edge = plain_border_edge(POLYGON, OBJ_QUERY_RECT, w.x(i), w.y(i), w.x(j), w.y(j), border->zlo,
                                        border->zhi, 0, i == 0);
    if (tail) tail->next = edge;
    else head = edge;
    tail = edge;
  }
  shape_typ* rects = nullptr;
  decompose_shape(head, &rects, kDecomposeInner, false);
  delete_shape_chain(head, false);
  return rects;
}

namespace {

bool strictly_overlaps(const shape_typ* a, const shape_typ* b) {
  return a->xlo < b->xhi && b->xlo < a->xhi && a->ylo < b->yhi && b->ylo < a->yhi;
}

}  // namespace

// The slab decomposition (-oldpoly, -simple, or a trapezoid decomposition
// that failed) leaves the windows covered: they are cut out of its
// rectangles here, else a keepout would stay shut where its window opens it.
void polygon_typ::cutWindowsFromPieces(shape_typ** pieces) const {
  shape_typ* windows = nullptr;
  for (const polygon_window* node = _windows; node; node = node->next) {
    if (!node->_vertices) continue;
    shape_typ* rects = window_rectangles(*node->_vertices, _firstBorder);
    if (!rects) continue;
    shape_typ* last = rects;
    while (last->next) last = last->next;
    last->next = windows;
    windows = rects;
  }
  bool covered = false;
  for (const shape_typ* p = *pieces; p && !covered; p = p->next)
    for (const shape_typ* w = windows; w && !covered; w = w->next) covered = strictly_overlaps(p, w);
  if (covered) cut_windows_from_rects(pieces, *pieces, windows, 0);
  delete_shape_chain(windows, false);
}

int polygon_typ::decompose() {
  if (!_firstBorder || !_lastBorder) return -1;
  shape_typ* rest = _lastBorder->next;
  _lastBorder->next = nullptr;
  set_decompose_inner(true);
  shape_typ* pieces = nullptr;
  bool simplified = false;
  decompose_polygon_parts(_firstBorder, &pieces, &simplified);
  if (pieces && _windows) {
    cutWindowsFromPieces(&pieces);
    if (pieces && simplified) simplified = !pieces->next;
  }
  if (!pieces) {
    _lastBorder->next = rest;
    report_unexpected_condition(kUnit, __LINE__, "polygon decomposition failed");
    return -1;
  }
  setIsRect(simplified);
  shape_typ* last_piece = nullptr;
  for (shape_typ* p = pieces; p; p = p->next) {
    p->setPolygonStart(p == pieces);
    p->copyLayers(*_firstBorder);
    p->setPolygonShape(true);
    p->setOwner(_firstBorder->p_object, _firstBorder->objKind());
    if (PolygonPart* part = as_part(p)) part->setPolygon(this);
    last_piece = p;
  }
  for (shape_typ* s = _firstBorder; s; s = s->next) {
    s->setShapeKind(PATH);
    s->setDirFromPoints();
    s->updateBox();
    s->setPolygonShape(true);
    s->setPolygonStart(s == _firstBorder);
    if (s->diameter <= 1 && s->dir() >= DIR_N && s->dir() <= DIR_W) s->setConnect(true);
    if (s == _lastBorder) break;
  }
  last_piece->next = _firstBorder;
  _lastBorder->next = rest;
  if (_prev) _prev->next = pieces;
  setHead(pieces);
  if (trace_output_on && _firstBorder->xpt == _lastBorder->xsize && _firstBorder->ypt == _lastBorder->ysize &&
      _firstBorder->next == _lastBorder)
    out_printf("## 2 vertices polygon: (%s, %s) (%s, %s)\n", format_int(_firstBorder->xpt),
               format_int(_firstBorder->ypt), format_int(_lastBorder->xpt), format_int(_lastBorder->ypt));
  return 0;
}

void polygon_typ::zone() {
  if (_head && _head->zoned()) return;
  if (!_head && decompose() != 0) return;
  for (shape_typ* s = _head ? _head : _firstBorder; s; s = s->next) {
    if (!s->zoned()) zone_add_shape(s);
    if (s == _lastBorder) break;
  }
}

void polygon_typ::unzone() {
  if (!_head || !_head->zoned()) return;
  shape_typ* pieces = _head;
  _head = nullptr;
  if (_prev) _prev->next = _firstBorder;
  for (shape_typ* s = pieces; s && s != _firstBorder;) {
    shape_typ* n = s->next;
    if (s->zoned()) unzone_shape(s);
    if (PolygonPart* p = as_part(s)) p->wholePolygon = nullptr;
    s->destroy();
    s = n;
  }
  for (shape_typ* s = _firstBorder; s; s = s->next) {
    if (s->zoned()) unzone_shape(s);
    s->setShapeKind(POLYGON);
    if (s == _lastBorder) break;
  }
}

bool polygon_typ::writeWindows(FILE* file, const char* layer_name) const {
  for (const polygon_window* w = _windows; w; w = w->next) {
    const DBPointArray* a = w->_vertices;
    if (!a || a->size() == 0) continue;
    if (out_fprintf(file, "\n    (window (poly %s 0 ", layer_name) < 0) return true;
    for (int i = 0; i < a->size(); ++i) {
      if (i == 3 || (i > 3 && (i - 3) % 4 == 0))
        if (out_fprintf(file, "\n     ") < 0) return true;
      if (out_fprintf(file, " %d %d", a->x(i), a->y(i)) < 0) return true;
    }
    if (out_fprintf(file, " %d %d", a->x(0), a->y(0)) < 0) return true;
    if (out_fprintf(file, ")\n    )") < 0) return true;
  }
  return false;
}

int polygon_typ::dumpConsistency() const {
  int faults = 0;
  auto say = [&](const char* format, const void* a, const void* b, const void* c) {
    ++faults;
    if (!trace_output_on) return;
    out_printf(format, format_address(a), format_address(b), format_address(c));
  };
  if (!_firstBorder || !_lastBorder) {
    say("## polygon<%s>, bad _firstBorder<%s>, and/or _lastBorder<%s>\n", this, _firstBorder, _lastBorder);
    return faults;
  }
  if (_prev && _head && _prev->next != _head)
    say("## polygon<%s>, _prev<%s> that doesn't link to _head<%s>\n", this, _prev, _head);
  if (_prev && !_head && _prev->next != _firstBorder)
    say("## polygon<%s>, _prev<%s> that doesn't link to _firstBorder<%s>\n", this, _prev, _firstBorder);
  if (_firstBorder->xpt != _lastBorder->xsize || _firstBorder->ypt != _lastBorder->ysize) {
    ++faults;
    if (trace_output_on) out_printf("## polygon<%s> doesn't close\n", format_address(this));
  }
  for (const shape_typ* s = _head ? _head : _firstBorder; s; s = s->next) {
    if (!s->isPolygonPart()) {
      ++faults;
      if (trace_output_on)
        out_printf("## polygon<%s>, has a shape<%s> that is not of PolygonPart\n", format_address(this),
                   format_address(s));
    } else if (static_cast<const PolygonPart*>(s)->wholePolygon != this) {
      ++faults;
      if (trace_output_on)
        out_printf("## polygon<%s>, PolyPart<%s> doesn't point back to polygon\n", format_address(this),
                   format_address(s));
    }
    if (s == _lastBorder) break;
  }
  return faults;
}

polygon_vertex_iter::polygon_vertex_iter(const polygon_typ* polygon)
    : current(polygon ? polygon->_firstBorder : nullptr), end(polygon ? polygon->_lastBorder : nullptr) {}

bool polygon_vertex_iter::next(int32_t& x, int32_t& y) {
  if (!current) return false;
  x = current->xpt, y = current->ypt;
  if (current == end || !current->next || !current->next->isPolygonPart()) current = nullptr;
  else current = current->next;
  return true;
}

polygon_typ* UCreatePolygonFromDBPointArray(const DBPointArray& array, const shape_typ* tmpl) {
  int n = array.size();
  if (n > 1 && array.x(n - 1) == array.x(0) && array.y(n - 1) == array.y(0)) --n;
  if (n < 3) {
    if (trace_output_on) out_printf("## er, UCreatePolygonFromDBPointArray, vert.size() < 3\n");
    return nullptr;
  }
  shape_typ* first = nullptr;
  shape_typ* tail = nullptr;
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    PolygonPart* e = plain_border_edge(POLYGON, tmpl ? tmpl->objKind() : OBJ_TERM, array.x(i), array.y(i),
                                       array.x(j), array.y(j), tmpl ? tmpl->zlo : 0, tmpl ? tmpl->zhi : 0,
                                       tmpl ? tmpl->diameter : 0, i == 0);
    if (tmpl) e->setObject(tmpl->p_object);
    if (tail) tail->next = e;
    else first = e;
    tail = e;
  }
  return new_polygon(nullptr, first, false, false, 0);
}

bool polygon_shares_edge(const polygon_typ* polygon, const DBPointArray& array) {
  if (!polygon || !polygon->_firstBorder) return false;
  struct seg {
    int64_t x1, y1, x2, y2;
  };
  std::vector<seg> border;
  const shape_typ* s = polygon->_firstBorder;
  const shape_typ* prev = nullptr;
  for (; s; s = s->next) {
    if (prev) border.push_back({prev->xpt, prev->ypt, s->xpt, s->ypt});
    prev = s;
    if (s == polygon->_lastBorder) break;
  }
  if (prev && (prev->xpt != polygon->_firstBorder->xpt || prev->ypt != polygon->_firstBorder->ypt))
    border.push_back({prev->xpt, prev->ypt, polygon->_firstBorder->xpt, polygon->_firstBorder->ypt});
  auto on = [](const seg& b, int64_t x, int64_t y) {
    __int128 cr = static_cast<__int128>(b.x2 - b.x1) * (y - b.y1) - static_cast<__int128>(b.y2 - b.y1) * (x - b.x1);
    return cr == 0 && std::min(b.x1, b.x2) <= x && x <= std::max(b.x1, b.x2) && std::min(b.y1, b.y2) <= y &&
           y <= std::max(b.y1, b.y2);
  };
  int n = array.size();
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    for (const seg& b : border)
      if (on(b, array.x(i), array.y(i)) && on(b, array.x(j), array.y(j))) return true;
  }
  return false;
}

// -- the parts' link to their record ----------------------------------------------------------

void PolygonPart::setPolygon(polygon_typ* polygon) {
  if (wholePolygon == polygon) return;
  record_whole_polygon(this);
  wholePolygon = polygon;
}

shape_typ* delete_polygon_of_part(PolygonPart* part) {
  polygon_typ* poly = part->wholePolygon;
  if (!poly) {
    shape_typ* after = part->next;
    part->destroy();
    return after;
  }
  shape_typ* after = poly->_lastBorder ? poly->_lastBorder->next : nullptr;
  delete_polygon(poly);
  return after;
}
