/*
 * Hands out the working records of the maze search: probes, their polygon points, noise entries,
 * links and cost traces. A new probe starts as a flat copy of a template, after which the lists it
 * must own are replaced by copies; the trace list stays shared. Freeing a probe gives its points
 * back at once, while links, traces and noise entries stay taken until their store is rewound. The
 * stores are file-wide and made on first use. A rewind does not clear the pointers held in probes,
 * so nothing taken before it may be used or given back after it.
 */
#include <cstring>
#include <vector>

#include "runtime/controls.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"

namespace {

constexpr int kBlockRecords = 1000;
constexpr int kDefaultProbeLimit = 300000;

// Probes come from blocks of 1,000 records whose first record is the block
// header: its next chains the blocks, so a block serves 999 probes.  A rewind
// keeps every block for the next search.
class probe_pool final : public pool_base {
 public:
  ~probe_pool() override { release_blocks(); }

  probe_typ* take() {
    // Given-back records go out first, with their old contents: the caller must overwrite them.
    if (free_head_) {
      probe_typ* p = free_head_;
      free_head_ = p->nextProbe();
      ++live_;
      return p;
    }
    // A full block moves on to the next one in the chain, which exists already if an earlier
    // search got that far; only at the chain's end is memory allocated. Record 0 is never handed
    // out, since a probe's use of its next would break the chain.
    if (!current_ || next_record_ == kBlockRecords) {
      probe_typ* block = current_ ? current_->nextProbe() : first_;
      if (!block) {
        block = new probe_typ[kBlockRecords];
        ++blocks_;
        if (current_) current_->next = block;
        else first_ = block;
      }
      current_ = block;
      next_record_ = 1;
    }
    ++live_;
    return &current_[next_record_++];
  }

  void give_back(probe_typ* p) {
    p->next = free_head_;
    free_head_ = p;
    --live_;
  }

  void reset() override {
    live_ = 0;
    current_ = first_;
    next_record_ = 1;
    // The free list must go too: its records lie in the blocks that are now served from the start,
    // and would otherwise be handed out twice.
    free_head_ = nullptr;
  }
  void release_all() override { reset(); }
  const char* name() const override { return "probe_typ"; }
  void usage(pool_usage& u) override {
    u.resize(1);
    u.live[0] = live_;
    u.size[0] = sizeof(probe_typ);
    // Two blocks with 1,200 live probes give 2 * 999 - 1200 = 798 unused.
    u.unused[0] = static_cast<long long>(blocks_) * (kBlockRecords - 1) - live_;
    u.freed[0] = 0;
    u.row_name[0] = "probe_typ";
  }

  int live() const { return live_; }
  int blocks() const { return blocks_; }

 private:
  void release_blocks() {
    for (probe_typ* b = first_; b;) {
      probe_typ* next = b->nextProbe();
      delete[] b;
      b = next;
    }
    first_ = current_ = free_head_ = nullptr;
    blocks_ = 0;
  }

  probe_typ* first_ = nullptr;
  probe_typ* current_ = nullptr;
  int next_record_ = kBlockRecords;
  probe_typ* free_head_ = nullptr;
  int live_ = 0;
  int blocks_ = 0;
};

probe_pool& pool() {
  static probe_pool* p = new probe_pool;  // lives for the run, listed for the memory report
  return *p;
}

typed_pool& link_pool() {
  static typed_pool* p = new typed_pool("acon_link_typ", sizeof(acon_link_typ), 512);
  return *p;
}

typed_pool& trace_pool() {
  static typed_pool* p = new typed_pool("cost_trace_typ", sizeof(cost_trace_typ), 512);
  return *p;
}

const probe_typ& default_probe() {
  static const probe_typ* d = [] {
    auto* p = new probe_typ;
    p->setObjKind(OBJ_PROBE);
    p->setKind(RECT);
    return p;
  }();
  return *d;
}

// A table of records served from one array with a free list; its size is
// fixed at first use from a setting between 10,000 and 100,000.
template <typename T>
struct record_table {
  std::vector<T> records;
  T* free_head = nullptr;
  size_t next_free = 0;
  int used = 0;

  void allocate(const char* setting, int fallback) {
    if (!records.empty()) return;
    // A setting outside the range is replaced by the fallback, not clamped: 5,000 with a fallback
    // of 50,000 gives 50,000 records. The vector must not be resized later, as lists hold pointers
    // into it.
    const int v = get_ctrl_value(setting);
    records.resize(v >= 10000 && v <= 100000 ? static_cast<size_t>(v) : static_cast<size_t>(fallback));
  }
  T* take() {
    T* r = nullptr;
    if (free_head) {
      r = free_head;
      free_head = r->next;
    } else if (next_free < records.size()) {
      r = &records[next_free++];
    } else {
      // Reached when the table is used up, and also before allocate(), when it has no records.
      return nullptr;
    }
    ++used;
    return r;
  }
  void give_back(T* r) {
    r->next = free_head;
    free_head = r;
    --used;
  }
  void rewind() {
    free_head = nullptr;
    next_free = 0;
    used = 0;
  }
};

record_table<polypt_typ>& polypt_table() {
  static record_table<polypt_typ> t;
  return t;
}

record_table<probe_noise_typ>& noise_table() {
  static record_table<probe_noise_typ> t;
  return t;
}

int polypt_failures = 0;
bool orphan_reported = false;

}  // namespace

bool cost_trace_on = false;

probe_typ* probe_typ::parentProbe() const { return as_probe(psource); }

// Copies list heads, not lists: afterwards both probes point to the same points, noise entries,
// traces and links. A caller that lets either probe change or release them has to replace the
// pointers first.
void probe_typ::copyFrom(const probe_typ& o) {
  copyFields(o);
  psource = o.psource;
  aux_ref = o.aux_ref;
  pflags = o.pflags;
  jumped = o.jumped;
  length = o.length;
  cost = o.cost;
  zpt = o.zpt;
  jumps = o.jumps;
  depth_cost = o.depth_cost;
  polypts = o.polypts;
  noise = o.noise;
  traces = o.traces;
  links = o.links;
  vias = o.vias;
  bends = o.bends;
  pair = o.pair;
  pair_turns = o.pair_turns;
  sflags = o.sflags;
}

int probe_limit() {
  // Zero or a negative setting means the default of 300,000.
  return maze.probe_limit > 0 ? maze.probe_limit : kDefaultProbeLimit;
}
void set_probe_limit(int limit) { maze.probe_limit = limit; }
int probe_live_count() { return pool().live(); }
int probe_block_count() { return pool().blocks(); }
void rewind_probe_pool() { pool().reset(); }

probe_typ* rtrprb_alloc_probe(const probe_typ* tmpl, int type) {
  // The limit counts live probes, so freeing some makes room again; callers must expect null.
  if (pool().live() >= probe_limit()) return nullptr;
  probe_typ* p = pool().take();
  if (!tmpl) {
    p->copyFrom(default_probe());
    return p;
  }
  if (trace_output_on && !orphan_reported && is_probe(tmpl) &&
      !(tmpl->sflags & (probe_side::kSource | probe_side::kTarget))) {
    orphan_reported = true;
    out_printf("## orphan probe\n");
    rtrprb_print_chain(tmpl);
  }
  p->copyFrom(*tmpl);
  p->setObjKind(OBJ_PROBE);
  p->stamp = 0;
  p->links = nullptr;
  // The tail pointer appends each copy, which keeps the links in the template's order.
  acon_link_typ** tail = &p->links;
  for (const acon_link_typ* l = tmpl->links; l; l = l->next) {
    acon_link_typ* copy = rtrprb_new_acon_link();
    copy->item = l->item;
    copy->length = l->length;
    *tail = copy;
    tail = &copy->next;
  }
  // Entries and points are owned one list per probe: a list shared with the
  // template would change under it.
  p->noise = nullptr;
  if (tmpl->noise) rtrprb_inherit_noise(p, tmpl);
  // Type 3 is a full duplicate: it keeps the template's parent, shape kind and flags, and gets its
  // own points. If the point table runs out, it is left with no points.
  if (type == 3) {
    p->polypts = rtrprb_copy_polypts(tmpl->polypts);
    return p;
  }
  using namespace probe_flags;
  p->next = nullptr;
  // The other types start a new step of the path, so the parent is the probe being expanded, not
  // the template's parent.
  p->psource = maze.old_probe;
  p->setKind(RECT);
  // The copied pointer still names the template's points; releasing both probes would put those
  // points on the free list twice.
  p->polypts = nullptr;
  p->pflags &= ~(0x1Fu | kBit20 | 0x40u | 0x80u | kSmdChain | kKept | 0x8000u | 0x10000u);
  switch (type) {
    case 0:
      // The masks differ in reach: type 0 clears bits 0 to 10, type 2 only bits 0 to 7, so bits 8
      // to 10 survive there.
      p->sflags &= ~0x7FFu;
      p->jumped = nullptr;
      p->pflags &= ~kJumped;
      break;
    case 2:
      p->pflags &= ~kJumped;
      p->sflags &= ~0xFFu;
      break;
    case 4:
      p->sflags &= ~(probe_side::kJump | probe_side::kSqueeze);
      // A pipe probe keeps its jump record and the rest of its low side flags; others lose them as
      // in type 2.
      if (!(p->sflags & probe_side::kPipe)) {
        p->jumped = nullptr;
        p->pflags &= ~kJumped;
        p->sflags &= ~0xFFu;
      }
      break;
    default: break;
  }
  return p;
}

// Returns the live count whether or not the probe was given back.
int rtrprb_free_probe(probe_typ* probe) {
  if (!probe || (probe->pflags & probe_flags::kKept)) return pool().live();
  // The best target found so far heads the chain the path is drawn from: a
  // record given back would be handed out again and overwritten before the
  // drawing. A breakout via that wins is priced 0 and so dropped at once.
  if (probe == maze.target_probe) return pool().live();
  // A record given back twice would sit twice on the free list.
  if (probe->shapeKind() == DELETED_SHAPE) return pool().live();
  rtrprb_release_polypts(probe);
  probe->setShapeKind(DELETED_SHAPE);
  pool().give_back(probe);
  return pool().live();
}

void rtrprb_free_probe_chain(probe_typ* first) {
  while (first) {
    // Read before give_back(), which reuses next for the free list. Unlike the single free, kKept
    // does not hold a record back here.
    probe_typ* next = first->nextProbe();
    if (first->shapeKind() != DELETED_SHAPE && first != maze.target_probe) {
      rtrprb_release_polypts(first);
      first->setShapeKind(DELETED_SHAPE);
      pool().give_back(first);
    }
    first = next;
  }
}

// -- polygon points ---------------------------------------------------------------

polypt_typ* rtrprb_alloc_polypt(const polypt_typ* copy_of) {
  record_table<polypt_typ>& t = polypt_table();
  t.allocate("polypt_table", 100000);
  polypt_typ* pt = t.take();
  if (!pt) {
    // At most 64 messages are printed, however many requests fail.
    if (trace_output_on && polypt_failures < 64) {
      ++polypt_failures;
      out_printf("## Error: out of polypt_typ memory buffer\n");
    }
    return nullptr;
  }
  if (copy_of) *pt = *copy_of;
  else *pt = polypt_typ{};
  // The copied next would lead into the source's list.
  pt->next = nullptr;
  return pt;
}

polypt_typ* rtrprb_copy_polypts(const polypt_typ* list) {
  polypt_typ* head = nullptr;
  polypt_typ** tail = &head;
  for (; list; list = list->next) {
    polypt_typ* pt = rtrprb_alloc_polypt(list);
    if (!pt) {
      // A partial outline is of no use, so the points copied so far go back and the result is
      // null, the same as for an empty list.
      while (head) {
        polypt_typ* n = head->next;
        polypt_table().give_back(head);
        head = n;
      }
      return nullptr;
    }
    *tail = pt;
    tail = &pt->next;
  }
  return head;
}

void rtrprb_release_polypts(probe_typ* probe) {
  for (polypt_typ* pt = probe->polypts; pt;) {
    polypt_typ* n = pt->next;
    polypt_table().give_back(pt);
    pt = n;
  }
  probe->polypts = nullptr;
}

int polypt_table_size() { return static_cast<int>(polypt_table().records.size()); }
void rewind_polypt_table() { polypt_table().rewind(); }

// -- links and traces ---------------------------------------------------------------

acon_link_typ* rtrprb_new_acon_link() { return static_cast<acon_link_typ*>(link_pool().alloc()); }

cost_trace_typ* rtrprb_add_cost_trace(probe_typ* probe, int amount, const char* label) {
  // With tracing off no record is taken and the list stays as it was.
  if (!cost_trace_on) return probe->traces;
  auto* t = static_cast<cost_trace_typ*>(trace_pool().alloc());
  t->probe = probe;
  t->amount = amount;
  // Holds the cost at the moment of the call, so it matters whether the caller changes the cost
  // before or after.
  t->before = probe->cost;
  std::strncpy(t->label, label, sizeof t->label - 1);
  // Adding at the head leaves older records untouched, which matters because a probe may share
  // them with its template.
  t->next = probe->traces;
  probe->traces = t;
  return t;
}

void release_links_and_traces() {
  link_pool().reset();
  trace_pool().reset();
}

// -- noise entries ------------------------------------------------------------------

probe_noise_typ* rtrprb_find_noise(net_typ* net, void* object, probe_typ* probe, const probe_noise_typ* copy_of) {
  probe_noise_typ* last_of_net = nullptr;
  probe_noise_typ* last = nullptr;
  // Looks for the entry of this net and object, noting where a new one would go. Entries of one
  // net stay together: with nets A, A, B a new A goes in before B, and a new C at the end.
  for (probe_noise_typ* e = probe->noise; e; e = e->next) {
    if (e->net == net) {
      if (e->object == object) return e;
      last_of_net = e;
    }
    last = e;
  }
  record_table<probe_noise_typ>& t = noise_table();
  t.allocate("noise_table", 50000);
  probe_noise_typ* e = t.take();
  // The list has not been touched yet, so a full table leaves the probe as it was.
  if (!e) return nullptr;
  if (copy_of) *e = *copy_of;
  else *e = probe_noise_typ{};
  e->net = net;
  e->object = object;
  e->probe = probe;
  probe_noise_typ* after = last_of_net ? last_of_net : last;
  if (after) {
    e->next = after->next;
    after->next = e;
  } else {
    e->next = probe->noise;
    probe->noise = e;
  }
  return e;
}

void rtrprb_inherit_noise(probe_typ* child, const probe_typ* parent) {
  record_table<probe_noise_typ>& t = noise_table();
  t.allocate("noise_table", 50000);
  probe_noise_typ** tail = &child->noise;
  while (*tail) tail = &(*tail)->next;
  for (const probe_noise_typ* e = parent->noise; e; e = e->next) {
    probe_noise_typ* copy = t.take();
    // When the table runs out the child keeps the entries copied so far, a shorter but properly
    // ended list.
    if (!copy) return;
    *copy = *e;
    copy->probe = child;
    copy->next = nullptr;
    *tail = copy;
    tail = &copy->next;
  }
}

int noise_table_size() { return static_cast<int>(noise_table().records.size()); }
void rewind_noise_table() { noise_table().rewind(); }
