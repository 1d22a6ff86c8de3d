// Device formation: every region of a device's recognition layer takes the
// terminal figures that touch it (sharing area with it, or a stretch of its
// boundary from outside), layer by layer with their nets, and is formed
// with the first model of the device whose terminal counts they fit.
#pragma once

#include <utility>
#include <vector>

#include "verify/layer_algebra.h"
#include "verify/rule_program.h"

namespace verify {

// A terminal layer of a device: its figures and the net of each.
struct terminal_figures {
  const layer* figures = nullptr;
  std::vector<int> nets;
};

// One region of the recognition layer: the first point of it met along x
// (the lowest at its leftmost x), the model it was formed with (-1 when
// none fits), the terminals it took in order (their layer's place among
// the terminal layers from 1, and their net), and whether more terminals
// touched it than a device can take (the first 200 are taken).
struct formed_device {
  sla_point at{0, 0};
  int model = -1;
  std::vector<std::pair<int, int>> terminals;
  bool over_limit = false;
};

// The regions in the order a sweep along x finishes them: by their right
// side, then by their first point.  A terminal figure touching a region
// along several stretches counts once; unless a model is a physical one,
// figures of one layer on one net count as one terminal.  A model's count
// of names on a terminal layer must equal the terminals found there (a
// physical model counts every figure, another each net once); a layer of
// no names takes any.
std::vector<formed_device> form_devices(const layer& recognition, const std::vector<terminal_figures>& terminals,
                                        const std::vector<device_model>& models);

}  // namespace verify
