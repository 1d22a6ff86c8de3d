// Net topology: guides and their lookups, path search, runs and super wires,
// terminal cliques, subnet lists, net islands and the pin-model lookups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "database/cliques.h"
#include "database/component.h"
#include "database/env_value.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/properties.h"
#include "database/subnet.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "geometry/shape.h"
#include "database/routing/islands.h"
#include "database/routing/pair_rules.h"
#include "database/placement/identical.h"
#include "database/rules.h"
#include "runtime/assertions.h"
#include "runtime/memory_groups.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "support/capture.h"
#include "support/pin_board.h"

namespace {

struct topology : ::testing::Test, pin_board {
  // Copies the items in list order, so that a whole path can be compared at once. The cast is
  // unchecked: the list must hold wires and nothing else. The list itself stays with the caller.
  static std::vector<wire_typ*> wires_of(const link_typ* list) {
    std::vector<wire_typ*> out;
    for (; list; list = list->next) out.push_back(static_cast<wire_typ*>(list->item));
    return out;
  }
  // Takes over the text and frees it after copying, so it is meant for functions that return a
  // string the caller owns. Null turns into "<null>", which keeps a missing text distinct from an
  // empty one.
  static std::string take(char* text) {
    std::string s = text ? text : "<null>";
    free_string(text);
    return s;
  }
};

// ---------------------------------------------------------------------------
// Guides

TEST_F(topology, FindGuideTakesEitherOrderAndKeepsTheListsApart) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 100, 0);
  term_typ* r = pin_at(n, 0, 100);
  guide_typ* pq = add_guide(n, p, q);
  guide_typ* qr = add_guide(n, q, r);
  EXPECT_EQ(n->first_guides, qr);  // new guides go to the head
  EXPECT_EQ(find_guide(n, q, p), pq);
  EXPECT_EQ(find_guide(n, p, q), pq);
  EXPECT_EQ(find_guide(n, r, q), qr);
  EXPECT_EQ(find_guide(n, p, r), nullptr);
  for (term_typ* t : {p, q, r}) EXPECT_TRUE(t->flags2 & term_flags2::kGuided);

  guide_typ* direct = add_direct_guide(n, p, r);
  EXPECT_TRUE(direct->flags & guide_flags::kDirect);
  EXPECT_EQ(find_guide(n, p, r), nullptr);  // the second list is apart
  EXPECT_EQ(find_guide_second_list(n, r, p), direct);
  remove_second_list_guide(n, direct);
  EXPECT_EQ(find_guide_second_list(n, p, r), nullptr);
  // Removing the guide from the second list only unlinks it; it is still allocated and the test
  // has to free it.
  free_guide(direct);

  unlink_guide(pq, n);
  EXPECT_EQ(find_guide(n, p, q), nullptr);
  trace_output_on = true;
  output_capture cap;
  // The first unlink left pq allocated, so it can be passed again. This time it is in no list, and
  // the call reports that instead of changing anything.
  unlink_guide(pq, n);
  trace_output_on = false;
  EXPECT_EQ(cap.out(), "## Guide not found \n");
  free_guide(pq);
}

TEST_F(topology, DetachingAGuideLeavesNothingPointingAtIt) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 100, 0);
  wire_typ* w = b.connection(n, p, q);
  guide_typ* g = add_guide(n, p, q);
  guide_typ* partner = add_guide(n, q, p);
  guide_typ* members[2] = {g, partner};
  dp_make_pair(members, 2);
  EXPECT_EQ(guide_pair_member(g), partner);
  // guide_pair_member answers from the guides alone, whereas paired_guide also wants the net to
  // have a topology record.
  EXPECT_EQ(paired_guide(g), nullptr);  // the net's pair is not active
  int topology_record = 0;
  // A non-null pointer is enough to make the pair active. It points at a local, so it is set back
  // to null right after the check.
  n->topology = &topology_record;
  EXPECT_EQ(paired_guide(g), partner);
  n->topology = nullptr;

  fromto_typ fromto;
  // The guide and the from-to refer to each other, and the count has to match the list. Detaching
  // must undo both: the list becomes empty and the count goes from 1 to 0.
  push_link(&fromto.guides, g);
  fromto.guide_count = 1;
  push_link(&g->fromto_list, &fromto);
  g->own_rule = clone_rule(nullptr);
  // Wire and guide are tied in both directions too. If the wire kept its pointer, it would refer
  // to a freed guide.
  push_link(&g->path, w);
  w->guide = g;
  const long long guides = live_guide_count();
  guide_detach_and_free(g, n);
  // Just one guide is freed. The partner survives, loses its pair and remains as the head of the
  // net's list.
  EXPECT_EQ(live_guide_count(), guides - 1);
  EXPECT_EQ(w->guide, nullptr);
  EXPECT_EQ(fromto.guides, nullptr);
  EXPECT_EQ(fromto.guide_count, 0);
  EXPECT_EQ(partner->pair, nullptr);
  EXPECT_EQ(n->first_guides, partner);
}

TEST_F(topology, ALoopWireGoesOnlyForItsOwnGuide) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  // Both ends of the wire are the same terminal, which is what makes it a loop wire.
  wire_typ* anchor = b.connection(n, p, p);
  guide_typ* g = add_guide(n, p, p);
  link_typ* list = nullptr;
  push_link(&list, anchor);
  EXPECT_FALSE(delete_terminal_loop_wire(&list, g, true));  // the wire realises no guide
  // The wire counts as the guide's own once it names g, and g's path lists it in turn. The
  // deletion then has to clear the caller's list, the net's list and the path, and withdraw
  // kPathValid.
  anchor->guide = g;
  push_link(&g->path, anchor);
  const long long wires = live_wire_count();
  EXPECT_TRUE(delete_terminal_loop_wire(&list, g, true));
  EXPECT_EQ(list, nullptr);  // the list does not keep the freed wire
  EXPECT_EQ(live_wire_count(), wires - 1);
  EXPECT_EQ(n->first_wire, nullptr);
  EXPECT_EQ(g->path, nullptr);  // nor does the guide's path
  EXPECT_FALSE(g->flags & guide_flags::kPathValid);
}

TEST_F(topology, GuideLabelsAndDescriptions) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* vp = make_terminal(XYZ);
  vp->init(50, 50, 1, 1, 0.0);
  vp->pname = memInternName("vp7");
  // The virtual-member bit makes the label say "Virt Pin". Further down it is exchanged for the
  // port flag, and the same terminal is labelled "Port".
  vp->kind_word |= term_kind::kVirtualMember;
  n->addTerm(vp);
  guide_typ* g = add_guide(n, p, vp);
  EXPECT_EQ(take(format_guide_label(g)), "from U1-1 to Virt Pin vp7");
  EXPECT_EQ(take(format_connection_description(g, 40, "    ", " (2)")), "U1-1 to Virt Pin vp7 (2)");
  // The description is 20 characters long. With the suffix it has 24 and fits the limit of 40;
  // against a limit of 10 it is too long, so a line break and the indent are appended for whatever
  // follows. The text itself is not split.
  EXPECT_EQ(take(format_connection_description(g, 10, "    ", "")), "U1-1 to Virt Pin vp7\n    ");
  vp->kind_word &= ~term_kind::kVirtualMember;
  vp->flags2 |= term_flags2::kPort;
  EXPECT_EQ(take(format_guide_label(g)), "from U1-1 to Port vp7");
}

TEST_F(topology, GuideLengthTakesTheSmallestLayerFactor) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 60, 41);
  guide_typ* g = add_guide(n, p, q);
  // The length is measured along the axes: 60 + 41 = 101. No layer has a factor yet.
  EXPECT_EQ(guide_length(g), 101);
  std::vector<rule_typ*> rules;
  for (int i = 1; i <= b.layers(); ++i) {
    rules.push_back(clone_rule(nullptr));
    // Layer 2 gets 0.5 and the others 0.75. The smallest one counts, so the length becomes 101 *
    // 0.5 = 50.5.
    rules.back()->length_factor = i == 2 ? 0.5 : 0.75;
    layer_record(i)->layer_rule = rules.back();
  }
  EXPECT_EQ(guide_length(g), 51);  // 50.5 rounds upward
  layer_record(3)->layer_rule = nullptr;  // a layer without a factor counts as 1
  EXPECT_EQ(guide_length(g), 51);
  g->flags |= guide_flags::kNoLength;
  EXPECT_EQ(guide_length(g), 0);
  // The layer records must let go of the rules before these are destroyed, or they would point at
  // freed memory.
  for (int i = 1; i <= b.layers(); ++i) layer_record(i)->layer_rule = nullptr;
  for (rule_typ* r : rules) destroy_rule(r);
}

TEST_F(topology, DaisyChainPointsPendingGuidesAwayFromTheSource) {
  net_typ* n = b.net("n");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* m = pin_at(n, 100, 0);
  term_typ* z = pin_at(n, 200, 0);
  constexpr uint32_t kPendingOrder = guide_flags::kPending | guide_flags::kComponentOrder;
  guide_typ* g1 = add_guide(n, m, a);  // points toward the source
  guide_typ* g2 = add_guide(n, z, m);
  g1->flags |= kPendingOrder;
  g2->flags |= kPendingOrder;
  // The numbering needs a source pin to know which way is outward. Without one both guides keep
  // the direction in which they were added.
  number_guide_chain(n);  // no source pin: orientations stay
  EXPECT_EQ(g1->from, m);
  EXPECT_EQ(g2->from, z);
  a->pin_type = term_pin_type::kSource;
  // Starting at a, the chain runs a, m, z. Both guides were added against it, so each has its ends
  // exchanged: m to a becomes a to m, and z to m becomes m to z.
  number_guide_chain(n);
  EXPECT_EQ(g1->from, a);
  EXPECT_EQ(g1->to, m);
  EXPECT_EQ(g2->from, m);
  EXPECT_EQ(g2->to, z);
  EXPECT_FALSE(guides_join(n, a, z));  // pending guides are no guide links
  g1->flags &= ~guide_flags::kPending;
  g2->flags &= ~guide_flags::kPending;
  EXPECT_TRUE(guides_join(n, a, z));
  EXPECT_EQ(z->subnet, 1);
}

// ---------------------------------------------------------------------------
// Path search

struct path_fixture : topology {
  // Two ways from P to Q: through the pin M (nearer Q) and through the via V.
  net_typ* n = b.net("n");
  // Members are initialised in the order of declaration, so the net must come before the terminals
  // and the terminals before the wires. Along the axes, the way through m measures 2000 and the
  // way through v 3000.
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 2000, 0);
  term_typ* m = pin_at(n, 1000, 0);
  term_typ* v = via_at(n, 1000, 500);
  wire_typ* pm = b.connection(n, p, m);
  wire_typ* mq = b.connection(n, m, q);
  wire_typ* pv = b.connection(n, p, v);
  wire_typ* vq = b.connection(n, v, q);
};

TEST_F(path_fixture, StrictPathsComeBeforeLooseOnes) {
  link_typ* loose = wires_between_terms(p, q, false);
  EXPECT_EQ(wires_of(loose), (std::vector<wire_typ*>{pm, mq}));  // the nearer way first
  // The search returns a list that the caller has to release. free_wire_list also disposes of
  // temporary wires a path may contain; real wires stay in the net.
  free_wire_list(loose);
  link_typ* strict = wires_between_terms(p, q, true);
  EXPECT_EQ(wires_of(strict), (std::vector<wire_typ*>{pv, vq}));  // no unlocked stretch past a pin
  free_wire_list(strict);
  EXPECT_EQ(wires_between_terms(p, p, false), nullptr);

  guide_typ* g = add_guide(n, p, q);
  // The guide lookup gets the strict path although the loose one is nearer. Having found it, it
  // marks the path valid and makes both wires point back at the guide.
  EXPECT_EQ(wires_of(get_path_list(g)), (std::vector<wire_typ*>{pv, vq}));
  EXPECT_TRUE(g->flags & guide_flags::kPathValid);
  EXPECT_EQ(pv->guide, g);
  EXPECT_EQ(vq->guide, g);
  EXPECT_FALSE(n->flags & net_flags::kSuspended);
  // This list belongs to the guide and is not freed here. The second call must return the same
  // pointer, not just an equal list.
  link_typ* kept = g->path;
  EXPECT_EQ(get_path_list(g), kept);  // a valid path is not searched again
  EXPECT_FALSE(guide_path_all_locked(g));
  pv->attributes |= wire_attr::kConnectionLock;
  vq->attributes |= wire_attr::kConnectionLock;
  EXPECT_TRUE(guide_path_all_locked(g));

  // Locked wires may pass a pin.
  pm->attributes |= wire_attr::kConnectionLock;
  mq->attributes |= wire_attr::kConnectionLock;
  // All four wires are locked by now, so the stretch past pin m is allowed and the nearer way wins
  // even in a strict search.
  link_typ* locked = wires_between_terms(p, q, true);
  EXPECT_EQ(wires_of(locked), (std::vector<wire_typ*>{pm, mq}));
  free_wire_list(locked);
}

TEST_F(path_fixture, OnlyALoosePathThroughAPinSuspendsTheNet) {
  // Removing both wires at the via leaves the way through pin m as the only connection, so a
  // strict search has nothing to find.
  delete_wire(pv, true);
  delete_wire(vq, true);
  guide_typ* g = add_guide(n, p, q);
  // The loose path is stored and marked valid, yet its wires do not point back at the guide and
  // the net is marked suspended. A valid path alone is therefore no sign that the guide owns its
  // wires.
  rebuild_guide(g, true);
  EXPECT_EQ(wires_of(g->path), (std::vector<wire_typ*>{pm, mq}));
  EXPECT_TRUE(g->flags & guide_flags::kPathValid);
  EXPECT_EQ(pm->guide, nullptr);  // a loose path does not claim its wires
  EXPECT_TRUE(n->flags & net_flags::kSuspended);
  EXPECT_TRUE(path_joins_pins(g->path));
  // A fixed connection among them accounts for one of the pins.
  pm->attributes |= wire_attr::kFix;
  EXPECT_FALSE(path_joins_pins(g->path));
}

TEST_F(path_fixture, WalkingAPathSettlesEachWiresDirection) {
  struct seen {
    std::vector<std::pair<wire_typ*, bool>> steps;
  } s;
  // The callback gets its context as an untyped pointer, so the lambda captures nothing and
  // receives the record of steps through data.
  auto visit = [](wire_typ* w, bool reversed, void* data) {
    static_cast<seen*>(data)->steps.emplace_back(w, reversed);
  };
  vq->setTerms(q, v, true);  // the second wire runs against the path
  link_typ* path = nullptr;
  // push_link adds at the head, so the wires are pushed last to first: the path reads pv, vq.
  push_link(&path, vq);
  push_link(&path, pv);
  // The direction follows from the terminal that neighbouring wires share, not from how a wire was
  // drawn. Both meet at v: pv runs from p to v and is forward, while vq runs from q to v and is
  // reversed.
  walk_path_list(path, q, nullptr, visit, &s);
  EXPECT_EQ(s.steps, (std::vector<std::pair<wire_typ*, bool>>{{pv, false}, {vq, true}}));
  pv->setTerms(v, p, true);  // now the first one runs against it too
  s.steps.clear();
  walk_path_list(path, q, nullptr, visit, &s);
  EXPECT_EQ(s.steps, (std::vector<std::pair<wire_typ*, bool>>{{pv, true}, {vq, true}}));
  EXPECT_EQ(common_term(pv, vq), v);
  // far_term gives the end of its first argument that the second wire does not touch: pv joins v
  // and p, and v is shared, so the answer is p.
  EXPECT_EQ(far_term(pv, vq), p);
  link_typ* terms = terms_along_path(p, q);
  std::vector<term_typ*> met;
  for (link_typ* l = terms; l; l = l->next) met.push_back(static_cast<term_typ*>(l->item));
  free_links(terms);
  EXPECT_EQ(met, (std::vector<term_typ*>{q, m, p}));  // newest first
  // Releases the list cells only. The wires in them belong to the net and must stay.
  free_links(path);
}

TEST_F(topology, PowerPlanesAndShortRingsGiveTemporaryLinks) {
  net_typ* power = b.net("VCC");
  power->flags |= net_flags::kPowerNet;
  term_typ* a = pin_at(power, 0, 0);
  term_typ* c = pin_at(power, 500, 0);
  // Both pins count as joined to a plane, so a loose search connects them without any real wire.
  // The path consists of two temporary links, one starting at each pin.
  a->contact |= kTermPlaneConnected;
  c->contact |= kTermPlaneConnected;
  const long long wires = live_wire_count();
  link_typ* path = wires_between_terms(a, c, false);
  ASSERT_EQ(count_links(path), 2);
  auto steps = wires_of(path);
  EXPECT_TRUE(steps[0]->isDummyPowerLink());
  EXPECT_EQ(steps[0]->termFrom(), a);
  EXPECT_TRUE(steps[1]->isDummyPowerLink());
  EXPECT_EQ(steps[1]->termFrom(), c);
  EXPECT_EQ(wires_between_terms(a, c, true), nullptr);  // strict takes no plane shortcut
  // Set beforehand so that the check after the release means something: disposing of temporary
  // wires must not make the net's super wires invalid, as a change to real wiring might.
  power->flags |= net_flags::kSuperValid;
  free_wire_list(path);
  EXPECT_EQ(live_wire_count(), wires);
  EXPECT_TRUE(power->flags & net_flags::kSuperValid);  // freeing a path changes nothing of the net

  net_typ* n = b.net("n");
  term_typ* s1 = pin_at(n, 0, 1000);
  term_typ* s2 = pin_at(n, 10, 1000);
  wire_typ* real = b.connection(n, s2, pin_at(n, 10, 2000));
  // The ring joins the two pins without a wire between them. A loose search bridges it with one
  // temporary no-link wire, and a strict search finds nothing.
  join_short_rings(s1, s2);
  path = wires_between_terms(s1, s2, false);
  ASSERT_EQ(count_links(path), 1);
  auto* link = static_cast<wire_typ*>(path->item);
  EXPECT_TRUE(link->isNoLink());
  EXPECT_EQ(link->termFrom(), s1);
  EXPECT_EQ(link->termTo(), s2);
  EXPECT_EQ(wires_between_terms(s1, s2, true), nullptr);
  free_wire_list(path);
  // The one wire above the starting count is the real connection at s2. The temporary link is
  // gone.
  EXPECT_EQ(live_wire_count(), wires + 1);
  EXPECT_EQ(real->state(), WIRE_ATTEMPTED);  // the real wire stays
  dissolve_short_ring(s1);
}

// ---------------------------------------------------------------------------
// Runs and super wires

TEST_F(topology, AChainThroughViasIsOneSuperWire) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 3000, 0);
  term_typ* v1 = via_at(n, 1000, 0);
  term_typ* v2 = via_at(n, 2000, 0);
  // The wires are created out of order, and w2 and w3 are drawn against the direction from p to q,
  // so neither creation order nor drawn direction can give the path.
  wire_typ* w2 = routed(n, v2, v1);  // middle wire, drawn backwards
  wire_typ* w3 = routed(n, q, v2);
  wire_typ* w1 = routed(n, p, v1);
  build_super(n);
  ASSERT_NE(n->first_guides, nullptr);
  guide_typ* g = n->first_guides;
  EXPECT_EQ(g->next, nullptr);
  EXPECT_TRUE((g->from == p && g->to == q) || (g->from == q && g->to == p));
  auto path = wires_of(g->path);
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path[1], w2);
  EXPECT_EQ(path.front()->termFrom(), g->from);  // oriented along the run
  // After the build, each wire ends where the next one starts. Wires drawn the other way have had
  // their ends exchanged.
  for (size_t i = 0; i + 1 < path.size(); ++i) EXPECT_EQ(path[i]->termTo(), path[i + 1]->termFrom());
  EXPECT_EQ(path.back()->termTo(), g->to);
  for (wire_typ* w : {w1, w2, w3}) {
    EXPECT_EQ(w->guide, g);
    // Once a run has been used, its links are set to a marker and not to null, since null is what
    // ends a run that is still being followed.
    EXPECT_EQ(w->run_link, stale_run_marker());
  }
  EXPECT_TRUE(g->flags & guide_flags::kPathValid);
  EXPECT_TRUE(n->flags & net_flags::kSuperValid);
  build_super(n);  // nothing changed: nothing happens
  EXPECT_EQ(n->first_guides, g);
  EXPECT_EQ(w1->fromtoRule(), nullptr);
  rule_typ fromto;
  // A wire finds the rule through its guide, so setting it once on the guide covers the whole
  // path. The rule is a local and is unhooked again below.
  g->fromto_rule = &fromto;
  EXPECT_EQ(w3->fromtoRule(), &fromto);  // every wire of the guide answers with its rule
  g->fromto_rule = nullptr;
  EXPECT_EQ(guide_representative_wire(g), path.front());
}

TEST_F(topology, ABranchingViaStopsPlainRunsButNotBranchingOnes) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* v = via_at(n, 1000, 0);
  term_typ* near = pin_at(n, 1000, 300);
  term_typ* far = pin_at(n, 1000, -2000);
  wire_typ* in = routed(n, p, v);
  wire_typ* shortest = routed(n, v, near);
  routed(n, v, far);
  // Three wires meet at v, so the plain run stops there: it contains just the starting wire, and v
  // is flagged as the end of a run.
  wire_typ* run = collect_wire_run(in, 0);
  EXPECT_EQ(run, in);
  EXPECT_EQ(in->run_link, nullptr);
  EXPECT_TRUE(v->flag_byte & kTermRunEnd);
  term_typ *a = nullptr, *c = nullptr;
  // The branching variant goes on through v along the shorter branch: near is 300 away and far
  // 2000. It also reports both ends of the run, here p and near.
  run = collect_branching_run(in, &a, &c);
  std::vector<wire_typ*> chain;
  for (wire_typ* w = run; w; w = w->run_link) chain.push_back(w);
  EXPECT_EQ(chain, (std::vector<wire_typ*>{in, shortest}));
  EXPECT_EQ(a, p);
  EXPECT_EQ(c, near);
  // The mark set while walking must be gone afterwards, or a later walk would take the via for one
  // already visited.
  EXPECT_FALSE(v->kind_word & kTermBranchWalk);
}

TEST_F(topology, ARingOfViasEndsTheRun) {
  net_typ* n = b.net("n");
  term_typ* v1 = via_at(n, 0, 0);
  term_typ* v2 = via_at(n, 1000, 0);
  term_typ* v3 = via_at(n, 0, 1000);
  wire_typ* first = routed(n, v1, v2);
  routed(n, v2, v3);
  routed(n, v3, v1);
  std::vector<wire_typ*> chain;
  // The limit of ten keeps the test from looping forever should the run be linked into a circle. A
  // correct run stops after the third wire.
  for (wire_typ* w = collect_wire_run(first, 0); w && chain.size() < 10; w = w->run_link) chain.push_back(w);
  EXPECT_EQ(chain.size(), 3u);  // each wire once, and the chain ends
  // The net has no pin at which a run could begin or end, yet the build finishes and still creates
  // a guide.
  build_super(n);
  EXPECT_NE(n->first_guides, nullptr);
}

TEST_F(topology, AnUnwiredComponentOrderGuideSuspendsTheNet) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 1000, 0);
  guide_typ* g = add_guide(n, p, q);
  g->flags |= guide_flags::kComponentOrder;
  build_super(n);
  EXPECT_EQ(n->first_guides, g);  // an order guide stays
  EXPECT_EQ(g->path, nullptr);
  EXPECT_TRUE(n->flags & net_flags::kSuspended);

  // Wired, the order guide claims the wire and marks it.
  n->flags &= ~(net_flags::kSuspended | net_flags::kSuperValid);
  wire_typ* w = b.connection(n, p, q);
  build_super(n);
  EXPECT_EQ(n->first_guides, g);
  EXPECT_EQ(g->next, nullptr);  // no second guide for the claimed wire
  EXPECT_EQ(w->guide, g);
  EXPECT_TRUE(w->marks & wire_marks::kGuideWire);
  EXPECT_FALSE(n->flags & net_flags::kSuspended);
}

TEST_F(topology, GuidesMoveToThePinsTheirWiringReaches) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* v = via_at(n, 1000, 0);
  term_typ* near = pin_at(n, 1000, 300);
  term_typ* far = pin_at(n, 1000, -2000);
  routed(n, p, v);
  routed(n, v, near);
  routed(n, v, far);
  build_super(n);  // the branching via ends three super wires
  // Looks for the guide between p and the via in either direction, since the build does not
  // promise which end comes first, and counts all guides on the way.
  guide_typ* to_via = nullptr;
  int guides = 0;
  for (guide_typ* g = n->first_guides; g; g = g->next, ++guides)
    if ((g->from == p && g->to == v) || (g->from == v && g->to == p)) to_via = g;
  EXPECT_EQ(guides, 3);
  ASSERT_NE(to_via, nullptr);
  // The one guide at p ends at a via, which does not count as a pin.
  EXPECT_EQ(count_guides_to_pins(p), 0);
  // Seen from v and leaving out the side of p, two pins can be reached: near at 300 and far at
  // 2000. The closer one is chosen.
  EXPECT_EQ(find_best_far_pin(v, p, false), near);
  EXPECT_EQ(find_best_far_pin(p, v, false), p);  // a pin is its own far pin
  EXPECT_EQ(best_pin_along_wires(v, p, true), near);
  EXPECT_EQ(nearest_pin_through_wiring(v, p, far, 77), far);
  int counter = 0;
  // The end at v moves on to near while the end at p, already a pin, stays. The path grows from
  // one wire to two, and the counter goes up by one for the moved guide.
  EXPECT_TRUE(move_guide_to_far_pins(to_via, &counter));
  EXPECT_TRUE((to_via->from == p && to_via->to == near) || (to_via->from == near && to_via->to == p));
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(count_guides_to_pins(p), 1);
  EXPECT_EQ(wires_of(to_via->path).size(), 2u);
}

// ---------------------------------------------------------------------------
// Cliques

TEST_F(topology, AStrongWireMakesATwoMemberClique) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 100, 0);
  b.connection(n, p, q)->setJoinType(JOIN_STRONG);
  n->collectCliques();
  EXPECT_TRUE(n->flags2 & net_flags::kCliquesValid);
  EXPECT_FALSE(n->flags2 & net_flags::kWeakJoins);
  link_typ* members = term_lookup_key(p, kCliqueKeyStrong);
  ASSERT_NE(members, nullptr);
  // Both terminals answer with the same list, not with equal copies, so a change through one is
  // seen through the other.
  EXPECT_EQ(term_lookup_key(q, kCliqueKeyStrong), members);  // one shared list
  EXPECT_EQ(count_links(members), 2);
  EXPECT_EQ(term_lookup_key(p, kCliqueKeyWeak), nullptr);
}

TEST_F(topology, AWeakRingIsOneCliqueAndStoringAgainReplacesIt) {
  net_typ* n = b.net("n");
  term_typ* t1 = pin_at(n, 0, 0);
  term_typ* t2 = pin_at(n, 100, 0);
  term_typ* t3 = pin_at(n, 0, 100);
  b.connection(n, t1, t2)->setJoinType(JOIN_WEAK);
  b.connection(n, t2, t3)->setJoinType(JOIN_WEAK);
  // The third wire closes the ring. The collector meets terminals it has already visited, traces
  // that twice, and still ends up with three members, none of them doubled.
  b.connection(n, t3, t1)->setJoinType(JOIN_WEAK);
  trace_output_on = true;
  output_capture cap;
  n->collectCliques();
  trace_output_on = false;
  EXPECT_EQ(cap.out(), "## collect_clique_type sees loop\n## collect_clique_type sees loop\n");
  EXPECT_TRUE(n->flags2 & net_flags::kWeakJoins);
  link_typ* members = term_lookup_key(t1, kCliqueKeyWeak);
  EXPECT_EQ(count_links(members), 3);
  EXPECT_EQ(term_lookup_key(t3, kCliqueKeyWeak), members);

  const long long entries = live_identical_count();
  link_typ* fresh = nullptr;
  push_link(&fresh, t1);
  // The new group consists of t1 alone. Three entries shrink to one, which accounts for the
  // difference of two, and t2 and t3 no longer answer for the key. The list is stored as it is,
  // not copied, so the test does not free it.
  store_clique(fresh, kCliqueKeyWeak);  // the old group goes from every partner
  EXPECT_EQ(live_identical_count(), entries - 2);
  EXPECT_EQ(term_lookup_key(t2, kCliqueKeyWeak), nullptr);
  EXPECT_EQ(term_lookup_key(t1, kCliqueKeyWeak), fresh);

  // The reach of the clique: the routed wiring from t1 reaches the pin t2.
  n->collectCliques();
  count_weak_clique_reach(n, true);
  EXPECT_EQ(term_keyed_entry(t1, kCliqueKeyWeak)->count, 0);  // unrouted wires reach nothing
}

TEST_F(topology, CliqueSetsStaySmallAndWalkShapes) {
  net_typ* n = b.net("n");
  std::vector<term_typ*> terms;
  for (int i = 0; i < 12; ++i) terms.push_back(pin_at(n, i * 100, 0));
  clique_set set;
  set.add(terms[0]);
  // Adding a member twice leaves the count at 1.
  set.add(terms[0]);
  EXPECT_EQ(set.count(), 1);
  set.add(terms[1]);
  std::vector<shape_typ*> shapes;
  for (shape_typ* s = set.firstShape(); s; s = set.nextShape()) shapes.push_back(s);
  EXPECT_EQ(shapes.size(), 2u);  // one pad each
  // A terminal without a padstack contributes no shape. It is placed between two pins below, so
  // the walk yields the first pad and never gets to the second.
  term_typ* bare = make_terminal(XYZ);
  n->addTerm(bare);
  clique_set stops;
  stops.add(terms[0]);
  stops.add(bare);
  stops.add(terms[1]);
  int walked = 0;
  for (shape_typ* s = stops.firstShape(); s; s = stops.nextShape()) ++walked;
  EXPECT_EQ(walked, 1);  // a member without shapes ends the walk
  // The first two terminals are in the set already, so these twelve additions bring it to twelve
  // members, not fourteen.
  for (term_typ* t : terms) set.add(t);
  EXPECT_TRUE(set.contains(terms[11]));
  EXPECT_FALSE(set.contains(bare));
  int members = 0;
  for (term_typ* t = set.first(); t; t = set.next()) ++members;
  EXPECT_EQ(members, 12);
}

// ---------------------------------------------------------------------------
// Subnets and islands

TEST_F(topology, SubnetListsGrowMergeAndStayApart) {
  net_typ* n = b.net("n");
  std::vector<term_typ*> terms;
  for (int i = 0; i < 40; ++i) terms.push_back(via_at(n, i * 10, 0));
  subnet_lists lists;
  lists.build(n, true);
  // Forty terminals need 42 buckets, more than the 32 that are built in, so separate storage is
  // used until destroy() returns to the built-in buckets.
  EXPECT_EQ(lists.capacity(), 42);
  EXPECT_FALSE(lists.usesBuiltInBuckets());
  lists.destroy();
  EXPECT_TRUE(lists.usesBuiltInBuckets());
  EXPECT_EQ(lists.capacity(), 32);

  net_typ* small = b.net("small");
  term_typ* s[4];
  for (int i = 0; i < 4; ++i) s[i] = via_at(small, i * 10, 100);
  // The numbers are given by hand, and building with false takes them as they are. With true, as
  // for the larger net, each terminal starts in a subnet of its own.
  s[0]->subnet = 5, s[1]->subnet = 2, s[2]->subnet = 5, s[3]->subnet = 2;
  lists.build(small, false);
  subnet_lists other;  // alive at the same time: its buckets are its own
  other.build(n, true);
  // Moves subnet 5 into subnet 2: the terminals are renumbered as well as relinked, and bucket 5
  // is left empty.
  lists.merge(5, 2);
  std::vector<term_typ*> merged;
  for (link_typ* l = lists.terms(2); l; l = l->next) merged.push_back(static_cast<term_typ*>(l->item));
  // Subnet 5's terminals come first, each list newest first.
  EXPECT_EQ(merged, (std::vector<term_typ*>{s[0], s[2], s[1], s[3]}));
  EXPECT_EQ(s[0]->subnet, 2);
  EXPECT_EQ(lists.terms(5), nullptr);
  EXPECT_EQ(count_links(other.terms(3)), 1);
  const int alarms = assertion_count;
  output_capture cap;
  // Nothing is left in subnet 5, which raises an alarm but must not disturb the four terminals in
  // subnet 2. The message is checked only while fewer than ten alarms were counted before.
  lists.merge(5, 2);  // from an empty subnet
  if (alarms < 10) {
    EXPECT_NE(cap.err().find("expected condition not true: last"), std::string::npos);
  }
  EXPECT_EQ(count_links(lists.terms(2)), 4);
}

TEST_F(topology, IslandsFollowLiveWiresOnly) {
  net_typ* n = b.net("n");
  term_typ* p = pin_at(n, 0, 0);
  term_typ* q = pin_at(n, 100, 0);
  term_typ* r = pin_at(n, 200, 0);
  // Without wires each terminal is an island of its own, numbered 1 for r, 2 for q and 3 for p.
  EXPECT_EQ(number_net_islands(n), 3);
  EXPECT_EQ(r->subnet, 1);  // in the order of the terminal list (newest first)
  EXPECT_EQ(p->subnet, 3);
  wire_typ* w = b.connection(n, p, q);
  EXPECT_EQ(number_net_islands(n), 2);
  EXPECT_EQ(p->subnet, q->subnet);
  // The wire is still in the net, but its type takes it out of the search, so the count goes back
  // from 2 to 3.
  w->setType(WIRE_DELETED);
  EXPECT_EQ(number_net_islands(n), 3);

  net_typ* chain = b.net("chain");
  // A search that called itself once per terminal would nest ten thousand calls deep on this
  // chain.
  constexpr int kLength = 10000;
  term_typ* previous = via_at(chain, 0, 0);
  for (int i = 1; i < kLength; ++i) {
    term_typ* next = via_at(chain, i, 0);
    add_wire(previous, next, 0, 0, chain, nullptr, nullptr, false);
    previous = next;
  }
  EXPECT_EQ(number_net_islands(chain), 1);
}

// Where copper joins terminals: a wire at its own ends, the design's own
// wiring also at a routed via it passes over, pads never by themselves,
// wires with each other.
TEST_F(topology, CopperJoinsTerminalsThroughTheWiresEndsAndTheViasFixedWiringPasses) {
  // One row of the table below: a description that also names the net and labels a failure, a
  // function that builds the wiring, and the number of islands expected.
  struct copper_case {
    const char* what;
    // Builds the case's terminals and wiring on the net at height y.
    std::function<void(topology&, net_typ*, int32_t)> build;
    int islands;
  };
  const copper_case cases[] = {
      {"a wire joins the pads at its ends",
       [](topology& f, net_typ* n, int32_t y) { f.routed(n, f.pin_at(n, 0, y), f.pin_at(n, 100, y)); }, 1},
      {"a wire over a pad that is not its end leaves that pad apart",
       [](topology& f, net_typ* n, int32_t y) {
         term_typ* p = f.pin_at(n, 0, y);
         // This pad lies in the middle of the wire from 0 to 200 but is not one of its ends. The
         // two end pins form one island and this pad the other.
         f.pin_at(n, 100, y);
         f.routed(n, p, f.pin_at(n, 200, y));
       },
       2},
      {"pads that touch stay apart without wiring",
       [](topology& f, net_typ* n, int32_t y) {
         f.pin_at(n, 0, y);
         f.pin_at(n, 20, y);
       },
       2},
      {"a wire that stops short of its end does not reach it",
       [](topology& f, net_typ* n, int32_t y) {
         // The wire names the pin at 100 as its end, but its copper stops at 50. Being named as an
         // end is not enough: the copper has to arrive.
         f.b.wire(n, f.pin_at(n, 0, y), f.pin_at(n, 100, y), 1, 10, {{0, y}, {50, y}});
       },
       2},
      {"two wires that stop short of their ends join them where they meet",
       [](topology& f, net_typ* n, int32_t y) {
         term_typ* p = f.pin_at(n, 0, y);
         term_typ* q = f.pin_at(n, 200, y);
         // Each wire reaches the pin it starts from and stops halfway. They meet at x = 100, so
         // wire-to-wire contact joins the two pins.
         f.b.wire(n, p, q, 1, 10, {{0, y}, {100, y}});
         f.b.wire(n, q, p, 1, 10, {{200, y}, {100, y}});
       },
       1},
      {"a wire on another layer than its end's pad does not reach it",
       [](topology& f, net_typ* n, int32_t y) {
         padstack_typ* second_layer = f.b.padstack("second_layer", 10, {{2, 2}});
         f.routed(n, f.pin_at(n, 0, y), f.b.via(n, 100, y, second_layer), 1);
       },
       2},
      // The via's own wire is thin, so that only the via meets the wire
      // passing by.
      {"a routed wire over a via that is not its end leaves the via apart",
       [](topology& f, net_typ* n, int32_t y) {
         // The passing wire is 10 wide, so its copper reaches y + 5. The via's centre is at y + 7
         // and its own wire is 2 wide, reaching down to y + 6. The two wires therefore do not
         // touch, and whatever contact there is comes from the via.
         term_typ* v = f.via_at(n, 100, y + 7);
         f.routed(n, f.pin_at(n, 0, y), f.pin_at(n, 200, y));
         f.b.wire(n, v, f.pin_at(n, 100, y + 300), 1, 2, {{100, y + 7}, {100, y + 300}});
       },
       2},
      {"the design's own wire over a via its other wiring reaches joins it",
       [](topology& f, net_typ* n, int32_t y) {
         term_typ* v = f.via_at(n, 100, y + 7);
         // The geometry matches the previous case. The protected mark alone lets the passing wire
         // join the via, so two islands become one.
         f.routed(n, f.pin_at(n, 0, y), f.pin_at(n, 200, y))->setProtectedMark(true);
         f.b.wire(n, v, f.pin_at(n, 100, y + 300), 1, 2, {{100, y + 7}, {100, y + 300}});
       },
       1},
      {"a via that only the design's own wiring reaches leaves other fixed wiring it touches to the breakup",
       [](topology& f, net_typ* n, int32_t y) {
         term_typ* v = f.via_at(n, 100, y + 7);
         f.routed(n, f.pin_at(n, 0, y), f.pin_at(n, 200, y))->setProtectedMark(true);
         // Now the via's own wire carries the mark too. No other wiring reaches the via, so the
         // passing wire does not join it and two islands remain.
         f.b.wire(n, v, f.pin_at(n, 100, y + 300), 1, 2, {{100, y + 7}, {100, y + 300}})->setProtectedMark(true);
       },
       2},
      {"a junction without copper is joined where the wire ends on it",
       [](topology& f, net_typ* n, int32_t y) {
         // The point has no padstack and thus no copper that could be touched. Being the end of
         // the wire is what joins it.
         f.routed(n, f.pin_at(n, 0, y), design_builder::point(n, XYZ, 100, y));
       },
       1},
  };
  int32_t y = 0;
  for (const copper_case& c : cases) {
    net_typ* n = b.net(c.what);
    c.build(*this, n, y);
    EXPECT_EQ(number_net_islands(n), c.islands) << c.what;
    // Moves the next case up by 1000, well past the 300 that the tallest case needs, so the copper
    // of one case never meets that of another.
    y += 1000;
  }
}

// A net of many pieces, one of them far taller than the rest: a spine up
// the whole net and ribs at uneven heights from pins out to it.  A rib
// joins its pin to the spine wherever along it the two coppers meet, and
// not where the rib stops short.
TEST_F(topology, ALongWireJoinsEveryShortOneItMeetsInALargeNet) {
  net_typ* n = b.net("spine");
  constexpr int32_t kTop = 20000;
  term_typ* foot = pin_at(n, 0, 0);
  routed(n, foot, pin_at(n, 0, kTop));  // copper from x -5 to 5
  int apart = 0;
  for (int k = 1; k < 90; ++k) {
    // The remainder term shifts the ribs by up to 78, which makes their spacing uneven. Neighbours
    // still lie at least 211 - 78 = 133 apart, so ribs 10 wide do not touch each other. The
    // highest rib is below kTop.
    const int32_t y = k * 211 + (k % 7) * 13;
    // Two ribs in three meet the spine (one overlapping it by a unit, one
    // touching its side); the third stops three units short.
    const int32_t end = k % 3 == 0 ? 13 : (k % 3 == 1 ? 9 : 10);
    // A rib's copper reaches 5 beyond its last point, and the spine's edge is at x = 5. Ending at
    // 13 it reaches 8 and stays apart, at 9 it reaches 4 and overlaps, at 10 it just touches. The
    // rib names foot as its end but never gets there, so it can join only through the spine.
    b.wire(n, pin_at(n, 600, y), foot, 1, 10, {{600, y}, {end, y}});
    apart += k % 3 == 0;
  }
  // Of the 89 ribs, 29 have a k divisible by 3 and leave their pins alone. With the spine's island
  // that makes 30.
  EXPECT_EQ(number_net_islands(n), 1 + apart);
}

TEST_F(topology, PowerIslandsStartAtThePlanes) {
  net_typ* n = b.net("GND");
  n->flags |= net_flags::kPowerNet;
  term_typ* on_plane = pin_at(n, 0, 0);
  term_typ* joined = pin_at(n, 100, 0);
  term_typ* anchored = pin_at(n, 200, 0);
  term_typ* alone = pin_at(n, 300, 0);
  on_plane->contact |= kTermPlaneConnected;
  b.connection(n, on_plane, joined);
  // A wire from a terminal to itself ties the pin to the planes' island, although no wire leads to
  // another pin.
  b.connection(n, anchored, anchored);
  EXPECT_EQ(number_net_islands(n), 2);
  EXPECT_EQ(joined->subnet, 1);
  EXPECT_EQ(anchored->subnet, 1);
  // The planes' island is numbered first. This pin was added last and would otherwise come first
  // in the terminal list, yet it gets 2.
  EXPECT_EQ(alone->subnet, 2);
}

// ---------------------------------------------------------------------------
// Environment values and model names

TEST_F(topology, EnvironmentValuesReadTextAndNumber) {
  setenv("KV_TOPOLOGY_VALUE", "12abc", 1);
  env_value v = env_value::read("KV_TOPOLOGY_VALUE", false);
  EXPECT_STREQ(v.text, "12abc");
  // The number is read from the leading digits, so 12abc gives 12, while the text is kept whole.
  // An unset variable gives 0 as well, so the null text is what shows that it is missing.
  EXPECT_EQ(v.value, 12);
  unsetenv("KV_TOPOLOGY_VALUE");
  v = env_value::read("KV_TOPOLOGY_VALUE", false);
  EXPECT_EQ(v.text, nullptr);
  EXPECT_EQ(v.value, 0);
}

TEST_F(topology, PinModelNamesFallBackThroughImagePinAndImage) {
  net_typ* n = b.net("n");
  image_typ* img = b.image("TWO");
  b.image_pin(img, "1", 0, 0, pad);
  b.image_pin(img, "2", 100, 0, pad);
  place_typ* c = b.component("R1", img, 0, 0);
  term_typ* p1 = b.connect(n, c, "1");
  term_typ* p2 = b.connect(n, c, "2");
  EXPECT_EQ(pin_model_name_of(p1), nullptr);
  prop_value text;
  text.text = "RES_MODEL";
  // A name on the image serves all pins of its components that have nothing more specific.
  property_list_set(&img->properties, "pin_model_name", text, prop_kind::kText);
  EXPECT_EQ(take(pin_model_name_of(p1)), "RES_MODEL");  // the component's image
  prop_value number;
  number.int_value = 5;
  // The first image pin, "1", gets its own value, which takes precedence over the image's. It is
  // an integer and comes back as the text "5". Pin 2 still falls back to the image.
  img->pins->setProperty("pin_model_name", number, prop_kind::kInteger);
  EXPECT_EQ(take(pin_model_name_of(p1)), "5");  // the image pin of the same name
  EXPECT_EQ(take(pin_model_name_of(p2)), "RES_MODEL");
  p2->setProperty("pin_model_name", text, prop_kind::kText);
  EXPECT_EQ(take(component_model_name_of(c)), "RES_MODEL");
  EXPECT_EQ(take(pin_handle_name(p2)), "R1-2");
  prop_value real;
  real.real_value = 1.5;
  // Replaces the image's text under the same name. A real number is not turned into a name, so the
  // lookup for the component yields null.
  property_list_set(&img->properties, "pin_model_name", real, prop_kind::kReal);
  EXPECT_EQ(component_model_name_of(c), nullptr);  // a real value gives nothing
  prop_value own;
  own.text = "COMP_MODEL";
  property_list_set(&c->properties, "pin_model_name", own, prop_kind::kText);
  EXPECT_EQ(take(component_model_name_of(c)), "COMP_MODEL") << "the component's own list comes first";
  property_list_set(&c->properties, "pin_model_name", real, prop_kind::kReal);

  std::vector<term_typ*> net_pins, comp_pins;
  pin_handle h;
  // The two iterators differ in order: a net lists its newest terminal first, a component follows
  // the order of its pins.
  for (pin_iterator it = pin_iterator::of_net(n); it.next(&h);) net_pins.push_back(h.pin);
  for (pin_iterator it = component_handle{c}.pins(); it.next(&h);) comp_pins.push_back(h.pin);
  EXPECT_EQ(net_pins, (std::vector<term_typ*>{p2, p1}));
  EXPECT_EQ(comp_pins, (std::vector<term_typ*>{p1, p2}));
  free_property_list(img->properties);
  // Cleared after the release so that nothing reaches the freed list when the fixture is torn
  // down.
  img->properties = nullptr;
}

}  // namespace
