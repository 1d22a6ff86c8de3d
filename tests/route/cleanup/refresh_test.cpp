// The design-wide sweeps of the routing-data refresh.
#include <gtest/gtest.h>

#include <vector>

#include "cleanup_fixture.h"
#include "database/breakup.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/refresh.h"

namespace {

using refresh = cleanup_test;

// The sweep takes no argument, so wires from earlier rows are still in the design when a later row
// runs it; each row checks only its own wire. Jogs of 10 and 12 both stay under eight widths (8 *
// 2 = 16), so only their difference refuses them, while the equal jogs of 20 fail on length alone.
TEST_F(refresh, BusJogsAreMarkedOnlyWhenEqualAndShort) {
  struct row {
    const char* name;
    int32_t jog1, jog2, width;
    bool marked;
  };
  const row rows[] = {
      {"jogs of 10 and 12", 10, 12, 2, false},
      {"jogs of 10 and 10, width 2", 10, 10, 2, true},
      {"jogs longer than eight widths", 20, 20, 2, false},
  };
  int y = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    y += 1000;
    net_typ* n = b.net(r.name);
    // Both ends on one horizontal line: out, up by jog1, along, down by jog2, out.
    const int32_t up = r.jog1, down = r.jog2;
    term_typ* a = pin_at(n, 0, y);
    // With jogs of 10 and 12 the far pin sits at y - 2, so the path's last point still lands on
    // it.
    term_typ* z = pin_at(n, 500, y + up - down);
    wire_typ* w = b.wire(n, a, z, 1, r.width,
                         {{0, y}, {100, y}, {100, y + up}, {300, y + up}, {300, y + up - down}, {500, y + up - down}});
    mark_bus_jog_wires();
    EXPECT_EQ((w->path_marks & wire_path_marks::kBusJog) != 0, r.marked);
  }
}

TEST_F(refresh, PurgingKeepsTheOrderOfTheLiveWires) {
  net_typ* n = b.net("purge");
  std::vector<wire_typ*> wires;
  for (int i = 0; i < 4; ++i) wires.push_back(routed(n, pin_at(n, 0, 100 * i), pin_at(n, 50, 100 * i)));
  std::vector<wire_typ*> before;
  // The net's own list order is recorded here, as it need not match the order of creation in
  // wires.
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net) before.push_back(w);
  wires[1]->setType(WIRE_DELETED);
  wires[3]->setType(WIRE_DELETED);
  purge_deleted_wires(n);
  std::vector<wire_typ*> after;
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net) after.push_back(w);
  std::vector<wire_typ*> expected;
  // Purged wires are compared by address only and not read, so the check holds even if the purge
  // frees them.
  for (wire_typ* w : before)
    if (w != wires[1] && w != wires[3]) expected.push_back(w);
  EXPECT_EQ(after, expected);
}

// The open connections standing for guides are hidden on every net but a
// power net; under a quick read only on the nets the read changed, as the
// others' wiring was not read again.
TEST_F(refresh, GuidedConnectionsHiddenOnTheNetsTheRefreshTakesUp) {
  auto guided = [&](const char* name, bool power, bool read_again) {
    net_typ* n = b.net(name);
    if (power) n->flags |= net_flags::kPowerNet;
    if (read_again) n->flags2 |= breakup_flags::kChangedNet;
    term_typ* a = pin_at(n, 0, 0);
    term_typ* c = pin_at(n, 5000, 0);
    wire_typ* w = b.connection(n, a, c);
    w->marks |= wire_marks::kGuideWire;
    w->guide = add_guide(n, a, c);
    return w;
  };
  wire_typ* read_again = guided("read_again", false, true);
  wire_typ* kept = guided("kept", false, false);
  // Also flagged as changed, so in the quick pass only its power flag can keep it from being
  // hidden.
  wire_typ* power = guided("power", true, true);
  struct row {
    const char* name;
    bool quick;
    bool read_again_hidden, kept_hidden;
  };
  for (const row& r : {row{"whole refresh", false, true, true}, row{"quick read", true, true, false}}) {
    SCOPED_TRACE(r.name);
    // The first pass hides wires; without this reset, kept would still be hidden when the quick
    // pass expects it visible.
    for (wire_typ* w : {read_again, kept, power}) w->setType(WIRE_FRESH);
    refresh_partial_mode = r.quick;
    hide_guided_connections_all();
    // The mode is a global, so it is cleared before the checks and does not leak into later tests.
    refresh_partial_mode = false;
    EXPECT_EQ(read_again->state() == WIRE_HIDDEN, r.read_again_hidden);
    EXPECT_EQ(kept->state() == WIRE_HIDDEN, r.kept_hidden);
    EXPECT_EQ(power->state(), WIRE_FRESH);
  }
}

}  // namespace
