// The recorders of the polygon objects' record types and of the brackets
// around polygon commands.
#pragma once

#include <cstdint>

// Declares free functions that write undo records for polygon changes, with the object types only
// forward declared, so that including this header brings in none of their layouts. The recorders
// that take a code leave the choice of record type to the caller. Others are handed an old value,
// an index or an undo id to record.
struct DBPointArray;
struct MovePolygonStateRec;
struct PolygonPart;
struct polygon_typ;
struct shape_typ;

void record_whole_polygon(PolygonPart* part);
void record_polygon_field(int code, polygon_typ* polygon, shape_typ* old_value);
void record_polygon_bit(int code, polygon_typ* polygon, bool old_value);
void record_point_at(DBPointArray* array, int index, int32_t x, int32_t y);
void record_construct_polygon(uint32_t id);
void record_destruct_polygon(polygon_typ* polygon, uint32_t id);
void record_add_point_array(polygon_typ* polygon, uint32_t array_id);
void record_remove_point_array(polygon_typ* polygon, DBPointArray* array, uint32_t id);
void record_polygon_move(int code, polygon_typ* polygon);
void record_mps_add(MovePolygonStateRec* state, polygon_typ* polygon);
void record_mps_remove(MovePolygonStateRec* state, polygon_typ* polygon, shape_typ* border, int32_t x, int32_t y);
void record_mps_frame(int code, MovePolygonStateRec* state);
void record_polygon_bracket(int code);
