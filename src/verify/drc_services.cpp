/*
 * Keeps process-wide state for checking: shared flags, a memory budget and one pool of layer
 * records. The budget is the override if set, else a value read once from the environment. Records
 * must go back through the matching free function.
 */
#include "verify/drc_services.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "geometry/boolean/bm.h"
#include "geometry/boolean/eman.h"
#include "runtime/kw.h"

bool drcContinueOnDiskError = false;
bool drcStopFlag = false;
bool drcStopRequest = false;
drc_off_grid drcOffGrid;

namespace {
size_t budget_override = 0;

bm_header* layer_record_pool() {
  static bm_header* pool = [] {
    bm_header* h = new bm_header();
    bmCreate(h, sizeof(eman_layer), 10);
    return h;
  }();
  return pool;
}
}  // namespace

// Opens descriptors until one fails, then closes them; a result of 100 means at least that many.
int drcFreeFileCount() {
  int fds[100];
  int n = 0;
  while (n < 100) {
    int fd = ::open("/dev/null", O_RDONLY);
    if (fd < 0) break;
    fds[n++] = fd;
  }
  for (int i = 0; i < n; ++i) ::close(fds[i]);
  return n;
}

size_t drcMemBudget() {
  if (budget_override) return budget_override;
  static size_t budget = [] {
    const char* v = std::getenv("DRCMEMSIZE");
    if (!v || !*v) return static_cast<size_t>(16) << 20;
    double mb = std::atof(v);
    // Above 300 the value is taken as bytes: 67108864 gives 64 MB, while 400 shrinks to almost
    // nothing and is raised to 16.
    if (mb > 300) mb /= 1024.0 * 1024.0;
    if (mb > 300) mb = 300;
    if (mb < 16) mb = 16;
    return static_cast<size_t>(mb * 1024 * 1024);
  }();
  return budget;
}

// Passing 0 drops the override.
void drcSetMemBudget(size_t bytes) { budget_override = bytes; }

eman_layer* laNewLayerRecord() {
  void* p = bmTake(layer_record_pool());
  eman_layer* l = new (p) eman_layer();
  l->s.count = -1;
  l->id = -1;
  return l;
}

void laFreeLayerRecord(eman_layer* layer, bool keep_array) {
  if (!layer) return;
  eman_unlink_layer(layer);
  if (!keep_array) {
    kwFree(layer->array);
    layer->array = nullptr;
  }
  if (layer->kind != 1) kwFree(layer->name);
  layer->~eman_layer();
  bmGive(layer_record_pool(), layer);
}
