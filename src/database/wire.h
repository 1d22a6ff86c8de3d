// The wire record: a wire joins two terminals of a net; a routed wire carries
// a chain of path shapes, a wire without shapes is an unrouted connection.
// The plain operations here record nothing for undo.
#pragma once

#include <cstdint>
#include <functional>

#include "database/object_base.h"

struct gpath_typ;
struct guide_typ;
struct link_typ;
struct net_typ;
struct rule_typ;
struct shape_typ;
struct term_typ;
struct wire_data_index_typ;

// Wire states (kind word bits 0-1).
enum wire_state_code { WIRE_FRESH = 0, WIRE_HIDDEN = 1, WIRE_ATTEMPTED = 2, WIRE_DELETED = 3 };
// Join types (bits 2-3).
enum wire_join_code { JOIN_NONE = 0, MUST_JOIN = 1, JOIN_STRONG = 2, JOIN_WEAK = 3 };
// Shield kinds (bits 4-5).
enum wire_shield_code { NoShield = 0, InnerWire = 1, ShieldLoop = 2, StubWire = 3 };

namespace wire_flags {
constexpr uint32_t kStateMask = 3u;
constexpr uint32_t kJoinShift = 2;
constexpr uint32_t kJoinMask = 3u << kJoinShift;
constexpr uint32_t kShieldShift = 4;
constexpr uint32_t kShieldMask = 3u << kShieldShift;
constexpr uint32_t kTurretShift = 6;
constexpr uint32_t kTurretMask = 127u << kTurretShift;
constexpr uint32_t kNoLink = 1u << 13;
constexpr uint32_t kVisited = 1u << 14;      // the visit mark of shape walks
constexpr uint32_t kRedundant = 1u << 16;    // also read by the duplicate checks
constexpr uint32_t kHighlighted = 1u << 17;  // drawn highlighted
// A shapeless join of two terminals whose copper touches: it joins as
// wiring does, though no route lays it.
constexpr uint32_t kBridged = 1u << 22;
constexpr uint32_t kFixedShapes = kRedundant;
constexpr uint32_t kLengthMark1 = 1u << 24;
constexpr uint32_t kLengthMark2 = 1u << 25;
// The length totals' marks: counted once, and member of the measured wiring.
constexpr uint32_t kLengthCounted = kLengthMark1;
constexpr uint32_t kLengthMember = kLengthMark2;
// The connection must leave its pin along a prescribed stub.
constexpr uint32_t kStub = 1u << 28;
}  // namespace wire_flags

// The protection and attribute word.
namespace wire_attr {
constexpr uint16_t kFanout = 1u << 0;
constexpr uint16_t kSoft = 1u << 2;
constexpr uint16_t kBus = 1u << 3;
constexpr uint16_t kProtect = 1u << 4;
constexpr uint16_t kRoute = 1u << 5;
constexpr uint16_t kFix = 1u << 6;
// A connection that may end only on its two terminals.
constexpr uint16_t kTermToTerm = 1u << 8;
// Found out of order by the net-order checker (the constraint model reads it too).
constexpr uint16_t kOrderViolation = 1u << 12;
constexpr uint16_t kJumper = 1u << 13;
// A tie of a via to the SMD pad it stands on.
constexpr uint16_t kViaAtSmd = 1u << 14;
constexpr uint16_t kConnectionLock = 1u << 15;
}  // namespace wire_attr

namespace wire_marks {
constexpr uint8_t kProtected = 1u << 0;
constexpr uint8_t kGuideWire = 1u << 4;
constexpr uint8_t kSelected = 1u << 5;
constexpr uint8_t kFromToWire = 1u << 6;  // realises a from-to of its net
constexpr uint8_t kNoHug = 1u << 7;       // no pair partner hugs this wire
}  // namespace wire_marks

// The router's record of a connection across passes: the attempt history
// (bits 0-3 flags, bits 4-7 whether the last four rip-ups found it unrouted
// or in conflict, newest in bit 4), the attempt flags and the marks.
namespace wire_attempt_bits {
constexpr uint8_t kIgnoreMinLength = 1u << 0;
constexpr uint8_t kVirtualLink = 1u << 2;
constexpr uint8_t kRerouteFailed = 1u << 3;
constexpr uint8_t kHistoryMask = 0xF0u;
// attempt_flags
constexpr uint8_t kQueued = 1u << 1;
constexpr uint8_t kFenced = 1u << 2;
constexpr uint8_t kMade = 1u << 4;
// route_marks
constexpr uint8_t kTrouble = 1u << 0;
constexpr uint8_t kRepeatConflict = 1u << 1;
constexpr uint8_t kBundleMember = 1u << 2;
// Its gpaths are the last global routing run's: fitted back onto the
// cells when the run started, or handed over by its output.
constexpr uint8_t kGlobalRoute = 1u << 3;
}  // namespace wire_attempt_bits

namespace wire_path_marks {
constexpr uint8_t kOnPath = 1u << 0;  // also the reversal mark of orient_wire_chain
constexpr uint8_t kOnSecondPath = 1u << 4;
constexpr uint8_t kTieDown = 1u << 5;
// Jogs sideways by two equal short steps between two pins on one line:
// a straight bus member bent around something (set by "rebus").
constexpr uint8_t kBusJog = 1u << 6;
}  // namespace wire_path_marks

// The routing byte: the attempted flag of a connection (cleared when the
// passes select it, set by the rip-up when it conflicted).
namespace wire_routing_bits {
constexpr uint8_t kAttempted = 0x40;
}  // namespace wire_routing_bits

// The marks of a connection that the routing passes and their ordering keep
// (the work word): one bit each, and the extra penalty byte on top.
namespace wire_route_marks {
constexpr uint32_t kInList = 1u << 0;  // in the routing work list
constexpr uint32_t kEscape = 1u << 1;  // an escape wire at a virtual pin
constexpr uint32_t kFinished = 1u << 2;
constexpr uint32_t kOff = 1u << 3;
constexpr uint32_t kBlocked = 1u << 4;
constexpr uint32_t kForced = 1u << 5;
constexpr uint32_t kDetour = 1u << 6;
constexpr uint32_t kConflict = 1u << 7;
constexpr uint32_t kLayerSetExempt = 1u << 8;
constexpr uint32_t kDelayRequest = 1u << 9;
constexpr uint32_t kRedone = 1u << 10;
constexpr uint32_t kConnected = 1u << 11;  // the connected state
constexpr uint32_t kExtraPenaltyShift = 24;
constexpr uint32_t kExtraPenaltyMask = 0xffu << kExtraPenaltyShift;
}  // namespace wire_route_marks

// The index of a large net's wires by their ends while its wiring is merged
// (database/routing/wire_end_index.h): a wire that takes other ends tells it.
struct wire_end_index;
struct wire_typ;
extern wire_end_index* net_wire_end_index;
void wire_end_index_note_ends(wire_typ* w);

struct wire_typ : public wire_base {
  shape_typ* shape = nullptr;  // first shape of the chain; every shape's owner is the wire
  net_typ* net_ = nullptr;
  wire_typ* next_in_net = nullptr;
  term_typ* from = nullptr;
  term_typ* to = nullptr;
  wire_typ* run_link = nullptr;
  wire_typ* list_link = nullptr;
  rule_typ* own_rule = nullptr;
  guide_typ* guide = nullptr;
  // The connection's global path: the corridor its route should follow,
  // from termFrom towards termTo.  The net's gpath list owns the records.
  gpath_typ* gpaths = nullptr;
  link_typ* shield_list = nullptr;
  uint32_t work_word = 0;
  int32_t width = 0;
  int32_t work_value = 0;
  int32_t list_number = 0;
  uint16_t attributes = 0;
  uint8_t layer = 0;
  uint8_t marks = 0;
  uint8_t path_marks = 0;
  uint8_t routing_byte = 0;
  uint32_t kind = 0;
  uint32_t end_marks = 0;  // bit 1 dangling, bit 8 shrunk (wire_typ::shrunk)
  wire_data_index_typ* data_index = nullptr;
  uint32_t routing_word1 = 0;
  uint32_t routing_word2 = 0;
  void* uncoupled = nullptr;
  void* coupling = nullptr;
  rule_typ* fromto_rule = nullptr;
  uint8_t trailing_byte = 0;
  uint8_t phase_mark = 0;
  uint8_t uncoupled_mark = 0;
  // The routing work list, and the router's record (wire_attempt_bits).
  wire_typ* next_attempt = nullptr;
  uint8_t attempt_history = 0;
  uint8_t attempt_flags = 0;
  uint8_t route_marks = 0;
  // The inner layer pair the connection is confined to (0: none).
  uint8_t layer_pair = 0;

  wire_typ() = default;
  wire_typ(const wire_typ&) = delete;
  wire_typ& operator=(const wire_typ&) = delete;
  virtual ~wire_typ() = default;

  // -- the common object operations ---------------------------------------------------
  wire_typ* nextInList() const override { return next_in_net; }
  net_typ* net() const override { return net_; }
  net_typ* const* net_field() const { return &net_; }
  bool fixed() const override { return (marks & wire_marks::kProtected) != 0; }
  bool isSoft() const override { return (attributes & wire_attr::kSoft) != 0; }
  bool isSelected() const override { return (marks & wire_marks::kSelected) != 0; }
  void setNet(net_typ* net) override;
  void destroy() override;

  term_typ* termFrom() const { return from; }
  term_typ* termTo() const { return to; }
  // The end that is not T (the from end when T is neither).
  term_typ* otherEnd(const term_typ* t) const { return from == t ? to : from; }
  term_typ* setTermFrom(term_typ* t, bool maintain_links);
  term_typ* setTermTo(term_typ* t, bool maintain_links);
  void setTerms(term_typ* from, term_typ* to, bool maintain_links);
  void setTermsRaw(term_typ* f, term_typ* t) {
    from = f, to = t;
    if (net_wire_end_index) wire_end_index_note_ends(this);
  }
  int state() const { return static_cast<int>(kind & wire_flags::kStateMask); }
  int setType(int state);
  int joinType() const { return static_cast<int>((kind & wire_flags::kJoinMask) >> wire_flags::kJoinShift); }
  int setJoinType(int type);
  int shieldKind() const { return static_cast<int>((kind & wire_flags::kShieldMask) >> wire_flags::kShieldShift); }
  void setShieldKind(int k) {
    kind = (kind & ~wire_flags::kShieldMask) | ((static_cast<uint32_t>(k) & 3u) << wire_flags::kShieldShift);
  }
  bool isNoLink() const { return (kind & wire_flags::kNoLink) != 0; }
  bool visited() const { return (kind & wire_flags::kVisited) != 0; }
  void setVisited(bool on) { kind = on ? (kind | wire_flags::kVisited) : (kind & ~wire_flags::kVisited); }
  void setProtectedMark(bool on) { marks = on ? (marks | wire_marks::kProtected) : (marks & ~wire_marks::kProtected); }
  void setSelectedMark(bool on) { marks = on ? (marks | wire_marks::kSelected) : (marks & ~wire_marks::kSelected); }
  // The from-to and group rules of the guide the wire realises (a wire
  // without guide answers with its own from-to rule, and no group rule).
  rule_typ* fromtoRule() const;
  rule_typ* groupRule() const;
  shape_typ* lastShape() const;
  void copyAttributes(const wire_typ& source);
  void registerStatics();
  shape_typ* reverseShapes();
  // Turns the wire round: its chain reversed, its ends exchanged.
  void invert();

  // The wire received a narrowed piece where its end was shrunk to a
  // narrower pad or wire: a width change by rule leaves its width alone
  // when it ends on a pin.  Not copied with the attributes.
  bool shrunk() const { return (end_marks & kShrunkMark) != 0; }
  void setShrunk(bool on) { end_marks = on ? (end_marks | kShrunkMark) : (end_marks & ~kShrunkMark); }
  static constexpr uint32_t kShrunkMark = 1u << 8;

  bool isUnrouted() const { return shape == nullptr; }
  bool isPointWire() const;
  bool isFixedConnection() const;
  bool isOpenConnection() const { return isUnrouted() && !isFixedConnection(); }
  bool isDummyPowerLink() const { return isNoLink() && from && from == to; }
  bool isUnmovable(bool only_selected) const;
  bool isPushBlocked(bool only_selected) const;
};

wire_typ* new_wire(const wire_typ* tmpl, bool maintain_links);
wire_typ* add_wire(term_typ* from, term_typ* to, int32_t width, int layer, net_typ* net, shape_typ* shapes,
                   const wire_typ* tmpl, bool maintain_links);
void set_up_wire(wire_typ* wire, term_typ* from, term_typ* to, shape_typ* shapes, int layer, int32_t width,
                 net_typ* net, bool maintain_links);
wire_typ* clone_wire_keep_shapes(wire_typ* wire, term_typ* from, term_typ* to, int32_t width, int layer,
                                 net_typ* net, shape_typ* shapes);
int destroy_wire(int result, wire_typ* wire);
void delete_wire(wire_typ* wire, bool maintain_links);
void del_run_wire(wire_typ* wire);
void unlink_wire_from_net(wire_typ* wire);
// Drops every guide path of the net, on both guide lists, that names an
// item the test picks; the count dropped.
int drop_guide_paths_naming(net_typ* net, const std::function<bool(const void*)>& gone);
void remove_wire_from_guide_for_net(net_typ* net, wire_typ* wire);
wire_typ* find_wire_between(net_typ* net, term_typ* a, term_typ* b);
bool wire_is_degenerate(const wire_typ* wire);
// Where a connection's ends already touch: one is a point or via whose
// point lies inside a shape of the other on that shape's layers (a via
// with copper of its own there).  The end and that layer; no end when
// they do not touch.
struct touching_end {
  const term_typ* term = nullptr;
  int layer = 0;
  explicit operator bool() const { return term != nullptr; }
};
touching_end ends_touch(const term_typ* a, const term_typ* b);
bool check_wire_ends(wire_typ* wire);
// Orients the run's wires one way along it; the run's head after.  With
// runs_follow_copper (a load reading wiring) the run turns round when more
// of its copper went the other way.
extern bool runs_follow_copper;
wire_typ* orient_wire_chain(wire_typ* first);
int count_net_wires(const net_typ* net);
void check_wire_chain_loop(wire_typ* first);
// The last wire made by new_wire or add_wire.
wire_typ* last_created_wire();
long long live_wire_count();

// The scratch wire list, chained through list_link.
wire_typ* first_netless_wire();
void set_first_netless_wire(wire_typ* wire);
wire_typ* wire_list_tail();
void set_wire_list_tail(wire_typ* wire);

// Frees the object's shape chain (unzoning each shape first when asked).
void release_owned_shape(wire_base* object, bool unzone);
// Frees the cells of a list of wires; no-link wires on it go back to the pool.
void free_wire_list(link_typ* list);
// Returns a wire record to the wire pool directly.
void release_wire_record(wire_typ* wire);
// Deletes the shield-loop wires of an inner wire with their tie-downs
// (wire_removal.cpp), but for the wires of the kept list.
void delete_wire_shield(wire_typ* wire, const link_typ* kept = nullptr);

// -- junctions, short rings and runs ----------------------------------------------------

// The terminal's other wire when it has exactly two wire links and is in no
// short ring; none when that wire is a loop and refuse_loop is set.
wire_typ* other_wire_at_junction(term_typ* t, wire_typ* wire, bool refuse_loop);
// The first wire linked to any terminal of the terminal's short ring.
wire_typ* first_wire_of_ring(term_typ* t);
bool same_short_ring(term_typ* a, term_typ* b);
// Stores the ring successor, recorded for undo while recording is on.
void set_short_term(term_typ* t, term_typ* other);
void join_short_rings(term_typ* a, term_typ* b);
void dissolve_short_ring(term_typ* t);
// The wires that continue the wire through XYZ and VIA terminals with exactly
// two wire links, in path order (a new list).
link_typ* collect_straight_run(wire_typ* wire, bool refresh_links, bool invert);
// The same through XYZ and VIA terminals whose first other wire is routed.
link_typ* collect_routed_run(wire_typ* wire, bool refresh_links, bool invert);
using wire_visit_fn = bool (*)(wire_typ* wire, void* data);
// Calls fn on the wire (when asked) and on the wires that continue it through
// XYZ terminals; true when fn stopped the walk by returning true.
bool apply_along_run(wire_typ* wire, wire_visit_fn fn, void* data, bool include_self);
bool run_has_unrouted_wire(const wire_typ* first);
