// Power nets and planes: a power net is fed by plane layers rather than
// routed pin to pin.  Its breakup gives every terminal that does not reach a
// plane an anchor (a connection from the terminal to itself, which fanout
// and power routing turn into a short wire and via to the plane) and
// remembers its nearest terminal that does.  Also the tests of which
// terminals reach a plane, the split-plane list, the fitting of boxes into a
// net's plane regions and the pruning of surplus anchors.
#pragma once

#include <cstdint>

struct net_typ;
struct shape_typ;
struct term_typ;

// Terminal contact bits.
namespace power_contact {
constexpr uint8_t kNoPlane = 1u << 2;
constexpr uint8_t kPlaneConnected = 1u << 6;
// The METAL terminal that carries a plane's copper (its polygon, windows cut
// out), made by the design reader for each plane.
constexpr uint8_t kPlaneCopper = 1u << 3;
}  // namespace power_contact

// Net flag bits (first flag word): bit 7 keeps terminals spanning every
// layer off the plane when no plane carries the net; bit 11 a split plane.
namespace power_net_flags {
constexpr uint32_t kSpanningNotOnPlane = 1u << 7;
constexpr uint32_t kSplitPlane = 1u << 11;
}  // namespace power_net_flags

// A box to fit into the plane regions, with its reference point and cost.
struct power_source_box {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int32_t x = 0, y = 0;  // the reference point
  int cost = 0;
};

// The limits the maze search takes for a plane target.
struct plane_target {
  int32_t x = 0, y = 0;                      // the nearest point of a region
  int32_t left = 0, right = 0, low = 0, high = 0;  // the nearest region edges around it
};

void breakup_power_net(net_typ* net);
bool power_term_on_plane(term_typ* t);
// Whether the net has plane copper of its own drawn on the plane layer (a
// plane read with a polygon on it): then that copper, not the layer, is the
// net's plane there.
bool net_draws_plane_on(const net_typ* net, int plane);
// The first plane layer from lo to hi that carries the net over its whole
// area (no copper of the net drawn on it), or 0.
int whole_plane_layer(const net_typ* net, int lo, int hi);
// True when no terminal of the power net is joined to a plane: none carries
// the plane-connection mark and no METAL terminal lies off the layers or on
// a plane layer of the net.
bool power_net_without_plane(net_typ* net);
int power_term_plane_layers(net_typ* net, term_typ* t, int* out_low, int* out_high);
shape_typ* find_plane_shape_under_term(term_typ* t);
// Whether a plane's copper joins the terminal: on a layer both share, a
// shape of the terminal lies inside the plane's polygon or touches it
// (windows are no copper).  The plane is the METAL terminal that carries the
// copper (kPlaneCopper): the pieces of its polygon ahead of its border.  The
// answer is the plane shape met, or null.  A plane joins itself.
const shape_typ* plane_copper_reaches_term(const term_typ* plane, const term_typ* t);
// The first shape of the chain whose copper touches or overlaps a shape of
// the terminal on a layer both share (a shape without a layer lies on every
// layer), or null.
const shape_typ* chain_copper_meets_term(const shape_typ* chain, const term_typ* term);
// The first plane of the net whose copper reaches the terminal, as above;
// the terminal need not be on the net (a via asked about before it is made).
const shape_typ* net_plane_copper_reaches_term(const net_typ* net, const term_typ* t);
bool is_plane_copper(const term_typ* t);
void add_split_power_plane(net_typ* net);
void split_power_planes();
// The nets examined for split planes, in order, and their number.
int split_power_plane_count();
net_typ* split_power_plane_net(int index);
bool choose_power_source(power_source_box* box, int32_t clearance, term_typ* t);
term_typ* nearest_plane_term(term_typ* t);
void set_nearest_plane_term(term_typ* t);
void verify_power_loops(net_typ* net);
bool plane_target_box(term_typ* t, plane_target* out);
term_typ* pick_central_terminal(net_typ* net);
int64_t point_box_distance(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t x, int32_t y);
