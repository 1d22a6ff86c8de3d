// The polygon record: binds the border parts of one polygon (a wiring
// polygon, a keepout, an IO port or a plane) inside its owner's shape chain,
// owns the polygon's cut-out windows and decomposes the polygon into simple
// pieces for the zone index while it is zoned.
#pragma once

#include <cstdint>
#include <cstdio>

struct shape_typ;
struct box_typ;

// The vertex array of a polygon window: count pairs of x, y in database
// units, listed once around the window.
struct DBPointArray {
  int32_t _size = 0;
  int32_t* _points = nullptr;

  // n vertices copied from the source (x, y pairs) when given, else (0, 0).
  DBPointArray(const int32_t* source, int n);
  ~DBPointArray();
  DBPointArray(const DBPointArray&) = delete;
  DBPointArray& operator=(const DBPointArray&) = delete;

  int size() const { return _size; }
  int32_t x(int i) const { return _points[2 * i]; }
  int32_t y(int i) const { return _points[2 * i + 1]; }
  void setAt(int i, int32_t x, int32_t y) { _points[2 * i] = x, _points[2 * i + 1] = y; }
  // Records the point's present value for undo (only records); every
  // undoable writer of a point calls it before it stores.
  void recordAt(int i);
};

// The window as rectangles that lie inside it, on the layers of the shape
// given: a rectangular window as it is, any other decomposed in inner mode,
// so that cutting them out of a keepout never opens more than the window.
shape_typ* window_rectangles(const DBPointArray& window, const shape_typ* layers);

// A node of the window list.
struct polygon_window {
  polygon_window* next = nullptr;
  DBPointArray* _vertices = nullptr;
  bool spare = false;
};

namespace polygon_flags {
constexpr uint32_t kCutPending = 1u << 0;
constexpr uint32_t kMergePending = 1u << 1;
constexpr uint32_t kIsRect = 1u << 2;
constexpr uint32_t kModified = 1u << 3;
}  // namespace polygon_flags

struct polygon_typ {
  shape_typ* _prev = nullptr;         // the shape before the polygon's first shape
  shape_typ* _head = nullptr;         // the first zone piece while decomposed
  shape_typ* _firstBorder = nullptr;  // first border part
  shape_typ* _lastBorder = nullptr;   // last border part
  polygon_window* _windows = nullptr;  // newest first
  uint32_t _flags = 0;

  // Walks from firstBorder to the shape whose next is null: every part gets
  // this record, the last is the last border.
  polygon_typ(shape_typ* prev, shape_typ* firstBorder, bool frmDesign, bool isRect);
  // Takes the polygon's zoned shapes out of the zone index and destroys every
  // shape from the head (or first border) to the last border, and the
  // windows.  The chain after the last border is cut off first.
  ~polygon_typ();
  polygon_typ(const polygon_typ&) = delete;
  polygon_typ& operator=(const polygon_typ&) = delete;

  bool isRect() const { return (_flags & polygon_flags::kIsRect) != 0; }
  bool modified() const { return (_flags & polygon_flags::kModified) != 0; }
  void setIsRect(bool on);
  void setModified(bool on);
  void setPrev(shape_typ* s);
  void setHead(shape_typ* s);
  void setFirstBorder(shape_typ* s);
  void setLastBorder(shape_typ* s);

  // -- windows ---------------------------------------------------------------------
  // A copy of the array as a new window (refused while zoned); cut and merge
  // set the pending flags.
  bool uAddWindowArray(const DBPointArray& array, bool cut, bool merge);
  bool uAddWindow(const shape_typ* shape, bool cut, bool merge);
  // The window made from a shape's outline, or none.
  static DBPointArray* uAttachPolygonWindow(const shape_typ* shape);
  // A new array of size points (0, 0) at the head of the list, bound to the
  // undo id (or a fresh one); recorded.
  DBPointArray* uAddDBPointArray(int size, uint32_t undoId = 0);
  // Clears each point through the recorded setter, then removes the array
  // (recorded with its count and retired id).
  void uRemoveDBPointArray(DBPointArray* array, uint32_t undoId = 0);
  // Only record the present bit; the caller sets it.
  void recordIsRect();
  void recordModified();
  // Erases the polygon and stops drawing while it moves; draws it again.
  void uStartMove();
  void uFinishMove();
  // Removes the polygon as owner of its border shapes, records, and frees
  // the object; the border shapes stay.
  static void destructKeepUnzonedBorders(polygon_typ* polygon, uint32_t undoId = 0);
  void uRemoveAllWindows();
  // Window iterator: start with *cursor = nullptr.
  const DBPointArray* nextWindow(const polygon_window** cursor) const;
  // Cuts the windows out of decomposition pieces that still cover them.
  void cutWindowsFromPieces(shape_typ** pieces) const;
  int windowCount() const;
  int windowVertexCount() const;

  // -- geometry ------------------------------------------------------------------------
  int borderCount() const;
  // The number of border parts from the first to the last, stopping early
  // where the next shape is no polygon part; 0 without a first part.
  int vertexCount() const;
  // Over the border parts; with none (2147483647, 2147483647, -2147483648,
  // -2147483648).
  void boundingBox(int32_t& xlo, int32_t& ylo, int32_t& xhi, int32_t& yhi) const;
  bool hasLongAllAngleEdge(int32_t limit) const;
  bool isMovableBorder(const shape_typ* piece) const;
  bool movableBorderInBox(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) const;
  bool zoned() const;

  // -- zoning ------------------------------------------------------------------------------
  // Rebuilds the zone pieces from the border (0, or -1 when the
  // decomposition gave nothing).
  int decompose();
  int rebuildPieces() { return decompose(); }
  void zone();
  void unzone();
  void finish() { zone(); }
  void complete() { zone(); }

  // Writes each window in the design file's form; true as soon as a write
  // fails.
  bool writeWindows(FILE* file, const char* layer_name) const;
  // Checks the record's invariants and reports each breach (trace output);
  // the number of breaches.
  int dumpConsistency() const;
};

// A new record over a chain of border parts, bound to the undo id (or a
// fresh one); recorded.
polygon_typ* new_polygon(shape_typ* prev, shape_typ* firstBorder, bool frmDesign, bool isRect, int undoId);

// The polygons held by the move of polygon borders, newest first, and the
// reference point of the newest.
struct MovePolygonStateRec {
  struct cell {
    cell* next = nullptr;
    polygon_typ* polygon = nullptr;
    shape_typ* border = nullptr;
    int32_t x = 0, y = 0;
  };
  cell* cells = nullptr;
  int32_t x = 0, y = 0;

  MovePolygonStateRec() = default;
  ~MovePolygonStateRec();
  MovePolygonStateRec(const MovePolygonStateRec&) = delete;
  MovePolygonStateRec& operator=(const MovePolygonStateRec&) = delete;

  void uAddPolygon(polygon_typ* polygon, shape_typ* border, int32_t px, int32_t py);
  void uRemovePolygon(polygon_typ* polygon);
  void uStartCmd();
  void uFinishCmd();
  int count() const;
};
// The mouse-behaviour kinds the move of polygon borders installs.
constexpr uint32_t kPickNextBorderBehaviour = 21;
constexpr uint32_t kPickObjectBehaviour = 22;

// The bracket of the single-step polygon-editing commands.
void start_simple_ipe_cmd();
void finish_simple_ipe_cmd();
void delete_polygon(polygon_typ* polygon);

// Walks the border start points of a polygon.
struct polygon_vertex_iter {
  const shape_typ* current = nullptr;
  const shape_typ* end = nullptr;
  explicit polygon_vertex_iter(const polygon_typ* polygon);
  // The current part's first point, then on to the next; false when done.
  bool next(int32_t& x, int32_t& y);
};

// The border of a new polygon from a vertex array (one POLYGON part per
// edge, objKind, layers and width from the template); none for fewer than
// three vertices.
polygon_typ* UCreatePolygonFromDBPointArray(const DBPointArray& array, const shape_typ* tmpl);
// Some edge of the array has both ends on one border segment of the polygon.
bool polygon_shares_edge(const polygon_typ* polygon, const DBPointArray& array);
