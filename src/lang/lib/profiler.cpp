// The profiler: a tree of call paths whose nodes hold the time (or memory)
// spent inside each function on that path and including its callees, the
// flat and call-graph summaries written from it, and the per-path data a
// browser asks for.  Time is sampled by an interval timer whose signal only
// counts ticks; the evaluator's poll points charge the counted ticks to the
// call path its frames show, so nothing is walked inside the signal handler.
#include "lang/lib/profiler.h"

#include <signal.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/context_toc.h"
#include "lang/core/eval.h"
#include "lang/lib/protect.h"
#include "lang/lib/regex.h"
#include "runtime/kw.h"

namespace il {
namespace {

constexpr int kBlockNodes = 200;
// With 150 nodes used a block still has 50 left and stays in use; with 151 used it has 49, and
// ensure_block starts another.
constexpr int kFreshBlockAt = 151;
// In milliseconds. It is both the timer period and the amount charged per tick, so the reports
// divide by 1000 to print seconds.
constexpr int kSampleMs = 10;  // the interval the timer runs at

// One call path, identified by its chain of parents. Children hang off first and are chained
// through next. The links own nothing: every node but the root lives in a block of prof.blocks. In
// time mode inside and total are milliseconds, otherwise bytes.
struct Node {
  ilValue fn = ilNil;
  int32_t inside = 0;
  int32_t total = 0;
  Node* first = nullptr;
  Node* next = nullptr;
  // Used only while build_report walks the tree; it is back to 0 when that walk ends, and
  // check_node accepts nothing but 0 or 1.
  uint8_t mark = 0;
};

// The sum over the call paths on which one function appears. The instances point into the live
// tree, so a report must not outlive a discard_data.
struct ReportNode {
  ilValue fn = ilNil;
  long inside = 0;
  long total = 0;
  std::vector<Node*> instances;
  int marked = 0;  // instances on the current walk's path
};

struct Profiler {
  bool initialised = false;
  bool time_mode = false;
  int interval = 0;
  int state = 0;  // 0 off, 1 time, 2 memory
  bool real_time = false;
  std::string out_file;
  Node root;
  std::vector<std::unique_ptr<Node[]>> blocks;
  // Starting at the full count makes take_node refuse and ensure_block allocate, so blocks.back()
  // is never reached while there are no blocks.
  int used = kBlockNodes;  // no block yet
  // Nodes handed out since the last reset, without the root, which is a member and not taken from
  // a block.
  long made = 0;
};

Profiler prof;
// Shared with the signal handler, hence volatile sig_atomic_t. The handler only adds to it;
// iliProfPoll and stop_sampler set it back to zero.
volatile sig_atomic_t pending_ticks = 0;

void on_tick(int) { pending_ticks = pending_ticks + 1; }

ilValue sym_named(const char* name) { return ilIntern(name); }

// Gives null when the current block is full instead of allocating, so callers must cope with null.
// Node addresses stay fixed as blocks are added, because the vector moves only the owning pointers
// and not the arrays.
Node* take_node(ilValue fn) {
  if (prof.used >= kBlockNodes) return nullptr;
  Node* n = &prof.blocks.back()[prof.used++];
  *n = Node{};
  n->fn = fn;
  ++prof.made;
  return n;
}

// Before each charge: a block with fewer than fifty nodes left is replaced,
// so that one path never runs out of nodes half-way.
void ensure_block() {
  if (prof.used < kFreshBlockAt) return;
  // Nodes left over in the previous block stay unused, but the block itself is kept because tree
  // links point into it.
  prof.blocks.push_back(std::make_unique<Node[]>(kBlockNodes));
  prof.used = 0;
}

// Clearing the blocks leaves the root's child link dangling, so the root is reset along with them.
// Setting used to the full count is what makes ensure_block allocate the first block of the new
// tree.
void discard_data() {
  prof.blocks.clear();
  prof.used = kBlockNodes;
  prof.root = Node{};
  prof.root.fn = sym_named("toplevel");
  prof.made = 0;
  ensure_block();
}

void initialise() {
  if (prof.initialised) return;
  prof.initialised = true;
  for (const char* s : {"time", "realTime", "memory", "inside", "total", "toplevel", "gc", "parser"}) sym_named(s);
  prof.interval = 0;
  discard_data();
}

// Both timers are disarmed, so the caller need not know which one was running. Ticks counted but
// not yet charged are dropped.
void stop_sampler() {
  itimerval off{};
  setitimer(ITIMER_PROF, &off, nullptr);
  setitimer(ITIMER_REAL, &off, nullptr);
  pending_ticks = 0;
}

void start_sampler(bool real_time) {
  // Stopping first keeps a switch between CPU and real time from leaving two timers running, both
  // feeding the same counter.
  stop_sampler();
  struct sigaction sa {};
  sa.sa_handler = on_tick;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  // The handler has to be in place before the timer is armed, because the default action of both
  // SIGALRM and SIGPROF ends the process.
  sigaction(real_time ? SIGALRM : SIGPROF, &sa, nullptr);
  prof.interval = kSampleMs;
  // The first pair is the repeat period and the second the delay to the first signal. Both are 10
  // * 1000 = 10,000 microseconds; a zero second pair would leave the timer disarmed.
  itimerval every{{0, kSampleMs * 1000}, {0, kSampleMs * 1000}};
  setitimer(real_time ? ITIMER_REAL : ITIMER_PROF, &every, nullptr);
}

void set_metering(bool on) {
  if (on)
    iliES.hook_flags |= iliHookMetering;
  else
    iliES.hook_flags &= ~iliHookMetering;
  // hooks_active summarises hook_flags, so it is recomputed after the metering bit changes; hooks
  // other than metering keep it true.
  iliES.hooks_active = iliES.hook_flags != 0;
}

// The tree is kept, so a summary or the browser can still read what was gathered.
void stop_profiling() {
  set_metering(false);
  prof.state = 0;
  stop_sampler();
}

// The symbol a frame's function is known by.
ilValue function_symbol(ilValue fn) {
  if (is_symbol(fn)) return fn;
  if (ilIsCellOf(fn, IL_FUNOBJ)) {
    auto* f = reinterpret_cast<FunObjCell*>(fn);
    // A closure goes by its source when that is a symbol; otherwise the name is looked up in the
    // function object its code field refers to.
    if ((f->kind_shape & kFunKindMask) == kClosureKind) {
      if (is_symbol(f->source)) return f->source;
      f = reinterpret_cast<FunObjCell*>(f->code);
    }
    if (!f->code || !f->length) return sym_named("unknown");
    // The first code word names the owner, either directly or as the head of a list. Whatever
    // yields no usable symbol is filed under "unknown", so its cost still gets a node of its own.
    ilValue owner = f->code[0];
    if (ilIsListWord(owner)) owner = car_of(owner);
    return is_symbol(owner) && owner != ilNil ? owner : sym_named("unknown");
  }
  if (ilIsCellOf(fn, IL_BINARY)) return sym_named(ilFunctionName(fn));
  // Nil tells current_path to leave the frame out; its cost then falls to the nearest named
  // caller.
  return ilNil;
}

// Finds the callee among the parent's children by symbol identity, or adds it at the front.
// Sibling order therefore carries no meaning, and the reports sort for themselves. Null means the
// block had no node left.
Node* child_of(Node* parent, ilValue fn) {
  for (Node* c = parent->first; c; c = c->next)
    if (c->fn == fn) return c;
  Node* c = take_node(fn);
  if (!c) return nullptr;
  c->next = parent->first;
  parent->first = c;
  return c;
}

// Charges an amount to the node of the call path from the root down through
// the frames' functions (path order: outermost first).
void charge(const std::vector<ilValue>& path, int32_t amount) {
  ensure_block();
  Node* at = &prof.root;
  // The amount goes into total at each level but into inside only at the last. Charging 20 to the
  // path f, g adds 20 to the total of the root, f and g, and to the inside of g alone. An empty
  // path puts it all on the root.
  at->total += amount;
  for (ilValue fn : path) {
    Node* c = child_of(at, fn);
    // Without a node for the callee, the amount stays with the deepest caller reached, so the
    // overall sum is still right.
    if (!c) break;
    at = c;
    at->total += amount;
  }
  at->inside += amount;
}

std::vector<ilValue> current_path() {
  std::vector<ilValue> path;
  // Runs from the slot after the stack base up to the top, which gives the outermost-first order
  // that charge needs.
  for (iliFrame* f = iliES.ks_base + 1; f <= iliES.ks_top; ++f) {
    if (!iliIsCallFrame(f->type) && f->type != KS_FUNCALL) continue;
    ilValue s = function_symbol(ilValue(f->b));
    if (s != ilNil) path.push_back(s);
  }
  return path;
}

// ---- reports ---------------------------------------------------------------

bool user_function(ilValue s) {
  ilValue fn = symbol_cell(s)->function;
  return fn != ilNil && !ilIsCellOf(fn, IL_BINARY) && !(symbol_cell(s)->fn_flags & ilFnWriteProtected);
}

bool kept_by_filter(ilValue fn, ilValue filter, const std::vector<ilValue>& context_fns) {
  if (filter == ilNil) return true;
  // Matches against the pattern bi_profile_summary compiled beforehand; the filter string itself
  // is not looked at here.
  if (is_string(filter)) return iliRexExecute(pname(fn));
  if (filter == ilSymT()) return user_function(fn);
  if (filter == sym_named("binary"))
    return fn == sym_named("parser") || ilIsCellOf(symbol_cell(fn)->function, IL_BINARY);
  return std::find(context_fns.begin(), context_fns.end(), fn) != context_fns.end();
}

// One report node per function; a recursive call below an instance of the
// same function is not added again, so nothing is counted twice.
std::vector<ReportNode> build_report() {
  // Maps a function to its position in out rather than to a pointer, because out may reallocate as
  // it grows.
  std::map<ilValue, size_t> index;
  std::vector<ReportNode> out;
  struct Step {
    Node* node;
    bool leaving;
  };
  std::vector<Step> stack;
  for (Node* c = prof.root.first; c; c = c->next) stack.push_back({c, false});
  while (!stack.empty()) {
    Step s = stack.back();
    stack.pop_back();
    auto it = index.find(s.node->fn);
    if (it == index.end()) {
      it = index.emplace(s.node->fn, out.size()).first;
      out.push_back(ReportNode{});
      out.back().fn = s.node->fn;
    }
    ReportNode& r = out[it->second];
    if (s.leaving) {
      if (s.node->mark) {
        s.node->mark = 0;
        --r.marked;
      }
      continue;
    }
    // Only the outermost instance on a path is taken. For f calling g calling f, the total of the
    // outer f already contains the inner one. Instances of f on separate branches, say below a and
    // below b, are both taken.
    if (r.marked == 0) {
      r.instances.push_back(s.node);
      s.node->mark = 1;
      ++r.marked;
    }
    // The node goes back on the stack beneath its children, so its leaving step is popped only
    // after the whole subtree is done. Until then marked stays above zero for this function.
    stack.push_back({s.node, true});
    for (Node* c = s.node->first; c; c = c->next) stack.push_back({c, false});
  }
  for (ReportNode& r : out) {
    for (Node* n : r.instances) {
      r.inside += n->inside;
      r.total += n->total;
    }
  }
  return out;
}

// Each charge adds its amount to the inside of exactly one node, so summing inside over the tree,
// root included, counts every charge once.
long grand_total() {
  long sum = 0;
  std::vector<Node*> stack{&prof.root};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    sum += n->inside;
    for (Node* c = n->first; c; c = c->next) stack.push_back(c);
  }
  return sum;
}

// Compares addresses only and never reads through the pointer, so a damaged link can be tested
// before it is followed.
bool known_node(const Node* n) {
  if (n == &prof.root) return true;
  for (const auto& b : prof.blocks)
    if (n >= b.get() && n < b.get() + kBlockNodes) return true;
  return false;
}

void check_node(const Node* n) {
  if (!is_symbol(n->fn)) kwFatal("DREVO Profiler: symbol field of profNode is corrupted!\n");
  if (n->inside < 0) kwFatal("DREVO Profiler: value field of profNode is negative!\n");
  if (n->total < 0) kwFatal("DREVO Profiler: valueTotal field of profNode is negative!\n");
  // Time charges are ticks times the interval, so values must divide evenly by it: 30 passes and
  // 35 does not. The test for a positive interval also avoids a division by zero.
  if (prof.time_mode && prof.interval > 0) {
    if (n->inside % prof.interval)
      kwFatal("DREVO Profiler: value field of profNode %d is not a multiple of time interval - %d\n", n->inside,
              prof.interval);
    if (n->total % prof.interval)
      kwFatal("DREVO Profiler: value Total field of profNode %d is not a multiple of time interval - %d\n",
              n->total, prof.interval);
  }
  if (n->mark > 1) kwFatal("DREVO Profiler:  mark field of profNode is not 0 or 1\n");
  if (n->first && !known_node(n->first)) kwFatal("DREVO Profiler:  firstCallee field of profNode is bad!\n");
  if (n->next && !known_node(n->next)) kwFatal("DREVO Profiler:  nextCallee field of profNode is bad!\n");
  if (n->inside > 10000000 || n->total > 10000000) {
    kwWarn("DREVO Profiler:  profNode value over 10 million!\n");
    kwFlushWarning();
  }
}

template <typename T>
bool report_less(const T& a, const T& b, bool by_inside) {
  // Larger values come first; ties go to the other column, then to the name in ascending order. By
  // total, 50/10 precedes 50/5. Equal entries give false, as std::sort requires.
  long a1 = by_inside ? a.inside : a.total, b1 = by_inside ? b.inside : b.total;
  long a2 = by_inside ? a.total : a.inside, b2 = by_inside ? b.total : b.inside;
  if (a1 != b1) return a1 > b1;
  if (a2 != b2) return a2 > b2;
  return std::strcmp(pname(a.fn), pname(b.fn)) < 0;
}

struct Merged {
  ilValue fn;
  long inside = 0;
  long total = 0;
};

// The callees of a set of instances, values summed per callee.
std::vector<Merged> merged_callees(const std::vector<Node*>& instances, bool by_inside) {
  std::vector<Merged> out;
  for (Node* n : instances) {
    for (Node* c = n->first; c; c = c->next) {
      auto it = std::find_if(out.begin(), out.end(), [&](const Merged& m) { return m.fn == c->fn; });
      if (it == out.end()) {
        out.push_back({c->fn});
        // The push may have moved the storage, so the iterator is taken afresh.
        it = out.end() - 1;
      }
      it->inside += c->inside;
      it->total += c->total;
    }
  }
  std::sort(out.begin(), out.end(), [&](const Merged& a, const Merged& b) { return report_less(a, b, by_inside); });
  return out;
}

void print_values(FILE* out, long total, long inside) {
  if (prof.time_mode)
    std::fprintf(out, "%7.2f  %7.2f\n", double(total) / 1000.0, double(inside) / 1000.0);
  else
    std::fprintf(out, "%7ld  %7ld\n", total, inside);
}

ilValue bi_profile(int, ilValue* a) {
  initialise();
  ilValue mode = a[0];
  bool time = mode == sym_named("time") || mode == sym_named("realTime") || mode == ilSymT();
  if (!time && mode != sym_named("memory")) {
    stop_profiling();
    ilErrorf("DREVO Profiler", "takes only 'time or 'memory as an argument - %s\n", ilPrintToString(mode).c_str());
  }
  // Profiling takes over the hooks alone. The warning appears only when no profile is running yet.
  if (iliES.hook_flags & ~iliHookMetering) {
    if (prof.state == 0) kwWarn("profile: Other DREVO Debugger hooks being turned off.\n");
    iliES.hook_flags &= iliHookMetering;
  }
  set_metering(true);
  if (time) {
    if (const char* m = std::getenv("QVD_MEM_DEBUG"))
      kwPrint("QVD_MEM_DEBUG is \"%s\", this will distort DREVO Profiling timings.\n", m);
    // Milliseconds and bytes cannot share a tree, so changing between time and memory empties it.
    // Profiling again in the same mode adds to the existing data, including a change from time to
    // realTime.
    if (!prof.time_mode) discard_data();
    prof.time_mode = true;
    prof.state = 1;
    prof.real_time = mode == sym_named("realTime");
    start_sampler(prof.real_time);
  } else {
    if (prof.time_mode) discard_data();
    prof.time_mode = false;
    prof.state = 2;
    // Ends the timer that an earlier time profile may have left running.
    stop_sampler();
  }
  return ilSymT();
}

ilValue bi_unprofile(int, ilValue*) {
  stop_profiling();
  return ilSymT();
}

ilValue bi_profile_reset(int, ilValue*) {
  initialise();
  // Leaves the profiling state alone: a running profile carries on into the empty tree.
  discard_data();
  return ilSymT();
}

ilValue bi_profile_summary(int, ilValue* a) {
  initialise();
  // Reporting needs a tree that stands still, so profiling ends here and does not resume
  // afterwards.
  if (prof.state) stop_profiling();
  std::string name = !prof.out_file.empty() ? prof.out_file
                     : is_string(a[0])        ? ilGetString(a[0])
                     : is_symbol(a[0])        ? pname(a[0])
                                              : "";
  FILE* out = std::fopen(name.c_str(), "w");
  if (!out) {
    kwWarn("can't write file \"%s\" -- %s\n", name.c_str(), std::strerror(errno));
    return ilSymT();
  }
  ilValue filter = a[1];
  bool by_inside = a[2] == sym_named("inside");
  long most = ilIsFixnum(a[3]) ? long(ilGetInt(a[3])) : 0;
  double min_seconds = ilIsNumber(a[4]) ? ilGetNumber(a[4]) : 0;
  long min_bytes = ilIsFixnum(a[5]) ? long(ilGetInt(a[5])) : 0;
  bool graph = a[6] != ilNil;
  // Brought to the unit of the tree: 0.25 seconds becomes 250, while a memory profile uses the
  // byte limit as given.
  long threshold = prof.time_mode ? long(min_seconds * 1000) : min_bytes;
  long sum = grand_total();
  std::vector<ReportNode> report = build_report();
  std::sort(report.begin(), report.end(),
            [&](const ReportNode& x, const ReportNode& y) { return report_less(x, y, by_inside); });
  std::vector<ilValue> context_fns;
  // Compiling here prepares the pattern for kept_by_filter. A nonzero result replaces the filter
  // with nil, which keeps every function.
  if (is_string(filter) && iliRexCompile(ilGetString(filter))) filter = ilNil;
  if (is_symbol(filter) && filter != ilNil && filter != ilSymT() && filter != sym_named("binary"))
    for (ilValue l = ilGetContextFns(pname(filter), ilNil, true); ilIsListWord(l); l = cdr_of(l))
      context_fns.push_back(car_of(l));
  std::vector<ReportNode*> kept;
  for (ReportNode& r : report)
    if (kept_by_filter(r.fn, filter, context_fns)) kept.push_back(&r);
  // Cutting after the sort keeps the largest entries. The threshold is applied later, so fewer
  // lines than this may be printed.
  if (most > 0 && long(kept.size()) > most) kept.resize(size_t(most));
  if (!graph) {
    std::fputs("Function Name                        Total   Inside\n", out);
    std::fputs("-------------                        -----   ------\n", out);
    if (prof.time_mode)
      std::fprintf(out, "TOTAL CPU Time (secs)              %7.2f  %7.2f\n", double(sum) / 1000.0, double(sum) / 1000.0);
    else
      std::fprintf(out, "TOTAL (Memory Allocated)           %7ld  %7ld bytes\n", sum, sum);
  } else {
    std::fputs("Function Name                             Total   Inside\n", out);
    std::fputs("-------------                             -----   ------\n", out);
    if (prof.time_mode)
      std::fprintf(out, "TOTAL CPU Time (secs)                   %7.2f  %7.2f\n", double(sum) / 1000.0,
                   double(sum) / 1000.0);
    else
      std::fprintf(out, "TOTAL (Memory Allocated)                %7ld  %7ld bytes\n", sum, sum);
  }
  for (ReportNode* r : kept) {
    long value = by_inside ? r->inside : r->total;
    if (value < threshold) continue;
    if (!graph) {
      std::fprintf(out, "%-35s", pname(r->fn));
      print_values(out, r->total, r->inside);
      continue;
    }
    std::vector<Merged> callees = merged_callees(r->instances, by_inside);
    // The graph form lists callers with their callees, so a function that called nothing is left
    // out.
    if (callees.empty()) continue;
    std::fprintf(out, "%-40s", pname(r->fn));
    print_values(out, r->total, r->inside);
    size_t shown = 0;
    for (const Merged& c : callees) {
      if (most > 0 && long(shown) >= most) break;
      std::fprintf(out, "     %-35s", pname(c.fn));
      print_values(out, c.total, c.inside);
      ++shown;
    }
    std::fputs("\n", out);
  }
  std::fclose(out);
  return ilSymT();
}

ilValue bi_browser_calls(int, ilValue* a) {
  initialise();
  if (prof.state) stop_profiling();
  if (prof.made == 0) {
    kwWarn("DREVO Profiler: No profiling data to browse.\n");
    return ilNil;
  }
  ilValue path = a[0];
  if (path == ilNil) return ilNil;
  std::vector<ReportNode> report = build_report();
  auto it = std::find_if(report.begin(), report.end(), [&](const ReportNode& r) { return r.fn == car_of(path); });
  if (it == report.end()) return ilNil;
  std::vector<Node*> reached;
  // Follows the rest of the path down from each instance of its first function, one direct child
  // per element. For the path (f g) that reaches the g nodes directly below instances of f; an
  // instance lacking a step drops out.
  for (Node* n : it->instances) {
    Node* at = n;
    for (ilValue l = cdr_of(path); at && ilIsListWord(l); l = cdr_of(l)) {
      Node* prev = nullptr;
      Node* c = at->first;
      while (c && c->fn != car_of(l)) prev = c, c = c->next;
      if (c && prev) {  // a found child moves to the front of its parent's children
        prev->next = c->next;
        c->next = at->first;
        at->first = c;
      }
      at = c;
    }
    if (at) reached.push_back(at);
  }
  if (reached.empty())
    ilErrorf("_ilProfGetBrowserCalls", "Couldn't find any stack instances that matched - %s\n",
             ilPrintToString(cdr_of(path)).c_str());
  ilValue out = ilNil;
  std::vector<Merged> callees = merged_callees(reached, a[1] == sym_named("inside"));
  // Consing builds a list from its tail, so going backwards returns the callees in sorted order,
  // each as (function total inside).
  for (auto c = callees.rbegin(); c != callees.rend(); ++c) {
    ilValue total = prof.time_mode ? ilMakeFloat(double(c->total) / 1000.0) : ilMakeInt(c->total);
    ilValue inside = prof.time_mode ? ilMakeFloat(double(c->inside) / 1000.0) : ilMakeInt(c->inside);
    out = ilCons(ilList3(c->fn, total, inside), out);
  }
  return out;
}

ilValue bi_prof_nodes(int, ilValue*) { return ilMakeInt(prof.made); }
ilValue bi_prof_interval(int, ilValue*) { return ilMakeInt(prof.interval); }

// The table is handed over without a length, so the row of nulls must stay last. The handlers
// index their arguments without checking the count: bi_profile_summary reads a[0] to a[6] and
// relies on the 7 in its row.
const ilBuiltinRow kProfilerRows[] = {
    {"profile", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_profile, 0},
    {"unprofile", 1, nullptr, IL_LAMBDA_VEC, 0, 1, "s", (void*)bi_unprofile, 0},
    {"profileReset", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_profile_reset, 0},
    {"_ilProfileSummary", 1, nullptr, IL_LAMBDA_VEC, 7, 7, "g", (void*)bi_profile_summary, 0},
    {"_ilProfGetBrowserCalls", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "ls", (void*)bi_browser_calls, 0},
    {"_ilProfGetNodes", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_prof_nodes, 0},
    {"_ilProfGetTimeInterval", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_prof_interval, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_profiler_builtins() { ilAddFuncArray(kProfilerRows); }

}  // namespace il

using namespace il;

void iliProfClear() {
  stop_profiling();
  prof.made = 0;
  prof.interval = 0;
}

// A name set here takes precedence over the file argument of the summary; null or an empty name
// gives the argument its effect back.
void iliProfSetOutputFile(const char* name) { prof.out_file = name ? name : ""; }

int iliProfState() { return prof.state; }

void iliProfPoll() {
  if (prof.state != 1 || pending_ticks == 0) return;
  int ticks = pending_ticks;
  pending_ticks = 0;
  // All ticks since the last poll go to the path current now: 3 ticks at 10 ms charge 30 ms to it.
  charge(current_path(), int32_t(ticks) * prof.interval);
}

void iliProfAllocated(long bytes) {
  static bool charging = false;  // the charge itself may intern a name
  // Allocations made while a charge is under way are not counted; without the flag they would
  // re-enter charge while it is changing the tree.
  if (prof.state != 2 || bytes <= 0 || charging) return;
  charging = true;
  charge(current_path(), int32_t(bytes));
  charging = false;
}

bool iliProfCheckTree() {
  // Before initialise has run, the root does not yet carry its symbol and there is no tree to
  // check.
  if (!prof.initialised) return true;
  // A damaged link could close a cycle: no sound tree has more nodes than
  // were made, root included.
  long left = prof.made + 1;
  std::vector<const Node*> stack{&prof.root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    check_node(n);
    if (--left < 0) kwFatal("DREVO Profiler:  nextCallee field of profNode is bad!\n");
    for (const Node* c = n->first; c; c = c->next) {
      if (!known_node(c)) kwFatal("DREVO Profiler:  nextCallee field of profNode is bad!\n");
      stack.push_back(c);
    }
  }
  return true;
}
