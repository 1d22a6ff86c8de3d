// The polygon Boolean engine: intersection, difference, union and
// exclusive-or of two sets of polygons (or the union of one set) in integer
// coordinates, returned as simple counter-clockwise polygons of bounded
// vertex count, with holes joined to their polygon by vertical slits.
#pragma once

#include <cstdint>
#include <vector>

struct eman_layer;
struct eman_edge;

struct sla_point {
  int32_t x, y;
};

enum sla_op_code : int { SLA_AND = 113, SLA_AND_NOT = 114, SLA_OR = 115, SLA_XOR = 116 };

// Input: (context, out layer index, out vertex count, out vertices); a count
// of 0 or less ends the input, false aborts the operation.
typedef bool (*sla_input_fn)(void* context, int* layer, int* count, const sla_point** vertices);
// Output: (user data, vertex count, vertices in database units); false aborts.
typedef bool (*sla_output_fn)(void* user, int count, const sla_point* vertices);

bool slaMergePolygons(sla_input_fn in, void* context, sla_output_fn out, void* user, int maxVert);
bool slaAndPolygons(sla_input_fn in, void* context, sla_output_fn out, void* user, int maxVert);
bool slaAndNotPolygons(sla_input_fn in, void* context, sla_output_fn out, void* user, int maxVert);
bool slaXorPolygons(sla_input_fn in, void* context, sla_output_fn out, void* user, int maxVert);
bool slaBooleanPolygons(sla_input_fn in, void* context, sla_output_fn out, void* user, int maxVert, int op);

// The sizing of the verification engine, which registers it: the input
// rings (in any winding, overlapping) united and grown (amount > 0) or
// shrunk by the amount, in the rings' own units; false when it failed.
using sla_grow_fn = bool (*)(const std::vector<std::vector<sla_point>>& input, int32_t amount,
                             std::vector<std::vector<sla_point>>& output);
extern sla_grow_fn sla_grow_hook;
// Every input polygon grown or shrunk by the amount (database units), then
// the union of the result handed out as polygons of at most maxVert
// vertices.  False, with nothing handed out, when no sizing is registered
// or the input or the sizing failed.
bool slaGrowPolygons(sla_input_fn in, void* context, sla_output_fn out, void* user, int maxVert, int32_t amount);

// Writes polygons into an edge layer.
struct sla_writer {
  eman_layer* layer = nullptr;
  // When set, the records gather here instead of going to the layer.
  std::vector<eman_edge>* gather = nullptr;
  bool vertical = false;  // vertical edges are written too
  int32_t serial = 0;
  uint32_t ptr = 0;
  uint32_t node = 0;
};
void slaWritePolygonEdges(sla_writer* w, int count, const sla_point* vertices, int scale);

// 2 on the boundary, 1 inside, 0 outside.
int pointInPolygon(sla_point p, int count, const sla_point* vertices);
// P + t*d against Q + s*e: 0 no common point, 1 one crossing, 2 a collinear overlap.
int segmentIntersect(const double P[2], const double d[2], const double Q[2], const double e[2], double points[2][2],
                     double params[2]);
bool slaSelfIntersects(int count, const sla_point* vertices);

// The engine-wide abort flag.
void engineAbort();
bool engineAborted();
// Sets up the edge manager; false when it cannot be used.
bool engineInit();
// Coordinates in reports are divided by this.
extern double slaMessageScale;
