/*
 * Parses the body of one io_port definition into a new port and queues it in one of five pending
 * lists. parse_define_io_port reads "(keyword ...)" clauses in a loop; read_clause fills the port
 * or a port_reading scratch record, and complete runs once after the last clause, so clauses whose
 * effects are settled there may come in varied order. Readers return 0 or 1, and a 1 ends the
 * parse with nothing queued. The queue is a single shared object that the undo accessors and the
 * report also use.
 */
#include "route/cleanup/io_ports.h"

#include <algorithm>
#include <string>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/area_points.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "database/ic/pin_opt_language.h"
#include "database/keywords.h"
#include "database/ic/pin_opt_records.h"
#include "reader/reader_services.h"
#include "reader/shape_descriptor.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/memory_groups.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"

namespace {

io_port_lists& lists() {
  // Allocated once on first use and never deleted, so the lists stay usable even while other
  // static objects are being destroyed at exit.
  static io_port_lists* pending = new io_port_lists;
  return *pending;
}

// False means no token could be read. Callers treat that as the end of input and mostly report it.
bool next(char* word) {
  int code = 0;
  return read_token(&code, word, TOKEN_STRIP_QUOTES) == 0;
}

// Returns 1 so that a reader can report and fail in a single return statement.
int unknown_option(const char* context, const char* word) {
  emit_message("unknownOption", context, word);
  return 1;
}

// The clause's ")"; 0, or 1 after the report.
int close_clause() {
  // Starts empty so that the report has a valid string to print even if no token was read.
  char word[kTokenBuffer] = "";
  if (next(word) && is_close(word)) return 0;
  return report_expected_parens(word, "define io_port");
}

// A length in user units; negative ones stand for "not given".
int read_offset(int32_t* out) {
  // An input of -7 is stored as -1, the same value the field has by default, while 0 is kept as a
  // real offset.
  int32_t v = 0;
  if (read_dimension_or_report(&v, "define io_port") != 0) return 1;
  *out = v < 0 ? -1 : v;
  return 0;
}

// Takes the layer's own rule width if it is at least 1, then the design-wide width, and 0 when
// there is no design rule either.
int32_t default_port_width(int layer) {
  const layer_typ* l = layer_record(layer);
  if (l && l->layer_rule && l->layer_rule->width >= 1) return l->layer_rule->width;
  return pcb_design_rule ? pcb_design_rule->width : 0;
}

// What the clauses gave beyond the port itself.
struct port_reading {
  // Borrowed: parse_define_io_port holds the owning pointer for as long as this record lives.
  io_port_typ* port = nullptr;
  // Index into the pending lists. It stays -1 until a clause or complete picks one, and complete
  // refuses a port that still has -1.
  int list = -1;
  // ended means the input ran out before the closing ")" of the definition. complete decides
  // whether the port can still be accepted.
  bool positioned = false, sided = false, specified = false, has_shapes = false, ended = false;
  std::vector<int> layers;
  shape_typ* given = nullptr;  // the shapes clauses, put on the layers at the end
  shape_typ* digitised = nullptr;  // the outline drawn in the view, on its own layers
  std::vector<int> digitised_layers;
};

int read_side(port_reading& r) {
  char word[kTokenBuffer];
  if (!next(word)) return report_unexpected_eof("define io_port");
  if (word_is(word, "top")) r.list = 1;
  else if (word_prefix(word, "bottom", 3)) r.list = 2;
  else if (word_prefix(word, "left", 3)) r.list = 3;
  else if (word_prefix(word, "right", 3)) r.list = 4;
  else return unknown_option("side", word);
  r.sided = true;
  // The offset along the side is optional, so the next token is only peeked at. It goes back
  // either for close_clause to take as ")" or for the dimension reader to parse as a number.
  if (!next(word)) return report_unexpected_eof("define io_port");
  unread_token();
  if (is_close(word)) return 0;
  int32_t along = 0;
  if (read_dimension_or_report(&along, "define io_port") != 0) return 1;
  (r.list <= 2 ? r.port->x : r.port->y) = along;
  // Tells an offset that was given from the default 0. For example, "side left 500" selects list 3
  // and puts 500 in y, while "side top 500" selects list 1 and puts it in x.
  r.port->flags |= io_port_flags::kSideOffset;
  return 0;
}

// (layer name ...) after "digitized": the outline drawn in the view becomes
// the port's shapes on the named layers ("signal" naming every one).
int read_digitised_shapes(port_reading& r) {
  static const char* kContext = "define io_port ... (use_shapes ...)";
  char word[kTokenBuffer];
  if (!next(word)) return report_unexpected_eof(kContext);
  if (!is_open(word)) return report_expected_parens(word, "define io_port");
  if (!next(word)) return report_unexpected_eof(kContext);
  if (!word_prefix(word, "layer", 3)) return unknown_option("define io_port", word);
  std::vector<int> layers;
  while (next(word) && !is_close(word)) {
    if (word_is(word, "signal")) {
      // With four design layers this adds 1, 2, 3 and 4. Names may follow or precede "signal", and
      // repeated layers are not filtered out.
      for (int z = 1; z <= design_layer_count; ++z) layers.push_back(z);
      continue;
    }
    const layer_typ* l = find_design_layer(word);
    // Only indexes from 1 to design_layer_count are usable; anything else becomes 0 and is
    // reported as not found.
    const int n = l && l->index > 0 && l->index <= design_layer_count ? l->index : 0;
    if (n == 0) {
      emit_message("layerNotFound", word);
      return 1;
    }
    layers.push_back(n);
  }
  // The loop ends on ")" or on a failed read; this tells the two apart. The ")" consumed here
  // closes the inner layer list, and close_clause takes the outer one.
  if (!is_close(word)) return report_unexpected_eof(kContext);
  if (layers.empty()) {
    if (trace_output_on) out_printf("## need to specify a layer name.\n");
    return 1;
  }
  shape_typ* chain = nullptr;
  // The outline is built on the first layer only. attach_shapes_on_layers makes the copies for the
  // remaining layers later.
  if (area_points_to_shapes(&chain, layers[0], layers[0]) != 0 || !chain) return 1;
  // A repeated clause replaces the earlier outline, which is still owned by this record and must
  // be freed. That happens only after the new one has been built.
  delete_shape_chain(r.digitised, false);
  r.digitised = chain;
  r.digitised_layers = layers;
  return 0;
}

int read_use_shapes(port_reading& r) {
  static const char* kContext = "define io_port ... (use_shapes ...)";
  char word[kTokenBuffer];
  if (!next(word)) return report_unexpected_eof(kContext);
  if (word_prefix(word, "specified", 4)) {
    r.specified = r.has_shapes;
  } else if (word_prefix(word, "digitized", 4)) {
    if (read_digitised_shapes(r) != 0) return 1;
  } else {
    return report_unexpected_eof(kContext);
  }
  // Ports with fixed shapes belong in the coordinate list, so this overrides a side chosen by an
  // earlier clause.
  r.list = 0;
  // The complement is computed as an int, hence the cast back to the width of the flags. Edge,
  // trunk and side-offset settings from earlier clauses are dropped; a later clause can set them
  // again.
  r.port->flags &= static_cast<uint8_t>(~(io_port_flags::kEdgePort | io_port_flags::kTrunk | io_port_flags::kSideOffset));
  r.port->flags |= io_port_flags::kLocated | io_port_flags::kFixedShapes;
  return 0;
}

int read_layers(port_reading& r) {
  char word[kTokenBuffer];
  while (next(word)) {
    if (is_close(word)) {
      // Put back because close_clause expects to read the ")" itself.
      unread_token();
      return 0;
    }
    const layer_typ* l = find_design_layer(word);
    const int n = l && l->index > 0 && l->index <= design_layer_count ? l->index : 0;
    if (n == 0) {
      emit_message("layerNotFound", word);
      return 1;
    }
    r.layers.push_back(n);
  }
  return report_unexpected_eof("define io_port");
}

// Handles one clause after its keyword. On success the clause's own ")" must still be unread,
// since the caller runs close_clause next; branches that run into it put it back.
int read_clause(port_reading& r, const char* k) {
  char word[kTokenBuffer];
  io_port_typ& p = *r.port;
  if (word_is(k, "net")) {
    if (!next(word)) return report_unexpected_eof("define io_port");
    p.net = find_net(word);
    if (!p.net) {
      emit_message("netNotFound", word);
      return 1;
    }
    return 0;
  }
  if (word_is(k, "id")) {
    if (!next(word)) return report_unexpected_eof("define io_port");
    // The word lives in a local buffer, so the port needs a copy that outlasts this call.
    p.id = memInternName(word);
    return 0;
  }
  if (word_prefix(k, "position", 3)) {
    if (read_dimension_or_report(&p.x, "coord") != 0 || read_dimension_or_report(&p.y, "coord") != 0) return 1;
    r.positioned = true;
    r.list = 0;
    p.flags |= io_port_flags::kLocated;
    return 0;
  }
  if (word_is(k, "side")) return read_side(r);
  if (word_prefix(k, "use_shapes", 9)) return read_use_shapes(r);
  if (word_prefix(k, "layer", 3)) return read_layers(r);
  if (word_prefix(k, "shapes", 5)) {
    if (!next(word) || !is_open(word)) return report_failed_to_get_token("(", "define io_port");
    shape_typ* chain = nullptr;
    // The opening "(" is already consumed here. The new chain is appended to the shapes read so
    // far, so several shapes clauses add up instead of replacing one another.
    if (read_shape_descriptor(&chain, false) != 0) return 1;
    shape_typ** tail = &r.given;
    while (*tail) tail = &(*tail)->next;
    *tail = chain;
    r.has_shapes = true;
    return 0;
  }
  if (word_is(k, "property")) {
    while (next(word) && !is_close(word)) {
      // Words outside parentheses are skipped; each "(" starts one property, which is added to the
      // port's list.
      if (!is_open(word)) continue;
      if (read_user_property(&p.properties) != 0) return 1;
    }
    unread_token();
    return 0;
  }
  if (word_prefix(k, "edge_offset", 4)) return read_offset(&p.edge_offset);
  if (word_prefix(k, "previous_port_offset", 4)) return read_offset(&p.previous_port_offset);
  if (word_is(k, "type")) {
    if (!next(word)) return report_unexpected_eof("define io_port");
    if (word_prefix(word, "edge_port", 4)) p.flags |= io_port_flags::kEdgePort;
    else if (word_prefix(word, "trunk", 5)) p.flags |= io_port_flags::kTrunk;
    else if (!word_prefix(word, "normal", 4)) return unknown_option("type", word);
    return 0;
  }
  if (word_is(k, "place_type")) {
    if (!next(word)) return report_unexpected_eof("define io_port");
    if (word_is(word, "lock")) p.flags |= io_port_flags::kLocked;
    else if (!word_prefix(word, "unlock", 4)) return unknown_option("place_type", word);
    return 0;
  }
  if (word_prefix(k, "pin_constraint", 7)) {
    std::unique_ptr<PinOptPin> record;
    if (parse_pin_constraint({}, &record, true) != 0) return 1;
    p.pin_constraint = std::move(record);
    // The descriptor read its own ")".
    unread_token();
    return 0;
  }
  return unknown_option("define io_port", k);
}

// Ids need to be unique per net only. The search covers the ports still queued on every side and
// the net's existing port terminals. The net must not be null, which complete checks first.
bool duplicate_id(const io_port_typ& p) {
  for (const auto& list : lists())
    for (const auto& q : list)
      if (q->net == p.net && compare_names(q->id, p.id)) return true;
  for (const term_typ* t = p.net->first_term; t; t = t->pterm)
    if ((t->flags2 & term_flags2::kPort) && compare_term_name(t, p.id)) return true;
  return false;
}

// The given shapes as terminal shapes, on the first named layer and copied
// onto every further one.
void attach_shapes_on_layers(io_port_typ& port, shape_typ* chain, const std::vector<int>& layers) {
  for (shape_typ* s = chain; s; s = s->next) s->setObjKind(4);
  // Without named layers the shapes keep the layers they already have.
  if (!layers.empty() && chain) {
    // Listing the originals before any copy is appended keeps the copy loop from copying its own
    // output. Two shapes on layers 1, 3 and 4 give two originals on 1 and four copies, six shapes
    // in all.
    std::vector<shape_typ*> originals;
    for (shape_typ* s = chain; s; s = s->next) originals.push_back(s);
    for (shape_typ* s : originals) s->setLayers(layers[0], layers[0]);
    shape_typ** tail = &chain;
    while (*tail) tail = &(*tail)->next;
    for (size_t i = 1; i < layers.size(); ++i)
      for (const shape_typ* s : originals) {
        shape_typ* copy = new_shape(s);
        // The copy must end the chain, whatever link the original had.
        copy->next = nullptr;
        copy->setLayers(layers[i], layers[i]);
        *tail = copy;
        tail = &copy->next;
      }
  }
  // Appends, so that given shapes and a digitised outline can both end up on the port, which owns
  // them from here on.
  shape_typ** tail = &port.shapes;
  while (*tail) tail = &(*tail)->next;
  *tail = chain;
}

void attach_given_shapes(port_reading& r) {
  shape_typ* chain = r.given;
  // Cleared because ownership moves to the port; the parser frees whatever is left in this field.
  r.given = nullptr;
  attach_shapes_on_layers(*r.port, chain, r.layers);
}

// Settles what depends on several clauses: the list, the required options, the shapes and their
// bounding box. Checks come before shapes are attached, so a refused port leaves them with the
// reading record.
int complete(port_reading& r) {
  io_port_typ& p = *r.port;
  const bool fixed = (p.flags & io_port_flags::kFixedShapes) != 0;
  // Shapes with neither a position nor a side are enough to place a port: they are taken as fixed.
  if (r.has_shapes && !r.positioned && !r.sided && !r.specified && !fixed) {
    r.list = 0;
    p.flags |= io_port_flags::kLocated | io_port_flags::kFixedShapes;
  }
  // Input that stops before the final ")" is accepted only for a port with fixed shapes.
  if (r.ended && !(p.flags & io_port_flags::kFixedShapes)) return report_unexpected_eof("define io_port");
  if (!p.net || !p.id || r.list < 0) {
    emit_message("optionMissing", "define io_port", "[net|id|position|side|use_shape]");
    return 1;
  }
  if (duplicate_id(p)) {
    emit_message("duplicatePortId", p.id, net_name(p.net));
    return 1;
  }
  if (r.given) attach_given_shapes(r);
  if (r.digitised) {
    attach_shapes_on_layers(p, r.digitised, r.digitised_layers);
    r.digitised = nullptr;
  }
  if (!p.shapes) {
    // A port without shapes gets one rectangle per named layer, or a single one on layer 1 if none
    // was named.
    if (r.layers.empty()) r.layers.push_back(1);
    shape_typ** tail = &p.shapes;
    for (int layer : r.layers) {
      // A width of 8 gives half = 4 and a square from -4 to 4 around the port position.
      const int32_t half = default_port_width(layer) / 2;
      // Relative to the port position, like given shapes.
      *tail = create_rect_shape(nullptr, 4, -half, -half, half, half, layer, layer);
      tail = &(*tail)->next;
    }
  }
  bool first = true;
  // The first shape sets the box and later ones widen it, so the zero defaults of the box never
  // count as a corner.
  for (const shape_typ* s = p.shapes; s; s = s->next) {
    if (first) p.xlo = s->xlo, p.ylo = s->ylo, p.xhi = s->xhi, p.yhi = s->yhi;
    else p.xlo = std::min(p.xlo, s->xlo), p.ylo = std::min(p.ylo, s->ylo), p.xhi = std::max(p.xhi, s->xhi),
         p.yhi = std::max(p.yhi, s->yhi);
    first = false;
  }
  return 0;
}

}  // namespace

// Constructor and destructor are defined here because the unique_ptr member needs the full
// PinOptPin type, which the header only declares.
io_port_typ::io_port_typ() = default;

io_port_typ::~io_port_typ() {
  delete_shape_chain(shapes, false);
  free_user_properties(properties);
}

// This is a reference to the live lists; a caller that wants to keep a state must copy it.
const io_port_lists& pending_io_ports() { return lists(); }

// Copies the shared pointers, not the ports, so both states refer to the same port objects.
void set_pending_io_ports(const io_port_lists& given) { lists() = given; }

int parse_define_io_port() {
  // Shared ownership from the start frees the port on each failing path.
  auto port = std::make_shared<io_port_typ>();
  port_reading r;
  r.port = port.get();
  char word[kTokenBuffer];
  if (!next(word)) return report_unexpected_eof("define io_port");
  int result = 0;
  for (;;) {
    if (is_close(word)) break;
    if (!is_open(word)) {
      result = unknown_option("define io_port", word);
      break;
    }
    char keyword[kTokenBuffer];
    if (!next(keyword)) {
      // Not an error yet: complete still runs and judges whether the port is usable.
      r.ended = true;
      break;
    }
    if (read_clause(r, keyword) != 0 || close_clause() != 0) {
      result = 1;
      break;
    }
    if (!next(word)) {
      r.ended = true;
      break;
    }
  }
  if (result == 0) result = complete(r);
  // Attached chains have been nulled by now, so these calls free only shapes that never reached
  // the port.
  delete_shape_chain(r.given, false);
  delete_shape_chain(r.digitised, false);
  if (result != 0) {
    clear_digitised_area();
    return 1;
  }
  // complete has made sure that the index is from 0 to 4.
  lists()[r.list].push_back(std::move(port));
  return 0;
}

int report_unassigned_io_ports(FILE* stream) {
  static const char* kHeadings[kIoPortLists] = {"\nIO Ports with coordinate:\n", "\nIO Ports on TOP side:\n",
                                                "\nIO Ports on BOTTOM side:\n", "\nIO Ports on LEFT side:\n",
                                                "\nIO Ports on RIGHT side:\n"};
  bool any = false;
  for (const auto& list : lists()) any = any || !list.empty();
  if (!any) return 0;
  out_fprintf(stream, "%s", "\nThe following IO ports have been defined, but have not been assigned yet.\n");
  for (int i = 0; i < kIoPortLists; ++i) {
    if (lists()[i].empty()) continue;
    out_fprintf(stream, "%s", kHeadings[i]);
    // Only list 0 prints positions, so only it gets the extra column.
    if (i == 0) {
      out_fprintf(stream, "%s", "Net Name                 IO Port Name             Type        Place Type  Position\n");
      out_fprintf(stream, "%s", "--------                 ------------             ----        ----------  --------\n");
    } else {
      out_fprintf(stream, "%s", "Net Name                 IO Port Name             Type        Place Type\n");
      out_fprintf(stream, "%s", "--------                 ------------             ----        ----------\n");
    }
    for (const auto& p : lists()[i]) {
      out_fprintf(stream, "%-25s%-25s", net_name(p->net), p->id);
      // A port with both type flags is shown as an edge port, since that flag is tested first.
      out_fprintf(stream, "%s",
                  p->flags & io_port_flags::kEdgePort ? "edge port   "
                  : p->flags & io_port_flags::kTrunk  ? "trunk       "
                                                      : "normal      ");
      out_fprintf(stream, "%s", p->flags & io_port_flags::kLocked ? "locked      " : "unlocked    ");
      if (i == 0) out_fprintf(stream, "%10.4f %10.4f\n", to_user_units(p->x), to_user_units(p->y));
      else out_fprintf(stream, "%s", "\n");
    }
  }
  return 1;
}
