#include "verify/task_printer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "runtime/kw.h"
#include "verify/rule_diagnostics.h"

namespace verify {

namespace {

std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...) {
  // vsnprintf cuts the text at 511 characters and still ends it with a null, so this suits numbers
  // and short words; lists of layers, which can grow long, are joined as strings instead.
  char buffer[512];
  va_list args;
  va_start(args, f);
  std::vsnprintf(buffer, sizeof buffer, f, args);
  va_end(args);
  return buffer;
}

// An input list of an operator: wrapped in geomCat when it holds several.
std::string input_list(const rule_program& p, const std::vector<int>& layers) {
  // An empty list gives no text at all, so vcWriteTask can append its second input without asking
  // whether the operator has one.
  if (layers.empty()) return {};
  if (layers.size() == 1) return vcLayerListText(p, layers);
  return "geomCat( " + vcLayerListText(p, layers) + ") ";
}

std::string assigned(const rule_program& p, int output) {
  // Without a valid output layer only the indent is left. Both forms begin with exactly six
  // blanks, which the text_select case of vcWriteTask counts on when it cuts them off.
  if (output < 0 || size_t(output) >= p.layers.size()) return "      ";
  return "      " + p.layers[size_t(output)].name + " = ";
}

const char* relation_name(relation r) {
  switch (r) {
    case relation::inside: return "geomInside";
    case relation::outside: return "geomOutside";
    case relation::avoiding: return "geomAvoiding";
    case relation::straddle: return "geomStraddle";
    case relation::enclose: return "geomEnclose";
    case relation::butting: return "geomButting";
    case relation::coincident: return "geomCoincident";
    case relation::overlap: return "geomOverlap";
    case relation::butt_or_coin: return "geomButtOrCoin";
    case relation::butt_or_over: return "geomButtOrOver";
    case relation::butt_only: return "geomButtOnly";
    case relation::coin_only: return "geomCoinOnly";
  }
  return "???";
}

const char* shape_name(shape_op op) {
  switch (op) {
    case shape_op::holes: return "geomHoles";
    case shape_op::no_holes: return "geomNoHoles";
    case shape_op::holed: return "geomGetHoled";
    case shape_op::rectangles: return "geomGetRectangle";
    case shape_op::polygons: return "geomGetPolygon";
    case shape_op::non45: return "geomGetNon45";
    case shape_op::non90: return "geomGetNon90";
  }
  return "???";
}


std::string quoted(const std::string& text) { return "\"" + text + "\" "; }

}  // namespace

std::string vcLayerListText(const rule_program& p, const std::vector<int>& layers) {
  std::string out;
  for (int i : layers) {
    // Places outside the layer table are passed over, so the text may name fewer layers than the
    // list holds; input_list decides on geomCat by the length of the list, not by what was
    // written.
    if (i < 0 || size_t(i) >= p.layers.size()) continue;
    const program_layer& l = p.layers[size_t(i)];
    // Technology layers are written in quotes and the others as bare names.
    out += l.technology ? quoted(l.name) : l.name + " ";
  }
  return out;
}

// Writes the bounds around the keyword, a missing bound leaving its side out. At scale 1000, a
// lower bound of 200 (inclusive) and an upper one of 500 (exclusive) for "width" give "0.2 <=
// width < 0.5 ". The %g format keeps six significant digits, so longer values come out rounded.
std::string vcPrintRange(const range& r, const char* keyword, double scale) {
  const bool area = !std::strcmp(keyword, "area");
  const bool plain = !std::strcmp(keyword, "ignore") || !std::strcmp(keyword, "keep") || !std::strcmp(keyword, "angle");
  // An area is divided by the scale twice: at scale 1000, 5000000 prints as 5. The bounds of
  // ignore, keep and angle are not lengths and stay as stored, even though callers pass the scale
  // with them.
  const double unit = area ? scale * scale : plain ? 1 : scale;
  // Equal bounds shorten to == only when both are inclusive; with an exclusive one the range is
  // written out in full.
  if (r.has_lower && r.has_upper && r.lower_inclusive && r.upper_inclusive && r.lower == r.upper)
    return format("%s == %g ", keyword, r.lower / unit);
  std::string out;
  if (r.has_lower) out += format("%g %s ", r.lower / unit, r.lower_inclusive ? "<=" : "<");
  out += format("%s ", keyword);
  if (r.has_upper) out += format("%s %g ", r.upper_inclusive ? "<=" : "<", r.upper / unit);
  return out;
}

namespace {

// The place in this table is the operator's code less 175, so the 25 names cover codes 175 to 199
// and their order is fixed. A name put in the middle would shift the codes after it, including
// those that vcCalcBinary and write_calc test by number.
const char* const kCalcOperators[] = {"plus", "difference", "times", "quotient", "minus", "sqrt",  "abs",
                                      "cos",  "sin",        "atan",  "log",      "exp",   "ceiling", "floor",
                                      "round", "log10",     "tanh",  "sinh",     "cosh",  "acos",  "asin",
                                      "tan",  "power",      "atan2", "fmod"};
constexpr int kFirstCalcOperator = 175;

// An expression tree over the postfix nodes: each operator takes the one
// or two trees before it.
struct calc_tree {
  // Points into the node list given to vcCalcWrite, which has to stay unchanged while the trees
  // are in use. The operands are places in the vector of trees, not pointers, so that vector may
  // grow while it is being filled.
  const calc_node* node = nullptr;
  std::vector<int> operands;
};

// Writes the tree at one place by recursion, operands in their stored order. The parent is the
// code of the operator around it, or -1 at the root, and serves only to decide on brackets.
std::string write_calc(const rule_program& p, const std::vector<calc_tree>& trees, int at, int parent) {
  const calc_tree& t = trees[size_t(at)];
  const calc_node& n = *t.node;
  switch (n.kind) {
    case calc_kind::constant: return format("%g ", n.value);
    case calc_kind::layer:
      return n.layer >= 0 && size_t(n.layer) < p.layers.size() ? p.layers[size_t(n.layer)].name + " " : "??? ";
    case calc_kind::fringe_item: return n.code == 172 ? "l " : "s ";
    case calc_kind::resistance_item: return n.code == 206 ? "a " : "p ";
    case calc_kind::level_item: return "s ";
    case calc_kind::op: break;
  }
  static const char* const signs[] = {"+ ", "- ", "* ", "/ "};
  // Codes 175 to 178 are written between their operands as +, -, * and /. A sum under a product
  // (175 < 177) is bracketed and a product under a sum is not; a difference stays bare only at the
  // root or under a plus. Function codes are all above 178, so an infix operand of a function gets
  // brackets of its own inside the call.
  if (n.code >= 175 && n.code <= 178 && t.operands.size() == 2) {
    const std::string inner = write_calc(p, trees, t.operands[0], n.code) + signs[n.code - 175] +
                              write_calc(p, trees, t.operands[1], n.code);
    // An operation within another is bracketed where the other would bind
    // it differently.
    const bool bracket = parent >= 0 && ((n.code != 176 && n.code < parent) || (n.code == 176 && parent >= 176));
    return bracket ? "( " + inner + ") " : inner;
  }
  std::string out = n.code == 179 ? "-( " : std::string(vcCalcOperatorName(n.code) ? vcCalcOperatorName(n.code) : "???") + "( ";
  for (int operand : t.operands) out += write_calc(p, trees, operand, n.code);
  return out + ") ";
}

}  // namespace

const char* vcCalcOperatorName(int code) {
  const int i = code - kFirstCalcOperator;
  return i >= 0 && i < int(std::size(kCalcOperators)) ? kCalcOperators[i] : nullptr;
}

// The codes that take two operands: the four infix ones, and 197 to 199, which are power, atan2
// and fmod in the name table. vcCalcWrite takes one operand for any other code, so a new binary
// operator must be added here too.
bool vcCalcBinary(int code) { return (code >= 175 && code <= 178) || (code >= 197 && code <= 199); }

// Builds trees from the postfix nodes with a stack of tree places, then writes the one that
// remains. For layers a and b, the nodes a, b, plus, 2, times make trees 0 to 4: tree 2 takes 0
// and 1, tree 4 takes 2 and 3, and the text is "( a + b ) * 2 ".
std::string vcCalcWrite(const rule_program& p, const std::vector<calc_node>& nodes) {
  std::vector<calc_tree> trees;
  std::vector<int> stack;
  for (const calc_node& n : nodes) {
    calc_tree t{&n, {}};
    if (n.kind == calc_kind::op) {
      const size_t arity = vcCalcBinary(n.code) ? 2 : 1;
      // An operator with too few operands before it makes the whole calculation come out as empty
      // text, not as a partial one.
      if (stack.size() < arity) return {};
      // The operands are copied from the lower stack place upwards, which keeps the left one
      // first; for a difference or a quotient the order matters.
      t.operands.assign(stack.end() - long(arity), stack.end());
      stack.resize(stack.size() - arity);
    }
    trees.push_back(std::move(t));
    stack.push_back(int(trees.size()) - 1);
  }
  // Exactly one tree must remain. Operands left over, and also an empty node list, give empty
  // text.
  if (stack.size() != 1) return {};
  return write_calc(p, trees, stack[0], -1);
}

const char* edge_relation_word(edge_relation r) {
  switch (r) {
    case edge_relation::inside: return "inside ";
    case edge_relation::outside: return "outside ";
    case edge_relation::over: return "over ";
    case edge_relation::not_over: return "not_over ";
    case edge_relation::butting: return "butting ";
    case edge_relation::coincident: return "coincident ";
    case edge_relation::enclosing: return "enclosing ";
  }
  return "??? ";
}

// Starts from the assignment to the output layer, and each case appends its operator. Statements
// that produce no layer, such as save, device or connectivity, overwrite that start with an indent
// of their own. The joined tasks in t.chain are not written here; vcPrintTasks does that.
std::string vcWriteTask(const rule_program& p, const task& t, double scale) {
  const std::string a = input_list(p, t.first), b = input_list(p, t.second);
  std::string out = assigned(p, t.output);
  switch (t.kind) {
    case task_kind::combine: {
      // The table is indexed by the value of the enumeration, as are those for edge measures,
      // check heads, marks and save formats below. Their order must follow the enumerators, and a
      // new enumerator needs an entry.
      static const char* const names[] = {"geomAnd", "geomAndNot", "geomOr", "geomXor"};
      out += std::string(names[int(t.op)]) + "( ";
      // A union of one list names its layers bare.
      if (t.op == combine_op::or_ && t.second.empty()) out += vcLayerListText(p, t.first);
      else out += a + b;
      return out + ")\n";
    }
    case task_kind::size:
      out += "geomSize( " + a + format("%g ", t.amount / scale);
      return out + (t.edges && t.raw ? "edges raw )\n" : t.raw ? "raw )\n" : t.edges ? "edges )\n" : ")\n");
    case task_kind::stretch: return out + "geomStretch( " + a + format("%g )\n", t.amount / scale);
    case task_kind::tub:
      out += "geomSizeInTub( " + a + b;
      return out + (t.sides == 8 ? format("%g )\n", t.amount / scale) : format("%g  %d )\n", t.amount / scale, t.sides));
    case task_kind::background:
      return out + "geomBkgnd( " + (t.halo ? "halo " : "") + format("%g )\n", t.amount / scale);
    case task_kind::empty: return out + "geomEmpty( )\n";
    case task_kind::shape: return out + shape_name(t.shape) + "( " + a + ")\n";
    case task_kind::complement: return out + "geomNot( " + a + ")\n";
    case task_kind::stamp:
      // Both statements share one task kind; the route flag of the output layer alone tells a
      // buildRoute from a geomStamp.
      if (t.output >= 0 && p.layers[size_t(t.output)].route) return out + "buildRoute( " + a + b + ")\n";
      return out + "geomStamp( " + a + b + (t.mark ? "error " : "") + ")\n";
    case task_kind::relation: {
      out += std::string(relation_name(t.relate.rel)) + "( " + a + b;
      // These two relations end after their inputs: net conditions and limits are not written for
      // them, even when the task has them set.
      if (t.relate.rel == relation::outside || t.relate.rel == relation::avoiding) return out + ")\n";
      if (t.relate.nets == net_condition::same_net) out += "sameNet ";
      if (t.relate.nets == net_condition::diff_net) out += "diffNet ";
      if (t.relate.has_limit) out += vcPrintRange(t.relate.limit, t.relate.keep ? "keep" : "ignore", scale);
      return out + ")\n";
    }
    case task_kind::vertex_count:
      out += "geomGetVertex( " + a;
      if (t.has_limit) out += vcPrintRange(t.limit, t.keep ? "keep" : "ignore", scale);
      return out + ")\n";
    case task_kind::edges: {
      static const char* const names[] = {"geomGetLength", "geomGetAngledEdge", "geomGetNon45",
                                          "geomGetNon90",  "geomGetAdjacentEdge", "geomGetEdge"};
      out += std::string(names[int(t.measure)]) + "( " + a;
      switch (t.measure) {
        case edge_measure::length: out += vcPrintRange(t.limit, "length", scale); break;
        // The angle keyword makes vcPrintRange leave the bounds undivided, while the length bounds
        // above are scaled.
        case edge_measure::angle: out += vcPrintRange(t.limit, "angle", scale) + format("mode%d ", t.mode); break;
        case edge_measure::adjacent: out += b; break;
        case edge_measure::related:
          for (const auto& [rel, layers] : t.edge_rules) out += edge_relation_word(rel) + input_list(p, layers);
          break;
        default: break;
      }
      if (t.contiguous) out += "contiguous ";
      if (t.fig) out += "fig ";
      return out + ")\n";
    }
    case task_kind::calculation:
      // The status of the output layer picks the statement: 9 makes it a parameter, anything else
      // a parasitic. The layer is looked up directly, so this kind of task must have a valid
      // output; the measurement case asks the same.
      out += p.layers[size_t(t.output)].status == 9 ? "calculateParameter( " : "calculateParasitic( ";
      out += vcCalcWrite(p, t.calculation);
      // The word the rules used is the keyword, so it also decides the scaling: "area" divides the
      // bounds by the square of the scale.
      if (t.has_limit) out += vcPrintRange(t.limit, t.count_word.c_str(), scale);
      return out + ")\n";
    case task_kind::measurement: {
      out += p.layers[size_t(t.output)].status == 9 ? "measureParameter( " : "measureParasitic( ";
      out += std::string(vcMeasureFunctionWord(t.function)) + " ( ";
      if (!t.first.empty()) out += vcLayerListText(p, {t.first[0]});
      for (const auto& [rel, layer] : t.measure_pairs) out += edge_relation_word(rel) + vcLayerListText(p, {layer});
      out += ") ";
      if (t.multiplier != 1) out += format("%g ", t.multiplier);
      static const char* const applications[] = {"one_net ", "two_net ", "three_net ", "figure "};
      if (t.application >= 10 && t.application <= 13) out += applications[t.application - 10];
      else if (t.application != 0 && t.application != 9) out += "??? ";
      if (t.polarized) out += "polarized ";
      if (t.grounded) out += "grounded ";
      // The bounds stand as the rules wrote them.
      if (t.has_limit) out += vcPrintRange(t.limit, t.count_word.c_str(), 1);
      return out + ")\n";
    }
    case task_kind::connectivity: {
      // The statement is written from the program's own lists of connections, labels and sequence
      // layers, not from the task, which only marks where the connectivity stands among the tasks.
      out = "        geomConnect(";
      const std::string indent = "\n            ";
      if (p.display_shorts) out += indent + "displayShorts";
      if (!p.sequence.empty()) out += indent + "sequence( " + vcLayerListText(p, p.sequence) + ")";
      for (const via_statement& c : p.connections) {
        // A connection without a cut layer joins its layers directly; with one, the cut is named
        // first.
        if (c.cut >= 0) out += indent + "via( " + p.layers[size_t(c.cut)].name + " ";
        else out += indent + "direct( ";
        out += vcLayerListText(p, c.layers) + ")";
      }
      for (const via_statement& c : p.labels)
        out += indent + "label( " + vcLayerListText(p, {c.cut}) + vcLayerListText(p, c.layers) + ")";
      return out + "\n        )\n";
    }
    case task_kind::fringe:
    // A fringe measurement shares the form of a check: it takes its head from the same table, adds
    // its calculation, print file and ML layer before the spacing keyword, and then goes on
    // through the same options.
    case task_kind::check: {
      static const char* const heads[] = {"drc( ", "testRoute( ", "testRouteOverlap( ", "measureFringe( "};
      out += heads[int(t.from)] + a + b;
      if (t.kind == task_kind::fringe) {
        out += "calculate( " + vcCalcWrite(p, t.calculation) + ") ";
        if (t.grounded) out += "grounded ";
        if (!t.print_file.empty()) out += "printls " + quoted(t.print_file);
        if (t.fringe_layer >= 0) out += "ML " + p.layers[size_t(t.fringe_layer)].name + " ";
      }
      const char* word = vcSpacingKeywordName(t.keyword);
      // The empty branch is deliberate in effect: a route overlap test gets neither keyword nor
      // range. Other checks write the keyword with its bounds, or alone when there are none.
      if (t.from == check_statement::test_route_overlap) {
      } else if (t.limit.has_lower || t.limit.has_upper) {
        out += vcPrintRange(t.limit, word, scale);
      } else {
        out += std::string(word) + " ";
      }
      // The grow amount given first leads; a second only when it grows.
      const bool normal_first = t.grow_mode != 'n';
      // Mode 'n' puts the square amount first, any other nonzero mode the normal one. With mode
      // 'n', a square grow of 200, a normal grow of 100 and scale 1000, the text is "squareGrow =
      // 0.2 normalGrow = 0.1 ". The first amount is written even when it is zero.
      const double lead = normal_first ? t.normal_grow : t.square_grow, next = normal_first ? t.square_grow : t.normal_grow;
      if (t.grow_mode != 0) out += format(normal_first ? "normalGrow = %g " : "squareGrow = %g ", lead / scale);
      if (t.grow_mode != 0 && next != 0) out += format(normal_first ? "squareGrow = %g " : "normalGrow = %g ", next / scale);
      if (t.pair_net == pair_nets::same) out += "sameNet ";
      if (t.pair_net == pair_nets::different) out += "diffNet ";
      if (t.with_perp) out += "with_perp ";
      if (t.only_perp) out += "only_perp ";
      if (t.parallel) out += "parallel ";
      if (t.not_parallel) out += "notParallel ";
      if (t.opposite) out += "opposite ";
      if (t.global_overlap) out += "globalOvlp ";
      if (t.local_overlap) out += "localOvlp ";
      if (t.raw) out += "raw ";
      if (t.has_app) out += vcPrintRange(t.app, "app", scale);
      if (!t.length_word.empty()) out += vcPrintRange(t.length_a, t.length_word.c_str(), scale);
      if (t.has_length_b) out += vcPrintRange(t.length_b, "lengthb", scale);
      if (!t.count_word.empty()) out += vcPrintRange(t.count, t.count_word.c_str(), scale);
      static const char* const modes[] = {"", "fig ", "figa ", "figb ", "edge ", "edgea ", "edgeb "};
      out += modes[int(t.marks)];
      if (t.edge_value != 0) out += format("== %g ", t.edge_value / scale);
      if (t.trap_edge) out += "trapEdge ";
      if (t.outside) out += "outside ";
      if (t.inside) out += "inside ";
      if (t.shielded) out += "shielded ";
      if (t.user_label) out += quoted(t.label);
      // The statement number goes into a comment at the end of the line, so it can be read in the
      // listing without being an argument; save tasks do likewise.
      return out + format(") /* %d */\n", t.statement);
    }
    case task_kind::off_grid: {
      out = "     offGrid( " + (t.first.size() > 1 ? "geomCat( " + vcLayerListText(p, t.first) + ") " : a);
      out += format("%g %g ", t.amount / scale, t.marker_size / scale);
      if (t.raw) out += "raw ";
      if (t.user_label) out += quoted(t.label);
      return out + ")\n";
    }
    case task_kind::save: {
      static const char* const formats[] = {"figures ", "edges ", "all_edges ", "tile "};
      out = "      saveDerived( " + a;
      if (!t.output_layer.empty()) out += "( \"" + t.output_layer + "\" " + quoted(t.output_purpose) + ") ";
      if (!t.representation.empty()) out += t.representation + " ";
      out += formats[int(t.format)];
      if (t.user_label) out += quoted(t.label);
      return out + format(") /* %d */\n", t.statement);
    }
    case task_kind::release: return ";     remove( " + vcLayerListText(p, t.first) + ")\n";
    case task_kind::checkpoint: return "   checkpoint(\"" + t.label + "\")\n";
    case task_kind::device: {
      const char* name = t.device == device_class::general ? "extractDevice"
                         : t.device == device_class::mos   ? "extractMOS"
                                                           : "unknown";
      // A device task assigns no layer, so the prepared start is dropped. Each model then writes a
      // whole statement, which is how a task made by joining several device statements lists them
      // all; without models the text is empty.
      out.clear();
      for (const device_model& m : t.models) {
        out += format("      %s( ", name);
        if (!t.first.empty()) out += vcLayerListText(p, {t.first[0]});
        // The first layer of the task is the recognition layer, so terminal entry i belongs to
        // layer i + 1. The second condition stops the loop when there are more entries than
        // layers.
        for (size_t i = 0; i < m.terminals.size() && i + 1 < t.first.size(); ++i) {
          const std::string layer = vcLayerListText(p, {t.first[i + 1]});
          // An entry without names writes its layer bare. Joined devices have such entries for
          // terminal layers that only another model names.
          if (m.terminals[i].empty()) {
            out += layer;
            continue;
          }
          out += "(" + layer;
          for (const std::string& terminal : m.terminals[i]) out += quoted(terminal);
          out += ") ";
        }
        if (m.no_model) out += "nil ";
        // Written back so that the listing declares the same device.
        if (m.physical) out += "physical ";
        for (const std::string* text : {&m.name, &m.length_property, &m.width_property})
          if (!text->empty()) out += quoted(*text);
        // The two numbers are written as a pair, and the first decides for both: when it is zero
        // the second is left out as well.
        if (m.first_number != 0) out += format("%g %g ", m.first_number, m.second_number);
        out += ")\n";
      }
      return out;
    }
    // Cutting six characters removes the indent that assigned() wrote, and five blanks replace it.
    // Without an output layer the start is exactly six blanks long, so the cut leaves an empty
    // string and is still within range.
    case task_kind::text_select: {
      // One line of a group of selections of one layer by its texts: each
      // member of the chain writes its own.
      out = "     " + out.substr(6) + (t.texted ? "geomGetTexted( " : "geomGetUnTexted( ") + a;
      if (!t.second.empty()) out += p.layers[size_t(t.second[0])].name + " ";
      for (const std::string& text : t.texts) out += "\"" + text + "\" ";
      return out + ")\n";
    }
    case task_kind::purpose_select: {
      out += (t.macro ? "geomGetMacro( " : "geomGetPurpose( ") + a;
      std::string purposes;
      for (const std::string& purpose : t.purposes) purposes += "\"" + purpose + "\" ";
      // Several purposes are put in brackets as one list, while a single one stands bare.
      out += t.purposes.size() > 1 ? "( " + purposes + ") " : purposes;
      if (t.levels_given) out += format("%d %d ", t.top_level, t.bottom_level);
      if (t.pins_only) out += " pinsOnly";
      return out + ")\n";
    }
    case task_kind::obstruction:
      if (t.spacing) return out + "obsSpace( " + a + b + format("%g )\n", t.amount / scale);
      return out + "obsResize( " + a + format("%g )\n", t.amount / scale);
    case task_kind::erase:
      out = "      geomErase( " + vcLayerListText(p, t.first);
      if (!t.purposes.empty()) out += quoted(t.purposes[0]);
      return out + ")\n";
    case task_kind::by_layer: {
      out += "geomGetByLayer( ";
      const std::string name = t.first.empty() ? "???" : p.layers[size_t(t.first[0])].name;
      out += t.purposes.empty() ? quoted(name) : "( " + quoted(name) + quoted(t.purposes[0]) + ") ";
      for (int l : t.second) out += p.layers[size_t(l)].technology ? quoted(p.layers[size_t(l)].name) : p.layers[size_t(l)].name + " ";
      // An amount of zero is left out instead of being written as 0.
      return out + (t.amount != 0 ? format("%g )\n", t.amount / scale) : ")\n");
    }
    case task_kind::resistance: {
      const resistance_model& r = t.resistance;
      out += "measureResistance( " + a + quoted(r.model);
      if (r.coefficient != 0) out += format("%g ", r.coefficient);
      // The stored bend is turned into the written factor by 1 - 2 * bend: 0.25 is written as 0.5.
      // A bend of 0 would give 1 and is left out. Code that stores the bend has to use the inverse
      // of this formula, or the listing will not agree with the rules.
      if (r.bend != 0) out += format("%g ", 1 - 2 * r.bend);
      out += quoted(r.rprop);
      if (r.has_cap) out += "\n\t\t(cap " + quoted(r.cprop) + "( " + vcCalcWrite(p, t.calculation) + ") )";
      if (t.has_limit) out += "\n\t\t( " + vcPrintRange(t.limit, t.count_word.c_str(), scale) + ")";
      if (r.save_layer >= 0)
        out += "\n\t\t(save " + quoted(p.layers[size_t(r.save_layer)].name) + (r.fracture ? "fracture)" : ")");
      for (const resistance_contact& c : r.contacts)
        out += format("\n\t\t(contact %s %g %g)", c.layer >= 0 ? p.layers[size_t(c.layer)].name.c_str() : "???",
                      c.area, c.length);
      return out + "\n      )\n";
    }
    case task_kind::multi_level: {
      out += "multiLevelParasitic(\n\t  layers( " + vcLayerListText(p, t.first) + ")\n";
      // The layers of caps, shields and fringes are places in this task's own layer list, not in
      // the program's table, so they go through t.first. The ml_layer of a fringe is the
      // exception: it is used below as a direct index into the program's layers.
      auto name = [&](int place) {
        return place >= 0 && size_t(place) < t.first.size() ? p.layers[size_t(t.first[size_t(place)])].name
                                                            : std::string("???");
      };
      for (const level_cap& c : t.caps) {
        out += "\t  cap( " + name(c.layer1) + " " + name(c.layer2) + " ";
        // The four values are told apart by position, so a zero holds its place as nil: 0, 0.1, 0,
        // 0 gives "nil 0.1 nil nil ".
        for (double v : {c.area, c.length1, c.length2, c.length3}) out += v != 0 ? format("%g ", v) : "nil ";
        for (const level_shield& sh : c.shields) out += format(" (shield %s %g )", name(sh.layer).c_str(), sh.length);
        // Each fringe closed and its calculations apart, so that the
        // listing reads back as the rules.
        for (const level_fringe& f : c.fringes) {
          out += " (fringe " + name(f.layer) + " " + (f.ml_layer >= 0 ? p.layers[size_t(f.ml_layer)].name : "???") + " ";
          if (!f.vertical.empty()) out += "vertical( " + vcCalcWrite(p, f.vertical) + ") ";
          if (!f.lateral.empty()) out += "lateral( " + vcCalcWrite(p, f.lateral) + ") ";
          out += ")";
        }
        out += ")\n";
      }
      // The scale of 1 writes these bounds as they are stored, whatever scale the listing uses.
      if (!t.count_word.empty()) out += "\t  " + vcPrintRange(t.count, t.count_word.c_str(), 1) + "\n";
      if (t.grounded) out += "\t  grounded\n";
      return out + "      )\n";
    }
    case task_kind::parasitic: {
      out = "      saveParasitic( ";
      if (t.first.empty()) return out + "UNKNOWN_INPUTS??? )\n";
      // With several input layers, both the layers and the property names are put in brackets as
      // lists; with one layer they stand bare. The terminals are written between them in either
      // case.
      const bool several = t.first.size() > 1;
      out += several ? "(" + vcLayerListText(p, t.first) + ") " : vcLayerListText(p, t.first);
      for (const std::string& terminal : t.parasitic_terminals) out += quoted(terminal);
      if (several) {
        out += "(";
        for (size_t i = 0; i < t.property_names.size(); ++i)
          out += "\"" + t.property_names[i] + (i + 1 < t.property_names.size() ? "\" " : "\") ");
      } else {
        for (const std::string& name : t.property_names) out += quoted(name);
      }
      return out + quoted(t.model_name) + ")\n";
    }
    case task_kind::attach: {
      out = "      attachParasitic( " + (t.first.empty() ? std::string() : vcLayerListText(p, {t.first[0]}));
      if (!t.parasitic_terminals.empty()) {
        // Properties and terminals are matched by place, and the shorter list sets the number of
        // pairs, so a surplus entry in either is not written. With no terminals at all, the
        // property names stand alone.
        for (size_t i = 0; i < std::min(t.property_names.size(), t.parasitic_terminals.size()); ++i)
          out += "(" + quoted(t.property_names[i]) + "\"" + t.parasitic_terminals[i] + "\") ";
      } else {
        for (const std::string& name : t.property_names) out += quoted(name);
      }
      if (!t.second.empty()) out += vcLayerListText(p, {t.second[0]});
      // The second list has a fixed layout: place 0 is written just above, place 1 is not written,
      // and the layers to attach begin at place 2. The test on the size keeps begin() + 2 from
      // passing the end of a shorter list, which leaves nothing to attach.
      const std::vector<int> attach(t.second.size() > 2 ? t.second.begin() + 2 : t.second.end(), t.second.end());
      if (attach.size() > 1) out += "geomCat( " + vcLayerListText(p, attach) + ")";
      else out += vcLayerListText(p, attach);
      return out + (t.shared ? "shared )\n" : ")\n");
    }
    case task_kind::recognition:
      out = "      saveRecognition( " + (t.first.empty() ? std::string("??? ") : p.layers[size_t(t.first[0])].name + " ");
      return out + (t.second.empty() ? ")\n" : quoted(p.layers[size_t(t.second[0])].name) + ")\n");
    case task_kind::parameter: {
      // Value kind 0 saves a parameter and writes no value. The kinds 208 to 211 save a property
      // whose value is a text, a real number, an integer or a truth value; the integer is cut from
      // the stored double, so a fraction is dropped.
      out = t.value_kind == 0 ? "      saveParameter( " : "      saveProperty( ";
      out += (t.first.empty() ? std::string("??? ") : vcLayerListText(p, {t.first[0]}));
      if (!t.property_names.empty()) out += quoted(t.property_names[0]);
      switch (t.value_kind) {
        case 0: break;
        case 208: out += quoted(t.value_text); break;
        case 209: out += format("%f ", t.value); break;
        case 210: out += format("%d ", int(t.value)); break;
        case 211: out += t.value != 0 ? "t " : "nil "; break;
        default: out += "??? "; break;
      }
      return out + ")\n";
    }
    // The statements whose records hold more than their text: written as
    // the rules gave them.
    case task_kind::antenna:
    case task_kind::call:
    case task_kind::note:
    case task_kind::net_select: return "      " + t.text + "\n";
  }
  // Reached only by a kind that no case handles, since every case returns. The empty text lets the
  // listing go on after the warning. As the switch has no default, a compiler that checks
  // enumerations can point out a kind that was forgotten.
  kwWarn("%s%d.   %s\n", "Invalid record type = ", int(t.kind), "Please inform Malvory of this system error");
  return {};
}

// Returns the whole listing as one string, each task under a line with its number, counted from 1
// while the vector counts from 0. Mode 2 alone writes the statements; any other mode gives just
// the number lines and one warning per task.
std::string vcPrintTasks(const rule_program& p, double scale, int mode) {
  std::string out;
  for (size_t i = 0; i < p.tasks.size(); ++i) {
    out += format(";# %d\n", int(i) + 1);
    if (mode != 2) {
      kwWarn("Invalid print type %d in vcPrtOneTask\n", mode);
      continue;
    }
    // A task's chain is one task with it: its statements follow under its
    // number.
    out += vcWriteTask(p, p.tasks[i], scale);
    // Only the direct members of the chain are written: a chain held by a member itself would not
    // show. They get no number, so the numbers stay equal to the places in the task list.
    for (const task& joined : p.tasks[i].chain) out += vcWriteTask(p, joined, scale);
  }
  return out;
}

}  // namespace verify
