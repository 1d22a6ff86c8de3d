// Highlighting: a bit on each shape of the object, drawn in the highlight
// colour; nets and components may carry a colour of their own.  The
// "highlight" command's codes pick whole classes of problems (off-grid
// objects, bends, shields, incomplete and redundant wiring, identical
// pins).  Also the off-grid totals and the manufacturing-grid checks.
#pragma once

#include <cstdint>

struct net_typ;
struct place_typ;
struct shape_typ;
struct term_typ;

// The default highlight colour (an entry of the view's colour table).
constexpr int kDefaultHighlightColour = 19;

// Highlights by the code; colour -1 for none.
void highlight_by_code(const char* name, int code, int colour);
// Removes what codes 25, 31, 41 and 43 highlighted.
void unhighlight_by_code(const char* name, int code);
void highlight_net(net_typ* net, bool on);
void highlight_component(place_typ* component, bool on);
// Reads pin words ("component-pin" or a pin name) from the command line.
void highlight_pins(bool on, bool draw);
void highlight_shape_chain(shape_typ* first, bool on);
// Sets or clears one pin's highlight; a linked host is told of it under the
// pin's reference ("component-pin") when there is one, even when nothing
// changed, so that a report's clearing pass reaches the host's view too.
void highlight_reported_pin(term_typ* pin, const char* reference, bool on);
// Highlights the wires and terminals with a shape meeting the rectangle
// (corners in any order); the number of objects marked.
int highlight_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// which: 1 wires, 2 pins, 4 vias, 15 all.  The query form answers whether
// anything is off the grid (0 without a grid); the other form highlights and
// reports, answering the number found.
int highlight_manufacturing_off_grid(int which, bool query);
int highlight_off_manufacturing_pins(bool report);
void highlight_off_manufacturing_shapes(term_typ* term);
void highlight_terminal_shapes(term_typ* term);


// The power fanout order check highlights the wires that break the order
// and answers the number of pins out of order (highlight code 17).
void set_power_order_highlighter(int (*highlight)());
// The fanout's report of the pins still without an escape highlights them
// (and takes the highlight off the others) and answers their number
// (highlight code 16).
void set_unfanned_pin_highlighter(int (*highlight)());
// The test points' highlights, once the test-point pass has registered
// them: kind 0 the nets that need a test point and have none (highlight
// code 23), 1 test points that are antennas, 2 test points that break
// their rule where they stand.  The number found.
void set_testpoint_highlighter(int (*highlight)(int kind));
// The placement model's highlight of a component's nets (highlight code 25
// and its unhighlight), once the model has registered it: the model knows
// which components stand together and which nets stay lit for others.
void set_component_nets_highlighter(void (*highlight)(place_typ* component, bool on));

// Whether an object is highlighted.
bool net_highlighted(const net_typ* net);
bool shape_highlighted(const shape_typ* shape);
bool pin_highlighted(const term_typ* pin);
bool component_highlighted(const place_typ* component);

// The highlight changes passed to a linked host framework, and how many.
int host_highlight_notice_count();
