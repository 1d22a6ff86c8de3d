#include "route/global/layer_directions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "runtime/display_hooks.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

constexpr const char* kCommand = "define groute_layer_dir";

// Layer codes: 0 none, 1 vertical, 2 horizontal, 3 orthogonal; the
// request: 1 vertical, 2 horizontal, 3 by the area's aspect ratio.
struct area_directions {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::vector<int> codes;
  int request = 3;
  bool named = false;
};

int direction_code(const char* word) {
  if (word_prefix(word, "vertical", 4)) return 1;
  if (word_prefix(word, "horizontal", 4)) return 2;
  if (word_prefix(word, "orthogonal", 4)) return 3;
  return 0;
}

// One group after its "(": 0, or 1 on an error (reported).
int read_group(area_directions* a) {
  char word[kTokenBuffer];
  char value[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(kCommand);
  if (read_token(&code, value, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(kCommand);
  if (word_prefix(word, "conduit_direction", 4)) {
    if (word_prefix(value, "vertical", 4)) a->request = 1;
    else if (word_is(value, "horizontal")) a->request = 2;
    else if (!word_is(value, "as_aspect_ratio")) return emit_message("unknownOption", kCommand, value), 1;
  } else {
    const layer_typ* layer = find_design_layer(word);
    if (!layer || layer->index <= 0 || layer->index >= static_cast<int>(a->codes.size()))
      return emit_message("layerNotFound", word), 1;
    const int c = direction_code(value);
    // A direction it does not know leaves the layer to be filled like an
    // unnamed one.
    if (c == 0) emit_message("unknownOption", kCommand, value);
    a->codes[layer->index] = c;
    a->named = true;
  }
  if (read_token(&code, word) != 0 || !is_close(word)) return report_expected_parens(word, kCommand);
  return 0;
}

}  // namespace

int groute_layer_dir_command() {
  area_directions a;
  a.codes.assign(static_cast<size_t>(design_layer_count) + 1, 0);
  if (read_point_checked(&a.x1, &a.y1, kCommand) != 0 || read_point_checked(&a.x2, &a.y2, kCommand) != 0) return 1;
  if (a.x1 > a.x2) std::swap(a.x1, a.x2);
  if (a.y1 > a.y2) std::swap(a.y1, a.y2);
  char token[kTokenBuffer];
  int code = 0;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof(kCommand);
    if (is_close(token)) break;
    if (!is_open(token)) return report_expected_parens(token, kCommand);
    if (read_group(&a) != 0) return 1;
  }
  if (!a.named) {
    emit_message("optionMissing", kCommand, "(<layer_id> direction)");
    return 0;
  }
  // Stand-in until the global pass loop keeps user-defined direction
  // regions: the directions are not taken, which is reported as when no
  // global-routing cells exist.
  gui_beep();
  emit_message("noGcell");
  return 0;
}
