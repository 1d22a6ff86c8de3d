// The undoable operations of the polygon edit tool's state, the prompt for
// the outline to keep, the mouse behaviour exchange and the zone-polygon and
// polygon-edit brackets.
#pragma once

#include <cstdint>

struct mouse_behavior;
struct shape_typ;
struct term_typ;

void irtu_EPSetState(int state);
void irtu_EPSetTerm(term_typ* term);
void irtu_EPSetShapePtr(shape_typ* shape, int slot);
void irtu_EPAddVertex(int32_t x, int32_t y);
void irtu_EPRemoveVertex();
void irtu_EPAllocateNoonArray(int count, int array);
void irtu_EPFreeNoonArray(int array);
void irtu_EPSetNoonArray(int index, int32_t x, int32_t y, int array);
// Loads an outline of count points (x, y pairs) into the array: the old
// elements are zeroed and freed, the new ones allocated and set, each step
// recorded.
void irtu_EPLoadNoonArray(const int32_t* points, int count, int array);
void irtu_EPSetPickCoordinate(int32_t x, int32_t y);
void irtu_EPSetLastCoordinate(int32_t x, int32_t y);
void prompt_polygon_to_keep(bool prompt);
// Installs the new mouse behaviour; a replaced set without any handler is
// first taken from the view's present behaviour.
void irtu_SetGUIEventFns(const mouse_behavior& installed, const mouse_behavior& replaced);
void irtu_StartEPCmd();
void irtu_FinishEPCmd();
void irtu_StartZonePolygon();
void irtu_FinishZonePolygon(shape_typ* head);
void irtu_StartUnzonePolygon(shape_typ* shape);
void irtu_FinishUnzonePolygon();
// Draws or erases the whole polygon from its head shape in the present
// undo graphics mode.
void draw_whole_polygon(shape_typ* head, bool draw);
