/*
 * Turns wiring text into database records: wires, wire terminals, vias, ports, virtual pins, test
 * points, supply pins and bond wires. read_wiring_section chooses between reading the section in
 * place, skipping it and reading a wires file instead; read_wiring_body then hands each keyword to
 * one element reader. A wire is gathered whole in a read_wire_data before add_wire_shapes makes a
 * wire or a terminal of it, because the elements that decide its kind may follow its shapes. The
 * readers share one wiring_state, whose body part starts afresh with each body. Outside a design
 * read, repeats are found only among objects noted before the read.
 */
#include "reader/wiring_section.h"
#include "checks/component_lookup.h"
#include "reader/keepouts.h"
#include "database/wiring_marks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <unordered_map>
#include <unordered_set>

#include "database/design.h"
#include "database/breakup.h"
#include "database/interactive/polygon.h"
#include "database/ic/antenna_list.h"
#include "database/ic/notch_rules.h"
#include "database/properties.h"
#include "database/layers.h"
#include "database/units.h"
#include "database/library.h"
#include "database/net.h"
#include "database/component.h"
#include "database/routing/bond_wires.h"
#include "database/routing/via_arrays.h"
#include "reader/network_section.h"
#include "reader/pin_antenna.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_release.h"
#include "geometry/shape.h"
#include "database/wire_data_index.h"
#include "reader/design_reader.h"
#include "reader/fromto_reader.h"
#include "reader/global_wiring.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "reader/routes_section.h"
#include "reader/shape_descriptor.h"
#include "runtime/memory_groups.h"
#include "runtime/controls.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/run_flags.h"
#include "runtime/termination.h"
#include "runtime/units.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "selection/ports.h"
#include "database/session/switches.h"

namespace {

// The reader's state for one wiring body.
struct body_state {
  // The net of the element being read; null stands for netless copper. begin_element_net sets it
  // before each wire or via, and a (net ...) inside the element may then replace it.
  net_typ* net = nullptr;
  // The last net found and the name as the file spelled it, so that a run of elements on one net
  // costs a name comparison and no search.
  std::string last_net_name;
  net_typ* last_net = nullptr;
  // wires counts path wires stored through add_wire; copper that became a terminal is not in it.
  // redundant also takes in the wires left out because only ports were wanted.
  int wires = 0, vias = 0, errors = 0, redundant = 0, via_array_warnings = 0;
  // The vias this body made, by net, point and padstack: a design repeats
  // a via only among these.
  std::unordered_set<std::string> via_keys;
};

// Outlives a single body: the switches, the report limits and the two tables keyed by object
// address last from one wiring body to the next.
struct wiring_state {
  body_state body;
  // Chooses how repeats are found. In a design read a via is compared with the vias made by the
  // same body and wires are not compared; otherwise both are compared with what was noted before
  // the read.
  bool reading_design = false;
  bool base_of_session = false;
  // Limits the message about an unknown padstack to ten; the errors themselves are still counted
  // after that.
  int pad_reports = 0;
  int array_reports = 0;
  // The net that each shield wire guards. The key is a bare address, so an entry has to go when
  // its wire is released.
  std::unordered_map<const wire_typ*, net_typ*> shields;
  // Addresses of the wires, vias and wire terminals noted before a read. They are only looked up,
  // never followed, so a freed object does no harm until its address is used again.
  std::unordered_set<const void*> present_before_read;
  bool window_warned = false;
  // Reported at most 30 times in a run.
  int duplicate_port_reports = 0;
};

// Made on first use and never deleted, so release hooks that run late in the program still find
// it.
wiring_state& the_wiring_state() {
  static auto* s = new wiring_state;
  return *s;
}

// A net named in the wiring: the last one again, an existing one, or a new
// one (a special one for a special-net name), which is fixed.
net_typ* wiring_net(const char* name, bool make) {
  body_state& b = the_wiring_state().body;
  if (b.last_net && compare_names_by_rule(b.last_net_name.c_str(), name)) return b.last_net;
  // Special nets are walked only when find_net has no answer. The walk does not stop at a match,
  // so of several matching names the last one in the list is taken.
  net_typ* net = find_net(name);
  if (!net)
    for (net_typ* s = first_special_net(); s; s = s->next)
      if (s->name && compare_names_by_rule(s->name, name)) net = s;
  // With make false an unknown name gives null and creates nothing, which is what
  // read_wiring_virtual_pin relies on.
  if (!net && make) {
    if (is_sp_net_name(name)) {
      net = new_special_net(name, true, false, false);
      if (trace_output_on) out_printf("## adding unassigned net \n");
    } else {
      net = get_net(name);
      // Wiring of a net the design does not know is kept as it is, but the
      // unused-pins net's escapes are the fanout's own: they stay
      // open to it, and its pins join it after the read.
      if (net && !is_unused_pins_net_name(name)) net->flags |= net_flags::kFixed;
      if (net && is_unused_pins_net_name(name)) net->flags |= net_flags::kPowerNet;
      if (trace_output_on) out_printf("## adding fixed net \n");
    }
  }
  // Only a net that exists enters the cache. A failed lookup leaves the former pair in place, and
  // the same unknown name is searched for again next time.
  if (net) {
    b.last_net = net;
    b.last_net_name = name;
  }
  return net;
}

// "(net name)" after "net": the current net unless nets are ignored.
int read_net_element(int options, net_typ** out) {
  std::string name;
  int code;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("net");
  // The name was read before this test, so the tokens stay in step even when nets are ignored; the
  // net is then neither looked up nor made, and *out keeps its value.
  if (!(options & wiring_read_options::kIgnoreNets)) {
    net_typ* net = wiring_net(name.c_str(), true);
    if (net) {
      the_wiring_state().body.net = net;
      // Kept in step with body.net because read_wiring_virtual_pin falls back on the reader's
      // current net when it names none.
      set_current_net(net);
    }
    if (out) *out = net;
  }
  return read_list_close("net");
}

// The word of (type ...) into the type and attribute word.
int read_type_element(uint32_t* word, bool area) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("type");
  namespace a = wiring_attr;
  // read_wire gives each area the route bit when it sees the shape. Clearing it here lets the word
  // in the file replace that default: without this, (type fix) on a rectangle would end up both
  // fix and route.
  if (area) *word &= ~a::kRoute;
  // The words add bits and do not replace one another, so (type fix) followed by (type protect) on
  // a path leaves both set. The word normal has no bit of its own; it only clears.
  if (word_is(token, "fix")) *word |= a::kFix;
  else if (word_is(token, "route")) *word |= a::kRoute;
  else if (word_is(token, "protect")) *word |= a::kProtect;
  else if (word_is(token, "soft")) *word |= a::kSoft;
  else if (word_is(token, "normal")) *word &= (a::kProtect | a::kSoft);
  else return report_unrecognized_token(token, "type");
  return read_list_close("type");
}

// Sets one attribute bit in the word for each call; virtual_pin is the one attribute that carries
// a name, which goes out through the second argument.
int read_attr_element(uint32_t* word, std::string* virtual_pin) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("attr");
  namespace a = wiring_attr;
  // Both spellings set the same bit, so afterwards it can no longer be told which one the file
  // used.
  if (word_is(token, "fanout") || word_is(token, "pin_escape")) *word |= a::kFanout;
  else if (word_is(token, "bus")) *word |= a::kBus;
  else if (word_is(token, "filler")) *word |= a::kFiller;
  else if (word_is(token, "jumper")) *word |= a::kJumper;
  else if (word_is(token, "via_at_smd") || word_is(token, "via_on_pin")) *word |= a::kViaAtSmd;
  else if (word_is(token, "diode")) *word |= a::kDiode;
  else if (word_is(token, "tie")) *word |= a::kTie;
  else if (word_is(token, "test")) *word |= a::kTest;
  else if (word_is(token, "virtual_pin")) {
    std::string name;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("attr");
    // A wire passes null here, and the name is read past and dropped; a via passes a string and
    // later takes the name as its own.
    if (virtual_pin) *virtual_pin = name;
  } else {
    return report_unrecognized_token(token, "attr");
  }
  return read_list_close("attr");
}

// read_wire asks this first: a shape keyword is handed back to the shape reader, and any other
// keyword is one of the wire's own elements.
bool is_shape_keyword(const char* k) {
  return word_prefix(k, "rectangle", 4) || word_prefix(k, "circle", 4) || word_prefix(k, "path", 4) ||
         word_prefix(k, "polygon", 4) || word_is(k, "arc") || word_is(k, "qarc");
}

// Separates copper that can become a wire from areas, which become terminals. Callers ask it about
// the first shape only, so that shape decides for the whole chain.
bool is_path_like(const shape_typ* s) { return s->shapeKind() == PATH || s->shapeKind() == ARC; }

// Only zlo is tested. Signal layers run from 1 to design_layer_count, so a shape with zlo 0 is off
// them; add_wire_shapes then finds its layer name through zhi.
bool on_signal_layer(const shape_typ* s) { return s->zlo >= 1 && s->zlo <= design_layer_count; }

// A path piece of no length: a repeated point of a design's path, which the
// wires file does not write, so a wire read back has no such piece.
bool point_piece(const shape_typ* s) { return s->shapeKind() == PATH && s->xpt == s->xsize && s->ypt == s->ysize; }

// The chain's next piece from `s` on that has length, when the chain has
// any; else `s` itself (a chain of one point is compared as it is).
const shape_typ* next_piece(const shape_typ* s, bool skip_points) {
  if (!skip_points) return s;
  while (s && point_piece(s)) s = s->next;
  // Null once only points are left, which ends the walk of same_chain on that side.
  return s;
}

// Tells whether points may be skipped in a chain. If they were skipped in a chain made of points
// alone, nothing would remain to compare and any two such chains would match.
bool has_length(const shape_typ* chain) {
  for (; chain; chain = chain->next)
    if (!point_piece(chain)) return true;
  return false;
}

// Two shape chains of the same pieces, the points of no length aside.
bool same_chain(const shape_typ* a, const shape_typ* b) {
  // Decided for each chain by itself. A path (0,0)-(10,0), (10,0)-(10,0), (10,0)-(10,5) is thereby
  // equal to the path (0,0)-(10,0), (10,0)-(10,5), as its middle piece is passed over.
  const bool skip_a = has_length(a), skip_b = has_length(b);
  for (a = next_piece(a, skip_a), b = next_piece(b, skip_b); a && b;
       a = next_piece(a->next, skip_a), b = next_piece(b->next, skip_b)) {
    // The comparison is exact and follows the order of the pieces. The same path drawn from its
    // other end counts as different, since starts are compared with starts.
    if (a->shapeKind() != b->shapeKind() || a->zlo != b->zlo || a->zhi != b->zhi || a->xpt != b->xpt ||
        a->ypt != b->ypt || a->xsize != b->xsize || a->ysize != b->ysize || a->diameter != b->diameter)
      return false;
  }
  // Both chains must run out together; if one has pieces left, the other is only its beginning.
  return !a && !b;
}

// A wire made later at a freed shield wire's address is no shield of the
// old wire's net.
void forget_shield_of(const wire_typ* wire) { the_wiring_state().shields.erase(wire); }

bool present_before_read(const void* object);

// Only what the design held before the read counts: a file may repeat its
// own wiring, and reading it back keeps every copy.
bool repeats_net_wiring(const net_typ* net, const shape_typ* chain) {
  // Netless copper is never a repeat, as there is no net whose wiring could be searched.
  if (!net) return false;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && present_before_read(w) && same_chain(w->shape, chain)) return true;
  // Terminals are searched whatever the chain's kind, because a path too may have been stored as
  // one: a port, a supply wire or the path2twire setting does that.
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if ((t->flags2 & term_flags2::kWireTerm) && present_before_read(t) && same_chain(t->shape, chain)) return true;
  return false;
}

// Asked both when objects are noted and when wires are compared, so with the control on neither
// step is done.
bool skip_redundant_check() { return get_ctrl_value("skip_redundant_check") > 0; }

void count_redundant() { ++the_wiring_state().body.redundant; }

// The read wire as database records.
// How an IO port read with a wire stands on its edge.
enum class read_port_kind { kNone, kNormal, kEdge, kTrunk };

struct read_wire_data {
  // Not freed by the destructor. Each way out must either give the chain to a record or delete it,
  // or the shapes are lost.
  shape_typ* shapes = nullptr;
  uint32_t word = 0;
  int turret = 0;
  bool has_data_index = false;
  int32_t data_index = 0;
  bool supply = false;
  // Has an effect only when the wire is a port, whose terminal then gets the locked flag.
  bool locked = false;
  net_typ* shield = nullptr;
  read_port_kind port = read_port_kind::kNone;
  std::string port_id;
  // Owned until the port's terminal takes them.
  antenna_list* port_antenna = nullptr;
  // Only a port's terminal is given these; for other wires they are read and then freed with this
  // record.
  user_property_typ* properties = nullptr;
  // The area's windows were cut out: its copper is rectangles already.
  bool windows_cut = false;

  read_wire_data() = default;
  // A copy would own the same antenna list and properties, and both destructors would free them.
  read_wire_data(const read_wire_data&) = delete;
  read_wire_data& operator=(const read_wire_data&) = delete;
  ~read_wire_data() {
    if (port_antenna) delete_antenna_list(port_antenna);
    free_user_properties(properties);
  }
};

// A port of that id on the net already.
bool net_has_port(const net_typ* net, const std::string& id) {
  // A null net has no ports: the walk starts at null and the answer is false.
  for (const term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm)
    if ((t->flags2 & term_flags2::kPort) && compare_term_name(t, id.c_str())) return true;
  return false;
}

// The body of (io_port <kind> [<id>] {(<option> ...)}) after its keyword,
// up to its ")": the options are the port's antenna data.
int read_io_port_element(read_wire_data& d) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("io_port");
  if (word_prefix(token, "normal", 5)) d.port = read_port_kind::kNormal;
  else if (word_prefix(token, "edge_port", 4)) d.port = read_port_kind::kEdge;
  else if (word_prefix(token, "trunk", 5)) d.port = read_port_kind::kTrunk;
  else {
    emit_message("unknownOption", "io_port", token);
    return 1;
  }
  // What follows the kind may be an id, the closing parenthesis or the opening one of an option,
  // so it is read as text first and sorted out below.
  std::string id;
  if (read_token_text(&code, id, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("io_port");
  if (is_close(id.c_str())) return 0;
  if (!is_open(id.c_str())) {
    d.port_id = id;
    if (read_token(&code, token) != 0) return report_unexpected_eof("io_port");
  } else {
    // There was no id. The parenthesis is copied into token so that the loop starts in the same
    // state as after an id: token holds the first token not yet handled.
    std::snprintf(token, sizeof token, "%s", id.c_str());
  }
  for (;;) {
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "io_port");
    if (read_token(&code, token) != 0) return report_unexpected_eof("io_port");
    // Zero means the entry was taken. A negative result is an option that is not known and gets
    // its message here; a positive one fails the element without a further message.
    const int result = read_antenna_entry(&d.port_antenna, token, true);
    if (result < 0) emit_message("unknownOption", "in io_port", token);
    if (result != 0) return 1;
    if (read_token(&code, token) != 0) return report_unexpected_eof("io_port");
  }
}

// The port a wire read with (io_port ...) stands for: its mark, its id as
// the terminal's name, its lock, its antenna data and user properties.
void make_port_of_terminal(read_wire_data& d, term_typ* t, net_typ* net) {
  t->flags2 |= term_flags2::kPort;
  if (d.port == read_port_kind::kEdge) t->flags2 |= term_flags2::kEdgePort;
  // A trunk port marks the whole net as a power net, not only the terminal.
  if (d.port == read_port_kind::kTrunk) net->flags |= net_flags::kPowerNet;
  // Interned because the terminal keeps a pointer, while port_id goes with the read record.
  if (!d.port_id.empty()) t->pname = memInternName(d.port_id.c_str());
  if (d.locked) t->flags2 |= term_flags2::kPortLocked;
  if (d.port_antenna) term_antenna_merge(t, d.port_antenna);
  for (const user_property_typ* p = d.properties; p; p = p->next) apply_user_property(t, PROP_IO_PORT, p);
}

// Takes over d.shapes: they end up either on the net's fill pin or on a new terminal. It may also
// change d.word, and it replaces a null net with a new special one.
void make_wire_terminal(read_wire_data& d, net_typ* net) {
  shape_typ* first = d.shapes;
  // The terminal stands at the centre of the first shape's box; later shapes do not move it. The
  // sum is made in 64 bits because it can leave the 32-bit range: 2000000000 and 2100000000 add up
  // to 4100000000, and the half, 2050000000, fits again.
  const int32_t x = static_cast<int32_t>((static_cast<int64_t>(first->xlo) + first->xhi) >> 1);
  const int32_t y = static_cast<int32_t>((static_cast<int64_t>(first->ylo) + first->yhi) >> 1);
  if (!net) {
    // A terminal's net is written to further down, so netless areas get a net of their own.
    // Netless paths are treated otherwise: add_wire_shapes puts them on a list.
    net = create_sp_net();
  }
  // A chip net keeps all its notch fills on one fill pin: a later filler
  // wire of the net adds its copper to that pin.
  const bool fill = is_ic_mode() && (d.word & wiring_attr::kFiller);
  // A fill is never fixed copper: the router takes the fill pin away
  // before it routes, and a later removal fills again.
  if (fill) d.word &= ~wiring_attr::kTypeBits;
  // Only the copper is added. The attributes, data index and other data of this later filler are
  // not stored; the pin keeps those of the filler that created it.
  if (fill && net->fill_pin) {
    attach_shapes_to_term(net->fill_pin, d.shapes, net, OBJ_TERM);
    return;
  }
  term_typ* t = new_terminal(METAL, x, y, first->zlo, first->zhi, 0.0);
  attach_shapes_to_term(t, d.shapes, net, OBJ_TERM);
  // The fill pin is no wiring area: only "include fill_pins" writes it,
  // as filler wires.
  if (fill) {
    net->fill_pin = t;
    ++fill_pin_count;
    // It only closes notches of copper already joined: no connection ends
    // on it.
    t->flags2 |= breakup_term::kTreeExcluded;
  } else {
    t->flags2 |= term_flags2::kWireTerm;
  }
  // ttype carries other bits besides the type bits, so only the latter are replaced.
  t->ttype = static_cast<uint16_t>((t->ttype & ~wiring_attr::kTypeBits) | (d.word & wiring_attr::kTypeBits));
  // Any type bit sets the flag on the terminal itself. Its shapes are treated apart, further down,
  // where protect alone does not fix them.
  if (d.word & wiring_attr::kTypeBits) t->setFixedFlag(true);
  if (d.word & wiring_attr::kDiode) t->flags2 |= term_flags2::kDiode;
  if (d.word & wiring_attr::kTie) t->flags2 |= term_flags2::kWelltie;
  if (d.word & wiring_attr::kTest) t->flags2 |= term_flags2::kTestpoint;
  via_marks m;
  // Bits that have a place in ttype or flags2 are masked out, and the marks hold only the rest.
  // terminal_wiring_word joins the parts again, so a bit moved from one place to another has to be
  // changed there and in read_via too.
  m.attributes = d.word & ~(wiring_attr::kTypeBits | wiring_attr::kDiode | wiring_attr::kTie | wiring_attr::kTest);
  m.via_number = d.turret;
  // A trunk port counts as supply even when the wire has no (supply) element.
  m.supply = d.supply || d.port == read_port_kind::kTrunk;
  if (d.port != read_port_kind::kNone) make_port_of_terminal(d, t, net);
  // Marks are stored only when one differs from its default, so plain copper adds no entry.
  if (m.attributes || m.via_number || m.supply) set_terminal_wiring_marks(t, m);
  if (d.supply) net->flags |= net_flags::kPowerNet;
  // Copper off the signal layers is fixed whatever its type says. Only the first shape's layer is
  // looked at, and the result holds for all shapes of the terminal.
  const bool fixed_shapes = (d.word & wiring_attr::kFix) || !on_signal_layer(first);
  for (shape_typ* s = t->shape; s; s = s->next)
    if (fixed_shapes) s->setFixed(true);
  if (d.has_data_index) set_data_index(d.data_index, t);
}

void report_failed_decomposition(const shape_typ* shapes) {
  out_printf("# <<ERROR:>> polygon decomposition is failed\n");
  out_printf("## Failed polygon:\n");
  for (const shape_typ* s = shapes; s; s = s->next)
    out_printf("%f, %f    %f, %f\n", to_user_units(s->xlo), to_user_units(s->ylo), to_user_units(s->xhi),
               to_user_units(s->yhi));
}

// Turns one read wire into records; the shapes belong to them or are freed.
void add_wire_shapes(read_wire_data& d, int options) {
  // A wire element without a shape makes nothing and is not an error.
  if (!d.shapes) return;
  // A polygon that cannot be decomposed costs only this wire: it is printed and freed, and since
  // no result goes back to read_wire, the reading continues.
  if (!d.windows_cut && !split_polygon_areas(&d.shapes)) {
    report_failed_decomposition(d.shapes);
    delete_shape_chain(d.shapes, false);
    d.shapes = nullptr;
    return;
  }
  // Any of the low 20 bits makes a wire typed, whereas read_via looks at kTypeBits alone.
  const bool typed = (d.word & 0xFFFFFu) != 0;
  if (((options & wiring_read_options::kOnlyTyped) && !typed) || ((options & wiring_read_options::kOnlyUntyped) && typed)) {
    delete_shape_chain(d.shapes, false);
    return;
  }
  net_typ* net = the_wiring_state().body.net;
  const int path2twire = startup.path2twire;
  // Areas, supply copper and ports become terminals. A port has to be one even when drawn as a
  // path, because the port's name, lock and antenna data are kept on a terminal.
  bool terminal = !is_path_like(d.shapes) || d.supply || d.port != read_port_kind::kNone;
  // The setting widens the choice for paths: 2 turns fix and route paths into terminals, 1 does so
  // for protect as well. A protect path thus stays a wire under 2 and becomes a terminal under 1.
  if (!terminal && path2twire == 2 && (d.word & (wiring_attr::kFix | wiring_attr::kRoute))) terminal = true;
  if (!terminal && path2twire == 1 && (d.word & (wiring_attr::kFix | wiring_attr::kRoute | wiring_attr::kProtect)))
    terminal = true;
  // Wires in the design's own text are not compared, as nothing noted before the read stands
  // against them.
  const bool check_repeats = !the_wiring_state().reading_design && !skip_redundant_check();
  if (terminal) {
    // A repeated terminal is counted without a message; only a repeated path, below, is reported
    // by net.
    if (check_repeats && repeats_net_wiring(net, d.shapes)) {
      count_redundant();
      delete_shape_chain(d.shapes, false);
      return;
    }
    make_wire_terminal(d, net);
    return;
  }
  shape_typ* first = d.shapes;
  if (!on_signal_layer(first)) {
    const char* layer = "";
    // For such a shape zhi leads to the layer's record. If none is found, the message goes out
    // with an empty layer name.
    if (first->zlo == 0)
      if (const layer_reference* r = find_layer_reference(first->zhi)) layer = r->name;
    emit_message("wirePathNonSignal", layer);
    delete_shape_chain(d.shapes, false);
    return;
  }
  if (check_repeats && repeats_net_wiring(net, d.shapes)) {
    // The limit is tested against the common count, so terminals dropped in silence also use up
    // part of the ten.
    if (the_wiring_state().body.redundant < 10) emit_message("redundantShapeWire", net_name(net));
    count_redundant();
    delete_shape_chain(d.shapes, false);
    return;
  }
  // A special net that receives a path wire loses its fixed mark; areas have left by the return
  // above and do not change it.
  if (net && is_sp_net_name(net->name)) net->flags &= ~net_flags::kFixed;
  wire_typ* w = add_wire(nullptr, nullptr, first->diameter, first->zlo, net, d.shapes, nullptr, false);
  // No record took the chain, so it is still owned here and has to be freed.
  if (!w) {
    delete_shape_chain(d.shapes, false);
    return;
  }
  // A wire without a net is in no net's list and would be unreachable. It goes to the front of the
  // netless list, which therefore runs from the last wire read to the first.
  if (!net) {
    w->list_link = first_netless_wire();
    set_first_netless_wire(w);
  }
  if (d.shield) {
    w->setShieldKind(ShieldLoop);
    add_wire_release_hook(forget_shield_of);
    the_wiring_state().shields[w] = d.shield;
  }
  // kind packs several flags into one word: the turret field is cleared first and then filled with
  // seven bits, leaving the others as they were.
  w->kind = (w->kind & ~wire_flags::kTurretMask) |
            ((static_cast<uint32_t>(d.turret) & 127u) << wire_flags::kTurretShift);
  if (d.has_data_index) set_data_index(d.data_index, w);
  // The field is 16 bits wide, so bits of the word above that are cut off; bits already set by
  // add_wire stay.
  w->attributes = static_cast<uint16_t>(w->attributes | (d.word & 0xFFFFu));
  // Any type bit protects the wire, but only fix goes on to fix its shapes.
  if (d.word & wiring_attr::kTypeBits) w->setProtectedMark(true);
  if (d.word & wiring_attr::kFix)
    for (shape_typ* s = w->shape; s; s = s->next) s->setFixed(true);
  ++the_wiring_state().body.wires;
}

bool present_before_read(const void* object) { return the_wiring_state().present_before_read.count(object) != 0; }

// A wire or via belongs to the net it names, or to none: taking the net
// of the element read before it would tie netless copper into a net it
// never touched.  Only a read told to ignore the file's nets keeps the
// current one for every element.
void begin_element_net(net_typ* net_override, int options) {
  if (net_override) the_wiring_state().body.net = net_override;
  else if (!(options & wiring_read_options::kIgnoreNets)) the_wiring_state().body.net = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

bool split_polygon_areas(shape_typ** shapes) {
  // The chain is taken apart one descriptor at a time, each polygon is replaced by its pieces, and
  // the results are joined in the old order. On failure *shapes still holds the whole chain, so
  // the caller can print it and must free it.
  shape_typ* result = nullptr;
  shape_typ** tail = &result;
  bool failed = false;
  for (shape_typ* s = *shapes; s;) {
    shape_typ* last = area_descriptor_last(s);
    shape_typ* rest = last->next;
    // Cut off from the rest so that decompose and the walk to the tail see this descriptor only;
    // rest was saved beforehand.
    last->next = nullptr;
    shape_typ* head = s;
    // After one failure the remaining polygons are passed along as they are, since the caller
    // drops the chain anyway. A polygon of a single shape is not decomposed either.
    if (!failed && s->shapeKind() == POLYGON && s != last) {
      // The pieces keep the record, as a plane's do.
      auto* polygon = new polygon_typ(nullptr, s, true, false);
      if (polygon->decompose() == 0) {
        head = polygon->_head;
      } else {
        // No piece holds it: the border goes with the wire.
        polygon->_firstBorder = polygon->_lastBorder = nullptr;
        delete polygon;
        failed = true;
      }
    }
    *tail = head;
    while (*tail) tail = &(*tail)->next;
    s = rest;
  }
  *shapes = result;
  return !failed;
}


void set_reading_design(bool on) { the_wiring_state().reading_design = on; }
bool reading_design() { return the_wiring_state().reading_design; }
void set_reading_session_base(bool on) { the_wiring_state().base_of_session = on; }
bool reading_session_base() { return the_wiring_state().base_of_session; }

// Rebuilds the type and attribute word of a wire terminal or via from the three places it was
// split into: the type bits in ttype, three attributes in flags2, and the others in the marks.
uint32_t terminal_wiring_word(const term_typ* term) {
  uint32_t word = term->ttype & wiring_attr::kTypeBits;
  word |= terminal_wiring_marks(term).attributes;
  if (term->flags2 & term_flags2::kDiode) word |= wiring_attr::kDiode;
  if (term->flags2 & term_flags2::kWelltie) word |= wiring_attr::kTie;
  if (term->flags2 & term_flags2::kTestpoint) word |= wiring_attr::kTest;
  return word;
}

// Null for a wire that was not read as a shield or whose entry has been dropped.
net_typ* shielded_net_of(const wire_typ* wire) {
  auto it = the_wiring_state().shields.find(wire);
  return it == the_wiring_state().shields.end() ? nullptr : it->second;
}

void forget_shielded_net(const wire_typ* wire) { forget_shield_of(wire); }

void reset_wiring_reader() {
  // The two mode switches keep their values here, as does duplicate_port_reports, whose limit is
  // meant for the whole run.
  wiring_state& s = the_wiring_state();
  // The list head holds the last design's netless wiring or the last route
  // pass's work list, whose wires went with that design: the new design's
  // netless list starts afresh.
  set_first_netless_wire(nullptr);
  s.body = body_state{};
  s.pad_reports = 0;
  s.array_reports = 0;
  clear_terminal_wiring_marks();
  // The keys are addresses from the old design, which objects of the new one may receive.
  s.shields.clear();
  design_test_points().clear();
  s.present_before_read.clear();
  s.window_warned = false;
}

// Reads the wire to its closing parenthesis before any record is made. The result is 1 for text
// that cannot be read; copper that is dropped as a repeat or refused by add_wire_shapes still
// gives 0.
int read_wire(net_typ* net_override, int options, bool io_ports_only) {
  char token[kTokenBuffer];
  int code;
  read_wire_data d;
  // Points at the link where the next shape goes, so several shapes in one wire stay in file
  // order.
  shape_typ** tail = &d.shapes;
  bool io_port = false;
  read_windows windows;
  begin_element_net(net_override, options);
  // Frees the gathered shapes, which the destructor of d leaves alone, so an error return has to
  // pass through here.
  auto fail = [&d]() {
    delete_shape_chain(d.shapes, false);
    return 1;
  };
  for (;;) {
    // The single bar evaluates both sides: the shapes are freed and the message is given, and the
    // result is nonzero. With a double bar the report would be skipped, since fail() is already 1.
    if (read_token(&code, token) != 0) return fail() | report_unexpected_eof("wire");
    if (is_close(token)) break;
    if (!is_open(token)) return fail() | report_expected_parens(token, "wire");
    if (read_token(&code, token) != 0) return fail() | report_unexpected_eof("wire");
    const char* k = token;
    int result = 0;
    if (is_shape_keyword(k)) {
      // The shape reader expects to see the keyword itself, so the token is handed back.
      unread_token();
      shape_typ* chain = nullptr;
      if (read_shape_descriptor(&chain, true) != 0) return fail();
      // An area without a type counts as route. A type that follows the shape replaces this in
      // read_type_element.
      if (chain && !is_path_like(chain)) d.word |= wiring_attr::kRoute;
      *tail = chain;
      while (*tail) tail = &(*tail)->next;
    } else if (word_is(k, "net")) {
      net_typ* named = nullptr;
      // The caller's net stands, so the name in the file is read past without looking it up or
      // creating it.
      if (net_override) {
        std::string ignored;
        if (read_token_text(&code, ignored, TOKEN_STRIP_QUOTES) != 0) return fail() | report_unexpected_eof("net");
        result = read_list_close("net");
      } else {
        result = read_net_element(options, &named);
      }
    } else if (word_is(k, "turret")) {
      int v;
      result = read_int_or_report(&v, "turret");
      // Limited to the seven bits that the wire's kind word has room for: 130 becomes 2.
      if (result == 0) d.turret = v & 127, result = read_list_close("turret");
    } else if (word_is(k, "data_index")) {
      int v;
      result = read_int_or_report(&v, "data_index");
      if (result == 0) d.data_index = v, d.has_data_index = true, result = read_list_close("data_index");
    } else if (word_is(k, "connect")) {
      result = skip_sexpr();
    } else if (word_is(k, "type")) {
      // Only shapes already read are known at this point, so the area default is cleared for a
      // type that comes after its shape.
      const bool area = d.shapes && !is_path_like(d.shapes);
      result = read_type_element(&d.word, area);
    } else if (word_is(k, "place_type")) {
      if (read_token(&code, token) != 0) return fail() | report_unexpected_eof("place_type");
      if (word_prefix(token, "lock", 4)) d.locked = true;
      else if (!word_prefix(token, "unlock", 4)) {
        emit_message("unknownOption", "place_type", token);
        return fail();
      }
      result = read_list_close("place_type");
    } else if (word_is(k, "property")) {
      result = read_user_properties(&d.properties, "wire");
    } else if (word_is(k, "supply")) {
      d.supply = true;
      result = read_list_close("supply");
    } else if (word_is(k, "io_port")) {
      io_port = true;
      result = read_io_port_element(d);
    } else if (word_is(k, "attr")) {
      result = read_attr_element(&d.word, nullptr);
    } else if (word_is(k, "shield")) {
      std::string name;
      if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return fail() | report_unexpected_eof("shield");
      net_typ* keep = the_wiring_state().body.net;
      // The guarded net is created when the design lacks it, like other nets named in the wiring.
      // The wire itself stays on the body's net.
      d.shield = wiring_net(name.c_str(), true);
      the_wiring_state().body.net = keep;
      result = read_list_close("shield");
    } else if (word_is(k, "window")) {
      shape_typ* window = nullptr;
      result = read_window(&window);
      if (result == 0) windows.push_back(window);
    } else {
      return fail() | report_unrecognized_token(k, "wire");
    }
    if (result != 0) return fail();
  }
  // Tested after the loop because the net and the port may come in either order. A port without an
  // id is never a duplicate.
  const bool duplicate = io_port && !d.port_id.empty() && net_has_port(the_wiring_state().body.net, d.port_id);
  if (duplicate && the_wiring_state().duplicate_port_reports < 30) {
    ++the_wiring_state().duplicate_port_reports;
    emit_message("duplicatePortId", d.port_id.c_str(), net_name(the_wiring_state().body.net));
  }
  // Whether a wire has a port is known only once it has been read through, so unwanted wires are
  // dropped here and not skipped earlier. They add to the redundant count, though they repeat
  // nothing.
  if ((io_ports_only && !io_port) || duplicate) {
    count_redundant();
    delete_shape_chain(d.shapes, false);
    return 0;
  }
  if (!windows.empty()) {
    // An area leaves its windows open: its copper becomes the rectangles
    // around them, which a wires file written again carries as they are.
    if (d.shapes && !is_path_like(d.shapes)) {
      d.shapes = cut_windows_from_area(d.shapes, windows, true);
      d.windows_cut = true;
    } else if (!the_wiring_state().window_warned) {
      // Stand-in until windows are cut out of wire paths: the window is
      // read and left out.
      emit_message("entryNotRead", "Wiring element", "window");
      the_wiring_state().window_warned = true;
    }
  }
  add_wire_shapes(d, options);
  return 0;
}

// (va_config rows columns [horizontal|vertical] (cut_size x y)
// (cut_overhang layer x y layer x y)): the via's padstack becomes the array
// of these dimensions.
int read_va_config(padstack_typ** pad, const std::string& name) {
  // stagger is 0 when the file gives no direction, 1 for vertical and 2 for horizontal; if both
  // words appear, the last one counts.
  int rows = 0, columns = 0, stagger = 0;
  int32_t cut_w = 0, cut_h = 0;
  // The value -1 tells find_or_make_via_array that the file gave no overhang, which 0 could not,
  // being a possible size.
  int32_t overhang[4] = {-1, -1, -1, -1};
  if (read_int_or_report(&rows, "va_config") != 0 || read_int_or_report(&columns, "va_config") != 0) return 1;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("va_config");
    if (is_close(token)) break;
    if (word_prefix(token, "horizontal", 5)) {
      stagger = 2;
      continue;
    }
    if (word_prefix(token, "vertical", 4)) {
      stagger = 1;
      continue;
    }
    if (!is_open(token)) return report_expected_parens(token, "va_config");
    if (read_token(&code, token) != 0) return report_unexpected_eof("va_config");
    if (word_is(token, "cut_size")) {
      if (read_coord(&cut_w) != 0 || read_coord(&cut_h) != 0) return 1;
      if (read_list_close("cut_size") != 0) return 1;
    } else if (word_is(token, "cut_overhang")) {
      std::string names[2];
      int32_t v[2][2];
      for (int i = 0; i < 2; ++i)
        if (read_token_text(&code, names[i], TOKEN_STRIP_QUOTES) != 0 || read_coord(&v[i][0]) != 0 ||
            read_coord(&v[i][1]) != 0)
          return 1;
      const layer_typ* l1 = find_design_layer(names[0].c_str());
      const layer_typ* l2 = find_design_layer(names[1].c_str());
      const int z1 = l1 ? l1->index : 0, z2 = l2 ? l2->index : 0;
      // An unknown layer has been given index 0 and fails here together with layers off the signal
      // range. The two layers must also differ, or there would be no lower one to put first.
      if (z1 <= 0 || z2 <= 0 || z1 > design_layer_count || z2 > design_layer_count || z1 == z2) {
        emit_message("invalidCutOverhang", name.c_str(), names[0].c_str(), names[1].c_str());
        return 1;
      }
      // The overhang array has the lower layer first, whatever order the file uses. With layers 3
      // and 1 written as 5 6 and 7 8, low is 1 and the array becomes 7, 8, 5, 6.
      const int low = z1 < z2 ? 0 : 1;
      overhang[0] = v[low][0], overhang[1] = v[low][1], overhang[2] = v[1 - low][0], overhang[3] = v[1 - low][1];
      if (read_list_close("cut_overhang") != 0) return 1;
    } else {
      return report_unrecognized_token(token, "va_config");
    }
  }
  padstack_typ* tmpl = via_array_template_of(*pad);
  term_typ* made = tmpl ? find_or_make_via_array(tmpl, rows, columns, stagger, true, cut_w, cut_h, overhang) : nullptr;
  if (!made) {
    // Without a template the named via is no array via; with one, it was the dimensions that gave
    // no array.
    emit_message(tmpl ? "invalidViaArray" : "viaNotFound", name.c_str());
    return 1;
  }
  *pad = made->p_pads;
  return 0;
}

// Makes one via for each point of the element, all with the same padstack, type and marks. With an
// image the vias become its conductors and belong to no net; otherwise they join the body's net
// and are checked for repeats.
int read_via(net_typ* net_override, image_typ* image, int options) {
  char token[kTokenBuffer];
  std::string name;
  int code;
  begin_element_net(net_override, options);
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("via");
  // An image may name a padstack that the library defines after it, as its
  // pins do.
  padstack_typ* pad = image ? get_padstack(name.c_str()) : find_padstack(name.c_str());
  if (!pad) {
    if (the_wiring_state().pad_reports < 10) {
      ++the_wiring_state().pad_reports;
      emit_message(is_ic_mode() ? "vimgNotDefine" : "padNotDefine", name.c_str());
    }
    ++the_wiring_state().body.errors;
    return 1;
  }
  // Points are collected first because the net, type or rotation may follow them and holds for all
  // of them.
  std::vector<std::pair<int32_t, int32_t>> points;
  uint32_t word = 0;
  std::string virtual_pin;
  via_marks marks;
  double rotation = 0.0;
  bool configured = false;
  bool has_data_index = false;
  int32_t data_index = 0;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("via");
    if (is_close(token)) break;
    if (!is_open(token)) {
      // The token is the x coordinate; it goes back so that read_point_checked can read the pair.
      unread_token();
      int32_t x, y;
      if (read_point_checked(&x, &y, "via") != 0) return 1;
      points.emplace_back(x, y);
      continue;
    }
    if (read_token(&code, token) != 0) return report_unexpected_eof("via");
    const char* k = token;
    int result = 0;
    if (word_is(k, "va_config")) {
      // Only a message: outside chip mode the configuration is still read and used.
      if (!is_ic_mode()) emit_message("vaInNonIC", name.c_str());
      result = read_va_config(&pad, name);
      configured = result == 0;
    } else if (word_is(k, "net")) {
      if (net_override) result = skip_sexpr();
      else result = read_net_element(options, nullptr);
    } else if (word_prefix(k, "via_number", 3)) {
      int v;
      result = read_int_or_report(&v, "via_number");
      if (result == 0) marks.via_number = v & 127, result = read_list_close("via_number");
    } else if (word_is(k, "data_index")) {
      int v;
      result = read_int_or_report(&v, "data_index");
      if (result == 0) data_index = v, has_data_index = true, result = read_list_close("data_index");
    } else if (word_is(k, "type")) {
      result = read_type_element(&word, false);
    } else if (word_is(k, "attr")) {
      result = read_attr_element(&word, &virtual_pin);
    } else if (word_is(k, "contact")) {
      // The word inside is read past and not kept.
      result = read_token(&code, token) != 0 ? report_unexpected_eof("contact") : read_list_close("contact");
    } else if (word_is(k, "supply")) {
      marks.supply = true;
      result = read_list_close("supply");
    } else if (word_is(k, "rotate")) {
      result = read_real_or_report(&rotation, "rotate");
      if (result == 0) result = read_list_close("rotate");
    } else if (word_is(k, "mirror")) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("mirror");
      // The codes combine: x is 2, y is 1, and xy is 3, the sum of both. off writes 0, which also
      // clears an earlier mirror of the same via.
      if (word_is(token, "x")) marks.mirror = 2;
      else if (word_is(token, "y")) marks.mirror = 1;
      else if (word_is(token, "xy")) marks.mirror = 3;
      else if (word_is(token, "off")) marks.mirror = 0;
      else return 1;
      result = read_list_close("mirror");
    } else {
      return report_unrecognized_token(k, "via");
    }
    if (result != 0) return 1;
  }
  if (!configured && pad->va_template && !image) {
    // An array via without its dimensions is taken as the smallest array.
    if (the_wiring_state().array_reports < 5) {
      ++the_wiring_state().array_reports;
      emit_message("vaInWiresFile", name.c_str());
    }
    // If no such array can be had, the via keeps the padstack it named.
    if (padstack_typ* one = get_array_of_template(pad->name, 1, 1, 0.0)) pad = one;
  }
  const bool typed = (word & wiring_attr::kTypeBits) != 0;
  if (((options & wiring_read_options::kOnlyTyped) && !typed) || ((options & wiring_read_options::kOnlyUntyped) && typed))
    return 0;
  body_state& b = the_wiring_state().body;
  net_typ* net = b.net;
  marks.attributes = word & ~(wiring_attr::kTypeBits | wiring_attr::kDiode | wiring_attr::kTie | wiring_attr::kTest);
  for (auto [x, y] : points) {
    if (!image) {
      bool repeat = false;
      if (the_wiring_state().reading_design) {
        // The net is represented by its address, so netless vias share the key part 0 and are
        // checked against one another too. The name comes last because it alone could contain a
        // colon.
        const std::string key = std::to_string(reinterpret_cast<uintptr_t>(net)) + ":" + std::to_string(x) + ":" +
                                std::to_string(y) + ":" + pad->name;
        repeat = !b.via_keys.insert(key).second;
      } else if (net) {
        // Padstack and position must be equal, and the via must have been noted before the read,
        // so copies within the file being read are all kept. Netless vias are not checked here.
        for (term_typ* t = net->first_term; t && !repeat; t = t->pterm)
          repeat = t->isVia() && t->p_pads == pad && t->x == x && t->y == y && present_before_read(t);
        if (repeat && b.redundant < 10) emit_message("redundantShapeVia", net_name(net));
      }
      if (repeat) {
        count_redundant();
        continue;
      }
    }
    term_typ* v = make_terminal(VIA);
    v->init(x, y, 0, 0, rotation);
    // An image via gets only its padstack for now and no shapes of its own.
    if (!image) v->buildShapes(x, y, rotation, pad, false, marks.mirror, nullptr, false);
    else v->p_pads = pad;
    if (word & wiring_attr::kFix)
      for (shape_typ* s = v->shape; s; s = s->next) s->setFixed(true);
    v->ttype = static_cast<uint16_t>((v->ttype & ~wiring_attr::kTypeBits) | (word & wiring_attr::kTypeBits));
    if (typed) v->setFixedFlag(true);
    if (word & wiring_attr::kDiode) v->flags2 |= term_flags2::kDiode;
    if (word & wiring_attr::kTie) v->flags2 |= term_flags2::kWelltie;
    if (word & wiring_attr::kTest) v->flags2 |= term_flags2::kTestpoint;
    if (marks.attributes || marks.mirror || marks.via_number || marks.supply) set_terminal_wiring_marks(v, marks);
    if (has_data_index) set_data_index(data_index, v);
    if (image) {
      // A via of an image is one of its conductors, of the route type; the
      // components of the image give it its shapes.
      v->ttype = static_cast<uint16_t>(v->ttype | term_type::kConductor | term_type::kRoute);
      // Added at the front, so the image's list runs from the last via read to the first.
      v->next_in_list = image->conductors;
      image->conductors = v;
      continue;
    }
    if (!virtual_pin.empty()) {
      // The via is the virtual pin of that name: from-tos may end at it.
      v->pname = memInternName(virtual_pin.c_str());
      v->kind_word |= term_kind::kVirtualMember;
      design_has_virtual_pins = true;
    }
    if (net) {
      net->addTerm(v);
      for (shape_typ* s = v->shape; s; s = s->next) s->setOwner(v, OBJ_TERM);
    } else {
      // Each point of a netless via gets a special net of its own, so separate vias are not tied
      // together.
      attach_shapes_to_term(v, nullptr, create_sp_net(), OBJ_TERM);
    }
    ++b.vias;
  }
  return 0;
}

// The layer of a free wire end of the net at the point, or 1.
static int free_wire_end_layer(const net_typ* net, int32_t x, int32_t y) {
  // Ends that already have a terminal are passed over. The first match in the net's list wins, and
  // for each wire the start is tried before the end.
  for (const wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net) {
    const shape_typ* first = w->shape;
    if (first && !w->termFrom() && first->xpt == x && first->ypt == y) return first->zlo;
    const shape_typ* last = first ? w->lastShape() : nullptr;
    if (last && !w->termTo() && last->xsize == x && last->ysize == y) return last->zlo;
  }
  return 1;
}

int read_wiring_virtual_pin() {
  char token[kTokenBuffer];
  int code;
  std::string name;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("virtual_pin");
  bool positioned = false;
  // A pin without a radius gets half of pseudo_inch, and this value is also set on a pin that
  // already existed.
  int32_t x = 0, y = 0, radius = pseudo_inch / 2;
  net_typ* net = nullptr;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("virtual_pin");
    if (is_close(token)) break;
    // The point may stand bare or inside (position ...), where a radius may follow it; if both are
    // given, the later one counts.
    if (!is_open(token)) {
      unread_token();
      if (read_point_checked(&x, &y, "virtual_pin") != 0) return 1;
      positioned = true;
      continue;
    }
    if (read_token(&code, token) != 0) return report_unexpected_eof("virtual_pin");
    if (word_is(token, "position")) {
      if (read_point_checked(&x, &y, "position") != 0) return 1;
      positioned = true;
      if (read_token(&code, token) != 0) return report_unexpected_eof("position");
      if (is_open(token)) {
        if (read_token(&code, token) != 0 || !word_is(token, "radius")) return report_expected_parens(token, "position");
        if (read_coord_checked(&radius, "radius") != 0 || read_list_close("radius") != 0) return 1;
        // The radius list has closed itself, so the next token has to be the one that closes the
        // position.
        if (read_token(&code, token) != 0) return report_unexpected_eof("position");
      }
      if (!is_close(token)) return report_expected_parens(token, "position");
    } else if (word_is(token, "net")) {
      std::string net_text;
      if (read_token_text(&code, net_text, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("net");
      // Named through the net cache; a net the design lacks is not made.
      net = wiring_net(net_text.c_str(), false);
      if (read_list_close("net") != 0) return 1;
    } else {
      return report_unrecognized_token(token, "virtual_pin");
    }
  }
  // A net named here stays the reader's current one for later elements. Without a name, the
  // current net decides which wire ends are searched.
  if (net) set_current_net(net);
  const net_typ* known = reader_current_net();
  const int layer = known && positioned ? free_wire_end_layer(known, x, y) : 1;
  term_typ* pin = find_or_make_virtual_pin(name.c_str(), positioned, x, y, radius, nullptr, layer);
  if (!pin) return 1;
  pin->setRadius(radius);
  design_has_virtual_pins = true;
  return 0;
}

int read_test_points(int options) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("test_points");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "test_points");
    if (read_token(&code, token) != 0) return report_unexpected_eof("test_points");
    if (!word_is(token, "point")) return report_unrecognized_token(token, "test_points");
    test_point_record p;
    if (read_point_checked(&p.x, &p.y, "point") != 0) return 1;
    if (read_token(&code, token) != 0) return report_unexpected_eof("point");
    if (word_is(token, "back")) p.back = true;
    else if (!word_is(token, "front")) return report_unrecognized_token(token, "point");
    // A point without a net of its own takes the one left by the elements before it. A net named
    // inside the point changes this record only, not the body's net.
    p.net = the_wiring_state().body.net;
    for (;;) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("point");
      if (is_close(token)) break;
      if (!is_open(token)) return report_expected_parens(token, "point");
      if (read_token(&code, token) != 0) return report_unexpected_eof("point");
      if (word_is(token, "net")) {
        std::string name;
        if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("net");
        if (!(options & wiring_read_options::kIgnoreNets)) p.net = wiring_net(name.c_str(), true);
        if (read_list_close("net") != 0) return 1;
      } else if (word_is(token, "type")) {
        uint32_t word = 0;
        if (read_type_element(&word, false) != 0) return 1;
        // Set for any type word, so that (type normal), which leaves the word at 0, still differs
        // from a point without a type.
        p.type = term_testpoint_type::kTyped;
        if (word & wiring_attr::kRoute) p.type |= term_testpoint_type::kRoute;
        if (word & wiring_attr::kProtect) p.type |= term_testpoint_type::kProtect;
      } else {
        return report_unrecognized_token(token, "point");
      }
    }
    design_test_points().push_back(p);
  }
}

int read_supply_pin(int options) {
  char token[kTokenBuffer];
  int code;
  net_typ* net = nullptr;
  // The pins are looked up once the net is known: it may come after them.
  std::vector<std::string> pins;
  for (;;) {
    std::string text;
    if (read_token_text(&code, text, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("supply_pin");
    if (is_close(text.c_str())) break;
    if (is_open(text.c_str())) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("supply_pin");
      if (!word_is(token, "net")) return report_unrecognized_token(token, "supply_pin");
      std::string name;
      if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("net");
      if (!(options & wiring_read_options::kIgnoreNets) || !the_wiring_state().body.net) net = wiring_net(name.c_str(), true);
      if (read_list_close("net") != 0) return 1;
      continue;
    }
    // A pin reference needs a dash outside quotes between component and pin, as in U1-3; anything
    // else ends the element with an error.
    if (last_unquoted_char(text.c_str(), '-') < 0) {
      emit_message("unlawRefDsgntr", text.c_str());
      return 1;
    }
    pins.push_back(text);
  }
  if (pins.empty() || !net) return 1;
  for (const std::string& reference : pins) {
    bool no_dash = false;
    term_typ* pin = find_pin_reference(reference.c_str(), &no_dash);
    if (!pin) {
      // A missing pin is reported and passed over; the others are still marked and the element
      // succeeds.
      emit_message("pinNotFoundInNet", reference.c_str(), net_name(net));
      continue;
    }
    // Read, changed and stored back whole, so the pin's other marks are kept.
    via_marks marks = terminal_wiring_marks(pin);
    marks.supply = true;
    set_terminal_wiring_marks(pin, marks);
  }
  net->flags |= net_flags::kPowerNet;
  return 0;
}

// The parts come in fixed order: pin, padstack, point, two words that are passed over, and the
// closing parenthesis. Nothing is created before all of them have been read.
int read_bond() {
  char token[kTokenBuffer];
  int code;
  std::string reference, pad_name;
  if (read_token_text(&code, reference, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("bond");
  place_typ* component = nullptr;
  term_typ* pin = referenced_pin_or_report(reference.c_str(), &component);
  if (!pin) return 1;
  if (read_token_text(&code, pad_name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("bond");
  padstack_typ* padstack = find_padstack(pad_name.c_str());
  if (!padstack) {
    emit_message("padNotDefine", pad_name.c_str());
    return 1;
  }
  int32_t x, y;
  if (read_point_checked(&x, &y, "bond") != 0) return 1;
  // The side and the angle are written for the reader's sake only: the pad
  // takes the padstack as it is.
  for (int i = 0; i < 2; ++i)
    if (read_token(&code, token) != 0) return report_unexpected_eof("bond");
  if (read_list_close("bond") != 0) return 1;
  term_typ* pad = nullptr;
  // A pad already at exactly this point and still without a net is used before a new one is made.
  for (term_typ* t : component->bond_pads)
    if (!t->net() && t->x == x && t->y == y) pad = t;
  if (!pad) pad = new_bond_pad(component, padstack, x, y, 0.0);
  if (!pad) return 1;
  const bool zone = !the_wiring_state().reading_design;
  make_bond_wire(pin, pad, zone);
  return 0;
}

int read_port(net_typ* net) {
  int code;
  std::string name;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("port");
  int32_t x, y;
  if (read_point_checked(&x, &y, "port") != 0) return 1;
  int zlo = 0, zhi = 0, layers = 0;
  for (;;) {
    std::string layer;
    if (read_token_text(&code, layer, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("port");
    if (is_close(layer.c_str())) break;
    layer_typ* record = find_layer(layer.c_str());
    // A port stands on copper: only a layer the design routes on holds one.
    if (!record || record->index < 1) {
      emit_message("layerNotFound", layer.c_str());
      return 1;
    }
    // A port spans one layer or a range given by its two ends, so a third name is an error.
    if (++layers > 2) return report_unrecognized_token(layer.c_str(), "port");
    const int z = record->index;
    // The ends may come in either order: layers 4 and then 2 give zlo 2 and zhi 4.
    if (layers == 1) zlo = zhi = z;
    else zlo = std::min(zlo, z), zhi = std::max(zhi, z);
  }
  if (!layers) return 1;
  // The file says where the port is: no nearness test of the view's pick,
  // and no undo record for what a read brings.
  if (net) define_port(name.c_str(), x, y, zlo, zhi, net, 0, false);
  return 0;
}

int read_wiring_body(int options, bool io_ports_only) {
  body_state& b = the_wiring_state().body;
  // The counts, the current net, the name cache and the via keys all start afresh, so vias
  // repeated in two separate bodies are not compared by key. The reference b stays valid, as only
  // the contents are replaced.
  b = body_state{};
  set_current_net(nullptr);
  // The fills a chip's wiring brings replace the ones the design had.
  if (is_ic_mode() && fill_pin_removal_hook) fill_pin_removal_hook(1);
  char token[kTokenBuffer];
  bool unit_pushed = false;
  int failed = 0;
  for (;;) {
    // Zero brings a keyword in token, a negative value is the end of the section, and a positive
    // one an error.
    const int entry = next_list_keyword(token, "wiring");
    if (entry < 0) break;
    if (entry > 0) {
      failed = 1;
      break;
    }
    const char* k = token;
    int result = 0;
    if (word_prefix(k, "resolution", 4)) {
      result = read_section_unit(true, &unit_pushed, true);
    } else if (word_prefix(k, "unit", 4)) {
      result = read_section_unit(false, &unit_pushed, true);
    } else if (word_prefix(k, "precision", 4)) {
      int32_t grid;
      result = read_coord_checked(&grid, "precision");
      if (result == 0) {
        // A grid below 1 is taken as 1, which gives offset 0 by whole-number division. A grid of
        // 10 gives offset 5, half a step.
        precision_grid = grid > 0 ? grid : 1;
        precision_offset = precision_grid / 2;
        result = read_list_close("precision");
      }
    } else if (word_is(k, "wire")) {
      result = read_wire(nullptr, options, io_ports_only);
    } else if (io_ports_only && (word_is(k, "via") || word_is(k, "virtual_pin") || word_is(k, "bond") ||
                                 word_prefix(k, "test_points", 6) || word_is(k, "supply_pin"))) {
      // This branch has to come before those of the same keywords below, or their records would be
      // made when only ports are wanted. The skipped elements are not counted.
      result = skip_sexpr();
    } else if (word_is(k, "via")) {
      result = read_via(nullptr, nullptr, options);
    } else if (word_is(k, "virtual_pin")) {
      result = read_wiring_virtual_pin();
    } else if (word_is(k, "bond")) {
      result = read_bond();
    } else if (word_prefix(k, "test_points", 6)) {
      result = read_test_points(options);
    } else if (word_is(k, "supply_pin")) {
      result = read_supply_pin(options);
    } else {
      failed = report_unrecognized_token(k, "wiring");
      break;
    }
    // The first element that fails ends the body; records made before it stay in the database.
    if (result != 0) {
      ++b.errors;
      failed = 1;
      break;
    }
  }
  // From here on the steps are run after a failure too, so the units are put back and the wires
  // read so far are treated like those of a complete body.
  end_section_resolution();
  if (unit_pushed) pop_unit();
  // Done after the last element, as a wire may stand in the text before the via or terminal it
  // meets.
  tie_read_wire_ends();
  emit_message("numWiresVias", format_int(b.wires), format_int(b.vias));
  if (b.errors) emit_message("errWiresProc", format_int(b.errors));
  if (b.redundant) emit_message("redundantCount", format_int(b.redundant));
  return failed;
}

// Called for the section's text and also for the end of the design, where no section text is
// waiting. With at_end_of_design set nothing may be skipped, as that would swallow what follows.
int read_wiring_section(bool at_end_of_design) {
  // The base design of a session leaves its wiring to the session.
  if (the_wiring_state().base_of_session) return at_end_of_design ? 0 : skip_sexpr();
  const bool skip = startup.ignore_prewires && !startup.keep_io_port_wires;
  if (startup.has_wires) {
    if (!at_end_of_design) {
      // The wires file takes the place of the section, so the section's own text is passed over
      // first.
      if (skip_sexpr() != 0) return 1;
    }
    if (!file_exists(startup.wires_file.c_str())) {
      emit_message("missWriteFile", startup.wires_file.c_str());
      throw ZORTerminationReason(4);
    }
    // Wires from the file are added to a design that already stands, so they are compared with
    // what was noted before the read and not by the design's via keys. The former mode is put back
    // for the rest of the design.
    const bool was_design = reading_design();
    set_reading_design(false);
    const int result = read_wires_file(startup.wires_file.c_str(), 0, false);
    set_reading_design(was_design);
    return result;
  }
  if (at_end_of_design) return 0;
  if (skip) return skip_sexpr();
  // ignore_prewires alone has already skipped the section. Together with keep_io_port_wires it
  // lets only the wires with a port through, and without it everything is read.
  const bool io_only = startup.ignore_prewires && startup.keep_io_port_wires;
  return read_wiring_body(0, io_only);
}

void mark_net_wires_before_read(net_typ* net) {
  // May be called for single nets: it adds to the noted set and does not clear it first.
  if (!net || skip_redundant_check()) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) the_wiring_state().present_before_read.insert(w);
  // Vias are noted for the check in read_via and wire terminals for repeats_net_wiring. Other
  // terminals, such as pins, are not compared and stay out.
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isVia() || (t->flags2 & term_flags2::kWireTerm)) the_wiring_state().present_before_read.insert(t);
}

void mark_wires_before_read() {
  if (skip_redundant_check()) return;
  // Emptied first, so that addresses of objects freed since the last marking cannot be taken for
  // wiring still held.
  the_wiring_state().present_before_read.clear();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) mark_net_wires_before_read(n);
}

int read_wires_file(const char* path, int options, bool io_ports_only) {
  emit_message("wireFileProc", path);
  // A set that is not empty shows that the caller wanted repeats checked. Without it nothing is
  // noted here, and all copies in the file are kept.
  const bool marked = !the_wiring_state().present_before_read.empty();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->dropUnroutedWires(true);
  // The dropped connections' records go back to their pool, and the wires
  // read now may get them: what the design held before the read is noted
  // again without them, or a wire read would count as one held before and
  // its copy later in the file as a repeat.
  if (marked) mark_wires_before_read();
  // Set back to whole steps before the file is opened. A precision given in one body stays in
  // force for the later bodies of the same file.
  precision_grid = 1;
  precision_offset = 0;
  if (open_sexpr_file(path, false) != 0) return 1;
  char token[kTokenBuffer];
  int code;
  int failed = 0;
  for (;;) {
    // The end of the file at this point is the normal way out and leaves failed as it is.
    if (read_token(&code, token) != 0) break;
    if (!is_open(token)) {
      failed = report_expected_parens(token, "wires or routes file");
      break;
    }
    if (read_token(&code, token) != 0) break;
    int result;
    if (word_is(token, "wiring")) {
      result = read_wiring_body(options, io_ports_only);
    } else if (word_is(token, "gwiring")) {
      // Global wiring and routes hold nothing wanted when only port wires are read, so their text
      // is passed over.
      result = io_ports_only ? skip_sexpr() : read_gwiring();
    } else if (word_is(token, "routes")) {
      result = io_ports_only ? skip_sexpr() : read_routes_file(options, nullptr);
    } else {
      failed = report_unrecognized_token(token, "wires or routes file");
      break;
    }
    if (result != 0) {
      show_token_error_context(true);
      // Once set it stays set: later bodies are still read, but the caller learns that one of them
      // failed.
      failed = 1;
      // The body's rest is passed over; the next body is read.
      if (source_has_more()) skip_sexpr();
    }
  }
  int nets, terminals;
  count_read_nets_and_terminals(&nets, &terminals);
  emit_message("numNetsTerminal", format_int(nets), format_int(terminals));
  count_net_terminals();
  close_sexpr_file();
  // The noted addresses serve one read only; left in place, they could match objects made later at
  // the same addresses.
  forget_wires_before_read();
  return failed;
}

void forget_wires_before_read() { the_wiring_state().present_before_read.clear(); }
