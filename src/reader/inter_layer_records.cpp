/*
 * Parses the rules that hold between two layers and stores them on a rule, along with layer width
 * tables, minimum process widths and spread options. A clearance clause is gathered into a matrix,
 * built into a record and merged into the rule's inter-layer list; for device layers a second part
 * goes into the enclosure list, which enclosure clauses fill too. An enclosure record must be
 * initialized and its pairs marked before values are set, since the marks decide which values it
 * accepts. The stacking matrix and two flags outlive the single rule, and reset_inter_layer_state
 * clears them for a fresh start.
 */
#include "reader/inter_layer_records.h"
#include "database/design_rule_settings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "database/design_rule_settings.h"
#include "rules/routing_controls.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/counts.h"
#include "runtime/messages.h"
#include "runtime/pool.h"
#include "runtime/token_reader.h"
#include "reader/object_gaps.h"
#include "database/session/switches.h"

// Set by a keep_notch clause, with or without a value, and cleared by the reset alone.
bool keep_notch_given = false;
// Set by check_device_layer_roles, which does not clear it; that is left to the reset.
bool device_layers_present = false;

namespace {

// The matrix is one flat vector in row order. stacking_size is its row length, so a cell (a, b)
// lies at a * stacking_size + b, and 0 means that nothing has been stored yet.
struct inter_layer_state {
  // The stacking matrix of layer pairs, (n + 1) squared.
  std::vector<int> stacking;
  int stacking_size = 0;
};

// Allocated once and not deleted, so no static destructor can take it away while other code still
// uses it at exit.
inter_layer_state& state() {
  static auto* s = new inter_layer_state;
  return *s;
}

// Grows the matrix to the present layer count, then stores the value in both mirrored cells so
// that the order of the layers does not matter.
void set_stacking(int a, int b, int value) {
  inter_layer_state& s = state();
  const int n = design_layer_count;
  if (s.stacking_size < n + 1) {
    std::vector<int> grown(static_cast<size_t>(n + 1) * (n + 1), 0);
    // The row length changes with the size, so each cell has to move: going from 2 layers to 3,
    // cell (1, 2) shifts from 1*3+2 = 5 to 1*4+2 = 6. Cells for new layers stay 0.
    for (int i = 0; i < s.stacking_size; ++i)
      for (int j = 0; j < s.stacking_size; ++j) grown[i * (n + 1) + j] = s.stacking[i * s.stacking_size + j];
    s.stacking.swap(grown);
    s.stacking_size = n + 1;
  }
  if (a < 0 || b < 0 || a > n || b > n) return;
  s.stacking[a * s.stacking_size + b] = s.stacking[b * s.stacking_size + a] = value;
}

// A factor of 0 means no scaling. Otherwise the product is cut toward zero, so 15 with a factor of
// 1.5 gives 22. Unset markers must be sorted out before the call, or they would be scaled like
// values.
int32_t scaled_value(int32_t v) {
  if (clearance_scale_factor == 0.0) return v;
  return static_cast<int32_t>(v * clearance_scale_factor);
}

// The token after an optional "(": true when it is the keyword.
struct token_reader {
  char token[kTokenBuffer] = {};
  int code = 0;
  bool next() { return read_token(&code, token) == 0; }
  // Consumes a token whether or not it is the closing parenthesis; the token stays in the buffer
  // for an error report.
  bool close() { return next() && is_close(token); }
};

bool is_well(int function) { return function == LAYER_FN_N_WELL || function == LAYER_FN_P_WELL; }
bool is_diffusion(int function) { return function == LAYER_FN_N_DIFFUSION || function == LAYER_FN_P_DIFFUSION; }
// Gives 0 for a layer number below 1 or without a record, so callers can pass layer 0, the number
// of an ignored cut layer.
int function_of(int layer) {
  const layer_typ* l = layer >= 1 ? layer_record(layer) : nullptr;
  return l ? l->function : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Inter-layer records

void init_inter_layer_record(inter_layer_typ* record) {
  record->next = nullptr;
  for (auto& row : record->clearance)
    for (int32_t& v : row) v = kInterLayerUnset;
  // With both layers and all_layers at 0 the record names neither a pair nor a depth; the caller
  // has to fill these in before it merges.
  record->first_layer = record->last_layer = record->all_layers = 0;
}

// Takes over a record that was allocated with new_inter_layer: it is either linked into the rule
// or folded into a matching one and freed. The caller must not use it afterwards.
void merge_inter_layer_record(rule_typ* rule, inter_layer_typ* record) {
  if (!rule || !record) return;
  // Pairs are kept low layer first, so that 3 and 1 find the record stored for 1 and 3.
  if (record->first_layer > record->last_layer) std::swap(record->first_layer, record->last_layer);
  for (inter_layer_typ* il = rule->inter_layer; il; il = il->next) {
    // A record with a depth matches on the depth alone; a pair record matches the same two layers
    // and only records without a depth.
    const bool same = record->all_layers > 0 ? il->all_layers == record->all_layers
                                             : il->all_layers == 0 && il->first_layer == record->first_layer &&
                                                   il->last_layer == record->last_layer;
    if (!same) continue;
    // The record is already on this list. Going on would free it while the rule still points at
    // it.
    if (il == record) return;
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j)
        if (record->clearance[i][j] != kInterLayerUnset) il->clearance[i][j] = scaled_value(record->clearance[i][j]);
    free_inter_layer(record);
    return;
  }
  record->next = rule->inter_layer;
  rule->inter_layer = record;
  interlayer_rules_flag = true;
}

// Merges copies, because the merge takes over or frees what it is given and the source must keep
// its own list.
void add_inter_layer_rules(rule_typ* target, const rule_typ* source) {
  if (!target || !source || target == source) return;
  for (const inter_layer_typ* il = source->inter_layer; il; il = il->next) {
    inter_layer_typ* copy = new_inter_layer();
    *copy = *il;
    copy->next = nullptr;
    merge_inter_layer_record(target, copy);
  }
}

// ---------------------------------------------------------------------------
// Enclosures

void init_enclosure_record(enclosure_typ* record) {
  // The arrays are 5 by 5 because object types are used directly as indices from 1 to 4; row and
  // column 0 hold no values.
  record->next = nullptr;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      record->values[i][j] = kInterLayerUnset;
      record->marked[i][j] = false;
    }
  record->first_layer = record->second_layer = 0;
}

// Marks the type pairs for which the record holds an enclosure and not a clearance. The first
// layer has to be the well. An N well with P diffusion, or a P well with N diffusion, marks active
// and diode; a well with diffusion of its own kind marks tie. Other layers mark nothing.
void mark_enclosure_pairs(enclosure_typ* record) {
  const int outer = function_of(record->first_layer), inner = function_of(record->second_layer);
  auto mark = [record](int a, int b) { record->marked[a][b] = record->marked[b][a] = true; };
  if ((outer == LAYER_FN_N_WELL && inner == LAYER_FN_P_DIFFUSION) ||
      (outer == LAYER_FN_P_WELL && inner == LAYER_FN_N_DIFFUSION)) {
    mark(ENCLOSE_WELL, ENCLOSE_ACTIVE);
    mark(ENCLOSE_WELL, ENCLOSE_DIODE);
  } else if ((outer == LAYER_FN_N_WELL && inner == LAYER_FN_N_DIFFUSION) ||
             (outer == LAYER_FN_P_WELL && inner == LAYER_FN_P_DIFFUSION)) {
    mark(ENCLOSE_WELL, ENCLOSE_TIE);
  }
}

// A cell takes a value only if its mark agrees with the kind of value, so one matrix can hold
// enclosures and clearances without one overwriting the other. With N well and P diffusion, well
// to active accepts an enclosure and refuses a clearance. Both mirrored cells are written.
bool set_enclosure_value(enclosure_typ* record, int i, int j, int32_t value, bool enclosure) {
  if (i < 1 || j < 1 || i > 4 || j > 4 || record->marked[i][j] != enclosure) return false;
  record->values[i][j] = record->values[j][i] = value;
  return true;
}

// The rule's spare_link is the head of its enclosure list; a null rule has an empty one.
enclosure_typ* rule_enclosures(const rule_typ* rule) { return rule ? static_cast<enclosure_typ*>(rule->spare_link) : nullptr; }

// Finds the entry for the two layers in either order and updates just the cell (i, j), subject to
// that entry's marks. Without an entry the whole record is copied onto the list, so the caller
// keeps its own and may pass a local one. The rule must not be null.
void merge_enclosure_record(rule_typ* rule, const enclosure_typ* record, int i, int j, bool enclosure) {
  for (enclosure_typ* e = rule_enclosures(rule); e; e = e->next)
    if ((e->first_layer == record->first_layer && e->second_layer == record->second_layer) ||
        (e->first_layer == record->second_layer && e->second_layer == record->first_layer)) {
      if (i >= 1 && j >= 1 && i <= 4 && j <= 4) set_enclosure_value(e, i, j, record->values[i][j], enclosure);
      return;
    }
  auto* copy = new enclosure_typ(*record);
  copy->next = rule_enclosures(rule);
  rule->spare_link = copy;
}

// The next link is read before the entry is deleted, and the head is cleared so that a second call
// finds nothing to free.
void free_enclosures(rule_typ* rule) {
  for (enclosure_typ* e = rule_enclosures(rule); e;) {
    enclosure_typ* next = e->next;
    delete e;
    e = next;
  }
  if (rule) rule->spare_link = nullptr;
}

// The lowest-numbered layer with the function, or -1 when the design has none.
int layer_with_function(int function) {
  for (int i = 1; i <= design_layer_count; ++i)
    if (function_of(i) == function) return i;
  return -1;
}

// Layers outside the matrix count as not stacked, which also covers the time before the first
// stack clause, when the size is 0.
bool layer_pair_stacked(int a, int b) {
  const inter_layer_state& s = state();
  if (a < 0 || b < 0 || a >= s.stacking_size || b >= s.stacking_size) return false;
  return s.stacking[a * s.stacking_size + b] != 0;
}

// Returns the layer number, 0 for a cut layer that the settings ignore, or -1 on failure. Callers
// treat 0 as a valid read whose rule is then not stored, so they must test for negative and not
// for zero. A null name means that the name is still to be read.
int read_enclosure_layer(const char* name) {
  // Declared outside the branch because name points into it until the function ends.
  std::string text;
  if (!name) {
    int code;
    if (read_token_text(&code, text, TOKEN_STRIP_QUOTES) != 0) return -1;
    name = text.c_str();
  }
  const layer_typ* l = find_design_layer(name);
  // A cut layer keeps its routing layer number (unless cut layers are
  // ignored), so the rules between cuts, such as how far apart the cuts of
  // two stacked vias stay, can name it.
  if (l && l->index >= 1 && (l->routable || l->cut)) return l->index;
  if (l && l->cut && startup.ignore_cut_layer) return 0;
  emit_message("layerNotFound", name);
  return -1;
}

namespace {

// The object type of a layer for an enclosure: the word given, else a well
// layer gives well and a diffusion layer every type.  -1 on failure.
int enclosure_object_type(int layer, const char* word, bool enclosure) {
  const int f = function_of(layer);
  if (word) {
    if (word_prefix(word, "active", 3) || word_prefix(word, "transistor", 3)) return ENCLOSE_ACTIVE;
    if (word_prefix(word, "tie", 3)) return ENCLOSE_TIE;
    if (word_prefix(word, "diode", 3)) return ENCLOSE_DIODE;
    if (word_prefix(word, "well", 3)) return ENCLOSE_WELL;
    // An unknown word fails in both uses, but only the enclosure reader reports it here.
    if (enclosure) {
      if (is_well(f)) emit_message("EnclosingObjectTypeUnknown", layer_record(layer)->name);
      else emit_message("EnclosedObjectTypeUnknown", word);
    }
    return -1;
  }
  if (is_well(f)) return ENCLOSE_WELL;
  if (is_diffusion(f)) return ENCLOSE_ANY;
  // A layer that is neither well nor diffusion has no type of its own: an enclosure cannot do
  // without one and fails, a clearance takes it as every type.
  if (enclosure) emit_message("EnclosingObjectTypeUnknown", layer >= 1 ? layer_record(layer)->name : "");
  return enclosure ? -1 : ENCLOSE_ANY;
}

// The optional (object type) clause of a layer; the type through out, -1
// on failure.
int parse_inter_layer_rules(int layer, int* out, bool enclosure) {
  token_reader r;
  if (!r.next()) return 1;
  // No clause follows: the token goes back for the caller, and the layer's function decides the
  // type.
  if (!is_open(r.token)) {
    unread_token();
    *out = enclosure_object_type(layer, nullptr, enclosure);
    return *out < 0 ? 1 : 0;
  }
  if (!r.next() || !word_prefix(r.token, "object", 2)) return 1;
  char word[kTokenBuffer];
  if (read_token(&r.code, word) != 0) return 1;
  *out = enclosure_object_type(layer, word, enclosure);
  if (!r.close()) return report_expected_parens(r.token, "parse_inter_layer_rules");
  return *out < 0 ? 1 : 0;
}

}  // namespace

// Reads the value first and the layer pairs after it, then stores the value as an enclosure. The
// pair's first layer may leave out its object type only if its function supplies one.
int read_enclosure_layer_pairs(rule_typ* rule) {
  int32_t value;
  if (read_nonneg_coord(&value) != 0) return 1;
  token_reader r;
  int layer1 = -1, layer2 = -1, type1 = 0, type2 = 0;
  bool type2_given = false;
  for (;;) {
    if (!r.next()) return 1;
    if (!is_open(r.token)) break;
    if (!r.next() || !word_prefix(r.token, "layer_pair", 7)) return 1;
    layer1 = read_enclosure_layer(nullptr);
    if (layer1 < 0) return 1;
    if (parse_inter_layer_rules(layer1, &type1, true) != 0) return 1;
    layer2 = read_enclosure_layer(nullptr);
    if (layer2 < 0) return 1;
    // Looks one token ahead to learn whether the second layer has a type clause, and puts the
    // token back either way.
    if (!r.next()) return 1;
    type2_given = is_open(r.token);
    unread_token();
    if (type2_given) {
      if (parse_inter_layer_rules(layer2, &type2, true) != 0) return 1;
    }
    if (!r.close()) return 1;
  }
  if (!is_close(r.token)) return 1;
  // A layer number of 0 stands for an ignored cut layer; the clause then succeeds without storing
  // anything.
  if (layer1 > 0 && layer2 > 0) {
    enclosure_typ record;
    init_enclosure_record(&record);
    record.first_layer = static_cast<uint8_t>(layer1);
    record.second_layer = static_cast<uint8_t>(layer2);
    mark_enclosure_pairs(&record);
    if (type2_given) {
      set_enclosure_value(&record, type1, type2, value, true);
      merge_enclosure_record(rule, &record, type1, type2, true);
    } else {
      // Without a second type each of the three is tried and the marks sort them out. With a first
      // type of well on N well and P diffusion, active and diode take the value and tie is
      // refused. The first merge may link a copy, which the later ones then update.
      for (int t : {ENCLOSE_ACTIVE, ENCLOSE_TIE, ENCLOSE_DIODE}) {
        set_enclosure_value(&record, type1, t, value, true);
        merge_enclosure_record(rule, &record, type1, t, true);
      }
    }
  }
  invalidate_rule_cache();
  return 0;
}

// ---------------------------------------------------------------------------
// Inter-layer clearance

namespace {

// Algorithm of the builder: the rule's record from the parsed one, and the
// enclosure part for device layers.
void add_inter_layer_rule(rule_typ* rule, int32_t matrix[8][8], int32_t value, bool enclosure_part, int layer1,
                          int layer2, int depth, bool all_types, int type1, int type2) {
  // The function runs in two modes on the same parsed clause: first for the plain record by
  // layers, then for device layers with enclosure_part set, where the value is filed by object
  // type.
  if (!enclosure_part) {
    inter_layer_typ* record = new_inter_layer();
    init_inter_layer_record(record);
    // Without a type clause each cell gets the value. Otherwise cells not named stay unset, and a
    // merge into an existing record leaves its values there alone.
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) record->clearance[i][j] = all_types ? value : matrix[i][j];
    record->first_layer = static_cast<uint8_t>(layer1);
    record->last_layer = static_cast<uint8_t>(layer2);
    record->all_layers = static_cast<uint8_t>(depth);
    // A clause with neither a pair nor a depth applies to the full layer count. The count is
    // capped at 255, since the field is one byte: 300 layers would otherwise wrap to 44.
    if (!layer1 && !layer2 && !depth) record->all_layers = static_cast<uint8_t>(std::min(design_layer_count, 255));
    // The record now belongs to the rule or has been freed, so nothing is released here.
    merge_inter_layer_record(rule, record);
  } else {
    // A local record will do, because merge_enclosure_record copies what it keeps.
    enclosure_typ record;
    init_enclosure_record(&record);
    record.first_layer = static_cast<uint8_t>(layer1);
    record.second_layer = static_cast<uint8_t>(layer2);
    mark_enclosure_pairs(&record);
    // A type of 0 runs over 1 to 4, another type runs once: type1 = 0 and type2 = 2 visit (1,2),
    // (2,2), (3,2) and (4,2). Since the value goes in as a clearance, the marked cells refuse it.
    for (int a = type1 ? type1 : 1; a <= (type1 ? type1 : 4); ++a)
      for (int b = type2 ? type2 : 1; b <= (type2 ? type2 : 4); ++b) {
        set_enclosure_value(&record, a, b, value, false);
        merge_enclosure_record(rule, &record, a, b, false);
      }
  }
  invalidate_rule_cache();
}

}  // namespace

// Reads the value and then type, layer_pair and layer_depth clauses in free order, and builds
// records only after the closing parenthesis, so that a syntax error leaves the rule without a
// half-read record.
int read_inter_layer_clearance(rule_typ* rule) {
  int32_t value;
  if (read_nonneg_coord(&value) != 0) return 1;
  int32_t matrix[8][8];
  for (auto& row : matrix)
    for (int32_t& v : row) v = kInterLayerUnset;
  // all_types holds until a type clause comes; skipped, once set, drops the rule at the end but
  // lets the parsing go on to the closing parenthesis.
  bool all_types = true, skipped = false, device = false, second_untyped = true;
  int layer1 = 0, layer2 = 0, depth = 0, type1 = 0, type2 = 0;
  token_reader r;
  for (;;) {
    if (!r.next()) return 1;
    if (!is_open(r.token)) break;
    if (!r.next()) return 1;
    if (word_is(r.token, "type")) {
      all_types = false;
      int named = 0;
      for (;;) {
        if (!r.next()) return 1;
        if (is_close(r.token)) break;
        ++named;
        // A scratch rule, new for each name, shows which cells the type name covers: those that
        // set_pair_gap changed from unset receive the value in the matrix. Several names thus add
        // up.
        rule_typ scratch;
        if (set_pair_gap(&scratch, r.token, value, true) != 0) {
          emit_message("unknownClearType", r.token);
          return 1;
        }
        for (int i = 0; i < 8; ++i)
          for (int j = 0; j < 8; ++j)
            if (scratch.clearance[i][j] != rule_typ::kUnset) matrix[i][j] = value;
      }
      if (named == 0) return 1;
    } else if (word_prefix(r.token, "layer_pair", 7)) {
      std::string a, b;
      if (read_token_text(&r.code, a, TOKEN_STRIP_QUOTES) != 0 || read_token_text(&r.code, b, TOKEN_STRIP_QUOTES) != 0)
        return 1;
      // Cut before the comparison, so names that agree in their first 255 characters count as the
      // same layer.
      if (a.size() > 255) a.resize(255);
      if (b.size() > 255) b.resize(255);
      // A layer paired with itself has no inter-layer rule. It is reported and the rest of the
      // clause skipped, yet the read as a whole can still succeed.
      if (a == b) {
        emit_message("matchedLayerPair", a.c_str(), b.c_str());
        skipped = true;
        if (skip_sexpr() != 0) return 1;
        continue;
      }
      layer1 = read_enclosure_layer(a.c_str());
      if (layer1 < 0) return 1;
      layer2 = read_enclosure_layer(b.c_str());
      if (layer2 < 0) return 1;
      if (layer1 == 0 || layer2 == 0) skipped = true;
      const int f = function_of(layer1);
      // Relies on the diffusion and well functions being numbered without others between them. The
      // first layer alone decides whether the pair is a device pair.
      device = f >= LAYER_FN_N_DIFFUSION && f <= LAYER_FN_P_WELL;
      if (!r.next()) return 1;
      // Object type clauses are looked for on device pairs only. The first one belongs to layer1
      // and a second to layer2; second_untyped remembers that the second was left out.
      if (device && is_open(r.token)) {
        unread_token();
        if (parse_inter_layer_rules(layer1, &type1, false) != 0) return 1;
        if (!r.next()) return 1;
        if (is_open(r.token)) {
          unread_token();
          if (parse_inter_layer_rules(layer2, &type2, false) != 0) return 1;
          second_untyped = false;
          if (!r.next()) return 1;
        }
      }
      if (is_open(r.token)) {
        int on;
        if (!r.next() || !word_is(r.token, "stack") || parse_on_off("stack", false, &on) != 0) return 1;
        set_stacking(layer1, layer2, on ? 1 : 0);
        // Two closings: the stack clause's own and that of the layer_pair around it.
        if (!r.close() || !r.close()) return 1;
      } else if (!is_close(r.token)) {
        return 1;
      }
    } else if (word_prefix(r.token, "layer_depth", 7)) {
      int d;
      if (read_int_or_report(&d, "layer_depth") != 0) return 1;
      depth = d & 0xFF;
      if (!r.close()) return 1;
    } else {
      return 1;
    }
  }
  if (!is_close(r.token)) return 1;
  if (skipped) return 0;
  // The plain record is added for every rule that gets here. A device pair adds the enclosure part
  // as well, where a missing second type is passed as 0 and so covers 1 to 4.
  add_inter_layer_rule(rule, matrix, value, false, layer1, layer2, depth, all_types, type1, type2);
  if (device) add_inter_layer_rule(rule, matrix, value, true, layer1, layer2, depth, all_types, type1,
                                   second_untyped ? 0 : type2);
  return 0;
}

void reset_inter_layer_state() {
  // The empty state has size 0, so layer_pair_stacked answers false until a stack clause grows the
  // matrix again.
  state() = inter_layer_state();
  clear_layer_min_process_widths();
  keep_notch_given = false;
  device_layers_present = false;
}

// ---------------------------------------------------------------------------
// Layer width tables

namespace {

// Tables come from a pool like the rule's other lists: a rule copied for
// undo shares them, and a rule that goes does not free them.
typed_pool& table_pool() {
  static typed_pool* p = new typed_pool("layer_width_table", sizeof(layer_width_table), 64, true);
  return *p;
}

// A table of widths for every layer, all 0, or a copy of the source's.
layer_width_table* new_layer_width_table(int layers, const layer_width_table* source = nullptr) {
  // Built in place in pool memory, so it must go back through the pool and not through delete;
  // only the widths array is an ordinary heap array.
  auto* t = new (table_pool().alloc()) layer_width_table;
  t->count = source ? source->count : layers;
  // The trailing parentheses set the widths to 0, which read_width_by_pin later takes as "not
  // filled". At least one element is allocated even for a count of 0.
  t->widths = new int32_t[static_cast<size_t>(std::max(t->count, 1))]();
  if (source) {
    std::copy(source->widths, source->widths + source->count, t->widths);
    // The copy points at the source's successor, so it can take the source's place in a list
    // without breaking the chain.
    t->next = source->next;
  }
  return t;
}

}  // namespace

// For lists made by the present call only, as tables from earlier may be shared with an undo copy.
// The widths are deleted first, since the pool takes back just the table itself.
void free_layer_width_tables(rule_typ* rule) {
  if (!rule) return;
  for (auto* t = static_cast<layer_width_table*>(rule->width_by_pin); t;) {
    layer_width_table* next = t->next;
    delete[] t->widths;
    table_pool().free(t);
    t = next;
  }
  rule->width_by_pin = nullptr;
}

int read_width_by_pin(rule_typ* rule) {
  namespace b = rule_flag_bits;
  token_reader r;
  if (!r.next()) return 1;
  const bool on = word_is(r.token, "on"), add = word_is(r.token, "add"), off = word_is(r.token, "off");
  const bool delete_all = !on && !add && !off && word_prefix(r.token, "delete_all", 3);
  if (!on && !add && !off && !delete_all) return 1;
  // "off" clears the flag but keeps the tables, so that a later "on" without tables can put them
  // back in use.
  if (on || add) rule->rule_flags |= b::kLayerWidthTables;
  else rule->rule_flags &= ~b::kLayerWidthTables;
  // The tables the rule had may be shared with a copy kept for undo: they
  // are never changed or freed here; "add" appends to a copy of them.
  if (delete_all) {
    rule->width_by_pin = nullptr;
    return r.close() ? 0 : 1;
  }
  if (off) return r.close() ? 0 : 1;
  const int n = design_layer_count;
  // False while the rule still points at tables from before this call; true once the list is this
  // call's own and may be changed or freed.
  bool own_list = false;
  for (;;) {
    if (!r.next()) return 1;
    if (!is_open(r.token)) break;
    layer_width_table* table = new_layer_width_table(n);
    // An "on" item's every table starts the list anew; "add" appends.
    if (add && rule->width_by_pin) {
      // Before the first new table each old one is replaced by a copy. With A, B on the rule and C
      // read, the rule gets A', B', C, while an undo copy still sees A, B. Later tables find
      // own_list set and are just appended.
      auto** p = reinterpret_cast<layer_width_table**>(&rule->width_by_pin);
      for (; *p; p = &(*p)->next)
        if (!own_list) *p = new_layer_width_table(n, *p);
      *p = table;
    } else {
      // Frees what this call made earlier; with own_list false the old tables are only let go,
      // because others may hold them.
      if (own_list) free_layer_width_tables(rule);
      rule->width_by_pin = table;
    }
    own_list = true;
    if (!r.next() || !word_prefix(r.token, "layer_width_table", 7)) return 1;
    if (!r.next()) return 1;  // the pair list's "("
    // The rule forms' table rows send a table name where the pair list's
    // "(" stands: their pairs end with the group's own ")".
    const bool named = !is_open(r.token) && !is_close(r.token);
    // Pairs of layer name and width up to a closing parenthesis. A layer named twice keeps the
    // later width.
    for (;;) {
      std::string name;
      if (read_token_text(&r.code, name, TOKEN_STRIP_QUOTES) != 0) return 1;
      if (name == ")") break;
      const layer_typ* l = find_design_layer(name.c_str());
      if (!l || l->index < 1 || l->index > n) return 1;
      int32_t w;
      if (read_nonneg_coord(&w) != 0) return 1;
      table->widths[l->index - 1] = w;
    }
    // Each layer needs a width above 0; one left out is still at the 0 the table was created with.
    for (int i = 1; i <= n; ++i)
      if (table->widths[i - 1] <= 0) {
        emit_message("layerNotFilled", layer_record(i)->name);
        return 1;
      }
    // An unnamed pair list has its own parentheses, so the layer_width_table clause needs one more
    // closing. In the named form the parenthesis that ended the pairs was already the clause's.
    if (!named && !r.close()) return 1;
    // Stable sort by the width of layer 1.
    std::vector<layer_width_table*> tables;
    // The list holds only this call's tables or copies by now, so its links may be rewritten
    // without touching an undo copy.
    for (auto* t = static_cast<layer_width_table*>(rule->width_by_pin); t; t = t->next) tables.push_back(t);
    std::vector<layer_width_table*> sorted = tables;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const layer_width_table* a, const layer_width_table* b) { return a->widths[0] < b->widths[0]; });
    // Links change and the message appears only when the order does: first-layer widths 30, 10
    // become 10, 30, while 10, 10, 30 stay as read.
    if (sorted != tables) {
      for (size_t i = 0; i < sorted.size(); ++i) sorted[i]->next = i + 1 < sorted.size() ? sorted[i + 1] : nullptr;
      rule->width_by_pin = sorted.front();
      emit_message("pinWidthSorted");
    }
  }
  if (!is_close(r.token)) return report_expected_parens(r.token, "width_by_pin");
  // Switched on needs at least one table, whether read just now or kept from before.
  if (rule->rule_flags & b::kLayerWidthTables) {
    if (!rule->width_by_pin) {
      emit_message("noLayerWidthTable");
      return 1;
    }
    design_rules.features |= rule_feature_bits::kLayerWidthTables;
  }
  invalidate_rule_cache();
  return 0;
}

// The width is stored by layer and not in the rule, so the rule must be some layer's own rule: the
// layer is found by comparing pointers, and a rule that belongs to no layer fails.
int read_min_process_width(rule_typ* rule) {
  int layer = 0;
  for (int i = 1; i <= design_layer_count && !layer; ++i)
    if (layer_record(i)->layer_rule == rule) layer = i;
  if (!layer) return 1;
  int32_t v;
  if (read_coord(&v) != 0) return 1;
  token_reader r;
  if (!r.close()) return report_failed_to_get_token(")", "min_process_width");
  set_layer_min_process_width(layer, v);
  return 0;
}

// ---------------------------------------------------------------------------
// Spread options

int read_spread_options(rule_typ* rule, int32_t second[8][8]) {
  // Both matrices start at 0, so types that no extra clause names get no spread. The larger extra
  // goes into the rule's clearance and the smaller into second.
  for (auto& row : rule->clearance)
    for (int32_t& v : row) v = 0;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) second[i][j] = 0;
  token_reader r;
  for (;;) {
    // The clauses run until no token is left; a token that does not open a clause is an error.
    if (!r.next()) break;
    if (!is_open(r.token)) return 1;
    if (!r.next()) return 1;
    if (word_is(r.token, "extra")) {
      int32_t e1, e2;
      if (read_coord(&e1) != 0) return 1;
      if (!r.next()) return 1;
      // A single number serves as both extras. The token read to find out goes back in either
      // case.
      if (is_open(r.token) || is_close(r.token)) {
        e2 = e1;
        unread_token();
      } else {
        unread_token();
        if (read_coord(&e2) != 0) return 1;
      }
      // Puts the larger first, so "extra 5 8" gives e1 = 8 and e2 = 5. The check for a negative
      // value then needs to look at e2 alone.
      if (e2 > e1) std::swap(e1, e2);
      // The spread widens clearances: a negative extra would narrow them
      // below the rules.
      if (refuse_negative(e2, "extra") != 0) return 1;
      if (!r.next()) return 1;
      if (is_open(r.token)) {
        if (!r.next() || !word_is(r.token, "type")) return 1;
        for (;;) {
          if (!r.next()) return 1;
          if (is_close(r.token)) break;
          // Scratch rules show which cells the type covers, as in read_inter_layer_clearance; the
          // extras go to those cells in both matrices.
          rule_typ a, b;
          if (set_pair_gap(&a, r.token, e1, false) != 0 || set_pair_gap(&b, r.token, e2, false) != 0) {
            emit_message("unknownClearType", r.token);
            return 1;
          }
          for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
              if (a.clearance[i][j] != rule_typ::kUnset) rule->clearance[i][j] = e1, second[i][j] = e2;
        }
        if (!r.close()) return 1;
      } else {
        if (!is_close(r.token)) return 1;
        for (int i = 0; i < 8; ++i)
          for (int j = 0; j < 8; ++j) rule->clearance[i][j] = e1, second[i][j] = e2;
      }
    } else if (word_prefix(r.token, "keep_notch", 6)) {
      // The bare keyword sets just the flag; a number after it also becomes the rule's
      // accordion_gap.
      keep_notch_given = true;
      if (!r.next()) return 1;
      if (!is_close(r.token)) {
        unread_token();
        int32_t v;
        if (read_coord(&v) != 0) return 1;
        rule->accordion_gap = v;
        if (!r.close()) return 1;
      }
    } else {
      return 1;
    }
  }
  // Has to come after all clauses: row 2 of the rule's matrix is replaced by the scaled row 3 of
  // second, whatever the clauses put there. A smaller extra of 10 with a factor of 1.5 gives 15.
  for (int j = 0; j < 8; ++j) rule->clearance[2][j] = scaled_value(second[3][j]);
  return 0;
}

// ---------------------------------------------------------------------------

void check_device_layer_roles(int mode) {
  // Does its work for mode 1 only; other modes leave the flag as it is.
  if (mode != 1) return;
  bool n_diff = false, p_diff = false, well = false;
  for (int i = 1; i <= design_layer_count; ++i) {
    const int f = function_of(i);
    n_diff |= f == LAYER_FN_N_DIFFUSION;
    p_diff |= f == LAYER_FN_P_DIFFUSION;
    well |= is_well(f);
  }
  // Both kinds of diffusion and at least one well of either kind must be present. With one of them
  // missing the flag is left unchanged and not cleared.
  if (n_diff && p_diff && well) device_layers_present = true;
}
