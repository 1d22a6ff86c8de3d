// Probes: the pieces of free routing space that the maze search grows, the
// pool that makes and recycles them for one search, and the side lists that
// hang off a probe (length-rule links, cost traces, polygon points, noise
// entries).
#pragma once

#include <cstdint>

#include "geometry/shape.h"

struct net_typ;

// Probe kinds (the shape kind of a probe).
enum probe_kind_code : uint8_t { RECT = 3, POLY = 4, TRNGL = 6, TZOID = 7, SLNT = 8, WEDGE = 9 };

// The dead cost: a probe at it is skipped by every consumer.
constexpr int kDeadCost = 2048;

// Bits of `pflags`.
namespace probe_flags {
// Trapezoid slant sides (lead: far from the base; base: the near side).
constexpr uint32_t TPLeadP45 = 1;
constexpr uint32_t TPLeadN45 = 2;
constexpr uint32_t TPBaseP45 = 4;
constexpr uint32_t TPBaseN45 = 8;
// Slant strip orientation.
constexpr uint32_t SPP45Dir = 1;
constexpr uint32_t SPN45Dir = 2;
constexpr uint32_t kSlantBits = 0xF;
constexpr uint32_t kViaSecondForm = 0x10;
constexpr uint32_t kBit20 = 0x20;
constexpr uint32_t kJumpAsideKind = 0xC0;
constexpr uint32_t kSmdChain = 0x100;     // first via costs the SMD rate
constexpr uint32_t kStubChain = 0x200;
constexpr uint32_t kCrossingMarks = 0xC00;
constexpr uint32_t kKept = 0x1000;        // has a queued child
constexpr uint32_t kViasLaunched = 0x2000;
constexpr uint32_t kJumped = 0x4000;
// A power net's escape via that stands where a plane of the net feeds it.
constexpr uint32_t kPowerSource = 0x8000;
constexpr uint32_t kDragCharged = 0x20000;
// Cut back by a parallel or a tandem noise rule.
constexpr uint32_t kParallelCoupled = 0x40000;
constexpr uint32_t kTandemCoupled = 0x80000;
}  // namespace probe_flags

// Bits of `sflags`.
namespace probe_side {
constexpr uint32_t kSidesDone = 0xF;  // N 1, S 2, E 4, W 8
constexpr uint32_t kJump = 0x100;
constexpr uint32_t kSqueeze = 0x200;
constexpr uint32_t kPipe = 0x400;
constexpr uint32_t kSource = 0x800;
constexpr uint32_t kTarget = 0x1000;
constexpr uint32_t kOffViaGrid = 0x2000;
}  // namespace probe_side

// Side codes of seeding and costing.
constexpr int kSourceSideCode = 4096;
constexpr int kTargetSideCode = 1024;

// One link per length rule of the connection: the length accumulated
// against that rule.
struct acon_link_typ {
  acon_link_typ* next;
  void* item;
  int32_t length;
};

struct cost_trace_typ {
  cost_trace_typ* next;
  struct probe_typ* probe;
  int32_t amount;
  int32_t before;
  char label[20];
};

struct polypt_typ {
  polypt_typ* next;
  int32_t x, y;
  uint8_t dir;  // of the edge that starts here
};

struct probe_noise_typ {
  probe_noise_typ* next;
  net_typ* net;  // whose noise budget is at stake
  void* object;  // the coupled object
  struct probe_typ* probe;
  double budget;
  double rate;
  int32_t coupled_length;
};

// The fields read of every probe a sweep meets (whether it is dead, its
// side, its pair), before the shape part: a search asks for the line that
// starts a shape's box as it picks it, and these come in with it.
struct probe_head {
  int16_t cost = 0;
  uint8_t pair = 0;
  uint8_t jumps = 0;
  uint32_t sflags = 0;
};

// A probe carries the fields of a shape, so that it lives in the "probe"
// zone index and the shape routines test it. A probe starts a cache line,
// its head and the first of its shape fields sharing it.
struct alignas(64) probe_typ : probe_head, shape_typ {
  shape_typ* psource = nullptr;  // the parent probe, or the seeded shape
  void* aux_ref = nullptr;       // a via probe's padstack
  shape_typ* jumped = nullptr;
  polypt_typ* polypts = nullptr;
  probe_noise_typ* noise = nullptr;
  cost_trace_typ* traces = nullptr;
  acon_link_typ* links = nullptr;
  uint32_t pflags = 0;
  int32_t length = 0;
  int32_t depth_cost = 0;
  uint8_t zpt = 0;  // a via probe's entry layer
  uint8_t vias = 0;
  uint8_t bends = 0;
  // Twice the straight passes through vias since the pair's order was set.
  uint16_t pair_turns = 0;

  int kind() const { return shapeKind(); }
  void setKind(int k) { setShapeKind(k); }
  bool dead() const { return cost >= kDeadCost; }
  void kill() { cost = kDeadCost; }
  bool isSource() const { return (sflags & probe_side::kSource) != 0; }
  bool isTarget() const { return (sflags & probe_side::kTarget) != 0; }
  bool allSidesDone() const { return (sflags & probe_side::kSidesDone) == probe_side::kSidesDone; }
  probe_typ* nextProbe() const { return static_cast<probe_typ*>(next); }
  // The parent when it is a probe.
  probe_typ* parentProbe() const;
  // Copies every field of the other probe (the shape part without telling
  // shape observers: a probe is never observed).
  void copyFrom(const probe_typ& other);
};

// Whether a shape record is a probe.
inline bool is_probe(const shape_typ* s) { return s && s->objKind() == OBJ_PROBE; }
inline probe_typ* as_probe(shape_typ* s) { return is_probe(s) ? static_cast<probe_typ*>(s) : nullptr; }

// Adds two costs without leaving the cost field: the sum saturates at the
// dead cost.
inline int16_t cost_add(int a, int b) {
  const long long s = static_cast<long long>(a) + b;
  if (s >= kDeadCost) return kDeadCost;
  if (s <= -kDeadCost) return -kDeadCost;
  return static_cast<int16_t>(s);
}
inline void probe_add_cost(probe_typ* p, int amount) { p->cost = cost_add(p->cost, amount); }

// -- the pool -----------------------------------------------------------------

// A new probe, or none when the probe limit is reached.  Without a template
// a RECT probe of all-zero fields; otherwise a copy of the template reset by
// type: 3 a geometry copy (a split piece), 0, 1, 2 and 4 new probes launched
// from the probe being expanded.
probe_typ* rtrprb_alloc_probe(const probe_typ* tmpl, int type);
// Gives the probe back unless it has a queued child; the live count after.
int rtrprb_free_probe(probe_typ* probe);
// Gives back every probe of a chain linked through next.
void rtrprb_free_probe_chain(probe_typ* first);
// Live probes, and the probe limit ("maze"; read once per run).
int probe_live_count();
int probe_limit();
void set_probe_limit(int limit);
// Blocks of 1,000 records the pool holds (kept for the rest of the run).
int probe_block_count();
// Forgets every probe; the blocks stay for the next search.
void rewind_probe_pool();

// -- polygon points, links, traces, noise ----------------------------------------

polypt_typ* rtrprb_alloc_polypt(const polypt_typ* copy_of);
polypt_typ* rtrprb_copy_polypts(const polypt_typ* list);
void rtrprb_release_polypts(probe_typ* probe);
// Size of the point table (0 before its first use).
int polypt_table_size();
void rewind_polypt_table();

acon_link_typ* rtrprb_new_acon_link();
// Records a cost component while the cost-trace switch is on; the new head
// of the probe's list.
cost_trace_typ* rtrprb_add_cost_trace(probe_typ* probe, int amount, const char* label);
extern bool cost_trace_on;
// Frees every link and trace made since the last search.
void release_links_and_traces();

probe_noise_typ* rtrprb_find_noise(net_typ* net, void* object, probe_typ* probe, const probe_noise_typ* copy_of);
void rtrprb_inherit_noise(probe_typ* child, const probe_typ* parent);
int noise_table_size();
void rewind_noise_table();

// -- bounds ---------------------------------------------------------------------

// Move one side of a probe inwards, keeping slanted sides at 45 degrees; a
// value beyond the opposite side kills the probe.  A trapezoid cut across
// its base may leave a second piece in *split (when split is given).
void rtrprb_set_probe_xlo(probe_typ* p, int32_t a, probe_typ** split);
void rtrprb_set_probe_xhi(probe_typ* p, int32_t a, probe_typ** split);
void rtrprb_set_probe_ylo(probe_typ* p, int32_t a, probe_typ** split);
void rtrprb_set_probe_yhi(probe_typ* p, int32_t a, probe_typ** split);
// Set one side outright.
void rtrprb_force_xlo(probe_typ* p, int32_t a);
void rtrprb_force_xhi(probe_typ* p, int32_t a);
void rtrprb_force_ylo(probe_typ* p, int32_t a);
void rtrprb_force_yhi(probe_typ* p, int32_t a);
void rtrprb_clip_to_box(probe_typ* p, const box_typ& box);

// -- points ---------------------------------------------------------------------

bool rtrprb_point_outside(const probe_typ* p, int32_t x, int32_t y);
void rtrprb_clamp_point(const box_typ& box, int32_t* x, int32_t* y);
// Moves the point into the probe's outline (the nearest vertex when it lies
// outside a slanted probe).
void rtrprb_nearest_point(const probe_typ* p, int32_t* x, int32_t* y);
void rtrprb_refresh_base_point(probe_typ* p);
// Shrinks the probe to the layer's wire grid across its direction; 1 when
// no grid line lies inside on a snapped axis.
int rtrprb_snap_to_wire_grid(probe_typ* p, int layer);

// -- printing -------------------------------------------------------------------

void rtrprb_print_probe(const char* label, const probe_typ* p);
void rtrprb_print_parents(const probe_typ* p);
void rtrprb_print_chain(const probe_typ* p);
const char* probe_kind_name(const probe_typ* p);
