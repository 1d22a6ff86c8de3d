// Zoning the whole design: the special nets and automatic rule regions, the
// split of multi-layer shapes, the rezone after a rule change and the
// orphan shapes that no object owns any more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "database/reader_state.h"
#include "database/shapes/shape_queries.h"
#include "database/zones/zone.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// Low corner, in x and y, of the shapes built by rect(). With an offset of 0 a shape covers 300000
// to 300100 on both axes.
constexpr int32_t kAt = 300000;

// The route index, the region list and the rule flags are global and outlive a test, so TearDown
// puts them back. Shapes hung on terminals are not covered by it: a test that zones one has to
// unzone it itself.
struct DesignZoning : ::testing::Test {
  design_builder db{3};
  // Shapes that no terminal or region releases. TearDown deletes what is listed here, so a shape
  // must not be listed twice or still hang on an owner that frees it.
  std::vector<shape_typ*> loose;

  void TearDown() override {
    for (shape_typ* s : loose) {
      // Unzoning comes before the delete because a zoned shape is still entered in the index,
      // which would otherwise keep a pointer to freed memory.
      if (s->zoned()) unzone_shape(s);
      delete_shape(s);
    }
    tandem_pair_flag = false;
    rules_reloaded_flag = false;
    region_rules_read_flag = false;
    // Both loops read the next pointer before the delete, since the link is stored in the node
    // being freed. The shapes of a region go before the region that lists them.
    for (rule_region* r = rule_region_list; r;) {
      rule_region* next = r->next;
      for (shape_typ* s = r->shapes; s;) {
        shape_typ* n = s->next;
        if (s->zoned()) unzone_shape(s);
        delete_shape(s);
        s = n;
      }
      delete r;
      r = next;
    }
    rule_region_list = nullptr;
  }
  // A rectangle of the owner kind on the layers, not owned by anything.
  shape_typ* rect(int kind, int32_t x, int zlo, int zhi) {
    // Both layer bounds are inclusive, so zlo 1 and zhi 3 span three layers. The result is neither
    // zoned nor entered in loose; the caller has to see to both.
    shape_typ* s = new_shape();
    s->setShapeKind(RECTANGLE);
    s->setObjKind(kind);
    s->set(kAt + x, kAt, kAt + x + 100, kAt + 100);
    s->setLayers(zlo, zhi);
    return s;
  }
  static int layers_of(const term_typ* t) {
    // Adds up layer spans instead of counting shapes: one shape on layers 1 to 3 and three shapes
    // on one layer each both give 3. Read together with shapes_of it shows that a split lost no
    // layer.
    int n = 0;
    for (const shape_typ* s = t->shape; s; s = s->next) n += s->zhi - s->zlo + 1;
    return n;
  }
  static int shapes_of(const term_typ* t) {
    int n = 0;
    for (const shape_typ* s = t->shape; s; s = s->next) ++n;
    return n;
  }
  term_typ* pad(net_typ* net, int zlo, int zhi) {
    term_typ* t = design_builder::point(net, PIN, kAt, kAt);
    // The link is set in both directions, shape to terminal and terminal to shape, because an
    // owned shape is told from an orphan by its owner. The pad is not zoned yet.
    shape_typ* s = rect(OBJ_TERM, 0, zlo, zhi);
    s->setTerm(t);
    t->shape = s;
    return t;
  }
};

TEST_F(DesignZoning, MultiLayerPadsAreSplitWhereRulesNeedIt) {
  net_typ* plain = db.net("PLAIN");
  net_typ* ruled = db.net("RULED");
  // The one difference between the two nets, hence the reason why b is split and a stays whole.
  ruled->rules[0].count = 1;
  term_typ* a = pad(plain, 1, 3);
  term_typ* b = pad(ruled, 1, 3);
  split_shapes_by_layer(a);
  split_shapes_by_layer(b);
  EXPECT_EQ(shapes_of(a), 1);
  EXPECT_EQ(shapes_of(b), 3);
  EXPECT_EQ(layers_of(b), 3);
  int layer = 1;
  // Walks the list from its head, so the pieces must also stand in rising order: layers 1, 2, 3.
  for (const shape_typ* s = b->shape; s; s = s->next, ++layer) EXPECT_EQ(s->zlo, layer);
  // With layer pairs every multi-layer terminal or keepout shape is split.
  tandem_pair_flag = true;
  // The same pad came through the first call whole. The flag is thus read at the call, and an
  // earlier refusal leaves no trace on the terminal.
  split_shapes_by_layer(a);
  EXPECT_EQ(shapes_of(a), 3);
  shape_typ* wire_shape = rect(OBJ_WIRE, 0, 1, 3);
  shape_typ* keepout = rect(OBJ_KEEPOUT, 0, 1, 3);
  loose = {wire_shape, keepout};
  // Same box and same span as the keepout, yet a wire shape stays whole even while the pair flag
  // is on.
  EXPECT_FALSE(shape_needs_layer_split(wire_shape, false));
  EXPECT_TRUE(shape_needs_layer_split(keepout, false)) << "keepouts too";
}

TEST_F(DesignZoning, RezoneWithoutChangesOnlyPrintsAnEmptyLine) {
  net_typ* ruled = db.net("RULED");
  ruled->rules[0].count = 1;
  term_typ* t = pad(ruled, 1, 2);
  zone_add_shape(t->shape);
  // Taken while the pad is still one shape on two layers, as the figure to compare with after the
  // split.
  const long long toads = route_zone_index()->liveToads();
  // This flag asks for the full rebuild. The rezone clears it again, so it has to be set before
  // each rebuild that a test wants.
  rules_reloaded_flag = true;
  {
    output_capture cap;
    rezone_route_index();
    // Both streams are joined and compared for equality, so any further message, on either stream,
    // fails the test.
    EXPECT_EQ(cap.out() + cap.err(), "# \n");
  }
  ASSERT_EQ(shapes_of(t), 2) << "the rezone splits the pad per layer";
  for (const shape_typ* s = t->shape; s; s = s->next) EXPECT_TRUE(s->zoned());
  EXPECT_TRUE(rezoned_once_flag);
  EXPECT_FALSE(rules_reloaded_flag);
  EXPECT_EQ(route_zone_index()->liveToads(), toads) << "the same cells, now one shape per layer";
  // Nothing changed: nothing walked.
  t->shape->setRuleCache(nullptr);
  // The valid bit is set by hand on an empty cache and serves as a tracer: a walk that refreshes
  // the caches would drop it, so finding it set after the next call shows that the shape was left
  // alone.
  t->shape->state |= shape_state::kRuleCacheValid;
  {
    output_capture cap;
    rezone_route_index();
    EXPECT_EQ(cap.out() + cap.err(), "# \n");
  }
  EXPECT_TRUE(t->shape->ruleCacheValid());
  // Newly computed shape rules: the caches are refreshed, nothing re-entered.
  shape_rules_computed_flag = true;
  // The rules were not reloaded this time. The computed flag alone is enough to drop the tracer
  // bit set above, and it is cleared by the call in the same way.
  rezone_route_index();
  EXPECT_FALSE(t->shape->ruleCacheValid());
  EXPECT_FALSE(shape_rules_computed_flag);
  // The pad is owned by its terminal and not listed in loose, so its pieces must leave the index
  // here, before the design goes away.
  unzone_shape_chain(t->shape);
}

// A rebuild stamps every shape it walks; an area look-up after it (select
// or highlight in an area) must still meet them all.
TEST_F(DesignZoning, AreaLookUpAfterARebuildFindsEveryShape) {
  net_typ* ruled = db.net("RULED");
  ruled->rules[0].count = 1;
  term_typ* t = pad(ruled, 1, 2);
  zone_add_shape(t->shape);
  rules_reloaded_flag = true;
  {
    output_capture cap;
    rezone_route_index();
  }
  ASSERT_EQ(shapes_of(t), 2);
  // Layer 0 stands for all layers in this look-up: it meets the pieces on layers 1 and 2 and gives
  // 2, while layer 1 or 2 alone gives 1.
  for (int layer : {0, 1, 2}) {
    link_typ* found = shapes_in_box(OBJ_TERM, kAt, kAt, kAt + 10, kAt + 10, layer);
    int count = 0;
    // Counts links, not distinct shapes, so a piece that was returned twice would show up as a
    // wrong count. Other shapes in the box do not matter.
    for (link_typ* l = found; l; l = l->next) count += l->item == t->shape || l->item == t->shape->next;
    free_links(found);
    EXPECT_EQ(count, layer == 0 ? 2 : 1) << "layer " << layer;
  }
  unzone_shape_chain(t->shape);
}

// Shapes with one box on the same layers (a keepout over a pad, say) are
// met by a search in an order that a rebuild keeps: a search run after one
// rebuild and after two must meet the same shape first, or whatever reads
// the index (the global router's cells) hangs on how often the rules were
// compiled before it.
TEST_F(DesignZoning, ShapesOfOneBoxKeepTheirOrderOverRebuilds) {
  std::vector<shape_typ*> same;
  // Box and layer are equal for all three, and the first and last share their kind too, so none of
  // these can settle the order between them.
  for (int kind : {OBJ_KEEPOUT, OBJ_VIA_KEEPOUT, OBJ_KEEPOUT}) same.push_back(rect(kind, 0, 1, 1));
  loose = same;
  for (shape_typ* s : same) zone_add_shape(s);
  auto met = [] {
    std::vector<const shape_typ*> order;
    // The search may come back null, which is read as nothing met. Otherwise it has to be released
    // once it is run to its end.
    ZoneSearch* z = zone_search_box(kAt, kAt, kAt + 100, kAt + 100, 1, 0, 0);
    for (shape_typ* s = z ? zone_search_next(z) : nullptr; s; s = zone_search_next(z)) order.push_back(s);
    if (z) z->release();
    return order;
  };
  auto rebuild = [] {
    // Swallows the line that a rezone prints.
    output_capture quiet;
    rules_reloaded_flag = true;
    rezone_route_index();
  };
  rebuild();
  // The reference is the order after one rebuild, not the order in which the shapes were entered;
  // the two may differ.
  const std::vector<const shape_typ*> once = met();
  // Without this check an index that lost the shapes would pass, as two empty lists compare equal.
  ASSERT_EQ(once.size(), same.size());
  for (int times = 2; times <= 3; ++times) {
    rebuild();
    EXPECT_EQ(met(), once) << "after " << times << " rebuilds";
  }
}

struct OrphanShapes : DesignZoning {
  std::vector<shape_typ*> orphans;
  void make_orphans() {
    for (int i = 0; i < 3; ++i) {
      // No terminal is set, which is what makes these orphans once they are zoned. The offsets of
      // 1000 keep the boxes, 100 wide, apart.
      shape_typ* s = rect(OBJ_WIRE_KEEPOUT, 1000 * i, 1, 1);
      zone_add_shape(s);
      orphans.push_back(s);
      loose.push_back(s);
    }
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after a hit, so overlapping hits count as well: "aa" is
    // found twice in "aaa".
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
};

TEST_F(OrphanShapes, ModesZeroAndOneReportOneOrAllAndUnzoneThemAll) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    make_orphans();
    // An owned shape is no orphan.
    net_typ* n = db.net(mode == 0 ? "N0" : "N1");
    term_typ* owned = pad(n, 1, 1);
    zone_add_shape(owned->shape);
    output_capture cap;
    EXPECT_EQ(remove_orphan_shapes(mode), 3);
    const std::string said = cap.out() + cap.err();
    // The mode changes the number of messages, not the work: mode 0 names one orphan and mode 1
    // all three, but three are taken out in both.
    EXPECT_EQ(count(said, "Orphan shape found, remove"), mode == 0 ? 1 : 3) << said;
    EXPECT_NE(said.find("Total 3 orphan shapes detected and removed."), std::string::npos) << said;
    // The shapes are taken out of the index but not deleted, so they can still be read here and
    // are freed later through loose.
    for (shape_typ* s : orphans) EXPECT_FALSE(s->zoned());
    EXPECT_TRUE(owned->shape->zoned());
    unzone_shape(owned->shape);
    // Forgets the pointers of this round; loose still holds the shapes of both rounds.
    orphans.clear();
  }
}

TEST_F(OrphanShapes, ModeTwoGivesThemToOneNewAreaTerminal) {
  make_orphans();
  output_capture cap;
  EXPECT_EQ(remove_orphan_shapes(2), 3);
  const std::string said = cap.out() + cap.err();
  EXPECT_EQ(count(said, "Orphan shapes assigned to Net "), 1) << said;
  term_typ* owner = orphans.front()->term();
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->node(), AREA);
  EXPECT_NE(owner->net(), nullptr);
  for (shape_typ* s : orphans) {
    EXPECT_TRUE(s->zoned());
    // They were made as OBJ_WIRE_KEEPOUT, so the handover to the terminal changes their kind too.
    EXPECT_EQ(s->objKind(), OBJ_KEEPOUT);
    EXPECT_EQ(s->term(), owner);
  }
  EXPECT_EQ(shapes_of(owner), 3);
  // The shapes belong to the terminal now; a second walk finds none.
  EXPECT_EQ(remove_orphan_shapes(0), 0);
  for (shape_typ* s : orphans) unzone_shape(s);
  // The three shapes are still listed in loose. Cutting them off the terminal leaves TearDown as
  // the one place that frees them.
  owner->shape = nullptr;
}

TEST_F(DesignZoning, SpecialNetsAndComponentRegionsAreZonedWithTheDesign) {
  net_typ* special = new_special_net("SPECIAL", true, false, false);
  term_typ* area = design_builder::point(special, AREA, kAt, kAt);
  area->shape = rect(OBJ_KEEPOUT, 0, 1, 1);
  area->shape->setTerm(area);
  area->shape->setObjKind(OBJ_KEEPOUT);
  term_typ* pin = design_builder::point(special, PIN, kAt, kAt);
  pin->shape = rect(OBJ_TERM, 2000, 1, 1);
  pin->shape->setTerm(pin);

  padstack_typ* pad = db.through_pad("P", 10);
  image_typ* image = db.image("IC");
  db.image_pin(image, "1", 0, 0, pad);
  db.image_pin(image, "2", 400, 0, pad);
  image->rule = clone_rule(nullptr);
  // A recognisable width, looked up again in the region's rule to show that the values were
  // copied.
  image->rule->width = 17;
  place_typ* inside = db.component("U1", image, kAt, kAt);
  zone_design(true);
  EXPECT_TRUE(area->shape->zoned());
  EXPECT_FALSE(pin->shape->zoned()) << "pins of special nets are zoned as they are made";
  ASSERT_NE(rule_region_list, nullptr);
  // rfind with start position 0 can match at the very beginning and nowhere else, so this tests
  // the prefix and leaves the rest of the name open.
  EXPECT_EQ(std::string(rule_region_list->name).rfind("AutoRegion", 0), 0u) << rule_region_list->name;
  ASSERT_NE(rule_region_list->rule, nullptr);
  EXPECT_NE(rule_region_list->rule, image->rule) << "the region owns its copy";
  EXPECT_EQ(rule_region_list->rule->width, 17);
  int shapes = 0;
  for (const shape_typ* s = rule_region_list->shapes; s; s = s->next, ++shapes) {
    EXPECT_TRUE(s->zoned());
    EXPECT_EQ(s->objKind(), OBJ_REGION);
    // The pins sit at 0 and 400 from the component and their pad reaches 10 further, which gives
    // 299990 to 300410.
    EXPECT_EQ(s->xlo, kAt - 10);
    EXPECT_EQ(s->xhi, kAt + 410);
  }
  EXPECT_EQ(shapes, 3) << "one per pin layer";
  EXPECT_EQ(rule_region_list->shapes->zhi, 3) << "the first stands for all of them";
  (void)inside;
  unzone_shape(area->shape);
  // This shape was never zoned, so it can be deleted at once; the pointer is cleared so that the
  // terminal does not refer to freed memory.
  delete_shape(pin->shape);
  pin->shape = nullptr;
}

}  // namespace
