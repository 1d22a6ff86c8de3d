// A compiled rules file: the layers it names and the tasks that make
// derived layers and check them, in the order the rules wrote them; and the
// host through which a run reads the cell and leaves its markers.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "verify/antenna.h"
#include "verify/edge_checks.h"
#include "verify/edge_select.h"
#include "verify/layer_algebra.h"
#include "verify/output_view.h"
#include "verify/relations.h"

namespace verify {

// A layer of the program: a technology layer of the cell (read from the
// host) or a layer that a task derives.
struct program_layer {
  std::string name;
  bool technology = false;
  bool connected = false;  // named in a via statement of the connectivity
  bool generated = false;  // made by a task and not yet named by an assignment
  bool edge_file = false;  // holds single edges, not figures
  bool route = false;      // a route layer of the abstract rules (buildRoute)
  // What the layer stands for: 6 the regions where a device is recognised
  // (extractDevice, extractMOS); 7 the result of a resistance measurement
  // (measureResistance); of a measured layer, 9 device parameters;
  // 10, 11, 12 values between one, two or three nets; 13 values of
  // figures; 0 none of these.
  int status = 0;
  // A group (geomCat) stands for its members: a rule function that takes
  // it as an input takes the members instead.
  std::vector<int> members;
};

// empty: a layer without figures (geomEmpty); call: a procedure of the
// rules called when the run reaches it (feCallProc); shape: the holes or a
// selection of figures by their shape (geomHoles ... geomGetPolygon);
// complement: what of the cell the layer does not cover (geomNot);
// relation: the first layer's figures chosen by how they lie against the
// second's (geomInside ... geomCoinOnly); stretch: each figure lengthened
// at its ends (geomStretch); tub: the first layer grown within the second
// (geomSizeInTub); background: the cell's box grown, or its halo (geomBkgnd);
// stamp: the first layer's figures on the nets of the second's figures they
// overlap, marked where one overlaps figures of two nets (geomStamp);
// off_grid: a marker on every vertex of the layers that lies off the grid
// (offGrid); vertex_count: the figures chosen by their count of vertices
// (geomGetVertex, its limit in limit, keep); net_select: the figures on
// the nets named (geomGetNet); edges: edges chosen by a measure or by
// relations to other layers (geomGetLength, geomGetAngledEdge,
// geomGetNon45, geomGetNon90, geomGetAdjacentEdge, geomGetEdge); save: the
// first layer written out (saveDerived), as markers of the cell;
// checkpoint: the directory of a checkpoint of the run (in label), which
// the run keeps nothing in yet; obstruction: a blockage of the abstract
// rules, the first layer grown by amount (obsResize), or only into the
// space within amount of the second layer (obsSpace, spacing set); note: a
// statement whose effect is a property of the cell, kept as its text only
// (weakConnect, viaGen).
// fringe: a measurement of the fringe between nets (measureFringe), its
// values computed by a calculation; calculation: new values computed from
// measured layers (calculateParameter, calculateParasitic, the limit in
// limit when has_limit, its keyword in count_word); only an extraction run
// writes them.  measurement: a quantity of figures for device parameters
// (measureParameter) or parasitics between nets (measureParasitic), which
// only an extraction run measures too.  connectivity: where the
// geomConnect of the program stands (its statements are the program's).
// device: a device an extraction recognises (extractDevice, extractMOS),
// its layers in first (the recognition layer, then each terminal layer).
// release: the derived layers in first, which no later task reads, freed.
// purpose_select: the figures of technology layers drawn on the purposes
// named, within a range of hierarchy levels (geomGetPurpose), or inside the
// macro cells of the hierarchy, of their pins only when asked (geomGetMacro).
// text_select: the figures of a layer that carry one of the texts of a text
// layer (second), or that carry none of them (geomGetTexted,
// geomGetUnTexted).
// by_layer: the figures of the technology layer first (drawn on the
// purpose in purposes, when one is given) that share area with the figures
// of second grown by amount (geomGetByLayer).
// erase: the shapes of the technology layer first on the purpose in
// purposes (the drawn one when none is given) taken out of the view the
// run writes (geomErase).
// resistance: the resistance of a connected layer's figures between their
// terminals (measureResistance), which only an extraction run measures.
// multi_level: a capacitance model over the layers in first, its caps in
// caps, the range of its values in count with its keyword in count_word,
// grounded when taken to ground (multiLevelParasitic); only an extraction
// run measures it.
// parasitic: the values of the measured layers in first saved as parasitic
// devices of the model between the two terminals, each layer's as its
// property (saveParasitic); only an extraction run writes them.
// attach: the values of the figures of first[0] given, as properties, to
// the devices of second[0] (measured on second[1], -1 when none was found),
// through the attach layers from second[2] on when there are any, and
// shared among the devices when shared is set (attachParasitic).
// recognition: the regions of the device recognition layer first saved on
// the technology layer second (saveRecognition).  parameter: the device
// parameters of the measured layer first saved under the property name
// (saveParameter, no value), or a fixed property of the layer's devices
// with its value (saveProperty); only an extraction run writes them.
enum class task_kind {
  combine, size, check, antenna, empty, call, shape, complement, relation, stretch, tub, background, stamp, off_grid,
  vertex_count, net_select, edges, save, checkpoint, obstruction, note, fringe, calculation, measurement,
  connectivity, device, release, purpose_select, text_select, resistance, by_layer,
  erase, multi_level, parasitic, attach, recognition, parameter
};
// How saveDerived writes a layer: each figure, each edge (edges and
// all_edges), or the figures as tiles.
enum class save_format { figures, edges, all_edges, tile };
enum class edge_measure { length, angle, non45, non90, adjacent, related };
// The statement a check came from: drc, or testRoute of the abstract rules
// (a route layer checked alone or against a wire layer), or
// testRouteOverlap (a marker where a route figure shares area with a figure
// of the second layer, on the nets pair_net asks for; no range).
enum class check_statement { drc, test_route, test_route_overlap, measure_fringe };

// A node of a compiled calculation, in postfix order: an operator (its
// code), a layer of the program, a constant, or a measured item (its code:
// the length 172 and spacing 173 of a fringe, the area 206 and perimeter
// 207 of a resistance, the spacing 174 of a multi-level parasitic).
enum class calc_kind { op = 200, layer = 201, constant = 202, fringe_item = 203, resistance_item = 204, level_item = 205 };
struct calc_node {
  calc_kind kind = calc_kind::constant;
  int code = 0;
  int layer = -1;
  double value = 0;
  friend bool operator==(const calc_node&, const calc_node&) = default;
};

// A model of a device task: its name (none when the rules gave nil, which
// sets no_model), the names of the terminals on each terminal layer of the
// task, whether the device is a physical one, and for a MOS transistor the
// names of its length and width properties and its two numbers.
struct device_model {
  std::string name;
  std::vector<std::vector<std::string>> terminals;
  bool no_model = false, physical = false;
  std::string length_property, width_property;
  double first_number = 0, second_number = 0;
  // The cell its devices are saved as instances of: the device statements
  // leave it unset, an extraction run gives it.
  const view_master* master = nullptr;
};
// A resistance measurement of the layer first[0] (its range in limit with
// its keyword in count_word when has_limit, its capacitance calculation
// in calculation): the model and the property names, the sheet
// coefficient, the bend factor as (1 - b) / 2 of the factor b written, the
// layer made for it when the statement was read, the technology layer its
// result is saved on, how many pieces a figure is cut into, and the
// contacts with their area and length coefficients.  Once the rules are
// read the terminal layers are found (the cut layers, then from split on
// the device recognition layers), with each terminal's coefficients.
struct resistance_contact {
  int layer = -1;
  double area = 0, length = 0;
  friend bool operator==(const resistance_contact&, const resistance_contact&) = default;
};
struct resistance_model {
  std::string model, rprop, cprop;
  double coefficient = 0;
  double bend = 0.22;
  int new_layer = -1;
  int save_layer = -1;
  bool fracture = false;
  bool has_cap = false;
  int distribute = 12;
  std::vector<resistance_contact> contacts;
  std::vector<int> terminals;
  int split = -1;
  std::vector<double> area_coefficients, length_coefficients;
};

// A capacitance between the layers at two places of a multi-level
// parasitic's layer list: its area and three length coefficients (0 where
// none was given), the layers shielding it (each place with its length
// coefficient), and its fringes: a layer of the pair, the fringe layer a
// fringe measurement made (ML), that layer's place counted on from the
// layer list, and the vertical and lateral calculations.
struct level_shield {
  int layer = -1;
  double length = 0;
};
struct level_fringe {
  int layer = -1, ml_layer = -1, ml_index = -1;
  std::vector<calc_node> vertical, lateral;
};
struct level_cap {
  int layer1 = -1, layer2 = -1;
  double area = 0, length1 = 0, length2 = 0, length3 = 0;
  std::vector<level_shield> shields;
  std::vector<level_fringe> fringes;
};

// The kind of device a device task declares, by its statement's codes.
enum class device_class { general = 151, mos = 152 };

struct task {
  task_kind kind = task_kind::check;
  int statement = 0;
  // The statement as the rules wrote it ("name = call" once assigned), cut
  // to 87 characters.
  std::string text;
  // combine: first op second; size: first grown by amount.
  combine_op op = combine_op::or_;
  shape_op shape = shape_op::holes;
  // relation: first selected against second; the nets are found at the run.
  relation_rule relate;
  int32_t amount = 0;
  bool edges = false;  // size: each boundary edge on its own
  // size: each figure as drawn on its own, the input not merged first;
  // off_grid: the vertices of the figures as drawn, not of their union.
  bool raw = false;
  // off_grid: the grid (in amount) and the side of each marker's square.
  int32_t marker_size = 0;
  bool halo = false;   // background: only the band round the cell
  int sides = 8;       // tub: the sides of the pen that grows the layer
  bool mark = false;   // stamp: a marker on each figure of two nets
  bool spacing = false;  // obstruction: grown toward the second layer only
  // check: first (and second) layer lists, the range in internal units.
  check_kind check = check_kind::sep;
  char keyword = 0;  // the check's keyword code ('^' sep, '_' width ...)
  check_statement from = check_statement::drc;
  range limit;
  std::vector<int> first, second;
  // check: which pairs are measured (parallel edges only, corners only, by
  // the nets of their figures) and what a finding marks; the value of an
  // edge modifier given with == (internal units); the lengths the facing
  // parts of the first layer's edges (length or lengtha, the word kept for
  // the listing) and of the second's (lengthb) must have.
  bool parallel = false, not_parallel = false;
  pair_nets pair_net = pair_nets::any;
  marker_shape marks = marker_shape::strip;
  double edge_value = 0;
  std::string length_word;  // "", "length" or "lengtha"
  range length_a, length_b;
  bool has_length_b = false;
  // check: opposite drops the corner-to-corner measures; shielded the pairs
  // with another figure of the checked layers between them; raw measures the
  // technology layers' figures as drawn.  The other words are kept for the
  // listing: the run does not read them.
  bool opposite = false, with_perp = false, only_perp = false, trap_edge = false, outside = false, inside = false,
       shielded = false, global_overlap = false, local_overlap = false;
  bool has_app = false;
  range app;
  std::string count_word;  // "", "ignore" or "keep"; its range is a plain count
  range count;
  // check: the grow amounts (internal units), which was given first ('m'
  // normalGrow, 'n' squareGrow, 0 neither), and the distances they make.
  char grow_mode = 0;
  double normal_grow = 0, square_grow = 0, max_distance = 0, reduced_distance = 0;
  std::string label;
  bool user_label = false;  // the label is the rules' own string
  int output = -1;  // the layer made, or -1 for the error layer
  // antenna: the reference layer (first[0]), the gate layers (second), the
  // antenna layers with their factors, the modes and the limit of the ratio.
  std::vector<std::pair<int, double>> antennas;
  area_mode gate_mode = area_mode::sum, antenna_mode = area_mode::sum;
  bool has_limit = false, keep = true;
  // net_select: the names of the nets chosen.
  std::vector<std::string> net_names;
  // text_select: the texts asked for, and whether the figures that carry
  // one are chosen (geomGetTexted) or those that carry none.
  std::vector<std::string> texts;
  bool texted = true;
  // purpose_select: the purposes by the host's names, and the hierarchy
  // levels searched (0 the cell itself), as given or by default.
  std::vector<std::string> purposes;
  int top_level = 0, bottom_level = 20;
  bool levels_given = false;
  bool macro = false, pins_only = false;
  // edges: what chooses them (the length or angle in limit; adjacent: the
  // second layer; related: a relation to each layer list), whether whole
  // figures are asked for, runs of joined edges measured together, and the
  // angle's mode (1 to 4).
  edge_measure measure = edge_measure::length;
  bool fig = false, contiguous = false;
  int mode = 1;
  std::vector<std::pair<edge_relation, std::vector<int>>> edge_rules;
  // save: the format, the representation word given (empty for the
  // layout view) and the output layer and purpose (empty for the marker
  // layer).
  save_format format = save_format::figures;
  std::string representation;
  std::string output_layer, output_purpose;
  // call: what the run calls.
  std::function<void()> call;
  // fringe: the calculation, whether the values are taken to ground, the
  // file they are printed to, and the layer of the fringe's figures (ML).
  std::vector<calc_node> calculation;
  bool grounded = false;
  std::string print_file;
  int fringe_layer = -1;
  // measurement: the quantity (its code, see vcMeasureFunctionWord) of the
  // main layer's (first[0]) figures where they lie against each pair's
  // layer as its relation says, times the multiplier, for the application
  // (9 device parameters; 10, 11, 12 one, two, three nets; 13 figures),
  // which the output layer takes as its status; its range in limit (bounds
  // as written) with its keyword in count_word when has_limit.  Once the
  // compilation ends (vcMeasureIndices) inputs holds the main layer and the
  // pair layers, each once, and the nets' layers (node1 to node3) and the
  // figures measured (reference) are places in it; until then node2 and
  // node3 are places in measure_pairs.  -1 where unset.
  int function = 0;
  std::vector<std::pair<edge_relation, int>> measure_pairs;
  double multiplier = 1;
  int application = 0;
  bool polarized = false;
  std::vector<int> inputs;
  int node1 = -1, node2 = -1, node3 = -1, reference = -1;
  // device: its class, its models (the first the statement's own) and the
  // count of terminal names given (a MOS terminal layer without names
  // counts one).
  device_class device = device_class::general;
  std::vector<device_model> models;
  int terminal_names = 0;
  resistance_model resistance;
  std::vector<level_cap> caps;
  // parasitic, attach: the property names, the terminal names (the two
  // terminals of a parasitic device; of an attach, one per property or
  // none), the model, and whether the values are shared.
  std::vector<std::string> property_names, parasitic_terminals;
  std::string model_name;
  bool shared = false;
  // parameter: the value's kind (0 none, 208 text, 209 floating, 210
  // integer, 211 boolean) and the value (a boolean's as 1 or 0).
  int value_kind = 0;
  std::string value_text;
  double value = 0;
  // The tasks the reorganisation folded into this one (checks or geometry
  // over the same inputs), each with its own statement, lists and output:
  // a run takes them right after this task, from the inputs it gathered.
  std::vector<task> chain;
};

// The function word of a measurement's code ("area" 84 ... "figCount"
// 171), "???" for another; and the code of a word, 0 for none.
const char* vcMeasureFunctionWord(int code);
int vcMeasureFunctionCode(const char* word);

// The connectivity of the program's layers: each via statement's cut layer
// joins the figures of its layers that it overlaps.
struct via_statement {
  int cut = -1;
  std::vector<int> layers;
};

// A layer an extraction keeps as interconnect (a layer of the program) and
// the technology layer it goes on (its place in the technology's order).
struct interconnect_save {
  int layer = -1;
  int output = -1;
};

struct rule_program {
  std::vector<program_layer> layers;
  std::vector<task> tasks;
  std::vector<via_statement> vias;
  bool has_connectivity = false;
  // Every statement of the connectivity in order, a direct one without a
  // cut, and the interconnect saves of the block, in the order given.
  std::vector<via_statement> connections;
  // The label statements (each text layer in cut, the layers it labels),
  // the layer sequence, which nothing reads yet, and whether shorts are to
  // be shown.
  std::vector<via_statement> labels;
  std::vector<int> sequence;
  bool display_shorts = false;
  std::vector<interconnect_save> interconnect;
  // Each technology layer that feeds the connectivity with the connected
  // layers built from it (the one bearing its name first): a pin drawn on
  // the technology layer lies on their figures.
  std::vector<std::pair<int, std::vector<int>>> pin_tags;
  // What the interconnect saves make of the connectivity, and what in them
  // would defeat a later short check; an output view records both.
  std::string connect_rules, connect_errors;
  // The technology layers whose emptiness a condition of the rules tested,
  // with what it was: the rules hold for the cell while these still hold.
  std::vector<std::pair<std::string, bool>> empty_layers;
  // The labels of the checks, and whether the optimiser has run.
  std::set<std::string> check_labels;
  bool optimised = false;
  int severity = 0;  // the highest severity of the compilation; above 2 or below 0 it cannot run
  bool abstract = false;  // compiled from abgenRules: its run derives the cell's abstract
  int layer_named(const std::string& name, bool technology);
};

// The tasks in the order a run takes them: each task of the list followed
// by the tasks of its chain.
std::vector<const task*> vcRunOrder(const rule_program& program);

// A pin figure of the cell with the net it belongs to (empty for none):
// its name, and a key that pins which must be joined share.
struct host_pin {
  std::string net, layer;
  sla_ring figure;
  std::string name = {};
  int64_t key = 0;
  int flags = -1;  // none when negative
  std::vector<view_property> properties = {};
};

// A terminal of the cell: its net (global for a supply net) and pins.
struct host_terminal {
  std::string name, net;
  bool global = false;
  int direction = 0;
  std::vector<view_property> properties;
  std::vector<host_pin> pins;
};

// A text of the cell: its string and the point it stands at.
struct host_text {
  std::string text;
  sla_point at;
};

// A spacing property the technology stores: its type (2 integer, 3
// floating point; any other is invalid and named by type_name) and value in
// user units.
struct technology_value {
  int type = 2;
  std::string type_name;
  double value = 0;
};

// What a run sees of the cell under check and where its markers go.
class rule_host {
 public:
  virtual ~rule_host() = default;
  // The technology's layers without purpose, in its order, and the
  // spacing properties it stores for one layer or for an ordered pair
  // ("minSpacing", "minWidth", "minNotch"; "minSpacing", "minOverlap",
  // "minEnclosure"); a host without them answers none.
  virtual std::vector<std::string> technology_layers() const { return {}; }
  // The purposes of the technology's layers by name; none when it has none.
  virtual std::vector<std::string> purposes() const { return {}; }
  virtual std::optional<technology_value> layer_property(const std::string&, const std::string&) const { return {}; }
  virtual std::optional<technology_value> pair_property(const std::string&, const std::string&,
                                                        const std::string&) const {
    return {};
  }
  // The cell's nets by name, and its pins' figures layer by layer; a host
  // without them answers none.
  virtual std::vector<std::string> nets() const { return {}; }
  virtual std::vector<host_pin> pins() const { return {}; }
  // The figures of a technology layer drawn on a purpose from a level of
  // the cell's hierarchy down to another (0 the cell itself, its instances
  // 1, theirs 2 ...), and the texts of a layer; a host without them answers
  // none.
  virtual std::vector<sla_ring> purpose_figures(const std::string&, const std::string&, int, int) const { return {}; }
  virtual std::vector<host_text> texts(const std::string&) const { return {}; }
  // The figures of a technology layer drawn on a purpose inside the macro
  // cells of the cell's hierarchy, only those of their pins when asked; a
  // host without macro cells answers none.
  virtual std::vector<sla_ring> macro_figures(const std::string&, const std::string&, bool) const { return {}; }
  // Internal units per user unit of the rules.
  virtual double scale() const = 0;
  // The cell's boundary box in internal units; a host without one answers
  // an empty box, and a complement is then taken within the bounds of the
  // layer complemented.
  virtual box extent() const { return {}; }
  virtual bool has_layer(const std::string& name) const = 0;
  // The figures of a technology layer, in internal units.
  virtual std::vector<sla_ring> layer_figures(const std::string& name) const = 0;
  // A marker of a check of the technology layer named (empty when the
  // check's layer is derived).
  virtual void add_marker(const box& at, const std::string& layer, const std::string& label) = 0;
  // Whether there is a cell whose properties the rules may set, and the
  // setting of one while the rules compile: the value is the rule's
  // argument list as the rules wrote it; false when the cell would not take
  // it.  Const: the property is the cell's, which the host only hands on.
  virtual bool has_cell() const { return false; }
  virtual bool set_cell_property(const std::string&, const std::string&) const { return false; }
  // The cell's names and properties, the figures of its boundary layer and
  // its terminals; a host without them answers none.
  virtual std::string cell_name() const { return {}; }
  virtual std::string view_name() const { return {}; }
  virtual std::vector<view_property> cell_properties() const { return {}; }
  virtual std::vector<sla_ring> boundary_figures() const { return {}; }
  virtual std::vector<host_terminal> terminals() const { return {}; }
  // A view of the cell for the run to write, made afresh or opened empty;
  // the host keeps it.  None when the host cannot make one.
  virtual output_view* open_view(const std::string&) { return nullptr; }
  // Where the view is kept, for the message of its save, and the save:
  // false when it failed, and the view is then forgotten.
  virtual std::string view_path(const output_view& view) const { return view.cell + "/" + view.name; }
  virtual bool save_view(output_view&) { return false; }
};

// The layers a measurement reads: its main layer, then each pair's layer,
// each once.
std::vector<int> vcMeasuredLayers(const task& t);

// Gives each measurement its input layers (those of a task that holds
// several measurements in its chain: their union, sorted, for each) and
// turns its nodes into places among them; a measurement that has its
// inputs already is left.
void vcMeasureIndices(rule_program& program);

// Runs the program's tasks in order on the host's cell; the number of
// markers written, or -1 when the program cannot run.
int run_rule_program(const rule_program& program, rule_host& host);

}  // namespace verify
