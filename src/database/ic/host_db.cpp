#include "database/ic/host_db.h"

#include "database/net.h"
#include "database/undo_hooks.h"

bool host_db_link_active = false;
int host_db_flush_count = 0;

int host_db_write_back() {
  // The marks are recorded before they are cleared, so that an undo after
  // the write-back can give a cleared mark back.
  record_all_routing_modified();
  int written = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!(n->flags & net_flags::kChanged)) continue;
    n->flags &= ~net_flags::kChanged;
    ++written;
  }
  if (written > 0) ++host_db_flush_count;
  return written;
}

// Stand-in until a host database can be linked into this program: the
// messaging link reaches a host framework's services, not its database, so
// both answer failure.
int host_db_report_system() { return 1; }

int host_db_open(const char*, const char*, const char*, int) { return 1; }
