/*
 * Shows report files in text windows and keeps one record per window in a shared list, by which
 * windows are found, refreshed and closed. A report goes to the viewer of ZOR_REPORT_CMD if that
 * is set; otherwise its file is read, and a window with the same path, title and key is updated or
 * a new one is built. The record enters the list before its widgets are made and leaves it when
 * the text widget is destroyed. The search widgets of a window share the search record which that
 * entry owns.
 */
#include "gui/shell/report_window.h"

#include <strings.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <sstream>
#include <vector>

#include "gui/toolkit/form.h"
#include "gui/toolkit/form_window.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/managers.h"
#include "output/output_files.h"
#include "platform/process_start.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/product.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "runtime/strings.h"
#include "runtime/variables.h"

namespace {

// The record owns the search state but not the text widget, which is null until build_window has
// made it. The search field, buttons and edit handler hold plain pointers to the search state, so
// they must not use it once the record is erased.
struct report_window_record {
  std::string path, title, key;
  ZORWTextWindow* text = nullptr;
  std::string form;  // the form instance that holds the window
  std::unique_ptr<report_search_record> search;
};

// Newest first.
std::list<report_window_record>& records() {
  // Never deleted, so a text widget destroyed while the program exits still finds the list.
  static auto* r = new std::list<report_window_record>;
  return *r;
}

// Only counts up, so a form name is not used again after its window closes: once report_window_1
// is gone, the next is still report_window_2.
int windows_made = 0;

void report_window_destroyed(const ZORWTextWindow* text) {
  auto& list = records();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->text == text) {
      // This frees the search record as well and invalidates the iterator, hence the return at
      // once.
      list.erase(it);
      return;
    }
  if (trace_output_on) out_printf("## Internal report_window_destroyed error\n");
}

// The text widget: its going unregisters its window.
class report_text : public ZORWTextWindow {
 public:
  report_text(ZORWManager* parent) : ZORWTextWindow("fileWidget", parent, 80, 24) {}
  ~report_text() override { report_window_destroyed(this); }
};

// The search field: Return searches forward; an edit makes the search
// fresh.
class search_field : public ZORWTextField {
 public:
  search_field(ZORWManager* parent, report_search_record* search)
      : ZORWTextField("search_text", parent, "", false, false, 20), search_(search) {}
  bool enter() override {
    report_search(*search_, false);
    return true;
  }

 private:
  report_search_record* search_;
};

class search_button : public ZORWPushButton {
 public:
  search_button(ZORWManager* parent, const char* name, const char* shown, report_search_record* search, bool backward)
      : ZORWPushButton(shown, parent, true), search_(search), backward_(backward) {
    setName(name);
  }
  int handleCommand(uint32_t command, void*) override {
    // Only a command whose upper 16 bits are zero starts a search; 0 is returned for others.
    if ((command >> 16) != 0) return 0;
    report_search(*search_, backward_);
    return 1;
  }

 private:
  report_search_record* search_;
  bool backward_;
};

// Save writes the text shown into the file named in the field beside it.
class save_button : public ZORWPushButton {
 public:
  save_button(ZORWManager* parent, const ZORWTextWindow* text, const ZORWTextField* file)
      : ZORWPushButton("Save", parent, true), text_(text), file_(file) {
    setName("report_save");
  }
  int handleCommand(uint32_t command, void*) override {
    if ((command >> 16) != 0) return 0;
    // The file name is read at the moment of the press, so it is the one typed last. The result of
    // the save is not passed on.
    save_report_text(text_, file_->getValue());
    return 1;
  }

 private:
  const ZORWTextWindow* text_;
  const ZORWTextField* file_;
};

// Marks the search fresh when its field is edited.
class edited_handler : public ZORWEventHandler {
 public:
  explicit edited_handler(report_search_record* search) : ZORWEventHandler(ZORW_VALUE_CHANGED, nullptr), search_(search) {}
  int fire(ZORWEventMapHolder*) override {
    // A fresh search is not confined to the selected text; report_search clears the mark after a
    // hit.
    search_->fresh = true;
    return 1;
  }

 private:
  report_search_record* search_;
};

// The shell's title: the decoration of "=" characters and the product's
// name in front taken away.
std::string shown_title(const char* title) {
  std::string s = title ? title : "";
  const size_t b = s.find_first_not_of("= ");
  const size_t e = s.find_last_not_of("= ");
  // A title of nothing but "=" and spaces becomes empty; "== Nets ==" becomes "Nets".
  s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  const std::string product = std::string(product_title()) + " ";
  // The name must be followed by a space and more text, so a title that is the product's name
  // alone is kept.
  if (s.size() > product.size() && strncasecmp(s.c_str(), product.c_str(), product.size()) == 0)
    s = s.substr(product.size());
  return s;
}

bool equal_ignoring_case(const std::string& a, const std::string& b) {
  // The sizes are compared first because strncasecmp looks at a.size() characters only and would
  // accept a mere prefix of b.
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string folded(const std::string& s) {
  std::string out = s;
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF. The length stays the same, so positions found in the folded text hold in the
  // original.
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// The viewers started for ZOR_REPORT_CMD, reaped once they end.
std::vector<pid_t>& viewers() {
  static auto* v = new std::vector<pid_t>;
  return *v;
}

void reap_viewers() {
  auto& v = viewers();
  // With WNOHANG, waitpid returns 0 for a child still running; its pid or -1 means there is
  // nothing left to wait for, and the entry goes.
  v.erase(std::remove_if(v.begin(), v.end(), [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; }), v.end());
}

// The command is split at white space and quotes have no special meaning. The path is added as a
// word of its own, so spaces in it do no harm: "view -r" with "a b.rpt" gives three words.
void hand_to_viewer(const char* command, const char* path) {
  reap_viewers();
  std::vector<std::string> words;
  std::istringstream in(command);
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) return;
  words.emplace_back(path);
  // Only a positive pid is kept, since waitpid takes zero and negative values to mean groups of
  // children.
  if (const pid_t pid = start_detached(words); pid > 0) viewers().push_back(pid);
}

void build_window(report_window_record& r, const std::string& contents) {
  gui_form* form = create_form_instance(false, r.form.c_str(), nullptr, shown_title(r.title.c_str()).c_str());
  form->shell = std::make_unique<ZORWPopupShell>("diz_ed_fileShell", form->title.c_str());
  form->root = new ZORWColumn("bill", form->shell.get());
  form->state |= FORM_UP;
  // Made before the search widgets, which take its address in their constructors.
  r.search = std::make_unique<report_search_record>();
  auto* bar = new ZORWRow("bill", form->root);
  new ZORWLabel("search_label", bar, "Search:");
  auto* field = new search_field(bar, r.search.get());
  field->resizable = 1;
  field->addHandler(new edited_handler(r.search.get()));
  new search_button(bar, "search_forward", "Down", r.search.get(), false);
  new search_button(bar, "search_backward", "Up", r.search.get(), true);
  new ZORWLabel("case_label", bar, "  ");
  auto* case_toggle = new ZORWToggleButton("case", bar, "Case Sensitive", false);
  new ZORWLabel("label", bar, "    ");
  new ZORWSeparator("sep", form->root, 1);
  auto* text = new report_text(form->root);
  text->resizable = 1;
  // Stand-in until the file-name chooser exists: the name to save under
  // is typed into a field, filled from report_save_name.
  char* named = gui_get_variable_string("report_save_name", 1);
  auto* file = new ZORWTextField("report_save_name", bar, named ? named : "", false, false, 16);
  free_string(named);
  new save_button(bar, text, file);
  // report_search does nothing until both the field and the text are set here.
  r.search->field = field;
  r.search->text = text;
  r.search->case_toggle = case_toggle;
  text->setValue(contents.c_str());
  // From here on find_report_window can return this window, and the widget's destructor can find
  // its record.
  r.text = text;
  form->shell->relayout(1);
  open_form_window(form);
}

}  // namespace

// Returns nothing if the file cannot be examined or opened. An empty file gives an empty string
// instead, so its window still opens.
std::optional<std::string> read_whole_file(const char* path) {
  struct stat st;
  if (!path || ::stat(path, &st) != 0) {
    if (trace_output_on) out_printf("## er CreateFile() returns error %ldL\n", static_cast<long>(errno));
    return std::nullopt;
  }
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
    return std::nullopt;
  }
  std::string out(static_cast<size_t>(st.st_size), '\0');
  const size_t got = std::fread(out.data(), 1, out.size(), f);
  std::fclose(f);
  if (got < out.size()) std::fprintf(stderr, "Warning: file only partially read.\n");
  // Cuts off the zero bytes left at the end when fewer bytes came than the size promised.
  out.resize(got);
  return out;
}

// All three must match, null counting as empty. report_window stores the title as key when none is
// given, so a lookup for such a window must pass the title as key too.
ZORWTextWindow* find_report_window(const char* path, const char* title, const char* key) {
  for (const report_window_record& r : records())
    if (r.path == (path ? path : "") && r.title == (title ? title : "") && r.key == (key ? key : "")) return r.text;
  return nullptr;
}

// Viewers started through ZOR_REPORT_CMD have no record and are not counted.
int report_window_count() { return static_cast<int>(records().size()); }

void report_window(const char* path, const char* title, const char* key, bool raise) {
  if (!path || graphics_level <= 0) return;
  if (const char* viewer = std::getenv("ZOR_REPORT_CMD"); viewer && *viewer) {
    hand_to_viewer(viewer, path);
    return;
  }
  const std::optional<std::string> contents = read_whole_file(path);
  // Read before the lookup, so a file that cannot be read leaves an open window as it is.
  if (!contents) return;
  const char* k = key && *key ? key : (title ? title : "");
  if (ZORWTextWindow* text = find_report_window(path, title, k)) {
    const std::string& now = text->text();
    // A file that only grew keeps what is shown and gains the rest.
    if (contents->size() >= now.size() && contents->compare(0, now.size(), now) == 0) {
      // With "ab" shown and "abcd" in the file, only "cd" is appended. An unchanged file appends
      // nothing, but the caret still moves to the end.
      text->append(contents->substr(now.size()));
      text->caretToEnd();
    } else {
      text->setValue(contents->c_str());
    }
    for (const report_window_record& r : records())
      if (r.text == text) {
        if (gui_form* form = find_form_instance(r.form.c_str())) {
          repaint_form_window(form);
          // The raise argument matters only for a window already open.
          if (raise) raise_form_window(form);
        }
      }
    return;
  }
  // The record goes in first because build_window fills it in place; a list keeps the reference
  // valid when others are added.
  records().push_front({path, title ? title : "", k, nullptr, "report_window_" + std::to_string(++windows_made), {}});
  build_window(records().front(), *contents);
}

void close_all_report_windows() {
  // The names are copied first, since closing a form can destroy its text widget and so erase a
  // record from the list being walked.
  std::vector<std::string> forms;
  for (const report_window_record& r : records()) forms.push_back(r.form);
  for (const std::string& f : forms)
    if (find_form_instance(f.c_str())) unregister_form(f.c_str());
  popdown_form_by_name("measure");
}

bool close_report_window_of(const char* path) {
  for (const report_window_record& r : records())
    if (r.path == (path ? path : "")) {
      // Copied because the record may be erased during the call; returning right after keeps the
      // loop from using a dead iterator. Only the newest window of the path is closed.
      const std::string form = r.form;
      if (find_form_instance(form.c_str())) unregister_form(form.c_str());
      return true;
    }
  return false;
}

// -- searching ------------------------------------------------------------------------------

long find_forward_kmp(const std::string& pattern, const std::string& text, bool case_sensitive) {
  if (pattern.empty()) return -1;
  const std::string p = case_sensitive ? pattern : folded(pattern);
  const std::string t = case_sensitive ? text : folded(text);
  // kmp_prefix_table: the longest proper border of each prefix.
  std::vector<size_t> border(p.size(), 0);
  // For "abab" the table is 0, 0, 1, 2: after a mismatch the search falls back to the longest
  // beginning that still fits.
  for (size_t i = 1, k = 0; i < p.size(); ++i) {
    while (k > 0 && p[i] != p[k]) k = border[k - 1];
    if (p[i] == p[k]) ++k;
    border[i] = k;
  }
  // Here k counts the pattern characters matched up to i. The text index never steps back, so the
  // time grows linearly with the text.
  for (size_t i = 0, k = 0; i < t.size(); ++i) {
    while (k > 0 && t[i] != p[k]) k = border[k - 1];
    if (t[i] == p[k]) ++k;
    // With "ab" in "xab" the match ends at i = 2 and starts at 2 + 1 - 2 = 1.
    if (k == p.size()) return static_cast<long>(i + 1 - p.size());
  }
  return -1;
}

long find_backward_kmp(const std::string& pattern, const std::string& text, bool case_sensitive) {
  if (pattern.empty()) return -1;
  // The same search over both texts read from the back (kmp_suffix_table).
  const std::string rp(pattern.rbegin(), pattern.rend());
  const std::string rt(text.rbegin(), text.rend());
  const long found = find_forward_kmp(rp, rt, case_sensitive);
  // Turns the position in the reversed text into the start in the original. For "ab" in "abxab"
  // the reversed search finds 0, so the last match starts at 5 - 0 - 2 = 3.
  return found < 0 ? -1 : static_cast<long>(text.size()) - found - static_cast<long>(pattern.size());
}

bool report_search(report_search_record& search, bool backward) {
  if (!search.field || !search.text) return false;
  const std::string pattern = search.field->getValue();
  if (pattern.empty()) return false;
  const bool case_sensitive = search.case_toggle && search.case_toggle->checked();
  ZORWTextWindow& text = *search.text;
  const std::string& all = text.text();
  size_t s = text.selectionStart(), e = text.selectionEnd();
  if (search.fresh) {
    // A fresh search from a bare caret at the far end starts over from the other end; a repeated
    // search does not wrap.
    if (!backward && s == e && e == all.size()) s = e = 0;
    else if (backward && s == e && s == 0) s = e = all.size();
  }
  // The selection that is the pattern is passed over.
  if (e - s == pattern.size() && equal_ignoring_case(all.substr(s, e - s), pattern)) {
    // Without this the same match would be found again. With "ab" selected at 0 to 2 in "ab ab", a
    // forward search starts at 2, finds the pattern at 1 in the rest and selects 3 to 5.
    if (backward) e = s;
    else s = e;
  }
  // A selection other than the pattern confines a repeated search to itself. A fresh search, or
  // one from a bare caret, runs on to the end of the text, or back to its start.
  size_t from = s, to = e;
  if (search.fresh || s == e) {
    if (backward) from = 0, to = e;
    else from = s, to = all.size();
  }
  const std::string range = all.substr(from, to - from);
  const long at = backward ? find_backward_kmp(pattern, range, case_sensitive)
                           : find_forward_kmp(pattern, range, case_sensitive);
  if (at < 0) {
    // A miss leaves the selection and the fresh mark as they were.
    gui_beep();
    return false;
  }
  // The position found counts from the start of the range, so from is added back.
  text.select(from + static_cast<size_t>(at), from + static_cast<size_t>(at) + pattern.size());
  search.fresh = false;
  return true;
}

bool save_report_text(const ZORWTextWindow* text, const std::string& file) {
  // Asked before the file is opened, because opening it with "wb" empties it.
  if (!text || ok_to_overwrite_file(file.c_str(), false) != 0) return false;
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) {
    emit_message("openWriteFail", file.c_str());
    return false;
  }
  const std::string& all = text->text();
  const bool written = std::fwrite(all.data(), 1, all.size(), f) == all.size();
  // fclose stands first so that the file is closed even after a short write; its result also
  // counts, as buffered data may fail to be written only then.
  return std::fclose(f) == 0 && written;
}
