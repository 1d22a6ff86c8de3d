// Routing directions the user imposes layer by layer on the global-routing
// cells of an area.
#pragma once

// After "groute_layer_dir" in a definition: two corners and groups
// "(layer vertical|horizontal|orthogonal)" or "(conduit_direction
// vertical|horizontal|as_aspect_ratio)" up to the definition's ")".  0 when
// done or after reporting a missing option, 1 on a syntax error.
int groute_layer_dir_command();
