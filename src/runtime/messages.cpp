#include "runtime/messages.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/batch_answers.h"
#include "runtime/config_sources.h"
#include "runtime/display_hooks.h"
#include "runtime/hash_table.h"
#include "runtime/kw.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "runtime/shell_state.h"

bool error_log_mode = false;

namespace {

// Entries are keyed by their mnemonic.
const char* entry_key(const void* record) { return static_cast<const msg_def*>(record)->mnemonic; }
uint32_t entry_hash(const void* record, const hash_table* t) {
  return hash_string(entry_key(record), t->seed(), t->bucket_count(), false);
}
uint32_t key_hash(const void* key, const hash_table* t) {
  return hash_string(static_cast<const char*>(key), t->seed(), t->bucket_count(), false);
}
bool entry_equal(const void* a, const void* b, bool) { return strings_equal(entry_key(a), entry_key(b), false); }
bool key_equal(const void* key, const void* b, bool) {
  return strings_equal(static_cast<const char*>(key), entry_key(b), false);
}

// Every entry ever made; entries live until the process ends, also when the
// table's chain nodes have been given back.
std::vector<msg_def*>& all_entries() {
  static auto* entries = new std::vector<msg_def*>;
  return *entries;
}

hash_table& catalogue() {
  static auto* table = new hash_table("msg", 1021, false, entry_hash, key_hash, entry_equal, key_equal);
  return *table;
}

std::string global_prefix;
std::string class_prefix[6];
int defined_count = 0;

FILE* ofile = stdout;
std::string ofile_name;
msg_def* last_limited = nullptr;
bool ellipsis_pending = true;
FILE* error_log = nullptr;
bool error_log_tried = false;
// Where a signal handler can read it without allocating.
char error_log_path[4096] = "";
std::string message_area_text;

// The console stream of the stderr destination, chosen by the class: info
// and name texts are the run's log and go to standard output; warnings,
// errors, questions and form errors go to standard error.  A log sent to a
// file thus keeps what the run did, and the terminal still shows what needs
// attention.
FILE* console_stream(int klass) { return klass == MSG_INFO || klass == MSG_NAME ? stdout : stderr; }

const char* kUndefinedTemplate =
    "Undefined message mnemonic <$0>,\n  with params <$1> <$2> <$3> <$4> <$5> <$6> <$7> <$8> <$9> <$10>";

void free_buttons(msg_def* e) {
  if (!e->buttons) return;
  for (char** b = e->buttons; *b; ++b) free_string(*b);
  delete[] e->buttons;
  e->buttons = nullptr;
}

// ---- Parsing the catalogue ------------------------------------------------

struct parse_state {
  char token[kTokenBuffer];
  int code = 0;
  bool failed = false;
};

void header_error(const char* format, const char* arg = nullptr) {
  out_fprintf(stderr, "Error in message file:\n");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  out_fprintf(stderr, format, arg);
#pragma GCC diagnostic pop
}

// Reads a token with its quotes removed but escaped quotes kept.
int next(parse_state& p) {
  if (read_token(&p.code, p.token, 0) != 0) {
    p.token[0] = '\0';
    return 1;
  }
  char q = current_quote_char();
  char* w = p.token;
  for (char* r = p.token; *r; ++r) {
    if (*r == '\\' && r[1]) {
      *w++ = *r++;
      *w++ = *r;
      continue;
    }
    if (q && *r == q) continue;
    *w++ = *r;
  }
  *w = '\0';
  return 0;
}

// Backslash + n is a newline; a backslash before any other character keeps it.
std::string unescape(const char* s) {
  std::string out;
  for (; *s; ++s) {
    if (*s == '\\') {
      if (!s[1]) break;
      ++s;
      out += *s == 'n' ? '\n' : *s;
    } else {
      out += *s;
    }
  }
  return out;
}

bool need(parse_state& p) {
  if (next(p) != 0) {
    header_error("Unexpected EOF seen\n");
    p.failed = true;
    return false;
  }
  return true;
}

// Opens the next "( keyword ...)" item of a list: 1 with the keyword in
// p.token, 0 at the list's closing ")", -1 after an error it reported.
int open_item(parse_state& p) {
  if (!need(p)) return -1;
  if (std::strcmp(p.token, ")") == 0) return 0;
  if (std::strcmp(p.token, "(") != 0) {
    header_error("Expected '(' or ')', saw '%s'\n", p.token);
    p.failed = true;
    return -1;
  }
  return need(p) ? 1 : -1;
}

bool expect_close(parse_state& p) {
  if (!need(p)) return false;
  if (std::strcmp(p.token, ")") != 0) {
    header_error("Expected '(' or ')', saw '%s'\n", p.token);
    p.failed = true;
    return false;
  }
  return true;
}

int destination_bit(const char* w) {
  static const char* const kWords[] = {"stdout", "stderr", "msg_area", "beep", "ofile",
                                       "popup_modal", "popup_nonmodal", "win_popup"};
  for (int i = 0; i < 8; ++i)
    if (std::strcmp(w, kWords[i]) == 0) return 1 << i;
  return -1;
}

// After the keyword "destination": the words up to ")".
bool parse_destination(parse_state& p, unsigned& dest) {
  unsigned d = 0;
  int words = 0;
  for (;;) {
    if (!need(p)) return false;
    if (std::strcmp(p.token, ")") == 0) break;
    int bit = destination_bit(p.token);
    if (bit < 0) {
      header_error("Unknown destination '%s'\n", p.token);
      p.failed = true;
      return false;
    }
    d |= static_cast<unsigned>(bit);
    ++words;
  }
  if (words == 0) {
    out_fprintf(stderr, "destination keyword requires at least one parameter\n");
    p.failed = true;
    return false;
  }
  dest = d;
  return true;
}

bool parse_text_item(parse_state& p, std::string& out) {
  if (!need(p)) return false;
  out = p.token;
  return expect_close(p);
}

bool parse_msg(parse_state& p, int klass, const std::string& module_prefix, bool module_has_prefix,
               unsigned dest) {
  if (!need(p)) return false;
  if (std::strcmp(p.token, "(") == 0 || std::strcmp(p.token, ")") == 0) {
    header_error("msg keyword requires a mnemonic parameter\n");
    p.failed = true;
    return false;
  }
  std::string mnemonic = p.token;
  std::string text, prefix = module_prefix;
  bool has_text = false, has_prefix = module_has_prefix;
  std::vector<std::string> buttons;
  bool has_buttons = false;
  for (;;) {
    const int item = open_item(p);
    if (item < 0) return false;
    if (item == 0) break;
    std::string kw = p.token;
    const char* k = kw.c_str();
    if (strings_equal(k, "text", false)) {
      std::string t;
      if (!parse_text_item(p, t)) return false;
      text = unescape(t.c_str());
      has_text = true;
    } else if (strings_equal(k, "prefix", false)) {
      std::string t;
      if (!parse_text_item(p, t)) return false;
      prefix = unescape(t.c_str());
      has_prefix = true;
    } else if (strings_equal(k, "destination", false)) {
      if (!parse_destination(p, dest)) return false;
    } else if (strings_equal(k, "buttons", false)) {
      buttons.clear();
      has_buttons = true;
      for (;;) {
        if (!need(p)) return false;
        if (std::strcmp(p.token, ")") == 0) break;
        if (buttons.size() >= 3) {
          header_error("Only %s buttons may be specified\n", "3");
          continue;
        }
        buttons.push_back(unescape(p.token));
      }
      if (buttons.empty()) {
        out_fprintf(stderr, "buttons keyword requires at least one parameter\n");
        p.failed = true;
        return false;
      }
    } else if (strings_equal(k, "note", false)) {
      int depth = 1;
      while (depth > 0) {
        if (!need(p)) return false;
        if (std::strcmp(p.token, "(") == 0) ++depth;
        else if (std::strcmp(p.token, ")") == 0) --depth;
      }
    } else {
      header_error("Unrecognized keyword '%s' in 'msg' description\n", k);
      p.failed = true;
      return false;
    }
  }
  if (!has_text) {
    header_error("msg needs 'text', 'class', and 'prefix' fields\n");
    p.failed = true;
    return false;
  }
  std::vector<const char*> labels;
  for (const std::string& b : buttons) labels.push_back(b.c_str());
  labels.push_back(nullptr);
  define_message(mnemonic.c_str(), text.c_str(), klass, has_prefix ? prefix.c_str() : nullptr, dest,
                 has_buttons ? labels.data() : nullptr);
  ++defined_count;
  return true;
}

bool parse_module(parse_state& p, int klass, unsigned dest) {
  std::string prefix;
  bool has_prefix = false;
  for (;;) {
    const int item = open_item(p);
    if (item <= 0) return item == 0;
    std::string kw = p.token;
    if (strings_equal(kw.c_str(), "prefix", false)) {
      std::string t;
      if (!parse_text_item(p, t)) return false;
      prefix = unescape(t.c_str());
      has_prefix = true;
    } else if (strings_equal(kw.c_str(), "destination", false)) {
      if (!parse_destination(p, dest)) return false;
    } else if (strings_equal(kw.c_str(), "msg", false)) {
      if (!parse_msg(p, klass, prefix, has_prefix, dest)) return false;
    } else {
      header_error("Unknown top-level token '%s'\n", kw.c_str());
      p.failed = true;
      return false;
    }
  }
}

int class_index(const char* name) {
  static const char* const kNames[] = {"info", "name", "warning", "error", "question", "guispec"};
  for (int i = 0; i < 6; ++i)
    if (strings_equal(name, kNames[i], false)) return i;
  return -1;
}

bool parse_class(parse_state& p, unsigned dest) {
  if (!need(p)) return false;
  int klass = class_index(p.token);
  if (klass < 0) {
    header_error("Unrecognized message class '%s'\n", p.token);
    klass = MSG_INFO;
  }
  for (;;) {
    const int item = open_item(p);
    if (item <= 0) return item == 0;
    std::string kw = p.token;
    if (strings_equal(kw.c_str(), "prefix", false)) {
      std::string t;
      if (!parse_text_item(p, t)) return false;
      class_prefix[klass] = unescape(t.c_str());
    } else if (strings_equal(kw.c_str(), "destination", false)) {
      if (!parse_destination(p, dest)) return false;
    } else if (strings_equal(kw.c_str(), "module", false)) {
      if (!parse_module(p, klass, dest)) return false;
    } else {
      header_error("Unknown token '%s' as child of class\n", kw.c_str());
      p.failed = true;
      return false;
    }
  }
}

int parse_catalogue() {
  parse_state p;
  if (next(p) != 0 || std::strcmp(p.token, "(") != 0 || next(p) != 0 ||
      !strings_equal(p.token, "messages", false)) {
    header_error("Message file must start with '(messages'\n");
    return 1;
  }
  unsigned dest = DEST_STDERR;
  for (;;) {
    const int item = open_item(p);
    if (item <= 0) return item < 0 ? 1 : 0;
    std::string kw = p.token;
    if (strings_equal(kw.c_str(), "prefix", false)) {
      std::string t;
      if (!parse_text_item(p, t)) return 1;
      global_prefix = unescape(t.c_str());
    } else if (strings_equal(kw.c_str(), "destination", false)) {
      if (!parse_destination(p, dest)) return 1;
    } else if (strings_equal(kw.c_str(), "class", false)) {
      if (!parse_class(p, dest)) return 1;
    } else {
      header_error("Unknown top-level token '%s'\n", kw.c_str());
      return 1;
    }
  }
}

int load_from_pushed_source() {
  defined_count = 0;
  // Catalogue texts keep escaped quotes until their escapes are applied.
  set_keep_quotes_option(true);
  int r = parse_catalogue();
  close_config_source();
  return r;
}

// ---- Emission helpers -----------------------------------------------------

const char* const* pack(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                        const char* a6, const char* a7, const char* a8, const char* a9, const char* a10,
                        const char* (&out)[10]) {
  out[0] = a1; out[1] = a2; out[2] = a3; out[3] = a4; out[4] = a5;
  out[5] = a6; out[6] = a7; out[7] = a8; out[8] = a9; out[9] = a10;
  return out;
}

bool open_error_log() {
  if (error_log_tried) return error_log != nullptr;
  error_log_tried = true;
  std::string path;
  int fd = make_temporary_file("err", path);
  if (fd < 0) {
    emit_message("fileOpenFail", path.c_str());
    return false;
  }
  // Made, the file is the program's to remove, whether it ends normally,
  // on an error code or by exit() deep inside.
  if (path.size() < sizeof error_log_path) {
    std::memcpy(error_log_path, path.c_str(), path.size() + 1);
    kwAtExit(remove_error_log, 50);
  }
  error_log = fdopen(fd, "w");
  if (!error_log) {
    ::close(fd);
    emit_message("fileOpenFail", path.c_str());
    return false;
  }
  out_fprintf(error_log, "## The following messages were generated by %s at invocation time:\n\n", "kestrove");
  out_fprintf(error_log, "%s\n", std::string(65, '-').c_str());
  std::fflush(error_log);
  return true;
}

}  // namespace

const char* error_log_file() { return error_log_path; }

void close_error_log() {
  if (!error_log) return;
  std::fclose(error_log);
  error_log = nullptr;
}

void remove_error_log() {
  close_error_log();
  remove_error_log_in_signal();
}

void remove_error_log_in_signal() {
  if (!error_log_path[0]) return;
  ::unlink(error_log_path);
  error_log_path[0] = '\0';
}

// ---------------------------------------------------------------------------
// The catalogue

int load_message_file() {
  if (open_config_source(message_source_name()) != 0) {
    out_fprintf(stderr, "Couldn't open %s file, no message text available\n", message_source_name());
    return 1;
  }
  return load_from_pushed_source();
}

int load_message_text(const char* source_name, const char* text) {
  run_command_string(text, "# ();");
  set_command_syntax(0, '"', '#', "# ();", nullptr);
  (void)source_name;
  return load_from_pushed_source();
}

msg_def* find_message(const char* mnemonic) {
  if (!mnemonic) return nullptr;
  return static_cast<msg_def*>(catalogue().find(mnemonic));
}

msg_def* find_or_add_message(const char* mnemonic) {
  if (msg_def* e = find_message(mnemonic)) return e;
  auto* e = new msg_def;
  e->mnemonic = dup_string(mnemonic);
  all_entries().push_back(e);
  catalogue().insert(e);
  return e;
}

void set_message_buttons(msg_def* e, const char* const* labels) {
  free_buttons(e);
  if (!labels) return;
  int n = 0;
  while (labels[n] && n < 3) ++n;
  e->buttons = new char*[static_cast<size_t>(n) + 1];
  for (int i = 0; i < n; ++i) e->buttons[i] = dup_string(labels[i]);
  e->buttons[n] = nullptr;
}

msg_def* define_message(const char* mnemonic, const char* text, int klass, const char* prefix,
                        unsigned destinations, const char* const* buttons) {
  msg_def* e = find_or_add_message(mnemonic);
  replace_string(&e->text, text);
  free_string(e->prefix);
  e->prefix = dup_string(prefix);
  e->klass = klass;
  e->destinations = static_cast<unsigned char>(destinations);
  set_message_buttons(e, buttons);
  return e;
}

int message_button_count(char* const* buttons) {
  int n = 0;
  if (buttons)
    while (buttons[n]) ++n;
  return n;
}

int defined_message_count() { return defined_count; }
const char* global_message_prefix() { return global_prefix.c_str(); }

char* format_message_text(const char* text, const char* mnemonic, const char* const args[10]) {
  const char* values[11];
  values[0] = mnemonic;
  for (int i = 0; i < 10; ++i) values[i + 1] = args ? args[i] : nullptr;
  size_t lengths[11];
  for (int i = 0; i < 11; ++i) lengths[i] = values[i] ? std::strlen(values[i]) : 0;
  auto walk = [&](char* out) -> size_t {
    size_t n = 0;
    for (const char* p = text; *p; ++p) {
      if (*p == '$' && std::isdigit(static_cast<unsigned char>(p[1]))) {
        int v = p[1] - '0';
        ++p;
        if (v == 1 && p[1] == '0') {
          v = 10;
          ++p;
        }
        if (out && lengths[v]) std::memcpy(out + n, values[v], lengths[v]);
        n += lengths[v];
      } else {
        if (out) out[n] = *p;
        ++n;
      }
    }
    return n;
  };
  size_t expected = walk(nullptr);
  char* result = new char[expected + 1];
  size_t actual = walk(result);
  result[actual] = '\0';
  if (actual != expected)
    out_fprintf(stderr, "Internal error, format length %d instead of expected %d\n", static_cast<int>(actual),
                static_cast<int>(expected));
  return result;
}

char* message_text(const char* mnemonic, const char* a1, const char* a2, const char* a3, const char* a4,
                   const char* a5, const char* a6, const char* a7, const char* a8, const char* a9,
                   const char* a10) {
  const char* args[10];
  pack(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, args);
  msg_def* e = find_message(mnemonic);
  return format_message_text(e && e->text ? e->text : kUndefinedTemplate, mnemonic, args);
}

std::string message_string(const char* mnemonic, const char* a1) {
  char* text = message_text(mnemonic, a1);
  std::string out = text ? text : "";
  delete[] text;
  return out;
}

char* message_text_if_defined(const char* mnemonic, const char* a1, const char* a2, const char* a3,
                              const char* a4, const char* a5, const char* a6, const char* a7, const char* a8,
                              const char* a9, const char* a10) {
  msg_def* e = find_message(mnemonic);
  if (!e || !e->text) return nullptr;
  const char* args[10];
  pack(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, args);
  return format_message_text(e->text, mnemonic, args);
}

char* message_text_or_mnemonic(const char* mnemonic, const char* a1, const char* a2, const char* a3,
                               const char* a4, const char* a5, const char* a6, const char* a7,
                               const char* a8, const char* a9, const char* a10) {
  msg_def* e = find_message(mnemonic);
  if (!e || !e->text) return dup_string(mnemonic);
  const char* args[10];
  pack(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, args);
  return format_message_text(e->text, mnemonic, args);
}

// ---------------------------------------------------------------------------
// Emission

void print_message_entry(FILE* stream, const msg_def* e, const char* text) {
  std::string out = global_prefix;
  if (e->klass >= 0 && e->klass < 6) out += class_prefix[e->klass];
  if (e->prefix) out += e->prefix;
  for (const char* p = text; *p; ++p) {
    out += *p;
    if (*p == '\n') out += global_prefix;
  }
  out += '\n';
  out_fprintf(stream, "%s", out.c_str());
  std::fflush(stream);
}

namespace {
int message_mute_depth = 0;
}  // namespace

int emit_message(const char* mnemonic, const char* a1, const char* a2, const char* a3, const char* a4,
                 const char* a5, const char* a6, const char* a7, const char* a8, const char* a9,
                 const char* a10) {
  const char* args[10];
  pack(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, args);
  msg_def* e = find_message(mnemonic);
  if (message_mute_depth > 0) return -1;
  if (e) ++e->emitted_count;
  return emit_message_entry(e, mnemonic, args);
}

muted_messages::muted_messages() { ++message_mute_depth; }
muted_messages::~muted_messages() { --message_mute_depth; }

int emit_message_entry(msg_def* e, const char* mnemonic, const char* const args[10]) {
  if (message_mute_depth > 0) return -1;
  char* text = format_message_text(e && e->text ? e->text : kUndefinedTemplate, mnemonic, args);
  if (!e || !e->text) {
    out_fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    delete[] text;
    return -1;
  }
  bool to_std = false;
  if (e->destinations & DEST_STDOUT) {
    print_message_entry(stdout, e, text);
    to_std = true;
  }
  if (e->destinations & DEST_STDERR) {
    FILE* console = console_stream(e->klass);
    if (!(console == stdout && (e->destinations & DEST_STDOUT))) print_message_entry(console, e, text);
    to_std = true;
  }
  if (e->destinations & DEST_MSG_AREA) {
    message_area_text = text;
    show_in_message_area(text);
  }
  if (e->destinations & DEST_OFILE) {
    bool is_std = ofile == stdout || ofile == stderr;
    if (!(is_std && to_std)) print_message_entry(ofile, e, text);
  }
  int result = -1;
  bool popup = e->destinations & (DEST_POPUP_MODAL | DEST_POPUP_NONMODAL | DEST_WIN_POPUP);
  bool loading = error_log_mode && (e->klass == MSG_WARNING || e->klass == MSG_ERROR);
  if (popup || loading) result = show_message_dialog(e->destinations & (DEST_POPUP_MODAL | DEST_WIN_POPUP), e, text);
  delete[] text;
  return result;
}

int show_message_dialog(bool modal, msg_def* e, const char* text) {
  if (e->popup_count < 0) return -1;
  bool error_or_warning = e->klass == MSG_WARNING || e->klass == MSG_ERROR;
  if (error_or_warning && error_log_mode && !(e->destinations & (DEST_POPUP_MODAL | DEST_WIN_POPUP))) {
    if (open_error_log()) {
      print_message_entry(error_log, e, text);
      out_fprintf(error_log, "%s\n", std::string(65, '-').c_str());
      std::fflush(error_log);
    }
    return -1;
  }
  if (!(e->destinations & (DEST_POPUP_MODAL | DEST_POPUP_NONMODAL | DEST_WIN_POPUP))) return -1;
  ++e->popup_count;
  if (e->popup_count == 6 && (e->destinations & (DEST_STDERR | DEST_MSG_AREA))) {
    if (graphics_level == 0) {
      // Without graphics no popup was shown: the text went to its other
      // destinations only, and a notice about popups would mislead.
      e->popup_count = -1;
    } else if (do_file_depth > 0) {
      emit_message("maxMsgBatch", "5");
      e->popup_count = -1;
    } else if (emit_message("maxMsgInteractive", text, "5") == 0) {
      e->popup_count = -1;
    }
  }
  if (e->popup_count < 0) return -1;
  int count = message_button_count(e->buttons);
  if (graphics_level > 0) {
    // The dialog's icon follows the class: information for notices and
    // names, a warning for warnings and questions, an error for the rest.
    const int style = e->klass == MSG_INFO || e->klass == MSG_NAME ? 0
                      : e->klass == MSG_WARNING || e->klass == MSG_QUESTION ? 1
                                                                            : 2;
    std::string shown = e->klass >= 0 && e->klass < 6 ? class_prefix[e->klass] : std::string();
    shown += '\n';
    if (e->prefix) shown += e->prefix;
    shown += text;
    int answer = -1;
    if (gui_message_box("message", e->mnemonic, shown.c_str(), style, modal, e->buttons, count, &answer))
      return answer;
  }
  // Without graphics: a plain notice needs no answer; a question is asked on
  // the console.
  if (count == 0) return 0;
  if (!someone_to_answer()) {
    take_default_answer(text, e->buttons[0]);
    return 0;
  }
  return ask_console_choice(text, e->buttons, count);
}

int ask_console_choice(const char* text, char* const* labels, int count) {
  out_fprintf(stderr, "# %s\n", text);
  for (int i = 0; i < count; ++i) out_fprintf(stderr, "# %d) %s\n", i, labels[i]);
  std::fflush(stderr);
  for (;;) {
    out_fprintf(stderr, "# Choose one: ");
    std::fflush(stderr);
    char line[256];
    if (!std::fgets(line, sizeof line, stdin)) return -1;
    size_t len = std::strlen(line);
    if (len && line[len - 1] == '\n') line[--len] = '\0';
    bool digits = true;
    for (size_t i = 0; i < len; ++i)
      if (!std::isdigit(static_cast<unsigned char>(line[i]))) digits = false;
    if (digits) {
      int n = len ? std::atoi(line) : 0;
      if (n >= 0 && n < count) return n;
      continue;
    }
    int match = -1, matches = 0;
    for (int i = 0; i < count; ++i)
      if (strncasecmp(line, labels[i], len) == 0) {
        match = i;
        ++matches;
      }
    if (matches == 1) return match;
    out_fprintf(stderr, matches > 1 ? "# Sorry, ambiguous answer\n" : "# Sorry, unrecognized answer\n");
  }
}

int emit_message_limited(int n, const char* mnemonic, const char* a1, const char* a2, const char* a3,
                         const char* a4, const char* a5, const char* a6, const char* a7, const char* a8,
                         const char* a9, const char* a10) {
  msg_def* e = find_message(mnemonic);
  if (e && last_limited == e) {
    if (e->emitted_count <= n)
      return emit_message(mnemonic, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
    if (ellipsis_pending) {
      ellipsis_pending = false;
      emit_message("oneCharString", "...");
    }
    return -1;
  }
  if (last_limited) last_limited->emitted_count = 0;
  ellipsis_pending = true;
  last_limited = e;
  if (e) e->emitted_count = 0;
  return emit_message(mnemonic, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}

void forget_last_message() {
  if (last_limited) last_limited->emitted_count = 0;
  last_limited = nullptr;
}

void emit_message_to_file(FILE* stream, const char* label, const char* mnemonic, const char* a1,
                          const char* a2, const char* a3, const char* a4, const char* a5, const char* a6,
                          const char* a7, const char* a8, const char* a9, const char* a10) {
  if (stream == stdout || stream == stderr) {
    emit_message(mnemonic, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
    return;
  }
  char* text = message_text_if_defined(mnemonic, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
  if (!text) return;
  if (label) out_fprintf(stream, "# %s%s%s\n", label, ": ", text);
  else out_fprintf(stream, "# %s%s%s\n", "", " ", text);
  delete[] text;
}

int ask_message(bool modal, const char* mnemonic, const char* a1, const char* a2, const char* a3,
                const char* a4, const char* a5, const char* a6, const char* a7, const char* a8, const char* a9,
                const char* a10) {
  msg_def* e = find_message(mnemonic);
  if (!e || !e->text) {
    if (trace_output_on) out_printf("## NOTE: can not find %s from msg_txt.cfg\n", mnemonic);
    return -1;
  }
  const char* args[10];
  pack(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, args);
  char* text = format_message_text(e->text, mnemonic, args);
  int r = show_message_dialog(modal, e, text);
  delete[] text;
  return r;
}

void uncount_message(const char* mnemonic) {
  msg_def* e = find_message(mnemonic);
  if (e && e->popup_count > 0) --e->popup_count;
}

FILE* message_output_file() { return ofile; }

void close_message_output_file() {
  if (ofile != stdout && ofile) {
    std::fclose(ofile);
    ofile = stdout;
    emit_message("msgFileClose", ofile_name.c_str());
  }
}

void set_message_output_file(const char* file_name) {
  close_message_output_file();
  if (!file_name || !*file_name) return;
  std::string path = expand_file_name(file_name);
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    emit_message("fileOpenFail", path.c_str());
    return;
  }
  ofile = f;
  ofile_name = file_name;
}

void clear_message_area() {
  message_area_text.clear();
  show_in_message_area("");
}
const char* last_message_area_text() { return message_area_text.c_str(); }

int testmessage_command() {
  char mnemonic[kTokenBuffer];
  int code;
  if (read_token(&code, mnemonic, TOKEN_STRIP_QUOTES) != 0) {
    out_fprintf(stderr, "testmessage command requires at least one parameter, the mnemonic\n");
    return 1;
  }
  std::string args[10];
  const char* a[10] = {};
  for (int i = 0; i < 10; ++i) {
    char token[kTokenBuffer];
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) break;
    args[i] = token;
    if (!args[i].empty() && args[i].back() == '\n') args[i].pop_back();
    a[i] = args[i].c_str();
  }
  if (trace_output_on) {
    out_printf("Msg <%s> [%s] [%s] [%s] [%s] [%s] [%s] [%s] [%s] [%s] [%s]\n", mnemonic, args[0].c_str(),
               args[1].c_str(), args[2].c_str(), args[3].c_str(), args[4].c_str(), args[5].c_str(),
               args[6].c_str(), args[7].c_str(), args[8].c_str(), args[9].c_str());
    std::fflush(stdout);
  }
  int r = emit_message(mnemonic, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
  if (trace_output_on) {
    if (r == -1) out_printf("# -- no button press\n");
    else out_printf("# -- pressed button %d\n", r);
  }
  return 0;
}
