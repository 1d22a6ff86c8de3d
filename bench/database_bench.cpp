// Builds a synthetic board in the design database: 20,000 nets of ten pins
// each over 20,000 placed components (200,000 pin terminals with their pad
// shapes), and reports the build time and the bytes each terminal costs.
// The peer holds the same board in standard containers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/rotate.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "runtime/memory_groups.h"
#include "runtime/pool.h"
#include "runtime/strings.h"

namespace {

// Two timed builds place the same parts: one goes through the database's own calls, the other
// fills vectors and a hash map. Both take pin positions from rotate_offset and use the same
// formula from component and pin to net, so these constants size both sides. The database keeps
// lists outside the board struct, so each iteration of the first build ends in tear_down before
// the next build_board starts.
constexpr int kComponents = 20000;
constexpr int kPinsPerComponent = 10;
constexpr int kNets = 20000;
constexpr int kLayers = 4;

// Walks the pool list to the first pool with this name and sums live count times size over its
// entries. A name that matches no pool gives 0.
long long pool_bytes(const char* name) {
  for (pool_base* p = pool_base::first_pool(); p; p = p->next_pool()) {
    if (std::strcmp(p->name(), name) != 0) continue;
    pool_usage u;
    p->usage(u);
    long long bytes = 0;
    for (size_t i = 0; i < u.live.size(); ++i) bytes += u.live[i] * u.size[i];
    return bytes;
  }
  return 0;
}

struct board {
  std::vector<place_typ*> components;
};

void build_board(board& b) {
  set_design_layers(kLayers);
  padstack_typ* pad = get_padstack("smd_40x20");
  shape_typ* s = new_shape();
  s->setShapeKind(RECTANGLE);
  s->setLayer(1);
  s->set(-200, -100, 200, 100);
  s->setXYsize(400, 200);
  pad->shapes = s;
  image_typ* img = new_image("SOIC10");
  // Appending through a pointer to the last link keeps the pins in order 1 to 10 with no special
  // case for the first.
  term_typ** tail = &img->pins;
  for (int i = 0; i < kPinsPerComponent; ++i) {
    term_typ* ip = make_image_pin_terminal(SMD);
    // Two rows of five: i = 7 lands at (2540, 5000).
    ip->init((i % 5) * 1270, (i / 5) * 5000, 1, 1, 0.0);
    char name[8];
    std::snprintf(name, sizeof name, "%d", i + 1);
    ip->pname = memInternName(name);
    ip->p_pads = pad;
    ip->setImage(img);
    *tail = ip;
    tail = &ip->next_in_list;
  }
  std::vector<net_typ*> nets(kNets);
  for (int n = 0; n < kNets; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "N%d", n);
    nets[static_cast<size_t>(n)] = get_net(name);
  }
  for (int c = 0; c < kComponents; ++c) {
    place_typ* comp = new_component();
    char name[16];
    std::snprintf(name, sizeof name, "U%d", c);
    comp->pname = dup_string(name);
    // A grid 200 columns wide: c = 431 falls in column 31, row 2, at (620000, 40000).
    comp->x = (c % 200) * 20000;
    comp->y = (c / 200) * 20000;
    comp->side = static_cast<uint8_t>(c % 2);
    comp->pimage = img;
    comp->appendToList();
    term_typ** pins = &comp->pins;
    int i = 0;
    for (term_typ* ip = img->pins; ip; ip = ip->next_in_list, ++i) {
      int32_t px, py;
      rotate_offset(comp->x, comp->y, ip->x, ip->y, &px, &py, c % 4 * 90.0, 0);
      term_typ* t = make_terminal(SMD);
      t->init(px, py, 1, 1, c % 4 * 90.0);
      t->pname = ip->pname;
      t->setComponent(comp);
      t->setImagePin(ip);
      t->buildShapes(px, py, c % 4 * 90.0, pad, comp->side == 1, 0, nullptr, false);
      *pins = t;
      pins = &t->next_in_list;
      // Pin i of component c joins net (c + 2000 i) mod the net count.
      nets[static_cast<size_t>((c + 2000 * i) % kNets)]->addTerm(t);
    }
    b.components.push_back(comp);
  }
  // Runs once per net, after the last addTerm.
  for (net_typ* n : nets) n->rebuildTermLinks();
}

// Frees terminals before their component, and image pins and pad shapes before reset_library,
// because those loops still walk the image and padstack lists. Each next pointer is read before
// its terminal is destroyed.
void tear_down(board& b) {
  for (place_typ* c : b.components) {
    for (term_typ* t = c->pins; t;) {
      term_typ* next = t->next_in_list;
      delete_shape_chain(t->shape, false);
      t->shape = nullptr;
      t->destroy();
      t = next;
    }
    c->destroy();
  }
  b.components.clear();
  // The components are gone by now, so the list ends must not keep pointing at them.
  place_typ::setFirstPlace(nullptr);
  place_typ::setLastPlace(nullptr);
  for (image_typ* i = image_typ::firstImage(); i; i = i->next)
    for (term_typ* t = i->pins; t;) {
      term_typ* next = t->next_in_list;
      t->destroy();
      t = next;
    }
  for (padstack_typ* p = first_padstack(); p; p = p->next) {
    delete_shape_chain(p->shapes, false);
    p->shapes = nullptr;
  }
  reset_net_list();
  reset_library();
  reset_layers();
}

void BM_BuildBoardOurs(benchmark::State& state) {
  // Static, so the memory line prints once per process even if the benchmark function is called
  // again. It is measured while the board is still live.
  static bool reported = false;
  for (auto _ : state) {
    board b;
    build_board(b);
    if (!reported) {
      reported = true;
      const double pins = kComponents * kPinsPerComponent;
      std::printf("\nBENCH database/bytes_per_terminal record=%.1f with_shapes=%.1f\n",
                  pool_bytes("term_typ") / pins, (pool_bytes("term_typ") + pool_bytes("shape_typ")) / pins);
      std::fflush(stdout);
    }
    // Keeps the teardown out of the build time.
    state.PauseTiming();
    tear_down(b);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildBoardOurs)->Name("database/build_board/ours")->Unit(benchmark::kMillisecond)->Iterations(5);

// The same board in standard containers: nets found by name in a hash map,
// each pin with its own name, position, layers and pad rectangle.
struct peer_pin {
  std::string component, name;
  int32_t x, y;
  uint8_t zlo, zhi;
  int32_t box[4];
  // A back pointer that owns nothing: the map owns the nets and the pins vector owns the pins.
  struct peer_net* net;
};
struct peer_net {
  std::string name;
  std::vector<peer_pin*> pins;
};

void BM_BuildBoardPeer(benchmark::State& state) {
  for (auto _ : state) {
    std::unordered_map<std::string, std::unique_ptr<peer_net>> nets;
    std::vector<peer_net*> by_index(kNets);
    for (int n = 0; n < kNets; ++n) {
      auto net = std::make_unique<peer_net>();
      net->name = "N" + std::to_string(n);
      // The raw pointer is taken before ownership moves into the map. The net stays at its heap
      // address, even when the map rehashes.
      by_index[static_cast<size_t>(n)] = net.get();
      nets.emplace(net->name, std::move(net));
    }
    std::vector<std::unique_ptr<peer_pin>> pins;
    pins.reserve(kComponents * kPinsPerComponent);
    for (int c = 0; c < kComponents; ++c) {
      const int32_t cx = (c % 200) * 20000, cy = (c / 200) * 20000;
      for (int i = 0; i < kPinsPerComponent; ++i) {
        int32_t px, py;
        rotate_offset(cx, cy, (i % 5) * 1270, (i / 5) * 5000, &px, &py, c % 4 * 90.0, 0);
        auto p = std::make_unique<peer_pin>();
        p->component = "U" + std::to_string(c);
        p->name = std::to_string(i + 1);
        p->x = px;
        p->y = py;
        p->zlo = p->zhi = static_cast<uint8_t>(c % 2 ? kLayers : 1);
        // Odd components are rotated by 90 or 270 degrees, which swaps the pad's half sizes of 200
        // and 100. With c = 5 the box spans px ± 100 and py ± 200.
        const bool turned = c % 2;
        p->box[0] = px - (turned ? 100 : 200);
        p->box[1] = py - (turned ? 200 : 100);
        p->box[2] = px + (turned ? 100 : 200);
        p->box[3] = py + (turned ? 200 : 100);
        // For a fixed i this is a one-to-one shift, so each net gets one pin per i, ten in all.
        // Net 0 takes pin 0 of component 0 and pin 1 of component 18000.
        peer_net* net = by_index[static_cast<size_t>((c + 2000 * i) % kNets)];
        p->net = net;
        net->pins.push_back(p.get());
        pins.push_back(std::move(p));
      }
    }
    benchmark::DoNotOptimize(pins.data());
  }
}
BENCHMARK(BM_BuildBoardPeer)->Name("database/build_board/peer")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
