// The devices an extraction recognises, saved as instances of their
// models' masters in the extracted view, each master terminal connected to
// the net the extraction found for it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "verify/layer_algebra.h"
#include "verify/output_view.h"

namespace verify {

// Extraction warnings of a run are printed while fewer than the limit were
// asked for before; every one asked for counts, printed or not.
inline constexpr int engineMessageLimit = 150;
extern int engineMessageCount;
// Whether the next extraction warning is printed; counts it.
bool extMayWarn();

// The net number of a terminal that nothing connects.
inline constexpr int kUnconnectedNet = 2147483647;

// What the saves of one run write to: the extracted view (none while no
// extraction output is open), the highest net number of the run with the
// view's net made for each number, internal units per user unit, and the
// cell under check, which takes a marker with its text.  A save that
// finds its terminals at odds with the master stops the run.
struct device_output {
  output_view* extracted = nullptr;
  int highest_net = -1;
  std::vector<int> net_handles;
  double scale = 1;
  std::function<void(const box&, const std::string&)> mark_cell;
  bool aborted = false;
};

// The square a point marker covers: from (x, y - 2s) to (x + 2s, y), 2s
// the whole part of twice the scale.
box extMarkBox(sla_point at, double scale);
// A marker at the point in the extracted view and, with its text, in the
// cell under check.
void extMarkPoint(device_output& out, sla_point at, const std::string& text);

// A free instance name of the extracted view: the name given, or else
// "+%d" with the next value of the run's counter, which starts at 1 and is
// never reset; while the view has an instance of that name the next "+%d"
// is tried.
std::string extUniqueInstName(const output_view& view, const char* name);

// A device saved as an instance of the master at the origin (internal
// units), its terminals named and on the nets given: the instance's place
// in the extracted view, or -1 when it is not saved.  A kind other than 5
// is handed on as the instance's kind attribute.
int extSaveDevice(device_output& out, const std::vector<std::string>& names, const std::vector<int>& nets,
                  int orientation, sla_point origin, const std::string& model, const view_master* master, int kind,
                  const char* instance_name);

}  // namespace verify
