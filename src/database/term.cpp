/*
 * Builds, copies, resets and destroys terminals, and keeps their optional attributes in compact
 * tagged storage. An attribute goes through tagSet and tagGet: the first one sits in the
 * terminal's own word, and a second one of another tag moves both into a heap block. Some classes
 * keep chosen attributes in fields of their own, yet still record in attr_state which of several
 * rival attributes holds a shared field. The factory picks the class from the node kind and the
 * data preparation mode and takes memory from one pool, to which deleteSelf returns it. The later
 * parts look vias up by name, compare names and serve virtual pins on a chain.
 */
#include "database/term.h"

#include "database/term_create.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <typeinfo>

#include "database/component.h"
#include "database/design.h"
#include "database/keepout_windows.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pad_outlines.h"
#include "database/properties.h"
#include "database/virtual_pin_regions.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/push_state.h"
#include "database/routing/tile_defaults.h"
#include "database/routing/wire_end_index.h"
#include "runtime/hash_table.h"
#include "runtime/pool.h"
#include "runtime/preprocessor.h"
#include "runtime/strings.h"
#include "database/undo_hooks.h"
#include "database/guide.h"

// The block of all optional attributes (state 2): fourteen words, the six
// half-words 28-33, and words 17 and 18.
struct term_attr_block {
  // The zero initialisers matter: an attribute that was never set reads as 0 or null from the
  // block without a separate "is set" mark. The half-words answer to places 28 to 33 as half[0] to
  // half[5], and the tail to places 17 and 18 as tail[0] and tail[1].
  uintptr_t word[14] = {};
  uint16_t half[6] = {};
  uintptr_t tail[2] = {};
};

namespace {

typed_pool& term_pool() {
  // The order of the sizes is the size class: make_in_pool and deleteSelf pass sizeClass() as the
  // index into this list, so a class added or moved here needs its sizeClass() to agree.
  static const uint32_t sizes[5] = {sizeof(image_pin_term_typ), sizeof(pin_term_typ), sizeof(xyz_term_typ),
                                    sizeof(metal_term_typ), sizeof(general_term_typ)};
  // Made on first use and not deleted here, so terminals destroyed late in the program's exit
  // still find their pool.
  static typed_pool* pool = new typed_pool(sizes, 5, 42, "term_typ", true, nullptr, false);
  return *pool;
}

// Where each tag lives in the block: a word index below 14, a half-word
// 28-33, or word 17 or 18.
constexpr int kTagPlace[31] = {
    -1,  // no tag 0
    11, 10, 6, 5, 7, 2,  // 1 fanout number .. 6 near
    1, 1, 1, 1,          // 7-10 owner
    3, 3,                // 11-12 real or alias
    4, 4,                // 13-14 partners
    28,                  // 15 rotation
    13, 0, 9,            // 16 pair data, 17 properties, 18 radius
    12, 12, 12, 12,      // 19-22
    32, 30, 31, 33, 29,  // 23-27 shove 4, 2, 3, 5, 1
    17, 18, 8,           // 28 antenna, 29 pin optimisation, 30 ports
};

// The test is on the place, not on the tag. Tag 15 lives at place 28 and is a half-word, while tag
// 28 lives at place 17 and is a full word.
bool is_half(int tag) { return kTagPlace[tag] >= 28 && kTagPlace[tag] <= 33; }

// The shared place of a tag and its occupant code, or -1.
int group_of(int tag) {
  // Tags of one group share one place, so at most one of them can have a value at a time. The
  // group names the occupant record in attr_state that tells which one it is.
  if (tag >= 7 && tag <= 10) return SHARED_OWNER;
  if (tag == 11 || tag == 12) return SHARED_REAL;
  if (tag == 13 || tag == 14) return SHARED_PARTNER;
  if (tag >= 19 && tag <= 22) return SHARED_GR;
  return -1;
}
int code_of(int tag) {
  // Codes count from 1 within each group, leaving 0 for a free place: tag 7 gives 1, tag 12 gives
  // 2 and tag 22 gives 4. A tag outside the groups also gives 0, so callers test group_of first.
  switch (group_of(tag)) {
    case SHARED_OWNER: return tag - 6;
    case SHARED_REAL: return tag - 10;
    case SHARED_PARTNER: return tag - 12;
    case SHARED_GR: return tag - 18;
    default: return 0;
  }
}

uintptr_t* word_place(term_attr_block* b, int tag) {
  // Valid for full-word tags alone. Tag 17 maps to word[0], tag 28 has place 17 and maps to
  // tail[0]; a half-word tag would index past the tail, which is why callers ask is_half first.
  int w = kTagPlace[tag];
  return w < 14 ? &b->word[w] : &b->tail[w - 17];
}
uint16_t* half_place(term_attr_block* b, int tag) { return &b->half[kTagPlace[tag] - 28]; }

uintptr_t ptr_bits(const void* p) { return reinterpret_cast<uintptr_t>(p); }
// Going through uint32_t keeps a negative number from being sign-extended: -1 is stored as
// 0xFFFFFFFF, which still counts as non-zero, and bits_int turns it back into -1.
uintptr_t int_bits(int32_t v) { return static_cast<uint32_t>(v); }
int32_t bits_int(uintptr_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
template <typename T>
T bits_ptr(uintptr_t v) {
  return reinterpret_cast<T>(v);
}
// These overloads let one macro body serve fields declared as pointers and fields declared as
// integers; the compiler picks by the field's type.
uintptr_t field_bits(const void* p) { return reinterpret_cast<uintptr_t>(p); }
uintptr_t field_bits(uintptr_t v) { return v; }
void assign_field(void*& field, uintptr_t v) { field = reinterpret_cast<void*>(v); }
void assign_field(uintptr_t& field, uintptr_t v) { field = v; }

constexpr uint32_t kStateField = 0x7Eu;      // bits 1-7: state and tag
constexpr uint32_t kSharedField = 0xFFF00u;  // bits 8-19: occupants of the shared places

}  // namespace

bool data_preparation_mode() { return dataprep_flag; }
long long live_terminal_count() { return term_pool().live_count(); }

// Turns degrees into hundredths of a degree in the range 0 to 35999, which fits the 16-bit result.
// 90 gives 9000, 450.25 gives 9025 and -45.5 gives 31450.
uint16_t rotation_to_hundredths(double d) {
  // A NaN or an infinity has no defined conversion to an integer, so these and absurdly large
  // angles become 0 before any arithmetic.
  if (!std::isfinite(d) || std::fabs(d) > 1.0e12) return 0;
  // The nudge away from zero stops truncation from dropping a value that lies a hair under a
  // hundredth: 89.9999999 becomes 90.0000009 and gives 9000 rather than 8999.
  double dp = d >= 0 ? d + 0.000001 : d - 0.000001;
  double w = std::trunc(dp);
  double h = std::trunc(dp * -100.0);
  // Whole degrees and the hundredths are taken apart so that fmod works on a whole number. For
  // -45.5, w is -45 and h is 4550, so the fraction is (4500 - 4550) * 0.01 = -0.5 and c is -45.5;
  // the next line lifts it to 314.5.
  double c = (-100.0 * w - h) * 0.01 + std::fmod(w, 360.0);
  if (c < 0) c += 360.0;
  long long r = static_cast<long long>(c * 100.0);
  // Adding 360 to a tiny negative c can round to exactly 360, which has to read as 0.
  if (r >= 36000) r -= 36000;
  return static_cast<uint16_t>(r);
}

// ---------------------------------------------------------------------------
// The base

term_typ::term_typ() = default;

// Drops the outlines and keepout windows recorded for this address and frees the attribute block.
// Shapes, links and port cells are not released here, and the name tables are handled by
// deleteSelf, so a live terminal should go through that method.
term_typ::~term_typ() {
  forget_term_outlines(this);
  forget_keepout_windows(this);
  freeBlock();
}

// Ends a terminal's life. The outside records are told first, while the object is whole, because
// the steps below still read component(), image() and pname. An image pin leaves the name table
// only if the table's entry for its name is this very record, so a namesake stays findable. Bit 0
// of flags asks for the memory to go back to the pool; without it the object is destroyed but its
// memory is kept.
void term_typ::deleteSelf(int flags) {
  undo_object_freed(this);
  if (push_deletion_recording) push_deletions().note(this);
  if (net_wire_end_index) net_wire_end_index->term_freed(this);
  forget_region(this);
  // A pin leaves the table that finds it by name: a record made later at
  // the same address must not be found under its owner's name.
  if (component()) forget_component_pin(this);
  else if (image() && find_image_pin(image(), pname) == this) forget_image_pin(this);
  // Read before the destructor runs, since the object may not be asked for anything afterwards. A
  // negative class marks memory that does not belong to the pool.
  const int cls = sizeClass();
  this->~term_typ();
  if ((flags & 1) && cls >= 0) term_pool().free(this, static_cast<uint32_t>(cls));
}

void term_typ::freeBlock() {
  // The state decides what the storage means: in state 2 attr_ptr is a block this terminal owns,
  // in state 1 the word is a plain value and must not be deleted. So the delete has to come before
  // the state is changed.
  if (attrState() == 2) delete static_cast<term_attr_block*>(attr_ptr);
  if (attrState() == 2) attr_state &= ~kSharedField;
  if (attrState() != 0) {
    attr_ptr = nullptr;
    attr_state &= ~kStateField;
  }
}

int term_typ::setNode(int kind) {
  // Three bits hold the kind, so larger numbers wrap: setNode(9) stores and returns 1.
  const uint32_t k = static_cast<uint32_t>(kind) & 7u;
  kind_word = (kind_word & ~term_kind::kNodeMask) | (k << term_kind::kNodeShift);
  return static_cast<int>(k);
}

// The answer for classes that store no tile data. It is one default record and not the terminal's
// own, so copyAttributesFrom compares against it before copying.
void* term_typ::tileData() const { return space_tile_default_record(); }

void term_typ::setNet(net_typ* net) {
  // Taken before pnet is overwritten. It is true just when the terminal leaves an existing net for
  // another one or for none; a first assignment or the same net again does not make the links
  // stale.
  const bool moved = pnet && net != pnet;
  // Must run while pnet still names the old net. copyBase and reset keep the same order.
  owner_net_changing(this);
  pnet = net;
  if (moved) setLinksStale(true, true);
}

void term_typ::init(int32_t nx, int32_t ny, int low, int high, double degrees) {
  x = nx;
  y = ny;
  // The layers are narrowed to a byte each, so values outside 0 to 255 do not survive.
  zlo = static_cast<uint8_t>(low);
  zhi = static_cast<uint8_t>(high);
  setRotation(degrees);
}

void term_typ::detachShapes() {
  forget_term_outlines(this);
  // The windows are cut from the shapes that go.
  forget_keepout_windows(this);
  // Through the owners' one release, so that no conflict marker is left
  // naming a pad that a re-placed component built again.
  release_owned_shape(this, false);
}

// -- tagged storage ---------------------------------------------------------------

int term_typ::ensure(bool set, int tag) {
  // Decides where an attribute will live and returns the resulting state: 0 nothing stored, 1 one
  // value in attr_word, 2 a block. On a new terminal, setting tag 15 gives state 1; setting tag 17
  // next allocates a block, moves the rotation to half[0] and returns 2. Clearing attributes does
  // not shrink a block back to state 1.
  const int st = attrState();
  if (st == 2) return 2;
  if (set) {
    if (st == 0) {
      // The tag sits above the two state bits: tag 15 adds (1 << 1) | (15 << 3), which is 122.
      attr_state = (attr_state & ~kStateField) | (1u << 1) | (static_cast<uint32_t>(tag) << 3);
      // tagAddress may hand out this word's address before a value is written, so it has to start
      // as 0.
      attr_word = 0;
      return 1;
    }
    if (attrTag() == tag) return 1;
    auto* b = new term_attr_block();
    // The single value is carried to its place in the block before attr_ptr is set. Skipping this
    // would lose the first attribute as soon as a second one arrives.
    const int old = attrTag();
    if (old >= 1 && old <= 30) {
      if (is_half(old)) *half_place(b, old) = static_cast<uint16_t>(attr_word & 0xFFFFu);
      else *word_place(b, old) = attr_word;
    }
    attr_ptr = b;
    // The old tag number stays in its bits; it has no meaning in state 2, where tagGet, tagSet and
    // tagAddress look at the state before the tag.
    attr_state = (attr_state & ~(3u << 1)) | (2u << 1);
    return 2;
  }
  // Letting go: a single attribute of this tag goes; nothing else changes.
  if (st == 1 && attrTag() == tag) {
    attr_state &= ~kStateField;
    attr_word = 0;
    return 0;
  }
  // In state 1 with another tag there is nothing to clear, and tagSet then leaves the word alone
  // because the tags differ.
  return st;
}

// Claims or gives up a shared place and tells the caller whether it may write the value. A
// non-zero value takes the place from whoever held it, without freeing the earlier value.
bool term_typ::sharedWrite(int group, int code, uintptr_t value) {
  if (value) {
    setShared(group, code);
    return true;
  }
  // Clearing is refused when a rival holds the place. On a pin whose owner field holds a device,
  // setComponent(nullptr) returns false here and the device stays; without the test it would be
  // wiped.
  if (shared(group) != 0 && shared(group) != code) return false;  // another attribute holds the place
  setShared(group, 0);
  return true;
}

uintptr_t term_typ::tagGet(int tag) const {
  const int g = group_of(tag);
  // The occupant is checked before the storage, since rivals use the same word. With an alias name
  // set, asking for the real terminal must give 0 and not the name's address taken as a terminal.
  if (g >= 0 && shared(g) != code_of(tag)) return 0;
  const int st = attrState();
  if (st == 2) {
    auto* b = static_cast<term_attr_block*>(attr_ptr);
    return is_half(tag) ? *half_place(b, tag) : *word_place(b, tag);
  }
  if (st == 1 && attrTag() == tag) return is_half(tag) ? (attr_word & 0xFFFFu) : attr_word;
  return 0;
}

void term_typ::tagSet(int tag, uintptr_t value) {
  // Cut to 16 bits before the zero test, so that the decision to store or clear rests on the value
  // that will really be kept.
  if (is_half(tag)) value &= 0xFFFFu;
  const int g = group_of(tag);
  if (g >= 0 && !sharedWrite(g, code_of(tag), value)) return;
  // A zero value passes false, so clearing an attribute never allocates storage.
  const int st = ensure(value != 0, tag);
  if (st == 2) {
    auto* b = static_cast<term_attr_block*>(attr_ptr);
    // When one member of a group replaces another, for instance an alias name over a real
    // terminal, ensure has just moved the old pointer into word 3, and this write covers it.
    if (is_half(tag)) *half_place(b, tag) = static_cast<uint16_t>(value);
    else *word_place(b, tag) = value;
  } else if (st == 1 && attrTag() == tag) {
    attr_word = value;
  }
}

// Gives direct access to an attribute's storage, or null when create is false and nothing is
// there. The address is short-lived: one that points at attr_word stops being the attribute's
// place once another tag forces a block. In state 2 an address comes back even for an attribute
// that was never set, and reads as 0. The occupant code is not touched, so this is not a way to
// write a shared tag.
void* term_typ::tagAddress(int tag, bool create) {
  const int st = create ? ensure(true, tag) : attrState();
  if (st == 2) {
    auto* b = static_cast<term_attr_block*>(attr_ptr);
    return is_half(tag) ? static_cast<void*>(half_place(b, tag)) : static_cast<void*>(word_place(b, tag));
  }
  if (st == 1 && attrTag() == tag) return &attr_word;  // a half-word is its low half
  return nullptr;
}

// -- copying and resetting ----------------------------------------------------------

void term_typ::copyBase(const term_typ& o) {
  // Copies pointers, not what they point to: shapes, name, pads and next_in_list are the other
  // terminal's. The links copied here are dropped again by finish_copy, which each copyFrom calls
  // last.
  shape = o.shape;
  owner_net_changing(this);
  pnet = o.pnet;
  next_in_list = o.next_in_list;
  pname = o.pname;
  pterm = o.pterm;
  plinks = o.plinks;
  p_pads = o.p_pads;
  pair_partner = o.pair_partner;
  x = o.x;
  y = o.y;
  reach_radius = o.reach_radius;
  place_word = o.place_word;
  route_word = o.route_word;
  other_word = o.other_word;
  subnet = o.subnet;
  kind_word = o.kind_word;
  flags2 = o.flags2;
  flag_byte = o.flag_byte;
  gen_stamp = o.gen_stamp;
  plc_info = o.plc_info;
  ttype = o.ttype;
  zlo = o.zlo;
  zhi = o.zhi;
  contact = o.contact;
  plane_position = o.plane_position;
  other_bytes[0] = o.other_bytes[0];
  other_bytes[1] = o.other_bytes[1];
  pin_type = o.pin_type;
  layer_flags = o.layer_flags;
  testpoint_type = o.testpoint_type;
  // The tagged storage: the same state, and a block of its own.
  attr_state = o.attr_state;
  // Two terminals with one block would both delete it. The old attr_ptr is overwritten without
  // being freed, so callers run reset first.
  if (o.attrState() == 2) attr_ptr = new term_attr_block(*static_cast<const term_attr_block*>(o.attr_ptr));
  else attr_word = o.attr_word;
}

// A copy never shares the other terminal's link storage: its list is empty
// and stale, counted on its net.
static void finish_copy(term_typ* t) {
  t->plinks = nullptr;
  t->kind_word &= ~term_kind::kLinkCountMask;
  t->flags2 &= ~term_flags2::kStorageMask;
  // Comes last, when pnet is already the copied net, so the stale mark is counted on the right
  // one.
  t->setLinksStale(true, true);
}

void term_typ::copyAttributesFrom(const term_typ& o) {
  // The shove accessors are not const, hence the cast; the source is only read through them.
  auto& src = const_cast<term_typ&>(o);
  // Empty values are skipped throughout, so the target gets no storage for them. Within a shared
  // group the source's getters answer for the current holder alone, so the rivals do not push one
  // another out of the target.
  if (auto* v = o.component()) setComponent(v);
  if (auto* v = o.imagePin()) setImagePin(v);
  if (auto* v = o.image()) setImage(v);
  if (auto* v = o.device()) setDevice(v);
  if (auto* v = o.real()) setReal(v);
  if (auto* v = o.aliasName()) setAliasName(v);
  if (auto* v = o.shortPartner()) setShortPartner(v);
  if (auto* v = o.devicePartner()) setDevicePartner(v);
  if (auto* v = o.properties()) setProperties(v);
  if (auto* v = o.keyedList()) setKeyedList(v);
  if (auto* v = o.wasIs()) setWasIs(v);
  // The port cells are made anew through addPortItem, so the copy has its own chain; the items in
  // them are the same ones.
  for (link_typ* l = o.portList(); l; l = l->next) addPortItem(l->item);
  if (auto v = o.fanoutLength()) setFanoutLength(v);
  if (auto v = o.fanoutNumber()) setFanoutNumber(v);
  if (auto v = o.virtualRadius()) setVirtualRadius(v);
  if (auto* v = o.grPartner()) setGrPartner(v);
  if (auto v = o.pairOrient()) setPairOrient(v);
  if (auto v = o.markValue()) setMarkValue(v);
  if (auto v = o.pairIndex()) setPairIndex(v);
  if (auto v = o.arrayCount1()) setArrayCount1(v);
  if (auto v = o.arrayCount2()) setArrayCount2(v);
  if (double r = o.rotation(); r != 0.0) setRotation(r);
  // The default record must not be stored: in general_term_typ tile data shares the owner place,
  // so setting it would push out the component copied a few lines above.
  if (void* v = o.tileData(); v && v != space_tile_default_record()) setTileData(v);
  if (void* v = o.near())
    if (void** p = nearSlot(true)) *p = v;
  if (link_typ* v = o.attachedTerms())
    if (link_typ** p = attachedTermsSlot(true)) *p = v;
  if (void* v = o.pairData())
    if (void** p = pairDataSlot(true)) *p = v;
  // Source readers and target slots are paired by index, so both arrays need the same order.
  int16_t* (term_typ::*refs[5])() = {&term_typ::shove1Ref, &term_typ::shove2Ref, &term_typ::shove3Ref,
                                      &term_typ::shove4Ref, &term_typ::shove5Ref};
  int16_t* (term_typ::*slots[5])(bool) = {&term_typ::shove1Slot, &term_typ::shove2Slot, &term_typ::shove3Slot,
                                           &term_typ::shove4Slot, &term_typ::shove5Slot};
  // A slot is created just for a non-zero shove, since making one can turn single-value storage
  // into a block.
  for (int i = 0; i < 5; ++i)
    if (int16_t* v = (src.*refs[i])(); v && *v)
      if (int16_t* p = (this->*slots[i])(true)) *p = *v;
  if (void* v = o.antenna())
    if (void** p = antennaSlot(true)) *p = v;
  if (void* v = o.pinOpt())
    if (void** p = pinOptSlot(true)) *p = v;
}

// The copy between classes: the base fields, then every attribute through
// the accessors, so that what the other class keeps in a field of its own
// lands where this class keeps it.
void term_typ::copyFrom(const term_typ* other) {
  if (!other || other == this) return;
  reset();
  copyBase(*other);
  // copyBase has just given this terminal a block laid out by the other class's rules. It is
  // thrown away, because the values are about to be stored again through this class's own setters.
  if (attrState() == 2) delete static_cast<term_attr_block*>(attr_ptr);
  attr_ptr = nullptr;
  // Keeps bit 0 and drops state, tag and occupants. A leftover occupant code would claim that a
  // field of this class holds a value it was never given.
  attr_state &= 1u;
  copyAttributesFrom(*other);
  finish_copy(this);
}

void term_typ::reset() {
  // Has to come before attr_ptr and attr_state are zeroed below, or the block would be lost.
  // Nothing else is freed: shapes, links and lists are merely forgotten, so whoever owns them must
  // have dealt with them already.
  freeBlock();
  shape = nullptr;
  owner_net_changing(this);
  pnet = nullptr;
  next_in_list = nullptr;
  pname = nullptr;
  pterm = nullptr;
  plinks = nullptr;
  p_pads = nullptr;
  pair_partner = nullptr;
  attr_ptr = nullptr;
  x = y = 0;
  // The empty value is -1 here, unlike the zeros around it.
  reach_radius = -1;
  place_word = route_word = other_word = 0;
  subnet = 0;
  kind_word = 0;
  flags2 = 0;
  attr_state = 0;
  flag_byte = 0;
  gen_stamp = 0;
  plc_info = ttype = 0;
  zlo = zhi = contact = plane_position = 0;
  other_bytes[0] = other_bytes[1] = 0;
  pin_type = 0;
  testpoint_type = 0;
}


// -- the classes -----------------------------------------------------------------------

#define KV_TAGGED_PTR(Class, Type, Setter, Getter, Tag)                  \
  Type Class::Setter(Type v) {                                           \
    tagSet(Tag, ptr_bits(v));                                            \
    return v;                                                            \
  }                                                                      \
  Type Class::Getter() const { return bits_ptr<Type>(tagGet(Tag)); }
// Integer form of the tagged accessors. A stored 0 and an attribute that was never set read the
// same.
#define KV_TAGGED_INT(Class, Setter, Getter, Tag)                        \
  int32_t Class::Setter(int32_t v) {                                     \
    tagSet(Tag, int_bits(v));                                            \
    return v;                                                            \
  }                                                                      \
  int32_t Class::Getter() const { return bits_int(tagGet(Tag)); }
// For attributes changed in place: the getter reads the value, while the slot returns its address
// and makes room for it when create is true.
#define KV_TAGGED_SLOT(Class, Type, Getter, Slot, Tag)                   \
  Type Class::Getter() const { return bits_ptr<Type>(tagGet(Tag)); }     \
  Type* Class::Slot(bool create) { return static_cast<Type*>(tagAddress(Tag, create)); }
// The value lives in a named field, but attr_state records which attribute it belongs to. The
// setter writes the field only if sharedWrite agrees, and returns v either way, so the return
// value does not prove that anything was stored. The getter checks the holder before it reads the
// field as its own type.
#define KV_SHARED_PTR(Class, Type, Setter, Getter, Field, Group, Code)   \
  Type Class::Setter(Type v) {                                           \
    if (sharedWrite(Group, Code, ptr_bits(v))) assign_field(Field, ptr_bits(v)); \
    return v;                                                            \
  }                                                                      \
  Type Class::Getter() const { return sharedHolds(Group, Code) ? bits_ptr<Type>(field_bits(Field)) : nullptr; }
#define KV_SHARED_INT(Class, Setter, Getter, Field, Group, Code)         \
  int32_t Class::Setter(int32_t v) {                                     \
    if (sharedWrite(Group, Code, int_bits(v))) assign_field(Field, int_bits(v)); \
    return v;                                                            \
  }                                                                      \
  int32_t Class::Getter() const { return sharedHolds(Group, Code) ? bits_int(field_bits(Field)) : 0; }
// The list functions take the head by address and may change it, so the head is read out, passed
// on and stored again. If the last property goes, a null head clears the attribute.
#define KV_TAGGED_PROPERTIES(Class)                                                    \
  user_property_typ* Class::setProperties(user_property_typ* list) {                   \
    tagSet(17, ptr_bits(list));                                                        \
    return list;                                                                       \
  }                                                                                    \
  user_property_typ* Class::properties() const { return bits_ptr<user_property_typ*>(tagGet(17)); } \
  int Class::setProperty(const char* n, const prop_value& v, int type) {               \
    user_property_typ* head = properties();                                            \
    int r = property_list_set(&head, n, v, type);                                      \
    tagSet(17, ptr_bits(head));                                                        \
    return r;                                                                          \
  }                                                                                    \
  int Class::removeProperty(const char* n) {                                           \
    user_property_typ* head = properties();                                            \
    int r = property_list_remove(&head, n);                                            \
    tagSet(17, ptr_bits(head));                                                        \
    return r;                                                                          \
  }
// A rotation of 0 is stored as a clear, and 360 also comes out as 0, so unrotated terminals need
// no storage for it. Reading gives normalised degrees: -45.5 comes back as 314.5.
#define KV_TAGGED_ROTATION(Class)                                                      \
  void Class::setRotation(double d) { tagSet(15, d == 0.0 ? 0 : rotation_to_hundredths(d)); } \
  double Class::rotation() const { return static_cast<double>(tagGet(15)) * 0.01; }

// Constructors for a node kind: the defaults, the kind, links current.
image_pin_term_typ::image_pin_term_typ(int kind) {
  setNode(kind);
  setLinksStale(false, false);
}
pin_term_typ::pin_term_typ(int kind) {
  setNode(kind);
  setLinksStale(false, false);
  // The bit is set at birth depending on whether design changes are being recorded at that moment;
  // it is not worked out again here later.
  if (!design_change_recording) extra_word |= 1u;
}
xyz_term_typ::xyz_term_typ(int kind) {
  setNode(kind);
  setLinksStale(false, false);
  flags2 |= term_flags2::kForKind;
}
metal_term_typ::metal_term_typ(int kind) {
  setNode(kind);
  setLinksStale(false, false);
  flags2 |= term_flags2::kForKind;
}
general_term_typ::general_term_typ(int kind) {
  setNode(kind);
  setLinksStale(false, false);
}

// -- image_pin_term_typ
KV_TAGGED_PROPERTIES(image_pin_term_typ)
KV_TAGGED_ROTATION(image_pin_term_typ)
KV_TAGGED_SLOT(image_pin_term_typ, void*, antenna, antennaSlot, 28)
KV_TAGGED_SLOT(image_pin_term_typ, void*, pinOpt, pinOptSlot, 29)
void image_pin_term_typ::reset() {
  term_typ::reset();
  pimage = nullptr;
}
void image_pin_term_typ::copyFrom(const term_typ* other) {
  if (!other || other == this) return;
  // The test is for the exact class. copyBase carries over the state, tag and occupant codes as
  // they stand, which is right only if both terminals keep each attribute in the same place; any
  // other pair goes through the accessors in term_typ::copyFrom. The other classes' copyFrom
  // methods follow the same pattern.
  if (typeid(*other) != typeid(image_pin_term_typ)) return term_typ::copyFrom(other);
  const auto& o = static_cast<const image_pin_term_typ&>(*other);
  reset();
  copyBase(o);
  pimage = o.pimage;
  finish_copy(this);
}

// -- pin_term_typ
KV_SHARED_PTR(pin_term_typ, place_typ*, setComponent, component, owner, SHARED_OWNER, 1)
KV_SHARED_PTR(pin_term_typ, void*, setDevice, device, owner, SHARED_OWNER, 3)
KV_TAGGED_PTR(pin_term_typ, term_typ*, setReal, real, 11)
KV_TAGGED_PTR(pin_term_typ, const char*, setAliasName, aliasName, 12)
KV_TAGGED_PTR(pin_term_typ, term_typ*, setShortPartner, shortPartner, 13)
KV_TAGGED_PTR(pin_term_typ, void*, setDevicePartner, devicePartner, 14)
KV_TAGGED_PROPERTIES(pin_term_typ)
KV_TAGGED_PTR(pin_term_typ, void*, setKeyedList, keyedList, 3)
KV_TAGGED_PTR(pin_term_typ, void*, setWasIs, wasIs, 5)
KV_TAGGED_INT(pin_term_typ, setFanoutLength, fanoutLength, 2)
KV_TAGGED_INT(pin_term_typ, setFanoutNumber, fanoutNumber, 1)
KV_TAGGED_PTR(pin_term_typ, term_typ*, setGrPartner, grPartner, 19)
KV_TAGGED_INT(pin_term_typ, setPairOrient, pairOrient, 20)
KV_TAGGED_INT(pin_term_typ, setMarkValue, markValue, 21)
KV_TAGGED_INT(pin_term_typ, setPairIndex, pairIndex, 22)
KV_TAGGED_ROTATION(pin_term_typ)
KV_TAGGED_SLOT(pin_term_typ, link_typ*, attachedTerms, attachedTermsSlot, 4)
KV_TAGGED_SLOT(pin_term_typ, void*, pairData, pairDataSlot, 16)
KV_TAGGED_SLOT(pin_term_typ, void*, antenna, antennaSlot, 28)
KV_TAGGED_SLOT(pin_term_typ, void*, pinOpt, pinOptSlot, 29)
void pin_term_typ::reset() {
  term_typ::reset();
  owner = nullptr;
  image_pin = nullptr;
  pnear = nullptr;
  count1 = count2 = 0;
  for (int16_t& s : shove) s = 0;
  extra_word = 0;
}
void pin_term_typ::copyFrom(const term_typ* other) {
  if (!other || other == this) return;
  if (typeid(*other) != typeid(pin_term_typ)) return term_typ::copyFrom(other);
  const auto& o = static_cast<const pin_term_typ&>(*other);
  reset();
  copyBase(o);
  // The pointer alone does not say whether it is a component or a device. That code came over in
  // attr_state with copyBase, so the two have to be copied together.
  owner = o.owner;
  image_pin = o.image_pin;
  pnear = o.pnear;
  count1 = o.count1;
  count2 = o.count2;
  for (int i = 0; i < 5; ++i) shove[i] = o.shove[i];
  extra_word = o.extra_word;
  finish_copy(this);
}

// -- xyz_term_typ
KV_TAGGED_PTR(xyz_term_typ, place_typ*, setComponent, component, 7)
KV_TAGGED_PTR(xyz_term_typ, image_typ*, setImage, image, 8)
KV_TAGGED_PTR(xyz_term_typ, void*, setDevice, device, 9)
term_typ* xyz_term_typ::setReal(term_typ* t) {
  tagSet(11, ptr_bits(t));
  // The flag needs both sides: the target is marked as a real pin and this terminal's ttype has
  // kReal. So ttype must be set before setReal is called; copyFrom meets this because copyBase
  // runs before the attributes.
  if (t && (t->flags2 & term_flags2::kRealPin) && (ttype & term_type::kReal)) flags2 |= term_flags2::kRealPin;
  return t;
}
term_typ* xyz_term_typ::real() const { return bits_ptr<term_typ*>(tagGet(11)); }
KV_TAGGED_PTR(xyz_term_typ, const char*, setAliasName, aliasName, 12)
KV_TAGGED_INT(xyz_term_typ, setVirtualRadius, virtualRadius, 18)
KV_TAGGED_PTR(xyz_term_typ, term_typ*, setGrPartner, grPartner, 19)
KV_TAGGED_INT(xyz_term_typ, setPairOrient, pairOrient, 20)
KV_TAGGED_INT(xyz_term_typ, setMarkValue, markValue, 21)
KV_TAGGED_INT(xyz_term_typ, setPairIndex, pairIndex, 22)
KV_TAGGED_ROTATION(xyz_term_typ)
KV_TAGGED_PTR(xyz_term_typ, void*, setTileData, tileData, 10)
KV_TAGGED_SLOT(xyz_term_typ, void*, near, nearSlot, 6)
KV_TAGGED_SLOT(xyz_term_typ, void*, pairData, pairDataSlot, 16)
void xyz_term_typ::reset() {
  term_typ::reset();
  for (int16_t& s : shove) s = 0;
  chain_position = 0;
  // -1 is also what virtual_pin_stub_limit returns for a terminal of another class.
  stub_limit = -1;
  group_link = nullptr;
}
void xyz_term_typ::copyFrom(const term_typ* other) {
  if (!other || other == this) return;
  if (typeid(*other) != typeid(xyz_term_typ)) return term_typ::copyFrom(other);
  const auto& o = static_cast<const xyz_term_typ&>(*other);
  reset();
  copyBase(o);
  for (int i = 0; i < 5; ++i) shove[i] = o.shove[i];
  chain_position = o.chain_position;
  stub_limit = o.stub_limit;
  group_link = o.group_link;
  finish_copy(this);
}

// -- metal_term_typ
KV_SHARED_PTR(metal_term_typ, place_typ*, setComponent, component, owner, SHARED_OWNER, 1)
KV_SHARED_PTR(metal_term_typ, image_typ*, setImage, image, owner, SHARED_OWNER, 2)
KV_SHARED_PTR(metal_term_typ, void*, setDevice, device, owner, SHARED_OWNER, 3)
KV_SHARED_PTR(metal_term_typ, term_typ*, setReal, real, real_or_alias, SHARED_REAL, 1)
const char* metal_term_typ::setAliasName(const char* n) {
  // Written out instead of using the macro because the const text has to go into an untyped field.
  // The pointer is kept, not a copy of the text, so the name must outlive its use here.
  if (sharedWrite(SHARED_REAL, 2, ptr_bits(n))) real_or_alias = const_cast<char*>(n);
  return n;
}
const char* metal_term_typ::aliasName() const {
  return sharedHolds(SHARED_REAL, 2) ? static_cast<const char*>(real_or_alias) : nullptr;
}
KV_TAGGED_PROPERTIES(metal_term_typ)
KV_TAGGED_PTR(metal_term_typ, void*, setKeyedList, keyedList, 3)
KV_SHARED_PTR(metal_term_typ, term_typ*, setGrPartner, grPartner, gr_value, SHARED_GR, 1)
KV_SHARED_INT(metal_term_typ, setPairOrient, pairOrient, gr_value, SHARED_GR, 2)
KV_SHARED_INT(metal_term_typ, setMarkValue, markValue, gr_value, SHARED_GR, 3)
KV_SHARED_INT(metal_term_typ, setPairIndex, pairIndex, gr_value, SHARED_GR, 4)
KV_TAGGED_SLOT(metal_term_typ, void*, pairData, pairDataSlot, 16)
KV_TAGGED_SLOT(metal_term_typ, void*, antenna, antennaSlot, 28)
KV_TAGGED_SLOT(metal_term_typ, void*, pinOpt, pinOptSlot, 29)
int16_t* metal_term_typ::shove1Ref() { return static_cast<int16_t*>(tagAddress(27, false)); }
// The Ref forms never make storage and may return null; the Slot forms make it when asked. The
// tags are not in shove order, but their places are: tags 27, 24, 25, 23 and 26 lead to places 29,
// 30, 31, 32 and 33.
int16_t* metal_term_typ::shove1Slot(bool c) { return static_cast<int16_t*>(tagAddress(27, c)); }
int16_t* metal_term_typ::shove2Ref() { return static_cast<int16_t*>(tagAddress(24, false)); }
int16_t* metal_term_typ::shove2Slot(bool c) { return static_cast<int16_t*>(tagAddress(24, c)); }
int16_t* metal_term_typ::shove3Ref() { return static_cast<int16_t*>(tagAddress(25, false)); }
int16_t* metal_term_typ::shove3Slot(bool c) { return static_cast<int16_t*>(tagAddress(25, c)); }
int16_t* metal_term_typ::shove4Ref() { return static_cast<int16_t*>(tagAddress(23, false)); }
int16_t* metal_term_typ::shove4Slot(bool c) { return static_cast<int16_t*>(tagAddress(23, c)); }
int16_t* metal_term_typ::shove5Ref() { return static_cast<int16_t*>(tagAddress(26, false)); }
int16_t* metal_term_typ::shove5Slot(bool c) { return static_cast<int16_t*>(tagAddress(26, c)); }
link_typ* metal_term_typ::portList() const { return bits_ptr<link_typ*>(tagGet(30)); }
// Appends an item at the end unless it is already listed, and returns the head. A null item
// empties the list and frees its cells.
link_typ* metal_term_typ::addPortItem(void* item) {
  link_typ* head = portList();
  if (!item) {
    free_links(head);
    tagSet(30, 0);
    return nullptr;
  }
  // Walking by the address of the link makes the empty list no special case: there tail points at
  // head itself, and the new cell becomes the head. That is why the head is stored again
  // afterwards.
  link_typ** tail = &head;
  for (; *tail; tail = &(*tail)->next)
    if ((*tail)->item == item) return head;
  *tail = new_link_to(item);
  tagSet(30, ptr_bits(head));
  return head;
}
link_typ* metal_term_typ::removePortItem(void* item) {
  link_typ* head = portList();
  // Holding the address of the link lets the first cell be unhooked like any other. At most one
  // cell goes, which is enough because addPortItem refuses duplicates.
  for (link_typ** l = &head; *l; l = &(*l)->next) {
    if ((*l)->item != item) continue;
    link_typ* cell = *l;
    *l = cell->next;
    free_link(cell);
    break;
  }
  // The head changes when the first cell was removed, and is null when it was the last, which
  // clears the attribute.
  tagSet(30, ptr_bits(head));
  return head;
}
bool metal_term_typ::portListHas(void* item) const {
  for (link_typ* l = portList(); l; l = l->next)
    if (l->item == item) return true;
  return false;
}
void metal_term_typ::reset() {
  term_typ::reset();
  owner = pnear = real_or_alias = nullptr;
  gr_value = 0;
}
void metal_term_typ::copyFrom(const term_typ* other) {
  if (!other || other == this) return;
  if (typeid(*other) != typeid(metal_term_typ)) return term_typ::copyFrom(other);
  const auto& o = static_cast<const metal_term_typ&>(*other);
  reset();
  copyBase(o);
  owner = o.owner;
  pnear = o.pnear;
  real_or_alias = o.real_or_alias;
  gr_value = o.gr_value;
  finish_copy(this);
}

// -- general_term_typ
KV_SHARED_PTR(general_term_typ, place_typ*, setComponent, component, owner, SHARED_OWNER, 1)
KV_SHARED_PTR(general_term_typ, image_typ*, setImage, image, owner, SHARED_OWNER, 2)
KV_SHARED_PTR(general_term_typ, void*, setDevice, device, owner, SHARED_OWNER, 3)
KV_SHARED_PTR(general_term_typ, void*, setTileData, tileData, owner, SHARED_OWNER, 4)
KV_SHARED_PTR(general_term_typ, term_typ*, setReal, real, real_or_alias, SHARED_REAL, 1)
const char* general_term_typ::setAliasName(const char* n) {
  if (sharedWrite(SHARED_REAL, 2, ptr_bits(n))) real_or_alias = const_cast<char*>(n);
  return n;
}
const char* general_term_typ::aliasName() const {
  return sharedHolds(SHARED_REAL, 2) ? static_cast<const char*>(real_or_alias) : nullptr;
}
KV_SHARED_PTR(general_term_typ, term_typ*, setShortPartner, shortPartner, partner, SHARED_PARTNER, 1)
KV_SHARED_PTR(general_term_typ, void*, setDevicePartner, devicePartner, partner, SHARED_PARTNER, 2)
KV_SHARED_PTR(general_term_typ, term_typ*, setGrPartner, grPartner, gr_value, SHARED_GR, 1)
KV_SHARED_INT(general_term_typ, setPairOrient, pairOrient, gr_value, SHARED_GR, 2)
KV_SHARED_INT(general_term_typ, setMarkValue, markValue, gr_value, SHARED_GR, 3)
KV_SHARED_INT(general_term_typ, setPairIndex, pairIndex, gr_value, SHARED_GR, 4)
int general_term_typ::setProperty(const char* n, const prop_value& v, int type) {
  // The list head is a field here, so the list function updates it directly and no tagged value
  // has to be written back.
  return property_list_set(&props, n, v, type);
}
int general_term_typ::removeProperty(const char* n) { return property_list_remove(&props, n); }
// Same rules as in metal_term_typ: null empties the list, duplicates are ignored and new items go
// last. The head is the ports field itself, so changes through tail need no second store.
link_typ* general_term_typ::addPortItem(void* item) {
  if (!item) {
    free_links(ports);
    ports = nullptr;
    return nullptr;
  }
  link_typ** tail = &ports;
  for (; *tail; tail = &(*tail)->next)
    if ((*tail)->item == item) return ports;
  *tail = new_link_to(item);
  return ports;
}
link_typ* general_term_typ::removePortItem(void* item) {
  for (link_typ** l = &ports; *l; l = &(*l)->next) {
    if ((*l)->item != item) continue;
    link_typ* cell = *l;
    *l = cell->next;
    free_link(cell);
    break;
  }
  return ports;
}
bool general_term_typ::portListHas(void* item) const {
  for (link_typ* l = ports; l; l = l->next)
    if (l->item == item) return true;
  return false;
}
// The angle has a field of its own, so storing it never touches the tagged storage.
void general_term_typ::setRotation(double d) { rotation_hundredths = rotation_to_hundredths(d); }
void general_term_typ::reset() {
  term_typ::reset();
  props = nullptr;
  owner = nullptr;
  image_pin = nullptr;
  pnear = real_or_alias = partner = nullptr;
  attached = ports = nullptr;
  keyed = was_is = nullptr;
  fanout_length = fanout_number = virtual_radius = 0;
  gr_value = 0;
  pair_data = nullptr;
  count1 = count2 = 0;
  rotation_hundredths = 0;
  for (int16_t& s : shove) s = 0;
  antenna_record = pin_opt = nullptr;
}
void general_term_typ::copyFrom(const term_typ* other) {
  if (!other || other == this) return;
  if (typeid(*other) != typeid(general_term_typ)) return term_typ::copyFrom(other);
  const auto& o = static_cast<const general_term_typ&>(*other);
  reset();
  copyBase(o);
  props = o.props;
  owner = o.owner;
  image_pin = o.image_pin;
  pnear = o.pnear;
  real_or_alias = o.real_or_alias;
  partner = o.partner;
  attached = o.attached;
  keyed = o.keyed;
  was_is = o.was_is;
  ports = o.ports;
  fanout_length = o.fanout_length;
  fanout_number = o.fanout_number;
  virtual_radius = o.virtual_radius;
  gr_value = o.gr_value;
  pair_data = o.pair_data;
  count1 = o.count1;
  count2 = o.count2;
  rotation_hundredths = o.rotation_hundredths;
  for (int i = 0; i < 5; ++i) shove[i] = o.shove[i];
  antenna_record = o.antenna_record;
  pin_opt = o.pin_opt;
  finish_copy(this);
}

// ---------------------------------------------------------------------------
// The factory

namespace {
template <typename T>
T* make_in_pool(int kind) {
  // A temporary is built just to ask its size class, which must match the one deleteSelf asks for
  // later. If the pool returns null, the null is passed on to the caller.
  void* raw = term_pool().alloc(static_cast<uint32_t>(T().sizeClass()));
  return raw ? new (raw) T(kind) : nullptr;
}
}  // namespace

// In data preparation mode METAL, PIN and SMD become general_term_typ; otherwise each gets its
// compact class. XYZ, VIA and AREA get the same class in both modes, and kinds not listed become
// general_term_typ. Image pins have a maker of their own because the kind alone cannot tell them
// from component pins.
term_typ* make_terminal(int kind) {
  const bool dp = data_preparation_mode();
  switch (kind) {
    case METAL: return dp ? static_cast<term_typ*>(make_in_pool<general_term_typ>(kind)) : make_in_pool<metal_term_typ>(kind);
    case PIN:
    case SMD: return dp ? static_cast<term_typ*>(make_in_pool<general_term_typ>(kind)) : make_in_pool<pin_term_typ>(kind);
    case XYZ:
    case VIA: return make_in_pool<xyz_term_typ>(kind);
    case AREA: return make_in_pool<metal_term_typ>(kind);
    default: return make_in_pool<general_term_typ>(kind);
  }
}

term_typ* make_image_pin_terminal(int kind) { return make_in_pool<image_pin_term_typ>(kind); }

term_typ* clone_terminal(const term_typ* t) {
  // A null source is not an error: it gives a blank general terminal of kind 0.
  if (!t) return make_in_pool<general_term_typ>(0);
  term_typ* copy;
  const int kind = t->node();
  // make_terminal would turn an image pin into a pin_term_typ, so the two are told apart here. In
  // data preparation mode both become general terminals, and make_terminal already does that.
  if ((kind == PIN || kind == SMD) && !data_preparation_mode())
    copy = t->isImagePin() ? static_cast<term_typ*>(make_in_pool<image_pin_term_typ>(kind))
                           : static_cast<term_typ*>(make_in_pool<pin_term_typ>(kind));
  else
    copy = make_terminal(kind);
  // The class may differ from the source's, for example when a general PIN terminal made in data
  // preparation mode is cloned after the mode was left. copyFrom then moves the attributes one by
  // one.
  if (copy) copy->copyFrom(t);
  return copy;
}

term_typ* new_terminal(int kind, int32_t x, int32_t y, int low, int high, double rotation) {
  term_typ* t = make_terminal(kind);
  if (!t) return nullptr;
  t->init(x, y, low, high, rotation);
  // A via starts with the current padstack if there is one; otherwise p_pads keeps its default.
  if (kind == VIA && current_padstack()) t->p_pads = current_padstack();
  return t;
}

// ---------------------------------------------------------------------------
// The via table

namespace {
uint32_t via_object_hash(const void* record, const hash_table* t) {
  // Must give the same number as via_key_hash for the same name, with the same seed and case rule,
  // or find_via would search the wrong bucket. Since the hash comes from pname, a via should leave
  // the table before its name changes.
  return hash_string(static_cast<const term_typ*>(record)->pname, 0, t->bucket_count(), t->effective_case_sensitive());
}
uint32_t via_key_hash(const void* key, const hash_table* t) {
  return hash_string(static_cast<const char*>(key), 0, t->bucket_count(), t->effective_case_sensitive());
}
bool via_object_equal(const void* a, const void* b, bool cs) {
  return strings_equal(static_cast<const term_typ*>(a)->pname, static_cast<const term_typ*>(b)->pname, cs);
}
bool via_key_equal(const void* key, const void* record, bool cs) {
  return strings_equal(static_cast<const char*>(key), static_cast<const term_typ*>(record)->pname, cs);
}
hash_table& via_table() {
  static hash_table* table = new hash_table("via", 127, true, via_object_hash, via_key_hash, via_object_equal, via_key_equal);
  return *table;
}
}  // namespace

void via_table_add(term_typ* via) {
  // A via without a name is silently left out, as it could not be looked up.
  if (via && via->pname) via_table().insert(via);
}
term_typ* find_via(const char* name) { return name ? static_cast<term_typ*>(via_table().find(name)) : nullptr; }
void via_table_remove(term_typ* via) {
  if (via) via_table().remove_object(via);
}

// ---------------------------------------------------------------------------
// Plain operations

void term_unfix_shapes(term_typ* t) {
  for (shape_typ* s = t->shape; s; s = s->next) s->setFixed(false);
}
// Like its counterpart above, this needs a non-null terminal; one without shapes is left as it is.
void term_fix_shapes(term_typ* t) {
  for (shape_typ* s = t->shape; s; s = s->next) s->setFixed(true);
}

// The plane byte of a shape is its check-mark byte's high nibble.
void update_term_plane_bits(term_typ* t) {
  // The old count is cleared first, since the final OR could not lower it.
  t->flags2 &= ~term_flags2::kPlaneMask;
  uint32_t count = 0;
  // Adds up the shapes' plane nibbles and stops at 15, the largest value four bits hold. Check
  // marks 0x90 and 0x80 add 9 and 8, and the 17 is stored as 15.
  for (shape_typ* s = t->shape; s && count < 15; s = s->next) {
    count += (s->check_marks >> 4) & 15u;
    if (count > 15) count = 15;
  }
  // The valid flag is set even for a count of 0, so "no planes" can be told from "not counted
  // yet".
  t->flags2 |= (count << term_flags2::kPlaneShift) | term_flags2::kPlaneCountValid;
}

// Writes "U1-3" for pin 3 of component U1, or just "3" when there is no component or its name is
// empty. A usable buffer ends up terminated in each case: empty without a terminal or name, and
// cut short if the text does not fit.
char* term_full_name(const term_typ* t, char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  buffer[0] = 0;
  if (!t || !t->pname) return buffer;
  const place_typ* c = t->component();
  if (c && c->name() && c->name()[0]) std::snprintf(buffer, static_cast<size_t>(size), "%s-%s", c->name(), t->pname);
  else std::snprintf(buffer, static_cast<size_t>(size), "%s", t->pname);
  return buffer;
}

void term_shove_clear(term_typ* t) {
  int16_t* (term_typ::*refs[5])() = {&term_typ::shove1Ref, &term_typ::shove2Ref, &term_typ::shove3Ref,
                                      &term_typ::shove4Ref, &term_typ::shove5Ref};
  // The Ref accessors create nothing, so a shove that has no storage gives null and is passed
  // over, being 0 already.
  for (auto r : refs)
    if (int16_t* p = (t->*r)()) *p = 0;
}

bool term_off_point_skipped(const term_typ* t) {
  // Outside IC mode the answer is true before t is looked at. In IC mode virtual members and
  // METAL, PIN and SMD terminals give false, and the remaining kinds, such as VIA, give true.
  if (!is_ic_mode()) return true;
  if (t->isVirtualMember()) return false;
  const int k = t->node();
  return !(k == METAL || k == PIN || k == SMD);
}

// ---------------------------------------------------------------------------
// Names under the design's case rule

int order_names(const char* a, const char* b) {
  // Null counts as the empty name, so null and "" are equal and sort first. The helpers below rely
  // on this: they pass null for a missing terminal, and two unnamed terminals compare as equal.
  if (!a) a = "";
  if (!b) b = "";
  // The case rule is read at each call. A list sorted with this order is no longer reliably sorted
  // if the rule changes.
  if (!names_case_sensitive) return strings_compare_nocase(a, b);
  return byte_compare(a, b);
}
bool compare_names(const char* a, const char* b) { return order_names(a, b) == 0; }
bool name_is_term_name(const char* name, const term_typ* t) { return compare_names(name, t ? t->pname : nullptr); }
int compare_term_with_name(const term_typ* t, const char* name) { return order_names(t ? t->pname : nullptr, name); }
bool compare_term_name(const term_typ* t, const char* name) { return compare_names(t ? t->pname : nullptr, name); }
int compare_terms_by_name(const term_typ* a, const term_typ* b) {
  return order_names(a ? a->pname : nullptr, b ? b->pname : nullptr);
}
bool term_name_compare(const term_typ* t, const term_typ* record) {
  return compare_names(t ? t->pname : nullptr, record ? record->pname : nullptr);
}

// -- a virtual pin on a rebuilt chain

namespace {
xyz_term_typ* chain_member_record(const term_typ* t) {
  // The cast gives null for a null terminal and for other classes, so the setters below do nothing
  // for them and the getters return their defaults. The const is removed so that one helper can
  // serve both.
  return const_cast<xyz_term_typ*>(dynamic_cast<const xyz_term_typ*>(t));
}
}  // namespace

void set_virtual_pin_order(term_typ* t, int32_t position) {
  if (xyz_term_typ* x = chain_member_record(t)) x->chain_position = position;
}
int32_t virtual_pin_order(const term_typ* t) {
  const xyz_term_typ* x = chain_member_record(t);
  return x ? x->chain_position : 0;
}
void set_virtual_pin_stub_limit(term_typ* t, int32_t limit) {
  if (xyz_term_typ* x = chain_member_record(t)) x->stub_limit = limit;
}
int32_t virtual_pin_stub_limit(const term_typ* t) {
  const xyz_term_typ* x = chain_member_record(t);
  return x ? x->stub_limit : -1;
}
void set_virtual_pin_group_link(term_typ* t, guide_typ* guide) {
  if (xyz_term_typ* x = chain_member_record(t)) x->group_link = guide;
}
// The stored pointer may outlive its guide, so guide_exists is asked before the guide is read;
// swapping the two tests would read freed memory. The owner test then rejects a guide that belongs
// to another net than the terminal's present one, as can happen when the terminal changed nets or
// the address was used again.
guide_typ* virtual_pin_group_link(const term_typ* t) {
  const xyz_term_typ* x = chain_member_record(t);
  // A breakup or a forgotten from-to may have freed the guide since.
  if (!x || !x->group_link || !guide_exists(x->group_link) || x->group_link->owner != t->pnet) return nullptr;
  return x->group_link;
}
