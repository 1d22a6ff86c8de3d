/*
 * Reads the coupled-length, segment and noise items of a rule and stores them as entries of its
 * parallel or tandem list. The three readers collect the sub-items in any order, check them after
 * the closing parenthesis, and store through set_segment_value. The "off" forms go through
 * drop_segment_values, which also sets the rule's off flags. The current noise mode decides which
 * items count: segment rules need a mode of at most 1, and a noise value must suit the mode.
 */
#include "reader/coupled_length_items.h"

#include "database/check_settings.h"
#include "database/units.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "reader/rule_items.h"
#include "database/rule_record.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

// Segment and noise entries of one direction share this list, so removals have to say which of the
// two they mean.
segment_rule_entry** list_of(rule_typ* rule, int direction) {
  return direction == COUPLING_TANDEM ? &rule->tandem_segments : &rule->parallel_segments;
}

// There is one angle per direction and not one per entry, so the item stored last sets it for the
// whole list.
int16_t* angle_of(rule_typ* rule, int direction) {
  return direction == COUPLING_TANDEM ? &rule->tandem_angle : &rule->parallel_angle;
}

bool segment_models() { return get_noise_mode() <= 1; }

// Passes over the rest of the item up to its ")".
int skip_item() { return skip_sexpr(); }

struct sub_items {
  char token[kTokenBuffer] = {};
  int code = 0;
  bool next() { return read_token(&code, token) == 0; }
};

// A gap: non-negative for parallel coupling, signed for tandem.
int read_gap(int direction, int32_t* out) {
  if (direction == COUPLING_TANDEM) return read_coord(out);
  return read_nonneg_coord(out);
}

// A real per length becomes a real per database unit.
double per_database_unit(double v) {
  // A value of 0.5 per user unit at a resolution of 1000 becomes 0.0005, so multiplying it by a
  // database length gives the same total. Without a positive resolution the value stays as it is.
  const double r = current_resolution();
  return v != 0.0 && r > 0 ? v / r : v;
}

}  // namespace

void set_segment_value(rule_typ* rule, int direction, int angle, int32_t length, int32_t gap, double weight) {
  *angle_of(rule, direction) = static_cast<int16_t>(angle);
  // The angle has already been stored at this point, so it changes even when the call only removes
  // entries. Noise entries are left alone.
  if (length < 0) {
    drop_segment_entries(list_of(rule, direction), false, true);
    return;
  }
  set_segment_entry(list_of(rule, direction), length, gap, weight);
}

void drop_segment_values(rule_typ* rule, int direction, bool noise, bool segment) {
  namespace b = rule_flag_bits;
  // Entries go first and flags follow. The flags stay set until read_segment_item or
  // read_noise_item meets an item of that direction that is not "off".
  drop_segment_entries(list_of(rule, direction), noise, segment);
  const bool parallel = direction != COUPLING_TANDEM;
  if (noise) rule->rule_flags |= parallel ? b::kParallelNoiseOff : b::kTandemNoiseOff;
  if (segment) rule->rule_flags |= parallel ? b::kParallelSegmentOff : b::kTandemSegmentOff;
}

int read_coupled_length(rule_typ* rule, int direction) {
  // The item is still consumed to its ")" and counts as success, so the surrounding rule can be
  // read on.
  if (!segment_models()) {
    emit_message("ignoringSegmentRule");
    return skip_item();
  }
  int32_t length;
  if (read_nonneg_coord(&length) != 0) return 1;
  int32_t gap = -1;
  int angle = -1;
  bool have_gap = false;
  sub_items s;
  for (;;) {
    if (!s.next()) return 1;
    if (is_close(s.token)) break;
    if (!is_open(s.token) || !s.next()) return 1;
    if (word_is(s.token, "gap")) {
      if (read_nonneg_coord(&gap) != 0) return 1;
      have_gap = true;
    } else if (word_is(s.token, "angle")) {
      if (read_int(&angle) != 0) return 1;
    } else {
      return 1;
    }
    if (!s.next() || !is_close(s.token)) return 1;
  }
  if (!have_gap) {
    emit_message("missingParameter", "gap");
    return 1;
  }
  // A length of 0 is kept, but a positive one may not be shorter than the gap: length 5 with gap 8
  // is stored as 8.
  if (length > 0 && length < gap) {
    emit_message("resetLengthGap");
    length = gap;
  }
  set_segment_value(rule, direction, angle, length, gap, 0.0);
  return 0;
}

int read_segment_item(rule_typ* rule, int direction) {
  namespace b = rule_flag_bits;
  const char* keyword = direction == COUPLING_TANDEM ? "tandem_segment" : "parallel_segment";
  sub_items s;
  if (!s.next()) return report_unexpected_eof(keyword);
  const bool models = segment_models();
  if (!models) emit_message("ignoringSegmentRule");
  // "off" takes effect in every noise mode, which is why it is tested before the item is skipped
  // for a mode without segment rules.
  if (word_is(s.token, "off")) {
    if (!s.next() || !is_close(s.token)) return report_failed_to_get_token(")", "off");
    drop_segment_values(rule, direction, false, true);
    return 0;
  }
  // The word read was not "off" but the start of the sub-items, so both the skip and the loop need
  // it back.
  unread_token();
  if (!models) return skip_item();
  rule->rule_flags &= ~(direction == COUPLING_TANDEM ? b::kTandemSegmentOff : b::kParallelSegmentOff);
  // A limit that stays at -1 makes set_segment_value remove the direction's segment entries, so an
  // item with a gap alone clears them.
  int32_t gap = 0, limit = -1;
  int angle = -1;
  bool have_gap = false, have_limit = false;
  for (;;) {
    if (!s.next()) return 1;
    if (!is_open(s.token)) {
      if (!is_close(s.token)) return 1;
      break;
    }
    if (!s.next()) return 1;
    if (word_is(s.token, "gap")) {
      if (read_gap(direction, &gap) != 0) return 1;
      have_gap = true;
    } else if (word_is(s.token, "limit")) {
      if (read_nonneg_coord(&limit) != 0) return 1;
      have_limit = true;
    } else if (word_is(s.token, "angle")) {
      if (read_int(&angle) != 0) return 1;
    } else {
      return 1;
    }
    if (!s.next() || !is_close(s.token)) return 1;
  }
  if (!have_gap) {
    emit_message("missingParameter", "gap");
    return 1;
  }
  // A negative tandem gap without a limit gets 0, as -1 would remove entries instead of adding
  // one. A negative gap also needs no raising of the limit.
  if (direction == COUPLING_TANDEM && gap < 0) {
    if (!have_limit) limit = 0;
  } else if (limit > 0 && limit < gap) {
    emit_message("resetLengthGap");
    limit = gap;
  }
  set_segment_value(rule, direction, angle, limit, gap, 0.0);
  return 0;
}

int read_noise_item(rule_typ* rule, int direction) {
  namespace b = rule_flag_bits;
  const char* keyword = direction == COUPLING_TANDEM ? "tandem_noise" : "parallel_noise";
  sub_items s;
  if (!s.next()) return report_unexpected_eof(keyword);
  if (word_is(s.token, "off")) {
    if (!s.next() || !is_close(s.token)) return 1;
    drop_segment_values(rule, direction, true, false);
    return 0;
  }
  unread_token();
  rule->rule_flags &= ~(direction == COUPLING_TANDEM ? b::kTandemNoiseOff : b::kParallelNoiseOff);
  const int model = get_noise_mode();
  int32_t gap = 0, threshold = -1;
  int angle = -1;
  double value = 0.0;
  bool have_gap = false, have_threshold = false, have_value = false, dropped = false;
  for (;;) {
    if (!s.next()) return 1;
    if (!is_open(s.token)) {
      if (!is_close(s.token)) return 1;
      break;
    }
    if (!s.next()) return 1;
    if (word_is(s.token, "gap")) {
      if (read_gap(direction, &gap) != 0) return 1;
      have_gap = true;
    } else if (word_is(s.token, "threshold")) {
      if (read_nonneg_coord(&threshold) != 0) return 1;
      have_threshold = true;
    } else if (word_is(s.token, "weight") || word_is(s.token, "coupling_capacitance")) {
      const bool weight = word_is(s.token, "weight");
      double v;
      if (read_real(&v) != 0) return 1;
      // weight belongs to modes up to 1 and coupling_capacitance to mode 2 alone. A mismatch only
      // marks the item, so its remaining sub-items are still read up to the ")".
      if (weight && model > 1) {
        emit_message("ignoringZOR1NoiseRule");
        dropped = true;
      } else if (!weight && model != 2) {
        emit_message("ignoringZOR2NoiseRule");
        dropped = true;
      }
      value = per_database_unit(v);
      have_value = true;
    } else if (word_is(s.token, "angle")) {
      if (read_int(&angle) != 0) return 1;
    } else {
      return 1;
    }
    if (!s.next() || !is_close(s.token)) return 1;
  }
  // A value for another mode is no error: nothing is stored, though the noise off flag has already
  // been cleared.
  if (dropped) return 0;
  const char* value_name = model <= 1 ? "weight" : "coupling_capacitance";
  // The return for a missing gap comes only after the value checks, so one pass can report both
  // missing parameters.
  if (!have_gap) emit_message("missingParameter", "gap");
  if (!have_value) {
    emit_message("missingParameter", value_name);
    return 1;
  }
  if (value < 0) {
    emit_message("parameterNegative", value_name);
    return 1;
  }
  if (!have_gap) return 1;
  if (direction == COUPLING_TANDEM && gap < 0) {
    // A missing threshold is still -1 here and silently becomes the gap; only a threshold that was
    // given is reported when raised. The length handed on is thus never negative, and
    // set_segment_value always enters it.
    if (!have_threshold) threshold = 0;
  } else if (threshold < gap) {
    if (have_threshold) emit_message("resetLengthGap");
    threshold = gap;
  }
  set_segment_value(rule, direction, angle, threshold, gap, value);
  return 0;
}
