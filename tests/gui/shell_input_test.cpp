// The keyboard and the mouse without a display: the command line's history
// walk, keys over the drawing window typed into the command line or run by
// their bindings, the canvas events reaching the installed mouse
// behaviour, and what a middle-button stroke means.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "database/library.h"
#include "gui/draw/view_transform.h"
#include "gui/shell/canvas_events.h"
#include "gui/shell/command_line.h"
#include "gui/shell/gui_state.h"
#include "gui/shell/key_bindings.h"
#include "gui/shell/zoom_gesture.h"
#include "platform/null_canvas.h"
#include "gui/draw/view_state.h"
#include "runtime/output.h"
#include "runtime/shell_state.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "selection/user_mode.h"

namespace {

std::vector<std::string> shell_ran;
int note_shell_line(const char* line) {
  shell_ran.push_back(line);
  return 0;
}

key_event key(const char* sym, const char* text = "", unsigned modifiers = 0) { return key_event{sym, text, modifiers}; }

// A run with a window, whose commands are only noted.
struct Shell : testing::Test {
  int graphics_before = graphics_level;
  // A case starts without bindings, whatever an earlier case of another
  // suite bound (the key commands' registration binds the built-in keys).
  static void remove_every_key_binding() {
    while (first_key_binding()) remove_key_binding(first_key_binding()->key);
  }
  void SetUp() override {
    remove_every_key_binding();
    shell_ran.clear();
    set_command_executor(note_shell_line);
    graphics_level = 1;
    reset_command_line();
    create_command_line();
    reset_keyboard_focus();
  }
  void TearDown() override {
    set_command_executor(nullptr);
    graphics_level = graphics_before;
    remove_every_key_binding();
  }
};

TEST_F(Shell, UpAndDownWalkTheHistoryAndBeepAtItsEnds) {
  for (const char* line : {"a", "b", "c"}) command_line_entered(line);
  EXPECT_EQ(shell_ran, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(command_line().text, "");
  // Down at the newest end beeps and leaves the field as it is.
  const int before = gui_beep_count();
  next_cmd();
  EXPECT_EQ(gui_beep_count(), before + 1);
  EXPECT_EQ(command_line().text, "");
  struct step {
    bool up;
    const char* shown;
    bool beeps;
  };
  const step walk[] = {{true, "c", false},  {true, "b", false},  {true, "a", false}, {true, "a", true},
                       {false, "b", false}, {false, "c", false}, {false, "c", true}};
  for (const step& s : walk) {
    const int beeps = gui_beep_count();
    s.up ? prev_cmd() : next_cmd();
    EXPECT_EQ(command_line().text, s.shown);
    EXPECT_EQ(gui_beep_count() - beeps, s.beeps ? 1 : 0) << s.shown;
  }
  // The same line entered twice is kept twice.
  command_line_entered("c");
  EXPECT_EQ(*command_history_newest(0), "c");
  EXPECT_EQ(*command_history_newest(1), "c");
  EXPECT_EQ(command_history_newest(-1), nullptr);
  EXPECT_EQ(command_history_oldest(static_cast<long>(command_history_count())), nullptr);
}

TEST_F(Shell, TheFirstUpPassesTheNewestLineWhenTheFieldHoldsItAndAnEditStartsAgain) {
  for (const char* line : {"x", "y", "z"}) command_line_entered(line);
  set_command_line_text("z");
  prev_cmd();
  EXPECT_EQ(command_line().text, "y");
  prev_cmd();
  EXPECT_EQ(command_line().text, "x");
  // Typing ends the walk: the next Up begins at the newest line again.
  command_line_key(key("BackSpace"));
  EXPECT_EQ(history_cursor(), -1);
  prev_cmd();
  EXPECT_EQ(command_line().text, "z");
  // A wrong count is refused without moving.
  EXPECT_EQ(prev_cmd(1), 1);
  EXPECT_EQ(command_line().text, "z");
}

TEST_F(Shell, EnterRunsTheFieldAndEscapeEmptiesIt) {
  for (const char* c : {"z", "o", "o", "m"}) command_line_key(key(c, c));
  command_line_key(key("space", " "));
  for (const char* c : {"a", "l", "l"}) command_line_key(key(c, c));
  EXPECT_EQ(command_line().text, "zoom all");
  command_line_key(key("Return"));
  EXPECT_EQ(shell_ran, (std::vector<std::string>{"zoom all"}));
  command_line_key(key("q", "q"));
  command_line_key(key("Escape"));
  EXPECT_EQ(command_line().text, "");
}

TEST_F(Shell, KeysOverTheDrawingWindowTypeIntoTheCommandLineUnlessBound) {
  add_key_binding(key_string("F2", " ").c_str(), "zoom all");
  add_key_binding(key_string("a", "ctrl").c_str(), "repeat_last_menu");
  add_key_binding(key_string("PageDown", " ").c_str(), "zoom out");
  add_key_binding(key_string("a", "shift").c_str(), "zoom in");
  add_key_binding(key_string("!", " ").c_str(), "bang");
  struct press {
    key_event e;
    const char* runs;   // the bound command, or "" for none
    const char* field;  // the command line afterwards
  };
  const press presses[] = {
      {key("F2"), "zoom all", ""},
      // Alt is no modifier of a binding.
      {key("F2", "", key_event::alt), "zoom all", ""},
      {key("a", "", key_event::ctrl), "repeat_last_menu", ""},
      {key("Next"), "zoom out", ""},
      // Printable keys go to the command line while no single key is bound.
      {key("a", "a"), "", "a"},
      {key("b", "b"), "", "ab"},
      {key("BackSpace"), "", "a"},
      // An unbound key that types nothing is dropped.
      {key("F9"), "", "a"},
  };
  for (const press& p : presses) {
    shell_ran.clear();
    EXPECT_TRUE(drawing_key_typed(p.e));
    EXPECT_EQ(shell_ran, p.runs[0] ? std::vector<std::string>{p.runs} : std::vector<std::string>{}) << p.e.sym;
    EXPECT_EQ(command_line().text, p.field) << p.e.sym;
  }
  // Typed into the field, the command line has the keyboard.
  EXPECT_EQ(keyboard_focus(), keyboard_owner::command_line);
  // Caps lock and an upper-case letter mean shift; a character that is no
  // letter carries its own shift.
  const press bound[] = {{key("a", "A", key_event::caps_lock), "zoom in", ""},
                         {key("a", "A", key_event::shift), "zoom in", ""},
                         {key("1", "!", key_event::shift), "bang", ""}};
  for (const press& p : bound) {
    shell_ran.clear();
    named_key k;
    ASSERT_TRUE(classify_key_event(p.e, &k, true));
    EXPECT_TRUE(dispatch_key_binding(k.name, p.e)) << p.e.text;
    EXPECT_EQ(shell_ran, std::vector<std::string>{p.runs}) << p.e.text;
  }
}

TEST_F(Shell, KeysAreNamedAndClassifiedAsBindingsSeeThem) {
  struct naming {
    key_event e;
    bool named;
    const char* name;
    key_class kind;
  };
  const naming keys[] = {
      {key("F2"), true, "F2", key_class::ordinary},
      {key("F11"), true, "F11", key_class::non_standard},
      {key("Next"), true, "PageDown", key_class::non_standard},
      {key("KP_Add", "+"), true, "+", key_class::printable},
      {key("KP_Add"), true, "Num+", key_class::non_standard},
      {key("a", "", key_event::ctrl), true, "a", key_class::ordinary},
      {key("Pause", "", key_event::ctrl), true, "Break", key_class::ordinary},
      {key("Pause"), true, "Pause", key_class::unsupported_modifier},
      {key("Shift_L"), true, "Shift_L", key_class::modifier_only},
      {key("parenleft", "("), true, "(", key_class::unsupported},
      {key("Tab"), false, "", key_class::none},
      {key("Escape"), false, "", key_class::none},
  };
  for (const naming& n : keys) {
    named_key k;
    EXPECT_EQ(classify_key_event(n.e, &k, false), n.named) << n.e.sym;
    EXPECT_EQ(k.name, n.name) << n.e.sym;
    EXPECT_EQ(k.kind, n.kind) << n.e.sym;
  }
}

TEST_F(Shell, TabGivesTheDrawingWindowTheKeysAndTypingTakesThemBack) {
  focus_command_line();
  command_line_key(key("Tab"));
  EXPECT_EQ(keyboard_focus(), keyboard_owner::drawing);
  drawing_key_typed(key("x", "x"));
  EXPECT_EQ(keyboard_focus(), keyboard_owner::command_line);
  EXPECT_EQ(command_line().text, "x");
  // Without graphics nothing takes the keyboard.
  graphics_level = 0;
  focus_drawing_window();
  EXPECT_EQ(keyboard_focus(), keyboard_owner::command_line);
}

// The handlers the tests install note what they get.
std::vector<std::string> handler_calls;
int note_press(int32_t x, int32_t y) {
  handler_calls.push_back("press " + std::to_string(x) + " " + std::to_string(y));
  return 0;
}
int note_motion(int32_t x, int32_t y) {
  handler_calls.push_back("motion " + std::to_string(x) + " " + std::to_string(y));
  return 0;
}
int note_release(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  handler_calls.push_back("release " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
                  std::to_string(y1));
  return 0;
}

struct Canvas : Shell {
  std::unique_ptr<platform::null_canvas> canvas = platform::make_null_canvas(100, 100);
  void SetUp() override {
    Shell::SetUp();
    handler_calls.clear();
    attach_view_canvas(canvas.get());
    // One design unit a pixel, y upwards from the canvas's foot.
    view_zoom_base(0, 0, 100, 100);
    reset_mouse_behavior();
  }
  void TearDown() override {
    reset_mouse_behavior();
    attach_view_canvas(nullptr);
    Shell::TearDown();
  }
  // A behaviour of the entries, the others empty.
  static void install(callback_entry press, callback_entry motion, callback_entry release, callback_entry space = {}) {
    mouse_behavior m;
    m.entries[kPressEntry] = press, m.entries[kMotionEntry] = motion, m.entries[kReleaseEntry] = release;
    m.entries[kSpaceEntry] = space;
    gui_set_mouse_behavior(m);
  }
};

TEST_F(Canvas, ThePressMotionAndReleaseReachTheBehaviourInDesignUnits) {
  install(function_entry(1, reinterpret_cast<void*>(note_press)), function_entry(1, reinterpret_cast<void*>(note_motion)),
          function_entry(1, reinterpret_cast<void*>(note_release)));
  // A release without a press handler_calls nothing.
  gui_canvas_event(canvas_event::release, 5, 5, 1, 0, 0, 0);
  EXPECT_TRUE(handler_calls.empty());
  gui_canvas_event(canvas_event::press, 10, 90, 1, 0, 0, 1);
  gui_canvas_event(canvas_event::motion, 20, 80, 0, 0, 0, 0);
  gui_canvas_event(canvas_event::motion, 30, 70, 0, 0, 0, 0);
  gui_canvas_event(canvas_event::release, 40, 60, 1, 0, 0, 0);
  int32_t wx = 0, wy = 0;
  pixel_to_world(10, 90, &wx, &wy);
  ASSERT_EQ(handler_calls.size(), 4u);
  EXPECT_EQ(handler_calls[0], "press " + std::to_string(wx) + " " + std::to_string(wy));
  EXPECT_EQ(handler_calls[1].rfind("motion ", 0), 0u);
  int32_t rx = 0, ry = 0;
  pixel_to_world(40, 60, &rx, &ry);
  EXPECT_EQ(handler_calls[3], "release " + std::to_string(wx) + " " + std::to_string(wy) + " " + std::to_string(rx) + " " +
                          std::to_string(ry));
  // Design y grows upwards.
  EXPECT_GT(ry, wy);
}

std::vector<canvas_event> events_seen;
int note_press_event(int32_t x, int32_t y, const canvas_event& e) {
  note_press(x, y);
  events_seen.push_back(e);
  return 0;
}

// A recorded event at a design point is the press of the pixel that point
// lies in, as the canvas's select action gives it (one click, the
// modifiers kept); without a canvas the design point is taken as it is.
TEST_F(Canvas, AReplayedEventIsThePressOfThePixelThePointLiesIn) {
  events_seen.clear();
  install(function_entry(2, reinterpret_cast<void*>(note_press_event)), {},
          function_entry(1, reinterpret_cast<void*>(note_release)));
  // Four design units a pixel: (102, 297) lies in pixel (25, 25), whose
  // centre is (102, 298).
  view_zoom_base(0, 0, 400, 400);
  replay_canvas_event(canvas_event::press, 102, 297, 1, 5, 0);
  replay_canvas_event(canvas_event::release, 102, 297, 1, 0, 0);
  attach_view_canvas(nullptr);
  replay_canvas_event(canvas_event::press, 7, 9, 1, 0, 0);
  replay_canvas_event(canvas_event::release, 8, 9, 1, 0, 0);
  EXPECT_EQ(handler_calls, (std::vector<std::string>{"press 102 298", "release 102 298 102 298", "press 7 9",
                                                     "release 7 9 8 9"}));
  ASSERT_EQ(events_seen.size(), 2u);
  EXPECT_EQ(events_seen[0].modifiers, 5u);
  EXPECT_EQ(events_seen[0].clicks, 1);
  EXPECT_EQ(events_seen[1].modifiers, 0u);
}

TEST_F(Canvas, AnEmptySpaceEntryIsTheDefaultSpaceFunction) {
  install({}, {}, {});
  canvas_event space;
  space.type = canvas_event::key_press;
  space.pixel = true;
  gui_space_action(space);
  EXPECT_EQ(shell_ran, (std::vector<std::string>{"edit_rotate_layer_up"}));
  // A space into an empty command line is the same space.
  shell_ran.clear();
  command_line_key(key("space", " "));
  EXPECT_EQ(shell_ran, (std::vector<std::string>{"edit_rotate_layer_up"}));
  EXPECT_EQ(command_line().text, "");
}

std::vector<unsigned> space_modifiers;
int note_space(int32_t, int32_t, unsigned modifiers) {
  space_modifiers.push_back(modifiers);
  return 0;
}

// A space into an empty command line tells the mode's space entry the
// modifier keys held with it (shift, control, alt; not caps lock).
TEST_F(Canvas, ASpaceIntoTheCommandLineCarriesTheModifiersHeld) {
  space_modifiers.clear();
  install({}, {}, {}, function_entry(kPointWithModifiers, reinterpret_cast<void*>(note_space)));
  command_line_key(key("space", " "));
  command_line_key(key("space", " ", key_event::shift));
  command_line_key(key("space", " ", key_event::ctrl | key_event::caps_lock));
  EXPECT_EQ(space_modifiers, (std::vector<unsigned>{0u, 1u, 2u}));
}

// The words of a line.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = line.find(' ', at);
    out.push_back(line.substr(at, end - at));
    at = end;
  }
  return out;
}

TEST_F(Canvas, CommandEntriesRunTheirActionWithTheCoordinates) {
  struct entry {
    uint32_t press_kind, release_kind;
    size_t press_values, release_values;  // the coordinates on each line
  };
  // A point entry gives its point once or twice; a stroke entry the press
  // point and the release point.
  const entry entries[] = {{5, 3, 2, 4}, {6, 3, 4, 4}};
  for (const entry& k : entries) {
    shell_ran.clear();
    install(command_entry(k.press_kind, "edit_probe"), {}, command_entry(k.release_kind, "edit_stroke"));
    gui_canvas_event(canvas_event::press, 10, 90, 1, 0, 0, 1);
    gui_canvas_event(canvas_event::release, 40, 60, 1, 0, 0, 0);
    ASSERT_EQ(shell_ran.size(), 2u);
    const std::vector<std::string> press = words(shell_ran[0]), release = words(shell_ran[1]);
    EXPECT_EQ(press[0], "edit_probe");
    EXPECT_EQ(press.size(), 1 + k.press_values) << shell_ran[0];
    EXPECT_EQ(release[0], "edit_stroke");
    EXPECT_EQ(release.size(), 1 + k.release_values) << shell_ran[1];
  }
}

TEST_F(Canvas, TheCursorStepsMoveThePointerAndCallTheMotionEntry) {
  install({}, function_entry(1, reinterpret_cast<void*>(note_motion)), {});
  gui_simulate_motion(50, 50);
  gui_set_cursor_bump(10, 4);
  gui_cursor_left();
  gui_cursor_up();
  EXPECT_EQ(handler_calls, (std::vector<std::string>{"motion 50 50", "motion 40 50", "motion 40 54"}));
  int32_t x = 0, y = 0;
  gui_last_pointer(&x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 54);
}

// What the code published (the "@" entry of a name not declared known).
std::string variable_text(const char* name) {
  char* text = gui_get_variable_string(name, 1);
  std::string s = text ? text : "";
  free_string(text);
  return s;
}

TEST(ModeNames, TheModeIsShownInTheGuiVariablesOncePerChange) {
  struct shown {
    int mode;
    const char* tool_mode;
    const char* gui_mode;
  };
  const shown modes[] = {{80, "select", "selectComp"}, {109, "zoom_click", "zoom_click"},
                         {18, "delWire", "delWire"},   {111, "UNKNOWN", "UNKNOWN"}};
  for (const shown& m : modes) {
    set_user_mode_directly(m.mode);
    gui_update_mode_name();
    EXPECT_EQ(variable_text("tool_mode"), m.tool_mode) << m.mode;
    EXPECT_EQ(variable_text("gui_mode"), m.gui_mode) << m.mode;
  }
  // Shown already: the variables are left as they are.
  gui_set_variable("tool_mode", "mine", nullptr, 2);
  gui_update_mode_name();
  EXPECT_EQ(variable_text("tool_mode"), "mine");
  gui_reset_mode();
  EXPECT_EQ(variable_text("tool_mode"), "measure");
  EXPECT_EQ(user_mode(), 0);
}

// The pointer messages of a held button, one by one; a step without a
// message is a wait that passes the time given (at most a little over the
// hold time).
struct scripted_pointer : gesture_source {
  struct step {
    int type;  // 0: nothing comes
    int x, y;
  };
  std::vector<step> steps;
  size_t at = 0;
  explicit scripted_pointer(std::vector<step> s) : steps(std::move(s)) {}
  bool next(canvas_event* e, int timeout_ms) override {
    if (at >= steps.size()) return false;
    const step s = steps[at++];
    if (s.type == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(timeout_ms, 0, 1100)));
      return false;
    }
    *e = canvas_event{};
    e->type = s.type, e->x = s.x, e->y = s.y, e->button = 2, e->pixel = true;
    last_x = s.x, last_y = s.y;
    return true;
  }
  void show() override {}
  int last_x = 50, last_y = 50;
};

TEST_F(Canvas, EveryMiddleButtonGestureEndsAsOneZoomLine) {
  constexpr int M = canvas_event::motion, R = canvas_event::release;
  struct gesture {
    const char* what;
    std::vector<scripted_pointer::step> steps;
    const char* starts;  // the one line run, or "" for none
  };
  const gesture gestures[] = {
      {"a click", {{R, 51, 50}}, "zoom coord "},
      {"a stroke up", {{M, 50, 20}, {R, 51, 15}}, "zoom previous"},
      {"a stroke up and aslant", {{M, 70, 30}, {R, 80, 20}}, "zoom coord "},
      {"a stroke down, shown live", {{M, 40, 70}, {M, 30, 80}, {R, 30, 80}}, "zoom coord "},
      {"left to right", {{M, 70, 51}, {R, 90, 51}}, "zoom all"},
      {"right to left", {{M, 30, 51}, {R, 10, 51}}, ""},
      {"holding still", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {R, 50, 50}}, "zoom coord "},
  };
  for (const gesture& g : gestures) {
    shell_ran.clear();
    view_zoom_base(0, 0, 100, 100);
    const view_window_rec before = current_view_window();
    scripted_pointer pointer(g.steps);
    canvas_event press;
    press.type = canvas_event::press, press.x = 50, press.y = 50, press.button = 2, press.pixel = true;
    zoom_gesture(press, 1.0, pointer);
    ASSERT_EQ(shell_ran.size(), g.starts[0] ? 1u : 0u) << g.what;
    if (!g.starts[0]) continue;
    EXPECT_EQ(shell_ran[0].rfind(g.starts, 0), 0u) << g.what << ": " << shell_ran[0];
    // Zooms that moved the window on the way say so.
    const bool live = std::string(g.what) == "holding still" || std::string(g.what) == "a stroke down, shown live";
    EXPECT_EQ(shell_ran[0].find("(dynamic)") != std::string::npos, live) << g.what << ": " << shell_ran[0];
    // The window the gesture ends in is the one its line gives: the lines
    // ran nowhere, so the gesture left the window where it began.
    const view_window_rec after = current_view_window();
    EXPECT_EQ(after.xlo, before.xlo) << g.what;
    EXPECT_EQ(after.xhi, before.xhi) << g.what;
  }
}

TEST_F(Canvas, APanDragMovesTheViewAndEndsAsOneZoomLine) {
  view_zoom_base(0, 0, 100, 100);
  const view_window_rec before = current_view_window();
  scripted_pointer pointer({{canvas_event::motion, 60, 50}, {canvas_event::release, 70, 50}});
  canvas_event press;
  press.type = canvas_event::press, press.x = 50, press.y = 50, press.button = 2, press.pixel = true;
  canvas->forget_operations();
  pan_gesture(press, pointer);
  // Each step of the drag carries the picture along with the pointer and
  // paints only the column that came into view on the left; the canvas is
  // cleared only where the line, run nowhere here, left the window behind.
  std::vector<std::string> steps;
  for (const std::string& op : canvas->operations()) {
    if (op.rfind("clear", 0) == 0) break;
    if (op.rfind("scroll ", 0) == 0 || op.rfind("clip ", 0) == 0) steps.push_back(op);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"scroll 10 0", "clip 0 0 10 100", "scroll 10 0", "clip 0 0 10 100"}));
  ASSERT_EQ(shell_ran.size(), 1u);
  // Dragged 20 pixels to the right: the window shown lies to the left.
  const std::vector<std::string> line = words(shell_ran[0]);
  ASSERT_EQ(line.size(), 6u) << shell_ran[0];
  EXPECT_EQ(line[1], "coord");
  EXPECT_LT(std::stod(line[2]), std::stod(format_dbu(before.xlo))) << shell_ran[0];
  EXPECT_EQ(line[3], format_dbu(before.ylo)) << shell_ran[0];
  // A drag that goes nowhere runs nothing.
  shell_ran.clear();
  scripted_pointer still({{canvas_event::release, 50, 50}});
  pan_gesture(press, still);
  EXPECT_TRUE(shell_ran.empty());
}

TEST(ZoomStrokes, AStrokesDirectionChoosesTheZoom) {
  struct stroke {
    int x0, y0, x1, y1;
    stroke_kind kind;
  };
  const stroke strokes[] = {
      {50, 50, 52, 47, stroke_kind::click},      {50, 50, 51, 20, stroke_kind::previous},
      {50, 50, 80, 20, stroke_kind::box},        {50, 50, 20, 80, stroke_kind::zoom_out},
      {50, 50, 90, 52, stroke_kind::all},        {50, 50, 10, 52, stroke_kind::backwards},
      {50, 50, 50, 90, stroke_kind::zoom_out},
  };
  for (const stroke& s : strokes)
    EXPECT_EQ(classify_stroke(s.x0, s.y0, s.x1, s.y1), s.kind) << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
}

TEST(ZoomStrokes, ADownwardStrokeZoomsOutKeepingTheCanvasAspect) {
  // On a square canvas a stroke 50 pixels down zooms out twice.
  int x1 = 100, y1 = 150;
  EXPECT_DOUBLE_EQ(zoom_out_factor(100, 100, &x1, &y1, 100, 100), 2.0);
  EXPECT_EQ(x1, 50);
  // Leftwards further than down: the left move decides, the end's y follows.
  x1 = 20, y1 = 110;
  EXPECT_DOUBLE_EQ(zoom_out_factor(100, 100, &x1, &y1, 200, 100), 2.6);
  EXPECT_EQ(y1, 140);
}

}  // namespace

namespace {

std::string variable(const char* name) {
  char* v = gui_get_variable_string(name, 1);
  std::string text = v ? v : "";
  free_string(v);
  return text;
}

// The key-definition form shows what a key runs now: the key as the form
// names it, with the flags of the key field, is looked up as defkey would
// have bound it.
TEST_F(Shell, TheKeyDefinitionFormShowsTheCommandBoundToAKey) {
  add_key_binding(key_string("a", "shift").c_str(), "zoom in");
  add_key_binding(key_string("a", " ").c_str(), "zoom out");
  add_key_binding(key_string("!", " ").c_str(), "zoom all");
  add_key_binding(key_string("F3", "ctrl").c_str(), "redo");
  struct lookup {
    const char* key;
    int flags;
    const char* shown;
  };
  const lookup lookups[] = {
      {"A", 16, "zoom in"},   // an upper-case letter means shift
      {"a", 16, "zoom out"},  {"a", 17, "zoom in"},
      {"!", 17, "zoom all"},  // the character carries its shift
      {"F3", 18, "redo"},     {"F3", 16, ""},
      {"a", 7, ""},           {"", 16, ""},
  };
  for (const lookup& l : lookups) {
    gui_set_variable("add_keybind_cmd", "stale", nullptr, 2);
    show_key_binding(l.key, l.flags);
    EXPECT_EQ(variable("add_keybind_cmd"), l.shown) << l.key << " " << l.flags;
  }
  show_key_binding(nullptr, 16);
  EXPECT_EQ(variable("add_keybind_cmd"), "");
}

TEST_F(Shell, AKeyPressedInTheKeyFieldNamesTheKeyItsModifierAndItsBinding) {
  add_key_binding(key_string("a", "shift").c_str(), "zoom in");
  add_key_binding(key_string("F11", " ").c_str(), "zoom all");
  struct press {
    key_event e;
    const char* key;
    const char* modifier_on;
    const char* command;
    const char* note;
  };
  const press presses[] = {
      {key("A", "A", key_event::shift), "a", "mk_shift", "zoom in", " "},
      {key("A", "A", key_event::caps_lock), "a", "mk_shift", "zoom in", " "},
      {key("F11"), "F11", "mk_none", "zoom all", "Note: this key is not on every keyboard."},
      {key("parenleft", "(", key_event::shift), "(", "mk_shift", "", "This key cannot be bound."},
      {key("Pause"), "Pause", "mk_none", "", "This modifier key cannot be bound."},
      {key("x", "", key_event::ctrl), "x", "mk_ctrl", "", " "},
  };
  for (const press& p : presses) {
    EXPECT_TRUE(show_keybind_info(p.e)) << p.e.sym;
    EXPECT_EQ(variable("kb_key"), p.key) << p.e.sym;
    for (const char* m : {"mk_shift", "mk_ctrl", "mk_none"})
      EXPECT_EQ(variable(m), std::strcmp(m, p.modifier_on) == 0 ? "on" : "off") << p.e.sym << " " << m;
    EXPECT_EQ(variable("add_keybind_cmd"), p.command) << p.e.sym;
    EXPECT_EQ(variable("keybind_info"), p.note) << p.e.sym;
  }
  // A modifier alone, or a key never bound, leaves the form as it was.
  EXPECT_FALSE(show_keybind_info(key("Shift_L")));
  EXPECT_FALSE(show_keybind_info(key("Tab")));
  EXPECT_EQ(variable("kb_key"), "x");
}

}  // namespace
