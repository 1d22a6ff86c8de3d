/*
 * Computes how far a cut round a pin reaches and which rectangles of a keepout survive it, by
 * plain arithmetic on boxes. No design state is touched; the one thing carried between calls is
 * the cut_reach that cutter_box raises in place for its caller. For a channel, copy_quadrant
 * places a pin copy within its group, channel_directions ranks two edges from that quadrant, and
 * stretch_to_edge and widen_channel shape the opening. rectangle_minus_cutter then turns a keepout
 * rectangle and a cutter into the pieces left.
 */
#include "place/commands/keepout_cut_geometry.h"

#include <algorithm>

bool exit_mask_restricted(int mask) {
  const int plane = mask & exit_mask::kPlane;
  // Up and down bits do not lift a restriction: kUp alone has a plane part of 0, which differs
  // from kPlane, so it counts as restricted.
  return mask != 0 && plane != exit_mask::kPlane;
}

cut_layer_range cutter_layers(int first, int last, int shift, int layer_count, int up_layer, int down_layer) {
  // A side is clamped only when it moves. On six layers, [3,3] with shift -4 becomes [1,3], and a
  // down_layer of 2 on top of that gives [1,5].
  cut_layer_range r{first, last};
  if (shift > 0) r.last = std::min(layer_count, r.last + shift);
  else if (shift < 0) r.first = std::max(1, r.first + shift);
  if (down_layer != 0) r.last = std::min(layer_count, r.last + down_layer);
  if (up_layer != 0) r.first = std::max(1, r.first - up_layer);
  return r;
}

box_typ cutter_box(const box_typ& pin, int32_t v, cut_direction direction, cut_reach& reach) {
  box_typ b = pin;
  if (direction == cut_direction::none) {
    b.set(b.xlo - v, b.ylo - v, b.xhi + v, b.yhi + v);
    return b;
  }
  // Written back to the caller, so a layer with a small v still gets the reach an earlier layer
  // needed. Going north with length 50, clearance 0 and v 10, a pin box (0,0,20,20) becomes
  // (-10,-10,30,70).
  reach.length = std::max(reach.length, v);
  reach.clearance = std::max(reach.clearance, v);
  const int32_t l = reach.length, c = reach.clearance;
  switch (direction) {
    case cut_direction::north: b.set(b.xlo - c, b.ylo - c, b.xhi + c, b.yhi + l); break;
    case cut_direction::south: b.set(b.xlo - c, b.ylo - l, b.xhi + c, b.yhi + c); break;
    case cut_direction::east: b.set(b.xlo - c, b.ylo - c, b.xhi + l, b.yhi + c); break;
    case cut_direction::west: b.set(b.xlo - l, b.ylo - c, b.xhi + c, b.yhi + c); break;
    default: b.set(b.xlo - c, b.ylo - c, b.xhi + c, b.yhi + c); break;
  }
  return b;
}

std::vector<box_typ> rectangle_minus_cutter(const box_typ& shape, const box_typ& cutter) {
  // The keepout must end one unit short of the opening on every side.
  const box_typ hole(cutter.xlo - 1, cutter.ylo - 1, cutter.xhi + 1, cutter.yhi + 1);
  if (!shape.meets(hole)) return {shape};
  // Shape (0,0,100,100) and cutter (40,40,60,60) give a hole (39,39,61,61) and the pieces
  // (0,0,100,39), (0,61,100,100), (0,39,39,61) and (61,39,100,61). A shape wholly within the hole
  // leaves an empty list.
  std::vector<box_typ> out;
  const int32_t ylo = std::max(shape.ylo, hole.ylo), yhi = std::min(shape.yhi, hole.yhi);
  if (shape.ylo < hole.ylo) out.emplace_back(shape.xlo, shape.ylo, shape.xhi, hole.ylo);
  if (shape.yhi > hole.yhi) out.emplace_back(shape.xlo, hole.yhi, shape.xhi, shape.yhi);
  if (shape.xlo < hole.xlo) out.emplace_back(shape.xlo, ylo, hole.xlo, yhi);
  if (shape.xhi > hole.xhi) out.emplace_back(hole.xhi, ylo, shape.xhi, yhi);
  return out;
}

cut_quadrant copy_quadrant(const box_typ& copy, const box_typ& k) {
  if (!(copy.xlo > k.xlo && copy.xhi < k.xhi && copy.ylo > k.ylo && copy.yhi < k.yhi)) return cut_quadrant::none;
  // Doubled, so that the centres compare without rounding.
  const int64_t cx = int64_t{copy.xlo} + copy.xhi, cy = int64_t{copy.ylo} + copy.yhi;
  const int64_t kx = int64_t{k.xlo} + k.xhi, ky = int64_t{k.ylo} + k.yhi;
  // Centres on an axis of k need a home too: straight above or straight right goes north-east,
  // straight left north-west, and straight below or dead centre falls through to south-east.
  if ((cx > kx && cy > ky) || (cx == kx && cy > ky) || (cx > kx && cy == ky)) return cut_quadrant::north_east;
  if (cx < kx && cy >= ky) return cut_quadrant::north_west;
  if (cx < kx && cy < ky) return cut_quadrant::south_west;
  return cut_quadrant::south_east;
}

box_typ stretch_to_edge(const box_typ& copy, const box_typ& k, cut_direction direction) {
  box_typ b = copy;
  switch (direction) {
    case cut_direction::north: b.yhi = k.yhi; break;
    case cut_direction::south: b.ylo = k.ylo; break;
    case cut_direction::east: b.xhi = k.xhi; break;
    case cut_direction::west: b.xlo = k.xlo; break;
    default: break;
  }
  return b;
}

channel_choice channel_directions(const box_typ& copy, const box_typ& k, cut_quadrant quadrant) {
  const int64_t top = int64_t{k.yhi} - copy.yhi, bottom = int64_t{copy.ylo} - k.ylo;
  const int64_t right = int64_t{k.xhi} - copy.xhi, left = int64_t{copy.xlo} - k.xlo;
  using d = cut_direction;
  // Equal gaps go to the vertical direction in each quadrant, which is why south-east tests with <
  // where the others use <=. With k (0,0,100,100) and a copy (70,60,80,70), the top gap is 30 and
  // the right gap 20, so east comes first and north second.
  switch (quadrant) {
    case cut_quadrant::north_east: return top <= right ? channel_choice{d::north, d::east} : channel_choice{d::east, d::north};
    case cut_quadrant::north_west: return top <= left ? channel_choice{d::north, d::west} : channel_choice{d::west, d::north};
    case cut_quadrant::south_west:
      return bottom <= left ? channel_choice{d::south, d::west} : channel_choice{d::west, d::south};
    case cut_quadrant::south_east:
      return right < bottom ? channel_choice{d::east, d::south} : channel_choice{d::south, d::east};
    default: return {};
  }
}

box_typ widen_channel(const box_typ& channel, cut_direction direction, int32_t width) {
  box_typ b = channel;
  const bool vertical = direction == cut_direction::north || direction == cut_direction::south;
  const int64_t across = vertical ? int64_t{b.xhi} - b.xlo : int64_t{b.yhi} - b.ylo;
  if (across >= width) return b;
  // Rounding up may overshoot by one but never falls short: 5 across with a width of 10 gains 3 on
  // each side and ends at 11.
  const auto half = static_cast<int32_t>((width - across + 1) / 2);
  if (vertical) b.xlo -= half, b.xhi += half;
  else b.ylo -= half, b.yhi += half;
  return b;
}

std::vector<box_typ> exit_copies(const box_typ& pin, int mask, bool has_net, const box_typ& k) {
  if (!has_net) return {pin};
  std::vector<box_typ> out;
  const struct {
    int bit;
    cut_direction direction;
  } exits[] = {{exit_mask::kTop, cut_direction::north},
               {exit_mask::kBottom, cut_direction::south},
               {exit_mask::kRight, cut_direction::east},
               {exit_mask::kLeft, cut_direction::west}};
  // A pin with a net whose mask holds only layer exits matches none of these and gets an empty
  // list.
  for (const auto& e : exits)
    if (mask & e.bit) out.push_back(stretch_to_edge(pin, k, e.direction));
  return out;
}
