// Builds small designs in code for tests (until the design reader exists):
// layers, padstacks, images with pins, placed components with their pin
// terminals, nets, wires and vias.  Everything it made is freed, and the
// database's lists emptied, when it goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct image_typ;
struct net_typ;
struct padstack_typ;
struct place_typ;
struct term_typ;
struct wire_typ;

class design_builder {
 public:
  // Starts from an empty database with the given number of layers.
  explicit design_builder(int layers = 4);
  ~design_builder();
  design_builder(const design_builder&) = delete;
  design_builder& operator=(const design_builder&) = delete;

  // A padstack with one square pad of half-size h on each layer range given
  // as {low, high} pairs (the whole stack for a through pad).
  padstack_typ* padstack(const char* name, int32_t half, std::vector<std::pair<int, int>> ranges);
  padstack_typ* through_pad(const char* name, int32_t half);
  padstack_typ* smd_pad(const char* name, int32_t half);

  image_typ* image(const char* name);
  // An image pin at an offset from the image origin.
  term_typ* image_pin(image_typ* image, const char* pin, int32_t dx, int32_t dy, padstack_typ* pad,
                      double rotation = 0.0);

  // A placed component: one pin terminal per image pin, at the rotated and
  // mirrored offset, with its shapes from the pin's padstack.
  place_typ* component(const char* name, image_typ* image, int32_t x, int32_t y, double rotation = 0.0,
                       int side = 0, int mirror = 0);
  term_typ* pin(place_typ* component, const char* pin);

  net_typ* net(const char* name);
  // Adds the component pin to the net.
  term_typ* connect(net_typ* net, place_typ* component, const char* pin);
  // A via on the net at the point, shaped by the padstack.
  term_typ* via(net_typ* net, int32_t x, int32_t y, padstack_typ* pad);
  // A bare terminal of the node kind on the net at the point, on layers 1 to 2
  // and without shapes: enough for walks that read positions and links only.
  static term_typ* point(net_typ* net, int kind, int32_t x, int32_t y);
  // A one-layer pin of the net with a round pad of that diameter, zoned (a
  // ball of an area array); the caller unzones and frees its shape.
  static term_typ* round_pin(net_typ* net, int32_t x, int32_t y, int32_t diameter, int layer);
  // An unrouted connection, or a routed wire along the points on one layer.
  wire_typ* connection(net_typ* net, term_typ* from, term_typ* to);
  wire_typ* wire(net_typ* net, term_typ* from, term_typ* to, int layer, int32_t width,
                 std::vector<std::pair<int32_t, int32_t>> points);

  int layers() const { return layers_; }
  // Builds, once per run, the zone index over a board of 100000 units a side
  // (pseudo inch 40960), for fixtures whose edits zone what they make.
  static void zone_test_board();
  // Frees everything the database lists (and the loose terminals given) and
  // leaves it empty, without layers: what a design read into it finds in a
  // run of the program.
  static void empty_database(const std::vector<term_typ*>& loose_terms = {});
  // Frees everything and starts again from an empty database.
  void clear() {
    clear_all();
    set_layers();
  }

 private:
  void clear_all();
  void set_layers();
  int layers_;
  std::vector<place_typ*> components_;
  std::vector<term_typ*> loose_terms_;
};
