#include "test_design.h"

#include "database/design.h"
#include "database/layers.h"
#include "database/units.h"
#include "database/zones/zone.h"

void use_test_design() {
  if (route_zone_index()->built()) return;
  set_design_layers(kTestLayers);
  // Odd layers route vertically (x-split rows), even layers horizontally.
  for (int l = 1; l <= kTestLayers; ++l) layer_record(l)->direction = l % 2 ? LAYER_VERTICAL : LAYER_HORIZONTAL;
  design_bounds = design_box{0, 0, kTestBoard, kTestBoard};
  // No components: the zone size is the pseudo inch / 10, rounded up to a
  // power of two.
  pseudo_inch = 40960;
  zone_divider = -1;
  zone_first_use();
}
