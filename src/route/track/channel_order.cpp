// The constraint graph between the runs of a channel and the order in
// which they are packed.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "route/track/channel_router.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Every vertex and edge of the current track assignment.
std::vector<std::unique_ptr<cr_vertex>> run_vertices;
std::vector<std::unique_ptr<cr_edge>> run_edges;
// Reported once in a run: a circular edge list (both lists share the
// mark), and two runs that must each precede the other.
bool cycle_in_list_reported = false;
bool simple_cycle_reported = false;

// Walks one edge list of a vertex for the edge to the other vertex.  The
// lists are meant to end, but a damaged one comes back on itself: the walk
// stops at the first edge it has seen, and the marks are cleared again.
cr_edge* walk_for(cr_edge* head, bool out, const cr_vertex* other) {
  cr_edge* found = nullptr;
  for (cr_edge* e = head; e; e = out ? e->next_out : e->next_in) {
    if (e->visited) {
      if (trace_output_on && !cycle_in_list_reported) {
        cycle_in_list_reported = true;
        out_printf(out ? "## Simple cycle in out_edge list\n" : "## Simple cycle in in_edge list \n");
      }
      break;
    }
    e->visited = true;
    if ((out ? e->to : e->from) == other) {
      found = e;
      break;
    }
  }
  for (cr_edge* e = head; e && e->visited; e = out ? e->next_out : e->next_in) e->visited = false;
  return found;
}

// The end of a run at the low (0) or high (1) side of its span: the crpin
// end index it is, or -1 when the run has no pin there.
int end_at(const crnet* n, int side) {
  const crpin* a = n->start;
  const crpin* b = n->end;
  if (!a || !a->node) return b && b->node ? 1 : -1;
  if (!b || !b->node) return 0;
  int32_t pa = 0, pb = 0, across = 0;
  channel_coordinates(n->channel, a->node->x, a->node->y, &pa, &across);
  channel_coordinates(n->channel, b->node->x, b->node->y, &pb, &across);
  const bool start_low = pa <= pb;
  return (side == 0) == start_low ? 0 : 1;
}

int32_t end_along(const crnet* n, int end) {
  const crpin* p = end == 0 ? n->start : n->end;
  int32_t along = 0, across = 0;
  channel_coordinates(n->channel, p->node->x, p->node->y, &along, &across);
  return along;
}

void add_order(crnet* from, crnet* to) {
  cr_vertex* a = make_graph_vertex(from);
  cr_vertex* b = make_graph_vertex(to);
  if (cr_edge* e = find_edge(a, b)) e->weight = std::max<int32_t>(e->weight, 4);
  else make_graph_edge(a, b, 1, 4);
}


}  // namespace

int end_order(int kind_a, int kind_b) {
  const bool ordering_a = kind_a == 3 || kind_a == 4;
  const bool swapped = !ordering_a && (kind_b == 3 || kind_b == 4);
  if (swapped) std::swap(kind_a, kind_b);
  int r = 0;
  if (kind_a == 4) r = kind_b == 4 ? 0 : 1;
  else if (kind_a == 3) r = kind_b == 3 ? 0 : 2;
  return swapped && r ? 3 - r : r;
}

cr_edge* find_edge(cr_vertex* a, cr_vertex* b) {
  if (!a || !b) return nullptr;
  if (cr_edge* e = walk_for(a->out, true, b)) return e;
  return walk_for(a->in, false, b);
}

cr_vertex* make_graph_vertex(crnet* n) {
  if (n->vertex) return n->vertex;
  run_vertices.push_back(std::make_unique<cr_vertex>());
  vertex_init_for(run_vertices.back().get(), n);
  return n->vertex;
}

cr_edge* make_graph_edge(cr_vertex* from, cr_vertex* to, int kind, int32_t weight) {
  run_edges.push_back(std::make_unique<cr_edge>());
  edge_init(run_edges.back().get(), from, to, kind, weight);
  return run_edges.back().get();
}

int net_relation(const crnet* a, const crnet* b) {
  if (!a->vertex || !b->vertex) return 0;
  const cr_edge* e = find_edge(a->vertex, b->vertex);
  if (!e) return 0;
  return e->from == a->vertex ? e->kind : 3 - e->kind;
}

void build_constraint_graph(channel_typ* c) {
  for (crnet* a = c->crnets; a; a = a->next)
    for (crnet* b = a->next; b; b = b->next) {
      if (a->pinned() && b->pinned()) continue;
      const int32_t d = std::max(net_clearance(a), net_clearance(b));
      if (static_cast<int64_t>(std::max(a->span_lo, b->span_lo)) - d >
          static_cast<int64_t>(std::min(a->span_hi, b->span_hi)) + d)
        continue;
      if (!crnets_conflict(a, b, false)) continue;
      bool a_first = false, b_first = false;
      // Low against high, high against low, then the like ends: each pair
      // of facing ends decides, and a pair that imposes nothing undoes
      // what the earlier pairs decided.
      const int sides[4][2] = {{0, 1}, {1, 0}, {0, 0}, {1, 1}};
      for (const auto& s : sides) {
        const int ea = end_at(a, s[0]), eb = end_at(b, s[1]);
        if (ea < 0 || eb < 0) continue;
        if (std::abs(static_cast<int64_t>(end_along(a, ea)) - end_along(b, eb)) > d) continue;
        switch (end_order(a->side[ea], b->side[eb])) {
          case 1: a_first = true; break;
          case 2: b_first = true; break;
          default: a_first = b_first = false; break;
        }
      }
      if (a_first) add_order(a, b);
      if (b_first) add_order(b, a);
      if (a_first && b_first && trace_output_on && !simple_cycle_reported) {
        simple_cycle_reported = true;
        out_printf("## Simple cycle\n");
      }
    }
}

void order_channel_nets(channel_typ* c) {
  std::vector<crnet*> nets;
  for (crnet* n = c->crnets; n; n = n->next) {
    n->chain = 0;
    n->state &= static_cast<uint8_t>(~1u);
    n->weight = static_cast<double>(n->span_hi) - n->span_lo;
    nets.push_back(n);
  }
  // A run goes in front of the first listed run that must lie before it
  // (above it: the lower run is packed first), and the two share a chain.
  // A run that must itself lie before a listed run goes just behind the
  // last such run, in its chain: left at the end of the list, a longer
  // upper run would be packed first, at the bottom, and the bounds of the
  // graph cannot lift it past the channel's edge.
  std::vector<crnet*> work;
  int chains = 0;
  const auto join = [&](crnet* s, crnet* p) {
    if (s->chain == 0) s->chain = ++chains;
    p->chain = s->chain;
  };
  for (crnet* p : nets) {
    auto at = std::find_if(work.begin(), work.end(), [&](const crnet* s) { return net_relation(s, p) == 1; });
    if (at != work.end()) {
      join(*at, p);
      work.insert(at, p);
      continue;
    }
    auto behind = std::find_if(work.rbegin(), work.rend(), [&](const crnet* s) { return net_relation(s, p) == 2; });
    if (behind != work.rend()) {
      join(*behind, p);
      work.insert(behind.base(), p);
      continue;
    }
    work.push_back(p);
  }
  // Along a chain a run weighs more than the one after it, so that the
  // sort keeps the chain's order.
  for (size_t i = work.size(); i-- > 1;) {
    crnet* a = work[i - 1];
    const crnet* b = work[i];
    if (a->chain != 0 && a->chain == b->chain) a->weight = std::max(a->weight, b->weight + 1);
  }
  std::stable_sort(nets.begin(), nets.end(), [](const crnet* a, const crnet* b) { return a->weight > b->weight; });
  c->crnets = nullptr;
  for (size_t i = nets.size(); i-- > 0;) {
    nets[i]->next = c->crnets;
    c->crnets = nets[i];
  }
}

void free_constraint_graph() {
  // The runs may be gone already: they are not visited.
  run_vertices.clear();
  run_edges.clear();
}
