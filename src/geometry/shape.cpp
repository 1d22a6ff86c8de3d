// The shape record: pools, construction and copies, the observers of copies
// and deaths and the end-extension table.  What reaches the owners, the zone
// index, undo and push-and-shove (destruction, chains, extension changes) is
// the database's: database/shapes/shape_records.cpp.
#include "geometry/shape.h"

#include <new>
#include <vector>
#include "geometry/polygon_part.h"
#include "geometry/shape_pool.h"
#include "runtime/assertions.h"
#include "runtime/hash_table.h"
#include "runtime/pool.h"
#include "runtime/ptrset.h"

// Makes, copies and frees shape records, tells observers when a marked shape is copied over or
// dies, and keeps end-extension lengths as small indexes into one shared table. Plain shapes and
// global paths come from separate pools, so each record has to go back through the routine of its
// own pool. An assignment drops the kept answers and tells the observers before the fields change,
// then puts back the bits that belong to the target. The builder's layer and chain are
// program-wide state: the layer is set first, create_shape then reads it and extends the chain,
// and a reset starts a new chain.
shape_owner_hook_table shape_owner_hooks;

namespace {

// The pool is never deleted, so shapes freed while the program exits still find it.
typed_pool& shape_pool() {
  static typed_pool* p = new typed_pool("shape_typ", sizeof(shape_typ), 4096, true);
  return *p;
}

typed_pool& gpath_pool() {
  static typed_pool* p = new typed_pool("gpath_typ", sizeof(gpath_typ), 2048, true);
  return *p;
}

// Reverse, class and compass bits of dir codes 0 to 13.
constexpr uint8_t kReverse[14] = {0, 2, 1, 4, 3, 6, 5, 8, 7, 9, 10, 11, 12, 13};
constexpr uint8_t kClass[14] = {0, 1, 1, 2, 2, 5, 5, 6, 6, 9, 10, 11, 12, 13};
// A diagonal carries the bits of both its parts: NE is 1 | 4 = 5, so it shares a component with N
// (1) and with E (4). Arcs and any-angle codes hold 0 and share a component with nothing, not even
// themselves.
constexpr uint8_t kCompass[14] = {0, 1, 2, 4, 8, 1 | 4, 2 | 8, 2 | 4, 1 | 8, 0, 0, 0, 0, 0};

// Owner kinds whose owner can belong to a net.
constexpr bool kCanHaveNet[32] = {
    false, false, false, true,  true,  false, true,  true,  true,  true,  false,
    false, false, false, false, false, false, true,  false, false, true,  true,
    false, false, false, false, true,  false, false, false, false, false,
};

// -- the observer list and the built-in registry --------------------------------

shape_observer* observer_head = nullptr;

// The built-in observer, a set of the shapes marked through setObserved. The bit in a shape is one
// flag for all observers, so the registry clears it only after asking whether another observer
// still claims the shape.
class observed_shape_registry : public shape_observer {
 public:
  bool observes(shape_typ* s) override { return set_.contains(s); }
  void destroyed(shape_typ* s) override { set_.remove(s); }
  // Runs before the fields are copied, so both shapes still show their old bits. The target joins
  // the set when the source is in it and otherwise leaves it.
  void assigned(shape_typ* target, const shape_typ* source) override {
    if (source->observed() && set_.contains(source)) {
      set_.insert(target);
      target->setObservedBit(true);
    } else if (target->observed()) {
      set_.remove(target);
      if (!claimed_by_other(target)) target->setObservedBit(false);
    }
  }
  bool claimed_by_other(shape_typ* s) {
    for (shape_observer* o = shape_observer::first(); o; o = o->next_observer())
      if (o != this && o->observes(s)) return true;
    return false;
  }
  ptrset& set() { return set_; }

 private:
  ptrset set_;
};

observed_shape_registry* registry_instance = nullptr;
// Constructing the registry runs the shape_observer constructor, which itself asks for the
// registry. While this flag is set that request is skipped; without it the two would call each
// other without end, as registry_instance is still null.
bool building_registry = false;

observed_shape_registry& registry() {
  if (!registry_instance) {
    building_registry = true;
    registry_instance = new observed_shape_registry;
    building_registry = false;
  }
  return *registry_instance;
}

// -- the end-extension table -------------------------------------------------------

ZORDBUIndex& extension_table() {
  static ZORDBUIndex* t = new ZORDBUIndex("shape extension", 257, 25, 8191, "exceedMaxExtension");
  return *t;
}

constexpr int kMaxExtensionIndex = 0x1FFF;
constexpr uint32_t kGPathBit = 1u << 28;

// Turns an index into a length for the shape's present diameter. With diameter 101, half is 50:
// index 0 gives 101 - 50 = 51, index 1 gives 50 * 0.4142 = 20.7, cut to 20, and index 2 reads
// table position 1 whatever the diameter.
int32_t effective_extension(const shape_typ* s, int index) {
  int32_t half = s->diameter >> 1;
  // The half-width extension reaches the true half of an odd width, as the
  // path's sides do.
  if (index == 0) return circle_box_reach(s->diameter);
  if (index == 1) return static_cast<int32_t>(half * kSqrt2Minus1);
  return extension_table().value(index - 1);
}

}  // namespace

uint8_t dir_reverse(int dir) { return dir >= 0 && dir <= 13 ? kReverse[dir] : static_cast<uint8_t>(dir); }
uint8_t dir_class(int dir) { return dir >= 0 && dir <= 13 ? kClass[dir] : static_cast<uint8_t>(dir); }
uint8_t dir_compass_bits(int dir) { return dir >= 0 && dir <= 13 ? kCompass[dir] : 0; }
bool obj_kind_can_have_net(int objKind) { return objKind >= 0 && objKind < 32 && kCanHaveNet[objKind]; }

// -- observers -----------------------------------------------------------------------

shape_observer::shape_observer() {
  // The registry links itself before the first other observer does, and new ones go in front, so
  // the others hear of an event before it.
  if (!building_registry) registry();
  next_ = observer_head;
  observer_head = this;
  linked_ = true;
}

shape_observer::~shape_observer() { unregister(); }

void shape_observer::unregister() {
  if (!linked_) return;
  for (shape_observer** p = &observer_head; *p; p = &(*p)->next_) {
    if (*p == this) {
      *p = next_;
      break;
    }
  }
  // next_ keeps its value, so a walk whose current observer takes itself off the list can still
  // step on while that object lives.
  linked_ = false;
}

shape_observer* shape_observer::first() {
  registry();
  return observer_head;
}

void release_observed_shapes() {
  observed_shape_registry& r = registry();
  std::vector<shape_typ*> shapes;
  ptrset_iter it(r.set());
  while (void* p = it.next()) shapes.push_back(static_cast<shape_typ*>(p));
  for (shape_typ* s : shapes)
    if (!r.claimed_by_other(s)) s->setObservedBit(false);
  r.set().clear();
}

uint32_t observed_shape_count() { return registry().set().size(); }

void shape_typ::setObserved() {
  registry().set().insert(this);
  setObservedBit(true);
}

// The bit alone does not prove membership: another observer may have set it, and copyFields
// carries it along without telling the registry.
bool shape_typ::isObservedAndListed() const { return observed() && registry().set().contains(this); }

// -- the record ------------------------------------------------------------------------

const shape_typ* shape_with_kept_answers = nullptr;

// A record made where a freed one lay must not inherit its answers.
shape_typ::shape_typ() { dropKeptAnswers(); }

// Dropping the kept answers keeps shape_with_kept_answers from pointing at a dead record.
// Observers are told only when the bit is set, so whoever lists a shape must also set its bit.
shape_typ::~shape_typ() {
  dropKeptAnswers();
  if (observed())
    for (shape_observer* o = shape_observer::first(); o; o = o->next_observer()) o->destroyed(this);
}

// A raw copy: the chain link, zone mark, visit stamp and the bits saying what kind of record this
// is come along too. Callers must then repair what does not suit the target, as operator= and
// new_gpath do.
void shape_typ::copyFields(const shape_typ& source) {
  dropKeptAnswers();
  static_cast<box_typ&>(*this) = source;
  stamp = source.stamp;
  zlo = source.zlo;
  zhi = source.zhi;
  kind_bits = source.kind_bits;
  // The target now continues into the source's chain and its own old link is lost; a caller that
  // wants a lone shape must set `next` afterwards.
  next = source.next;
  p_object = source.p_object;
  xpt = source.xpt;
  ypt = source.ypt;
  xsize = source.xsize;
  ysize = source.ysize;
  diameter = source.diameter;
  ext_bits = source.ext_bits;
  joint_mark = source.joint_mark;
  stamp_epoch = source.stamp_epoch;
  style = source.style;
  check_marks = source.check_marks;
  rule_cache = source.rule_cache;
  state = source.state;
  polygon_word = source.polygon_word;
}

shape_typ& shape_typ::operator=(const shape_typ& source) {
  // Going on would strip the shape of its own zone mark, visit stamp and rule validity.
  if (this == &source) return *this;
  if (observed() || source.observed())
    for (shape_observer* o = shape_observer::first(); o; o = o->next_observer()) o->assigned(this, &source);
  // What the record itself is (a polygon part, a shape inside a penalty
  // marker, a global path) is not the source's to change.
  const uint32_t own = state & (shape_state::kPolygonPart | shape_state::kEmbedded);
  const uint32_t own_gpath = ext_bits & kGPathBit;
  copyFields(source);
  // The rule pointer was copied but its validity is dropped, so currentRules computes the rule
  // anew for the target.
  state = (state & ~(shape_state::kPolygonPart | shape_state::kEmbedded | shape_state::kRuleCacheValid)) | own;
  ext_bits = (ext_bits & ~kGPathBit) | own_gpath;
  setZoned(false);
  stamp = 0;
  return *this;
}

void shape_typ::assign(const shape_typ& source) {
  if (isPolygonPart()) static_cast<PolygonPart*>(this)->assign(source);
  else *this = source;
}

void shape_typ::clear() {
  if (isPolygonPart()) static_cast<PolygonPart*>(this)->clear();
  else clearToEmpty();
}

// Works through operator=, so observers are told and the target's own polygon-part, embedded and
// global-path bits survive. `next` becomes null, which cuts the chain here.
void shape_typ::clearToEmpty() {
  static shape_typ* empty = new shape_typ;
  *this = *empty;
}

void shape_typ::copyStateFlags(const shape_typ& source) {
  constexpr uint32_t mask = 0x3Fu | (0xFFu << 7);
  // The mask takes the rule cache's validity along.
  dropKeptAnswers();
  // Bit 6, the push mark, lies in the gap of the mask and stays the target's.
  state = (state & ~mask) | (source.state & mask);
  setSquareAperture(source.squareAperture());
}

void free_plain_shape(shape_typ* s) {
  s->~shape_typ();
  shape_pool().free(s);
}

// -- construction ------------------------------------------------------------------------

shape_typ* new_shape(const shape_typ* tmpl) {
  if (tmpl && tmpl->isPolygonPart()) return new_polygon_part(tmpl);
  void* mem = shape_pool().alloc();
  shape_typ* s = nullptr;
  // The assignment calls observers, which may throw. The memory then goes back to the pool, after
  // the destructor if the record was already built.
  try {
    s = new (mem) shape_typ();
    if (tmpl) *s = *tmpl;
  } catch (...) {
    if (s) s->~shape_typ();
    shape_pool().free(mem);
    throw;
  }
  // A copy from the pool is never embedded in a marker record nor a global
  // path, whatever its template was: freeing it must give it back to the
  // pool it came from.
  s->state &= ~(shape_state::kLayerMark | shape_state::kViaGridMark | shape_state::kPairMark |
                shape_state::kEmbedded);
  return s;
}

shape_typ* alloc_shape(const shape_typ* tmpl) { return new_shape(tmpl); }

shape_builder_state& shape_builder() {
  static shape_builder_state state;
  return state;
}

// Forgets the chain without freeing it. The builder holds bare pointers, so this has to come
// before the tail shape is freed, or the next create_shape would write into it.
void reset_current_chain() {
  shape_builder().head = nullptr;
  shape_builder().tail = nullptr;
}

void set_current_layer(int layer) {
  shape_builder_state& b = shape_builder();
  b.has_layer = true;
  b.layer = layer;
  b.reference = 0;
  b.reference_mark = false;
}

void set_current_layer_reference(int reference, bool layer_mark) {
  shape_builder_state& b = shape_builder();
  b.has_layer = true;
  b.layer = 0;
  b.reference = reference;
  b.reference_mark = layer_mark;
}

void clear_current_layer() { shape_builder().has_layer = false; }

// Stores the box as given and does not derive it from the points. Chain link, flags, style and
// extensions are left as they were.
void set_shape_fields(shape_typ* s, int kind, void* owner, int objKind, int dir, int32_t xpt,
                      int32_t ypt, int32_t xsize, int32_t ysize, int32_t diameter, int32_t xlo,
                      int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi) {
  s->setShapeKind(kind);
  s->setOwner(owner, objKind);
  s->setDir(dir);
  s->setBothPoints(xpt, ypt, xsize, ysize);
  s->diameter = diameter;
  s->set(xlo, ylo, xhi, yhi);
  s->setLayers(zlo, zhi);
}

void init_shape_fields(shape_typ* s, int kind, void* owner, int objKind, int dir, int32_t xpt,
                       int32_t ypt, int32_t xsize, int32_t ysize, int32_t diameter, int32_t xlo,
                       int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi) {
  set_shape_fields(s, kind, owner, objKind, dir, xpt, ypt, xsize, ysize, diameter, xlo, ylo, xhi, yhi, zlo, zhi);
}

shape_typ* create_shape(int kind, int objKind, int dir, int32_t xpt, int32_t ypt, int32_t xsize,
                        int32_t ysize, int32_t diameter, int32_t xlo, int32_t ylo, int32_t xhi,
                        int32_t yhi, void* owner) {
  shape_typ* s = kind == POLYGON ? new_polygon_part(nullptr) : new_shape(nullptr);
  shape_builder_state& b = shape_builder();
  int zlo = 0, zhi = 1;
  // Layer 0 means a named reference. With no layer set the shape gets 0/1, after
  // set_current_layer(3) it gets 3/3, and with reference 7 it gets 0/7.
  if (b.has_layer) {
    if (b.layer != 0) {
      zlo = zhi = b.layer;
    } else {
      zhi = b.reference;
      if (b.reference_mark) s->setLayerMark(true);
    }
  }
  set_shape_fields(s, kind, owner, objKind, dir, xpt, ypt, xsize, ysize, diameter, xlo, ylo, xhi, yhi, zlo, zhi);
  if (b.tail) b.tail->next = s;
  else b.head = s;
  b.tail = s;
  return s;
}

// Leaves the builder's chain and layer alone. It walks the whole chain to find its end, so
// building a long chain this way costs quadratic time.
shape_typ* append_new_shape(shape_typ** head, int kind, int objKind, int dir, int32_t xpt,
                            int32_t ypt, int32_t xsize, int32_t ysize, int32_t diameter,
                            int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi,
                            void* owner) {
  shape_typ* s = kind == POLYGON ? new_polygon_part(nullptr) : new_shape(nullptr);
  set_shape_fields(s, kind, owner, objKind, dir, xpt, ypt, xsize, ysize, diameter, xlo, ylo, xhi, yhi, zlo, zhi);
  if (!*head) {
    *head = s;
  } else {
    shape_typ* last = *head;
    while (last->next) last = last->next;
    last->next = s;
  }
  return s;
}

// -- global paths ------------------------------------------------------------------------

gpath_typ* alloc_gpath() {
  gpath_typ* g = new (gpath_pool().alloc()) gpath_typ();
  g->ext_bits |= kGPathBit;
  return g;
}

void free_gpath(gpath_typ* g) {
  g->~gpath_typ();
  gpath_pool().free(g);
}

gpath_typ* new_gpath(const gpath_typ* tmpl) {
  gpath_typ* g = alloc_gpath();
  if (tmpl) {
    // No observer hears of this copy, and unlike operator= it keeps the template's rule validity.
    // The template's extension word overwrites the global-path bit, which is why it is set again
    // below.
    g->copyFields(*tmpl);
    g->gpath_word = tmpl->gpath_word;
    g->list_next = tmpl->list_next;
    g->setZoned(false);
    g->ext_bits |= kGPathBit;
  }
  return g;
}

gpath_typ* new_gpath_in_list(const gpath_typ* tmpl, gpath_typ** owner_list) {
  gpath_typ* g = new_gpath(tmpl);
  if (owner_list) {
    g->list_next = *owner_list;
    *owner_list = g;
  }
  return g;
}

// Does not unlink the record, so the caller must first take it off its owner's list and chain.
void delete_gpath(gpath_typ* g) {
  g->setShapeKind(DELETED_SHAPE);
  free_gpath(g);
}

// -- chains ----------------------------------------------------------------------------------

void mark_chain_deleted(shape_typ* head) {
  // Only marks: nothing is freed or unlinked, so the chain can still be walked.
  for (shape_typ* s = head; s; s = s->next) s->setShapeKind(DELETED_SHAPE);
}

// -- end extensions ---------------------------------------------------------------------------

int32_t extension_length(int index) {
  if (index == 0) return -1;
  if (index == 1) return -2;
  return extension_table().value(index - 1);
}

// Indexes 0 and 1 are taken by the two derived lengths, so position 1 becomes index 2. Position
// 8190 gives 8191, the last that fits; 8191 would give 8192, which the setters would mask to 0.
int register_extension(int32_t length) {
  int position = extension_table().add(length);
  // A full table, and the one position whose index would not fit the 13-bit
  // field, give the half-width extension the limit message promises.
  if (position == 0 || position + 1 > kMaxExtensionIndex) return 0;
  return position + 1;
}

int extension_table_count() { return extension_table().count(); }

int32_t shape_typ::startExtension() const { return extension_length(leadExt()); }
int32_t shape_typ::endExtension() const { return extension_length(trailExt()); }

// Unlike startExtension and endExtension, which answer -1 and -2 for the derived lengths, this
// gives real lengths. They follow a later change of diameter for indexes 0 and 1 but not for
// stored lengths.
void shape_typ::extensionLengths(int32_t& lead, int32_t& trail) const {
  lead = effective_extension(this, leadExt());
  trail = effective_extension(this, trailExt());
}
