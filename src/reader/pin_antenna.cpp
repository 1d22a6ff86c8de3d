/*
 * Parses antenna statements from the token stream and turns a pin's own shapes into a padstack.
 * For antenna data, one call resolves the image pin or net port, and others then fill a list that
 * holds one entry per layer name, so what different keywords say about a layer meets in the same
 * entry. For shapes, add_pin_shape is called for each shape to build up a chain, and
 * make_pin_padstack then moves that chain to the pin's origin and hands it to a new padstack. The
 * readers return non-zero after a failure and do not undo what they had already stored.
 */
#include "reader/pin_antenna.h"

#include <string>
#include <vector>

#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "geometry/polygon_chains.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/ic/antenna_list.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

namespace {

struct antenna_keyword {
  const char* keyword;
  int bit;
};
// Twelve letters are enough to tell these apart: antenna_area is exactly that long and differs
// from antenna_active at the tenth letter.
const antenna_keyword kAntennaKeywords[] = {
    {"antenna_area", antenna_flags::kArea},
    {"antenna_perimeter", antenna_flags::kPerimeter},
    {"antenna_capacity", antenna_flags::kCapacity},
    {"antenna_active", antenna_flags::kActive},
};

// A linear search, run before each append; it keeps the names of a group unique.
bool group_has(const antenna_entry* e, const char* name) {
  for (const antenna_pin_ref* r = e->group; r; r = r->next)
    if (compare_names(r->name, name)) return true;
  return false;
}

// "(pin_group name ...)" after its "(": names added once each.
int read_pin_group(antenna_entry* e) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !word_prefix(token, "pin_group", 6))
    return report_expected_parens(token, "pin_group");
  // Start from the end of any names the entry already has, since a group given under another
  // keyword for the same layer is extended, not replaced.
  antenna_pin_ref** tail = &e->group;
  while (*tail) tail = &(*tail)->next;
  for (;;) {
    std::string name;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("pin_group");
    if (name == ")") return 0;
    // A repeated name is reported and skipped without failing the read: (pin_group A B A) keeps A
    // and B. Names left by an earlier keyword of the layer count as repeats too.
    if (group_has(e, name.c_str())) {
      emit_message("redundantPinInList", name.c_str());
      continue;
    }
    auto* r = new antenna_pin_ref;
    r->name = dup_string(name.c_str());
    *tail = r;
    tail = &r->next;
  }
}

}  // namespace

// The outputs are cleared first. If the image or net is found but its pin is not, that first
// pointer stays set while pin is null, so callers must go by the return value.
int read_antenna_target(image_typ** image, net_typ** net, term_typ** pin) {
  *image = nullptr;
  *net = nullptr;
  *pin = nullptr;
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, "(");
  std::string kind, name, pin_name;
  if (read_token_text(&code, kind, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("pin_antenna");
  const bool port = word_is(kind.c_str(), "io_port_net");
  if (!port && !word_is(kind.c_str(), "image")) {
    emit_message("unknownObjectType", kind.c_str(), "in pin_antenna");
    return 1;
  }
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("pin_antenna");
  if (port) {
    *net = find_net(name.c_str());
    if (!*net) {
      emit_message("netNotFound", name.c_str());
      return 1;
    }
  } else {
    *image = find_image(name.c_str());
    if (!*image) {
      emit_message("imageNotFound", name.c_str());
      return 1;
    }
  }
  if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "pin_antenna");
  if (read_token_text(&code, pin_name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("pin_antenna");
  if (port) {
    // Ordinary pins on the net are passed over. The walk does not stop at a match, so the last
    // matching port is taken, whereas the image search below stops at its first match.
    for (term_typ* t = (*net)->first_term; t; t = t->pterm)
      if ((t->flags2 & term_flags2::kPort) && compare_term_name(t, pin_name.c_str())) *pin = t;
    if (!*pin) {
      emit_message("noPortByName", pin_name.c_str(), name.c_str());
      return 1;
    }
    return 0;
  }
  for (term_typ* t = (*image)->pins; t && !*pin; t = t->next_in_list)
    if (compare_term_name(t, pin_name.c_str())) *pin = t;
  if (!*pin) {
    emit_message("noPinInImage", pin_name.c_str(), name.c_str());
    return 1;
  }
  return 0;
}

int read_antenna_entry(antenna_list** list, const char* keyword, bool full) {
  const antenna_keyword* kind = nullptr;
  for (const antenna_keyword& k : kAntennaKeywords)
    if (word_prefix(keyword, k.keyword, 12)) kind = &k;
  if (!kind) return -1;
  const bool active = kind->bit == antenna_flags::kActive;
  const char* context = full ? "pin_antenna" : "forget pin_antenna";
  char token[kTokenBuffer];
  int code;
  // Made only once the keyword has matched, so a foreign keyword leaves a null list null. An empty
  // body still leaves an empty list.
  if (!*list) *list = new_antenna_list();
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof(kind->keyword);
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, context);
    std::string layer_name;
    if (read_token_text(&code, layer_name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(kind->keyword);
    // The layer is looked up before an entry is made, so an unknown name adds nothing, but layers
    // read earlier in the same body keep their values.
    layer_typ* layer = find_design_layer(layer_name.c_str());
    if (!layer) {
      emit_message("layerNotFound", layer_name.c_str());
      return 1;
    }
    antenna_entry* e = find_antenna_entry(*list, layer_name.c_str());
    if (!e) {
      // New entries go to the front, so layers first named in the order M1, M2 stand in the list
      // as M2, M1.
      e = new_antenna_entry(layer_name.c_str());
      e->layer = layer;
      e->next = (*list)->head;
      (*list)->head = e;
    }
    // The forget form carries no number, so this remains 1.0; being non-zero, it sets the
    // keyword's bit below and so marks that quantity for the layer.
    double value = 1.0;
    if (!full) {
      if (read_token(&code, token) != 0) return report_unexpected_eof(kind->keyword);
      // In the forget form pin_group is a bare word with no names after it, so only a flag records
      // it.
      if (word_prefix(token, "pin_group", 6)) {
        e->flags |= antenna_flags::kGroupGiven;
        if (read_token(&code, token) != 0) return report_unexpected_eof(kind->keyword);
      }
      if (!is_close(token)) return report_expected_parens(token, context);
    } else {
      if (read_real_or_report(&value, kind->keyword) != 0) return 1;
      if (read_token(&code, token) != 0) return report_unexpected_eof(kind->keyword);
      if (!is_close(token)) {
        // A group may follow the number for area, perimeter and capacity, but antenna_active takes
        // the number alone.
        if (active || !is_open(token)) return report_expected_parens(token, active ? "antenna_active" : "pin_group");
        if (read_pin_group(e) != 0) return 1;
        // read_pin_group has consumed the group's own closing parenthesis; this one closes the
        // layer.
        if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "pin_group");
      }
    }
    if (active) {
      // The separate given bit tells an explicit 0 from no statement at all: (M1 0) sets
      // kActiveGiven and clears kActive.
      e->flags |= antenna_flags::kActiveGiven;
      if (value != 0.0) e->flags |= antenna_flags::kActive;
      else e->flags &= ~antenna_flags::kActive;
      continue;
    }
    // Reached only after the layer's closing parenthesis, so a malformed clause leaves the old
    // number in place. A later zero withdraws a value: 2.5 and then 0 stores 0 and clears the bit.
    double* field = kind->bit == antenna_flags::kArea        ? &e->area
                    : kind->bit == antenna_flags::kPerimeter ? &e->perimeter
                                                             : &e->capacity;
    *field = value;
    if (value != 0.0) e->flags |= kind->bit;
    else e->flags &= ~kind->bit;
  }
}

// Takes over the shape chain: afterwards it is either freed or part of the pin's chain, so the
// caller must not use or free it.
void add_pin_shape(shape_typ* shape, pin_shapes* pin) {
  if (!shape) return;
  if (shape->shapeKind() == POLYGON) {
    box_typ box;
    // An inside-out box, so that the first point united with it sets all four sides.
    box.set(2147483647, 2147483647, -2147483647, -2147483647);
    std::vector<int32_t> xs, ys;
    for (const shape_typ* s = shape; s; s = s->next) {
      box.unite(*s);
      xs.push_back(s->xpt);
      ys.push_back(s->ypt);
    }
    // The sum is made in 64 bits because two large coordinates can overflow 32; the shift rounds
    // down, so 3 and 6 give 4.
    const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(box.xlo) + box.xhi) >> 1);
    const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(box.ylo) + box.yhi) >> 1);
    // Only a polygon added to an empty chain can give the centre. An L with arms 10 long and 2
    // wide has its box centre at (5, 5), outside the ring, and gives none.
    if (!pin->head && point_inside_ring(cx, cy, xs.data(), ys.data(), static_cast<int>(xs.size()))) {
      pin->centre_given = true;
      pin->centre_x = cx;
      pin->centre_y = cy;
    }
  }
  shape_typ* parts = nullptr;
  decompose_shape(shape, &parts, 0, false);
  // The original goes only when parts replaced it; otherwise it is itself the single part to
  // append.
  if (parts) delete_shape_chain(shape, false);
  else parts = shape;
  if (!pin->reference) pin->reference = parts;
  append_shape_tracked(&pin->head, &pin->tail, parts);
}

term_typ* make_pin_padstack(image_typ* image, const char* pin_name, shape_typ* shapes, term_typ* existing,
                            term_typ* via, bool origin_given, int32_t origin_x, int32_t origin_y) {
  int32_t ox = origin_x, oy = origin_y;
  if (!origin_given) {
    if (shapes) {
      ox = static_cast<int32_t>((static_cast<int64_t>(shapes->xlo) + shapes->xhi) >> 1);
      oy = static_cast<int32_t>((static_cast<int64_t>(shapes->ylo) + shapes->yhi) >> 1);
    } else if (existing) {
      ox = existing->x, oy = existing->y;
    } else {
      ox = oy = 0;
    }
  }
  // Zero means no layer found yet, so shapes with zlo 0 do not lower the range: spans 3 to 3 and 1
  // to 2 give 1 to 3.
  int lo = 0, hi = 0;
  for (shape_typ* s = shapes; s; s = s->next) {
    // The shapes are moved in place: a first box from (10, 20) to (30, 40) without a given origin
    // has its origin at (20, 30) and then spans -10 to 10 both ways.
    s->move(-ox, -oy);
    s->setObjKind(OBJ_TERM);
    if (s->zlo > 0 && (!lo || s->zlo < lo)) lo = s->zlo;
    if (s->zhi > hi) hi = s->zhi;
  }
  // The counter is the image's, so another image's pin of the same name may
  // hold the name already: its padstack keeps its shapes, this one takes
  // the next free number.
  const std::string stem = std::string(pin_name ? pin_name : "") + "_";
  // With the counter at 2 and A_2 taken, pin A gets A_3 and the counter ends at 4.
  std::string name = stem + std::to_string(image->shape_pin_count++);
  while (find_padstack(name.c_str())) name = stem + std::to_string(image->shape_pin_count++);
  padstack_typ* p = get_padstack(name.c_str());
  p->shapes = shapes;
  p->origin_x = ox;
  p->origin_y = oy;
  p->zlo = static_cast<uint8_t>(lo);
  p->zhi = static_cast<uint8_t>(hi);
  p->flags |= padstack_flags::kDefined;
  p->attach_via = via;
  term_typ* pin = existing;
  if (!pin) {
    term_typ* last = nullptr;
    for (term_typ* t = image->pins; t; t = t->next_in_list) last = t;
    // The image's chain is lent to the shared chain head during the call and read back after it,
    // so a changed head reaches the image. The shared head is cleared before the null test, so a
    // failure does not leave it pointing at this image's pins.
    set_pin_chain_head(image->pins);
    pin = new_image_pin(image, pin_name, ox, oy, lo ? lo : 1, hi ? hi : 1, 0.0, &last);
    image->pins = pin_chain_head();
    set_pin_chain_head(nullptr);
    if (!pin) return nullptr;
  }
  ++image->pin_count;
  pin->p_pads = p;
  return pin;
}
