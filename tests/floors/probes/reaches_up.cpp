// A file of the geometry floor that includes a header of the top floor.  The
// build must refuse it: the geometry library's include view holds no shell/
// folder.  The same file compiled with the top floor's view must build, which
// shows that the refusal is the view's doing and not a missing header.
#include "geometry/box.h"
#include "shell/app.h"

int floor_probe_reaches_up() { return app_main(0, nullptr); }
