/*
 * Finds the shortest run of rectangles, counted in pieces, that leads from one terminal of a
 * connection to the other. A prepare call fills one shared static state with a net's distinct
 * pieces and a graph of which ones meet; each build call then searches that graph without changing
 * it, so one preparation serves many connections of the net. Preparing again replaces the state,
 * and release empties it. The state and the chains hold bare pointers to the caller's pieces,
 * which must outlive their use.
 */
#include "reader/gpath_builder.h"

#include <algorithm>
#include <deque>
#include <set>
#include <tuple>

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"

namespace {

struct corridor_pieces {
  net_typ* net = nullptr;
  int32_t reach = 0;
  std::vector<const gpath_typ*> pieces;
  std::vector<std::vector<int>> next_to;  // the pieces each one meets
};

corridor_pieces& builder() {
  static corridor_pieces b;
  return b;
}

// Only the piece's box grows here, and boxes that just touch count as meeting. The sums are 64-bit
// so that coordinates near the int32_t limits don't overflow.
bool grown_boxes_meet(const gpath_typ* a, int32_t axlo, int32_t aylo, int32_t axhi, int32_t ayhi, int32_t reach) {
  const long long r = reach;
  return static_cast<long long>(a->xlo) - r <= axhi && axlo <= static_cast<long long>(a->xhi) + r &&
         static_cast<long long>(a->ylo) - r <= ayhi && aylo <= static_cast<long long>(a->yhi) + r;
}

// The pieces whose boxes meet the terminal's box grown by the reach.
std::vector<int> pieces_at(const corridor_pieces& b, const term_typ* t) {
  std::vector<int> at;
  if (!t) return at;
  int32_t xlo, ylo, xhi, yhi;
  t->bbox(&xlo, &ylo, &xhi, &yhi);
  for (size_t i = 0; i < b.pieces.size(); ++i)
    if (grown_boxes_meet(b.pieces[i], xlo, ylo, xhi, yhi, b.reach)) at.push_back(static_cast<int>(i));
  return at;
}

}  // namespace

void gpath_builder_prepare(net_typ* net, int32_t reach) {
  std::vector<const gpath_typ*> pieces;
  for (const gpath_typ* g = net ? net->gpath_list : nullptr; g; g = g->list_next) pieces.push_back(g);
  gpath_builder_prepare_pieces(net, reach, pieces);
}

// A null net leaves no pieces, so later builds return false. Among pieces with equal box and
// layers the first given is kept, and chains return that pointer, which matters to callers that
// compare pointers.
void gpath_builder_prepare_pieces(net_typ* net, int32_t reach, const std::vector<const gpath_typ*>& given) {
  corridor_pieces& b = builder();
  b = corridor_pieces{};
  b.net = net;
  b.reach = std::max(reach, 0);
  if (!net) return;
  // Copies made for one connection after another repeat the same boxes:
  // each box and layer range counts once.
  std::set<std::tuple<int32_t, int32_t, int32_t, int32_t, int, int>> seen;
  for (const gpath_typ* g : given)
    if (seen.emplace(g->xlo, g->ylo, g->xhi, g->yhi, g->zlo, g->zhi).second) b.pieces.push_back(g);
  // Swept along x: a piece meets only those that start before its grown
  // right side.
  std::vector<int> order(b.pieces.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int p, int q) { return b.pieces[p]->xlo < b.pieces[q]->xlo; });
  b.next_to.assign(b.pieces.size(), {});
  // Both boxes grow by the reach, hence twice: with reach 5 and xhi 100, a piece starting at 110
  // can still meet, one at 111 ends the scan.
  const long long gap = 2LL * b.reach;
  for (size_t i = 0; i < order.size(); ++i) {
    const gpath_typ* p = b.pieces[order[i]];
    for (size_t j = i + 1; j < order.size(); ++j) {
      const gpath_typ* q = b.pieces[order[j]];
      // Stopping here is right only because the order is sorted by xlo: all later pieces start at
      // least as far right.
      if (static_cast<long long>(q->xlo) > static_cast<long long>(p->xhi) + gap) break;
      if (static_cast<long long>(q->ylo) > static_cast<long long>(p->yhi) + gap ||
          static_cast<long long>(p->ylo) > static_cast<long long>(q->yhi) + gap)
        continue;
      b.next_to[order[i]].push_back(order[j]);
      b.next_to[order[j]].push_back(order[i]);
    }
  }
}

bool gpath_builder_build(const wire_typ* connection, std::vector<const gpath_typ*>* chain) {
  chain->clear();
  const corridor_pieces& b = builder();
  if (!connection || b.pieces.empty() || connection->net() != b.net) return false;
  const std::vector<int> start = pieces_at(b, connection->termFrom());
  const std::vector<int> end = pieces_at(b, connection->termTo());
  if (start.empty() || end.empty()) return false;
  std::vector<char> is_end(b.pieces.size(), 0);
  for (int i : end) is_end[static_cast<size_t>(i)] = 1;
  // Breadth first from every piece at the from end: the first piece at the
  // to end reached closes the run with the fewest pieces.
  std::vector<int> came_from(b.pieces.size(), -2);
  std::deque<int> queue;
  for (int i : start) {
    came_from[static_cast<size_t>(i)] = -1;
    queue.push_back(i);
  }
  int reached = -1;
  while (!queue.empty() && reached < 0) {
    const int i = queue.front();
    queue.pop_front();
    // Tested on leaving the queue, so a start piece that also touches the to end gives a chain of
    // one.
    if (is_end[static_cast<size_t>(i)]) {
      reached = i;
      break;
    }
    for (int j : b.next_to[static_cast<size_t>(i)]) {
      if (came_from[static_cast<size_t>(j)] != -2) continue;
      came_from[static_cast<size_t>(j)] = i;
      queue.push_back(j);
    }
  }
  if (reached < 0) return false;
  // Walks back from the to end until a start piece's -1 stops it, hence the reversal after.
  for (int i = reached; i >= 0; i = came_from[static_cast<size_t>(i)]) chain->push_back(b.pieces[static_cast<size_t>(i)]);
  std::reverse(chain->begin(), chain->end());
  return true;
}

void gpath_builder_release() { builder() = corridor_pieces{}; }
