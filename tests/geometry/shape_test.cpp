/*
 * Exercises shape records: their packed fields, copying, building, chaining, zoning, end
 * extensions and freeing. Shapes are made with new_shape, the create functions or the path helper,
 * changed through one call, checked by reading fields back, then freed by hand. Several tests
 * touch state shared by the whole program, such as the zone indexes, the extension table, the undo
 * stack and the builder's current chain and layer. They therefore call use_test_design before
 * zoning, reset the builder or compare against a count taken beforehand, and unzone shapes before
 * freeing them unless the deletion itself is under test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/push_state.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_queries.h"
#include "database/zones/zone.h"
#include "runtime/assertions.h"
#include "runtime/ptrset.h"
#include "support/capture.h"
#include "test_design.h"
#include "undo/undo.h"
#include "undo/undo_stack.h"

namespace {

// An observer that records what it hears and claims the shapes it is told to.
class recording_observer : public shape_observer {
 public:
  bool observes(shape_typ* s) override { return claimed.contains(s); }
  // Keeps only the address. The shape may be freed by the time a test looks, so entries are
  // compared as pointers and not followed.
  void destroyed(shape_typ* s) override { deaths.push_back(s); }
  void assigned(shape_typ* target, const shape_typ* source) override { copies.emplace_back(target, source); }
  ptrset claimed;
  std::vector<shape_typ*> deaths;
  std::vector<std::pair<shape_typ*, const shape_typ*>> copies;
};

shape_typ* path(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width = 10, int layer = 1) {
  return create_path_shape(nullptr, OBJ_WIRE, x1, y1, x2, y2, width, 0, layer);
}

TEST(Shapes, CodeTables) {
  // Reversing twice gives the starting code, and a direction shares its class with its reverse.
  // Codes 1 to 4 have one compass bit each and the diagonals combine two, so 5 is 1 | 4 and its
  // reverse 6 is 2 | 8. Codes 0 and 12 are their own reverse and have no bits.
  const struct {
    int dir, reverse, klass, compass;
  } rows[] = {{0, 0, 0, 0},      {1, 2, 1, 1},      {2, 1, 1, 2},      {3, 4, 2, 4},      {4, 3, 2, 8},
              {5, 6, 5, 1 | 4},  {6, 5, 5, 2 | 8},  {7, 8, 6, 2 | 4},  {8, 7, 6, 1 | 8},  {12, 12, 12, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(dir_reverse(r.dir), r.reverse) << r.dir;
    EXPECT_EQ(dir_class(r.dir), r.klass) << r.dir;
    EXPECT_EQ(dir_compass_bits(r.dir), r.compass) << r.dir;
  }
  EXPECT_TRUE(dirs_share_component(DIR_N, DIR_NE));
  EXPECT_FALSE(dirs_share_component(DIR_N, DIR_SE));
  const int with_net[] = {3, 4, 6, 7, 8, 9, 17, 20, 21, 26};
  int count = 0;
  // The total of ten, together with the check of the ten listed kinds, proves that no other kind
  // from 0 to 31 can have a net.
  for (int k = 0; k < 32; ++k) count += obj_kind_can_have_net(k);
  EXPECT_EQ(count, 10);
  for (int k : with_net) EXPECT_TRUE(obj_kind_can_have_net(k)) << k;
}

TEST(Shapes, FlagGroupFieldsAreIndependent) {
  shape_typ* s = new_shape();
  s->setShapeKind(TRAPEZOID);
  s->setDir(DIR_ALL_ANGLE);
  s->setObjKind(OBJ_MARKER);
  s->setZoned(true);
  EXPECT_EQ(s->shapeKind(), TRAPEZOID);
  EXPECT_EQ(s->dir(), DIR_ALL_ANGLE);
  EXPECT_EQ(s->objKind(), OBJ_MARKER);
  EXPECT_TRUE(s->zoned());
  // The bit was set by hand and the shape is in no index, so it is cleared again before the shape
  // is deleted.
  s->setZoned(false);
  // 8191 is the largest value 13 bits can hold, and 5 in the second index must leave it untouched.
  s->setExtensionIndex1(8191);
  s->setExtensionIndex2(5);
  EXPECT_EQ(s->leadExt(), 8191);
  EXPECT_EQ(s->trailExt(), 5);
  s->setPackedPolygonAttributes(0x74);  // code bit 2 and bits 4-6 set
  EXPECT_EQ(s->polygon_word & 0xFu, 0xFu);
  delete_shape(s);
}

TEST(Shapes, CopiesAreNeverZonedAndHaveNoValidRuleCache) {
  use_test_design();
  shape_typ* s = path(100, 100, 500, 100);
  ASSERT_TRUE(zone_add_shape(s));
  // Of the bits set here, the copy may keep only kConnect; the others describe work done on this
  // particular shape.
  s->state |= shape_state::kRuleCacheValid | shape_state::kLayerMark | shape_state::kViaGridMark |
              shape_state::kPairMark | shape_state::kConnect;
  s->stamp = 77;
  shape_typ* copy = new_shape(s);
  EXPECT_FALSE(copy->zoned());
  EXPECT_FALSE(copy->ruleCacheValid());
  EXPECT_EQ(copy->stamp, 0);
  EXPECT_TRUE(copy->connect());
  EXPECT_FALSE(copy->stateBit(shape_state::kLayerMark | shape_state::kViaGridMark | shape_state::kPairMark));
  EXPECT_TRUE(copy->sameBox(*s));
  // Plain assignment keeps the target's own identity bits.
  shape_typ* part_like = new_shape();
  *part_like = *s;
  EXPECT_FALSE(part_like->zoned());
  EXPECT_FALSE(part_like->isPolygonPart());
  // The index still refers to s, so s has to leave it before being freed.
  EXPECT_TRUE(unzone_shape(s));
  delete_shape(s);
  delete_shape(copy);
  delete_shape(part_like);
}

TEST(Shapes, ObserversFollowCopiesAndDeaths) {
  // Constructing the observer is enough for it to be told; no call here registers it.
  recording_observer watcher;
  shape_typ* a = new_shape();
  shape_typ* b = new_shape();
  a->setObserved();
  EXPECT_TRUE(a->isObservedAndListed());
  // An observed, registered source makes the target observed and registered.
  b->assign(*a);
  EXPECT_TRUE(b->isObservedAndListed());
  ASSERT_EQ(watcher.copies.size(), 1u);
  EXPECT_EQ(watcher.copies[0].first, b);
  // An unobserved source over an observed target removes the target.
  shape_typ* plain = new_shape();
  b->assign(*plain);
  EXPECT_FALSE(b->observed());
  EXPECT_FALSE(b->isObservedAndListed());
  // Deaths of observed shapes are told in list order; others are not.
  delete_shape(plain);
  delete_shape(a);
  // The list holds a alone, which also shows that the earlier death of the unobserved shape was
  // not told.
  EXPECT_EQ(watcher.deaths, std::vector<shape_typ*>{a});
  delete_shape(b);
  // b lost its observed state when plain was assigned to it, so its death adds nothing.
  EXPECT_EQ(watcher.deaths.size(), 1u);
}

TEST(Shapes, ReleasingObservedShapesKeepsThoseAnotherObserverClaims) {
  recording_observer watcher;
  shape_typ* a = new_shape();
  shape_typ* b = new_shape();
  a->setObserved();
  b->setObserved();
  watcher.claimed.insert(b);
  // The count covers the whole program, so shapes left by other tests may be included; hence at
  // least 2 below, not exactly 2.
  uint32_t before = observed_shape_count();
  release_observed_shapes();
  EXPECT_EQ(observed_shape_count(), 0u);
  EXPECT_GE(before, 2u);
  EXPECT_FALSE(a->observed());
  // The claimed shape keeps its observed bit although the list has been emptied, so the bit alone
  // does not prove that a shape is listed.
  EXPECT_TRUE(b->observed());
  EXPECT_FALSE(b->isObservedAndListed());
  delete_shape(a);
  delete_shape(b);
}

TEST(Shapes, BuilderLayers) {
  reset_current_chain();
  clear_current_layer();
  // The 1 is the direction argument, where the next call passes DIR_E, and not a layer. With no
  // current layer the shape gets 0 and 1 as its z range.
  shape_typ* none = create_shape(RECTANGLE, OBJ_KEEPOUT, 1, 0, 0, 10, 10, 0, -5, -5, 5, 5, nullptr);
  EXPECT_EQ(none->zlo, 0);
  EXPECT_EQ(none->zhi, 1);
  set_current_layer(3);
  shape_typ* on3 = create_shape(PATH, OBJ_WIRE, DIR_E, 0, 0, 10, 0, 4, -2, -2, 12, 2, nullptr);
  EXPECT_EQ(on3->zlo, 3);
  EXPECT_EQ(on3->zhi, 3);
  // A layer reference leaves zlo at 0, puts the layer in zhi and sets kLayerMark, unlike a plain
  // current layer, which fills both ends.
  set_current_layer_reference(5, true);
  shape_typ* ref = create_shape(CIRCLE, OBJ_TERM, 0, 0, 0, 0, 0, 8, -4, -4, 4, 4, nullptr);
  EXPECT_EQ(ref->zlo, 0);
  EXPECT_EQ(ref->zhi, 5);
  EXPECT_TRUE(ref->stateBit(shape_state::kLayerMark));
  // The three are chained in order on the builder's chain.
  EXPECT_EQ(shape_builder().head, none);
  EXPECT_EQ(none->next, on3);
  EXPECT_EQ(on3->next, ref);
  EXPECT_EQ(shape_builder().tail, ref);
  // The head is read from the builder, so the chain must be deleted before the reset.
  delete_shape_chain(shape_builder().head, false);
  reset_current_chain();
  clear_current_layer();

  shape_typ* head = nullptr;
  shape_typ* first = append_new_shape(&head, PATH, OBJ_WIRE, DIR_N, 0, 0, 0, 5, 2, -1, -1, 1, 6, 2, 2, nullptr);
  shape_typ* second = append_new_shape(&head, PATH, OBJ_WIRE, DIR_E, 0, 5, 5, 5, 2, -1, 4, 6, 6, 2, 2, nullptr);
  EXPECT_EQ(head, first);
  EXPECT_EQ(first->next, second);
  delete_shape_chain(head, false);
}

TEST(Shapes, EndExtensionIndexes) {
  shape_typ* s = path(0, 0, 0, 100, 20);
  begin_undoable_command(nullptr);
  // Taken after the command begins, so that anything the beginning itself records is not counted.
  const int base = undo_stack_record_count();
  auto last_type = [] { return undo_record_type_name(static_cast<int>(undo_record_code(undo_stack_first()))); };
  s->setStartExtension(10, false);  // half the width: the default
  EXPECT_EQ(s->leadExt(), 0);
  EXPECT_EQ(undo_stack_record_count() - base, 0);  // unchanged: nothing recorded
  s->setStartExtension(-2, false);
  EXPECT_EQ(s->leadExt(), 1);
  EXPECT_STREQ(last_type(), "UnSetShapeLeadExt");
  // Compare with -2 above, which has index 1 of its own: -7 falls back to index 0, the half-width
  // default, which startExtension reports as -1.
  s->setStartExtension(-7, false);
  EXPECT_EQ(s->leadExt(), 0);
  s->setEndExtension(25, false);
  // Indexes 0 and 1 are taken by the default and by -2, so real lengths start at 2. The exact
  // index depends on what earlier tests registered.
  EXPECT_GE(s->trailExt(), 2);
  EXPECT_EQ(s->endExtension(), 25);
  EXPECT_STREQ(last_type(), "UnSetShapeTrailExt");
  EXPECT_EQ(s->startExtension(), -1);
  int32_t lead, trail;
  s->setStartExtension(-2, false);
  s->extensionLengths(lead, trail);
  EXPECT_EQ(lead, 4);  // 10 x 0.414..., truncated
  EXPECT_EQ(trail, 25);
  finish_undoable_command();
  // Drops the undo records made for s before s itself is freed.
  clear_undo_history();
  delete_shape(s);
}

TEST(Shapes, ExtensionChangeOfAZonedShapeRezonesIt) {
  use_test_design();
  shape_typ* s = path(1000, 1000, 1000, 9000, 20);
  zone_add_shape(s);
  s->setEndExtension(3000, true);
  EXPECT_TRUE(s->zoned());
  EXPECT_EQ(s->yhi, 12000);  // the trail end moved out by 3000
  // Found through the index where the extension reaches.
  ZoneSearch* z = zone_search_box(990, 11500, 1010, 11600, 1, 1, 0);
  EXPECT_EQ(z->next(), s);
  z->release();
  EXPECT_EQ(route_zone_index()->checkAll(), 0);
  EXPECT_TRUE(unzone_shape(s));
  delete_shape(s);
}

// The table has room for 8191 lengths; the one position whose index would not
// fit and everything after the limit get the half-width extension, and the
// limit message comes once.  Run apart: the table is program-wide.
TEST(ShapesDeathTest, ExtensionTableLimit) {
  // The statement runs in a child process, so the filled table does not reach other tests. Exit
  // codes 1 to 4 tell which step failed.
  EXPECT_EXIT(
      {
        int base = extension_table_count();
        int last = 0;
        for (int i = base; i < 8190; ++i) last = register_extension(1000000 + i);
        if (last != 8191) std::_Exit(1);
        if (register_extension(2000000) != 0) std::_Exit(2);  // position 8191: index would be 8192
        if (register_extension(1000000 + base) != base + 2) std::_Exit(3);  // known lengths keep their index
        int refused = register_extension(3000000);
        int again = register_extension(3000001);
        std::_Exit(refused == 0 && again == 0 ? 0 : 4);
      },
      testing::ExitedWithCode(0), "maximum number of different path extension amounts \\(8191\\) has been exceeded");
}

TEST(Shapes, DeletingAZonedChainReportsAndUnzones) {
  use_test_design();
  shape_typ* a = path(2000, 2000, 2000, 3000);
  shape_typ* b = path(2000, 3000, 3000, 3000);
  a->next = b;
  zone_add_shape(a);
  zone_add_shape(b);
  long long toads = route_zone_index()->liveToads();
  {
    // Read before the deletion, to know whether the coming alarm can still print; if not, the text
    // is not checked.
    bool printable = assertion_count < 10;  // alarms print ten times a run
    output_capture c;
    // With false, a zoned shape in the chain is reported but still taken out of the index, as the
    // drop in live toads shows.
    delete_shape_chain(a, false);
    std::string out = c.out() + c.err();
    if (printable) {
      EXPECT_NE(out.find("zor_shape (694) : unexpected condition: spb->zoned()"), std::string::npos) << out;
    }
  }
  EXPECT_LT(route_zone_index()->liveToads(), toads);
  EXPECT_EQ(route_zone_index()->checkAll(), 0);
  // With the unzone-all flag nothing is reported.
  shape_typ* c1 = path(2000, 2000, 2000, 3000);
  zone_add_shape(c1);
  output_capture quiet;
  delete_shape_chain(c1, true);
  EXPECT_EQ(quiet.out() + quiet.err(), "");
}

TEST(Shapes, NetOfAShapeWhoseOwnerHasNone) {
  shape_typ* s = new_shape();
  s->setObjKind(OBJ_MARKER);
  {
    bool printable = assertion_count < 10;
    output_capture c;
    // A marker cannot have a net, so the call raises the alarm and returns null.
    EXPECT_EQ(s->getNet(), nullptr);
    if (printable) {
      EXPECT_NE((c.out() + c.err()).find("zor_cls_shape (106) : expected condition not true: canHaveNet()"),
                std::string::npos);
    }
  }
  net_typ net;
  wire_typ wire;
  wire.net_ = &net;
  s->setWire(&wire);
  EXPECT_EQ(s->getNet(), &net);
  term_typ term;
  term.pnet = &net;
  // The net now comes through the terminal's pnet, even though the object kind is a keep-out.
  s->setOwner(&term, OBJ_KEEPOUT);
  EXPECT_EQ(s->getNet(), &net);
  delete_shape(s);
}

TEST(Shapes, DestructionTellsPushAndShove) {
  shape_typ* s = new_shape();
  // The switch is program-wide, so it is on only around this one deletion.
  push_deletion_recording = true;
  s->destroy();
  push_deletion_recording = false;
  // s is already freed and serves only as a key. The record is cleared next, since a later shape
  // could get the same address.
  EXPECT_TRUE(push_deletions().gone(s, 0));
  push_deletions().clear();
  shape_typ* t = new_shape();
  // This only marks the shape; it still exists and has to be deleted separately.
  mark_chain_deleted(t);
  EXPECT_TRUE(t->isDeleted());
  delete_shape(t);
}

// A copy of a marker's shape is an ordinary pool shape: freeing it must not
// free the marker it was copied from.
TEST(Shapes, CopyOfAnEmbeddedShapeIsFreedOnItsOwn) {
  clearance_penalty* m = make_clearance_penalty(DIR_N, 7, 1, 2, 0, 0, 100, 100, nullptr, nullptr);
  ASSERT_TRUE(m->shape.stateBit(shape_state::kEmbedded));
  shape_typ* copy = new_shape(&m->shape);
  EXPECT_FALSE(copy->stateBit(shape_state::kEmbedded));
  copy->destroy();
  // Reading the marker after the copy is gone shows that freeing the copy left it alone.
  EXPECT_EQ(m->shape.diameter, 7);
  // Assigning over the marker's shape keeps it embedded.
  shape_typ* plain = new_shape();
  m->shape.assign(*plain);
  EXPECT_TRUE(m->shape.stateBit(shape_state::kEmbedded));
  delete_shape(plain);
  m->shape.destroy();  // frees the marker with it
}

TEST(Shapes, GlobalPathsAreCopiedWhole) {
  gpath_typ* list = nullptr;
  gpath_typ* g = create_path_gpath(&list, OBJ_WIRE, 0, 0, 100, 0, 8, 0, 2);
  // Packs three values: 3 from bit 0, 5 from bit 5 and 9 from bit 11, giving 3 + 160 + 18432 =
  // 18595. The copy must return all three.
  g->gpath_word = (3u) | (5u << 5) | (9u << 11);
  g->setZoned(true);
  gpath_typ* copy = new_gpath_in_list(g, &list);
  // The copy goes to the front of the list, with the source behind it.
  EXPECT_EQ(list, copy);
  EXPECT_EQ(copy->list_next, g);
  EXPECT_TRUE(copy->isGPath());
  EXPECT_FALSE(copy->zoned());
  EXPECT_EQ(copy->gzLo(), 3);
  EXPECT_EQ(copy->gzHi(), 5);
  EXPECT_EQ(copy->delta(), 9);
  EXPECT_EQ(copy->xsize, 100);
  // A plain copy of a global path is a plain shape, freed to its own pool.
  shape_typ* plain = new_shape(g);
  EXPECT_FALSE(plain->isGPath());
  plain->destroy();
  shape_typ* other = new_shape();
  g->assign(*other);
  EXPECT_TRUE(g->isGPath());
  delete_shape(other);
  g->setZoned(false);
  // The chain deletion follows next, not list_next, so the two are linked by hand to be freed
  // together.
  copy->next = nullptr;
  g->next = copy;
  delete_gpath_chain(g, false);
}

TEST(Shapes, CopyStateFlags) {
  shape_typ* a = new_shape();
  shape_typ* b = new_shape();
  a->state = 0xFFFFFFFFu;
  a->setSquareAperture(true);
  b->copyStateFlags(*a);
  // 0x7FBF is 0x7FFF less 0x40, so bit 6 and everything from bit 15 up stay behind.
  EXPECT_EQ(b->state, 0x7FBFu);  // bits 0-5 and 7-14
  EXPECT_TRUE(b->squareAperture());
  delete_shape(a);
  delete_shape(b);
}

TEST(Shapes, CheckMarksClearATerminalsCachedState) {
  term_typ t;
  t.setCachedState(true);
  shape_typ* s = new_shape();
  s->setTerm(&t);
  // 0x1C sets bits 2, 3 and 4. Changing the marks of a terminal's shape must also drop the state
  // cached in the terminal.
  s->orCheckMarks(0x1C);
  EXPECT_FALSE(t.cachedState());
  // Keeps bits 0 and 1 only, and 0x1C & 3 is 0.
  s->keepCheckMarks01();
  EXPECT_EQ(s->check_marks, 0);
  delete_shape(s);
}

}  // namespace
