// Pair and bundle membership, the pair-partner ring and the small helpers
// that the pair code shares.
#include <gtest/gtest.h>

#include <cstdlib>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/pair_rules.h"
#include "database/shapes/shape_chains.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

struct pair_fixture : ::testing::Test {
  design_builder b{4};
  padstack_typ* pad = b.through_pad("via", 20);
  net_typ* p = b.net("p");
  net_typ* q = b.net("q");
  net_typ* r = b.net("r");
  net_typ* members2[2] = {p, q};
  net_typ* members3[3] = {p, q, r};
  dp_group_typ pair_group{nullptr, nullptr, 0, 2, members2};
  dp_group_typ bundle{nullptr, "Bus_A", 1, 3, members3};

  ~pair_fixture() override {
    dp_unregister_group(&pair_group);
    dp_unregister_group(&bundle);
  }
  void ring(std::initializer_list<term_typ*> terms) {
    term_typ* first = *terms.begin();
    term_typ* prev = nullptr;
    for (term_typ* t : terms) {
      if (prev) prev->pair_partner = t;
      prev = t;
    }
    prev->pair_partner = first;
  }
};

}  // namespace

TEST_F(pair_fixture, GroupMembershipOfPairsAndBundles) {
  dp_register_group(&pair_group);
  EXPECT_TRUE(dp_net_paired(p));
  EXPECT_FALSE(dp_net_paired(r));
  EXPECT_TRUE(dp_same_group(p, q));
  EXPECT_FALSE(dp_same_group(p, r));
  EXPECT_FALSE(dp_same_group(r, r));  // no group is not a shared group
  EXPECT_FALSE(dp_net_group_named(p));
  EXPECT_EQ(dp_differential_net_partner(p), q);
  EXPECT_EQ(dp_differential_net_partner(q), p);
  EXPECT_EQ(dp_differential_net_partner(r), nullptr);
  dp_group_iter it;
  EXPECT_EQ(dp_first_group_net(p, &it), p);
  EXPECT_EQ(dp_next_group_net(&it), q);
  EXPECT_EQ(dp_next_group_net(&it), nullptr);
  EXPECT_EQ(dp_first_group_net(r, &it), nullptr);

  // The same nets as a named bundle: grouped, but not paired.
  dp_unregister_group(&pair_group);
  EXPECT_EQ(p->topology, nullptr);
  dp_register_group(&bundle);
  EXPECT_TRUE(dp_same_group(p, r));
  EXPECT_FALSE(dp_net_paired(p));
  EXPECT_TRUE(dp_net_group_named(r));
  EXPECT_EQ(dp_first_group_net(p, &it), nullptr);  // members are listed only for pairs
  EXPECT_EQ(dp_differential_net_partner(p), nullptr);
  EXPECT_EQ(dp_find_group_by_name("bus_a"), &bundle);
  EXPECT_EQ(dp_find_group_by_name("bus_b"), nullptr);
  EXPECT_EQ(dp_find_group_by_name(nullptr), nullptr);
}

TEST_F(pair_fixture, APartnerOutsideItsOwnGroupIsCorruptData) {
  net_typ* others[2] = {q, r};
  dp_group_typ broken{nullptr, nullptr, 0, 2, others};
  p->topology = &broken;
  trace_output_on = true;
  output_capture cap;
  EXPECT_EQ(dp_differential_net_partner(p), nullptr);
  trace_output_on = false;
  EXPECT_EQ(cap.out(), "## dp_differential_net_partner: pairs data corrupted.\n");
  p->topology = nullptr;
  // The pair router's placeholder net has no partner.
  dp_register_group(&pair_group);
  dp_placeholder_net = p;
  EXPECT_EQ(dp_differential_net_partner(p), nullptr);
  dp_placeholder_net = nullptr;
}

TEST_F(pair_fixture, PairRecordsOfGuidesAndWires) {
  term_typ* a = b.via(p, 0, 0, pad);
  term_typ* c = b.via(p, 100, 0, pad);
  term_typ* d = b.via(q, 0, 50, pad);
  term_typ* e = b.via(q, 100, 50, pad);
  wire_typ* wp = b.connection(p, a, c);
  wire_typ* wq = b.connection(q, d, e);
  guide_typ* gp = add_guide(p, a, c);
  guide_typ* gq = add_guide(q, d, e);
  wp->guide = gp;
  wq->guide = gq;
  EXPECT_FALSE(dp_conn_paired(wp));
  EXPECT_FALSE(dp_same_pair_id(wp, wq));
  dp_pair_wire_iter it;
  EXPECT_EQ(dp_first_pair_wire(gp, &it), gp);  // unpaired: only itself
  EXPECT_EQ(dp_next_pair_wire(&it), nullptr);

  guide_typ* members[2] = {gp, gq};
  dp_make_pair(members, 2);
  EXPECT_TRUE(dp_wire_paired(gq));
  EXPECT_TRUE(dp_conn_paired(wp));
  EXPECT_TRUE(dp_same_pair_id(wp, wq));
  EXPECT_EQ(dp_first_pair_wire(gq, &it), gp);  // record order, not the asking guide
  EXPECT_EQ(dp_next_pair_wire(&it), gq);
  EXPECT_EQ(dp_next_pair_wire(&it), nullptr);
  EXPECT_FALSE(dp_conn_group_named(gp));
  dp_register_group(&bundle);
  EXPECT_TRUE(dp_conn_group_named(gp));

  wp->kind |= WIRE_DELETED;
  EXPECT_FALSE(dp_conn_paired(wp));
  wp->kind &= ~wire_flags::kStateMask;
  dp_destroy_guide_pair(gp);
  wp->guide = wq->guide = nullptr;

  wire_typ* listed[2] = {wq, wp};
  dp_pair_wire_array = listed;
  dp_pair_wire_count = 2;
  int i = 0;
  EXPECT_EQ(dp_first_listed_wire(&i), wq);
  EXPECT_EQ(dp_next_listed_wire(&i), wp);
  EXPECT_EQ(dp_next_listed_wire(&i), nullptr);
  dp_pair_wire_array = nullptr;
  dp_pair_wire_count = 0;
}

TEST_F(pair_fixture, PartnerRingsAreWalkedWithinTheirLimit) {
  term_typ* t[4];
  for (int i = 0; i < 4; ++i) t[i] = b.via(p, i * 100, 0, pad);
  ring({t[0], t[1], t[2]});
  EXPECT_TRUE(in_super_chain(t[2], t[0], 3));
  EXPECT_TRUE(in_super_chain(t[1], t[0], 1));
  EXPECT_FALSE(in_super_chain(t[3], t[0], 3));
  EXPECT_FALSE(in_super_chain(t[0], t[0], 3));  // the start is not reached again
  trace_output_on = true;
  {
    output_capture cap;
    EXPECT_FALSE(in_super_chain(t[2], t[0], 1));
    EXPECT_EQ(cap.out(), "### The p_super chain is messed up.\n");
  }
  trace_output_on = false;

  // A ring longer than the limit loses only the asked terminal's link.
  cut_super_chain(t[0], 2);
  EXPECT_EQ(t[0]->pair_partner, nullptr);
  EXPECT_EQ(t[1]->pair_partner, t[2]);
  ring({t[0], t[1], t[2]});
  cut_super_chain(t[1], 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i]->pair_partner, nullptr) << i;
  // An open chain: only the start's link goes.
  t[0]->pair_partner = t[1];
  t[1]->pair_partner = t[3];
  cut_super_chain(t[0], 5);
  EXPECT_EQ(t[0]->pair_partner, nullptr);
  EXPECT_EQ(t[1]->pair_partner, t[3]);
}

TEST_F(pair_fixture, BestPairMatchPrefersRingsThenDistance) {
  // The wire a-c of p and candidates of q; partners a<->d and c<->e.
  term_typ* a = b.via(p, 0, 0, pad);
  term_typ* c = b.via(p, 1000, 0, pad);
  term_typ* d = b.via(q, 0, 40, pad);
  term_typ* e = b.via(q, 1000, 40, pad);
  term_typ* f = b.via(q, 0, 10, pad);
  term_typ* g = b.via(q, 1000, 10, pad);
  ring({a, d});
  ring({c, e});
  wire_typ* w = b.connection(p, a, c);
  wire_typ* near_pair = b.connection(q, f, g);   // closest by distance only
  wire_typ* one_end = b.connection(q, d, g);     // first end on a's ring
  wire_typ* crossed = b.connection(q, e, d);     // both ends, crossed
  wire_typ* second_only = b.connection(q, f, e);  // only the second end on a ring

  struct row {
    std::vector<wire_typ*> list;
    wire_typ* best;
  } rows[] = {
      {{near_pair, one_end}, one_end},
      {{near_pair, one_end, crossed}, crossed},
      {{near_pair, second_only}, near_pair},  // a second end alone counts as distance: 20 < 50
      {{second_only, near_pair}, near_pair},
      {{}, nullptr},
  };
  for (auto& r : rows) {
    link_typ* list = nullptr;
    for (wire_typ* x : r.list) list_append(&list, x);
    EXPECT_EQ(best_pair_match(w, list), r.best);
    free_links(list);
  }
  // Equal values: the first listed wins.
  link_typ* list = nullptr;
  list_append(&list, crossed);
  list_append(&list, b.connection(q, d, e));
  EXPECT_EQ(best_pair_match(w, list), crossed);
  free_links(list);
  for (term_typ* x : {a, c, d, e}) x->pair_partner = nullptr;
}

TEST_F(pair_fixture, MovingATerminalMovesItsShapes) {
  term_typ* v = b.via(p, 100, 200, pad);
  ASSERT_NE(v->shape, nullptr);
  const int32_t xlo = v->shape->xlo, yhi = v->shape->yhi;
  move_object_to(150, 180, v);
  EXPECT_EQ(v->x, 150);
  EXPECT_EQ(v->y, 180);
  EXPECT_EQ(v->shape->xlo, xlo + 50);
  EXPECT_EQ(v->shape->yhi, yhi - 20);
  move_object_to(150, 180, v);  // unchanged: nothing moves
  EXPECT_EQ(v->shape->xlo, xlo + 50);
}

TEST(pair_helpers, MatricesArraysAndLists) {
  EXPECT_EQ(zeroed_words(0), nullptr);
  EXPECT_EQ(zeroed_doubles(-3), nullptr);
  int32_t* w = zeroed_words(5);
  double* d = zeroed_doubles(3);
  EXPECT_EQ(w[4], 0);
  EXPECT_EQ(d[2], 0.0);
  std::free(w);
  std::free(d);

  int x = 0, y = 0;
  cell_matrix_typ* m = new_cell_matrix(7, &x, 3, 2);
  EXPECT_EQ(cell_matrix_kind(m), 7);
  EXPECT_EQ(cell_matrix_columns(m), 3);
  EXPECT_EQ(cell_matrix_rows(m), 2);
  EXPECT_EQ(cell_matrix_data(m), &x);
  set_cell_matrix_data(m, &y);
  EXPECT_EQ(cell_matrix_data(m), &y);
  EXPECT_EQ(cell_at(m, 2, 1), nullptr);
  set_cell(m, 2, 1, &x);
  set_cell(m, 0, 1, &y);
  EXPECT_EQ(m->cells[5], &x);  // row after row
  EXPECT_EQ(m->cells[3], &y);
  set_cell(m, 3, 0, &x);  // outside: ignored
  set_cell(m, 0, -1, &x);
  EXPECT_EQ(cell_at(m, 3, 0), nullptr);
  EXPECT_EQ(cell_at(nullptr, 0, 0), nullptr);
  EXPECT_EQ(cell_matrix_rows(nullptr), 0);
  set_cell(nullptr, 0, 0, &x);
  free_cell_matrix(m);

  link_typ* list = nullptr;
  link_typ* first = list_append(&list, &x);
  link_typ* second = list_append(&list, &y);
  EXPECT_EQ(list, first);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(last_node(list), second);
  EXPECT_EQ(last_node(nullptr), nullptr);
  free_links(list);
}

TEST(pair_helpers, ShapeChainNeighbours) {
  shape_typ* s1 = create_path_shape(nullptr, OBJ_WIRE, 0, 0, 10, 0, 10, 0, 1);
  shape_typ* s2 = create_path_shape(nullptr, OBJ_WIRE, 10, 0, 10, 10, 10, 0, 1);
  shape_typ* s3 = create_path_shape(nullptr, OBJ_WIRE, 10, 10, 20, 10, 10, 0, 1);
  s1->next = s2;
  s2->next = s3;
  EXPECT_EQ(shape_before(s1, s3), s2);
  EXPECT_EQ(shape_before(s1, s1), nullptr);
  EXPECT_EQ(shape_before(s1, nullptr), nullptr);
  EXPECT_EQ(last_shape(s1), s3);
  delete_shape_chain(s1, false);
}

TEST(pair_helpers, LayerArrays) {
  design_builder b{3};
  int32_t* a = new_layer_int_array(nullptr);
  EXPECT_FALSE(layer_array_any_set(a));
  a[3] = 7;
  EXPECT_TRUE(layer_array_any_set(a));
  int32_t* c = new_layer_int_array(a);
  EXPECT_EQ(c[3], 7);
  EXPECT_EQ(c[1], -1);
  const int32_t source[4] = {0, 10, 20, 30};
  const int32_t mask[4] = {1, 0, 1, 0};
  layer_array_copy_where(c, source, mask);
  EXPECT_EQ(c[1], -1);
  EXPECT_EQ(c[2], 20);
  EXPECT_EQ(c[3], 7);
  layer_array_copy(a, source);
  EXPECT_EQ(a[1], 10);
  EXPECT_EQ(a[3], 30);
  std::free(a);
  std::free(c);
}
