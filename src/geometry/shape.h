// The shape record: the one geometric record of the design database.  Every
// wire segment, pin and via copper, keepout, region, maze probe, marker and
// temporary query area is a chain of shapes linked through `next`.
#pragma once

#include <cstdint>

#include "geometry/box.h"

struct rule_typ;
struct net_typ;
struct term_typ;
struct wire_typ;
struct place_typ;
struct octagon_bounds;

// Shape kinds (`shapeKind`).
enum shape_kind_code : uint8_t {
  PATH = 1,
  CIRCLE = 2,
  RECTANGLE = 3,
  POLYGON = 4,
  ARC = 5,
  TRIANGLE = 6,
  TRAPEZOID = 7,
  DELETED_SHAPE = 11,  // set just before a shape is freed
};

// Direction codes of shapes; 1 to 8 are also the codes of the compass
// direction objects.
enum dir_code : uint8_t {
  DIR_NONE = 0,
  DIR_N = 1,
  DIR_S = 2,
  DIR_E = 3,
  DIR_W = 4,
  DIR_NE = 5,
  DIR_SW = 6,
  DIR_SE = 7,
  DIR_NW = 8,
  DIR_ARC_UR = 9,
  DIR_ARC_LL = 10,
  DIR_ARC_LR = 11,
  DIR_ARC_UL = 12,
  DIR_ALL_ANGLE = 13,
};

// The line a direction runs along, one class for a direction and its
// opposite: 1 vertical, 2 horizontal, 5 and 6 the two diagonals; the other
// codes (none, arcs, any angle) give `otherwise`.
inline int line_orientation(int dir, int otherwise) {
  switch (dir) {
    case DIR_N:
    case DIR_S: return 1;
    case DIR_E:
    case DIR_W: return 2;
    case DIR_NE:
    case DIR_SW: return 5;
    case DIR_SE:
    case DIR_NW: return 6;
    default: return otherwise;
  }
}

// Owner kinds (`objKind`): what `p_object` points to.
enum obj_kind_code : uint8_t {
  OBJ_NONE = 0,
  OBJ_COMPONENT = 2,
  OBJ_WIRE = 3,
  OBJ_TERM = 4,
  OBJ_KEEPOUT = 6,
  OBJ_BEND_KEEPOUT = 7,
  OBJ_VIA_KEEPOUT = 8,
  OBJ_WIRE_KEEPOUT = 9,
  OBJ_REGION = 13,
  OBJ_TERM_OWNED = 14,
  OBJ_NO_RULES = 15,
  OBJ_PROBE = 16,
  OBJ_NET_CARRIER = 17,
  OBJ_H_KEEPOUT = 20,
  OBJ_V_KEEPOUT = 21,
  // Room kept free for what a later pass places there (fanout vias beside
  // fine-pitch pad rows): no copper, and no conflict with copper.
  OBJ_RESERVE_AREA = 23,
  OBJ_PENALTY = 24,
  OBJ_QUERY_RECT = 25,
  OBJ_PLACE_KEEPOUT = 26,
  OBJ_ELONGATE_KEEPOUT = 27,
  OBJ_ELONGATE_KEEPOUT_2 = 28,
  OBJ_MARKER = 29,
};

// Reverse, class and compass bits of dir codes 0 to 13.
uint8_t dir_reverse(int dir);
uint8_t dir_class(int dir);
uint8_t dir_compass_bits(int dir);  // N 1, S 2, E 4, W 8
inline bool dirs_share_component(int a, int b) { return (dir_compass_bits(a) & dir_compass_bits(b)) != 0; }
// Whether a shape of that owner kind can belong to a net.
bool obj_kind_can_have_net(int objKind);

// Bits of the state word.
namespace shape_state {
constexpr uint32_t kSubKindMask = 0xFu;          // 0-3: tag of push-and-shove and placement
constexpr uint32_t kPairMark = 1u << 4;          // pair and fat-wire building; cleared on copy
constexpr uint32_t kSelectMark = 1u << 5;        // selection, highlighting, output, checks
constexpr uint32_t kPushMark = 1u << 6;
constexpr uint32_t kConnect = 1u << 7;
constexpr uint32_t kViaGridMark = 1u << 8;       // via grid and fanout; cleared on copy
constexpr uint32_t kFixed = 1u << 9;             // counts as protected
constexpr uint32_t kLayerMark = 1u << 10;        // from the current layer; cleared on copy
constexpr uint32_t kEditMark = 1u << 11;
constexpr uint32_t kCheckMark = 1u << 12;
constexpr uint32_t kPrecheckMark = 1u << 13;
constexpr uint32_t kRuleCacheValid = 1u << 14;
constexpr uint32_t kPolygonPart = 1u << 19;
constexpr uint32_t kConnectivityMark20 = 1u << 20;  // penalty markers: re-entrant path
constexpr uint32_t kConnectivityMark21 = 1u << 21;  // penalty markers: weak connection
constexpr uint32_t kEmbedded = 1u << 22;            // lives inside a penalty marker
constexpr uint32_t kTwoBitFieldShift = 23;          // 23-24: pair and corner code
// The maze marking's goal marks: a shape from which the search of one
// connection may start (source) or at which it may end (target).  They live
// from the marking before a search until the unmarking after it.
constexpr uint32_t kMazeSourceMark = 1u << 15;
constexpr uint32_t kMazeTargetMark = 1u << 16;
}  // namespace shape_state

// Bits of the style word.
namespace shape_style {
constexpr uint32_t kViapop = 1u << 0;
constexpr uint32_t kWireplow = 1u << 1;
constexpr uint32_t kSquareAperture = 1u << 2;
constexpr uint32_t kObserved = 1u << 3;
constexpr uint32_t kUserDefinedGPath = 1u << 4;
// A pin circle of a terminal marked for fanout decomposition.
constexpr uint32_t kFanoutDecompose = 1u << 5;
}  // namespace shape_style

// Bits of the polygon word.
namespace shape_polygon {
constexpr uint32_t kPolygonShape = 1u << 0;
constexpr uint32_t kPolygonStart = 1u << 1;
constexpr uint32_t kLengthen = 1u << 2;
constexpr uint32_t kLengthMatchMark = 1u << 3;
constexpr uint32_t kPlaceMark = 1u << 4;
constexpr uint32_t kEditMark = 1u << 5;
constexpr uint32_t kDecompositionMark = 1u << 6;
constexpr uint32_t kKeepoutStart = 1u << 7;
constexpr uint32_t kExcludeFromZone = 1u << 8;
constexpr uint32_t kMark9 = 1u << 9;
constexpr uint32_t kWriterMark = 1u << 10;
// A path that draws the outline of a plane region rather than copper.
constexpr uint32_t kPathOutline = 1u << 11;
// Hidden by the interactive tools (not drawn, not picked).
constexpr uint32_t kHidden = 1u << 12;
}  // namespace shape_polygon

struct shape_typ;
// The one shape whose clearance answers a higher floor keeps (the answers
// of the shape asked last). Those answers hang on the shape's owner, owner
// kind and rule cache, so every write of one of these drops them (see
// dropKeptAnswers): the reader then need not compare those fields on every
// question. The shape's own kind, direction and zone mark enter no answer.
extern const shape_typ* shape_with_kept_answers;

struct shape_typ : box_typ {
  int32_t stamp = 0;  // visit stamp of the zone searches
  uint8_t zlo = 0;
  uint8_t zhi = 0;    // while zlo is 0: the number of a named layer reference
  uint16_t kind_bits = 0;  // shapeKind 0-3, dir 4-7, objKind 8-14, zoned 15
  shape_typ* next = nullptr;
  void* p_object = nullptr;
  int32_t xpt = 0, ypt = 0;
  int32_t xsize = 0, ysize = 0;
  int32_t diameter = 0;
  uint32_t ext_bits = 0;  // leadExt 0-12, trailExt 13-25, gpath 28
  uint8_t joint_mark = 0;
  // Which wrap of the visit stamp `stamp` belongs to; a stamp of an earlier
  // wrap is void (see zone_add_shape).
  uint8_t stamp_epoch = 0;
  uint32_t style = 0;
  uint8_t check_marks = 0;
  rule_typ* rule_cache = nullptr;
  uint32_t state = 0;
  uint32_t polygon_word = 0;

  shape_typ();
  ~shape_typ();
  shape_typ(const shape_typ&) = delete;
  shape_typ& operator=(const shape_typ& source);

  // -- codes -----------------------------------------------------------------
  int shapeKind() const { return kind_bits & 0xF; }
  void setShapeKind(int k) { kind_bits = static_cast<uint16_t>((kind_bits & ~0xFu) | (k & 0xF)); }
  int dir() const { return (kind_bits >> 4) & 0xF; }
  void setDir(int d) { kind_bits = static_cast<uint16_t>((kind_bits & ~0xF0u) | ((d & 0xF) << 4)); }
  int objKind() const { return (kind_bits >> 8) & 0x7F; }
  void setObjKind(int k) { dropKeptAnswers(), kind_bits = static_cast<uint16_t>((kind_bits & ~0x7F00u) | ((k & 0x7F) << 8)); }
  bool zoned() const { return (kind_bits & 0x8000u) != 0; }
  void setZoned(bool on) { kind_bits = static_cast<uint16_t>(on ? (kind_bits | 0x8000u) : (kind_bits & ~0x8000u)); }
  bool isDeleted() const { return shapeKind() == DELETED_SHAPE; }
  bool isPath() const { return shapeKind() == PATH; }
  bool isPolygonPart() const { return (state & shape_state::kPolygonPart) != 0; }
  bool isGPath() const { return (ext_bits & (1u << 28)) != 0; }

  // -- owner -------------------------------------------------------------------
  void setOwner(void* object, int objKind) { dropKeptAnswers(), p_object = object, setObjKind(objKind); }
  void setObject(void* object) { dropKeptAnswers(), p_object = object; }
  void setTerm(term_typ* t) { setOwner(t, OBJ_TERM); }
  void setWire(wire_typ* w) { setOwner(w, OBJ_WIRE); }
  void setComponent(place_typ* p) { setOwner(p, OBJ_COMPONENT); }
  void setTermObject(term_typ* t) { dropKeptAnswers(), p_object = t; }
  void setWireObject(wire_typ* w) { dropKeptAnswers(), p_object = w; }
  void setComponentObject(place_typ* p) { dropKeptAnswers(), p_object = p; }
  void clearObject() { dropKeptAnswers(), p_object = nullptr, setObjKind(OBJ_NONE); }
  term_typ* term() const { return static_cast<term_typ*>(p_object); }
  wire_typ* wire() const { return static_cast<wire_typ*>(p_object); }
  place_typ* component() const { return static_cast<place_typ*>(p_object); }
  // The record that embeds the owner: the owner's address minus one word.
  void* containingObject() const {
    return p_object ? static_cast<void*>(static_cast<void**>(p_object) - 1) : nullptr;
  }
  void setNext(shape_typ* s) { next = s; }
  void linkNext(shape_typ* s) { next = s; }
  void chainTo(shape_typ* s) { next = s; }
  bool canHaveNet() const { return obj_kind_can_have_net(objKind()); }
  // The owner's net; asking a shape whose owner kind has no net is an
  // internal alarm and answers none.
  net_typ* getNet() const;

  // -- layers ------------------------------------------------------------------
  void setZlo(int z) { zlo = static_cast<uint8_t>(z); }
  void setZhi(int z) { zhi = static_cast<uint8_t>(z); }
  void setLayers(int lo, int hi) { setZlo(lo), setZhi(hi); }
  void setLayer(int z) { setLayers(z, z); }
  void copyLayers(const shape_typ& s) { zlo = s.zlo, zhi = s.zhi; }

  // -- points ------------------------------------------------------------------
  void setXpt(int32_t v) { xpt = v; }
  void setYpt(int32_t v) { ypt = v; }
  void setXYpt(int32_t x, int32_t y) { xpt = x, ypt = y; }
  void setFirstPoint(int32_t x, int32_t y) { setXYpt(x, y); }
  void moveXpt(int32_t d) { xpt += d; }
  void moveYpt(int32_t d) { ypt += d; }
  void setXsize(int32_t v) { xsize = v; }
  void setYsize(int32_t v) { ysize = v; }
  void setXYsize(int32_t x, int32_t y) { xsize = x, ysize = y; }
  void setSizePoint(int32_t x, int32_t y) { setXYsize(x, y); }
  void moveXsize(int32_t d) { xsize += d; }
  void moveYsize(int32_t d) { ysize += d; }
  void setBothPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { setXYpt(x1, y1), setXYsize(x2, y2); }
  // The first point, with the box shrunk to that point.
  void setPointAndBox(int32_t x, int32_t y) { setXYpt(x, y), setToPoint(x, y); }
  void setDiameter(int32_t d) { diameter = d; }

  // -- flags -------------------------------------------------------------------
  bool stateBit(uint32_t mask) const { return (state & mask) != 0; }
  void setStateBit(uint32_t mask, bool on) { state = on ? (state | mask) : (state & ~mask); }
  int subKind() const { return static_cast<int>(state & shape_state::kSubKindMask); }
  void setSubKind(int k) { state = (state & ~shape_state::kSubKindMask) | (static_cast<uint32_t>(k) & 0xFu); }
  void setPairMark(bool on) { setStateBit(shape_state::kPairMark, on); }
  void setSelectMark(bool on) { setStateBit(shape_state::kSelectMark, on); }
  void setPushMark(bool on) { setStateBit(shape_state::kPushMark, on); }
  bool connect() const { return stateBit(shape_state::kConnect); }
  void setConnect(bool on) { setStateBit(shape_state::kConnect, on); }
  void setViaGridMark(bool on) { setStateBit(shape_state::kViaGridMark, on); }
  bool mazeSourceMark() const { return stateBit(shape_state::kMazeSourceMark); }
  void setMazeSourceMark(bool on) { setStateBit(shape_state::kMazeSourceMark, on); }
  bool mazeTargetMark() const { return stateBit(shape_state::kMazeTargetMark); }
  void setMazeTargetMark(bool on) { setStateBit(shape_state::kMazeTargetMark, on); }
  bool fixed() const { return stateBit(shape_state::kFixed); }
  void setFixed(bool on) { setStateBit(shape_state::kFixed, on); }
  void setLayerMark(bool on) { setStateBit(shape_state::kLayerMark, on); }
  void setEditMark(bool on) { setStateBit(shape_state::kEditMark, on); }
  void setCheckMark(bool on) { setStateBit(shape_state::kCheckMark, on); }
  void setPrecheckMark(bool on) { setStateBit(shape_state::kPrecheckMark, on); }
  bool ruleCacheValid() const { return stateBit(shape_state::kRuleCacheValid); }
  void setConnectivityMarks(bool m20, bool m21) {
    setStateBit(shape_state::kConnectivityMark20, m20), setStateBit(shape_state::kConnectivityMark21, m21);
  }
  int twoBitField() const { return static_cast<int>((state >> shape_state::kTwoBitFieldShift) & 3u); }
  void setTwoBitField(int v) {
    state = (state & ~(3u << shape_state::kTwoBitFieldShift)) | ((static_cast<uint32_t>(v) & 3u) << shape_state::kTwoBitFieldShift);
  }

  bool styleBit(uint32_t mask) const { return (style & mask) != 0; }
  void setStyleBit(uint32_t mask, bool on) { style = on ? (style | mask) : (style & ~mask); }
  bool viapop() const { return styleBit(shape_style::kViapop); }
  void setViapop(bool on) { setStyleBit(shape_style::kViapop, on); }
  bool wireplow() const { return styleBit(shape_style::kWireplow); }
  void setWireplow(bool on) { setStyleBit(shape_style::kWireplow, on); }
  bool squareAperture() const { return styleBit(shape_style::kSquareAperture); }
  void setSquareAperture(bool on) { setStyleBit(shape_style::kSquareAperture, on); }
  bool observed() const { return styleBit(shape_style::kObserved); }
  void setObservedBit(bool on) { setStyleBit(shape_style::kObserved, on); }
  bool userDefinedGPath() const { return styleBit(shape_style::kUserDefinedGPath); }
  void setUserDefinedGPath(bool on) { setStyleBit(shape_style::kUserDefinedGPath, on); }

  bool polygonBit(uint32_t mask) const { return (polygon_word & mask) != 0; }
  void setPolygonBit(uint32_t mask, bool on) { polygon_word = on ? (polygon_word | mask) : (polygon_word & ~mask); }
  bool polygonShape() const { return polygonBit(shape_polygon::kPolygonShape); }
  void setPolygonShape(bool on) { setPolygonBit(shape_polygon::kPolygonShape, on); }
  bool polygonStart() const { return polygonBit(shape_polygon::kPolygonStart); }
  void setPolygonStart(bool on) { setPolygonBit(shape_polygon::kPolygonStart, on); }
  bool lengthen() const { return polygonBit(shape_polygon::kLengthen); }
  void setLengthen(bool on) { setPolygonBit(shape_polygon::kLengthen, on); }
  void setLengthMatchMark(bool on) { setPolygonBit(shape_polygon::kLengthMatchMark, on); }
  void setPlaceMark(bool on) { setPolygonBit(shape_polygon::kPlaceMark, on); }
  void setPolygonEditMark(bool on) { setPolygonBit(shape_polygon::kEditMark, on); }
  void setDecompositionMark(bool on) { setPolygonBit(shape_polygon::kDecompositionMark, on); }
  bool keepoutStart() const { return polygonBit(shape_polygon::kKeepoutStart); }
  void setKeepoutStart(bool on) { setPolygonBit(shape_polygon::kKeepoutStart, on); }
  bool excludedFromZone() const { return polygonBit(shape_polygon::kExcludeFromZone); }
  bool pathOutline() const { return isPath() && polygonBit(shape_polygon::kPathOutline); }
  void setPathOutline(bool on) { setPolygonBit(shape_polygon::kPathOutline, on); }
  void setExcludeFromZone(bool on) { setPolygonBit(shape_polygon::kExcludeFromZone, on); }
  bool hidden() const { return polygonBit(shape_polygon::kHidden); }
  void setHidden(bool on) { setPolygonBit(shape_polygon::kHidden, on); }
  // The tools leave a hidden or a fixed shape alone.
  bool hiddenOrFixed() const { return hidden() || isFixedTermShape(); }
  // The design reader's packed attribute code: bit 0 from code bit 2, bits 1
  // to 3 from code bits 4 to 6.
  void setPackedPolygonAttributes(uint32_t code) {
    polygon_word = (polygon_word & ~0xFu) | ((code >> 2) & 1u) | (((code >> 4) & 7u) << 1);
  }

  // The check-mark byte.  Writing it on a terminal's shape also clears the
  // terminal's cached state.
  void setCheckMarks(uint8_t marks);
  void setCheckMark4(bool on) { setCheckMarks(static_cast<uint8_t>(on ? (check_marks | 16u) : (check_marks & ~16u))); }
  void orCheckMarks(uint8_t bits) { setCheckMarks(static_cast<uint8_t>(check_marks | bits)); }
  void clearCheckMarks23() { setCheckMarks(static_cast<uint8_t>(check_marks & ~12u)); }
  void keepCheckMarks01() { setCheckMarks(static_cast<uint8_t>(check_marks & 3u)); }

  // Copies state bits 0-5 and 7-14 and the square-aperture bit.
  void copyStateFlags(const shape_typ& source);

  // -- assignment, clearing, destruction ----------------------------------------
  // A polygon part's own assignment, else operator=.
  void assign(const shape_typ& source);
  void assignFrom(const shape_typ& source) { assign(source); }
  void clear();
  void clearToEmpty();
  // Marks the shape deleted, tells push-and-shove and gives the record back.
  void destroy();

  // -- observers ----------------------------------------------------------------
  void setObserved();
  bool isObservedAndListed() const;

  // -- end extensions -----------------------------------------------------------
  int leadExt() const { return static_cast<int>(ext_bits & 0x1FFFu); }
  int trailExt() const { return static_cast<int>((ext_bits >> 13) & 0x1FFFu); }
  void setExtensionIndex1(int i) { ext_bits = (ext_bits & ~0x1FFFu) | (static_cast<uint32_t>(i) & 0x1FFFu); }
  void setExtensionIndex2(int i) { ext_bits = (ext_bits & ~(0x1FFFu << 13)) | ((static_cast<uint32_t>(i) & 0x1FFFu) << 13); }
  void clearExtensions() { ext_bits &= ~0x3FFFFFFu; }
  bool hasExtension() const { return (ext_bits & 0x3FFFFFFu) != 0; }
  bool hasLeadExt() const { return leadExt() != 0; }
  bool hasTrailExt() const { return trailExt() != 0; }
  // As length values: -1 the default, -2 the joint extension, else the length.
  int32_t startExtension() const;
  int32_t endExtension() const;
  // The effective lengths in database units.
  void extensionLengths(int32_t& lead, int32_t& trail) const;
  void setStartExtension(int32_t length, bool rezone);
  void setEndExtension(int32_t length, bool rezone);

  // -- geometry -------------------------------------------------------------------
  // IC mode, or the square-aperture bit: path ends are square.
  bool squareMode() const;
  void setDirFromPoints();
  int orientation() const;
  void updateBox();
  void refresh();
  void setPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void extendTowards(shape_typ* previous, bool recompute_next, bool rezone);
  // Bounds of y - x (b) and x + y (a) of the outline.
  void outlineBox(int32_t& blo_out, int32_t& alo_out, int32_t& bhi_out, int32_t& ahi_out) const;
  // The extents of a PATH from its first point to its second.
  int32_t dx() const { return xsize - xpt; }
  int32_t dy() const { return ysize - ypt; }
  int32_t xmin() const { return xpt < xsize ? xpt : xsize; }
  int32_t ymin() const { return ypt < ysize ? ypt : ysize; }
  int32_t xmax() const { return xpt > xsize ? xpt : xsize; }
  int32_t ymax() const { return ypt > ysize ? ypt : ysize; }
  int32_t blo() const;
  int32_t alo() const;
  int32_t bhi() const;
  int32_t ahi() const;
  void move(int32_t dx, int32_t dy);
  void setCentreFromBox();

  // -- rules and protection -------------------------------------------------------
  bool isFixedTermShape() const;
  rule_typ* computeRules();
  // The rule of the shape: the cached one while it is valid, else computed
  // now. Reading rule_cache without the check would answer with whatever
  // the last whole-design pass (a conflict check, say) left there.
  rule_typ* currentRules() { return ruleCacheValid() ? rule_cache : computeRules(); }
  void setRuleCache(rule_typ* rule) { clearFlag14(), rule_cache = rule; }
  void setRules(rule_typ* rule) { setRuleCache(rule); }
  // A rule given rather than computed (a region's shapes share their
  // region's rule): put in the cache as it is, its validity untouched.
  void keepRule(rule_typ* rule) { dropKeptAnswers(), rule_cache = rule; }
  // Called by every write of the owner, the owner kind, the rule cache or
  // its validity, before the write.
  void dropKeptAnswers() const {
    if (shape_with_kept_answers == this) shape_with_kept_answers = nullptr;
  }
  void clearFlag14() { dropKeptAnswers(), state &= ~shape_state::kRuleCacheValid; }

  // Copies every field without telling anyone (the shared part of assignment
  // and of global-path copies).
  void copyFields(const shape_typ& source);
};

// Called by every write of a wire's or a terminal's net, before the write:
// answers kept for a shape of that owner hang on the owner's net.
inline void owner_net_changing(const void* owner) {
  if (shape_with_kept_answers && shape_with_kept_answers->p_object == owner) shape_with_kept_answers = nullptr;
}

// The global-path variant: one more word.
struct gpath_typ : shape_typ {
  uint32_t gpath_word = 0;  // zLo 0-4, zHi 5-9, delta 11 and up
  // Link of the owner's global-path list.
  gpath_typ* list_next = nullptr;

  int gzLo() const { return static_cast<int>(gpath_word & 31u); }
  int gzHi() const { return static_cast<int>((gpath_word >> 5) & 31u); }
  int32_t delta() const { return static_cast<int32_t>(gpath_word >> 11); }
  void setNext(gpath_typ* g) { next = g; }
  gpath_typ* nextGPath() const { return static_cast<gpath_typ*>(next); }
  gpath_typ* previousGPath() const { return static_cast<gpath_typ*>(p_object); }
};

// -- observers ---------------------------------------------------------------------

// Something that wants to hear of the copies and deaths of shapes that carry
// the observed bit.  Observers sit on one program-wide list, newest first.
class shape_observer {
 public:
  shape_observer();
  virtual ~shape_observer();
  shape_observer(const shape_observer&) = delete;
  shape_observer& operator=(const shape_observer&) = delete;

  virtual bool observes(shape_typ* shape) = 0;
  virtual void destroyed(shape_typ* shape) = 0;
  virtual void assigned(shape_typ* target, const shape_typ* source) = 0;

  void unregister();
  shape_observer* next_observer() const { return next_; }
  static shape_observer* first();

 private:
  shape_observer* next_ = nullptr;
  bool linked_ = false;
};

// Clears the observed bit of every registered shape no other observer claims
// and empties the registry.
void release_observed_shapes();
// Number of shapes the built-in registry holds.
uint32_t observed_shape_count();

// -- construction -----------------------------------------------------------------

// A new shape, a copy of the template when one is given.
shape_typ* new_shape(const shape_typ* tmpl = nullptr);
shape_typ* alloc_shape(const shape_typ* tmpl = nullptr);
// Appends a new shape to the builder's current chain, on the current layer.
shape_typ* create_shape(int kind, int objKind, int dir, int32_t xpt, int32_t ypt, int32_t xsize,
                        int32_t ysize, int32_t diameter, int32_t xlo, int32_t ylo, int32_t xhi,
                        int32_t yhi, void* owner);
shape_typ* append_new_shape(shape_typ** head, int kind, int objKind, int dir, int32_t xpt,
                            int32_t ypt, int32_t xsize, int32_t ysize, int32_t diameter,
                            int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi,
                            void* owner);
void set_shape_fields(shape_typ* s, int kind, void* owner, int objKind, int dir, int32_t xpt,
                      int32_t ypt, int32_t xsize, int32_t ysize, int32_t diameter, int32_t xlo,
                      int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi);
void init_shape_fields(shape_typ* s, int kind, void* owner, int objKind, int dir, int32_t xpt,
                       int32_t ypt, int32_t xsize, int32_t ysize, int32_t diameter, int32_t xlo,
                       int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi);

// The builder state: the current chain and the current layer.
struct shape_builder_state {
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  bool has_layer = false;
  int layer = 0;           // 0 while a named layer reference is current
  int reference = 0;       // the reference's number
  bool reference_mark = false;
};
shape_builder_state& shape_builder();
void reset_current_chain();
void set_current_layer(int layer);
void set_current_layer_reference(int reference, bool layer_mark);
void clear_current_layer();

gpath_typ* new_gpath(const gpath_typ* tmpl = nullptr);
// Pushes the new global path on the front of the owner's list.
gpath_typ* new_gpath_in_list(const gpath_typ* tmpl, gpath_typ** owner_list);
gpath_typ* alloc_gpath();
void free_gpath(gpath_typ* g);
void delete_gpath(gpath_typ* g);

// -- destruction and zoning of chains ------------------------------------------------

void delete_shape(shape_typ* s);
void delete_shape_chain(shape_typ* head, bool unzone_all);
void delete_gpath_chain(gpath_typ* head, bool unzone_all);
void mark_chain_deleted(shape_typ* head);
void zone_shape_chain(shape_typ* head);
void unzone_shape_chain(shape_typ* head);

// A shape's owner (the wire or terminal that carries its net) and the
// freeing of a shape (which undo, push-and-shove and the zones must hear
// of) are kept by the database a floor above; the shape kernel reaches them
// through this table, which the database fills in at start.
struct shape_owner_hook_table {
  net_typ* (*net)(const shape_typ* shape) = nullptr;
  void (*destroy)(shape_typ* shape) = nullptr;
  void (*delete_chain)(shape_typ* head, bool unzone_all) = nullptr;
};
extern shape_owner_hook_table shape_owner_hooks;

// The net of the shape's owner (none while nothing is installed).
inline net_typ* shape_owner_net(const shape_typ* shape) {
  return shape_owner_hooks.net ? shape_owner_hooks.net(shape) : nullptr;
}
// Frees the shape, or the chain from its head (a polygon part takes its
// whole polygon); nothing is freed while nothing is installed.
inline void release_shape(shape_typ* shape) {
  if (shape_owner_hooks.destroy) shape_owner_hooks.destroy(shape);
}
inline void release_shape_chain(shape_typ* head, bool unzone_all) {
  if (shape_owner_hooks.delete_chain) shape_owner_hooks.delete_chain(head, unzone_all);
}

// -- end extensions ------------------------------------------------------------------

// -1 for index 0, -2 for index 1, else the stored length.
int32_t extension_length(int index);
// The index for a stored length; 0 (half width) when the table is full.
int register_extension(int32_t length);
// Number of distinct lengths stored.
int extension_table_count();

// -- shape geometry -------------------------------------------------------------------

int vector_direction(int64_t dx, int64_t dy);
int dir_orientation(int dir);
int wire_end_orientation(const wire_typ* wire, const term_typ* term);
int orientation_code(bool flag1, bool flag2);
bool is_orthogonal_dir(const shape_typ* s);
// The length of a path's centre line: a quarter arc along its curve (a
// quarter turn about the corner of its box, of the mean of its two
// half-extents for radius), any other path along its straight line.
double path_length(const shape_typ* s);
void resolve_arc_quarter(shape_typ* arc, int32_t cx, int32_t cy, int kind);
void extend_path_ends(const shape_typ* s, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int32_t half);
void set_path_points(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void init_path_shape(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer);
void shape_octagon(const shape_typ* s, octagon_bounds& octagon);
bool point_in_box(int32_t x, int32_t y, const box_typ& box);
bool point_in_path_range(int32_t x, int32_t y, const shape_typ* path);
bool point_on_path_line(int32_t x, int32_t y, const shape_typ* path);
bool path_line_intersection(const shape_typ* a, const shape_typ* b, int32_t& x, int32_t& y);
bool parallel_overlap_point(const shape_typ* a, const shape_typ* b, int32_t& x, int32_t& y);
int segment_intersection(const shape_typ* a, const shape_typ* b, int32_t& x, int32_t& y);
// Segment directions: orthogonal (codes 1 to 4), diagonal (5 to 8), and a
// segment that is neither orthogonal nor at 45 degrees.
bool orthogonal_direction(int dir);
bool diagonal_direction(int dir);
bool shape_off_angle(const shape_typ* shape);

// Half a circle's diameter rounded up: the reach of the circle's box from its
// centre.  An odd diameter reaches half a unit past the grid, and the box
// holds all of its copper.
inline int32_t circle_box_reach(int32_t diameter) { return diameter - diameter / 2; }

// The lengths derived with the square root of two are rounded up this way.
inline int32_t round_up_length(double v) { return static_cast<int32_t>(v + 0.999999999); }
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kInvSqrt2 = 0.7071067811865475;
constexpr double kHalfPi = 1.5707963267948966;
// a times the root of two (and half of it), rounded away from zero: an
// offset to either side of a diagonal grows to at least its full length.
int32_t ceil_times_sqrt2(int32_t a);
int32_t ceil_times_half_sqrt2(int32_t a);
// An offset component v of a diagonal of half width h grown in magnitude
// by ceil(h sqrt 2) - h: what the slant adds to the half width across the
// axis.
int32_t diagonal_end_correction(int32_t v, int32_t h);
constexpr double kSqrt2Minus1 = 0.41421356237309515;
