// The terminal record family: every point at which wiring starts or ends
// (component and image pins, vias, pseudo and virtual pins, metal terminals,
// keepout areas).  One base with the fields every terminal has and five
// classes that differ in size and in which optional attributes they keep; a
// class that cannot keep an attribute answers its getter with zero and
// ignores its setter, so that callers never test the class.  The node kind
// decides behaviour, the class only storage.
#pragma once

#include <cstdint>

#include "database/object_base.h"

struct guide_typ;
struct image_typ;
struct link_typ;
struct net_typ;
struct padstack_typ;
struct place_typ;
struct shape_typ;
struct user_property_typ;
struct wire_typ;

enum node_kind_code : uint8_t { METAL = 1, PIN = 2, XYZ = 3, VIA = 4, SMD = 5, AREA = 6 };

// Bits of the kind word.
namespace term_kind {
constexpr uint32_t kLinkCountShift = 4;
constexpr uint32_t kLinkCountMask = 15u << kLinkCountShift;
constexpr uint32_t kNodeShift = 8;
constexpr uint32_t kNodeMask = 7u << kNodeShift;
constexpr uint32_t kVisitVirtual = 1u << 11;
constexpr uint32_t kVisitGroup = 1u << 12;
constexpr uint32_t kStateBits = 7u << 13;  // cleared by a plain delete of a fixed via
constexpr uint32_t kPickHidden = 1u << 14;  // skipped by point picks
constexpr uint32_t kBeingDeleted = 1u << 15;
constexpr uint32_t kWeakEnd = 1u << 16;
constexpr uint32_t kStrongEnd = 1u << 17;
constexpr uint32_t kSelectable = 1u << 18;
constexpr uint32_t kCountedVia = 1u << 19;  // length totals: this via's length is counted
constexpr uint32_t kVisitClique = 1u << 23;
constexpr uint32_t kVirtualMember = 1u << 24;
constexpr uint32_t kVirtualPlaced = 1u << 25;
constexpr uint32_t kViaArray = 1u << 28;
constexpr uint32_t kReachesPin = 1u << 31;
}  // namespace term_kind

// Bits of the second flag word.
namespace term_flags2 {
constexpr uint32_t kDirty = 1u << 0;
// None of the terminal's shapes may carry wiring (each is left out of the
// zones, or it has none): no pin's escape stands on it.  Set by
// mark_unusable_terminals; it stands until the routing view is rebuilt.
constexpr uint32_t kUnusable = 1u << 1;
constexpr uint32_t kForKind = 1u << 2;
// A pin of a net of the design's network section.
constexpr uint32_t kDesignPin = 1u << 3;
// An IO-port terminal whose place is locked ("(place_type lock)").
constexpr uint32_t kPortLocked = 1u << 4;
// A conductor on a polysilicon layer that is a transistor gate ("(mosfet)"
// in its image).
constexpr uint32_t kMosfet = 1u << 5;
// A pin of an image edge ("(type edge)").
constexpr uint32_t kEdgePort = 1u << 8;
constexpr uint32_t kPort = 1u << 9;
constexpr uint32_t kOverlapped = 1u << 10;  // the overlapped flag of interactive editing
// The pads were stretched for a pair's fat wire: later attempts of the
// pair may stretch them again without being asked.
constexpr uint32_t kPadsExtended = 1u << 11;
// The terminal asks to be cleaned after an interactive edit.
constexpr uint32_t kCleanupRequest = 1u << 13;
// Chosen by the repair of its net's virtual-pin tree; cleared for the net's
// terminals each time its virtual pins are placed.
constexpr uint32_t kReoptimised = 1u << 12;
constexpr uint32_t kTestpoint = 1u << 14;
constexpr uint32_t kWelltie = 1u << 15;
constexpr uint32_t kDiode = 1u << 16;
constexpr uint32_t kWasStale = 1u << 17;
constexpr uint32_t kStale = 1u << 18;
constexpr uint32_t kStorageShift = 19;
constexpr uint32_t kStorageMask = 3u << kStorageShift;
constexpr uint32_t kPlaneCountValid = 1u << 21;
constexpr uint32_t kPlaneShift = 22;
constexpr uint32_t kPlaneMask = 15u << kPlaneShift;
// A METAL terminal made for the copper of a wire (not a pin of the net).
constexpr uint32_t kWireTerm = 1u << 26;
constexpr uint32_t kLengthMember = 1u << 27;  // length totals: a member of the measured wiring
// A via may be placed on the terminal (set by the rules' via permissions).
constexpr uint32_t kViaPermitted = 1u << 28;
constexpr uint32_t kGuided = 1u << 29;
// A via the router seeded away from a connection's ends to lengthen it.
constexpr uint32_t kFarVia = 1u << 30;
constexpr uint32_t kRealPin = 1u << 31;
}  // namespace term_flags2

// Bits of the contact byte (`contact`) kept with a terminal's test-point
// mark.
namespace term_contact {
// The test point is probed from the back of the board.
constexpr uint8_t kTestpointBack = 1u << 4;
}  // namespace term_contact

// Bits of `testpoint_type`.
namespace term_testpoint_type {
constexpr uint8_t kRoute = 1u << 0;
constexpr uint8_t kProtect = 1u << 1;
// The file gave the point a type.
constexpr uint8_t kTyped = 1u << 2;
}  // namespace term_testpoint_type

// Bits of the type bits (`ttype`).
namespace term_type {
constexpr uint16_t kReal = 1u << 0;
constexpr uint16_t kSoft = 1u << 2;
constexpr uint16_t kProtect = 1u << 4;
constexpr uint16_t kRoute = 1u << 5;
constexpr uint16_t kFix = 1u << 6;
constexpr uint16_t kSecondChain = 1u << 11;
constexpr uint16_t kPlantVia = 1u << 12;
constexpr uint16_t kConductor = 1u << 15;
}  // namespace term_type

// Bits of the flag byte.
namespace term_flag_byte {
constexpr uint8_t kFixed = 1u << 0;
constexpr uint8_t kCachedState = 1u << 1;  // cleared when its shapes' check marks are written
constexpr uint8_t kHighlighted = 1u << 4;
constexpr uint8_t kSelected = 1u << 5;
constexpr uint8_t kSingleLayer = 1u << 7;
}  // namespace term_flag_byte

// Bits of `layer_flags`.
namespace term_layer_flags {
// The terminal is reached only on the first and the last layer.
constexpr uint8_t kOuterLayers = 4;
// A power terminal a wire may tee onto.
constexpr uint8_t kTeePoint = 0x40;
}  // namespace term_layer_flags

// Pin roles of `pin_type`.
namespace term_pin_type {
constexpr uint8_t kSource = 1, kLoad = 2, kTerminator = 4, kExpose = 8, kNoExpose = 16, kUnconnected = 32;
}

// The part of a unit by which a pin's exact place, its offset turned with
// its part, lies beyond the whole units it is given.
struct outline_rest {
  double x = 0.0, y = 0.0;
};

// A property value while it is handed around.
struct prop_value {
  int int_value = 0;
  double real_value = 0.0;
  const char* text = nullptr;
};

// The block of all optional attributes of a tagged terminal (state 2).
struct term_attr_block;

struct term_typ : public wire_base {
 public:
  shape_typ* shape = nullptr;  // first shape of the terminal's own chain
  net_typ* pnet = nullptr;
  term_typ* next_in_list = nullptr;  // via templates, via-grid chains, pin chains
  const char* pname = nullptr;       // interned
  term_typ* pterm = nullptr;         // next terminal of the net's chain
  link_typ* plinks = nullptr;        // the wire links
  padstack_typ* p_pads = nullptr;
  term_typ* pair_partner = nullptr;
  // Tagged attribute storage: no attribute, the single one, or a block.
  union {
    void* attr_ptr = nullptr;
    uintptr_t attr_word;
    int16_t attr_half;
  };
  int32_t x = 0, y = 0;
  int32_t reach_radius = -1;
  int32_t place_word = 0, route_word = 0;  // kept by placement and routing
  int32_t other_word = 0;                  // kept by other subsystems
  int32_t penalty_count = 0;               // trouble of its connections, summed by the pass ordering
  int32_t subnet = 0;                      // subnet, island or clique number
  uint32_t kind_word = 0;
  uint32_t flags2 = 0;
  // bit 0 kept by others; 1-2 the storage state; 3-7 the tag of the single
  // attribute; 8-17 which attribute of a shared place holds it.
  uint32_t attr_state = 0;
  uint32_t flag_byte : 8 = 0;
  uint32_t gen_stamp : 24 = 0;
  uint16_t plc_info = 0;
  uint16_t ttype = 0;
  uint8_t zlo = 0, zhi = 0;
  uint8_t contact = 0;
  uint8_t plane_position = 0;
  uint8_t other_bytes[2] = {0, 0};  // kept by other subsystems (grouping exclusion)
  uint8_t pin_type = 0;
  // The layer-flag byte kept with the layer range (term_layer_flags).
  uint8_t layer_flags = 0;
  // The type a file gave the terminal's test point (term_testpoint_type):
  // apart from the terminal's own protection word, which a copper area
  // takes from its own record.
  uint8_t testpoint_type = 0;

  term_typ();
  term_typ(const term_typ&) = delete;
  term_typ& operator=(const term_typ&) = delete;
  virtual ~term_typ();

  // -- the common object operations (0-7) ------------------------------------------
  term_typ* nextInList() const override { return next_in_list; }
  const char* name() const override { return pname; }
  net_typ* net() const override { return pnet; }
  bool fixed() const override { return (flag_byte & term_flag_byte::kFixed) != 0; }
  bool isSoft() const override { return (ttype & term_type::kSoft) != 0; }
  bool isSelected() const override { return (flag_byte & term_flag_byte::kSelected) != 0; }
  void setNet(net_typ* net) override;
  void destroy() override { deleteSelf(1); }

  // -- attributes (8-84) -------------------------------------------------------------
  virtual bool isImagePin() const { return false; }
  virtual bool isComponentPin() const { return false; }
  virtual place_typ* setComponent(place_typ* c) { return c; }
  virtual place_typ* component() const { return nullptr; }
  virtual term_typ* setImagePin(term_typ* t) { return t; }
  virtual term_typ* imagePin() const { return nullptr; }
  virtual image_typ* setImage(image_typ* i) { return i; }
  virtual image_typ* image() const { return nullptr; }
  virtual void* setDevice(void* d) { return d; }
  virtual void* device() const { return nullptr; }
  virtual term_typ* setReal(term_typ* t) { return t; }
  virtual term_typ* real() const { return nullptr; }
  virtual const char* setAliasName(const char* n) { return n; }
  virtual const char* aliasName() const { return nullptr; }
  virtual term_typ* setShortPartner(term_typ* t) { return t; }
  virtual term_typ* shortPartner() const { return nullptr; }
  virtual void* setDevicePartner(void* p) { return p; }
  virtual void* devicePartner() const { return nullptr; }
  virtual user_property_typ* setProperties(user_property_typ* list) { return list; }
  virtual int setProperty(const char* name, const prop_value& value, int type) { return 0; }
  virtual int removeProperty(const char* name) { return 1; }
  virtual user_property_typ* properties() const { return nullptr; }
  virtual void* setKeyedList(void* head) { return head; }
  virtual void* keyedList() const { return nullptr; }
  virtual void* setWasIs(void* record) { return record; }
  virtual void* wasIs() const { return nullptr; }
  virtual link_typ* addPortItem(void* item) { return nullptr; }
  virtual link_typ* portList() const { return nullptr; }
  virtual link_typ* removePortItem(void* item) { return nullptr; }
  virtual bool portListHas(void* item) const { return false; }
  virtual int32_t setFanoutLength(int32_t v) { return v; }
  virtual int32_t fanoutLength() const { return 0; }
  virtual int32_t setFanoutNumber(int32_t v) { return v; }
  virtual int32_t fanoutNumber() const { return 0; }
  virtual int32_t setVirtualRadius(int32_t v) { return v; }
  virtual int32_t virtualRadius() const { return 0; }
  virtual term_typ* setGrPartner(term_typ* t) { return t; }
  virtual term_typ* grPartner() const { return nullptr; }
  virtual int32_t setPairOrient(int32_t v) { return v; }
  virtual int32_t pairOrient() const { return 0; }
  virtual int32_t setMarkValue(int32_t v) { return v; }
  virtual int32_t markValue() const { return 0; }
  virtual int32_t setPairIndex(int32_t v) { return v; }
  virtual int32_t pairIndex() const { return 0; }
  virtual int16_t setArrayCount1(int16_t v) { return v; }
  virtual int16_t arrayCount1() const { return 0; }
  virtual int16_t setArrayCount2(int16_t v) { return v; }
  virtual int16_t arrayCount2() const { return 0; }
  virtual void setRotation(double degrees) {}
  virtual double rotation() const { return 0.0; }
  int setNode(int kind);
  virtual void* setTileData(void* record) { return record; }
  virtual void* tileData() const;
  void resetAs(int kind) {
    reset();
    setNode(kind);
  }
  virtual void copyFrom(const term_typ* other);
  virtual void reset();
  // The deleting destructor: destructs, and gives the record back to its
  // size class when bit 0 of flags is set.
  virtual void deleteSelf(int flags);
  virtual void* near() const { return nullptr; }
  virtual void** nearSlot(bool create) { return nullptr; }
  virtual link_typ* attachedTerms() const { return nullptr; }
  virtual link_typ** attachedTermsSlot(bool create) { return nullptr; }
  virtual void* pairData() const { return nullptr; }
  virtual void** pairDataSlot(bool create) { return nullptr; }
  virtual int16_t* shove1Ref() { return nullptr; }
  virtual int16_t* shove1Slot(bool create) { return nullptr; }
  virtual int16_t* shove2Ref() { return nullptr; }
  virtual int16_t* shove2Slot(bool create) { return nullptr; }
  virtual int16_t* shove3Ref() { return nullptr; }
  virtual int16_t* shove3Slot(bool create) { return nullptr; }
  virtual int16_t* shove4Ref() { return nullptr; }
  virtual int16_t* shove4Slot(bool create) { return nullptr; }
  virtual int16_t* shove5Ref() { return nullptr; }
  virtual int16_t* shove5Slot(bool create) { return nullptr; }
  virtual void* antenna() const { return nullptr; }
  virtual void** antennaSlot(bool create) { return nullptr; }
  virtual void* pinOpt() const { return nullptr; }
  virtual void** pinOptSlot(bool create) { return nullptr; }

  // -- plain operations ----------------------------------------------------------------
  int node() const { return static_cast<int>((kind_word & term_kind::kNodeMask) >> term_kind::kNodeShift); }
  bool isPinOrSmd() const { return node() == PIN || node() == SMD; }
  bool isMetalPinOrSmd() const { return node() == METAL || isPinOrSmd(); }
  bool isVia() const { return node() == VIA; }
  // Copper a wire of the wiring gave as an area (a polygon or rectangle
  // wire), or an IO port drawn so: no pad of a component.
  bool isWiringPolygon() const {
    return node() == METAL && (flags2 & (term_flags2::kWireTerm | term_flags2::kPort)) != 0 && !component();
  }
  bool isVirtualMember() const { return (kind_word & term_kind::kVirtualMember) != 0; }
  bool unusable() const { return (flags2 & term_flags2::kUnusable) != 0; }
  void setUnusable(bool on) { flags2 = on ? (flags2 | term_flags2::kUnusable) : (flags2 & ~term_flags2::kUnusable); }
  void init(int32_t x, int32_t y, int low, int high, double rotation);
  int linkCount() const { return static_cast<int>((kind_word & term_kind::kLinkCountMask) >> term_kind::kLinkCountShift); }
  int32_t radius() const { return reach_radius; }
  void setRadius(int32_t r) { reach_radius = r; }
  void setDirty(bool on) { flags2 = on ? (flags2 | term_flags2::kDirty) : (flags2 & ~term_flags2::kDirty); }
  void setFixedFlag(bool on) { setFlagBit(term_flag_byte::kFixed, on); }
  void setSelectedFlag(bool on) { setFlagBit(term_flag_byte::kSelected, on); }
  void setFlagBit(uint8_t bit, bool on) { flag_byte = on ? (flag_byte | bit) : (flag_byte & ~bit); }
  bool cachedState() const { return (flag_byte & term_flag_byte::kCachedState) != 0; }
  void setCachedState(bool on) { setFlagBit(term_flag_byte::kCachedState, on); }
  void detachShapes();
  // The size class of the record in the "term_typ" pool.
  virtual int sizeClass() const { return -1; }
  // The storage state of the tagged attributes (0, 1 or 2).
  int attrState() const { return static_cast<int>((attr_state >> 1) & 3u); }
  int attrTag() const { return static_cast<int>((attr_state >> 3) & 31u); }

  // -- wire links --------------------------------------------------------------------
  link_typ* wireLinks() const { return plinks; }
  int linkStorage() const { return static_cast<int>((flags2 & term_flags2::kStorageMask) >> term_flags2::kStorageShift); }
  bool linksStale() const { return (flags2 & (term_flags2::kStale | term_flags2::kWasStale)) != 0; }
  bool setLinksStale(bool stale, bool count_on_net);
  link_typ* addLink(wire_typ* wire);
  void removeLink(wire_typ* wire);
  void removeLinkCell(link_typ* cell);
  void clearLinks(bool count_on_net);
  void addGuideLink(guide_typ* guide);
  link_typ* rebuildLinks();

  // -- shapes from padstacks ------------------------------------------------------------
  // `rest`: how far the pin's exact place lies beyond (x, y), the part of a
  // unit that turning its offset in the part dropped; the exact outlines of
  // its turned pads are placed from there.
  int buildShapes(int32_t x, int32_t y, double rotation, padstack_typ* padstack, bool flip, int mirror,
                  shape_typ* explicit_shapes, bool clear_flag14, outline_rest rest = {});
  void bbox(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) const;

 protected:
  // Tagged storage: the state after making room (set) or letting go (not set).
  int ensure(bool set, int tag);
  uintptr_t tagGet(int tag) const;
  void tagSet(int tag, uintptr_t value);
  void* tagAddress(int tag, bool create);
  void freeBlock();
  // Copies every base field of the other terminal (the block is not shared).
  void copyBase(const term_typ& other);
  // Moves each attribute the other terminal holds through the accessors.
  void copyAttributesFrom(const term_typ& other);
  // The occupant code of a shared place: 0 empty.
  int shared(int group) const { return static_cast<int>((attr_state >> (8 + 3 * group)) & 7u); }
  void setShared(int group, int code) {
    attr_state = (attr_state & ~(7u << (8 + 3 * group))) | ((static_cast<uint32_t>(code) & 7u) << (8 + 3 * group));
  }
  // Writes a value into a place shared by several attributes: a non-zero
  // value takes the place; zero clears it only when it holds this attribute.
  bool sharedWrite(int group, int code, uintptr_t value);
  bool sharedHolds(int group, int code) const { return shared(group) == code; }
  };

// The shared places: owner (component, image, device, tile record), real
// object or alias, short or device partner, and the group of tags 19-22.
enum term_shared_group { SHARED_OWNER = 0, SHARED_REAL = 1, SHARED_PARTNER = 2, SHARED_GR = 3 };

struct image_pin_term_typ : public term_typ {
 public:
  image_typ* pimage = nullptr;

  image_pin_term_typ() { setLinksStale(false, false); }
  explicit image_pin_term_typ(int kind);
  int sizeClass() const override { return 0; }
  bool isImagePin() const override { return true; }
  net_typ* net() const override { return nullptr; }
  void setNet(net_typ*) override {}
  image_typ* setImage(image_typ* i) override { return pimage = i; }
  image_typ* image() const override { return pimage; }
  user_property_typ* setProperties(user_property_typ* list) override;
  int setProperty(const char* name, const prop_value& value, int type) override;
  int removeProperty(const char* name) override;
  user_property_typ* properties() const override;
  void setRotation(double degrees) override;
  double rotation() const override;
  void* antenna() const override;
  void** antennaSlot(bool create) override;
  void* pinOpt() const override;
  void** pinOptSlot(bool create) override;
  void copyFrom(const term_typ* other) override;
  void reset() override;
};

struct pin_term_typ : public term_typ {
 public:
  void* owner = nullptr;  // the component, or the device
  term_typ* image_pin = nullptr;
  void* pnear = nullptr;
  int16_t count2 = 0, count1 = 0;
  int16_t shove[5] = {0, 0, 0, 0, 0};
  uint32_t extra_word = 0;  // bit 0: made while design changes were not recorded

  pin_term_typ() { setLinksStale(false, false); }
  explicit pin_term_typ(int kind);
  int sizeClass() const override { return 1; }
  bool isComponentPin() const override { return true; }
  place_typ* setComponent(place_typ* c) override;
  place_typ* component() const override;
  term_typ* setImagePin(term_typ* t) override { return image_pin = t; }
  term_typ* imagePin() const override { return image_pin; }
  void* setDevice(void* d) override;
  void* device() const override;
  term_typ* setReal(term_typ* t) override;
  term_typ* real() const override;
  const char* setAliasName(const char* n) override;
  const char* aliasName() const override;
  term_typ* setShortPartner(term_typ* t) override;
  term_typ* shortPartner() const override;
  void* setDevicePartner(void* p) override;
  void* devicePartner() const override;
  user_property_typ* setProperties(user_property_typ* list) override;
  int setProperty(const char* name, const prop_value& value, int type) override;
  int removeProperty(const char* name) override;
  user_property_typ* properties() const override;
  void* setKeyedList(void* head) override;
  void* keyedList() const override;
  void* setWasIs(void* record) override;
  void* wasIs() const override;
  int32_t setFanoutLength(int32_t v) override;
  int32_t fanoutLength() const override;
  int32_t setFanoutNumber(int32_t v) override;
  int32_t fanoutNumber() const override;
  term_typ* setGrPartner(term_typ* t) override;
  term_typ* grPartner() const override;
  int32_t setPairOrient(int32_t v) override;
  int32_t pairOrient() const override;
  int32_t setMarkValue(int32_t v) override;
  int32_t markValue() const override;
  int32_t setPairIndex(int32_t v) override;
  int32_t pairIndex() const override;
  int16_t setArrayCount1(int16_t v) override { return count1 = v; }
  int16_t arrayCount1() const override { return count1; }
  int16_t setArrayCount2(int16_t v) override { return count2 = v; }
  int16_t arrayCount2() const override { return count2; }
  void setRotation(double degrees) override;
  double rotation() const override;
  void* near() const override { return pnear; }
  void** nearSlot(bool) override { return &pnear; }
  link_typ* attachedTerms() const override;
  link_typ** attachedTermsSlot(bool create) override;
  void* pairData() const override;
  void** pairDataSlot(bool create) override;
  int16_t* shove1Ref() override { return &shove[0]; }
  int16_t* shove1Slot(bool) override { return &shove[0]; }
  int16_t* shove2Ref() override { return &shove[1]; }
  int16_t* shove2Slot(bool) override { return &shove[1]; }
  int16_t* shove3Ref() override { return &shove[2]; }
  int16_t* shove3Slot(bool) override { return &shove[2]; }
  int16_t* shove4Ref() override { return &shove[3]; }
  int16_t* shove4Slot(bool) override { return &shove[3]; }
  int16_t* shove5Ref() override { return &shove[4]; }
  int16_t* shove5Slot(bool) override { return &shove[4]; }
  void* antenna() const override;
  void** antennaSlot(bool create) override;
  void* pinOpt() const override;
  void** pinOptSlot(bool create) override;
  void copyFrom(const term_typ* other) override;
  void reset() override;
};

struct xyz_term_typ : public term_typ {
 public:
  int16_t shove[5] = {0, 0, 0, 0, 0};
  // Kept for a virtual pin whose tree was rebuilt into a chain (see
  // set_virtual_pin_order below).
  int32_t chain_position = 0;
  int32_t stub_limit = -1;
  guide_typ* group_link = nullptr;

  xyz_term_typ() { setLinksStale(false, false); }
  explicit xyz_term_typ(int kind);
  int sizeClass() const override { return 2; }
  place_typ* setComponent(place_typ* c) override;
  place_typ* component() const override;
  image_typ* setImage(image_typ* i) override;
  image_typ* image() const override;
  void* setDevice(void* d) override;
  void* device() const override;
  term_typ* setReal(term_typ* t) override;
  term_typ* real() const override;
  const char* setAliasName(const char* n) override;
  const char* aliasName() const override;
  int32_t setVirtualRadius(int32_t v) override;
  int32_t virtualRadius() const override;
  term_typ* setGrPartner(term_typ* t) override;
  term_typ* grPartner() const override;
  int32_t setPairOrient(int32_t v) override;
  int32_t pairOrient() const override;
  int32_t setMarkValue(int32_t v) override;
  int32_t markValue() const override;
  int32_t setPairIndex(int32_t v) override;
  int32_t pairIndex() const override;
  void setRotation(double degrees) override;
  double rotation() const override;
  void* setTileData(void* record) override;
  void* tileData() const override;
  void* near() const override;
  void** nearSlot(bool create) override;
  void* pairData() const override;
  void** pairDataSlot(bool create) override;
  int16_t* shove1Ref() override { return &shove[0]; }
  int16_t* shove1Slot(bool) override { return &shove[0]; }
  int16_t* shove2Ref() override { return &shove[1]; }
  int16_t* shove2Slot(bool) override { return &shove[1]; }
  int16_t* shove3Ref() override { return &shove[2]; }
  int16_t* shove3Slot(bool) override { return &shove[2]; }
  int16_t* shove4Ref() override { return &shove[3]; }
  int16_t* shove4Slot(bool) override { return &shove[3]; }
  int16_t* shove5Ref() override { return &shove[4]; }
  int16_t* shove5Slot(bool) override { return &shove[4]; }
  void copyFrom(const term_typ* other) override;
  void reset() override;
};

struct metal_term_typ : public term_typ {
 public:
  void* owner = nullptr;         // component, image or device
  void* pnear = nullptr;
  void* real_or_alias = nullptr;  // real object or alias name
  uintptr_t gr_value = 0;         // the attribute of tags 19-22

  metal_term_typ() { setLinksStale(false, false); }
  explicit metal_term_typ(int kind);
  int sizeClass() const override { return 3; }
  place_typ* setComponent(place_typ* c) override;
  place_typ* component() const override;
  image_typ* setImage(image_typ* i) override;
  image_typ* image() const override;
  void* setDevice(void* d) override;
  void* device() const override;
  term_typ* setReal(term_typ* t) override;
  term_typ* real() const override;
  const char* setAliasName(const char* n) override;
  const char* aliasName() const override;
  user_property_typ* setProperties(user_property_typ* list) override;
  int setProperty(const char* name, const prop_value& value, int type) override;
  int removeProperty(const char* name) override;
  user_property_typ* properties() const override;
  void* setKeyedList(void* head) override;
  void* keyedList() const override;
  link_typ* addPortItem(void* item) override;
  link_typ* portList() const override;
  link_typ* removePortItem(void* item) override;
  bool portListHas(void* item) const override;
  term_typ* setGrPartner(term_typ* t) override;
  term_typ* grPartner() const override;
  int32_t setPairOrient(int32_t v) override;
  int32_t pairOrient() const override;
  int32_t setMarkValue(int32_t v) override;
  int32_t markValue() const override;
  int32_t setPairIndex(int32_t v) override;
  int32_t pairIndex() const override;
  void* near() const override { return pnear; }
  void** nearSlot(bool) override { return &pnear; }
  void* pairData() const override;
  void** pairDataSlot(bool create) override;
  int16_t* shove1Ref() override;
  int16_t* shove1Slot(bool create) override;
  int16_t* shove2Ref() override;
  int16_t* shove2Slot(bool create) override;
  int16_t* shove3Ref() override;
  int16_t* shove3Slot(bool create) override;
  int16_t* shove4Ref() override;
  int16_t* shove4Slot(bool create) override;
  int16_t* shove5Ref() override;
  int16_t* shove5Slot(bool create) override;
  void* antenna() const override;
  void** antennaSlot(bool create) override;
  void* pinOpt() const override;
  void** pinOptSlot(bool create) override;
  void copyFrom(const term_typ* other) override;
  void reset() override;
};

struct general_term_typ : public term_typ {
 public:
  user_property_typ* props = nullptr;
  void* owner = nullptr;  // component, image, device or tile record
  term_typ* image_pin = nullptr;
  void* pnear = nullptr;
  void* real_or_alias = nullptr;
  void* partner = nullptr;  // short partner or device partner
  link_typ* attached = nullptr;
  void* keyed = nullptr;
  void* was_is = nullptr;
  link_typ* ports = nullptr;
  int32_t fanout_length = 0;
  int32_t fanout_number = 0;
  int32_t virtual_radius = 0;
  uintptr_t gr_value = 0;
  void* pair_data = nullptr;
  int16_t count2 = 0, count1 = 0;
  uint16_t rotation_hundredths = 0;
  int16_t shove[5] = {0, 0, 0, 0, 0};
  void* antenna_record = nullptr;
  void* pin_opt = nullptr;

  general_term_typ() { setLinksStale(false, false); }
  explicit general_term_typ(int kind);
  int sizeClass() const override { return 4; }
  place_typ* setComponent(place_typ* c) override;
  place_typ* component() const override;
  term_typ* setImagePin(term_typ* t) override { return image_pin = t; }
  term_typ* imagePin() const override { return image_pin; }
  image_typ* setImage(image_typ* i) override;
  image_typ* image() const override;
  void* setDevice(void* d) override;
  void* device() const override;
  term_typ* setReal(term_typ* t) override;
  term_typ* real() const override;
  const char* setAliasName(const char* n) override;
  const char* aliasName() const override;
  term_typ* setShortPartner(term_typ* t) override;
  term_typ* shortPartner() const override;
  void* setDevicePartner(void* p) override;
  void* devicePartner() const override;
  user_property_typ* setProperties(user_property_typ* list) override { return props = list; }
  int setProperty(const char* name, const prop_value& value, int type) override;
  int removeProperty(const char* name) override;
  user_property_typ* properties() const override { return props; }
  void* setKeyedList(void* head) override { return keyed = head; }
  void* keyedList() const override { return keyed; }
  void* setWasIs(void* record) override { return was_is = record; }
  void* wasIs() const override { return was_is; }
  link_typ* addPortItem(void* item) override;
  link_typ* portList() const override { return ports; }
  link_typ* removePortItem(void* item) override;
  bool portListHas(void* item) const override;
  int32_t setFanoutLength(int32_t v) override { return fanout_length = v; }
  int32_t fanoutLength() const override { return fanout_length; }
  int32_t setFanoutNumber(int32_t v) override { return fanout_number = v; }
  int32_t fanoutNumber() const override { return fanout_number; }
  int32_t setVirtualRadius(int32_t v) override { return virtual_radius = v; }
  int32_t virtualRadius() const override { return virtual_radius; }
  term_typ* setGrPartner(term_typ* t) override;
  term_typ* grPartner() const override;
  int32_t setPairOrient(int32_t v) override;
  int32_t pairOrient() const override;
  int32_t setMarkValue(int32_t v) override;
  int32_t markValue() const override;
  int32_t setPairIndex(int32_t v) override;
  int32_t pairIndex() const override;
  int16_t setArrayCount1(int16_t v) override { return count1 = v; }
  int16_t arrayCount1() const override { return count1; }
  int16_t setArrayCount2(int16_t v) override { return count2 = v; }
  int16_t arrayCount2() const override { return count2; }
  void setRotation(double degrees) override;
  double rotation() const override { return rotation_hundredths * 0.01; }
  void* setTileData(void* record) override;
  void* tileData() const override;
  void* near() const override { return pnear; }
  void** nearSlot(bool) override { return &pnear; }
  link_typ* attachedTerms() const override { return attached; }
  link_typ** attachedTermsSlot(bool) override { return &attached; }
  void* pairData() const override { return pair_data; }
  void** pairDataSlot(bool) override { return &pair_data; }
  int16_t* shove1Ref() override { return &shove[0]; }
  int16_t* shove1Slot(bool) override { return &shove[0]; }
  int16_t* shove2Ref() override { return &shove[1]; }
  int16_t* shove2Slot(bool) override { return &shove[1]; }
  int16_t* shove3Ref() override { return &shove[2]; }
  int16_t* shove3Slot(bool) override { return &shove[2]; }
  int16_t* shove4Ref() override { return &shove[3]; }
  int16_t* shove4Slot(bool) override { return &shove[3]; }
  int16_t* shove5Ref() override { return &shove[4]; }
  int16_t* shove5Slot(bool) override { return &shove[4]; }
  void* antenna() const override { return antenna_record; }
  void** antennaSlot(bool) override { return &antenna_record; }
  void* pinOpt() const override { return pin_opt; }
  void** pinOptSlot(bool) override { return &pin_opt; }
  void copyFrom(const term_typ* other) override;
  void reset() override;
};

// The 16-bit stored rotation of degrees (hundredths of a degree in [0, 36000)).
uint16_t rotation_to_hundredths(double degrees);

// The run-wide data-preparation mode: every terminal takes the general class.
bool data_preparation_mode();

// -- making terminals ----------------------------------------------------------------------

// A new terminal of the class for the kind, reset to defaults with the kind set.
term_typ* make_terminal(int kind);
term_typ* make_image_pin_terminal(int kind);
// A new terminal of the class the factory would choose for t (an image pin
// stays one), every field copied; none gives an empty general terminal.
term_typ* clone_terminal(const term_typ* t);
// make_terminal and init; a VIA takes the current padstack.
term_typ* new_terminal(int kind, int32_t x, int32_t y, int low, int high, double rotation);
// The size of each class's records and the live count of the terminal pool.
long long live_terminal_count();

// The via table: via definitions by name.
void via_table_add(term_typ* via);
term_typ* find_via(const char* name);
void via_table_remove(term_typ* via);

// -- plain terminal operations ---------------------------------------------------------------

void term_unfix_shapes(term_typ* t);
void term_fix_shapes(term_typ* t);
void update_term_plane_bits(term_typ* t);
// The component name, "-" and the pin name; the pin name alone without a
// named component.  buffer needs room for both names and the dash.
char* term_full_name(const term_typ* t, char* buffer, int size);
void term_shove_clear(term_typ* t);

// -- the terminal flag generation ---------------------------------------------------------------

// A walk's hold on the run-wide generation with which it stamps the
// terminals it reaches.
struct term_flag_client {
  const char* file = nullptr;
  int line = 0;

  void acquire(const char* file, int line);
  void release();
};
bool term_flag_test_and_set(term_typ* t, bool set);
void term_flag_set(term_typ* t);
int term_flag_generation();
// Test support: the next acquisition moves on from this generation.
void set_term_flag_generation(int generation);

// -- a virtual pin on a rebuilt chain ----------------------------------------------------------
// Its place along the chain (1 the first; 0 on none), the longest stub it
// may leave toward the nearest via or junction of its net that it is
// connected to (-1 none), and its group link: the guide that stands for the
// chain.  Only junction points and vias keep them; other terminals answer
// 0, -1 and none.  A group link whose guide is gone answers none.
void set_virtual_pin_order(term_typ* t, int32_t position);
int32_t virtual_pin_order(const term_typ* t);
void set_virtual_pin_stub_limit(term_typ* t, int32_t limit);
int32_t virtual_pin_stub_limit(const term_typ* t);
void set_virtual_pin_group_link(term_typ* t, guide_typ* guide);
guide_typ* virtual_pin_group_link(const term_typ* t);

// -- terminal names under the design's case rule ----------------------------------------------

int order_names(const char* a, const char* b);
bool compare_names(const char* a, const char* b);
bool name_is_term_name(const char* name, const term_typ* t);
int compare_term_with_name(const term_typ* t, const char* name);
bool compare_term_name(const term_typ* t, const char* name);
int compare_terms_by_name(const term_typ* a, const term_typ* b);
bool term_name_compare(const term_typ* t, const term_typ* record);

// -- shapes from padstacks and small shape tests -----------------------------------------------

int term_shape_owner_kind(const shape_typ* tmpl);
// One shape (or a chain of pieces) built from one template; returns the first.
// Circles, paths and boxes turned by quarter turns stand at their exact
// place, `rest` beyond (x, y), to the nearest unit.
shape_typ* term_shape_from_template(shape_typ* s, const shape_typ* tmpl, term_typ* t, int32_t x, int32_t y,
                                    double rotation, int mirror, bool flip, outline_rest rest = {});
void count_flag4_layers(int* leading, int* trailing);
// The routing layers a template's copper takes on a part turned to the other
// side of the board; false when it takes none (it lands on a plane layer).
bool turned_over_template_layers(const shape_typ* tmpl, int* lo, int* hi);
// Forgets the cached counts (a new layer stack).
void reset_flag4_layer_counts();
shape_typ* term_edge_shape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int low, int high, term_typ* t);
bool term_shape_covers(const shape_typ* chain, const term_typ* t);
// Whether the point lies on the terminal's copper on the layer (any layer
// for 0), as the routers measure it: inside or on the edge of the box of one
// of its shapes.  A turned pad answers by the pieces it is cut into, a
// circle by its box.  A terminal without shapes, or none, has no copper.
bool point_on_term_copper(const term_typ* t, int32_t x, int32_t y, int layer);
// The piece of the terminal's copper that holds the point on the layer, as
// `point_on_term_copper` measures; none where it holds none.
const shape_typ* term_piece_at(const term_typ* t, int32_t x, int32_t y, int layer);
bool shape_layers_meet(const shape_typ* s, const shape_typ* chain);
bool shape_chains_meet(const shape_typ* chain, const term_typ* t);

// -- mode predicate of terminals ----------------------------------------------------------------

// A terminal not exactly at a searched point is skipped when this holds:
// false only in IC mode for a virtual-pin member or a METAL, PIN or SMD terminal.
bool term_off_point_skipped(const term_typ* t);
// The Manhattan distance of the two terminals' points; 0 when either is missing.
int64_t manhattan_distance(const term_typ* a, const term_typ* b);
