// The edge manager: edge layers, streams of fixed edge records written once,
// sorted, then read front to back or back to front.  A layer lives in memory
// up to a threshold of edges and then spills to packed temporary files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct eman_edge {
  int32_t x1, y1;  // left end (a rectangle record: left x, top y)
  int32_t x2, y2;  // right end (a rectangle record: right x, bottom y)
  int32_t serial;
  uint32_t ptr;
  uint32_t node;
  uint32_t type;
};

enum eman_edge_type : uint32_t {
  EMAN_BOT = 0,  // the inside lies above the edge
  EMAN_TOP = 1,  // the inside lies below the edge
  EMAN_CON = 2,
  EMAN_RNV = 3,  // rectangles adding +1 inside (no, left, right, both vertical sides kept)
  EMAN_RLV = 4,
  EMAN_RRV = 5,
  EMAN_RBV = 6,
  EMAN_HNV = 7,  // the same adding -1 inside
  EMAN_HLV = 8,
  EMAN_HRV = 9,
  EMAN_HBV = 10,
};

enum eman_layer_type : int16_t {
  EMAN_EDGE = 0,
  EMAN_FIG = 1,
  EMAN_FIG_VERT = 2,
  EMAN_FIG_VERT_RAW = 3,
  EMAN_PARASITIC = 4,
  EMAN_PARAMETER = 5,
  EMAN_MEASUREMENT = 6,
};

enum eman_merge_state : int16_t { EMAN_UNMERGED = 0, EMAN_MERGED = 1, EMAN_CONNECTED = 2 };

constexpr int EMAN_BLOCK_RECORDS = 2048;
constexpr int EMAN_BUFFER_BYTES = 67584;         // one unpacked block, with room for packing
constexpr int EMAN_PACKED_LIMIT = 67576;         // the packed data of one block
constexpr long long EMAN_FILE_LIMIT = 268435456; // no spill file grows beyond this

struct eman_node {
  eman_node* next;
  eman_node* prev;
  eman_edge edge;
};

struct eman_file {
  eman_file* next = nullptr;
  eman_file* prev = nullptr;
  char* path = nullptr;
  int sync = 0;
  long long length = 0;
};

// Everything of a layer that a move carries over to another layer.
struct eman_state {
  eman_node* cursor = nullptr;
  eman_node* first = nullptr;
  eman_node* last = nullptr;
  int32_t count = -1;  // -1 while the layer is not open
  int32_t max_serial = 0;
  uint32_t max_node = 0;
  int32_t min_x1 = 2147483646;
  int32_t max_x1 = -2147483646;
  int16_t order = 1;  // 1: reading runs from the first record written to the last
  int16_t merge_state = EMAN_UNMERGED;
  int16_t layer_type = EMAN_FIG;
  // Spill state.
  bool spilled = false;
  unsigned char* buffer = nullptr;  // packing space
  eman_edge* records = nullptr;     // one block of records
  int threshold = 2000;
  int fd = -1;
  int in_buffer = 0;
  long long read_pos = 0;  // index of the next record overall
  bool locked = false;
  bool read_finished = true;
  int left_in_buffer = 0;
  int read_dir = 1;  // 1 forward, -1 backward
  long long bytes_left = 0;
  long long file_pos = 0;
  int next_block_size = 0;
  int nfiles = 0;
  eman_file* first_file = nullptr;
  eman_file* last_file = nullptr;
  eman_file* current_file = nullptr;
  bool registered = false;  // among the open layers
  // Every record so far came in the engine's edge order (emanEdgeCompare,
  // then ptr): sorting in that order then has nothing to do.
  bool in_edge_order = true;
  eman_edge last_written{};
  // Records handed over together (emanWriteSorted) live in one array
  // instead of the node list, whatever their number.
  bool in_array = false;
  std::vector<eman_edge> array;
  long long array_at = 0;  // index of the next record to read
};

struct eman_layer {
  eman_state s;
  eman_layer* prev = nullptr;
  eman_layer* next = nullptr;
  char* name = nullptr;
  int32_t id = -1;
  void* array = nullptr;  // attached array of the verification engine
  int16_t kind = 0;       // 2: temporary; 1: owned by the verification engine
};

typedef int (*eman_compare_fn)(const eman_edge* a, const eman_edge* b);
typedef double (*eman_key_fn)(const eman_edge* e);

void emanInitLayers();
// Builds the temporary-directory list; false (with a warning) when no
// directory can take spill files: layers then stay in memory.
bool emanInit();
const char* emanNextTempDir();
eman_layer* emanNewLayer();
void emanFreeLayer(eman_layer* layer);
void emanOpen(eman_layer* layer);
void emanWrite(eman_layer* layer, const eman_edge* record);
// Sorts the records in the engine's edge order and writes them, so that
// sorting the layer afterwards (emanSortLayer) finds it in order.  Handed to
// an empty layer, they stay in memory as one array however many they are:
// the caller gathered them within the memory budget, and writing them to
// spill files only to read them back would cost more than the sweep saves.
void emanWriteSorted(eman_layer* layer, eman_edge* records, size_t count);
int emanLayerEdgeCount(const eman_layer* layer);
void emanRewind(eman_layer* layer, int direction);
const eman_edge* emanRead(eman_layer* layer);
void emanReverseOrder(eman_layer* layer);
void emanFlush(eman_layer* layer);
void emanFlushAll();
void emanClose(eman_layer* layer);
int emanMove(eman_layer* from, eman_layer* to);
void emanSort(eman_layer* layer, eman_compare_fn compare, eman_key_fn key);
void emanSortLayer(eman_layer* layer);
int emanEdgeCompare(const eman_edge* a, const eman_edge* b);
double emanSortKey(const eman_edge* e);
void emanDumpLayer(FILE* stream, eman_layer* layer);
void emanFreeTempLayers();
void emanShutdown();

// The spill threshold (edges kept in memory per layer; 2,000 unless set).
void emanSetSpillThreshold(int edges);
int emanSpillThreshold();
// Clears the write-failure flag (every engine operation starts afresh).
void emanResetWriteFailure();
bool emanWriteFailed();
// Number of spill files that exist right now.
int emanSpillFileCount();
// The head of the layer list (temporary layers are linked at the head).
eman_layer* emanLayerList();
// Unlinks a record from the layer list.
void eman_unlink_layer(eman_layer* layer);

// Block packing: n records from `records` into `out` (at most `room` bytes);
// returns the packed size, or -1 when it does not fit.
int emanCompress(const eman_edge* records, int n, unsigned char* out, int room);
// Unpacks `size` bytes into records; returns the record count or -1.
int emanDecompress(const unsigned char* in, int size, eman_edge* records, int room_bytes);
