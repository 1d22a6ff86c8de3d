// Terminals: the class family and its tagged attribute storage, rotation,
// copying, the factory, the wire links and the walk generation.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "database/component.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/routing/tile_defaults.h"
#include "runtime/assertions.h"
#include "runtime/hash_table.h"
#include "runtime/preprocessor.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// Terminals are released through their own destroy() and not with delete, so each owning pointer
// in these tests needs this deleter. unique_ptr skips it when the pointer is null.
struct term_deleter {
  void operator()(term_typ* t) const { t->destroy(); }
};
using term_ptr = std::unique_ptr<term_typ, term_deleter>;

// Supplies distinct non-null addresses for attributes stored as plain pointers. The tests compare
// these addresses and never read through them, even where one is cast to place_typ* or image_typ*.
// Valid indexes are 0 to 7.
int dummy[8];
void* obj(int i) { return &dummy[i]; }

}  // namespace

TEST(TermClasses, FactoryPicksTheClassByKind) {
  // Expected dynamic class without and with dataprep_flag. METAL, PIN and SMD turn into
  // general_term_typ under the flag, while XYZ, VIA and AREA keep their class. Kinds without a
  // class of their own, here 0 and 7, become general either way.
  struct row {
    int kind;
    const std::type_info& normal;
    const std::type_info& dataprep;
  } rows[] = {
      {METAL, typeid(metal_term_typ), typeid(general_term_typ)},
      {PIN, typeid(pin_term_typ), typeid(general_term_typ)},
      {XYZ, typeid(xyz_term_typ), typeid(xyz_term_typ)},
      {VIA, typeid(xyz_term_typ), typeid(xyz_term_typ)},
      {SMD, typeid(pin_term_typ), typeid(general_term_typ)},
      {AREA, typeid(metal_term_typ), typeid(metal_term_typ)},
      {0, typeid(general_term_typ), typeid(general_term_typ)},
      {7, typeid(general_term_typ), typeid(general_term_typ)},
  };
  for (const row& r : rows) {
    for (bool dp : {false, true}) {
      // The factory reads this global when it creates the terminal, so it has to be set before
      // make_terminal.
      dataprep_flag = dp;
      term_ptr t(make_terminal(r.kind));
      EXPECT_EQ(typeid(*t), dp ? r.dataprep : r.normal) << "kind " << r.kind << " dataprep " << dp;
      EXPECT_EQ(t->node(), r.kind);
      EXPECT_EQ(t->radius(), -1);
      EXPECT_FALSE(t->linksStale());
    }
  }
  // The flag outlives the test. Left on, it would turn the METAL and PIN terminals below, and
  // those of later tests, into general ones.
  dataprep_flag = false;
  term_ptr xyz(make_terminal(XYZ)), metal(make_terminal(METAL)), pin(make_terminal(PIN));
  EXPECT_TRUE(xyz->flags2 & term_flags2::kForKind);
  EXPECT_TRUE(metal->flags2 & term_flags2::kForKind);
  EXPECT_FALSE(pin->flags2 & term_flags2::kForKind);
}

TEST(TermClasses, CloneKeepsImagePinsAndCopiesBetweenClasses) {
  design_builder b;
  term_ptr ip(make_image_pin_terminal(PIN));
  ip->setRotation(90);
  term_ptr copy(clone_terminal(ip.get()));
  EXPECT_EQ(typeid(*copy), typeid(image_pin_term_typ));
  EXPECT_EQ(copy->rotation(), 90.0);
  // The clone's class depends on the flag at the moment of the call: with it on, even an image pin
  // is copied into a general terminal. It is raised around this single call.
  dataprep_flag = true;
  term_ptr general(clone_terminal(ip.get()));
  dataprep_flag = false;
  EXPECT_EQ(typeid(*general), typeid(general_term_typ));
  EXPECT_EQ(general->rotation(), 90.0);  // moved from the tag into the field
  // A general terminal copied into a tagged class keeps what that class can hold.
  term_ptr g(clone_terminal(nullptr));
  // A null source is accepted and gives a general terminal, although dataprep_flag is off again.
  EXPECT_EQ(typeid(*g), typeid(general_term_typ));
  // Changes the kind that g reports but not its class. The clone below is the one that picks
  // xyz_term_typ from this kind.
  g->setNode(XYZ);
  g->setVirtualRadius(25);
  g->setPairIndex(3);
  g->setFanoutNumber(4);  // an xyz terminal cannot hold this one
  term_ptr x(clone_terminal(g.get()));
  EXPECT_EQ(typeid(*x), typeid(xyz_term_typ));
  EXPECT_EQ(x->virtualRadius(), 25);
  EXPECT_EQ(x->pairIndex(), 3);
  EXPECT_EQ(x->fanoutNumber(), 0);
  // The copy's links are its own: empty, stale and counted on the net.
  net_typ* n = b.net("n");
  term_typ* v = b.via(n, 0, 0, nullptr);
  term_typ* w_end = b.via(n, 5, 0, nullptr);
  add_wire(v, w_end, 0, 0, n, nullptr, nullptr, false);
  // add_wire was called with false as its last argument, so v gets its link to the wire here. The
  // clone then has a non-empty list that it must not take over.
  v->rebuildLinks();
  // Zeroing the net's counter makes the clone's own contribution visible: it goes from 0 to 1.
  n->setStaleTerms(0);
  term_ptr vc(clone_terminal(v));
  EXPECT_EQ(vc->wireLinks(), nullptr);
  EXPECT_EQ(vc->linkCount(), 0);
  EXPECT_TRUE(vc->linksStale());
  EXPECT_EQ(n->staleTerms(), 1);
  EXPECT_NE(v->wireLinks(), nullptr);
}

TEST(TermAttributes, OneAttributeCostsNoBlock) {
  term_ptr t(make_terminal(XYZ));
  // The state reads 0 for no attribute, 1 for a single attribute kept in place and 2 for a block
  // holding several.
  EXPECT_EQ(t->attrState(), 0);
  t->nearSlot(true);  // an address accessor asked to create
  EXPECT_EQ(t->attrState(), 1);
  *t->nearSlot(false) = obj(0);
  EXPECT_EQ(t->near(), obj(0));
  EXPECT_EQ(t->near(), obj(0));  // reading never lets go of the attribute
  EXPECT_EQ(t->attrState(), 1);
  EXPECT_EQ(t->attrTag(), 6);
  t->setComponent(reinterpret_cast<place_typ*>(obj(1)));
  EXPECT_EQ(t->attrState(), 2);  // a second attribute makes the block
  EXPECT_EQ(t->near(), obj(0));
  EXPECT_EQ(t->component(), reinterpret_cast<place_typ*>(obj(1)));
  t->setComponent(nullptr);  // a block never shrinks
  EXPECT_EQ(t->attrState(), 2);
  EXPECT_EQ(t->component(), nullptr);
}

TEST(TermAttributes, ClearingTheOnlyAttributeEmptiesTheStorage) {
  term_ptr t(make_terminal(PIN));
  t->setFanoutLength(70);
  EXPECT_EQ(t->attrState(), 1);
  EXPECT_EQ(t->fanoutLength(), 70);
  // Zero stands for "not set", so storing it removes the attribute instead of keeping a zero: the
  // state drops from 1 back to 0.
  t->setFanoutLength(0);
  EXPECT_EQ(t->attrState(), 0);
  EXPECT_EQ(t->fanoutLength(), 0);
  // Clearing an attribute the single place does not hold changes nothing.
  t->setWasIs(obj(2));
  // The single place holds the was-is pointer. Clearing has to compare the tag first, or this call
  // would wipe obj(2).
  t->setKeyedList(nullptr);
  EXPECT_EQ(t->wasIs(), obj(2));
}

// Attributes that share one place never answer for each other.
TEST(TermAttributes, SharedPlacesAnswerOnlyForTheirOwnAttribute) {
  auto* comp = reinterpret_cast<place_typ*>(obj(3));
  auto* img = reinterpret_cast<image_typ*>(obj(4));
  // In these two classes component and image share one place, so setting the image replaces the
  // component.
  for (int kind : {XYZ, METAL}) {
    term_ptr t(make_terminal(kind));
    t->setComponent(comp);
    t->setImage(img);
    EXPECT_EQ(t->image(), img) << kind;
    EXPECT_EQ(t->component(), nullptr) << kind;  // not the image under another name
    t->setComponent(nullptr);                    // does not wipe the image
    EXPECT_EQ(t->image(), img) << kind;
  }
  term_ptr pin(make_terminal(PIN));
  pin->setComponent(comp);
  EXPECT_EQ(pin->device(), nullptr);
  EXPECT_EQ(pin->component(), comp);
  // On a pin it is component and device that share a place, so this write drops the component.
  pin->setDevice(obj(5));
  EXPECT_EQ(pin->component(), nullptr);
  // The real object and the alias name.
  term_ptr metal(make_terminal(METAL));
  metal->setAliasName("alias");
  EXPECT_STREQ(metal->aliasName(), "alias");
  // The shared place now holds a string. Without the tag check, real() would hand that string out
  // as an object pointer.
  EXPECT_EQ(metal->real(), nullptr);
  // The group of tags 19-22 in a block.
  term_ptr x(make_terminal(XYZ));
  x->setVirtualRadius(9);
  x->setPairIndex(2);
  // Pair index and mark value compete for one place inside the block, so writing 7 drops the pair
  // index 2, and pairIndex() answers 0, not 7. The virtual radius has a place of its own and stays
  // 9.
  x->setMarkValue(7);
  EXPECT_EQ(x->pairIndex(), 0);
  EXPECT_EQ(x->markValue(), 7);
  EXPECT_EQ(x->virtualRadius(), 9);
}

TEST(TermAttributes, ClassesWithoutStorageAnswerZero) {
  term_ptr ip(make_image_pin_terminal(PIN));
  net_typ n;
  // An image pin does not keep the net, so it holds no pointer to n, which is destroyed before it.
  ip->setNet(&n);
  EXPECT_EQ(ip->net(), nullptr);
  // The setter returns its argument even when nothing was stored, so the result does not tell
  // whether the value was kept.
  EXPECT_EQ(ip->setFanoutNumber(5), 5);
  EXPECT_EQ(ip->fanoutNumber(), 0);
  EXPECT_EQ(ip->nearSlot(true), nullptr);
  term_ptr xyz(make_terminal(XYZ));
  // The two results have opposite senses: setProperty gives 1 when it stored the value and 0 when
  // the class cannot, while removeProperty gives 0 when it removed something and 1 when there was
  // nothing to remove.
  EXPECT_EQ(xyz->setProperty("a", prop_value{1, 0.0, nullptr}, 1), 0);
  EXPECT_EQ(xyz->removeProperty("a"), 1);
  EXPECT_EQ(xyz->properties(), nullptr);
  term_ptr pin(make_terminal(PIN));
  int record = 0;
  set_space_tile_default_record(&record);
  EXPECT_EQ(pin->tileData(), &record);
  // The default record is shared by the whole program and points at a local here, so it must be
  // withdrawn before the test returns.
  set_space_tile_default_record(nullptr);
  // A metal terminal keeps its shove values behind tags; the others in fields.
  term_ptr metal(make_terminal(METAL));
  // For a metal terminal the reference stays null until shove3Slot(true) creates the place. A pin
  // has the field from the start and gives its slot even for false.
  EXPECT_EQ(metal->shove3Ref(), nullptr);
  *metal->shove3Slot(true) = -12;
  EXPECT_EQ(*metal->shove3Ref(), -12);
  *pin->shove3Slot(false) = 4;
  // Clearing sets the values to zero but keeps the metal terminal's place, which is why its
  // reference can still be read below.
  term_shove_clear(pin.get());
  term_shove_clear(metal.get());
  EXPECT_EQ(*pin->shove3Ref(), 0);
  EXPECT_EQ(*metal->shove3Ref(), 0);
}

TEST(TermAttributes, PortListsAndProperties) {
  term_ptr metal(make_terminal(METAL));
  metal->addPortItem(obj(0));
  metal->setPairIndex(1);  // a second attribute: the list moves into the block
  metal->addPortItem(obj(1));
  metal->addPortItem(obj(0));
  // Three additions leave two entries: obj(0) was already in the list when it was added again, and
  // it survived the move into the block.
  EXPECT_EQ(count_links(metal->portList()), 2);
  EXPECT_TRUE(metal->portListHas(obj(1)));
  metal->removePortItem(obj(0));
  EXPECT_FALSE(metal->portListHas(obj(0)));
  // Null is not added as an item. It empties the list, dropping obj(1), the one entry left.
  metal->addPortItem(nullptr);
  EXPECT_EQ(metal->portList(), nullptr);
  EXPECT_EQ(metal->setProperty("height", prop_value{5, 0.0, nullptr}, 1), 1);
  EXPECT_EQ(metal->setProperty("height", prop_value{6, 0.0, nullptr}, 1), 1);
  ASSERT_NE(metal->properties(), nullptr);
  EXPECT_EQ(metal->properties()->int_value, 6);
  EXPECT_EQ(metal->properties()->next, nullptr);
  EXPECT_EQ(metal->removeProperty("height"), 0);
  EXPECT_EQ(metal->removeProperty("height"), 1);
}

TEST(TermRotation, StoredInHundredths) {
  // Angles are brought into 0 up to but not including 360 and then cut, not rounded: -90 becomes
  // 270 and 27000, 450.5 becomes 90.5 and 9050. 359.999 gives 35999, since rounding would yield
  // 36000, outside the range.
  const struct {
    double degrees;
    int stored;
  } rows[] = {{90, 9000}, {-90, 27000}, {450.5, 9050}, {360, 0}, {-0.5, 35950}, {359.999, 35999}, {45, 4500}};
  for (const auto& r : rows) EXPECT_EQ(rotation_to_hundredths(r.degrees), r.stored) << r.degrees;
  term_ptr pin(make_terminal(PIN));
  pin->setRotation(0.0);
  EXPECT_EQ(pin->attrState(), 0);  // no attribute for no rotation
  pin->setRotation(-90);
  EXPECT_DOUBLE_EQ(pin->rotation(), 270.0);
  pin->setRotation(0.0);
  EXPECT_EQ(pin->rotation(), 0.0);
  EXPECT_EQ(pin->attrState(), 0);
  term_ptr metal(make_terminal(METAL));
  // A metal terminal has no place for a rotation: the value is dropped and reads back as 0.
  metal->setRotation(90);
  EXPECT_EQ(metal->rotation(), 0.0);
  dataprep_flag = true;
  term_ptr g(make_terminal(PIN));
  dataprep_flag = false;
  g->setRotation(180);
  EXPECT_DOUBLE_EQ(g->rotation(), 180.0);
}

TEST(TermNames, FullNameAndOrder) {
  design_builder b;
  padstack_typ* pad = b.smd_pad("s", 5);
  image_typ* img = b.image("R");
  b.image_pin(img, "1", 0, 0, pad);
  place_typ* c = b.component("R7", img, 0, 0);
  char buffer[64];
  EXPECT_STREQ(term_full_name(b.pin(c, "1"), buffer, sizeof buffer), "R7-1");
  term_ptr loose(make_terminal(XYZ));
  // A terminal without a component yields an empty string, not null; EXPECT_STREQ tells the two
  // apart.
  EXPECT_STREQ(term_full_name(loose.get(), buffer, sizeof buffer), "");
  names_case_sensitive = false;
  EXPECT_EQ(order_names("Abc", "abc"), 0);
  names_case_sensitive = true;
  // With case counted, 'A' (65) sorts before 'a' (97), hence -1. The switch is global and is set
  // back at the end.
  EXPECT_EQ(order_names("Abc", "abc"), -1);
  EXPECT_FALSE(compare_names("Abc", "abc"));
  names_case_sensitive = false;
}

TEST(TermLinks, CountSaturatesAtFifteen) {
  design_builder b;
  net_typ* n = b.net("n");
  term_typ* hub = b.via(n, 0, 0, nullptr);
  std::vector<wire_typ*> wires;
  for (int i = 0; i < 20; ++i) {
    term_typ* end = b.via(n, 10 * (i + 1), 0, nullptr);
    wires.push_back(add_wire(hub, end, 0, 0, n, nullptr, nullptr, false));
  }
  n->rebuildTermLinks();
  EXPECT_EQ(hub->linkCount(), 15);
  EXPECT_EQ(count_links(hub->wireLinks()), 20);
  // In the reverse order of the net's wire list, which holds the newest first.
  EXPECT_EQ(hub->wireLinks()->item, wires.front());
  // Removing five of twenty leaves fifteen, and the count has to say 15. Counting down from the
  // saturated 15 would give 10, so a saturated count cannot simply be decremented.
  for (int i = 0; i < 5; ++i) hub->removeLink(wires[static_cast<size_t>(i)]);
  EXPECT_EQ(hub->linkCount(), 15);
  EXPECT_EQ(count_links(hub->wireLinks()), 15);
}

TEST(TermLinks, RebuildNeedsANet) {
  term_ptr t(make_terminal(XYZ));
  t->setLinksStale(true, false);
  // Without a net there is no wire list to collect from, so the result is null and the terminal
  // stays marked stale for a later attempt.
  EXPECT_EQ(t->rebuildLinks(), nullptr);
  EXPECT_TRUE(t->linksStale());
}

TEST(TermLinks, GuideLinksAndWireLinksDoNotMix) {
  design_builder b;
  net_typ* n = b.net("n");
  term_typ* a = b.via(n, 0, 0, nullptr);
  term_typ* c = b.via(n, 10, 0, nullptr);
  wire_typ* w = add_wire(a, c, 0, 0, n, nullptr, nullptr, true);
  guide_typ g;
  g.from = a;
  g.to = c;
  g.flags = guide_flags::kComponentOrder;
  // The guide is a local put into the net's list by hand. It is taken out again at the end, before
  // g goes out of scope and the builder is destroyed.
  n->first_guides = &g;
  term_link_check_all(n, true);
  // Storage 1 means that the list holds guides, 0 that it holds wires. wireLinks() returns the
  // same list in both cases, so the item type must be judged by this value.
  EXPECT_EQ(a->linkStorage(), 1);
  EXPECT_EQ(a->wireLinks()->item, &g);
  a->removeLink(w);  // guide links: nothing happens
  EXPECT_EQ(a->wireLinks()->item, &g);
  a->addLink(w);  // a wire link drops the guide links first
  EXPECT_EQ(a->linkStorage(), 0);
  EXPECT_EQ(count_links(a->wireLinks()), 1);
  EXPECT_EQ(a->wireLinks()->item, w);
  g.flags |= guide_flags::kPending;
  term_link_check_all(n, false);  // pending guides left out
  EXPECT_EQ(a->wireLinks(), nullptr);
  n->first_guides = nullptr;
  a->clearLinks(false);
  c->clearLinks(false);
}

TEST(TermLinks, SecondLinkOfTheSameWireRaisesAnAlarm) {
  design_builder b;
  net_typ* n = b.net("n");
  term_typ* a = b.via(n, 0, 0, nullptr);
  term_typ* c = b.via(n, 10, 0, nullptr);
  wire_typ* w = add_wire(a, c, 0, 0, n, nullptr, nullptr, true);
  // The counter is shared by all tests in the process. The output is checked only while fewer than
  // ten alarms were counted before; the doubled link itself is checked regardless.
  const int before = assertion_count;
  output_capture cap;
  a->addLink(w);
  EXPECT_EQ(count_links(a->wireLinks()), 2);
  if (before < 10) {
    EXPECT_NE(cap.out() + cap.err(), "");
  }
}

TEST(TermFlags, GenerationWalks) {
  design_builder b;
  net_typ* n = b.net("n");
  term_typ* t = b.via(n, 0, 0, nullptr);
  term_flag_client walk;
  walk.acquire("walk.cpp", 10);
  // The first call answers false and stamps the terminal, so the second call in the same walk
  // answers true.
  EXPECT_FALSE(term_flag_test_and_set(t, true));
  EXPECT_TRUE(term_flag_test_and_set(t, false));
  walk.release();
  term_flag_client next;
  next.acquire("walk.cpp", 20);
  EXPECT_FALSE(term_flag_test_and_set(t, false));  // an older generation
  next.release();
  // Nested use is reported; the later client holds the generation.
  {
    output_capture cap;
    term_flag_client first, second;
    first.acquire("a.cpp", 1);
    second.acquire("b.cpp", 2);
    // The second client has taken the generation over, so its release prints nothing, though the
    // first client never released.
    second.release();
    EXPECT_EQ(cap.out(), "### current_term_flag used by a.cpp:1, requested by b.cpp:2\n");
  }
  {
    output_capture cap;
    term_flag_client c1, c2;
    c1.acquire("c.cpp", 5);
    // This client never acquired anything. Its place is filled in by hand so that the report can
    // name it.
    c2.file = "c.cpp";
    c2.line = 6;
    c2.release();
    EXPECT_EQ(cap.out(), "### Try to release term_flag of different client c.cpp:5 by c.cpp:6\n");
    c2.release();  // nobody holds it now: a mismatch too
  }
}

// After the 24-bit generation wraps, no stamp written before counts as visited.
TEST(TermFlags, WrapClearsTheStamps) {
  design_builder b;
  net_typ* n = b.net("n");
  term_typ* t = b.via(n, 0, 0, nullptr);
  padstack_typ* pad = b.smd_pad("s", 5);
  image_typ* img = b.image("I");
  term_typ* ip = b.image_pin(img, "1", 0, 0, pad);
  // Both terminals get stamp 1, then the counter jumps to 16777215, the largest 24-bit value. The
  // next acquire wraps to 1, the very number of the old stamps, so without clearing both would
  // look visited. The image pin shows that clearing must reach the library's pins as well as the
  // net's terminals.
  set_term_flag_generation(1);
  term_flag_set(t);
  term_flag_set(ip);
  set_term_flag_generation(16777215);
  term_flag_client walk;
  walk.acquire("wrap.cpp", 1);
  EXPECT_EQ(term_flag_generation(), 1);
  EXPECT_FALSE(term_flag_test_and_set(t, false));
  EXPECT_FALSE(term_flag_test_and_set(ip, false));
  walk.release();
}
