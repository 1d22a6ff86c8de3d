// Layers, images, padstacks, via definitions and the other named records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"

TEST(Layers, DesignLayersComeFirst) {
  design_builder b(2);
  EXPECT_EQ(design_layer_count, 2);
  // The second argument picks the family: 2 makes a design layer, 1 a built-in one. The builder
  // already made two design layers, so this one gets index 3, raises the count to 3 and becomes
  // the current layer.
  layer_typ* sig = get_layer("signal", 2);
  EXPECT_EQ(sig->signal_or_visible, 1);
  EXPECT_EQ(sig->index, 3);
  EXPECT_EQ(design_layer_count, 3);
  EXPECT_EQ(current_layer, sig);
  EXPECT_EQ(layer_record(3), sig);
  EXPECT_TRUE(sig->flags & layer_flags::kFlag0);
  EXPECT_FALSE(sig->builtIn());
  layer_typ* builtin = get_layer("Wire", 1);
  // The same name in the other family gives a second record, so a name alone does not identify a
  // layer; only this call raises the design count, from 3 to 4.
  layer_typ* design = get_layer("Wire", 2);
  EXPECT_NE(builtin, design);
  EXPECT_TRUE(builtin->builtIn());
  EXPECT_EQ(find_layer("wire"), design);  // design layers first
  EXPECT_EQ(get_layer("Wire", 1), builtin);
  EXPECT_EQ(design_layer_count, 4);  // built-in layers do not count
}

TEST(Layers, ColourLayersAndEngr) {
  design_builder b(2);
  trace_output_on = false;
  create_color_layers();
  // The number is exact, so adding a colour layer to or dropping one from create_color_layers
  // means changing it here too.
  EXPECT_EQ(builtin_layer_count(), 21);
  EXPECT_EQ(find_builtin_layer("Engr"), nullptr);
  EXPECT_EQ(color_layers.unroute->signal_or_visible, 1);
  EXPECT_EQ(color_layers.grid->signal_or_visible, 0);
  EXPECT_FALSE(color_layers.keepout->flags & layer_flags::kFlag0);  // boards
  EXPECT_EQ(design_layer_count, 2);
}

TEST(Layers, TemporaryTableBindsByName) {
  design_builder b(2);
  // The built-in layer has to exist before the mapping: a table name found nowhere becomes a new
  // design layer, as new_one does below.
  get_layer("SIGNAL", 1);
  get_tlayer("L2");
  get_tlayer("new_one");
  // Table entries count from 1 in order of first use, so L2 is 1, new_one is 2 and SIGNAL is 3.
  get_tlayer("SIGNAL");
  EXPECT_EQ(tlayer_count(), 3);
  EXPECT_EQ(get_tlayer("new_one")->index, 2);
  net_typ* n = b.net("n");
  term_typ* t = b.via(n, 0, 0, nullptr);
  shape_typ* s = new_shape();
  s->setShapeKind(RECTANGLE);
  // Until the mapping runs, the shape holds a table index and not a layer index. Here 2 means
  // new_one, which becomes design layer 3, so the shape ends with zlo and zhi at 3.
  set_shape_temp_layer(s, 2);
  t->shape = s;
  shape_typ* beyond = new_shape();
  set_shape_temp_layer(beyond, 9);
  s->next = beyond;
  map_layers_by_name();
  EXPECT_EQ(tlayer_entry(1)->bound, layer_record(2));
  EXPECT_EQ(tlayer_entry(2)->bound, layer_record(3));  // made as the next design layer
  EXPECT_EQ(tlayer_entry(3)->bound, find_builtin_layer("SIGNAL"));
  EXPECT_EQ(design_layer_count, 3);
  EXPECT_EQ(s->zlo, 3);
  EXPECT_EQ(s->zhi, 3);
  EXPECT_EQ(beyond->zhi, 9);  // beyond the table: unchanged
  EXPECT_EQ(t->zlo, 3);
}

TEST(Layers, LayerNets) {
  design_builder b(2);
  net_typ* n = b.net("gnd");
  link_typ* first = find_or_add_layer_net(layer_record(1), n);
  EXPECT_EQ(find_or_add_layer_net(layer_record(1), n), first);
  EXPECT_NE(find_or_add_layer_net(layer_record(1), b.net("vcc")), first);
}

TEST(Library, PadstacksAndViaDefinitions) {
  design_builder b(2);
  padstack_typ* p1 = get_padstack("round20");
  EXPECT_EQ(current_padstack(), p1);
  // No padstack is named here: the definition takes the current one, so the order of get_padstack
  // and get_via calls decides the binding.
  term_typ* v = get_via("via_a");
  EXPECT_EQ(v->node(), VIA);
  EXPECT_EQ(v->p_pads, p1);
  EXPECT_EQ(p1->via, v);
  EXPECT_EQ(find_via("via_a"), v);
  padstack_typ* p2 = get_padstack("round30");
  EXPECT_EQ(get_via("via_a"), v);  // the same definition, bound anew
  EXPECT_EQ(v->p_pads, p2);
  // Asking for an existing padstack makes no second record but does make it current again, which
  // the via made on the list further down depends on.
  EXPECT_EQ(get_padstack("round20"), p1);
  EXPECT_EQ(current_padstack(), p1);
  // Made out of order, c before b, to show that the list of definitions is kept by name and not by
  // creation.
  get_via("via_c");
  get_via("via_b");
  std::vector<std::string> names;
  for (term_typ* t = first_via_definition(); t; t = t->next_in_list) names.emplace_back(t->pname);
  EXPECT_EQ(names, (std::vector<std::string>{"via_a", "via_b", "via_c"}));
  term_typ* list = nullptr;
  term_typ* made = make_via_on_list(&list, 10, 20, 1, 2, 0.0, nullptr);
  EXPECT_EQ(list, made);
  EXPECT_EQ(made->p_pads, p1);
  made->destroy();
}

TEST(Library, ImagesSortAndRemove) {
  design_builder b(2);
  for (const char* n : {"R10", "R2", "C1"}) b.image(n);
  EXPECT_EQ(count_images(), 3);
  sort_images_by_name();
  std::vector<std::string> names;
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) names.emplace_back(i->name);
  // Digits in names compare as numbers: 2 comes before 10, where a plain text comparison would put
  // R10 ahead of R2.
  EXPECT_EQ(names, (std::vector<std::string>{"C1", "R2", "R10"}));
  remove_image(find_image("R2"), false);
  EXPECT_EQ(count_images(), 2);
  EXPECT_EQ(find_image("R2"), nullptr);
  image_typ* r10 = find_image("R10");
  EXPECT_EQ(r10->setting1, -1);
  // C1 was made last but sorts first, leaving C1, R10 after the removal. Appending behind the old
  // tail C1 would cut R10 off and the count would be 2, not 3.
  b.image("D1");  // the tail moved correctly
  EXPECT_EQ(count_images(), 3);
}

// A changed image loaded under a design image's name shadows it: it stays the
// one found when the library grows past the table's size, and dropping the
// design's image leaves it found.
TEST(Library, ImageLoadedUnderAnInUseNameStaysFound) {
  design_builder b(2);
  image_typ* design_image = b.image("U1");
  image_typ* loaded = b.image("U1");
  std::vector<std::string> names;
  for (int i = 0; i < 5100; ++i) names.push_back("X" + std::to_string(i));
  for (const std::string& n : names) b.image(n.c_str());
  EXPECT_EQ(find_image("U1"), loaded);
  EXPECT_EQ(find_image("X17"), find_image("x17"));
  // Removal must go by record and not just by name: erasing whatever U1 finds would lose the
  // loaded image, which is still in the library.
  remove_image(design_image, false);
  EXPECT_EQ(find_image("U1"), loaded);
  sort_images_by_name();
  EXPECT_EQ(find_image("U1"), loaded);
  remove_image(loaded, false);
  EXPECT_EQ(find_image("U1"), nullptr);
}

TEST(Library, ClassesSetsGroupsKeys) {
  design_builder b(2);
  net_class_typ* c = get_class("power", 1);
  // The 2 passed here does not renumber the class; it keeps index 1 from its creation.
  EXPECT_EQ(get_class("POWER", 2), c);  // classes ignore case
  EXPECT_EQ(c->index, 1);
  layer_set_typ* s = get_layer_set("outer", 1);
  EXPECT_EQ(find_any_layer_set("OUTER"), s);
  fromto_group_typ *g1 = nullptr, *g2 = nullptr, *g3 = nullptr;
  named_record_new("beta", &g1);
  named_record_new("alpha", &g2);
  // A repeated name hands back the existing group through the pointer instead of adding a second
  // beta.
  named_record_new("beta", &g3);
  EXPECT_EQ(g3, g1);
  EXPECT_EQ(first_fromto_group(), g2);
  add_key_binding("F2", "route 1");
  EXPECT_FALSE(remove_key_binding(""));
  EXPECT_FALSE(remove_key_binding(nullptr));
  EXPECT_FALSE(remove_key_binding("F3"));
  EXPECT_TRUE(remove_key_binding("F2"));
  EXPECT_EQ(find_key_binding("F2"), nullptr);
  make_design_record("/tmp/b.dsn");
  design_record_typ* first = current_design_record();
  make_design_record("/tmp/a.dsn");
  EXPECT_NE(current_design_record(), first);
  // A path seen before makes its earlier record current again, so switching back to a design keeps
  // the same record.
  make_design_record("/tmp/b.dsn");
  EXPECT_EQ(current_design_record(), first);
}

TEST(Library, FindNamedInMixedLists) {
  design_builder b(2);
  padstack_typ* pad = b.smd_pad("s", 5);
  image_typ* img = b.image("R");
  b.image_pin(img, "A1", 0, 0, pad);
  b.image_pin(img, "a2", 10, 0, pad);
  // The last argument asks for an exact match of case: without it A2 finds the second pin, a2, and
  // with it nothing.
  EXPECT_EQ(find_named_in_list("A2", img->pins, false), img->pins->next_in_list);
  EXPECT_EQ(find_named_in_list("A2", img->pins, true), nullptr);
  place_typ* c1 = b.component("U1", img, 0, 0);
  b.component("U2", img, 100, 0);
  EXPECT_EQ(find_named_in_list("u1", place_typ::firstPlace(), false), c1);
}
