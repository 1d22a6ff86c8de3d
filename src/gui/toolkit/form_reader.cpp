// The form language reader: a form text, "(form title entries...)", read
// into a form instance with its shell, widget tree and value fields.  Any
// error abandons the whole form; no part of a form is ever shown.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/shell/online_help.h"
#include "gui/shell/key_bindings.h"
#include "gui/toolkit/bitmaps.h"
#include "gui/toolkit/command_template.h"
#include "gui/toolkit/control_bar.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/form_syntax.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/text_metrics.h"
#include "gui/toolkit/tab.h"
#include "gui/toolkit/table.h"
#include "gui/toolkit/tool_bar.h"
#include "runtime/config_sources.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/termination.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"

namespace {

using namespace form_syntax;

// The widget's edits reach the field through its change function.
void bind_changes(ZORWFormField* field, ZORWidgetObject* widget) {
  // Installed late in the builders, after the starting value has gone into the widget: item() has
  // already called setChecked() and option() selectEntry() by then, so this change function is not
  // yet in place while they fill the widget in.
  field->changeCallback = field_value_changed;
  widget->setCallbacks(field);
}

// Bits for widget_list(), tested one by one. ONE_CHILD refuses a second entry in the list, and
// NULL_WIDGET_OK lets "()" stand for an empty place; with 0 a list takes any number of children
// and "()" is an error.
enum context_flags : unsigned { ONE_CHILD = 1, NULL_WIDGET_OK = 2 };

// Recursive descent over the token stream. A widget method is entered when its kind word has just
// been read, and must consume its entry up to and including the closing parenthesis, or the caller
// goes on from the wrong place. A false result travels up through the callers to the function that
// opened the form, which gives the form up. Attributes read before the field exists wait in the
// members at the end, and the builder hands them over once it has made the field.
struct reader {
  // Both users here pass a form, yet most widget methods also cope with a null one: they then
  // build the widget alone, with no field, no variable and no conditions. The reader keeps a plain
  // pointer, so the form must outlive it.
  reader(gui_form* f, int m) : form(f), mode(m) {}
  gui_form* form;
  // With 0 the form's own "modal" entry counts; -1 makes the form modal when its "widgets" entry
  // is reached, whatever the text says; with another value, such as 1, the "modal" entry is read
  // and has no effect. A "file" entry in the header makes the form modal in each case.
  int mode;

  bool widget_list(ZORWManager* parent, ZORWLayoutRecord* layout, unsigned context);
  bool widget(const token& kind, ZORWManager* parent, ZORWLayoutRecord* layout, unsigned context);
  bool row_column(bool vertical, ZORWManager* parent, ZORWLayoutRecord* layout);
  bool label_attributes(const char* kind, zorw_field_spec& spec, bool& resize);
  bool label(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool pixmap(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool pushbutton(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool textfield(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool matrix(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool single_child(const char* kind, ZORWManager* parent, ZORWLayoutRecord* layout);
  bool spacer(ZORWManager* parent);
  bool pad(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool toggle_box(bool radio, ZORWManager* parent, ZORWLayoutRecord* layout);
  bool item(ZORWToggleBox* box, const std::string& group);
  bool varlabel(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool switch_panel(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool switch_cases(class switch_panel_widget* panel);
  bool textarea(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool option(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool scale(ZORWManager* parent, ZORWLayoutRecord* layout);
  // The header's use of it leaves help_tag null, as the form has its own "help" entry; the file
  // widget passes help_tag_.
  bool file_attributes(zorw_file_spec& file, bool& resize, std::optional<std::string>* help_tag = nullptr);
  bool file(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool separator(ZORWManager* parent);
  bool tool_bar(ZORWManager* parent);
  bool control_bar();
  bool placement_attr(const token& key, int32_t& placement);
  bool tab(ZORWManager* parent, ZORWLayoutRecord* layout, unsigned context);
  // The tool bar whose items are being read, which gives them their ids.
  ZORWToolBar* tool_bar_ = nullptr;
  bool layers(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool tile_view(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool table(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool list(ZORWManager* parent, ZORWLayoutRecord* layout);
  bool list_templates(zorw_list_spec& list);
  bool help(std::optional<std::string>* tag, std::optional<std::string>* file);
  bool condition(bool hidden);
  // The widget's hidden and inactive conditions, installed on its field
  // (none when the widget has no field) and forgotten.
  void take_conditions(ZORWFormField* field);
  // One of each is held: a second "hidden" or "inactive" on the same widget replaces the first.
  std::optional<widget_condition> hidden_, inactive_;
  // The widget's own help topic, which context help shows for it; a
  // widget without one shows its form's.
  std::optional<std::string> help_tag_;
  // The widget's grayout conditions and set-if-change entries, for its
  // builder to install.
  std::vector<grayout_entry> grayouts_;
  std::vector<set_if_change_entry> changes_;
  // Run at the start of widget() and item(), so what one widget left unclaimed cannot reach the
  // next. A label without an ID, for example, makes no field, and its grayout entries stay in
  // grayouts_ until the next widget clears them here.
  void forget_attributes() {
    hidden_.reset(), inactive_.reset(), help_tag_.reset(), grayouts_.clear(), changes_.clear();
  }
  // The wiring every named field gets: it follows its variable and the
  // companion its widget's edits set.
  void bind(ZORWFormField* field);
  // The clear() after the move matters: a moved-from vector is valid but its contents are
  // unspecified, and the next widget pushes its entries into the same one.
  void take_grayouts(ZORWFormField* field) { attach_grayout_conditions(field, std::move(grayouts_)), grayouts_.clear(); }
  void take_changes(ZORWFormField* field, unsigned kind);
  bool grayout(int& count);
  bool set_if_change(int& count, unsigned kind);
  bool command_attr(zorw_field_spec& spec);
  bool common_attr(const token& key, const char* kind, zorw_field_spec& spec, bool& resize, int& grayouts,
                   int& watches, unsigned field_kind, bool& handled);
  bool action_area();
  bool header_entry(const token& key);
};

bool reader::help(std::optional<std::string>* tag, std::optional<std::string>* file) {
  return read_help_spec(tag, file);
}

// A condition waits for the widget's field, which its builder makes after
// the attributes.
bool reader::condition(bool hidden) {
  // Read into a local first, so a condition that cannot be read leaves the member as it was.
  widget_condition c;
  if (!read_widget_condition(&c)) return false;
  (hidden ? hidden_ : inactive_) = c;
  // The entry is only parked here; take_conditions() installs it when the builder has a field to
  // watch with.
  return true;
}

// The field's widget pointer must be set before this call, because the help topic goes to the
// widget through the field. A null field is accepted and just drops what is pending. Grayouts and
// set-if-change entries are not touched; they have their own take functions.
void reader::take_conditions(ZORWFormField* field) {
  if (field && hidden_) watch_hidden_condition(field, hidden_->variable.c_str(), hidden_->value);
  if (field && inactive_) watch_inactive_condition(field, inactive_->variable.c_str(), inactive_->value);
  if (field && field->widget && help_tag_) field->widget->helpTag = help_tag_;
  hidden_.reset(), inactive_.reset(), help_tag_.reset();
}

void reader::bind(ZORWFormField* field) {
  // The variable to follow is the one with the field's name, so a field without a name has nothing
  // to be bound to.
  if (!field || !field->name) return;
  bind_field_variable(field->name->c_str(), field);
  watch_field_companion(field);
}

// The kind must be the one the entries were read with, since set_if_change() accepts different
// conditions for different kinds.
void reader::take_changes(ZORWFormField* field, unsigned kind) {
  for (const set_if_change_entry& e : changes_) add_set_if_change(field, e, kind);
  changes_.clear();
}

// Reads "(grayout target)", optionally with one condition before the close: "(if_value v)",
// "(if_no_item)" or "(if_no_select comparison n)". The target is kept as text and looked up by
// resolve_grayout_targets() once the whole form has been read, so it may name a widget that comes
// later.
bool reader::grayout(int& count) {
  token target;
  if (!next(target) || target.open() || target.close()) return false;
  grayout_entry entry;
  entry.target = target.text;
  token t;
  if (!next(t)) return false;
  if (t.open()) {
    token word;
    next(word);
    if (word.is("if_value")) {
      // read_value() and read_int_value() take the closing parenthesis of the condition along with
      // its value. The branch without a value has to call expect_close() itself, so that the token
      // read after the branches is again the one following the condition.
      std::string v;
      if (!read_value(v, "grayout")) return false;
      entry.value = v;
    } else if (word.is("if_no_item")) {
      if (!expect_close("grayout")) return false;
      entry.mode = GRAYOUT_IF_NO_ITEM;
    } else if (strncasecmp(word.text.c_str(), "if_no_select", 9) == 0) {
      // The first three comparisons are matched by their opening letters, so "equal" and "equals",
      // or "greater" and "greater_than", mean the same; the two-letter ones go through is(). An
      // unknown word fails the form.
      token comparison, n;
      next(comparison);
      const char* c = comparison.text.c_str();
      if (strncasecmp(c, "equ", 3) == 0) entry.mode = GRAYOUT_EQUAL;
      else if (strncasecmp(c, "great", 5) == 0) entry.mode = GRAYOUT_GREATER;
      else if (strncasecmp(c, "less", 4) == 0) entry.mode = GRAYOUT_LESSER;
      else if (comparison.is("ge")) entry.mode = GRAYOUT_GE;
      else if (comparison.is("le")) entry.mode = GRAYOUT_LE;
      else if (comparison.is("ne")) entry.mode = GRAYOUT_NE;
      else return false;
      int value = 0;
      if (!read_int_value(value, "grayout")) return false;
      // A negative count is raised to 0, so -3 is stored as 0.
      entry.count = value < 0 ? 0 : value;
    } else {
      return false;
    }
    if (!next(t)) return false;
  }
  if (!t.close()) return false;
  // The count belongs to one widget, since its builder starts it at 0. The twentieth entry is
  // still kept; the twenty-first gives the message and fails the form.
  if (++count > 20) {
    emit_message("TooManyGrayoutOption", "20");
    return false;
  }
  grayouts_.push_back(std::move(entry));
  return true;
}

// Reads "(set_if_change variable value)", optionally with one condition before the close. The kind
// decides the conditions known: a toggle takes "if_value" alone, the others also "if_not_value"
// and "if_nonempty".
bool reader::set_if_change(int& count, unsigned kind) {
  token variable, value;
  if (!next(variable) || !next(value)) return report_unexpected_eof("set_if_change"), false;
  set_if_change_entry entry;
  entry.variable = variable.text;
  entry.value = value.text;
  token t;
  if (!next(t)) return report_unexpected_eof("set_if_change"), false;
  if (t.open()) {
    token word;
    next(word);
    // These words are compared with exactly(), the stricter test, unlike the grayout conditions
    // above.
    const bool known = word.exactly("if_value") || (kind != FIELD_TOGGLE && (word.exactly("if_not_value") ||
                                                                               word.exactly("if_nonempty")));
    if (!known) {
      // The entry acts on every change, and fails when a value follows.
      emit_message("unknownOption", "set_if_change", word.text.c_str());
      token end;
      if (!next(end) || !end.close()) return false;
    } else if (word.exactly("if_nonempty")) {
      token end;
      if (!next(end) || !end.close()) return false;
      // "if_nonempty" is stored as negate without a comparison value. "if_not_value" sets both,
      // which is how the two can be told apart later.
      entry.negate = true;
    } else {
      std::string v;
      if (!read_value(v, "set_if_change")) return false;
      entry.comparison = v;
      entry.negate = word.exactly("if_not_value");
    }
    if (!next(t)) return false;
  }
  if (!t.close()) return report_expected_parens(t.text.c_str(), "set_if_change"), false;
  // Unlike a surplus grayout, an eleventh entry does not fail the form: it is reported and left
  // out, and reading goes on. The parentheses have been consumed by now, so the stream is in step
  // either way.
  if (++count > 10) emit_message("TooManyVariableWatch", "10");
  else changes_.push_back(std::move(entry));
  return true;
}

// The work is in a free function outside the unnamed namespace, so that the same syntax can be
// read elsewhere without a reader.
bool reader::command_attr(zorw_field_spec& described) { return read_command_attribute(described); }

}  // namespace

// Reads "(command template (if_change) (if_nonempty) (immediate))" from after the word "command".
// The flags may come in any order or not at all. They are only ever switched on, so an "immediate"
// set earlier by the widget's own attribute survives.
bool read_command_attribute(zorw_field_spec& described) {
  using namespace form_syntax;
  token t;
  if (!next(t) || t.close()) return report_failed_to_get_token("template", "command"), false;
  described.command = t.text;
  for (;;) {
    if (!next(t)) return report_unexpected_eof("command"), false;
    // The normal way out: the parenthesis that closes the command entry itself, each flag having
    // closed its own at the end of the loop body.
    if (t.close()) return true;
    if (!t.open()) return report_expected_parens(t.text.c_str(), "command"), false;
    token word;
    next(word);
    if (word.is("if_change")) described.ifChange = true;
    else if (word.is("if_nonempty")) described.ifNonempty = true;
    else if (word.is("immediate")) described.immediate = true;
    else return report_unrecognized_token(word.text.c_str(), "command"), false;
    if (!expect_close("command")) return false;
  }
}

namespace {

// The attributes many kinds share; handled says whether the key was one.
bool reader::common_attr(const token& key, const char* kind, zorw_field_spec& spec, bool& resize, int& grayouts,
                         int& watches, unsigned field_kind, bool& handled) {
  // Callers must look at handled before the result. False with handled unset means the key is not
  // a shared one and should be reported as unrecognized; false with handled set means that its
  // value could not be read and the error has already been dealt with.
  handled = true;
  std::string ignored;
  if (key.is("ID")) return read_value(spec.id, kind);
  // "attr" and "notraversal" are accepted and their content dropped; they must still be read to
  // their end to keep the stream in step.
  if (key.is("attr")) return read_value(ignored, kind);
  if (key.is("resize")) {
    resize = true;
    return expect_close(kind);
  }
  if (key.is("help")) return help(&help_tag_, nullptr);
  if (key.is("inactive") || key.is("hidden")) return condition(key.is("hidden"));
  if (key.is("grayout")) return grayout(grayouts);
  // A field kind of 0 marks a widget that cannot react to its own changes. The key then falls
  // through to the end and comes back unhandled, so the caller reports it as unknown.
  if (key.is("set_if_change") && field_kind) return set_if_change(watches, field_kind);
  if (key.is("command")) return command_attr(spec);
  if (key.is("change_group")) return read_value(spec.changeGroup, kind);
  if (key.is("notraversal")) return expect_close(kind);
  if (key.is("init")) return read_value(spec.initial, kind);
  handled = false;
  return false;
}

void add_to_layout(ZORWLayoutRecord* layout, ZORWFormObject* child, bool resize) {
  // The record is null inside containers read without one, such as a matrix, a tool bar or a
  // switch panel. The child already has its parent from its constructor, so only the layout entry
  // is left out.
  if (layout) layout->add(child, resize);
}

// Reads "(row ...)" or "(column ...)". The box is made when "widgets" is met, so "ID", "resize"
// and "portion", which are needed at that moment, are refused afterwards; "help" and "attr" may
// stand on either side.
bool reader::row_column(bool vertical, ZORWManager* parent, ZORWLayoutRecord* layout) {
  const char* kind = vertical ? "column" : "row";
  std::string name = "box";
  bool resize = false, built = false;
  // The box's own topic, for the widgets inside it that have none.
  std::optional<std::string> tag;
  ZORWRowColumn* box = nullptr;
  for (token key;;) {
    const attr_step step = next_attribute(kind, key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    std::string ignored;
    if (key.is("ID") || key.is("resize") || key.is("portion")) {
      if (built) return syntax_fail("badWidgetSpec", kind);
      if (key.is("ID")) {
        if (!read_value(name, kind)) return false;
      } else if (key.is("resize")) {
        resize = true;
        if (!expect_close(kind)) return false;
      } else if (!key.exactly("portion")) {
        return report_unrecognized_token(key.text.c_str(), kind), false;
      } else {
        // A portion is a share of the enclosing record's space. Where the container is read
        // without a record, as in a matrix, there is nothing to share, and the form fails.
        if (!layout) {
          out_fprintf(stdout, "# <GUI WARNING>: Must have resizable record to do portion!\n");
          return false;
        }
        token n;
        next(n);
        char* end = nullptr;
        const long v = std::strtol(n.text.c_str(), &end, 10);
        // An unquoted whole number is the share itself, so "(portion 30)" gives 30. For
        // "(portion)" the token is already the closing parenthesis, so the other branch checks it
        // instead of calling expect_close(). With 70 given out so far that branch sets 30.
        if (!n.quoted && !n.text.empty() && !*end) {
          layout->pendingPortion = static_cast<int>(v);
          if (!expect_close(kind)) return false;
        } else {
          // No number: the rest of the hundred the container has given out.
          layout->pendingPortion = 100 - layout->portionTotal;
          if (!n.close()) return report_expected_parens(n.text.c_str(), kind), false;
        }
      }
    } else if (key.is("attr")) {
      if (!read_value(ignored, kind)) return false;
    } else if (key.is("help")) {
      // Kept in a local until the end: reading the children passes through widget(), which clears
      // help_tag_ for each of them, so a topic left there would be lost.
      if (!help(&tag, nullptr)) return false;
    } else if (key.is("widgets")) {
      if (built) return syntax_fail("badWidgetSpec", kind);
      built = true;
      box = vertical ? static_cast<ZORWRowColumn*>(new ZORWColumn(name.c_str(), parent))
                     : new ZORWRow(name.c_str(), parent);
      // The box joins the enclosing record before its children are read, and they are recorded in
      // a record of the box's own that runs in its direction. Mixing the two records would lay the
      // children out beside the box.
      add_to_layout(layout, box, resize);
      ZORWLayoutRecord own;
      own.reset(vertical);
      if (!widget_list(box, &own, 0)) return false;
    } else {
      return report_unrecognized_token(key.text.c_str(), kind), false;
    }
  }
  // Without a "widgets" entry there is no box at all, and the lines below would use a null
  // pointer.
  if (!built) return syntax_fail("badWidgetSpec", kind);
  if (tag) box->helpTag = tag;
  return true;
}

// The attributes of a label and of a variable label, which alone takes an
// initial value and "fixed".
bool reader::label_attributes(const char* kind, zorw_field_spec& spec, bool& resize) {
  // The kind text doubles as the switch between the two widgets, so callers must pass exactly
  // "label" or "varlabel".
  const bool variable = std::strcmp(kind, "varlabel") == 0;
  int grayouts = 0, watches = 0;
  for (token key;;) {
    const attr_step step = next_attribute(kind, key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) return true;
    // These are read and have no effect on the label; "fixed" is accepted for the variable label
    // alone.
    if (key.is("left") || key.is("right") || key.is("layer_color") || (variable && key.is("fixed"))) {
      if (!expect_close(kind)) return false;
      continue;
    }
    bool handled = false;
    // A refused key never reaches common_attr(), so handled stays false and the key is reported as
    // unrecognized, just like one nobody knows. The field kind of 0 passed below refuses
    // "set_if_change" a second time.
    const bool refused = key.is("command") || key.is("set_if_change") || (!variable && key.is("init"));
    const bool ok = !refused && common_attr(key, kind, spec, resize, grayouts, watches, 0, handled);
    if (!handled) return report_unrecognized_token(key.text.c_str(), kind), false;
    if (!ok) return false;
  }
}

// "(pixmap name (ID n) (attr a) (resize) (help ...))": a picture of the
// named bitmap.  It keeps the picture's size: "resize" is taken and
// changes nothing.
bool reader::pixmap(ZORWManager* parent, ZORWLayoutRecord* layout) {
  token name;
  if (!next(name) || name.open() || name.close()) return syntax_fail("badWidgetSpec", "pixmap");
  zorw_field_spec spec;
  bool resize = false;
  int grayouts = 0, watches = 0;
  for (token key;;) {
    const attr_step step = next_attribute("pixmap", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    bool handled = false;
    // The subset of shared attributes that a picture takes. Since there is no field, a grayout or
    // a condition would have nothing to act on, so those keys come out as unrecognized.
    const bool taken = key.is("ID") || key.is("attr") || key.is("resize") || key.is("help");
    const bool ok = taken && common_attr(key, "pixmap", spec, resize, grayouts, watches, 0, handled);
    if (!handled) return report_unrecognized_token(key.text.c_str(), "pixmap"), false;
    if (!ok) return false;
  }
  // The widget is named by its ID, or by the bitmap's name without one; the bitmap itself is
  // looked up by the bitmap's name in both cases.
  auto* picture = new ZORWPixmapButton(spec.id.empty() ? name.text.c_str() : spec.id.c_str(), parent,
                                       get_named_bitmap(name.text.c_str(), nullptr, nullptr), false);
  // Other builders hand the topic over in take_conditions(), which needs a field. A picture has
  // none, so the topic goes straight to the widget and is cleared here.
  if (help_tag_) picture->helpTag = help_tag_;
  help_tag_.reset();
  add_to_layout(layout, picture, false);
  return true;
}

bool reader::label(ZORWManager* parent, ZORWLayoutRecord* layout) {
  token text;
  if (!next(text) || text.open() || text.close()) return syntax_fail("badWidgetSpec", "label");
  zorw_field_spec spec;
  bool resize = false;
  if (!label_attributes("label", spec, resize)) return false;
  // Text that cannot be expanded shows as empty rather than failing the form.
  const std::string shown = expand_command_template(text.text.c_str(), "").value_or("");
  // A label named "title" gives the form its title when it has none yet,
  // and widens the form to show it.
  if (spec.id == "title" && form && form->shell && (form->shell->title.empty() || form->shell->title == " ")) {
    // Shell and record get the same text, and no label widget is made. The main window's record
    // has no shell, so a label named "title" there is built as an ordinary label.
    form->shell->title = shown;
    form->title = shown;
    if (!shown.empty()) {
      const ZORTextMetrics& m = toolkit_metrics();
      new ZORWSpacer("sep", parent, false, m.textWidth(shown.c_str()) + 2 * m.lineHeight());
    }
    return true;
  }
  auto* widget = new ZORWLabel(spec.id.empty() ? "label" : spec.id.c_str(), parent, shown.c_str());
  // A label gets a field only when it has an ID. One without an ID is fixed text, and grayouts or
  // conditions given for it are dropped when the next widget starts.
  if (!spec.id.empty() && form) {
    auto* field = new ZORWFormField(form, &spec, FIELD_LABEL);
    field->widget = widget;
    bind(field);
    take_conditions(field);
    take_grayouts(field);
    // A value the field holds by now wins over the text written in the form.
    if (field->value) widget->setValue(field->value->c_str());
  }
  add_to_layout(layout, widget, resize);
  return true;
}

// Builds one of three things from the same attributes: a tool or a gap inside a tool bar, a text
// button, or a picture button. Except for the gap, they then share the wiring at the end of the
// function.
bool reader::pushbutton(ZORWManager* parent, ZORWLayoutRecord* layout) {
  zorw_field_spec spec;
  std::optional<std::string> text, pixmap;
  std::string group;
  bool resize = false, cancel = false;
  int grayouts = 0, watches = 0;
  for (token key;;) {
    const attr_step step = next_attribute("pushbutton", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    std::string value;
    bool handled = false;
    if (key.is("label") || key.is("pixmap") || key.is("radio_group")) {
      if (!read_value(value, "pushbutton")) return false;
      if (key.is("label")) text = value;
      else if (key.is("pixmap")) pixmap = value;
      else group = value;
      continue;
    }
    if (key.is("immediate") || key.is("use_as_cancel")) {
      // Both flags are collected with |=, because this branch runs for either key and a plain
      // assignment would let the second key clear the first one's flag.
      spec.immediate |= key.is("immediate");
      cancel |= key.is("use_as_cancel");
      if (!expect_close("pushbutton")) return false;
      continue;
    }
    const bool ok = common_attr(key, "pushbutton", spec, resize, grayouts, watches, 0, handled);
    if (!handled) return report_unrecognized_token(key.text.c_str(), "pushbutton"), false;
    if (!ok) return false;
  }
  // Having both is reported but not fatal: the tests on text below choose the label. In a tool bar
  // the picture is used, because a tool is made from the pixmap.
  if (text && pixmap) emit_message("bothLabelAndPixmap", text->c_str(), pixmap->c_str());
  if (!text && !pixmap) return syntax_fail("noLabelOrPixmap");
  if (!text && (pixmap->compare(0, 5, "color") == 0 || pixmap->compare(0, 7, "pattern") == 0)) {
    // Stand-in until the palette's swatch buttons exist: a colour or
    // pattern swatch cannot be made.
    emit_message("cantCreateWidget", "pixmap", form ? form->name.c_str() : "");
    return false;
  }
  // A member of a radio group is named by its ID, else by its label or
  // picture.
  if (!group.empty() && spec.id.empty()) spec.id = text ? *text : *pixmap;
  ZORWFormObject* button = nullptr;
  if (tool_bar_) {
    // In a tool bar a button is a tool: with a picture one the user
    // presses, without one a gap.
    if (!pixmap) {
      // No field is made for a gap, so the attributes read for it are dropped by hand before
      // leaving.
      tool_bar_->registerToolItem(new ZORWToolItem("separator", parent));
      forget_attributes();
      return true;
    }
    auto* tool = new ZORWToolButton(spec.id.empty() ? pixmap->c_str() : spec.id.c_str(), parent,
                                    get_named_bitmap(pixmap->c_str(), nullptr, nullptr));
    // The bar lays out its registered items itself in buildButtons(), which is why a tool is not
    // added to a layout record at the end.
    tool_bar_->registerToolItem(tool);
    button = tool;
  } else {
    button = text ? new ZORWPushButton(text->c_str(), parent, true)
                  : new ZORWPixmapButton(pixmap->c_str(), parent, get_named_bitmap(pixmap->c_str(), nullptr, nullptr));
    // The constructors take the label or the picture's name as the widget's name, so an ID has to
    // replace it afterwards.
    if (!spec.id.empty()) button->setName(spec.id.c_str());
  }
  // Unlike a label, a button gets a field even without an ID, because the press callback reaches
  // the form through it.
  if (form) {
    auto* field = new ZORWFormField(form, &spec, FIELD_BUTTON);
    field->widget = button;
    field->useAsCancel = cancel;
    field->activateCallback = button_pressed;
    button->setCallbacks(field);
    // Only members of a radio group are bound to a variable. The style is 1 for a text button
    // outside a tool bar and 2 for a picture or a tool.
    if (!group.empty() && field->name) {
      field->style = text && !tool_bar_ ? 1 : 2;
      bind(field);
      bind_radio_group(field, group.c_str(), true);
    }
    take_conditions(field);
    take_grayouts(field);
  }
  // A tool skips the layout record; whatever its field did not take, such as a set of leftover
  // entries, is cleared at once.
  if (tool_bar_) forget_attributes();
  else add_to_layout(layout, button, resize);
  return true;
}

// "(toolbar (ID n) (caption c) (orient horizontal|vertical) (dock side
// [(save)]) (widgets ...))": a bar of tools; its children are read with only
// the kinds a tool bar can hold.
// "orient" and "dock" of a tool bar or a control bar: the placement code's
// orientation bits (4 horizontal, 8 vertical), its side (bits 0-1) and the
// placement 16 (docked), which "(save)" clears so that the profile decides.
bool reader::placement_attr(const token& key, int32_t& placement) {
  // The key has to be "orient" or "dock": whatever is not "orient" is read as a dock side. Each
  // part replaces only its own bits, so the two may come in either order.
  if (key.is("orient")) {
    token word;
    if (!next(word)) return report_unexpected_eof("orient"), false;
    const bool horizontal = strncasecmp(word.text.c_str(), "horiz", 5) == 0;
    if (!horizontal && strncasecmp(word.text.c_str(), "vert", 4) != 0)
      return emit_message("failedToGetToken", "horiz | vert", word.text.c_str(), "orient"), false;
    // Both orientation bits are cleared before one is set, so a later "orient" replaces an earlier
    // one: 8 for vertical followed by horizontal gives (8 & ~12) | 4 = 4.
    placement = (placement & ~12) | (horizontal ? 4 : 8);
    return expect_close("orient");
  }
  token side;
  if (!next(side)) return report_unexpected_eof("dock"), false;
  // The position in this table is the side's code: left 0, top 1, right 2, bottom 3. Reordering
  // the names would move the bars.
  static const char* const kSides[] = {"left", "top", "right", "bottom"};
  int code = -1;
  for (int i = 0; i < 4; ++i)
    if (side.is(kSides[i])) code = i;
  if (code < 0) return emit_message("failedToGetToken", "top | bottom | left | right", side.text.c_str(), "dock"), false;
  // With vertical already set, "dock right" gives (8 & ~3) | 2 | 16 = 26. A "(save)" after it
  // clears the bits 16 and 32 and leaves 10, that is the orientation and the side without the
  // docked mark.
  placement = (placement & ~3) | code | 16;
  token t;
  if (!next(t)) return report_unexpected_eof("dock"), false;
  if (t.open()) {
    token save;
    if (!next(save) || !save.is("save")) return report_unrecognized_token(save.text.c_str(), "dock"), false;
    // The place the profile saved decides where the bar stands.
    placement &= ~48;
    // Closes "(save)" and fetches the token after it, so that the check below sees the end of the
    // dock entry with or without "(save)".
    if (!expect_close("dock") || !next(t)) return false;
  }
  if (!t.close()) return report_expected_parens(t.text.c_str(), "dock"), false;
  return true;
}

// "(controlbar (ID n) [(resize)] [(caption t)] [(orient o)] [(dock s)]
// (widgets w))": a bar of the main frame holding one panel, docked by its
// placement code once read.  Only the main window holds control bars: the
// bar outlives any popup form, and its panel's fields are those of the
// main window's record, which lives as long as the frame.
bool reader::control_bar() {
  // Checked before anything is created, so a popup form that asks for a control bar fails without
  // a bar having been added to the frame.
  if (!form || !(form->state & FORM_MAIN_WINDOW)) {
    emit_message("cantCreateWidget", "controlbar", form ? form->name.c_str() : "");
    return false;
  }
  ZORWControlBar* bar = create_control_bar("controlbar", "Toolbar", false);
  if (!bar) {
    emit_message("cantCreateWidget", "controlbar", form->name.c_str());
    return false;
  }
  // Gathered in a local and applied once after the loop, so the order of "orient", "dock" and
  // "widgets" in the text makes no difference to where the bar goes.
  int32_t placement = 0;
  for (token key;;) {
    const attr_step step = next_attribute("controlbar", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    std::string value;
    if (key.is("ID") || key.is("attr")) {
      if (!read_value(value, "controlbar")) return false;
      // "ID" and "attr" both set the name; when both are given the later one stays.
      bar->setName(value.c_str());
    } else if (key.is("resize")) {
      if (!expect_close("controlbar")) return false;
      bar->dock.resizable = true;
    } else if (key.is("caption")) {
      if (!read_value(value, "controlbar")) return false;
      bar->setCaption(value.c_str());
    } else if (key.is("orient") || key.is("dock")) {
      if (!placement_attr(key, placement)) return false;
    } else if (key.is("widgets")) {
      // The panel is the bar's one child, and with no layout record a "portion" on it is refused.
      if (!widget_list(bar, nullptr, ONE_CHILD)) return false;
    } else {
      return report_unrecognized_token(key.text.c_str(), "controlbar"), false;
    }
  }
  dock_control_bar(bar, placement);
  return true;
}

// Reads a tool bar. Its buttons are not children in a layout but items that pushbutton() and
// separator() register while tool_bar_ points here.
bool reader::tool_bar(ZORWManager* parent) {
  auto* bar = new ZORWToolBar("toolbar", "Toolbar", parent);
  bar->managed = 1;
  for (token key;;) {
    const attr_step step = next_attribute("toolbar", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    std::string value;
    if (key.is("ID") || key.is("attr")) {
      if (!read_value(value, "toolbar")) return false;
      bar->setName(value.c_str());
    } else if (key.is("resize")) {
      if (!expect_close("toolbar")) return false;
    } else if (key.is("caption")) {
      if (!read_value(value, "toolbar")) return false;
      bar->setCaption(value.c_str());
    } else if (key.is("orient") || key.is("dock")) {
      if (!placement_attr(key, bar->placement)) return false;
    } else if (key.is("widgets")) {
      // The bar is marked in two places, tool_bar_ for the items that register with it and a flag
      // on the form, and widget() looks at both to restrict the kinds allowed. Both are put back
      // before the result is tested, so a failed list leaves no mark behind, and a bar inside
      // another returns to the outer one.
      const int flags = form ? form->actionFlags : 0;
      ZORWToolBar* outer = tool_bar_;
      tool_bar_ = bar;
      if (form) form->actionFlags |= ACTION_TOOL_BAR;
      const bool ok = widget_list(bar, nullptr, 0);
      if (form) form->actionFlags = flags;
      tool_bar_ = outer;
      if (!ok) return false;
    } else {
      return report_unrecognized_token(key.text.c_str(), "toolbar"), false;
    }
  }
  // Must follow the loop: the buttons are built from the items registered while the "widgets"
  // entries were read.
  bar->buildButtons();
  return true;
}

// "(tab [(ID n)] (child (tab_label t) [(ID p)] (widgets ...)) ...)": pages
// of widgets under their labels; the tab's variable names the page shown.
bool reader::tab(ZORWManager* parent, ZORWLayoutRecord* layout, unsigned context) {
  // The tab is made when the first page with widgets arrives, not at the start, because its field
  // takes its name from an "ID" that may come first. Without one the field and its variable are
  // called "tab".
  zorw_field_spec spec;
  spec.id = "tab";
  ZORWTab* tabs = nullptr;
  ZORWTabField* field = nullptr;
  // What the variable held before the first page claimed it.
  std::optional<std::string> held;
  for (token key;;) {
    const attr_step step = next_attribute("tab", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    if (key.is("ID")) {
      // The field is named before its pages are made.
      if (tabs) return syntax_fail("badWidgetSpec", "tab");
      if (!read_value(spec.id, "tab")) return false;
      continue;
    }
    if (!key.is("child")) return report_unrecognized_token(key.text.c_str(), "tab"), false;
    std::optional<std::string> label;
    std::string page_name;
    bool read = false;
    for (token entry;;) {
      const attr_step at = next_attribute("child", entry);
      if (at == ATTR_ERROR) return false;
      if (at == ATTR_END) break;
      if (entry.is("tab_label")) {
        std::string text;
        if (!read_value(text, "child")) return false;
        // A label that cannot be expanded is shown as written, not as empty text.
        label = expand_command_template(text.c_str(), "").value_or(text);
      } else if (entry.is("ID")) {
        if (!read_value(page_name, "child")) return false;
      } else if (entry.is("widgets")) {
        // The page is made with its label, so "tab_label" has to come before "widgets" within a
        // child. The page's "ID" likewise has to come earlier to be used.
        if (!label) return syntax_fail("widgetMissingPart", "child", "tab_label");
        if (!tabs) {
          if (form) {
            field = new ZORWTabField(form, &spec);
            // Copied before bind() and before pages are added, since these may change what the
            // field holds; the copy selects the page at the end, when the pages exist.
            held = field->value;
            bind(field);
          }
          tabs = new ZORWTab(parent, field);
          // The tab is entered as resizable without being asked; its attributes know no "resize".
          add_to_layout(layout, tabs, true);
        }
        ZORWRow* page = tabs->addPage(page_name.c_str(), label->c_str());
        ZORWLayoutRecord own;
        own.reset(false);
        // Each page has a horizontal record of its own, but the caller's context goes through
        // unchanged.
        if (!widget_list(page, &own, context)) return false;
        read = true;
      } else {
        return report_unrecognized_token(entry.text.c_str(), "child"), false;
      }
    }
    if (!read) return syntax_fail("widgetMissingPart", "child", "widgets");
  }
  if (!tabs) return syntax_fail("widgetMissingPart", "tab", "child");
  // A page the variable already named is the one shown.
  if (held && !held->empty()) tabs->selectPage(held->c_str());
  return true;
}

bool reader::textfield(ZORWManager* parent, ZORWLayoutRecord* layout) {
  zorw_field_spec spec;
  std::optional<std::string> fill_template, empty_template;
  bool resize = false, numeric = false, integer = false;
  int grayouts = 0, watches = 0;
  for (token key;;) {
    const attr_step step = next_attribute("textfield", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    std::string value;
    bool handled = false;
    if (key.is("min_val") || key.is("max_val")) {
      if (!read_value(value, "textfield")) return false;
      // A bound named by a variable that holds nothing fails the form.
      if (!value.empty() && value[0] == '$') {
        // Asks with flag 1 first and with 0 when that finds nothing. The string belongs to the
        // caller and is freed once its presence is known.
        char* held = gui_get_variable_string(value.c_str() + 1, 1);
        if (!held) held = gui_get_variable_string(value.c_str() + 1, 0);
        if (!held) return false;
        free_string(held);
      }
      continue;
    }
    // The word is optional: in "(numeric)" the token read is already the closing parenthesis. It
    // is pushed back so that expect_close() finds it, while "(numeric integer)" goes straight on.
    if (key.is("numeric")) {
      numeric = true;
      token word;
      next(word);
      if (word.is("integer")) integer = true;
      else unread_token();
      if (!expect_close("textfield")) return false;
      continue;
    }
    if (key.is("non_editable")) {
      if (!expect_close("textfield")) return false;
      continue;
    }
    // Two plain words in a fixed order: the template for a filled field, then the one for an empty
    // field.
    if (key.is("templates")) {
      token fill, empty;
      if (!next(fill) || !next(empty) || !expect_close("textfield")) return false;
      fill_template = fill.text, empty_template = empty.text;
      continue;
    }
    const bool ok = common_attr(key, "textfield", spec, resize, grayouts, watches, FIELD_TEXT, handled);
    if (!handled) return report_unrecognized_token(key.text.c_str(), "textfield"), false;
    if (!ok) return false;
  }
  // The field comes before the widget because the starting text may come from it: a value the
  // field already holds takes precedence over "init".
  ZORWFormField* field = form ? new ZORWFormField(form, &spec, FIELD_TEXT) : nullptr;
  const char* initial = field && field->value ? field->value->c_str() : spec.initial.c_str();
  auto* widget =
      new ZORWTextField(spec.id.empty() ? "formString" : spec.id.c_str(), parent, initial, numeric, integer);
  // The key field of the key-definition forms takes the key pressed in it
  // as the key to bind and shows what that key runs now.
  if (field && spec.id == "kb_key") widget->keyPressed = key_field_pressed;
  if (field) {
    // The widget pointer, the number settings and the templates go in first, as the calls below
    // work on the field through them. show() comes after the binding, the conditions and the
    // change callback.
    field->widget = widget;
    field->numeric = numeric;
    field->integer = integer;
    field->fillTemplate = fill_template, field->emptyTemplate = empty_template;
    bind(field);
    take_conditions(field);
    take_changes(field, FIELD_TEXT);
    bind_changes(field, widget);
    field->show();
    take_grayouts(field);
  }
  add_to_layout(layout, widget, resize);
  return true;
}

// Reads "(matrix (rows r) (columns c) (widgets ...))". Name, size and "resize" are used when the
// grid is made, so they have to stand before "widgets".
bool reader::matrix(ZORWManager* parent, ZORWLayoutRecord* layout) {
  std::string name = "matrix";
  int rows = 0, columns = 0;
  bool resize = false, built = false;
  for (token key;;) {
    const attr_step step = next_attribute("matrix", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    std::string ignored;
    if (key.is("ID")) {
      if (!read_value(name, "matrix")) return false;
    } else if (key.is("attr")) {
      if (!read_value(ignored, "matrix")) return false;
    } else if (key.is("resize")) {
      resize = true;
      if (!expect_close("matrix")) return false;
    } else if (key.is("rows")) {
      if (!read_int_value(rows, "matrix")) return false;
    } else if (key.is("columns")) {
      if (!read_int_value(columns, "matrix")) return false;
    } else if (strncasecmp(key.text.c_str(), "reorg", 5) == 0) {
      if (!expect_close("matrix")) return false;
    } else if (key.is("widgets")) {
      // Refuses a second "widgets" as well as one that comes before both counts are known and
      // positive; the grid cannot be made with 0 rows or columns.
      if (built || rows <= 0 || columns <= 0) return syntax_fail("matrixOutOfOrder");
      built = true;
      auto* m = new ZORWMatrix(name.c_str(), parent, rows, columns);
      add_to_layout(layout, m, resize);
      // An empty entry "()" is allowed here and takes up a cell, so later widgets keep their
      // places. There is no layout record, so a row or column in a cell cannot ask for a portion.
      if (!widget_list(m, nullptr, NULL_WIDGET_OK)) return false;
    } else {
      return report_unrecognized_token(key.text.c_str(), "matrix"), false;
    }
  }
  if (!built) return syntax_fail("badMatrixSpec");
  return true;
}

// frame, center and scroll: one child, read into a record of its own
// (frame) or none.
bool reader::single_child(const char* kind, ZORWManager* parent, ZORWLayoutRecord* layout) {
  // The kind text chooses the container, and whatever is neither "frame" nor "scroll" is built as
  // a center. Title and portion belong to the frame, the maximum sizes to the scroll area;
  // elsewhere they are unrecognized.
  const bool frame = std::strcmp(kind, "frame") == 0, scroll = std::strcmp(kind, "scroll") == 0;
  int max_width = 0, max_height = 0;
  std::string name = kind, title;
  bool resize = false, built = false, titled = false;
  for (token key;;) {
    const attr_step step = next_attribute(kind, key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    std::string ignored;
    if (key.is("ID")) {
      if (!read_value(name, kind)) return false;
    } else if (key.is("attr")) {
      if (!read_value(ignored, kind)) return false;
    } else if (key.is("resize")) {
      resize = true;
      if (!expect_close(kind)) return false;
    } else if (frame && key.is("title")) {
      token text;
      if (!next(text) || text.open() || text.close()) return syntax_fail("badWidgetSpec", kind);
      title = text.text;
      titled = true;
      token u;
      if (!next(u)) return report_unexpected_eof(kind), false;
      // The title may carry an ID of its own, as in (title "Size" (ID t)). The ID is read and
      // dropped; read_value() closes the inner entry, and the next token must then close the
      // title.
      if (u.open()) {
        token id;
        next(id);
        if (!id.exactly("ID") || !read_value(ignored, kind)) return report_unrecognized_token(id.text.c_str(), kind), false;
        if (!next(u)) return report_unexpected_eof(kind), false;
      }
      if (!u.close()) return report_expected_parens(u.text.c_str(), kind), false;
    } else if (frame && key.exactly("portion")) {
      if (!layout) {
        out_fprintf(stdout, "# <GUI WARNING>: Must have resizable record to do portion!\n");
        return false;
      }
      int n = 0;
      if (!read_int_value(n, kind)) return false;
      layout->pendingPortion = n;
    } else if (scroll && (key.is("max_width") || key.is("max_height"))) {
      if (!read_int_value(key.is("max_width") ? max_width : max_height, kind)) return false;
    } else if (key.is("widgets")) {
      if (built) return syntax_fail("widgetExtraPart", kind, "widgets");
      built = true;
      // The three types meet in their common base; the casts are there because the branches of a
      // conditional expression need one type. The frame takes its name in the constructor, the
      // others get it on the next line.
      ZORWSingleChildManager* box =
          frame    ? static_cast<ZORWSingleChildManager*>(new ZORWFrame(parent, name.c_str()))
          : scroll ? static_cast<ZORWSingleChildManager*>(new ZORWScrollArea(parent, max_width, max_height))
                   : new ZORWCenterChild(parent, nullptr);
      if (!frame) box->setName(name.c_str());
      add_to_layout(layout, box, resize);
      ZORWLayoutRecord own;
      // Only the frame passes a record, so a portion inside a center or a scroll area is refused.
      // The preferred size is computed last, when both the child and the title are in place.
      if (!widget_list(box, frame ? &own : nullptr, ONE_CHILD)) return false;
      if (titled) box->setLabel(title.c_str());
      box->computePreferredSize(1);
    } else {
      return report_unrecognized_token(key.text.c_str(), kind), false;
    }
  }
  if (!built) return syntax_fail("widgetMissingPart", kind, "widgets");
  return true;
}

bool reader::pad(ZORWManager* parent, ZORWLayoutRecord* layout) {
  // Unlike a spacer, a pad is entered in the layout record, as a child that does not stretch.
  int n = 0;
  if (!read_int_value(n, "pad")) return false;
  // Along the enclosing container; a pad without one runs across.
  add_to_layout(layout, new ZORWSpacer("sep", parent, layout && layout->vertical, n), false);
  return true;
}

// The radio groups of radio boxes are numbered through the run.
int radio_box_count = 0;

bool reader::toggle_box(bool radio, ZORWManager* parent, ZORWLayoutRecord* layout) {
  const char* kind = radio ? "radiobox" : "checkbox";
  // The counter is not reset between forms, so two radio boxes never share a group: the first gets
  // "_RadioBox_1", the next "_RadioBox_2". A checkbox has an empty group, and its items stay
  // independent unless they name one.
  const std::string group = radio ? "_RadioBox_" + std::to_string(++radio_box_count) : "";
  bool resize = false, horizontal = false;
  ZORWToggleBox* box = nullptr;
  // The box's own topic, for its items that have none.
  std::optional<std::string> tag;
  for (token key;;) {
    const attr_step step = next_attribute(kind, key);
    if (step == ATTR_ERROR) return false;
    // A box without items makes no widget and is still accepted, which is why the topic is set
    // only when there is a box.
    if (step == ATTR_END) {
      if (box && tag) box->helpTag = tag;
      return true;
    }
    std::string ignored;
    if (key.is("ID") || key.is("attr")) {
      if (!read_value(ignored, kind)) return false;
    } else if (key.is("resize") || key.is("horizontal")) {
      (key.is("resize") ? resize : horizontal) = true;
      if (!expect_close(kind)) return false;
    } else if (key.is("help")) {
      // Held in a local because item() clears the pending attributes, help_tag_ among them, each
      // time it starts.
      if (!help(&tag, nullptr)) return false;
    } else if (key.is("item")) {
      // Made with the first item, so "resize" and "horizontal" count only when they come before
      // it. The last argument is 2 for a horizontal box and 1 for a vertical one.
      if (!box) {
        box = new ZORWToggleBox(kind, parent, horizontal ? 2 : 1);
        add_to_layout(layout, box, resize);
      }
      if (!item(box, group)) return false;
    } else {
      return report_unrecognized_token(key.text.c_str(), kind), false;
    }
  }
}

bool reader::item(ZORWToggleBox* box, const std::string& box_group) {
  // Items are read straight from toggle_box() and do not pass through widget(), so leftovers from
  // the previous item are dropped here.
  forget_attributes();
  zorw_field_spec spec;
  std::optional<std::string> label, on_template, off_template;
  // The item starts in its box's group, and a "radio_group" of its own moves it to another.
  std::string group = box_group;
  bool resize = false;
  int grayouts = 0, watches = 0;
  for (token key;;) {
    const attr_step step = next_attribute("item", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    std::string value;
    bool handled = false;
    if (key.is("label") || key.is("radio_group")) {
      if (!read_value(value, "item")) return false;
      if (key.is("label")) label = value;
      else group = value;
      continue;
    }
    if (key.is("init")) {
      if (!read_value(value, "item")) return false;
      // Only the exact word starts an item on.
      spec.initial = value == "on" ? "on" : "off";
      continue;
    }
    if (key.is("templates")) {
      token on, off;
      // First the template for the item when on, then the one for off.
      if (!next(on) || !next(off) || !expect_close("item")) return false;
      on_template = on.text, off_template = off.text;
      continue;
    }
    if (key.is("exec_form_cmd_immed")) {
      spec.reinitialise = true;
      if (!expect_close("item")) return false;
      continue;
    }
    const bool ok = common_attr(key, "item", spec, resize, grayouts, watches, FIELD_TOGGLE, handled);
    if (!handled) return report_unrecognized_token(key.text.c_str(), "item"), false;
    if (!ok) return false;
  }
  if (!label) return syntax_fail("widgetMissingPart", "item", "label");
  const std::string shown = expand_command_template(label->c_str(), "").value_or("");
  // The last argument tells the button whether it belongs to a group.
  auto* toggle = new ZORWToggleButton(spec.id.empty() ? "item" : spec.id.c_str(), box, shown.c_str(), !group.empty());
  if (form) {
    auto* field = new ZORWFormField(form, &spec, FIELD_TOGGLE);
    field->widget = toggle;
    field->onTemplate = on_template, field->offTemplate = off_template;
    // Only the value "on" counts as on; another text, or no value, is off. The next line writes
    // the result to the variable, so after reading it holds "on" or "off" and nothing else.
    field->onState = field->value && *field->value == "on";
    if (field->name) gui_set_variable(field->name->c_str(), field->onState ? "on" : "off", nullptr, 2);
    field->updateDerived();
    // The widget is set before bind_changes() gives it its callback, and the group is told the
    // state the item starts with.
    toggle->setChecked(field->onState);
    bind(field);
    take_conditions(field);
    take_grayouts(field);
    take_changes(field, FIELD_TOGGLE);
    if (!group.empty()) bind_radio_group(field, group.c_str(), field->onState);
    bind_changes(field, toggle);
  }
  return true;
}

bool reader::varlabel(ZORWManager* parent, ZORWLayoutRecord* layout) {
  // The variable shown comes first as a bare word, before the attributes; an ID is optional and
  // falls back to the variable's name.
  token variable;
  if (!next(variable) || variable.open() || variable.close()) return syntax_fail("badWidgetSpec", "varlabel");
  zorw_field_spec spec;
  bool resize = false;
  if (!label_attributes("varlabel", spec, resize)) return false;
  const std::string widget_name = spec.id.empty() ? variable.text : spec.id;
  if (spec.id.empty()) spec.id = variable.text;
  // Looked up with flag 1, then with 0. The label starts with a single blank when neither finds a
  // value, and the string is freed only after the constructor has used it.
  char* held = gui_get_variable_string(variable.text.c_str(), 1);
  if (!held) held = gui_get_variable_string(variable.text.c_str(), 0);
  auto* widget = new ZORWLabel(widget_name.c_str(), parent, held ? held : " ");
  free_string(held);
  if (form) {
    auto* field = new ZORWFormField(form, &spec, FIELD_LABEL);
    field->widget = widget;
    bind(field);
    take_conditions(field);
    take_grayouts(field);
    // The field follows the variable of its own name through bind(); this watch is for the
    // variable displayed, which is a different one when the label has an ID.
    watch_variable_label(field, variable.text.c_str());
    if (field->value) widget->setValue(field->value->c_str());
  }
  add_to_layout(layout, widget, resize);
  return true;
}

// Panels chosen by a GUI variable: the case whose value the variable
// holds shows, else the default case.
class switch_panel_widget : public ZORWMultiPanel {
 public:
  switch_panel_widget(const char* name, ZORWManager* parent, const std::string& variable)
      : ZORWMultiPanel(name, parent), variable_(variable) {}
  // The registration holds a pointer to this object, so it must go when the object does, and with
  // the same arguments it was made with. A panel whose cases failed to read never reached start()
  // and has nothing to remove.
  ~switch_panel_widget() override {
    if (watching_) gui_unwatch_variable(variable_.c_str(), follow, this, 1);
  }
  // An empty optional stands for the default case. The panel pointer is only noted for choosing;
  // the widget was made as a child of this one.
  void addCase(const std::optional<std::string>& value, ZORWFormObject* panel) { cases_.push_back({value, panel}); }
  // Two empty optionals compare equal, so a second "default" is found in the same way as a
  // repeated value.
  bool hasCase(const std::optional<std::string>& value) const {
    for (const auto& c : cases_)
      if (c.first == value) return true;
    return false;
  }
  // Shows the case of the value and follows the variable from now on.
  void start() {
    // To be called once, after the cases are in: the first choice is made here from the value held
    // now, and an unset variable counts as empty text.
    char* held = gui_get_variable_string(variable_.c_str(), 1);
    if (!held) held = gui_get_variable_string(variable_.c_str(), 0);
    show(held ? held : "");
    free_string(held);
    gui_watch_variable(variable_.c_str(), follow, this, 1);
    watching_ = true;
  }

 private:
  void show(const std::string& value) {
    // An exact match is looked for first and the default only afterwards, so the order of the
    // cases does not matter. With cases "a" and "b" and a default, "c" shows the default; without
    // a default the panel shown before stays.
    ZORWFormObject* chosen = nullptr;
    for (const auto& c : cases_)
      if (c.first && *c.first == value) chosen = c.second;
    if (!chosen)
      for (const auto& c : cases_)
        if (!c.first) chosen = c.second;
    if (chosen) selectPanel(chosen);
  }
  // Static because the watch takes a plain function and a data pointer; the pointer is the panel
  // passed as this in start(). A null value is treated as empty text.
  static void follow(const char*, const char* value, const char*, void* data) {
    static_cast<switch_panel_widget*>(data)->show(value ? value : "");
  }
  std::string variable_;
  std::vector<std::pair<std::optional<std::string>, ZORWFormObject*>> cases_;
  bool watching_ = false;
};

// Reads the rest of "(switch variable (case v (widgets w)) ... (default (widgets w)))". Each case
// holds a single "widgets" entry with at most one widget.
bool reader::switch_cases(switch_panel_widget* panel) {
  for (;;) {
    token t;
    if (!next(t)) return report_unexpected_eof("switch"), false;
    if (t.close()) return true;
    if (!t.open()) return report_expected_parens(t.text.c_str(), "switch"), false;
    token word;
    next(word);
    std::optional<std::string> value;
    if (word.exactly("case")) {
      token v;
      if (!next(v) || v.open() || v.close()) return report_failed_to_get_token("value", "case"), false;
      value = v.text;
    } else if (!word.exactly("default")) {
      return report_unrecognized_token(word.text.c_str(), "switch"), false;
    }
    // Tested before the widgets are read, so a repeated case stops the form before a second panel
    // is built for it.
    if (panel->hasCase(value)) return syntax_fail("dupSwitchPanelCase", value ? *value : "default");
    token open, widgets;
    if (!next(open) || !open.open() || !next(widgets) || !widgets.is("widgets"))
      return report_failed_to_get_token("widgets", "case"), false;
    // widget_list() does not return what it made, so the child count before and after tells
    // whether there is a new panel, which is then the last child. An empty "(widgets)" adds none,
    // and its value is not recorded, so it shows the default.
    const size_t before = panel->getChildren().size();
    if (!widget_list(panel, nullptr, ONE_CHILD)) return false;
    const auto kids = panel->getChildren();
    if (kids.size() > before) panel->addCase(value, kids.back()->asWidget());
    if (!expect_close("case")) return false;
  }
}

bool reader::switch_panel(ZORWManager* parent, ZORWLayoutRecord* layout) {
  std::string name = "switch_panel";
  // Errors are gathered in ok and break out of the loop instead of returning, so that the lines
  // after the loop run in each case.
  bool resize = false, same_size = false, ok = true;
  switch_panel_widget* panel = nullptr;
  for (token key;;) {
    const attr_step step = next_attribute("switch_panel", key);
    if (step == ATTR_ERROR) {
      ok = false;
      break;
    }
    if (step == ATTR_END) break;
    std::string ignored;
    if (key.is("ID")) {
      ok = read_value(name, "switch_panel");
    } else if (key.is("size_all_same") || key.is("resize")) {
      (key.is("resize") ? resize : same_size) = true;
      ok = expect_close("switch_panel");
    } else if (key.is("switch")) {
      if (panel) {
        ok = syntax_fail("widgetExtraPart", "switch_panel", "switch");
      } else {
        token variable;
        if (!next(variable) || variable.open() || variable.close()) {
          ok = report_failed_to_get_token("variable", "switch") == 0;
        } else {
          // Name and "size_all_same" are used at this point, so they take effect only when they
          // stand before "switch".
          panel = new switch_panel_widget(name.c_str(), parent, variable.text);
          panel->sizeAllSame = same_size;
          ok = switch_cases(panel);
          // The start waits until the cases have all been read, so the first choice is made among
          // all of them.
          if (ok) panel->start();
        }
      }
    } else {
      ok = report_unrecognized_token(key.text.c_str(), "switch_panel") == 0;
    }
    if (!ok) break;
  }
  // The panel is laid out with the rest even when its reading failed: the
  // failure removes the whole form with it.
  if (panel) add_to_layout(layout, panel, resize);
  return ok;
}

bool reader::textarea(ZORWManager* parent, ZORWLayoutRecord* layout) {
  zorw_field_spec spec;
  bool resize = false;
  int grayouts = 0, watches = 0, lines = 1, characters = 0;
  for (token key;;) {
    const attr_step step = next_attribute("textarea", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    bool handled = false;
    if (key.is("non_editable")) {
      if (!expect_close("textarea")) return false;
      continue;
    }
    if (key.is("num_of_line") || key.is("num_of_char_per_line")) {
      if (!read_int_value(key.is("num_of_line") ? lines : characters, "textarea")) return false;
      continue;
    }
    // Refused by name, as common_attr() would otherwise accept grayouts and conditions.
    if (key.is("set_if_change") || key.is("grayout") || key.is("inactive") || key.is("hidden"))
      return report_unrecognized_token(key.text.c_str(), "textarea"), false;
    const bool ok = common_attr(key, "textarea", spec, resize, grayouts, watches, 0, handled);
    if (!handled) return report_unrecognized_token(key.text.c_str(), "textarea"), false;
    if (!ok) return false;
  }
  ZORWFormField* field = form ? new ZORWFormField(form, &spec, FIELD_TEXT_AREA) : nullptr;
  const char* initial = field && field->value ? field->value->c_str() : spec.initial.c_str();
  // The same widget as a one-line text field, given its characters per line and its number of
  // lines; the defaults are 0 and 1.
  auto* widget = new ZORWTextField(spec.id.empty() ? "formText" : spec.id.c_str(), parent, initial, false, false,
                                   characters, lines);
  if (field) {
    field->widget = widget;
    bind(field);
    // With "hidden" and "inactive" refused above, what this hands over is the help topic.
    take_conditions(field);
    bind_changes(field, widget);
  }
  add_to_layout(layout, widget, resize);
  return true;
}

bool reader::option(ZORWManager* parent, ZORWLayoutRecord* layout) {
  zorw_field_spec spec;
  bool resize = false;
  int grayouts = 0, watches = 0;
  for (token key;;) {
    const attr_step step = next_attribute("option", key);
    if (step == ATTR_ERROR) return false;
    // Reaching the end here means that no "choices" came: the normal way out lies inside the
    // branch below.
    if (step == ATTR_END) return syntax_fail("widgetMissingPart", "option", "choices");
    bool handled = false;
    if (!key.is("choices")) {
      const bool ok = common_attr(key, "option", spec, resize, grayouts, watches, FIELD_OPTION, handled);
      if (!handled) return report_unrecognized_token(key.text.c_str(), "option"), false;
      if (!ok) return false;
      continue;
    }
    // The choices come last: the option is built with what was read so far.
    std::vector<std::pair<std::string, std::string>> choices;
    // Each choice is a group of its own, "((label l) (value v))". A part that is not given stays
    // empty, and the choices keep the order of the text.
    for (;;) {
      token t;
      if (!next(t)) return report_unexpected_eof("choices"), false;
      if (t.close()) break;
      if (!t.open()) return report_expected_parens(t.text.c_str(), "choices"), false;
      std::pair<std::string, std::string> choice;
      for (token part;;) {
        const attr_step in = next_attribute("choices", part);
        if (in == ATTR_ERROR) return false;
        if (in == ATTR_END) break;
        if (part.is("label")) {
          if (!read_value(choice.first, "choices")) return false;
        } else if (part.is("value")) {
          if (!read_value(choice.second, "choices")) return false;
        } else {
          return report_unrecognized_token(part.text.c_str(), "choices"), false;
        }
      }
      choices.push_back(choice);
    }
    auto* widget = new ZORWOption(spec.id.empty() ? "option" : spec.id.c_str(), parent);
    // The labels are also gathered into one text for the variable named after the field with
    // "_optqa" added: the choices Red and Blue give "<Red | Blue>".
    std::string qa = "<";
    for (size_t i = 0; i < choices.size(); ++i) {
      widget->addEntry(choices[i].first.c_str(), choices[i].second.c_str());
      qa += (i ? " | " : "") + choices[i].first;
    }
    if (form) {
      auto* field = new ZORWFormField(form, &spec, FIELD_OPTION);
      field->widget = widget;
      bind(field);
      take_changes(field, FIELD_OPTION);
      take_conditions(field);
      take_grayouts(field);
      if (field->name) gui_set_variable((*field->name + "_optqa").c_str(), (qa + ">").c_str(), nullptr, 2);
      // The entry of the field's value, the first without one, none when
      // nothing matches.
      const std::optional<std::string>& now = field->value ? field->value : field->secondValue;
      // Without a value the first entry, 0, is chosen. With one the search starts from -1 and
      // keeps the last match: for the values a, b, b and a held "b" the entry is 2.
      int chosen = now ? -1 : 0;
      for (int i = 0; now && i < widget->count(); ++i)
        if (widget->entryValue(i) == *now) chosen = i;
      widget->selectEntry(chosen);
      // Installed after selectEntry(), so the choice made while building does not go through the
      // field's change function.
      bind_changes(field, widget);
    }
    add_to_layout(layout, widget, resize);
    // Whatever follows the choices is read and left out.
    for (token rest;;) {
      const attr_step after = next_attribute("option", rest);
      if (after == ATTR_ERROR) return false;
      if (after == ATTR_END) return true;
      // next_attribute() has already opened this group, so the depth starts at 1 and the loop ends
      // at the matching parenthesis. For "(x (y) z)" the depth goes 1, 2, 1, 0. It also stops when
      // the text runs out, which the next call then deals with.
      token ignored;
      int depth = 1;
      while (depth > 0 && next(ignored)) depth += ignored.open() ? 1 : ignored.close() ? -1 : 0;
    }
  }
}

// "(templates (slot template)...)": the selection variables' templates.
bool reader::list_templates(zorw_list_spec& list) {
  for (;;) {
    token t;
    if (!next(t)) return report_unexpected_eof("templates"), false;
    if (t.close()) return true;
    if (!t.open()) return report_expected_parens(t.text.c_str(), "templates"), false;
    token word, text;
    if (!next(word) || word.open() || word.close()) return report_unexpected_eof("templates"), false;
    // The slot name is turned into an index, and a negative one means that there is no such slot.
    // The check has to come before the index is used below; a slot given twice keeps the later
    // text.
    const int slot = list_template_slot(word.text);
    if (slot < 0) return syntax_fail("invalidTemplateString", word.text.c_str());
    if (!next(text) || text.open() || text.close()) return report_failed_to_get_token("template", "templates"), false;
    list.templates[static_cast<size_t>(slot)] = text.text;
    if (!expect_close("templates")) return false;
  }
}

bool reader::list(ZORWManager* parent, ZORWLayoutRecord* layout) {
  zorw_field_spec spec;
  zorw_list_spec list;
  token name;
  if (!next(name)) return report_unexpected_eof("list"), false;
  if (name.open() || name.close()) {
    show_token_error_context(true);
    out_fprintf(stdout, "No name given for list variable\n");
    return false;
  }
  // The list's name may itself be a template, so it is expanded before the list is looked up.
  list.list = expand_command_template(name.text.c_str(), "").value_or("");
  bool resize = false;
  int grayouts = 0, watches = 0;
  for (token key;;) {
    const attr_step step = next_attribute("list", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    std::string value;
    if (key.is("templates")) {
      if (!list_templates(list)) return false;
    } else if (key.is("ID")) {
      if (!read_value(value, "list")) return false;
      spec.id = expand_command_template(value.c_str(), "").value_or("");
    } else if (key.is("view") || key.is("title") || key.is("immedcmd")) {
      if (!read_value(value, "list")) return false;
      (key.is("view") ? list.view : key.is("title") ? list.title : list.immediateCommand) = value;
    } else if (key.is("visibleitems")) {
      if (!read_int_value(list.visibleItems, "list")) return false;
    } else if (key.is("filter") || key.is("immediate") || key.is("exec_form_cmd_immed") || key.is("act_dblclick") ||
               key.is("multiple") || key.is("non_empty") || key.is("select_at_least_one")) {
      if (key.is("filter")) list.filter = true;
      else if (key.is("immediate")) spec.immediate = true;
      else if (key.is("exec_form_cmd_immed")) spec.reinitialise = true;
      else if (key.is("multiple")) list.multiple = true;
      else if (key.is("non_empty")) list.nonEmpty = true;
      else if (key.is("select_at_least_one")) list.selectAtLeastOne = true;
      // A double click always acts as the form's default button.
      if (!expect_close("list")) return false;
    } else if (key.is("attr") || key.is("resize") || key.is("help") || key.is("grayout") ||
               key.is("set_if_change") || key.is("command") || key.is("change_group")) {
      // The keys let through here are all ones common_attr() knows for a list, so a false result
      // is a failed read and handled needs no test. "init", "hidden" and "inactive" are not among
      // them and end as unrecognized.
      bool handled = false;
      if (!common_attr(key, "list", spec, resize, grayouts, watches, FIELD_LIST, handled)) return false;
    } else {
      return report_unrecognized_token(key.text.c_str(), "list"), false;
    }
  }
  std::vector<std::string> items;
  std::vector<int> marked;
  // Fetches the rows and the marked ones for the view, or for no particular view when none was
  // named. An unknown list fails the form before a widget is made.
  if (!gui_list_view(list.list.c_str(), list.view.empty() ? nullptr : list.view.c_str(), &items, &marked)) {
    return syntax_fail("unknownListType", list.list);
  }
  ZORWFormObject* frame = nullptr;
  // The set-if-change and grayout entries go to the list's own builder, in place of the take
  // functions. They are cleared afterwards because moving leaves their contents unspecified.
  ZORWList* widget = list_widget_frame(form, parent, &frame, spec, list, items, marked, std::move(changes_),
                                       std::move(grayouts_));
  changes_.clear(), grayouts_.clear();
  // What the widget left with the list when its form was last confirmed
  // comes back in place of the marks.
  if (!list.view.empty()) {
    const std::vector<int> stored = gui_list_stored_selection(list.list.c_str(), widget->name().c_str());
    if (!stored.empty()) {
      // Stored choices replace the marks and are not added to them; with nothing stored the marks
      // stay as they came.
      widget->deselectAll();
      for (int i : stored) widget->select(i);
    }
  }
  if (help_tag_) widget->helpTag = help_tag_;
  help_tag_.reset();
  // The outer frame goes into the layout, while the topic and the selection belong to the list
  // widget inside it.
  add_to_layout(layout, frame, resize);
  return true;
}

bool reader::scale(ZORWManager* parent, ZORWLayoutRecord* layout) {
  zorw_field_spec spec;
  std::string label = "scale";
  bool resize = false, horizontal = false;
  int grayouts = 0, watches = 0, minimum = 0, maximum = 1, initial = 0;
  for (token key;;) {
    const attr_step step = next_attribute("scale", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    bool handled = false;
    if (key.is("label")) {
      if (!read_value(label, "scale")) return false;
    } else if (key.is("horizontal")) {
      horizontal = true;
      if (!expect_close("scale")) return false;
    } else if (key.is("minval") || key.is("maxval") || key.is("init")) {
      if (!read_int_value(key.is("minval") ? minimum : key.is("maxval") ? maximum : initial, "scale")) return false;
    } else if (key.is("set_if_change")) {
      // The scale keeps one entry: a later one replaces it.
      watches = 0;
      // The old entry and the count are dropped before the new one is read, so the limit on
      // entries is not reached here however many are given.
      changes_.clear();
      if (!set_if_change(watches, FIELD_SCALE)) return false;
    } else {
      const bool ok = common_attr(key, "scale", spec, resize, grayouts, watches, FIELD_SCALE, handled);
      if (!handled || key.is("init")) return report_unrecognized_token(key.text.c_str(), "scale"), false;
      if (!ok) return false;
    }
  }
  if (spec.id.empty()) spec.id = "scale";
  // The start is read as a number but a field holds text, so it is converted back before the field
  // is made; this is also the text the held value is compared with.
  spec.initial = std::to_string(initial);
  auto* field = form ? new ZORWFormField(form, &spec, FIELD_SCALE) : nullptr;
  int position = initial;
  if (field && field->value && *field->value != spec.initial) {
    // A held value becomes a whole number, in the variable too.
    position = std::atoi(field->value->c_str());
    gui_set_variable(spec.id.c_str(), std::to_string(position).c_str(), nullptr, 2);
    // A held "7.9" becomes position 7, and "7" is then written to the variable and to the field.
    // Text that does not start with a number becomes 0. The widget is made after this, so all
    // three agree.
    field->setValue(std::to_string(position).c_str());
  }
  auto* widget = new ZORWScale(spec.id.c_str(), label.c_str(), parent, minimum, maximum, position, horizontal, true);
  if (field) {
    field->widget = widget;
    bind(field);
    take_changes(field, FIELD_SCALE);
    take_conditions(field);
    bind_changes(field, widget);
  }
  add_to_layout(layout, widget, resize);
  return true;
}

// The attributes of a file field, and of a file form's header entry.
bool reader::file_attributes(zorw_file_spec& file, bool& resize, std::optional<std::string>* help_tag) {
  // A count for this one entry list; set_if_change() needs it for its limit.
  int watches = 0;
  for (token key;;) {
    const attr_step step = next_attribute("file", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) return true;
    if (key.is("ID")) {
      if (!read_value(file.id, "file")) return false;
    } else if (key.is("resize") || key.is("must_exist") || key.is("filter")) {
      (key.is("resize") ? resize : key.is("filter") ? file.filter : file.mustExist) = true;
      if (!expect_close("file")) return false;
    } else if (key.is("init")) {
      if (!read_value(file.initial, "file")) return false;
    } else if (key.is("help")) {
      if (!help(help_tag, nullptr)) return false;
    } else if (key.is("set_if_change")) {
      // Read: a file field does not act on them.
      if (!set_if_change(watches, FIELD_FILE)) return false;
    } else if (key.is("templates")) {
      // The template for a filled field comes first, then the one for an empty field.
      token fill, empty;
      if (!next(fill) || !next(empty) || !expect_close("file")) return false;
      file.fillTemplate = fill.text;
      file.emptyTemplate = empty.text;
    } else {
      return report_unrecognized_token(key.text.c_str(), "file"), false;
    }
  }
}

bool reader::file(ZORWManager* parent, ZORWLayoutRecord* layout) {
  zorw_file_spec file;
  zorw_field_spec spec;
  bool resize = false;
  if (!file_attributes(file, resize, &help_tag_)) return false;
  // The ID names both the widget and the variable that receives the file name, so there is no
  // default for it.
  if (file.id.empty()) return syntax_fail("widgetMissingPart", "file", "ID");
  // "initial|kinds of file": the filter takes the whole text and leaves
  // the initial name in the field.
  const std::string initial = expand_command_template(file.initial.c_str(), "").value_or("");
  spec.id = file.id;
  auto* widget = new ZORWFileField(file.id.c_str(), parent, file.mustExist);
  if (initial.find('|') != std::string::npos) widget->setFilter(initial.c_str());
  else widget->setValue(initial.c_str());
  // Read back from the widget, so that the field starts with what the filter left there and not
  // with the raw text and its "|".
  spec.initial = widget->getValue();
  if (form) {
    auto* field = new ZORWFormField(form, &spec, FIELD_FILE);
    field->widget = widget;
    // An empty template counts as none given and leaves the field's optional unset.
    if (!file.fillTemplate.empty()) field->fillTemplate = file.fillTemplate;
    if (!file.emptyTemplate.empty()) field->emptyTemplate = file.emptyTemplate;
    bind(field);
    take_conditions(field);
    // A held value replaces the initial name only when it is not empty, so a blank variable does
    // not wipe out the form's own choice.
    if (field->value && !field->value->empty()) widget->setValue(field->value->c_str());
    bind_changes(field, widget);
  }
  add_to_layout(layout, widget, resize);
  return true;
}

bool reader::spacer(ZORWManager* parent) {
  for (token key;;) {
    const attr_step step = next_attribute("spacer", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) return true;
    // Only the opening letters are compared, so "horiz" and "horizontal" are the same. One spacer
    // entry may hold several sizes, and each makes a spacer of its own.
    const bool horizontal = strncasecmp(key.text.c_str(), "horiz", 5) == 0;
    if (!horizontal && strncasecmp(key.text.c_str(), "vert", 4) != 0)
      return report_unrecognized_token(key.text.c_str(), "spacer"), false;
    std::string size;
    if (!read_value(size, "spacer")) return false;
    // The size may be a template. One that cannot be expanded counts as 0, and so does text
    // without a leading number, by atoi().
    const std::string n = expand_command_template(size.c_str(), "").value_or("0");
    // Spacers widen their parent but take no part in its layout record.
    new ZORWSpacer("sep", parent, !horizontal, std::atoi(n.c_str()));
  }
}

bool reader::separator(ZORWManager* parent) {
  int n = 0;
  if (!read_int_value(n, "separator")) return false;
  // In a tool bar the separator is an item like the gap of a button without a picture, and the
  // number read has no effect there.
  if (tool_bar_) {
    tool_bar_->registerToolItem(new ZORWToolItem("separator", parent));
    return true;
  }
  // Only two styles are used: a number above 1 gives 2, anything else 1, so 5 becomes 2 and 0
  // becomes 1.
  new ZORWSeparator("sep", parent, n > 1 ? 2 : 1);
  return true;
}

// Null until set_layers_widget_builder() is called; a form with a "layers" entry read before that
// fails with a message. The indirection keeps this reader from depending on the panel's code.
layers_widget_builder layers_builder = nullptr;

// "(layers (ID x) (resize) (via [rotated]) (help ...))": the layer panel.
bool reader::layers(ZORWManager* parent, ZORWLayoutRecord* layout) {
  bool resize = false, via = false, rotated = false;
  std::optional<std::string> tag;
  for (token key;;) {
    const attr_step step = next_attribute("layers", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) break;
    std::string ignored;
    if (key.is("ID")) {
      if (!read_value(ignored, "layers")) return false;
    } else if (key.is("resize")) {
      resize = true;
      if (!expect_close("layers")) return false;
    } else if (key.is("via")) {
      via = true;
      // Accepts "(via)" and "(via rotated)". In the first the token read is already the closing
      // parenthesis, so expect_close() is called only after the word.
      token t;
      if (!next(t)) return report_unexpected_eof("layers"), false;
      if (t.is("rotated")) {
        rotated = true;
        if (!expect_close("layers")) return false;
      } else if (!t.close()) {
        return report_unrecognized_token(t.text.c_str(), "layers"), false;
      }
    } else if (key.is("help")) {
      if (!help(&tag, nullptr)) return false;
    } else {
      return report_unrecognized_token(key.text.c_str(), "layers"), false;
    }
  }
  // A missing builder and a builder that returns null end the same way: the form is given up, with
  // its name in the message.
  ZORWFormObject* panel = layers_builder ? layers_builder(form, parent, via, rotated) : nullptr;
  if (!panel) {
    emit_message("cantCreateWidget", "layers", form ? form->name.c_str() : "");
    return false;
  }
  if (tag) panel->helpTag = tag;
  add_to_layout(layout, panel, resize);
  return true;
}

// Set through set_tile_view_widget_builder(), and handled like the builder of the layer panel:
// null means that the widget cannot be made.
tile_view_widget_builder tile_view_builder = nullptr;

// "(gtileview)": the gcell graph, kept at its own size.
bool reader::tile_view(ZORWManager* parent, ZORWLayoutRecord* layout) {
  // The entry takes no attributes, so its closing parenthesis is required at once, before anything
  // is built.
  if (!expect_close("gtileview")) return false;
  ZORWFormObject* graph = tile_view_builder ? tile_view_builder(form, parent) : nullptr;
  if (!graph) {
    emit_message("cantCreateWidget", "gtileview", form ? form->name.c_str() : "");
    return false;
  }
  add_to_layout(layout, graph, false);
  return true;
}

// "(table ...)": the grid, stretching with its parent when asked.
bool reader::table(ZORWManager* parent, ZORWLayoutRecord* layout) {
  std::string attr;
  int stretch = 0;
  // The table reads its whole entry from the token stream itself and reports back through the two
  // outputs; a null result fails the form.
  ZORWTable* grid = read_table_widget(form, &attr, &stretch, parent);
  if (!grid) {
    emit_message("cantCreateWidget", "table", form ? form->name.c_str() : "");
    return false;
  }
  add_to_layout(layout, grid, stretch != 0);
  return true;
}

// Chooses the method by the kind word. The kinds tested before the tool bar check can stand
// anywhere; those inside it are refused while a tool bar's items are read. A new kind needs a line
// here and a method that consumes its entry to the end.
bool reader::widget(const token& kind, ZORWManager* parent, ZORWLayoutRecord* layout, unsigned context) {
  forget_attributes();
  // Either mark is enough. They are set and restored together in tool_bar(), and the pointer also
  // works when there is no form.
  const bool in_tool_bar = tool_bar_ || (form && (form->actionFlags & ACTION_TOOL_BAR));
  if (kind.is("column") || kind.is("row")) return row_column(kind.is("column"), parent, layout);
  if (kind.is("label")) return label(parent, layout);
  if (kind.is("pushbutton")) return pushbutton(parent, layout);
  if (kind.is("spacer")) return spacer(parent);
  if (kind.is("pad")) return pad(parent, layout);
  if (kind.is("switch_panel")) return switch_panel(parent, layout);
  if (kind.is("separator")) return separator(parent);
  if (kind.is("toolbar")) return tool_bar(parent);
  if (kind.is("controlbar")) return control_bar();
  if (!in_tool_bar) {
    if (kind.is("matrix")) return matrix(parent, layout);
    if (kind.is("frame") || kind.is("center") || kind.is("scroll"))
      return single_child(kind.is("frame") ? "frame" : kind.is("center") ? "center" : "scroll", parent, layout);
    if (kind.is("textfield")) return textfield(parent, layout);
    if (kind.is("radiobox") || kind.is("checkbox")) return toggle_box(kind.is("radiobox"), parent, layout);
    if (kind.is("varlabel")) return varlabel(parent, layout);
    if (kind.is("textarea")) return textarea(parent, layout);
    if (kind.is("option")) return option(parent, layout);
    if (kind.is("scale")) return scale(parent, layout);
    if (kind.is("file") || kind.is("native_file")) return file(parent, layout);
    if (kind.is("layers")) return layers(parent, layout);
    if (kind.is("tab")) return tab(parent, layout, context);
    if (kind.is("list")) return list(parent, layout);
    if (kind.is("pixmap")) return pixmap(parent, layout);
    if (kind.is("gtileview")) return tile_view(parent, layout);
    if (kind.is("table")) return table(parent, layout);
  }
  static const char* const kKnown[] = {"pixmap",
                                       "objects", "rgb_definition",
                                       "command",
                                       "control", "board",      "menubar"};
  for (const char* k : kKnown) {
    if (!kind.is(k)) continue;
    // Outside a tool bar "pixmap" was built above, so its place in the table serves the tool bar
    // alone. The other names are reported there as unrecognized, by leaving the loop.
    if (in_tool_bar && !kind.is("pixmap")) break;
    // Stand-in until these kinds are built: the form cannot be shown and
    // says which widget it could not make.
    emit_message("cantCreateWidget", k, form ? form->name.c_str() : "");
    return false;
  }
  report_unrecognized_token(kind.text.c_str(), "widgets");
  return false;
}

// Reads the entries after the word "widgets" up to and including the parenthesis that closes the
// list. Containers call it for their children and it calls widget() for each, so nesting in the
// text becomes nesting in the calls. An empty list is accepted.
bool reader::widget_list(ZORWManager* parent, ZORWLayoutRecord* layout, unsigned context) {
  int children = 0;
  token t;
  for (;;) {
    next(t);
    if (t.close()) return true;
    if (!t.open()) return report_expected_parens(t.text.c_str(), "widgets"), false;
    // Tested when the next entry opens, so a single child passes and the second one fails before
    // it is read.
    if ((context & ONE_CHILD) && children > 0) return syntax_fail("onlyOneWidget");
    token kind;
    if (!next(kind)) return report_unexpected_eof("widgets"), false;
    ++children;
    if (kind.close()) {
      if (!(context & NULL_WIDGET_OK)) return syntax_fail("nullWidget");
      // For "()" the token read as the kind is already the closing parenthesis. A leaf without a
      // name takes the place, so a matrix counts it as a cell.
      new ZORWMarginalFormLeaf("", parent);
      continue;
    }
    // A topic an unnamed widget could not keep is not the next one's.
    help_tag_.reset();
    if (!widget(kind, parent, layout, context)) return false;
  }
}

bool reader::action_area() {
  for (token key;;) {
    const attr_step step = next_attribute("action_area", key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) return true;
    if (key.is("compress") || key.is("apply") || key.is("close_only") || key.is("omit")) {
      // The settings add up, and create_action_area() decides which of them wins when several are
      // given.
      form->actionFlags |= key.is("compress")     ? ACTION_COMPRESS
                           : key.is("apply")      ? ACTION_APPLY
                           : key.is("close_only") ? ACTION_CLOSE_ONLY
                                                  : ACTION_OMIT;
      if (!expect_close("action_area")) return false;
    } else if (key.is("default")) {
      token word;
      next(word);
      // The numbers are compared again in create_action_area(): 1 is OK, 2 Apply, 3 Cancel, and 4
      // stands for a special button that carries its own default mark.
      if (word.is("ok")) form->defaultKind = 1;
      else if (word.is("apply")) form->defaultKind = 2;
      else if (word.is("cancel")) form->defaultKind = 3;
      else return report_unrecognized_token(word.text.c_str(), "default"), false;
      // Naming a default also asks for the Apply button, whichever button is the default.
      form->actionFlags |= ACTION_APPLY;
      if (!expect_close("action_area")) return false;
    } else if (key.is("special")) {
      for (;;) {
        token u;
        if (!next(u)) return report_unexpected_eof("action_area"), false;
        if (u.close()) break;
        if (!u.open()) return report_expected_parens(u.text.c_str(), "special"), false;
        token kind;
        next(kind);
        zorw_special_button button;
        if (kind.close()) {
          // "()" marks a gap. It has the bit 0x4 and lacks 0x8, the mark of a real button, by
          // which the two are told apart when the buttons are made.
          button.flags = 0x4;
          form->specials.push_back(button);
          continue;
        }
        if (!kind.is("pushbutton")) return report_unrecognized_token(kind.text.c_str(), "special"), false;
        bool labelled = false;
        for (token attr;;) {
          const attr_step step = next_attribute("pushbutton", attr);
          if (step == ATTR_ERROR) return false;
          if (step == ATTR_END) break;
          std::string value;
          if (attr.is("label")) {
            if (!read_value(button.label, "pushbutton")) return false;
            labelled = true;
          } else if (attr.is("command")) {
            zorw_field_spec spec;
            // Read with the full command syntax into a throwaway description, of which only the
            // template is kept.
            if (!command_attr(spec)) return false;
            button.command = spec.command;
          } else if (attr.is("radio_group")) {
            if (!read_value(value, "pushbutton")) return false;
          } else if (attr.is("help")) {
            if (!help(nullptr, nullptr)) return false;
          } else if (attr.is("default") || attr.is("use_as_cancel")) {
            if (!expect_close("pushbutton")) return false;
            if (attr.is("default")) {
              bool taken = false;
              // The first button to claim the default keeps it; a later claim is read and has no
              // effect. The button being read is not in the list yet, so only earlier ones are
              // looked at.
              for (const auto& s : form->specials) taken |= (s.flags & 0x1) != 0;
              if (!taken) {
                button.flags |= 0x1;
                form->defaultKind = 4;
              }
            } else {
              // For cancel it is the other way round: the last claim wins, and the mark is taken
              // from the earlier buttons first.
              for (auto& s : form->specials) s.flags &= ~0x2u;
              button.flags |= 0x2;
            }
          } else {
            return report_unrecognized_token(attr.text.c_str(), "pushbutton"), false;
          }
        }
        if (!labelled) return false;
        button.flags |= 0x8;
        // Special buttons take the place of the standard row, so that row is switched off.
        form->actionFlags |= ACTION_OMIT;
        form->specials.push_back(button);
      }
    } else {
      return report_unrecognized_token(key.text.c_str(), "action_area"), false;
    }
  }
}

// Handles one entry of the form after its key word. Order matters in the text: title, modality and
// "initialize" are used when "widgets" is reached, and the buttons are made only after the last
// entry.
bool reader::header_entry(const token& key) {
  token t;
  std::string value;
  if (key.is("initialize") || key.is("command")) {
    const bool init = key.is("initialize");
    if (!next(t) || t.open() || t.close()) return false;
    (init ? form->initialize : form->command) = t.text;
    if (!next(t)) return false;
    // Both commands allow one flag after the text: "(initialize cmd (do_after_okay))" and
    // "(command cmd (execute_last))". The flag of the one is not accepted for the other.
    if (t.open()) {
      token word;
      next(word);
      if (!word.exactly(init ? "do_after_okay" : "execute_last")) return false;
      (init ? form->doAfterOkay : form->executeLast) = true;
      if (!next(t) || !t.close()) return false;
      if (!next(t)) return false;
    }
    return t.close();
  }
  if (key.is("cancel")) {
    if (!next(t) || t.open() || t.close()) return false;
    form->cancel = t.text;
    return expect_close("form");
  }
  if (key.is("modal")) {
    if (mode == 0) form->state |= FORM_MODAL;
    return expect_close("form");
  }
  if (key.is("resize")) return expect_close("form");
  if (key.is("setup_id")) {
    if (!read_value(value, "form")) return false;
    // One value alone is kept; any other is read without effect.
    if (value == "measurePopup") form->setupName = value;
    return true;
  }
  if (key.is("help")) return help(&form->helpTag, &form->helpFile);
  if (key.is("action_area")) return action_area();
  if (key.is("file")) {
    // Stand-in until file-selection shells exist: the form keeps its file
    // specification and is modal, and its shell is an ordinary one.
    bool resize = false;
    if (!file_attributes(form->fileSpec, resize)) return false;
    form->fileForm = true;
    form->state |= FORM_MODAL;
    return true;
  }
  if (key.is("widgets")) {
    if (form->actionFlags & ACTION_NATIVE) return false;
    if (mode == -1) form->state |= FORM_MODAL;
    // Shell, root column and layout record have to exist before the children are read, since these
    // are made with the root as parent and entered in the record.
    form->shell = std::make_unique<ZORWPopupShell>(form->name.c_str(), form->title.c_str());
    form->root = new ZORWColumn("popup", form->shell.get());
    form->layout.reset(true);
    form->layout.firstChildResizable = true;
    // Run before the widgets are read, so that variables the command sets are there when the
    // fields look up their values. An "initialize" entry after "widgets" comes too late for this.
    if (form->initialize) run_command(form->initialize->c_str());
    // The form's body is a single widget, usually a row or a column that holds the rest; the
    // separator and the buttons join the same record later.
    return widget_list(form->root, &form->layout, ONE_CHILD);
  }
  return false;
}

// The buttons at the foot of the form, by its action-area settings.
void create_action_area(gui_form* form) {
  // A form without a "widgets" entry has no root to hold buttons.
  if (!form->root || (form->actionFlags & ACTION_NATIVE)) return;
  // The list is kept in the form, not here, because the action area gets a pointer to it and the
  // callbacks read their data from it after this function has returned.
  std::vector<ZORWActionSpec>& specs = form->actionSpecs;
  auto add = [&](const char* label, ZORWActionFn fn, bool is_default) {
    ZORWActionSpec s;
    s.label = label;
    s.function = fn;
    s.isDefault = is_default;
    s.data = form;
    specs.push_back(s);
  };
  // These functions capture nothing and find the form through the data pointer in the button's own
  // description, which add() fills in.
  auto ok = [](ZORWidgetObject*, ZORWActionSpec* s, int) { return gui_form_okay(static_cast<gui_form*>(s->data)); };
  auto apply = [](ZORWidgetObject*, ZORWActionSpec* s, int) { return gui_form_apply(static_cast<gui_form*>(s->data)); };
  auto cancel = [](ZORWidgetObject*, ZORWActionSpec* s, int) {
    return gui_form_cancel(static_cast<gui_form*>(s->data));
  };
  auto special = [](ZORWidgetObject*, ZORWActionSpec* s, int) {
    return run_special_button(static_cast<gui_form*>(s->data), s->command.c_str());
  };
  // One of three rows is made: the special buttons when there are any, else a lone Close, else the
  // standard buttons unless they are omitted.
  if (!form->specials.empty()) {
    // Stand-in until the action area leaves gaps: a gap entry is left out.
    for (const zorw_special_button& s : form->specials) {
      if (!(s.flags & 0x8)) continue;
      // A button marked as cancel gets the form's cancel function, so its own command is stored
      // but not run by it; the others run their command.
      add(s.label.c_str(), (s.flags & 0x2) ? cancel : special, (s.flags & 0x1) != 0);
      // Sets the command on the description add() has just appended.
      specs.back().command = s.command;
    }
  } else if (form->actionFlags & ACTION_CLOSE_ONLY) {
    add("Close", cancel, form->defaultKind == 3);
  } else if (!(form->actionFlags & ACTION_OMIT)) {
    add("OK", ok, form->defaultKind == 1);
    if (form->actionFlags & ACTION_APPLY) add("Apply", apply, form->defaultKind == 2);
    add("Cancel", cancel, form->defaultKind == 3);
  }
  // Help shows the form's topic in the program's book; the form's help
  // file is not consulted.
  auto help = [](ZORWidgetObject*, ZORWActionSpec* s, int) {
    const gui_form* f = static_cast<gui_form*>(s->data);
    gui_show_help(f->helpTag ? f->helpTag->c_str() : "");
    return 0;
  };
  // Added after whichever row was chosen, so a form that omits its buttons still gets Help when it
  // has a topic.
  if (form->helpTag) add("Help", help, false);
  // With no buttons the separator is left out as well.
  if (specs.empty()) return;
  // Separator and buttons go in last, after the body, and keep their size when the form is
  // stretched.
  add_to_layout(&form->layout, new ZORWSeparator("sep", form->root, 1), false);
  add_to_layout(&form->layout,
                new ZORWActionArea("actionArea", form->root, &specs, (form->actionFlags & ACTION_COMPRESS) != 0),
                false);
}

// Reads one form from the source that is already open: the header, then entry by entry up to the
// closing parenthesis. Returns the registered form, ready but not shown, or null when something
// failed. The caller opens and closes the source.
gui_form* read_form_header(const char* name, int mode) {
  // The path comes as a string the caller must free, so it is copied first; a form that was not
  // found in a file gets an empty path, passed on as null below.
  char* path = find_config_file(name);
  const std::string file = path ? path : "";
  free_string(path);
  token t, kind;
  next(t);
  next(kind);
  const bool native = kind.is("native_form");
  if (!t.open() || !(kind.is("form") || native)) {
    show_token_error_context(true);
    emit_message("badFormHeader");
    return nullptr;
  }
  token title;
  if (!next(title)) {
    report_unexpected_eof(native ? "native_form" : "form");
    return nullptr;
  }
  std::string shown = expand_command_template(title.text.c_str(), "").value_or("");
  // With this environment variable set, to whatever value, the form's name replaces its title.
  if (std::getenv("XRUNNER_TESTING")) shown = name;
  gui_form* form = create_form_instance(native, name, file.empty() ? nullptr : file.c_str(), shown.c_str());
  // A copy, so that the name handed to unregister_form() does not depend on the record being
  // removed.
  const std::string registered = form->name;
  reader r{form, mode};
  bool ok = true;
  for (;;) {
    // Anything but an opening parenthesis ends the loop. Only the closing one is a proper end;
    // another token is an error.
    if (!next(t) || !t.open()) {
      if (!t.close()) {
        report_expected_parens(t.text.c_str(), "form");
        ok = false;
      }
      break;
    }
    token key;
    if (!next(key)) {
      report_unexpected_eof("form");
      ok = false;
      break;
    }
    if (!r.header_entry(key)) {
      ok = false;
      break;
    }
  }
  if (ok && native) {
    // Stand-in until native dialogs exist: a native form has no window.
    emit_message("cantCreateWidget", "native_form", registered.c_str());
    ok = false;
  }
  if (!ok) {
    // The one way out for a form that failed after it was registered: it is taken out of the
    // register again, so the caller gets null and no half-read form remains under the name.
    unregister_form(registered.c_str());
    return nullptr;
  }
  // The form's topic is what context help shows for its widgets.
  if (form->helpTag && form->root) form->root->helpTag = form->helpTag;
  // Must wait for the last entry, because a grayout may name a field that was read after it.
  resolve_grayout_targets(form);
  create_action_area(form);
  return form;
}

}  // namespace

// To be called before a form with "layers" is read. A later call replaces the builder, and null
// takes the widget away again.
void set_layers_widget_builder(layers_widget_builder builder) { layers_builder = builder; }
void set_tile_view_widget_builder(tile_view_widget_builder builder) { tile_view_builder = builder; }

// Returns 0 when the widgets were read and 1 when the text is wrong; a source that cannot be
// opened ends in the exception instead. The caller owns the record through kept, which is filled
// before reading starts, so it holds a record after a failure too.
int read_main_window_form(ZORWManager* frame, std::unique_ptr<gui_form>& kept) {
  const char* source = main_window_source_name();
  if (open_config_source(source) != 0) {
    emit_message("cantFindMainWindow", source);
    // Thrown before a source is open, so there is nothing to close on this path; the returns
    // further down close it first.
    throw ZORTerminationReason(6);
  }
  // The main window's record is nobody's popup: it is not registered, has
  // no action area and its shell is the frame.
  kept = std::make_unique<gui_form>();
  gui_form* form = kept.get();
  form->name = source;
  form->state |= FORM_MAIN_WINDOW;
  reader r{form, 0};
  token open, kind, name, first;
  next(open);
  next(kind);
  // The name is read and not compared.
  next(name);
  next(first);
  // The text has to begin as "(form name (", with the parenthesis of the first entry already
  // consumed, so the loop below starts at that entry's key word.
  if (!open.open() || !kind.is("form") || !first.open()) {
    emit_message("badMainWindowHeader");
    close_config_source();
    return 1;
  }
  // A flat scan instead of an entry-by-entry read: parentheses and unknown words are stepped over
  // until "widgets" turns up, and that entry ends the reading, whatever follows it.
  for (token t; next(t);) {
    if (t.is("widgets")) {
      // The frame takes any number of widgets directly and has no layout record, so a "portion" at
      // this level is refused.
      const bool ok = r.widget_list(frame, nullptr, 0);
      close_config_source();
      if (ok) resolve_grayout_targets(form);
      return ok ? 0 : 1;
    }
    if (t.is("help")) {
      std::optional<std::string> tag, file;
      if (!r.help(&tag, &file)) break;
      if (tag) frame->helpTag = tag;
    } else if (t.is("attr")) {
      // Skips the value and the closing parenthesis, so that a value spelled like one of the key
      // words is not mistaken for an entry.
      token ignored;
      if (!next(ignored) || !next(ignored)) break;
    } else if (t.is("resize")) {
      token ignored;
      if (!next(ignored)) break;
    }
    // Any other token is passed over.
  }
  // Reached when the text ends without "widgets" or an entry breaks off.
  close_config_source();
  return 1;
}

// Null can mean that there is no such form or that its text is wrong; found, which may be null,
// tells the two apart. A null name counts as not found.
gui_form* open_form(const char* name, int mode, bool* found) {
  const bool opened = name && open_config_source(name) == 0;
  if (found) *found = opened;
  if (!opened) return nullptr;
  gui_form* form = read_form_header(name, mode);
  // Closed after success and failure alike: the source is needed only while the form is being
  // read.
  close_config_source();
  return form;
}
