/*
 * Stores layers of edge records and lets callers write, rewind, read and sort them whatever their
 * size. A layer keeps its records in an array, in linked nodes, or, once it outgrows a threshold,
 * as packed blocks in temporary files; the reading and sorting calls hide which. Writing opens a
 * layer on demand, rewinding locks it and sets the read direction, and closing drops its records
 * so that it can be written afresh. One process-wide manager holds the node pool, the directories,
 * the open layers and a write-failure flag, which turns later writes into nothing until it is
 * reset.
 */
#include "geometry/boolean/eman.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/boolean/bm.h"
#include "geometry/boolean/radix_sort.h"
#include "geometry/boolean/sla.h"
#include "runtime/kw.h"
#include "runtime/output.h"
#include "geometry/boolean/drc_services.h"

namespace {

constexpr int kNodesPerChunk = 1637;
struct node_chunk {
  node_chunk* next;
  eman_node nodes[kNodesPerChunk];
};

// State shared by the layers. Their nodes come from and return to one free list, and the chunks
// behind them are released only by emanShutdown.
struct manager {
  bool layers_ready = false;
  bool shut_down = false;
  eman_layer* list = nullptr;
  std::vector<int> free_ids;
  // Ids from here up belong to temporary layers, which emanFreeLayer recycles; layers with lower
  // ids are only emptied there.
  int next_permanent_id = 256;
  // Negative until the first temporary id is handed out, which then starts at next_permanent_id.
  int next_temp_id = -1;
  std::vector<eman_layer*> open_layers;
  node_chunk* chunks = nullptr;
  eman_node* free_nodes = nullptr;
  std::vector<std::string> dirs;
  bool dirs_ready = false;
  std::string dirs_env;  // the environment the list was built from
  size_t rotor = 0;
  std::string prefix;
  int threshold = 0;
  bool write_failed = false;
  int spill_files = 0;
  // The room of the last array layer closed, for the next one: fresh pages
  // for every operation cost more than its sweep of a small layer.
  std::vector<eman_edge> spare_array;
};

manager& M() {
  static manager* m = new manager();
  return *m;
}

eman_node* take_node() {
  manager& m = M();
  if (!m.free_nodes) {
    node_chunk* c = static_cast<node_chunk*>(kwMalloc(sizeof(node_chunk)));
    if (!c) kwFatal("Ran out of virtual memory during drc.\n");
    c->next = m.chunks;
    m.chunks = c;
    // Linking from the last node down hands a new chunk's nodes out in address order, so records
    // written one after another tend to lie side by side.
    for (int i = kNodesPerChunk - 1; i >= 0; --i) {
      c->nodes[i].next = m.free_nodes;
      m.free_nodes = &c->nodes[i];
    }
  }
  eman_node* n = m.free_nodes;
  m.free_nodes = n->next;
  return n;
}

void give_node(eman_node* n) {
  n->next = M().free_nodes;
  M().free_nodes = n;
}

void give_nodes(eman_state& s) {
  eman_node* n = s.first;
  while (n) {
    eman_node* next = n->next;
    give_node(n);
    n = next;
  }
  s.first = s.last = s.cursor = nullptr;
}

void append_node(eman_state& s, const eman_edge& r) {
  eman_node* n = take_node();
  n->edge = r;
  n->next = nullptr;
  n->prev = s.last;
  if (s.last)
    s.last->next = n;
  else
    s.first = n;
  s.last = n;
}

void drop_array(eman_state& s) {
  // The roomier of the two vectors becomes the spare. An array with room for 5000 records replaces
  // a spare of 1000, and the layer is left with the smaller one, emptied below.
  if (s.array.capacity() > M().spare_array.capacity()) {
    s.array.clear();
    M().spare_array.swap(s.array);
  }
  s.array.clear();
  s.in_array = false;
  s.array_at = 0;
}

// An array layer about to be sorted in another order goes back to nodes.
void array_to_nodes(eman_state& s) {
  if (!s.in_array) return;
  // append_node does not touch the count, so the layer's total stays right across the change of
  // form.
  for (const eman_edge& r : s.array) append_node(s, r);
  drop_array(s);
}

void register_open(eman_layer* l) {
  if (l->s.registered) return;
  l->s.registered = true;
  M().open_layers.push_back(l);
}

void unregister_open(eman_layer* l) {
  if (!l->s.registered) return;
  l->s.registered = false;
  auto& v = M().open_layers;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == l) {
      v.erase(v.begin() + i);
      break;
    }
}

void ensure_buffers(eman_state& s) {
  if (!s.buffer) s.buffer = static_cast<unsigned char*>(kwAlloc(EMAN_BUFFER_BYTES));
  if (!s.records) s.records = static_cast<eman_edge*>(kwAlloc(sizeof(eman_edge) * EMAN_BLOCK_RECORDS));
}

void free_buffers(eman_state& s) {
  kwFree(s.buffer);
  kwFree(s.records);
  s.buffer = nullptr;
  s.records = nullptr;
}

void remove_files(eman_state& s) {
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  eman_file* f = s.first_file;
  while (f) {
    eman_file* next = f->next;
    if (f->path) {
      ::unlink(f->path);
      // Balances the increment in create_spill_file, so spill_files tells how many files exist
      // now.
      --M().spill_files;
    }
    kwFree(f->path);
    delete f;
    f = next;
  }
  s.first_file = s.last_file = s.current_file = nullptr;
  s.nfiles = 0;
}

const char* io_word(int op) {
  switch (op) {
    case 0: return "open";
    case 1: return "read";
    case 2: return "seek";
    case 3: return "write";
    default: return "???";
  }
}

// A disk problem: reported, and the operation ends (the write-failure flag
// keeps later writes of this operation from doing anything).
void emanIOError(eman_state& s, int op, const char* what) {
  // Saved first, because the reporting calls below may change errno.
  int err = errno;
  kwWarn("bad %s in %s file %s , %s\n", io_word(op), what,
         s.current_file && s.current_file->path ? s.current_file->path : "", std::strerror(err));
  kwFlushWarning();
  M().write_failed = true;
  engineAbort();
  // With drcContinueOnDiskError set, control returns and write_block goes on to the next
  // directory.
  if (!drcContinueOnDiskError) kwFatal("Fatal disk IO error during processing\n");
}

int emanWantSync(const char* path) {
  const char* v = std::getenv("DRC_FSYNC");
  if (!v) return 0;
  if (std::strcmp(v, "on") == 0) return 1;
  if (std::strcmp(v, "afs") == 0) {
    struct stat st;
    if (::stat(path, &st) == 0 && st.st_dev == 1) return 1;
  }
  return 0;
}

// Creates a private spill file "<dir>/<prefix><id>_<seq>_XXXXXX.pdv".
eman_file* create_spill_file(eman_layer* l, const char* dir, int seq, int* fd_out) {
  std::string t = std::string(dir) + "/" + M().prefix + std::to_string(l->id) + "_" + std::to_string(seq) +
                  "_XXXXXX.pdv";
  // The 4 is the length of the .pdv suffix and has to change with it. mkstemps writes the chosen
  // name into t, so the path is copied only afterwards.
  int fd = ::mkstemps(t.data(), 4);
  if (fd < 0) return nullptr;
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  eman_file* f = new eman_file();
  f->path = kwStrdup(t.c_str());
  f->sync = emanWantSync(f->path);
  ++M().spill_files;
  *fd_out = fd;
  return f;
}

void append_file(eman_state& s, eman_file* f) {
  f->prev = s.last_file;
  f->next = nullptr;
  if (s.last_file)
    s.last_file->next = f;
  else
    s.first_file = f;
  s.last_file = f;
  s.current_file = f;
  ++s.nfiles;
}

bool write_all(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    // A short write goes on with the rest and an interrupted one is repeated; a result of 0 counts
    // as failure, which rules out an endless loop.
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool commit(int fd) {
  if (::fsync(fd) == 0) return true;
  // Up to three more attempts, after waits of 1, 2 and 4.
  for (int i = 0, wait = 1; i < 3; ++i, wait *= 2) {
    kwSleep(wait);
    if (::fsync(fd) == 0) return true;
  }
  return false;
}

// Writes the buffer's records as one block.
void write_block(eman_layer* l) {
  eman_state& s = l->s;
  if (s.in_buffer == 0 || M().write_failed) return;
  static thread_local std::vector<unsigned char> packed(EMAN_BUFFER_BYTES);
  int size = emanCompress(s.records, s.in_buffer, packed.data() + 4, EMAN_PACKED_LIMIT);
  if (size < 0) {
    kwWarn("Compression buffer is too small  %d for %d\n", EMAN_BUFFER_BYTES, 29 * s.in_buffer);
    kwFlushWarning();
    engineAbort();
    s.in_buffer = 0;
    return;
  }
  // The total length stands before and after the payload, low byte first, so that a file can be
  // read from either end. A payload of 1000 bytes gives S 1008, with the second copy at offset
  // 1004.
  uint32_t S = static_cast<uint32_t>(size + 8);
  for (int i = 0; i < 4; ++i) packed[i] = packed[4 + size + i] = static_cast<unsigned char>(S >> (8 * i));
  eman_file* f = s.current_file;
  bool done = false;
  // f->length counts whole blocks only; it moves on after a block has been written and, where
  // asked for, synced.
  if (f && s.fd >= 0 && f->length + S <= EMAN_FILE_LIMIT) {
    if (write_all(s.fd, packed.data(), S) && (!f->sync || commit(s.fd))) {
      f->length += S;
      done = true;
    } else {
      // Cuts off a partly written block, since the reader relies on the file ending with a
      // complete one. The block then goes to a new file.
      kwChsize(s.fd, f->length);
    }
  }
  if (!done) {
    // The next file, in the next directory that takes the whole block.
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    // Each directory gets one chance per block, as emanNextTempDir moves on with every call.
    size_t tries = M().dirs.size();
    for (size_t t = 0; t < tries && !done; ++t) {
      int fd;
      eman_file* nf = create_spill_file(l, emanNextTempDir(), s.nfiles + 1, &fd);
      if (!nf) continue;
      if (write_all(fd, packed.data(), S) && (!nf->sync || commit(fd))) {
        nf->length = S;
        append_file(s, nf);
        s.fd = fd;
        done = true;
      } else {
        // Made current only so that the error report can name it; the pointer goes back to the
        // last good file below.
        s.current_file = nf;
        emanIOError(s, 3, "writing");
        ::close(fd);
        ::unlink(nf->path);
        --M().spill_files;
        kwFree(nf->path);
        delete nf;
        s.current_file = s.last_file;
      }
    }
    if (!done) {
      kwWarn("No more file space left for .pdv files\n");
      kwFlushWarning();
      M().write_failed = true;
      engineAbort();
    }
  }
  s.in_buffer = 0;
}

// Moves an in-memory layer into its first spill file.
void emanSpill(eman_layer* l) {
  eman_state& s = l->s;
  int fd = -1;
  eman_file* f = nullptr;
  size_t tries = M().dirs.size();
  std::string last;
  for (size_t t = 0; t < tries && !f; ++t) {
    last = emanNextTempDir();
    f = create_spill_file(l, last.c_str(), 1, &fd);
  }
  // The nodes are still linked at this point, so on failure the layer keeps its records in memory.
  if (!f) {
    kwWarn("No file space left to create %s/%s%d_1.pdv\n", last.c_str(), M().prefix.c_str(), l->id);
    kwFlushWarning();
    M().write_failed = true;
    engineAbort();
    return;
  }
  append_file(s, f);
  s.fd = fd;
  s.spilled = true;
  ensure_buffers(s);
  s.in_buffer = 0;
  for (eman_node* n = s.first; n; n = n->next) {
    s.records[s.in_buffer++] = n->edge;
    // A remainder shorter than a block stays in the buffer and goes out with later writes or with
    // emanFlush.
    if (s.in_buffer == EMAN_BLOCK_RECORDS) write_block(l);
  }
  give_nodes(s);
}

// Reading a spilled layer: the next block in the read direction into records.
bool read_block(eman_layer* l) {
  eman_state& s = l->s;
  for (;;) {
    eman_file* f = s.current_file;
    if (!f) return false;
    // Files are opened one at a time as the reading reaches them. Going backward starts at the
    // recorded length, the end of the last whole block.
    if (s.fd < 0) {
      s.fd = ::open(f->path, O_RDONLY);
      if (s.fd < 0) {
        kwWarn("Failed to open %s\n", f->path);
        kwFlushWarning();
        M().write_failed = true;
        engineAbort();
        return false;
      }
      s.file_pos = s.read_dir > 0 ? 0 : f->length;
    }
    bool at_end = s.read_dir > 0 ? s.file_pos >= f->length : s.file_pos <= 0;
    if (at_end) {
      ::close(s.fd);
      s.fd = -1;
      s.current_file = s.read_dir > 0 ? f->next : f->prev;
      if (!s.current_file) return false;
      continue;
    }
    unsigned char head[4];
    // Going backward, file_pos is the end of a block, so its length is in the four bytes before.
    // For a block of 1008 bytes at offset 0, that is offset 1004, and the payload starts at 4
    // either way.
    off_t at = s.read_dir > 0 ? s.file_pos : s.file_pos - 4;
    if (::pread(s.fd, head, 4, at) != 4) {
      kwWarn("Error reading edge file header.\n");
      kwFlushWarning();
      M().write_failed = true;
      engineAbort();
      return false;
    }
    uint32_t S = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
    // An impossible length is caught before it is used as a read size, because the payload goes
    // into a buffer of fixed size.
    if (S < 8 || S > EMAN_PACKED_LIMIT + 8) {
      kwWarn("Error reading edge file header.\n");
      kwFlushWarning();
      M().write_failed = true;
      engineAbort();
      return false;
    }
    off_t start = s.read_dir > 0 ? s.file_pos + 4 : s.file_pos - S + 4;
    ssize_t got = ::pread(s.fd, s.buffer, S - 8, start);
    if (got != static_cast<ssize_t>(S - 8)) {
      kwWarn("Too few bytes on a read. %d/%d\n", static_cast<int>(got), static_cast<int>(S - 8));
      kwFlushWarning();
      M().write_failed = true;
      engineAbort();
      return false;
    }
    // S is unsigned, so it is widened before the minus; negating it directly would give a large
    // positive number.
    s.file_pos += s.read_dir > 0 ? static_cast<long long>(S) : -static_cast<long long>(S);
    int n = emanDecompress(s.buffer, S - 8, s.records, EMAN_BUFFER_BYTES);
    if (n < 0) {
      engineAbort();
      return false;
    }
    s.left_in_buffer = n;
    s.next_block_size = n;
    return true;
  }
}

int temp_compare_depth = 0;
// The compare callbacks of the sorts and the heap take no context, so the record order in force is
// passed through this variable. Sorts can nest, which is why they save and restore it, and two
// threads must not sort at once.
eman_compare_fn current_compare = nullptr;
int node_order(const void* a, const void* b) {
  return current_compare(&static_cast<const eman_node*>(a)->edge, &static_cast<const eman_node*>(b)->edge);
}
int edge_order(const void* a, const void* b) {
  return current_compare(static_cast<const eman_edge*>(a), static_cast<const eman_edge*>(b));
}

// Distributes items by key into about sqrt(n) buckets, then quicksorts each.
void bucket_sort(void** items, int n, double (*key_of)(const void*), bm_order_fn order, int max_buckets,
                 double widen) {
  // The key has to agree with the order: a smaller key must mean an earlier item, since the
  // buckets are simply put one after another.
  bool use_key = key_of && n >= 16;
  double lo = 0, hi = 0;
  if (use_key) {
    lo = hi = key_of(items[0]);
    for (int i = 1; i < n; ++i) {
      double k = key_of(items[i]);
      if (k < lo) lo = k;
      if (k > hi) hi = k;
    }
    // Equal keys throughout would make the range 0 and the division below meaningless.
    if (lo == hi) use_key = false;
  }
  if (!use_key) {
    sortQuick(items, n, order, true);
    return;
  }
  // The widened range keeps the largest key out of bucket B; the clamps catch what rounding still
  // lets through.
  double spread = (hi - lo) * widen;
  lo -= spread;
  hi += spread;
  double range = hi - lo;
  // 10000 items make 100 buckets, of about 100 items each if the keys are spread evenly.
  int B = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
  if (B > max_buckets) B = max_buckets;
  if (B < 1) B = 1;
  std::vector<int> start(B + 1, 0);
  std::vector<int> which(n);
  for (int i = 0; i < n; ++i) {
    int b = static_cast<int>(std::floor((key_of(items[i]) - lo) * B / range));
    if (b < 0) b = 0;
    if (b >= B) b = B - 1;
    which[i] = b;
    ++start[b + 1];
  }
  // Turns counts into start positions: bucket sizes 3, 0 and 2 become 0, 3, 3, 5.
  for (int b = 0; b < B; ++b) start[b + 1] += start[b];
  std::vector<void*> out(n);
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int i = 0; i < n; ++i) out[fill[which[i]]++] = items[i];
  std::memcpy(items, out.data(), sizeof(void*) * n);
  // The items are all back in the caller's array by now, so an abort leaves them partly unsorted
  // but complete.
  for (int b = 0; b < B && !engineAborted(); ++b)
    if (start[b + 1] - start[b] > 1) sortQuick(items + start[b], start[b + 1] - start[b], order, true);
}

// The engine's own edge order, with the carried ptr value last so that the
// order is total; sorting with it directly skips the general machinery.
inline bool edge_before(const eman_edge* a, const eman_edge* b) {
  int c = emanEdgeCompare(a, b);
  if (c != 0) return c < 0;
  return a->ptr < b->ptr;
}

// Sorts items in the engine's edge order.  The leading fields (start x,
// then start y downward) go into one word kept beside each item, so that
// nearly every comparison is one of words and reads no record.  From
// kRadixFrom items on, the words sort a byte at a time.
constexpr size_t kRadixFrom = 64;
template <class EdgeOf>
void sort_in_edge_order(void** items, size_t n, EdgeOf edge_of) {
  struct keyed {
    uint64_t key;
    void* item;
  };
  static thread_local std::vector<keyed> work;
  work.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const eman_edge* e = edge_of(items[i]);
    // Flipping the sign bit makes signed x order like an unsigned number: -1 becomes 0x7FFFFFFF
    // and 0 becomes 0x80000000. Subtracting y reverses its order, so y 5 gives 0x7FFFFFFA and
    // comes before y 3 with 0x7FFFFFFC.
    work[i] = {(static_cast<uint64_t>(static_cast<uint32_t>(e->x1) ^ 0x80000000u) << 32) |
                   static_cast<uint32_t>(0x7FFFFFFFLL - e->y1),
               items[i]};
  }
  auto before = [edge_of](const keyed& a, const keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return edge_before(edge_of(a.item), edge_of(b.item));
  };
  if (n < kRadixFrom) {
    std::sort(work.begin(), work.end(), before);
  } else {
    // The keys sort a byte at a time, which mispredicts no branch, then
    // each run of equal keys is ordered by the whole record: runs are
    // short, mostly one or two edges leaving one vertex.
    static thread_local std::vector<keyed> moved;
    radixSortByKey(work, moved, [](const keyed& k) { return k.key; });
    for (size_t i = 0; i < n;) {
      size_t j = i + 1;
      while (j < n && work[j].key == work[i].key) ++j;
      if (j - i > 1) std::sort(work.begin() + static_cast<long>(i), work.begin() + static_cast<long>(j), before);
      i = j;
    }
  }
  for (size_t i = 0; i < n; ++i) items[i] = work[i].item;
}

eman_key_fn current_key = nullptr;
double node_key(const void* p) { return current_key(&static_cast<const eman_node*>(p)->edge); }
double edge_key(const void* p) { return current_key(static_cast<const eman_edge*>(p)); }

void emanSortMemory(eman_layer* l) {
  eman_state& s = l->s;
  // The sort only relinks nodes, so an array layer has to be turned into nodes first.
  array_to_nodes(s);
  std::vector<void*> items;
  for (eman_node* n = s.first; n; n = n->next) items.push_back(n);
  if (current_compare == emanEdgeCompare)
    sort_in_edge_order(items.data(), items.size(),
                       [](const void* p) { return &static_cast<const eman_node*>(p)->edge; });
  else if (!items.empty())
    bucket_sort(items.data(), static_cast<int>(items.size()), current_key ? node_key : nullptr, node_order, 1000,
                1e-9);
  // Both links of each node are rebuilt, as reading backward follows prev.
  eman_node* prev = nullptr;
  for (void* p : items) {
    eman_node* n = static_cast<eman_node*>(p);
    n->prev = prev;
    n->next = nullptr;
    if (prev)
      prev->next = n;
    else
      s.first = n;
    prev = n;
  }
  s.last = prev;
  if (items.empty()) s.first = nullptr;
  // A reversal asked for earlier ends here: the sorted chain is read from its first node again.
  s.order = 1;
  s.merge_state = EMAN_UNMERGED;
  emanRewind(l, 0);
}

// A buffer from the big-buffer cache, given back however the sort ends.
struct big_buffer {
  void* p;
  explicit big_buffer(size_t n) : p(bmBigAlloc(n)) {}
  ~big_buffer() { bmBigFree(p); }
};

// emanOpen resets the layer type, so it is carried over by hand. Closing drops the records, so
// they must have been copied elsewhere before.
void reopen_keeping_type(eman_layer* l) {
  int16_t type = l->s.layer_type;
  emanClose(l);
  emanOpen(l);
  l->s.layer_type = type;
}

void emanMergeSort(eman_layer* l, eman_compare_fn compare, eman_key_fn key);

// Sorts n records held in an array and writes them to the layer.
void sort_array_into(eman_layer* dest, eman_edge* recs, int n, eman_compare_fn compare, eman_key_fn key) {
  std::vector<void*> items(n);
  for (int i = 0; i < n; ++i) items[i] = &recs[i];
  eman_compare_fn saved = current_compare;
  eman_key_fn saved_key = current_key;
  current_compare = compare;
  current_key = key;
  if (compare == emanEdgeCompare)
    sort_in_edge_order(items.data(), items.size(), [](const void* p) { return static_cast<const eman_edge*>(p); });
  else if (n > 0)
    bucket_sort(items.data(), n, key ? edge_key : nullptr, edge_order, 2000, 1e-10);
  current_compare = saved;
  current_key = saved_key;
  for (int i = 0; i < n; ++i) {
    // An abort can leave the destination with only the first part of the records.
    if ((i & 255) == 0 && engineAborted()) return;
    emanWrite(dest, static_cast<eman_edge*>(items[i]));
  }
}

void emanMergeSort(eman_layer* l, eman_compare_fn compare, eman_key_fn key) {
  eman_state& s = l->s;
  if (!s.spilled) kwErrorExit("Disk file sort called on VM layer\n");
  long long n = s.count;
  size_t budget = drcMemBudget();
  // Room for one 8-byte pointer per record, the number rounded up to even, plus 32 bytes per
  // record. 1001 records need 8016 + 32032 = 40048 bytes.
  auto need = [](long long k) { return static_cast<size_t>(8 * ((k + 1) / 2 * 2) + 32 * k); };
  if (need(n) <= budget) {
    big_buffer buf(sizeof(eman_edge) * n + 8);
    eman_edge* recs = static_cast<eman_edge*>(buf.p);
    emanRewind(l, 0);
    long long got = 0;
    while (const eman_edge* e = emanRead(l)) recs[got++] = *e;
    // Up to here the layer's files are untouched; the reopening below deletes them.
    if (engineAborted()) return;
    reopen_keeping_type(l);
    sort_array_into(l, recs, static_cast<int>(got), compare, key);
    emanRewind(l, 0);
    return;
  }
  int F = drcFreeFileCount() - 2;
  if (F < 4) {
    kwWarn("too few file descriptors left to sort with. %d\n", F);
    kwFlushWarning();
    engineAbort();
    emanClose(l);
    return;
  }
  // At 40 bytes a record, the default budget of 16 MiB gives runs of 419430 records, so a million
  // records make three runs.
  long long R = (budget / 40) / 2 * 2;
  if (R < 2) R = 2;
  long long runs_needed = (n + R - 1) / R;
  std::vector<eman_layer*> runs;
  emanRewind(l, 0);
  if (runs_needed <= F) {
    // Runs as long as the budget allows, each sorted in memory.
    big_buffer buf(sizeof(eman_edge) * R);
    eman_edge* recs = static_cast<eman_edge*>(buf.p);
    for (;;) {
      int k = 0;
      while (k < R) {
        const eman_edge* e = emanRead(l);
        if (!e) break;
        recs[k++] = *e;
      }
      if (k == 0 || engineAborted()) break;
      eman_layer* run = emanNewLayer();
      runs.push_back(run);
      sort_array_into(run, recs, k, compare, key);
    }
  } else {
    // More runs than files: F layers, each sorted on its own.
    long long per = (n + F - 1) / F;
    // Each layer gets about n / F records. If 30 runs are needed and 20 files are free, each holds
    // one and a half runs' worth, and the emanSort below splits it again.
    eman_layer* run = nullptr;
    long long in_run = 0;
    while (const eman_edge* e = emanRead(l)) {
      if (!run || in_run == per) {
        run = emanNewLayer();
        runs.push_back(run);
        in_run = 0;
      }
      emanWrite(run, e);
      ++in_run;
    }
    for (eman_layer* r : runs)
      if (!engineAborted()) emanSort(r, compare, key);
  }
  // On an abort the runs are dropped and the layer keeps its files, because it is emptied only
  // after this point.
  if (engineAborted()) {
    for (eman_layer* r : runs) emanFreeLayer(r);
    return;
  }
  reopen_keeping_type(l);
  struct head {
    eman_edge e;
    eman_layer* run;
  };
  // Sized once, since the heap keeps pointers to its elements and a reallocation would leave them
  // dangling.
  std::vector<head> heads(runs.size());
  eman_compare_fn saved = current_compare;
  current_compare = compare;
  bm_heap heap;
  bmHeapInit(&heap, static_cast<int>(runs.size()) + 1, [](const void* a, const void* b) {
    return current_compare(&static_cast<const head*>(a)->e, &static_cast<const head*>(b)->e);
  });
  for (size_t i = 0; i < runs.size(); ++i) {
    heads[i].run = runs[i];
    emanRewind(runs[i], 0);
    if (const eman_edge* e = emanRead(runs[i])) {
      heads[i].e = *e;
      bmHeapPush(&heap, &heads[i]);
    }
  }
  long long written = 0;
  while (!bmHeapEmpty(&heap)) {
    if ((++written & 255) == 0 && engineAborted()) break;
    head* h = static_cast<head*>(bmHeapPop(&heap));
    // Written before the next read, which reuses h. The copy in h->e is needed because a spilled
    // run's record lives in a block buffer that the next block overwrites.
    emanWrite(l, &h->e);
    if (const eman_edge* e = emanRead(h->run)) {
      h->e = *e;
      bmHeapPush(&heap, h);
    }
  }
  bmHeapFree(&heap);
  current_compare = saved;
  for (eman_layer* r : runs) emanFreeLayer(r);
  emanRewind(l, 0);
}

}  // namespace

// -- registry and directories -------------------------------------------------

void emanInitLayers() {
  manager& m = M();
  if (m.layers_ready) return;
  m.layers_ready = true;
  m.list = nullptr;
  m.next_permanent_id = 256;
}

bool emanInit() {
  manager& m = M();
  const char* drc = std::getenv("DRCTEMPDIR");
  const char* tmp = std::getenv("TMPDIR");
  // The directory list is rebuilt only when one of the two variables has changed; an unset one
  // gets a marker so that it differs from any ordinary value.
  std::string env = std::string(drc ? drc : "\x01") + "|" + (tmp ? tmp : "\x01");
  if (m.dirs_ready && env == m.dirs_env) return !m.dirs.empty();
  m.dirs_ready = true;
  m.dirs_env = env;
  m.dirs.clear();
  m.rotor = 0;
  bool ok = true;
  if (drc) {
    std::string v = drc;
    size_t i = 0;
    while (i < v.size()) {
      while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
      size_t j = i;
      while (j < v.size() && v[j] != ' ' && v[j] != '\t') ++j;
      if (j > i) {
        std::string d = v.substr(i, j - i);
        if (kwIsDir(d.c_str()) && kwIsWritableDir(d.c_str())) {
          m.dirs.push_back(d);
        } else {
          kwWarn("Can't write to DRCTEMPDIR %s\n", d.c_str());
          kwFlushWarning();
          ok = false;
        }
      }
      i = j;
    }
  } else {
    std::string d = tmp && *tmp ? tmp : "/tmp";
    if (kwIsWritableDir(d.c_str()))
      m.dirs.push_back(d);
    else {
      kwWarn("Can't write to directory for temporary files: '%s'\n", d.c_str());
      kwFlushWarning();
      ok = false;
    }
  }
  // One unusable entry discards the whole list. With no directories, write_record keeps its layers
  // in memory.
  if (!ok) m.dirs.clear();
  char node[256];
  kwUname(node, sizeof node);
  // Node name and process id keep apart the files of processes that share a directory.
  m.prefix = std::string(node) + "_" + std::to_string(::getpid()) + "_";
  if (m.threshold <= 0) m.threshold = 2000;
  return !m.dirs.empty();
}

// Hands the directories out in turn. The pointer refers to a string in the list and is no longer
// valid once emanInit rebuilds it.
const char* emanNextTempDir() {
  manager& m = M();
  if (m.dirs.empty()) return ".";
  const char* d = m.dirs[m.rotor % m.dirs.size()].c_str();
  ++m.rotor;
  return d;
}

void emanSetSpillThreshold(int edges) { M().threshold = edges; }
int emanSpillThreshold() { return M().threshold > 0 ? M().threshold : 2000; }
void emanResetWriteFailure() { M().write_failed = false; }
bool emanWriteFailed() { return M().write_failed; }
int emanSpillFileCount() { return M().spill_files; }
eman_layer* emanLayerList() { return M().list; }

// A layer that is not in the list has no neighbours and is not its head, so it passes through
// unchanged.
void eman_unlink_layer(eman_layer* l) {
  manager& m = M();
  if (l->prev)
    l->prev->next = l->next;
  else if (m.list == l)
    m.list = l->next;
  if (l->next) l->next->prev = l->prev;
  l->prev = l->next = nullptr;
}

eman_layer* emanNewLayer() {
  emanInitLayers();
  manager& m = M();
  eman_layer* l = laNewLayerRecord();
  l->kind = 2;
  if (!m.free_ids.empty()) {
    l->id = m.free_ids.back();
    m.free_ids.pop_back();
  } else {
    if (m.next_temp_id < 0) m.next_temp_id = m.next_permanent_id;
    l->id = m.next_temp_id++;
  }
  l->next = m.list;
  if (m.list) m.list->prev = l;
  m.list = l;
  return l;
}

void emanFreeLayer(eman_layer* l) {
  if (!l) return;
  manager& m = M();
  emanClose(l);
  // Layers with lower ids keep their record after being emptied, and so does any layer once
  // emanFreeTempLayers has run.
  if (l->id < m.next_permanent_id || m.shut_down) return;
  bool listed = false;
  // An id listed twice would later be given to two layers.
  for (int id : m.free_ids) listed |= id == l->id;
  if (!listed) m.free_ids.push_back(l->id);
  laFreeLayerRecord(l, false);
}

// -- writing -------------------------------------------------------------------

void emanOpen(eman_layer* l) {
  eman_state& s = l->s;
  // A count below 0 marks a closed layer; 0 is an open, empty one.
  if (s.count >= 0) {
    kwFatal("slmEdge file %d has already been opened.\nPlease inform Malvory of this system error\n", l->id);
  }
  s.count = 0;
  s.max_serial = 0;
  s.max_node = 0;
  s.min_x1 = 2147483646;
  s.max_x1 = -2147483646;
  s.order = 1;
  s.merge_state = EMAN_UNMERGED;
  s.layer_type = EMAN_FIG;
  s.threshold = emanSpillThreshold();
  s.locked = false;
  // Makes emanRead return null until emanRewind has been called.
  s.read_finished = true;
  s.spilled = false;
  s.in_buffer = 0;
  s.in_edge_order = true;
  register_open(l);
}

namespace {
// Writes one record; the caller keeps the layer's order mark.
void write_record(eman_layer* l, const eman_edge* r) {
  eman_state& s = l->s;
  if (s.locked) {
    engineAbort();
    kwErrorExit("Writing to locked file %d.\n", l->id);
  }
  // A layer in array form grows in place and skips the spill test.
  if (s.in_array) {
    s.array.push_back(*r);
  } else if (s.spilled) {
    s.records[s.in_buffer++] = *r;
    if (s.in_buffer == EMAN_BLOCK_RECORDS) write_block(l);
  } else {
    append_node(s, *r);
    // Without a directory for spill files the layer stays in memory.
    if (s.count > s.threshold && !M().dirs.empty()) emanSpill(l);
  }
  // Raised after the spill test, so with a threshold of 2000 the 2002nd record is the one that
  // sends the layer to disk.
  ++s.count;
  if (r->serial > s.max_serial) s.max_serial = r->serial;
  if (r->node > s.max_node) s.max_node = r->node;
  if (r->x1 < s.min_x1) s.min_x1 = r->x1;
  if (r->x1 > s.max_x1) s.max_x1 = r->x1;
}
}  // namespace

void emanWrite(eman_layer* l, const eman_edge* r) {
  eman_state& s = l->s;
  if (M().write_failed) return;
  if (s.count < 0) emanOpen(l);
  // One record that sorts before its predecessor clears the mark, and emanSort can then no longer
  // skip the work for the engine's own order.
  if (s.count > 0 && s.in_edge_order && edge_before(r, &s.last_written)) s.in_edge_order = false;
  s.last_written = *r;
  write_record(l, r);
}

int emanLayerEdgeCount(const eman_layer* l) {
  if (!l || !M().layers_ready || l->kind != 2) return -1;
  return l->s.count;
}

void emanFlush(eman_layer* l) {
  eman_state& s = l->s;
  if (s.spilled && !s.locked) {
    write_block(l);
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
  }
  // The layer takes no more writes until emanClose has lifted the lock.
  s.locked = true;
  s.read_finished = true;
  unregister_open(l);
}

void emanFlushAll() {
  // A copy, because emanFlush takes each layer out of open_layers while the loop runs.
  std::vector<eman_layer*> v = M().open_layers;
  for (eman_layer* l : v) emanFlush(l);
  M().open_layers.clear();
}

// Handles each of the three forms and a layer already closed; the parts not in use are empty and
// pass through.
void emanClose(eman_layer* l) {
  eman_state& s = l->s;
  unregister_open(l);
  give_nodes(s);
  drop_array(s);
  remove_files(s);
  free_buffers(s);
  s.spilled = false;
  s.count = -1;
  s.locked = false;
  s.in_buffer = 0;
}

// -- reading -------------------------------------------------------------------

void emanRewind(eman_layer* l, int direction) {
  eman_state& s = l->s;
  if (s.count < 0) emanOpen(l);
  // Two reversals cancel out: order 0 with a nonzero direction reads forward again.
  bool forward = (s.order == 1) != (direction != 0);
  s.read_dir = forward ? 1 : -1;
  if (s.in_array) {
    s.locked = true;
    // For an empty array read backward this is -1, which emanRead takes as the end.
    s.array_at = forward ? 0 : static_cast<long long>(s.array.size()) - 1;
    s.read_finished = false;
    return;
  }
  if (!s.spilled) {
    s.locked = true;
    s.cursor = forward ? s.first : s.last;
    s.read_finished = false;
    return;
  }
  // Flushing writes the unfinished block and closes the descriptor used for writing. It also sets
  // read_finished, so that is cleared last.
  emanFlush(l);
  ensure_buffers(s);
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.current_file = forward ? s.first_file : s.last_file;
  s.left_in_buffer = 0;
  s.read_pos = 0;
  s.read_finished = false;
}

// For a spilled layer the pointer is good until the next block is read, so a caller that keeps a
// record has to copy it. The other forms return the stored record itself.
const eman_edge* emanRead(eman_layer* l) {
  eman_state& s = l->s;
  if (s.count < 0 || s.read_finished) return nullptr;
  if (s.in_array) {
    if (s.array_at < 0 || s.array_at >= static_cast<long long>(s.array.size())) {
      s.read_finished = true;
      return nullptr;
    }
    const eman_edge* e = &s.array[static_cast<size_t>(s.array_at)];
    s.array_at += s.read_dir;
    return e;
  }
  if (!s.spilled) {
    eman_node* n = s.cursor;
    if (!n) {
      s.read_finished = true;
      return nullptr;
    }
    s.cursor = s.read_dir > 0 ? n->next : n->prev;
    return &n->edge;
  }
  // In a fresh block of 5 records the index below runs from 0 to 4 forward and from 4 to 0
  // backward.
  if (s.left_in_buffer == 0) {
    if (s.read_pos >= s.count || !read_block(l)) {
      if (s.fd >= 0) ::close(s.fd);
      s.fd = -1;
      s.read_finished = true;
      return nullptr;
    }
  }
  // Records of a block come out in the read direction.
  int idx = s.read_dir > 0 ? s.next_block_size - s.left_in_buffer : s.left_in_buffer - 1;
  --s.left_in_buffer;
  ++s.read_pos;
  return &s.records[idx];
}

// Nothing is moved; the change shows at the next emanRewind.
void emanReverseOrder(eman_layer* l) { l->s.order = l->s.order ? 0 : 1; }

// -- moving ----------------------------------------------------------------------

int emanMove(eman_layer* from, eman_layer* to) {
  if (from->kind == 1 || to->kind == 1) return 0;
  emanClose(to);
  if (from->s.count < 0) return 0;
  // Flushing brings unwritten records to disk, closes the descriptor and takes the source off the
  // open list before its state changes hands.
  emanFlush(from);
  const bool spilled = from->s.spilled;
  to->s = std::move(from->s);
  to->s.registered = false;
  if (!spilled) {
    // A fresh state instead of emanClose, which would free nodes that now belong to the
    // destination.
    from->s = eman_state();
    return 0;
  }
  // The files take names under the destination's id.
  int seq = 1;
  for (eman_file* f = to->s.first_file; f; f = f->next, ++seq) {
    std::string path = f->path;
    std::string dir = path.substr(0, path.rfind('/'));
    int fd;
    // The new file reserves a unique name, and rename then puts the old file in its place. Using
    // the same directory keeps the rename within one file system.
    eman_file* fresh = create_spill_file(to, dir.c_str(), seq, &fd);
    bool ok = fresh && ::rename(f->path, fresh->path) == 0;
    if (fd >= 0 && fresh) ::close(fd);
    if (!ok) {
      kwWarn("Rename of %s to %s failed.\n", f->path, fresh ? fresh->path : "");
      kwFlushWarning();
      if (fresh) {
        ::unlink(fresh->path);
        --M().spill_files;
        kwFree(fresh->path);
        delete fresh;
      }
      // The destination already holds the whole file list, renamed or not, so closing it removes
      // the files and the records are gone from both layers.
      from->s = eman_state();
      emanClose(to);
      engineAbort();
      return -1;
    }
    --M().spill_files;  // the old name is gone
    kwFree(f->path);
    // The path passes to f, so only the struct of fresh is deleted.
    f->path = fresh->path;
    delete fresh;
  }
  from->s = eman_state();
  return 0;
}

// -- sorting ---------------------------------------------------------------------

int emanEdgeCompare(const eman_edge* a, const eman_edge* b) {
  if (a->x1 != b->x1) return a->x1 < b->x1 ? -1 : 1;
  if (a->y1 != b->y1) return a->y1 > b->y1 ? -1 : 1;  // higher start first
  // Differences of two coordinates need 33 bits and their products 65.
  __int128 l = static_cast<__int128>(static_cast<long long>(a->y2) - a->y1) * (static_cast<long long>(b->x2) - b->x1);
  __int128 r = static_cast<__int128>(static_cast<long long>(b->y2) - b->y1) * (static_cast<long long>(a->x2) - a->x1);
  // The cross products compare slopes without dividing, which holds as long as x2 is not below x1.
  // From one start, edges with extents (10,10) and (10,5) give 100 against 50, so the steeper
  // comes first.
  if (l != r) return l > r ? -1 : 1;  // greater slope first
  if (a->x2 != b->x2) return a->x2 < b->x2 ? -1 : 1;
  if (a->y2 != b->y2) return a->y2 < b->y2 ? -1 : 1;
  if (a->type != b->type) return a->type < b->type ? -1 : 1;
  if (a->serial != b->serial) return a->serial < b->serial ? -1 : 1;
  if (a->node != b->node) return a->node < b->node ? -1 : 1;
  return 0;
}

// Agrees with the first field emanEdgeCompare looks at, as the bucketing requires; a double holds
// a 32-bit coordinate exactly.
double emanSortKey(const eman_edge* e) { return e->x1; }

void emanSort(eman_layer* l, eman_compare_fn compare, eman_key_fn key) {
  if (l->s.count < 0) emanOpen(l);
  eman_compare_fn saved = current_compare;
  eman_key_fn saved_key = current_key;
  current_compare = compare;
  current_key = key;
  ++temp_compare_depth;
  // An exception must not leave this call's compare in place for a sort further out.
  try {
    if (compare == emanEdgeCompare && l->s.in_edge_order) {
      // Written in order already: what a sort leaves behind, without one.
      l->s.order = 1;
      l->s.merge_state = EMAN_UNMERGED;
      emanRewind(l, 0);
    } else if (l->s.spilled)
      emanMergeSort(l, compare, key);
    else
      emanSortMemory(l);
  } catch (...) {
    current_compare = saved;
    current_key = saved_key;
    --temp_compare_depth;
    throw;
  }
  current_compare = saved;
  current_key = saved_key;
  --temp_compare_depth;
}

void emanSortLayer(eman_layer* l) { emanSort(l, emanEdgeCompare, emanSortKey); }

// Only pointers are sorted; the caller's records stay in their order.
void emanWriteSorted(eman_layer* l, eman_edge* records, size_t count) {
  if (count == 0) return;
  static thread_local std::vector<void*> items;
  items.resize(count);
  for (size_t i = 0; i < count; ++i) items[i] = &records[i];
  sort_in_edge_order(items.data(), count, [](const void* p) { return static_cast<const eman_edge*>(p); });
  eman_state& s = l->s;
  if (M().write_failed) return;
  if (s.count < 0) emanOpen(l);
  // An empty layer takes the whole batch as an array, without nodes and whatever the threshold
  // says.
  if (s.count == 0 && !s.spilled && !s.locked) {
    s.in_array = true;
    s.array.swap(M().spare_array);
    s.array.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const eman_edge& r = *static_cast<const eman_edge*>(items[i]);
      s.array[i] = r;
      if (r.serial > s.max_serial) s.max_serial = r.serial;
      if (r.node > s.max_node) s.max_node = r.node;
    }
    // After the sort the first and last records have the smallest and largest x1.
    s.min_x1 = std::min(s.min_x1, s.array.front().x1);
    s.max_x1 = std::max(s.max_x1, s.array.back().x1);
    s.count = static_cast<int32_t>(count);
    s.last_written = s.array.back();
    return;
  }
  // Only the first record can break the layer's order: the rest follow it.
  emanWrite(l, static_cast<const eman_edge*>(items[0]));
  for (size_t i = 1; i < count; ++i) {
    if ((i & 255) == 0 && engineAborted()) return;
    if (M().write_failed) return;
    write_record(l, static_cast<const eman_edge*>(items[i]));
  }
  // write_record leaves last_written alone, so it is set here for the order test of the next
  // emanWrite.
  l->s.last_written = *static_cast<const eman_edge*>(items[count - 1]);
}

// -- dump and shutdown -------------------------------------------------------------

void emanDumpLayer(FILE* stream, eman_layer* l) {
  static const char* const type_names[] = {"bot", "top", "con", "rnv", "rlv", "rrv",
                                           "rbv", "hnv", "hlv", "hrv", "hbv"};
  static const char* const merge_names[] = {"unmerged", "merged", "connected"};
  static const char* const layer_types[] = {"EMAN_EDGE",      "EMAN_FIG",       "EMAN_FIG_VERT",   "EMAN_FIG_VERT_RAW",
                                            "EMAN_PARASITIC", "EMAN_PARAMETER", "EMAN_MEASUREMENT"};
  FILE* out = stream ? stream : stdout;
  // Rewinding opens a closed layer and locks it, so a dumped layer takes no further writes until
  // it is closed.
  emanRewind(l, 0);
  out_fprintf(out, " Dumping layer %d %s (%lx): %d edges", l->id, l->name ? l->name : "",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(l)), l->s.count);
  if (l->s.merge_state >= 0 && l->s.merge_state <= 2)
    out_fprintf(out, "  %s", merge_names[l->s.merge_state]);
  else
    out_fprintf(out, "  unknown %d", l->s.merge_state);
  if (l->s.layer_type >= 0 && l->s.layer_type <= 6)
    out_fprintf(out, "  %s.\n", layer_types[l->s.layer_type]);
  else
    out_fprintf(out, "  unknown %d.\n", l->s.layer_type);
  if (l->s.count > 0) {
    out_fprintf(out, "       leftx   lefty  rightx  righty   serial     ptr    node type\n");
    int i = 0;
    while (const eman_edge* e = emanRead(l)) {
      char tbuf[16];
      // Types up to 10 index the table of eleven names; higher ones are printed as numbers.
      if (e->type <= 10)
        std::snprintf(tbuf, sizeof tbuf, "%s", type_names[e->type]);
      else
        std::snprintf(tbuf, sizeof tbuf, "%3u", e->type);
      out_fprintf(out, "%4d %7d %7d %7d %7d  %7d %7lu %7u  %3s\n", ++i, e->x1, e->y1, e->x2, e->y2, e->serial,
                  static_cast<unsigned long>(e->ptr), e->node, tbuf);
    }
  }
  std::fflush(out);
  emanRewind(l, 0);
}

// The layer records stay in the list. Setting shut_down makes later emanFreeLayer calls stop after
// closing.
void emanFreeTempLayers() {
  manager& m = M();
  for (eman_layer* l = m.list; l; l = l->next)
    if (l->id >= m.next_permanent_id) emanClose(l);
  m.shut_down = true;
}

void emanShutdown() {
  manager& m = M();
  // Layers are closed first, because closing links their nodes into the free list and so writes to
  // memory that the loop below releases.
  for (eman_layer* l = m.list; l; l = l->next)
    if (l->kind == 2) emanClose(l);
  emanFlushAll();
  while (m.chunks) {
    node_chunk* next = m.chunks->next;
    kwFree(m.chunks);
    m.chunks = next;
  }
  // The list pointed into the released chunks; with null, take_node allocates afresh.
  m.free_nodes = nullptr;
}
