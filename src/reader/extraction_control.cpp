/*
 * Reads a parenthesised settings file in one fixed order of sections and stores the values in the
 * shared pe_settings() record. The control_reader helpers report their own errors and return
 * false, so parse() chains them and stops at the first failure. Tokens come from the global token
 * reader, so the file must be open before parse() runs and closed after it. Values go into the
 * record while reading goes on, which is why a failed parse leaves the earlier sections set.
 */
#include "reader/extraction_control.h"

#include <cstring>
#include <string>

#include "database/keywords.h"
#include "database/layers.h"
#include "database/session/switches.h"
#include "reader/design_reader.h"
#include "reader/reader_services.h"
#include "rules/extraction.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/token_reader.h"

namespace {

constexpr const char* kFileContext = "parasitic extraction control file";

// Holds one token at a time: each next() overwrites it, so text() copies a word out before the
// next read.
struct control_reader {
  char token[kTokenBuffer] = {};
  int code = 0;

  bool next() { return read_token(&code, token, TOKEN_STRIP_QUOTES) == 0; }

  // The next token is the expected one (a parenthesis, or a keyword
  // compared over its first n letters).
  bool expect(const char* expected, int n, const char* context) {
    if (!next()) return report_unexpected_eof(context), false;
    // With n above 0 the word may be shortened, but not below n letters: for "substrate" with n =
    // 3, "sub" is accepted and "su" is refused. With n = 0 the whole token must match, as for
    // parentheses.
    const bool ok = n > 0 ? word_prefix(token, expected, n) && std::strlen(token) >= static_cast<size_t>(n)
                          : std::strcmp(token, expected) == 0;
    if (!ok) report_failed_to_get_token(expected, context);
    return ok;
  }
  bool open(const char* context) { return expect("(", 0, context); }
  bool close(const char* context) { return expect(")", 0, context); }
  bool section(const char* keyword, int n, const char* context) { return open(context) && expect(keyword, n, context); }

  bool text(std::string* out, const char* context) {
    if (!next()) return report_unexpected_eof(context), false;
    *out = token;
    return true;
  }

  bool integer(int* out, const char* context) { return read_int_or_report(out, context) == 0; }

  bool not_negative(int v, const char* context) {
    if (v >= 0) return true;
    show_token_error_context(true);
    emit_message("tokenNotPositiveInt", format_int(v), context);
    return false;
  }

  bool layer_mapping() {
    const char* context = "layer_mapping";
    extraction_settings& s = pe_settings();
    // Layers are numbered from 1, so slot 0 stays unused: 4 layers give 5 slots. -1 marks a layer
    // without a mapping, and the assign drops what an earlier read had left.
    s.layer_map.assign(static_cast<size_t>(design_layer_count) + 1, -1);
    for (;;) {
      if (!next()) return report_unexpected_eof(context), false;
      if (std::strcmp(token, "(") != 0) {
        // Handed back because it should be the ")" of the section, which parse() reads with
        // close().
        unread_token();
        return true;
      }
      if (!expect("map_layer", 3, context)) return false;
      std::string name;
      int number = 0;
      if (!text(&name, "map_layer")) return false;
      const layer_typ* l = find_design_layer(name.c_str());
      if (!l) {
        show_token_error_context(true);
        emit_message("layerNotFound", name.c_str());
        return false;
      }
      if (!integer(&number, "map_layer") || !not_negative(number, "map_layer")) return false;
      for (int i = 1; i <= design_layer_count; ++i)
        if (layer_record(i) == l) s.layer_map[static_cast<size_t>(i)] = number;
      if (!close("map_layer")) return false;
    }
  }

  bool parse() {
    extraction_settings& s = pe_settings();
    const char* top = "parasitic_extraction";
    if (!section(top, 12, kFileContext)) return false;
    if (!section("dynamic_library", 3, top) || !text(&s.library, "dynamic_library") || !close("dynamic_library"))
      return false;
    if (!section("coefficient_data", 4, top) || !text(&s.coefficients, "coefficient_data") ||
        !close("coefficient_data"))
      return false;
    if (!section("layer_mapping", 3, top) || !layer_mapping() || !close("layer_mapping")) return false;
    if (!section("substrate", 3, top) || !integer(&s.substrate, "substrate") || !close("substrate")) return false;
    int accuracy = 0;
    if (!section("accuracy", 3, top) || !integer(&accuracy, "accuracy") || !not_negative(accuracy, "accuracy") ||
        !close("accuracy"))
      return false;
    // Set only after the section has closed, so a bad accuracy leaves the old one in force; the
    // gap below is treated the same way.
    set_pe_accuracy(accuracy);
    int gap = 0;
    if (!section("coupling_gap", 4, top) || read_dimension_or_report(&gap, "coupling_gap") != 0) return false;
    // A gap of 0 is accepted; only negative ones are refused.
    if (gap < 0) {
      show_token_error_context(true);
      emit_message("parameterNegative", "coupling_gap");
      return false;
    }
    if (!close("coupling_gap")) return false;
    set_pe_coupling_gap(gap);
    return close(top);
  }
};

}  // namespace

bool read_extraction_control_file(const char* path) {
  if (open_sexpr_file(path, false) != 0) return false;
  control_reader r;
  const bool parsed = r.parse();
  close_sexpr_file();
  // No extraction library is loaded on this platform: "Simple" stays.
  if (parsed) emit_message("pePlatformNotSupported");
  return parsed;
}

void init_parasitic_extraction() {
  install_extraction_engines();
  // The engines are installed with or without a control file, and the outcome of the read is not
  // passed on to the caller.
  if (!startup.has_pe_setup) return;
  read_extraction_control_file(pe_setup_path().c_str());
}
