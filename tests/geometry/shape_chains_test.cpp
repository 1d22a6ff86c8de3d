/*
 * Exercises the editing of linked chains of path shapes: reversing, joining, ordering, merging and
 * offsetting them, and drawing outlines as chains. Most tests build a short chain from
 * coordinates, run one operation, and compare end points and directions with hand-worked values.
 * Other tests cover terminal circles, removal marks, wire inversion under undo, and layer
 * references. Zones, layer flags, the chain being built and the undo history are shared between
 * tests, so what a test changes there it puts back or clears before its shapes are freed.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "database/layers.h"
#include "database/links.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/wire_grid.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "test_design.h"
#include "undo/undo.h"
#include "undo/undo_stack.h"

namespace {

using segment = std::tuple<int32_t, int32_t, int32_t, int32_t>;

// Makes an unzoned path without an owning wire. The caller must delete it.
shape_typ* path(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width = 10) {
  return create_path_shape(nullptr, OBJ_WIRE, x1, y1, x2, y2, width, 0, 1);
}

// Links the segments in the order given, without checking that their ends meet, so tests can also
// build broken or shuffled chains. An empty list gives nullptr.
shape_typ* chain_of(std::initializer_list<segment> segments) {
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (const segment& s : segments) {
    shape_typ* p = path(std::get<0>(s), std::get<1>(s), std::get<2>(s), std::get<3>(s));
    if (tail) tail->next = p;
    else head = p;
    tail = p;
  }
  return head;
}

// For a path, xsize and ysize hold the end point, not a size, so a tuple reads as start x, start
// y, end x, end y.
std::vector<segment> points_of(const shape_typ* head) {
  std::vector<segment> out;
  for (; head; head = head->next) out.emplace_back(head->xpt, head->ypt, head->xsize, head->ysize);
  return out;
}

// Directions are stored beside the points, so they are checked separately: an operation could turn
// the points round and leave the direction stale.
std::vector<int> dirs_of(const shape_typ* head) {
  std::vector<int> out;
  for (; head; head = head->next) out.push_back(head->dir());
  return out;
}

TEST(ShapeChains, ReversingTwiceRestores) {
  shape_typ* c = chain_of({{0, 0, 0, 10}, {0, 10, 10, 20}, {10, 20, 30, 20}});
  // Marks the two outer ends of the chain. Reversing has to exchange lead and trail extensions
  // along with the points, so the last segment's trail becomes the new head's lead.
  c->setExtensionIndex1(1);
  c->next->next->setExtensionIndex2(1);
  std::vector<segment> before = points_of(c);
  std::vector<int> dirs = dirs_of(c);
  shape_typ* r = reverse_shape_chain(c);
  EXPECT_EQ(points_of(r), (std::vector<segment>{{30, 20, 10, 20}, {10, 20, 0, 10}, {0, 10, 0, 0}}));
  EXPECT_EQ(dirs_of(r), (std::vector<int>{DIR_W, DIR_SW, DIR_S}));
  EXPECT_EQ(r->leadExt(), 1);  // the old last segment's trail extension
  shape_typ* back = reverse_shape_chain(r);
  EXPECT_EQ(points_of(back), before);
  EXPECT_EQ(dirs_of(back), dirs);
  EXPECT_EQ(back->leadExt(), 1);
  EXPECT_EQ(last_shape_in_chain(back)->trailExt(), 1);
  // For three segments the one before the last is the second. A chain of one has none and gives
  // nullptr.
  EXPECT_EQ(shape_before_last(back), back->next);
  EXPECT_EQ(shape_before_last(last_shape_in_chain(back)), nullptr);
  delete_shape_chain(back, false);
}

TEST(ShapeChains, ReversingGlobalPaths) {
  gpath_typ* list = nullptr;
  gpath_typ* a = create_path_gpath(&list, OBJ_WIRE, 0, 0, 10, 0, 4, 0, 1);
  gpath_typ* b = create_path_gpath(&list, OBJ_WIRE, 10, 0, 10, 10, 4, 0, 1);
  a->next = b;
  // Global paths also carry a pointer to their predecessor in p_object, so reversal has two sets
  // of links to turn: the old tail ends with none, and a points back at b.
  b->setObject(a);
  a->polygon_word = 0x00020001u;
  gpath_typ* r = reverse_gpath_chain(a);
  EXPECT_EQ(r, b);
  EXPECT_EQ(r->p_object, nullptr);
  EXPECT_EQ(r->nextGPath(), a);
  EXPECT_EQ(a->p_object, b);
  // The two 16-bit halves of the word belong to the path's two ends and change places: 2 and 1
  // become 1 and 2.
  EXPECT_EQ(a->polygon_word, 0x00010002u);
  EXPECT_EQ(a->dir(), DIR_W);
  delete_gpath_chain(r, false);
}

TEST(ShapeChains, ReversingTheCurrentChainKeepsAppendingAtItsEnd) {
  // The chain under construction is global, so it has to be emptied before the first segment is
  // added.
  reset_current_chain();
  set_current_layer(2);
  shape_typ* a = add_path_on_layer(0, 0, 0, 10, 2, 4, 0, nullptr);
  shape_typ* b = add_path_on_layer(0, 10, 10, 10, 2, 4, 0, nullptr);
  EXPECT_EQ(a->dir(), DIR_N);
  EXPECT_EQ(b->zlo, 2);
  // The segment from (0, 10) to (10, 10) has width 4, so its box grows by 2 on all sides.
  EXPECT_TRUE(b->sameBox(box_typ(-2, 8, 12, 12)));
  // Reversal must move the builder's tail as well as its head. If the tail still pointed at b, the
  // next segment would replace b's link to a and lose that part of the chain.
  reverse_current_chain();
  EXPECT_EQ(shape_builder().head, b);
  shape_typ* c = add_path_on_layer(0, 0, -10, 0, 2, 4, 0, nullptr);
  // The reversed chain keeps its segments and gets the new one at its end.
  EXPECT_EQ(points_of(shape_builder().head), (std::vector<segment>{{10, 10, 0, 10}, {0, 10, 0, 0}, {0, 0, -10, 0}}));
  EXPECT_EQ(a->next, c);
  delete_shape_chain(shape_builder().head, false);
  // The builder still refers to the deleted shapes, so it is reset at once.
  reset_current_chain();
  clear_current_layer();
}

TEST(ShapeChains, JoiningChains) {
  // One segment per side, placed so that a different pair of ends meets in each row. An empty
  // joined list means the chains do not touch.
  struct row {
    const char* name;
    std::vector<segment> a, b, joined;
  } rows[] = {
      {"firsts meet", {{0, 0, 10, 0}}, {{0, 0, 0, 10}}, {{10, 0, 0, 0}, {0, 0, 0, 10}}},
      {"a then b", {{0, 0, 10, 0}}, {{10, 0, 10, 10}}, {{0, 0, 10, 0}, {10, 0, 10, 10}}},
      {"b then a", {{10, 0, 20, 0}}, {{0, 0, 10, 0}}, {{0, 0, 10, 0}, {10, 0, 20, 0}}},
      {"lasts meet", {{0, 0, 10, 0}}, {{10, 10, 10, 0}}, {{0, 0, 10, 0}, {10, 0, 10, 10}}},
      {"apart", {{0, 0, 10, 0}}, {{50, 50, 60, 60}}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    shape_typ* a = nullptr;
    shape_typ* b = nullptr;
    // Keeps just the last shape made, so a row must list a single segment on each side.
    for (const segment& s : r.a) a = path(std::get<0>(s), std::get<1>(s), std::get<2>(s), std::get<3>(s));
    for (const segment& s : r.b) b = path(std::get<0>(s), std::get<1>(s), std::get<2>(s), std::get<3>(s));
    // When the first ends meet, a is turned round, and when the last ends meet, b is. On success
    // the result owns both chains; on failure it is nullptr and both inputs still belong to the
    // caller.
    shape_typ* j = join_path_chains(a, b);
    EXPECT_EQ(points_of(j), r.joined);
    if (j) {
      delete_shape_chain(j, false);
    } else {
      delete_shape(a);
      delete_shape(b);
    }
  }
  shape_typ* only = path(0, 0, 1, 1);
  EXPECT_EQ(join_path_chains(nullptr, only), only);
  EXPECT_EQ(join_path_chains(only, nullptr), only);
  delete_shape(only);
}

TEST(ShapeChains, OrderingLooseSegments) {
  // A path (0,0)-(10,0)-(10,10)-(20,10)-(20,20) given shuffled and with two
  // segments drawn backwards, plus one that fits nowhere.
  shape_typ* stray = path(100, 100, 200, 100);
  // The stray segment goes at the head, so the ordering has to return a different head from the
  // one it was given.
  stray->next = chain_of({{10, 10, 10, 0}, {20, 10, 20, 20}, {0, 0, 10, 0}, {20, 10, 10, 10}});
  shape_typ* ordered = order_path_chain(stray);
  std::vector<segment> got = points_of(ordered);
  std::vector<segment> forward{{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 20, 10}, {20, 10, 20, 20}};
  std::vector<segment> backward{{20, 20, 20, 10}, {20, 10, 10, 10}, {10, 10, 10, 0}, {10, 0, 0, 0}};
  // Either direction is a valid answer, because loose segments do not say which end of the path
  // comes first.
  EXPECT_TRUE(got == forward || got == backward) << got.size();
  // Every segment ends where the next begins.
  for (const shape_typ* s = ordered; s && s->next; s = s->next) {
    EXPECT_EQ(s->xsize, s->next->xpt);
    EXPECT_EQ(s->ysize, s->next->ypt);
  }
  // The segment that fits nowhere is unlinked rather than deleted, so it must be freed on its own.
  EXPECT_EQ(stray->next, nullptr);
  delete_shape_chain(ordered, false);
  delete_shape(stray);
}

TEST(ShapeChains, MergingSegments) {
  use_test_design();
  // Two segments in line, one of zero length and one after a turn. The first two become (0, 0) to
  // (0, 20), the empty one disappears, and the turn is kept.
  shape_typ* c = chain_of({{0, 0, 0, 10}, {0, 10, 0, 20}, {0, 20, 0, 20}, {0, 20, 10, 20}});
  // Zoned first, so that merging has to take absorbed shapes out of the index and enter the
  // lengthened one with its new box.
  zone_shape_chain(c);
  shape_typ* m = merge_path_chain(c);
  EXPECT_EQ(points_of(m), (std::vector<segment>{{0, 0, 0, 20}, {0, 20, 10, 20}}));
  EXPECT_EQ(dirs_of(m), (std::vector<int>{DIR_N, DIR_E}));
  EXPECT_TRUE(m->zoned());
  // Width 10 adds 5 around the merged run from y 0 to 20, hence -5 to 25.
  EXPECT_TRUE(m->sameBox(box_typ(-5, -5, 5, 25)));
  EXPECT_EQ(route_zone_index()->checkAll(), 0);
  // A zero-length head takes its successor's place.
  shape_typ* z = chain_of({{5, 5, 5, 5}, {5, 5, 5, 50}});
  shape_typ* zm = merge_path_chain(z);
  // The head's address survives although its own segment had no length, so a pointer held to the
  // chain's start stays valid.
  EXPECT_EQ(zm, z);
  EXPECT_EQ(points_of(zm), (std::vector<segment>{{5, 5, 5, 50}}));
  // Different lengthen marks keep segments apart.
  shape_typ* l = chain_of({{0, 0, 0, 10}, {0, 10, 0, 20}});
  l->next->setLengthen(true);
  EXPECT_EQ(points_of(merge_path_chain(l)).size(), 2u);
  // The chain m is the one that was zoned, and it must leave the index before its shapes are
  // freed.
  unzone_shape_chain(m);
  for (shape_typ* head : {m, zm, l}) delete_shape_chain(head, false);
}

TEST(ShapeChains, RectangleOutlines) {
  shape_typ* r = rect_as_paths(0, 0, 10, 20, 2, 3);
  // The outline starts at the lower left corner and runs up first, then clockwise back to it.
  EXPECT_EQ(dirs_of(r), (std::vector<int>{DIR_N, DIR_E, DIR_S, DIR_W}));
  EXPECT_EQ(points_of(r), (std::vector<segment>{{0, 0, 0, 20}, {0, 20, 10, 20}, {10, 20, 10, 0}, {10, 0, 0, 0}}));
  EXPECT_EQ(r->zlo, 3);
  delete_shape_chain(r, false);
  shape_typ* rc = create_rect_shape(nullptr, OBJ_KEEPOUT, -5, 0, 10, 21, 1, 2);
  EXPECT_EQ(rc->xpt, 2);  // (-5 + 10) / 2, truncated
  EXPECT_EQ(rc->ypt, 10);
  // For a rectangle xsize is the width, 10 - (-5) = 15, unlike a path, where it is an end
  // coordinate.
  EXPECT_EQ(rc->xsize, 15);
  EXPECT_EQ(rc->dir(), DIR_N);
  delete_shape(rc);
}

TEST(ShapeChains, OctagonOutlines) {
  // Box 0..100 grown by 10: corners cut at 45 degrees by 15 (10 x sqrt 2,
  // rounded up).
  shape_typ* o = create_octagon_path(0, 0, 100, 100, 10, 4, 1, false, 0);
  std::vector<segment> got = points_of(o);
  // Fatal on a mismatch, since the checks below index eight segments.
  ASSERT_EQ(got.size(), 8u);
  // The first cut lies where x + y = 215, which is 15 beyond the box corner's sum of 200.
  EXPECT_EQ(got[0], segment(105, 110, 110, 105));
  EXPECT_EQ(dirs_of(o), (std::vector<int>{DIR_SE, DIR_S, DIR_SW, DIR_W, DIR_NW, DIR_N, DIR_NE, DIR_E}));
  // The modulo pairs the last segment with the first, so closure is tested as well as continuity.
  for (size_t i = 0; i < 8; ++i) {  // closed
    EXPECT_EQ(std::get<2>(got[i]), std::get<0>(got[(i + 1) % 8]));
    EXPECT_EQ(std::get<3>(got[i]), std::get<1>(got[(i + 1) % 8]));
  }
  delete_shape_chain(o, false);
  // Snapped to a grid of 25 the outer values move outwards.
  set_layer_wire_grid(25, 1, 0, 0);
  shape_typ* s = create_octagon_path(0, 0, 100, 100, 10, 4, 1, true, 0);
  int32_t xmax = 0;
  for (const shape_typ* p = s; p; p = p->next) xmax = std::max(xmax, p->xmax());
  // The unsnapped edge at 110 moves out to 125, the next multiple of 25. Rounding to the nearest
  // would give 100 and eat into the clearance.
  EXPECT_EQ(xmax, 125);
  delete_shape_chain(s, false);
  // The grid is a shared layer setting, so the value of 25 must not stay behind for other tests.
  set_layer_wire_grid(-1, 1, 0, 0);
}

TEST(ShapeChains, TerminalCircles) {
  use_test_design();
  term_typ t;
  t.setNode(XYZ);
  t.x = 3000, t.y = 4000;
  t.zlo = t.zhi = 2;
  shape_typ* c = create_xyz_term_shape(&t);
  EXPECT_EQ(t.shape, c);
  // A new circle starts fixed and with diameter 0. The first move gives it a size, enters it in
  // the zones and clears the fixed mark.
  EXPECT_TRUE(c->fixed());
  EXPECT_EQ(c->diameter, 0);
  move_xyz_term_shape(&t, 40, 3100, 4100);  // a fresh circle is sized by its first move
  EXPECT_EQ(t.x, 3100);
  EXPECT_TRUE(c->sameBox(box_typ(3080, 4080, 3120, 4120)));
  EXPECT_EQ(c->xsize, 40);
  // A circle keeps its diameter in xsize and its radius in ysize, here 40 and 20.
  EXPECT_EQ(c->ysize, 20);
  EXPECT_FALSE(c->fixed());
  EXPECT_TRUE(c->zoned());
  move_xyz_term_shape(&t, 80, 5000, 5000);  // not protected: nothing changes
  EXPECT_EQ(t.x, 3100);
  EXPECT_EQ(c->diameter, 40);
  // A virtual point takes the widest of its wires.
  wire_typ w1, w2;
  w1.width = 30;
  w2.width = 60;
  // The flag makes the update size the circle from the linked wires: the wider of 30 and 60 wins.
  t.kind_word |= term_kind::kVirtualMember;
  push_link(&t.plinks, &w1);
  push_link(&t.plinks, &w2);
  // Sets the flag on layer 4 and clears it on the others, so that there is one candidate for the
  // circle to move to.
  for (int l = 1; l <= kTestLayers; ++l) layer_record(l)->layer_flag = l == 4;
  update_xyz_term_shape(&t);
  EXPECT_EQ(c->diameter, 60);
  EXPECT_EQ(c->zlo, 4);  // none of its wires has shapes: it moves to the flagged layer
  EXPECT_TRUE(c->zoned());
  EXPECT_EQ(route_zone_index()->checkAll(), 0);
  layer_record(4)->layer_flag = false;
  free_links(t.plinks);
  t.plinks = nullptr;
  // The circle was zoned again by the update, so it leaves the index before it is deleted.
  unzone_shape(c);
  delete_shape(c);
}

// Four shapes separate the rules for removal: a protected wire keeps its shape, an ordinary one
// loses it, and a fixed mark saves a shape that has length but not one that is a mere point.
TEST(ShapeChains, WireMarksAndInversion) {
  wire_typ fixed_wire, loose;
  fixed_wire.setProtectedMark(true);
  shape_typ* kept = create_path_shape(&fixed_wire, OBJ_WIRE, 0, 0, 10, 0, 2, 0, 1);
  shape_typ* dropped = create_path_shape(&loose, OBJ_WIRE, 0, 0, 10, 0, 2, 0, 1);
  shape_typ* fixed_shape = create_path_shape(&loose, OBJ_WIRE, 0, 0, 10, 0, 2, 0, 1);
  fixed_shape->setFixed(true);
  shape_typ* fixed_point = create_path_shape(&loose, OBJ_WIRE, 5, 5, 5, 5, 2, 0, 1);
  fixed_point->setFixed(true);
  link_typ* list = nullptr;
  for (shape_typ* s : {kept, dropped, fixed_shape, fixed_point}) push_link(&list, s);
  // Marks shapes without freeing them, so the four can still be read and must be deleted below.
  mark_wire_shapes_for_removal(list);
  EXPECT_FALSE(kept->isDeleted());
  EXPECT_TRUE(dropped->isDeleted());
  EXPECT_FALSE(fixed_shape->isDeleted());
  EXPECT_TRUE(fixed_point->isDeleted());
  free_links(list);
  for (shape_typ* s : {kept, dropped, fixed_shape, fixed_point}) delete_shape(s);

  wire_typ w;
  w.shape = chain_of({{0, 0, 10, 0}, {10, 0, 10, 10}});
  term_typ from, to;
  w.from = &from;
  w.to = &to;
  begin_undoable_command(nullptr);
  // Counts from a base, since opening the command may already have added records. The inversion
  // itself must add exactly one.
  const int base = undo_stack_record_count();
  invert_wire_undoable(&w);
  EXPECT_EQ(undo_stack_record_count() - base, 1);
  finish_undoable_command();
  // The wire lives on the stack, so no history recorded for it may remain after the test.
  clear_undo_history();
  // The terminals are exchanged together with the geometry, so that from still stands at the end
  // where the chain starts.
  EXPECT_EQ(w.from, &to);
  EXPECT_EQ(points_of(w.shape), (std::vector<segment>{{10, 10, 10, 0}, {10, 0, 0, 0}}));
  link_typ* collected = nullptr;
  collect_unfixed_wire(&w, &collected);
  collect_unfixed_wire(&w, &collected);  // visited: once
  EXPECT_EQ(count_links(collected), 1);
  EXPECT_TRUE(w.shape->isDeleted());
  free_links(collected);
  delete_shape_chain(w.shape, false);
}

TEST(ShapeChains, OffsetChainsOfAnLShapedWire) {
  shape_typ* c = chain_of({{0, 0, 0, 100}, {0, 100, 100, 100}});
  shape_typ* a = nullptr;
  shape_typ* b = nullptr;
  // Width 6 and offset 10. The corner of the L moves diagonally with the offset: the inner chain
  // turns at y 90 and the outer one at 110, while the open ends shift only sideways. The source
  // chain is left as it was and freed separately.
  offset_path_chains(c, 6, 10, &a, &b);
  // Side a of a vertical start lies towards larger x: the inside of the turn.
  EXPECT_EQ(points_of(a), (std::vector<segment>{{10, 0, 10, 90}, {10, 90, 100, 90}}));
  EXPECT_EQ(points_of(b), (std::vector<segment>{{-10, 0, -10, 110}, {-10, 110, 100, 110}}));
  EXPECT_EQ(a->diameter, 6);
  EXPECT_EQ(a->objKind(), OBJ_WIRE);
  delete_shape_chain(a, false);
  delete_shape_chain(b, false);
  delete_shape_chain(c, false);
  // A diagonal start moves by the offset over the square root of two,
  // rounded up, on both axes.
  shape_typ* d = chain_of({{0, 0, 100, 100}});
  offset_path_chains(d, 6, 10, &a, &b);
  // Fatal when empty, because the direction is read from a below.
  ASSERT_NE(a, nullptr);
  // The offset is 10 / 1.414 = 7.07, rounded up to 8. Going up and to the right, side a lies on
  // the left of the run, whereas for the vertical start above it lies on the right.
  EXPECT_EQ(points_of(a), (std::vector<segment>{{-8, 8, 92, 108}}));
  EXPECT_EQ(a->dir(), DIR_NE);
  EXPECT_EQ(points_of(b), (std::vector<segment>{{8, -8, 108, 92}}));
  delete_shape_chain(a, false);
  delete_shape_chain(b, false);
  delete_shape_chain(d, false);
}

TEST(ShapeChains, NamedLayerReferences) {
  use_test_design();
  clear_layer_references();
  int top = add_layer_reference("top", 1, 0, false);
  int signal = add_layer_reference("Signal", 0, 0, false);
  int mirrored = add_layer_reference("mirror_of_2", 0, 2, false);
  shape_typ* s = new_shape();
  // Starts as an inverted range, so that the first resolved shape sets both bounds and later ones
  // can only widen them.
  int lo = kTestLayers, hi = 1;
  // The reference number stands in zhi while zlo is 0. Mirroring turns layer 2 into the second
  // from the other side, kTestLayers - 1. Without mirroring that reference cannot be resolved and
  // the shape keeps 0 and the number.
  struct row {
    int ref;
    bool mirror;
    int zlo, zhi;
  } rows[] = {{top, false, 1, 1}, {signal, false, 1, kTestLayers}, {mirrored, true, kTestLayers - 1, kTestLayers - 1},
              {mirrored, false, 0, mirrored}};
  for (const row& r : rows) {
    s->setLayers(0, r.ref);
    resolve_shape_layers(s, &lo, &hi, r.mirror);
    EXPECT_EQ(s->zlo, r.zlo) << r.ref;
    EXPECT_EQ(s->zhi, r.zhi) << r.ref;
  }
  // The unresolved row must not enter the range, or its zlo of 0 would have pulled the lower bound
  // below the first layer.
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, kTestLayers);
  s->setLayers(0, signal);
  // The answer depends on the reference the shape names: the shape itself still holds 0 and a
  // number in both checks.
  EXPECT_TRUE(layer_ref_is_resolved(s));
  s->setLayers(0, mirrored);
  EXPECT_FALSE(layer_ref_is_resolved(s));
  load_phase = 1;
  resolve_shape_layers(s, &lo, &hi, true);  // mirroring waits for the end of the read
  EXPECT_EQ(s->zlo, 0);
  // The phase is global, so the reading phase set above must not outlast this check.
  load_phase = 2;
  clear_layer_references();
  delete_shape(s);
}

}  // namespace
