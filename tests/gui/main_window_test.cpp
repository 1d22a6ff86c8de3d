// The program with a display, as a user meets it: under an Xvfb of the
// test's own, "kestrove board.dsn" opens its main window with the board
// drawn, the window manager's close request runs "quit -c", menu choices
// made with xdotool journal their command lines, and do files given with
// -do run and may end the program.  Skipped where Xvfb or xdotool is
// missing.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/canvas.h"
#include "support/design_text.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "own_xvfb.h"
#include "pictures.h"

namespace fs = std::filesystem;

namespace {

// Pixels that may differ from the expected picture (a cairo or a font of
// another version may set an edge pixel of a letter the other way).
constexpr double kTolerance = 0.01;
// The sanitizer build loads a board slowly.
constexpr int kPatienceSeconds = 120;

const fs::path kBoard = fs::path(KV_DESIGNS_DIR) / "pcbench/SPI-shift-register-CS_SPI_shift_register_CS/reference-routed.dsn";

std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program under test, started on the display and not waited for.
struct running_program {
  pid_t pid = -1;
  int status = -1;
  running_program(const std::string& display, const fs::path& folder, const std::vector<std::string>& args) {
    std::vector<std::string> words = {KV_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 &&
          std::strncmp(*e, "user_zor_dir=", 13) != 0)
        env_text.emplace_back(*e);
    env_text.push_back("DISPLAY=" + display);
    // The profile the run reads and writes is the test's own, and so are
    // the user's settings (the keys file).
    env_text.push_back("XDG_CONFIG_HOME=" + folder.string());
    env_text.push_back("user_zor_dir=" + folder.string());
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    const std::string out = (folder / "output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // True once the program has ended (its status kept).
  bool ended_within(int seconds) {
    if (pid <= 0) return true;
    for (int i = 0; i < seconds * 20; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  ~running_program() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
};

// The program's state letter (S asleep, R running, Z ended and not yet
// waited for), or 0 when it is gone.
char process_state(const std::string& proc) {
  const std::string stat = read_text(proc + "/stat");
  const size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() ? 0 : stat[name_end + 2];
}

// The program waits for its next event: asleep in poll, as its event loop
// is once it has handled and drawn everything it was sent.  A look is the
// program's state and how often it has gone to sleep so far.
bool asleep_in_poll(pid_t pid, long* sleeps) {
  const std::string proc = "/proc/" + std::to_string(pid);
  if (process_state(proc) != 'S') return false;
  std::istringstream call(read_text(proc + "/syscall"));
  long number = -1;
  // Where the call cannot be read, asleep is what can be told.
  if (call >> number) {
    bool polling = false;
#ifdef SYS_poll
    polling = polling || number == SYS_poll;
#endif
#ifdef SYS_ppoll
    polling = polling || number == SYS_ppoll;
#endif
    if (!polling) return false;
  }
  std::istringstream status(read_text(proc + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) *sleeps = std::atol(line.c_str() + 24);
  return true;
}

// Until the program has been waiting for input through a tenth of a
// second without waking: what it was sent has been handled and what it
// drew has reached the server.  A program that ended is quiet.
void wait_until_quiet(pid_t pid) {
  if (pid <= 0) return;
  for (int i = 0; i < kPatienceSeconds * 10; ++i) {
    long before = -1, after = -2;
    const bool asleep = asleep_in_poll(pid, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (asleep && asleep_in_poll(pid, &after) && before == after) return;
    const char state = process_state("/proc/" + std::to_string(pid));
    if (state == 0 || state == 'Z' || state == 'X') return;
  }
}

// The test's own connection to the server, to find, look at and ask to
// close the program's window.
struct display_connection {
  Display* d = nullptr;
  // The program whose windows are looked at: a picture is taken once it
  // waits for input (none taken while it is still loading or drawing).
  pid_t watched = -1;
  void watch(pid_t pid) { watched = pid; }
  void quiet() const { wait_until_quiet(watched); }
  explicit display_connection(const std::string& name) : d(XOpenDisplay(name.c_str())) {
    // A window that is partly off the screen has no picture to take: the
    // look fails, and the test says how, rather than Xlib ending it.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~display_connection() {
    if (d) XCloseDisplay(d);
  }
  // The top-level window whose title begins so, or 0.
  Window find(const std::string& title_start) const {
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      char* name = nullptr;
      if (XFetchName(d, children[i], &name) && name) {
        if (std::string(name).rfind(title_start, 0) == 0) found = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
    return found;
  }
  Window wait_for(const std::string& title_start, running_program& program) const {
    for (int i = 0; i < kPatienceSeconds * 10; ++i) {
      if (Window w = find(title_start)) return w;
      if (program.ended_within(0)) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
  }
  std::vector<uint32_t> grab(Window w, int* width, int* height) const {
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    *width = a.width, *height = a.height;
    std::vector<uint32_t> out(static_cast<size_t>(a.width) * a.height, 0);
    XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return out;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        out[static_cast<size_t>(y) * a.width + x] = static_cast<uint32_t>(XGetPixel(img, x, y) & 0xFFFFFF);
    XDestroyImage(img);
    return out;
  }
  // What the picture settles to: the same in two looks a second apart,
  // each taken while the program waits for input.
  std::vector<uint32_t> settled(Window w, int* width, int* height) const {
    quiet();
    std::vector<uint32_t> last = grab(w, width, height);
    for (int i = 0; i < kPatienceSeconds; ++i) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      quiet();
      std::vector<uint32_t> now = grab(w, width, height);
      if (now == last) return now;
      last = std::move(now);
    }
    return last;
  }
  // The window's rectangle on the screen, as "left,top right,bottom".
  std::string rectangle(Window w) const {
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(x + a.width) + "," +
           std::to_string(y + a.height);
  }
  // The centre of the window on the screen.
  void centre(Window w, int* x, int* y) const {
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), a.width / 2, a.height / 2, x, y, &child);
  }
  // The window manager's close request, as a window manager sends it.
  void request_close(Window w) const {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
  }
};

// xdotool with the words on the display; what it says goes into the
// failure when it fails.
bool run_xdotool(const fs::path& xdotool, const std::string& display, std::vector<std::string> words) {
  program_run run;
  run.argv = {xdotool.string()};
  run.argv.insert(run.argv.end(), words.begin(), words.end());
  run.environment = {"DISPLAY=" + display};
  run.time_limit_seconds = 30;
  const temp_folder said("kv_xdotool_");
  run.output = said / "output.txt";
  const bool ok = run_program(run).succeeded();
  if (!ok) ADD_FAILURE() << read_text(run.output);
  return ok;
}

// A click of the left button at a point of the window.
bool click(const fs::path& xdotool, const std::string& display, Window w, int x, int y) {
  return run_xdotool(xdotool, display,
                     {"mousemove", "--window", std::to_string(w), std::to_string(x), std::to_string(y), "click", "1"});
}

// The journal the run wrote in the folder.
std::string journal_text(const fs::path& folder) {
  std::string text;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".did") text += read_text(e.path());
  return text;
}

// The journal lines that are commands (not comments), in order.
std::vector<std::string> journal_commands(const fs::path& folder) {
  std::vector<std::string> lines;
  std::istringstream in(journal_text(folder));
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

struct main_window : ::testing::Test {
  own_xvfb server;
  const temp_folder scratch{"kv_main_window_"};
  fs::path xdotool = find_on_path("xdotool");
  void SetUp() override {
    if (server.display.empty()) GTEST_SKIP() << "no Xvfb to show the window on";
    if (!fs::exists(kBoard)) GTEST_SKIP() << "no board at " << kBoard;
    fs::copy_file(kBoard, scratch / "board.dsn");
  }
};

// The places of the built-in menu bar's entries, in window pixels: the
// titles from the left, the rows of a pull-down below the bar.
constexpr int kFileTitle[2] = {20, 11}, kViewTitle[2] = {70, 11};
constexpr int kMenuBar = 22;
// The tool bar below the menu bar: pictures of 16 pixels in buttons 6
// higher, with a margin of 2 above and below.
constexpr int kToolBar = 26;
constexpr int kCanvasTop = kMenuBar + kToolBar;
// The scroll bars' breadth, on the canvas's right and below it.
constexpr int kScrollBar = 16;
// The output bar docked above the command line: five lines of 16 pixels in
// their sunken frame of 2, and 6.
constexpr int kOutputBar = 5 * 16 + 4 + 6;
// The first button of a control bar docked on the left, below the tool bar.
constexpr int kControlBarButton[2] = {12, kCanvasTop + 11 + 8};
// The canvas's centre in a window of that size (the command line and the
// status bar are as high as the menu bar).
int canvas_centre_x(int width) { return (width - kScrollBar) / 2; }
int canvas_centre_y(int height) {
  return kCanvasTop + (height - kCanvasTop - 2 * kMenuBar - kOutputBar - kScrollBar) / 2;
}
int row_centre(int rows_above, int separators_above) { return kMenuBar + 2 + 20 * rows_above + 8 * separators_above + 10; }

// The picture compared with the expected one of that name, which another
// test writes: never written here.
void compare_with_picture(const std::vector<uint32_t>& shown, int width, int height, const char* name) {
  int ew = 0, eh = 0;
  std::vector<uint32_t> want;
  const fs::path expected = fs::path(KV_GUI_EXPECTED_DIR) / name;
  ASSERT_TRUE(platform::read_png_pixels(expected.string(), &ew, &eh, &want)) << expected;
  EXPECT_EQ(ew, width) << name;
  EXPECT_EQ(eh, height) << name;
  EXPECT_LE(differing_share(shown, want), kTolerance) << name;
}

// The picture compared with the expected one of that name (written anew
// with KV_UPDATE_EXPECTED=1).
void expect_picture(const std::vector<uint32_t>& shown, int width, int height, const char* name) {
  const fs::path expected = fs::path(KV_GUI_EXPECTED_DIR) / name;
  if (const char* update = std::getenv("KV_UPDATE_EXPECTED"); update && *update == '1') {
    auto picture = platform::make_image_canvas(width, height);
    // The grab painted back point by point, to be written as a file.
    platform::pen p;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        p.rgb = shown[static_cast<size_t>(y) * width + x];
        picture->set_pen(p);
        picture->point(x, y);
      }
    std::string error;
    ASSERT_TRUE(platform::write_canvas_png(*picture, expected.string(), &error)) << error;
  }
  compare_with_picture(shown, width, height, name);
}

// The press alone: the window it closes is gone before a release.
bool key(const fs::path& xdotool, const std::string& display, Window w, const char* name) {
  return run_xdotool(xdotool, display, {"keydown", "--window", std::to_string(w), name});
}

// The first of the two buttons at the foot of a form of one line of text
// (OK, or the quit form's Quit), in the form window's pixels.
constexpr int kFirstButton[2] = {50, 40};
// The probe form's OK button, below its field.
constexpr int kOkBelowField[2] = {50, 58};
// The choose form's second radio button, its picture button and its check
// box, in the form window's pixels.
constexpr int kChooseTwo[2] = {57, 12}, kChoosePicture[2] = {88, 12}, kChooseTitled[2] = {10, 34};

// The program started on the board, its main window found and drawn.
struct window_run : main_window {
  virtual std::vector<std::string> arguments() const { return {"board.dsn"}; }
  std::unique_ptr<running_program> program;
  std::unique_ptr<display_connection> x;
  Window w = 0;
  std::vector<uint32_t> shown;
  int width = 0, height = 0;
  void SetUp() override {
    main_window::SetUp();
    if (IsSkipped()) return;
    if (xdotool.empty()) GTEST_SKIP() << "no xdotool to choose menu entries";
    program = std::make_unique<running_program>(server.display, scratch.path(), arguments());
    ASSERT_GT(program->pid, 0);
    x = std::make_unique<display_connection>(server.display);
    ASSERT_TRUE(x->d);
    x->watch(program->pid);
    w = x->wait_for("kestrove V", *program);
    ASSERT_NE(w, 0u) << read_text(scratch / "output.txt");
    shown = x->settled(w, &width, &height);
  }
  void choose(Window in, int px, int py) { ASSERT_TRUE(click(xdotool, server.display, in, px, py)); }
  bool pointer_to(int sx, int sy) {
    return run_xdotool(xdotool, server.display, {"mousemove", std::to_string(sx), std::to_string(sy)});
  }
  void ends_well() {
    ASSERT_TRUE(program->ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
    EXPECT_TRUE(WIFEXITED(program->status) && WEXITSTATUS(program->status) == 0);
  }
};

TEST_F(window_run, ShowsTheBoardAndJournalsTheCloseRequestAndTheMenuChoices) {
  expect_picture(shown, width, height, "main_window.png");

  // Asked to close, the program asks first with the form "quit", shown
  // the first time with its centre under the mouse; Escape takes the form
  // down again.
  ASSERT_TRUE(pointer_to(400, 300));
  x->request_close(w);
  Window form = x->wait_for("Quit", *program);
  ASSERT_NE(form, 0u) << read_text(scratch / "output.txt");
  const std::vector<uint32_t> asked = x->settled(form, &width, &height);
  expect_picture(asked, width, height, "quit_form.png");
  int cx = 0, cy = 0;
  x->centre(form, &cx, &cy);
  EXPECT_NEAR(cx, 400, 1);
  EXPECT_NEAR(cy, 300, 1);
  ASSERT_TRUE(key(xdotool, server.display, form, "Escape"));
  for (int i = 0; i < kPatienceSeconds * 10 && x->find("Quit"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(x->find("Quit"), 0u);
  EXPECT_FALSE(program->ended_within(0));

  // View > Zoom In from the menu bar: the canvas shows the board larger.
  choose(w, kViewTitle[0], kViewTitle[1]);
  choose(w, kViewTitle[0] + 10, row_centre(1, 0));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_GT(differing_share(x->settled(w, &width, &height), shown), 0.01);
  // Asked again, the form's Quit button ends the run.
  x->request_close(w);
  form = x->wait_for("Quit", *program);
  ASSERT_NE(form, 0u);
  x->settled(form, &width, &height);
  choose(form, kFirstButton[0], kFirstButton[1]);
  ends_well();
  // Every action is a command line (closing a form, "popdown_form", is one
  // the journal leaves out); the run's own "quit" is journalled as "quit
  // -c", so that a replay asks first.
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"quit -c", "zoom in", "quit -c", "quit -c"}))
      << read_text(scratch / "output.txt");
}

// The colour map written and read back gives the same colours: the
// window shows what it shows without the two.  The picture is the plain
// start's: written from this run, its output bar would show the do file's
// lines, and the tests that compare only the window's foot with it would
// fail after an update.
struct colour_map_run : window_run {
  colour_map_run() { std::ofstream(scratch / "colours.do") << "write colormap\nread colormap color.std\n"; }
  std::vector<std::string> arguments() const override { return {"board.dsn", "-do", "colours.do"}; }
};

TEST_F(colour_map_run, TheColourMapReadBackLeavesThePictureAsItWas) {
  ASSERT_TRUE(fs::exists(scratch / "color.std")) << read_text(scratch / "output.txt");
  EXPECT_EQ(read_text(scratch / "color.std").rfind("(colors", 0), 0u);
  compare_with_picture(shown, width, height, "main_window.png");
}

// The board of the routing-density tests with a do file of the test's own.
struct quarter_board_run : window_run {
  std::string do_file;
  quarter_board_run(const std::string& name, const std::string& commands) : do_file(name) {
    std::ofstream(scratch / "quarter.dsn") << kept_out_quarter_board();
    std::ofstream(scratch / do_file) << commands;
  }
  std::vector<std::string> arguments() const override { return {"quarter.dsn", "-do", do_file}; }
};

// "density_analysis" in a do file shows the zones of the board in the ramp
// colour of their routing density, outlined, with the ramp's legend: with
// no routing demand yet the zones of the quarter kept out of both layers
// take the last colour and every zone the layers still pass the first.
struct density_run : quarter_board_run {
  density_run() : quarter_board_run("density.do", "density_analysis\n") {}
};

TEST_F(density_run, TheDensityViewShowsTheKeptOutQuarterFull) {
  expect_picture(shown, width, height, "density_view.png");
}

// "view histogram on" in a do file shows the placement's crossing counts
// beside the board: the frames right of and below it with their scale
// lines and the title, the step outline of the cut bars and their peak
// marks, the view fitted to make room for them.  With Q2 placed at
// (700, 100), the net from Q1 at (300, 700) crosses the column cuts and
// the row cuts between the two.
struct histogram_run : quarter_board_run {
  histogram_run() : quarter_board_run("histogram.do", "place Q2 700 100 front 0\nview histogram on\n") {}
};

TEST_F(histogram_run, TheHistogramShowsTheCutsTheNetCrosses) {
  expect_picture(shown, width, height, "crossing_histogram.png");
}

// File > Quit quits at once.
TEST_F(window_run, TheFileMenuQuits) {
  choose(w, kFileTitle[0], kFileTitle[1]);
  choose(w, kFileTitle[0] + 10, row_centre(1, 1));
  ends_well();
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"quit -c"}));
}

// Without a "menus.cfg" a right click shows the program's own mode menu,
// and a click beside an open menu only closes it.
TEST_F(window_run, ARightClickShowsTheBuiltInPopupMenu) {
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"mousemove", "--window", std::to_string(w), "300", "300", "click", "3"}));
  EXPECT_GT(differing_share(x->settled(w, &width, &height), shown), 0.0);
  choose(w, 700, 500);
  EXPECT_EQ(differing_share(x->settled(w, &width, &height), shown), 0.0);
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"mousemove", "--window", std::to_string(w), "300", "300", "click", "3"}));
  x->settled(w, &width, &height);
  choose(w, 310, 300 + 2 + 20 + 10);
  choose(w, kFileTitle[0], kFileTitle[1]);
  choose(w, kFileTitle[0] + 10, row_centre(1, 1));
  ends_well();
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"zoom in", "quit -c"}));
  const std::string said = read_text(scratch / "output.txt");
  EXPECT_EQ(said.find("Error"), std::string::npos) << said;
}

// The user's popup menus in "menus.cfg", the mode menu chosen by a do file
// before the first right click.
struct popup_menu_run : window_run {
  popup_menu_run() {
    std::ofstream(scratch / "menus.cfg") << "(menus\n"
                                            "  (menu base_menu (choice (label \"Base\") (command \"zoom out\")))\n"
                                            "  (menu route_menu (label \"Routing\")\n"
                                            "    (choice (label \"Zoom In\") (command \"zoom in\"))\n"
                                            "    (toggle_choice (label \"Grid\") (init off) (command \"grid $$\")\n"
                                            "      (templates \"wire 25\" \"wire 0\"))))\n";
    std::ofstream(scratch / "mode.do") << "menu_mode route_menu\n";
  }
  std::vector<std::string> arguments() const override { return {"board.dsn", "-do", "mode.do"}; }
};

TEST_F(popup_menu_run, ARightClickShowsTheModeMenuWhoseChoiceIsJournalled) {
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"mousemove", "--window", std::to_string(w), "300", "300", "click", "3"}));
  const std::vector<uint32_t> opened = x->settled(w, &width, &height);
  EXPECT_GT(differing_share(opened, shown), 0.0);
  // The menu opens with its corner at the pointer: its title line, then
  // the choice.
  choose(w, 310, 300 + 2 + 20 + 10);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::vector<uint32_t> zoomed = x->settled(w, &width, &height);
  EXPECT_GT(differing_share(zoomed, shown), 0.01);
  // The toggle below it, chosen twice, runs the template of each state.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(run_xdotool(xdotool, server.display, {"mousemove", "--window", std::to_string(w), "300", "300", "click", "3"}));
    x->settled(w, &width, &height);
    choose(w, 310, 300 + 2 + 40 + 10);
  }
  choose(w, kFileTitle[0], kFileTitle[1]);
  choose(w, kFileTitle[0] + 10, row_centre(1, 1));
  ends_well();
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"menu_mode route_menu", "zoom in",
                                                                        "grid wire 25", "grid wire 0", "quit -c"}))
      << read_text(scratch / "output.txt");
}

// A cascade of a popup menu opens beside its row when clicked, and its
// entries run as the menu's own do.
struct popup_cascade_run : window_run {
  popup_cascade_run() {
    std::ofstream(scratch / "menus.cfg") << "(menus (menu base_menu\n"
                                            "  (choice (label \"More\") (menu more\n"
                                            "    (choice (label \"Zoom Out\") (command \"zoom out\"))))))\n";
  }
};

TEST_F(popup_cascade_run, ACascadeOpensBesideItsRow) {
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"mousemove", "--window", std::to_string(w), "300", "300", "click", "3"}));
  const std::vector<uint32_t> menu = x->settled(w, &width, &height);
  choose(w, 310, 300 + 2 + 10);
  const std::vector<uint32_t> cascade = x->settled(w, &width, &height);
  EXPECT_GT(differing_share(cascade, menu), 0.0);
  // The menu is 60 pixels wide: the cascade stands 4 pixels inside its
  // right edge, its first row level with the cascade's row.
  choose(w, 300 + 56 + 20, 300 + 2 + 10);
  choose(w, kFileTitle[0], kFileTitle[1]);
  choose(w, kFileTitle[0] + 10, row_centre(1, 1));
  ends_well();
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"zoom out", "quit -c"}))
      << read_text(scratch / "output.txt");
}

// Made smaller, the window lays its bars out for the new size and draws
// the board again in the canvas between them.
TEST_F(window_run, AResizedWindowLaysItsBarsOutAgain) {
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"windowsize", std::to_string(w), "640", "480"}));
  for (int i = 0; i < kPatienceSeconds * 10 && width != 640; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shown = x->settled(w, &width, &height);
  }
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  auto at = [&](int px, int py) { return shown[static_cast<size_t>(py) * width + px]; };
  constexpr uint32_t kFace = 0xD4D0C8;
  // The bars' faces at the top and at the new foot; the canvas between
  // shows the board.
  EXPECT_EQ(at(width - 5, 5), kFace);
  EXPECT_EQ(at(width / 2, height - 5), kFace);
  size_t drawn = 0;
  for (int py = kMenuBar; py < height - kMenuBar; ++py)
    for (int px = 0; px < width; ++px) drawn += at(px, py) != 0 && at(px, py) != kFace;
  EXPECT_GT(drawn, 1000u);
}

// The main window comes back where the last run left it; a place given
// with -geom is taken for this run alone.
TEST_F(main_window, TheWindowTakesItsPlaceFromTheProfileOrFromTheSwitch) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to choose menu entries";
  const fs::path profile = scratch / "kestrove" / "KESTROVE-15.0.ini";
  struct placing {
    const char* saved;  // the profile's MainWindow section before the run
    std::vector<std::string> args;
    const char* shown;
    std::vector<std::string> kept;  // lines of the profile afterwards
  };
  // Maximised, the frame fills the screen (no window manager runs on the
  // test's display) and keeps its normal rectangle for the next run.
  const placing cases[] = {
      {"geometry=670,520 30,40\n", {"board.dsn"}, "30,40 670,520", {"geometry=30,40 670,520", "maximize=0"}},
      {"geometry=670,520 30,40\n", {"-geom", "500x400+5+6", "board.dsn"}, "5,6 505,406", {"geometry=670,520 30,40"}},
      {"geometry=670,520 30,40\nmaximize=1\n", {"board.dsn"}, "0,0 1024,864",
       {"geometry=30,40 670,520", "maximize=1"}},
      {"geometry=670,520 30,40\nmaximize=1\n", {"-geom", "500x400+5+6", "board.dsn"}, "5,6 505,406",
       {"geometry=670,520 30,40", "maximize=1"}},
      // A rectangle wholly off the screen is not taken.
      {"geometry=1100,900 1500,1200\n", {"board.dsn"}, "0,0 960,720", {"geometry=0,0 960,720"}},
  };
  fs::create_directories(profile.parent_path());
  for (const placing& c : cases) {
    std::ofstream(profile) << "[MainWindow]\n" << c.saved;
    running_program program(server.display, scratch.path(), c.args);
    display_connection x(server.display);
    ASSERT_TRUE(x.d);
    x.watch(program.pid);
    const Window w = x.wait_for("kestrove V", program);
    ASSERT_NE(w, 0u) << read_text(scratch / "output.txt");
    int width = 0, height = 0;
    x.settled(w, &width, &height);
    EXPECT_EQ(x.rectangle(w), c.shown);
    ASSERT_TRUE(click(xdotool, server.display, w, kFileTitle[0], kFileTitle[1]));
    ASSERT_TRUE(click(xdotool, server.display, w, kFileTitle[0] + 10, row_centre(1, 1)));
    ASSERT_TRUE(program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
    for (const std::string& line : c.kept) EXPECT_NE(read_text(profile).find(line + "\n"), std::string::npos) << read_text(profile);
  }
}

// A form of the user's, popped up by a do file: what is typed reaches its
// numeric field as far as a number may hold it, and its OK button runs the
// form's command and then the field's, journalled, and takes the form down.
TEST_F(main_window, AFormsOkButtonRunsItsCommand) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to press the button";
  std::ofstream(scratch / "probe.cfg") << R"((form "Probe" (command "zoom in")
    (widgets (column (widgets
      (label "Zoom in once")
      (textfield (ID probe_grid) (numeric) (command "grid wire $$"))))))
)";
  std::ofstream(scratch / "show.do") << "popup_form probe\n";
  running_program program(server.display, scratch.path(), {"-guidir", scratch.path().string(), "board.dsn", "-do", "show.do"});
  display_connection x(server.display);
  ASSERT_TRUE(x.d);
  x.watch(program.pid);
  const Window main = x.wait_for("kestrove V", program);
  const Window form = x.wait_for("Probe", program);
  ASSERT_NE(form, 0u) << read_text(scratch / "output.txt");
  int width = 0, height = 0;
  const std::vector<uint32_t> shown = x.settled(form, &width, &height);
  expect_picture(shown, width, height, "probe_form.png");
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"type", "--window", std::to_string(form), "25x"}));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(click(xdotool, server.display, form, kOkBelowField[0], kOkBelowField[1]));
  for (int i = 0; i < kPatienceSeconds * 10 && x.find("Probe"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(x.find("Probe"), 0u);
  ASSERT_TRUE(click(xdotool, server.display, main, kFileTitle[0], kFileTitle[1]));
  ASSERT_TRUE(click(xdotool, server.display, main, kFileTitle[0] + 10, row_centre(1, 1)));
  ASSERT_TRUE(program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"zoom in", "grid wire 25", "quit -c"}));
}

// The program started with a do file, its main window and the window of
// the title found and drawn.
struct with_window {
  running_program program;
  display_connection x;
  Window main = 0, shown = 0;
  with_window(const std::string& display, const fs::path& folder, const std::vector<std::string>& args)
      : program(display, folder, args), x(display) {
    x.watch(program.pid);
  }
  bool wait(const char* title) {
    main = x.wait_for("kestrove V", program);
    shown = x.wait_for(title, program);
    return main && shown;
  }
  void quit(const fs::path& xdotool, const std::string& display) {
    ASSERT_TRUE(click(xdotool, display, main, kFileTitle[0], kFileTitle[1]));
    ASSERT_TRUE(click(xdotool, display, main, kFileTitle[0] + 10, row_centre(1, 1)));
  }
};

// A form that follows its own widgets: the buttons of a radio group show
// the one chosen pressed, a picture button runs its command, and a check
// box's grayout makes the field below it live.
TEST_F(main_window, ARadioGroupsButtonsAndAGrayoutFollowTheClicks) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to press the buttons";
  std::ofstream(scratch / "choose.cfg") << R"((form "Choose"
    (widgets (column (widgets
      (row (widgets
        (pushbutton (ID ch_one) (label "One") (radio_group ch_pick) (command "grid wire 10"))
        (pushbutton (ID ch_two) (label "Two") (radio_group ch_pick) (command "grid wire 20"))
        (pushbutton (pixmap repaint) (command "zoom in"))))
      (checkbox (item (ID ch_titled) (label "Titled") (init off) (grayout ch_title (if_value off))))
      (textfield (ID ch_title))))))
)";
  std::ofstream(scratch / "show.do") << "popup_form choose\n";
  with_window run(server.display, scratch.path(), {"-guidir", scratch.path().string(), "board.dsn", "-do", "show.do"});
  ASSERT_TRUE(run.wait("Choose")) << read_text(scratch / "output.txt");
  int width = 0, height = 0;
  std::vector<uint32_t> shown = run.x.settled(run.shown, &width, &height);
  expect_picture(shown, width, height, "choose_form.png");
  for (const int* at : {kChooseTwo, kChoosePicture, kChooseTitled}) {
    ASSERT_TRUE(click(xdotool, server.display, run.shown, at[0], at[1]));
    run.x.quiet();
  }
  shown = run.x.settled(run.shown, &width, &height);
  expect_picture(shown, width, height, "choose_form_clicked.png");
  run.quit(xdotool, server.display);
  ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"grid wire 20", "zoom in", "quit -c"}));
}

// The nets form, whose list shows a UI list of three rows that the do file
// "show.do" fills before it pops the form up.
void write_nets_form(const fs::path& folder) {
  std::ofstream(folder / "nets.cfg") << R"((form "Nets" (action_area (default ok))
    (widgets (list ul_nets (ID pn_net) (filter) (title "Nets") (visibleitems 4)
      (templates (on "$$")) (command "grid wire $pn_net_on"))))
)";
  std::ofstream(folder / "show.do") << "create_uilist ul_nets (field (keyword width) (title W) (type string))\n"
                                       "add_uilist_item ul_nets (width 10)\n"
                                       "add_uilist_item ul_nets (width 20)\n"
                                       "add_uilist_item ul_nets (width 30)\n"
                                       "popup_form nets\n";
}

// The journal's last two command lines (the do file's come first), the
// first without the blanks that pad a UI list's row to its column's width.
std::vector<std::string> last_two_commands(const fs::path& folder) {
  std::vector<std::string> commands = journal_commands(folder);
  if (commands.size() < 2) return commands;
  commands.erase(commands.begin(), commands.end() - 2);
  commands[0].erase(commands[0].find_last_not_of(' ') + 1);
  return commands;
}

// Clicks the form's OK button and waits for its window to go, then ends
// the run: the journal's last two commands are the line the form ran and
// "quit -c".
void ok_then_quit(main_window& t, with_window& run, const char* title, const int ok[2], const char* line) {
  ASSERT_TRUE(click(t.xdotool, t.server.display, run.shown, ok[0], ok[1]));
  for (int i = 0; i < kPatienceSeconds * 10 && run.x.find(title); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(run.x.find(title), 0u);
  run.quit(t.xdotool, t.server.display);
  ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(t.scratch / "output.txt");
  EXPECT_EQ(last_two_commands(t.scratch.path()), (std::vector<std::string>{line, "quit -c"}));
}

// The rows of the list of the nets form, in its window's pixels: the
// first row's centre and the height of a row.
constexpr int kListFirstRow[2] = {40, 80};
constexpr int kListRow = 16;

// A list over a UI list that the do file fills: its rows are drawn under
// the pattern field and the title; a click chooses a row and a double
// click on it acts as OK, which runs the list's command with that row.
TEST_F(main_window, AListShowsItsRowsAndADoubleClickOnOneActsAsOk) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to click the rows";
  write_nets_form(scratch.path());
  with_window run(server.display, scratch.path(), {"-guidir", scratch.path().string(), "board.dsn", "-do", "show.do"});
  ASSERT_TRUE(run.wait("Nets")) << read_text(scratch / "output.txt");
  int width = 0, height = 0;
  std::vector<uint32_t> shown = run.x.settled(run.shown, &width, &height);
  expect_picture(shown, width, height, "list_form.png");
  const int second_row = kListFirstRow[1] + kListRow;
  ASSERT_TRUE(click(xdotool, server.display, run.shown, kListFirstRow[0], second_row));
  run.x.quiet();
  shown = run.x.settled(run.shown, &width, &height);
  expect_picture(shown, width, height, "list_form_clicked.png");
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(run.shown), std::to_string(kListFirstRow[0]),
                           std::to_string(second_row), "click", "--repeat", "2", "--delay", "80", "1"}));
  for (int i = 0; i < kPatienceSeconds * 10 && run.x.find("Nets"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(run.x.find("Nets"), 0u);
  run.quit(xdotool, server.display);
  ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  EXPECT_EQ(last_two_commands(scratch.path()), (std::vector<std::string>{"grid wire 20", "quit -c"}));
}

// A form comes back where it was when it last went, in this run or a
// later one: the profile keeps its place.  A place off the screen is not
// taken: the form is centred on the mouse as when it has none.
TEST_F(main_window, AFormComesBackWhereItWasLast) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to press Escape";
  fs::create_directories(scratch / "kestrove");
  std::ofstream(scratch / "kestrove" / "KESTROVE-15.0.ini") << "[Dialogs]\nkept=100 120\nlost=2000 2000\n";
  for (const char* name : {"kept", "lost"})
    std::ofstream(scratch / (std::string(name) + ".cfg"))
        << "(form \"Place " << name << "\" (widgets (label \"Where am I?\")))\n";
  std::ofstream(scratch / "show.do") << "popup_form kept\npopup_form lost\n";
  with_window run(server.display, scratch.path(), {"-guidir", scratch.path().string(), "board.dsn", "-do", "show.do"});
  ASSERT_TRUE(run.wait("Place lost")) << read_text(scratch / "output.txt");
  const Window kept = run.x.wait_for("Place kept", run.program);
  ASSERT_NE(kept, 0u);
  int width = 0, height = 0;
  run.x.settled(run.shown, &width, &height);
  EXPECT_EQ(run.x.rectangle(kept).rfind("100,120 ", 0), 0u) << run.x.rectangle(kept);
  Window root = 0, child = 0;
  int mx = 0, my = 0, wx = 0, wy = 0;
  unsigned buttons = 0;
  XQueryPointer(run.x.d, DefaultRootWindow(run.x.d), &root, &child, &mx, &my, &wx, &wy, &buttons);
  int cx = 0, cy = 0;
  run.x.centre(run.shown, &cx, &cy);
  EXPECT_NEAR(cx, mx, 1);
  EXPECT_NEAR(cy, my, 1);
  const std::string lost_at = run.x.rectangle(run.shown);
  for (const char* title : {"Place kept", "Place lost"}) {
    ASSERT_TRUE(key(xdotool, server.display, run.x.find(title), "Escape"));
    for (int i = 0; i < kPatienceSeconds * 10 && run.x.find(title); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(run.x.find(title), 0u) << title;
  }
  run.quit(xdotool, server.display);
  ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  const std::string profile = read_text(scratch / "kestrove" / "KESTROVE-15.0.ini");
  EXPECT_NE(profile.find("kept=100 120\n"), std::string::npos) << profile;
  const std::string lost_place = lost_at.substr(0, lost_at.find(' '));
  EXPECT_NE(profile.find("lost=" + lost_place.substr(0, lost_place.find(',')) + " " +
                         lost_place.substr(lost_place.find(',') + 1) + "\n"),
            std::string::npos)
      << profile << lost_at;
}

// The button of the modes form, in its window's pixels.
constexpr int kModesButton[2] = {20, 12};

// A popup form shows its pictures beside its buttons, and its widgets have
// their tips as the main window's tools have theirs: resting on the button
// named "measure" shows the measure tool's text below the pointer, and a
// press takes the tip down as the button acts.
TEST_F(main_window, APopupFormShowsItsPictureAndItsButtonsTip) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to move the pointer";
  std::ofstream(scratch / "modes.cfg") << R"((form "Modes"
    (widgets (row (widgets (pushbutton (ID measure) (label "M") (command "mode measure")) (pixmap viewall)))))
)";
  std::ofstream(scratch / "show.do") << "popup_form modes\n";
  with_window run(server.display, scratch.path(), {"-guidir", scratch.path().string(), "board.dsn", "-do", "show.do"});
  ASSERT_TRUE(run.wait("Modes")) << read_text(scratch / "output.txt");
  int width = 0, height = 0;
  const std::vector<uint32_t> shown = run.x.settled(run.shown, &width, &height);
  expect_picture(shown, width, height, "modes_form.png");
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(run.shown), std::to_string(kModesButton[0]),
                           std::to_string(kModesButton[1])}));
  const Window tip = run.x.wait_for("Measure", run.program);
  ASSERT_NE(tip, 0u) << read_text(scratch / "output.txt");
  int sx = 0, sy = 0;
  Window child = 0;
  XTranslateCoordinates(run.x.d, run.shown, DefaultRootWindow(run.x.d), kModesButton[0], kModesButton[1], &sx, &sy,
                        &child);
  EXPECT_EQ(run.x.rectangle(tip).rfind(std::to_string(sx) + "," + std::to_string(sy + 20) + " ", 0), 0u)
      << run.x.rectangle(tip);
  ASSERT_TRUE(click(xdotool, server.display, run.shown, kModesButton[0], kModesButton[1]));
  for (int i = 0; i < kPatienceSeconds * 10 && run.x.find("Measure"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(run.x.find("Measure"), 0u);
  run.quit(xdotool, server.display);
  ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  EXPECT_EQ(last_two_commands(scratch.path()), (std::vector<std::string>{"mode measure", "quit -c"}));
}

// The message dialog's buttons for a text of two lines, in its window's
// pixels: the first (the default) and the second.
constexpr int kDialogFirst[2] = {64, 65}, kDialogSecond[2] = {172, 65};

// Once the window has gone, the next top-level window of the title that
// the screen shows, or 0 (the server may give the new window the old one's
// id: the screen's notices tell them apart).  The notices are those since
// watch_windows.
void watch_windows(const display_connection& x) {
  XSelectInput(x.d, DefaultRootWindow(x.d), SubstructureNotifyMask);
  XFlush(x.d);
}
Window shown_after(const display_connection& x, Window gone, const std::string& title, running_program& program) {
  bool went = false;
  for (int i = 0; i < kPatienceSeconds * 10; ++i) {
    while (XPending(x.d)) {
      XEvent e;
      XNextEvent(x.d, &e);
      if (e.type == DestroyNotify && e.xdestroywindow.window == gone) went = true;
      char* name = nullptr;
      if (!went || e.type != MapNotify || !XFetchName(x.d, e.xmap.window, &name) || !name) continue;
      const bool titled = std::string(name).rfind(title, 0) == 0;
      XFree(name);
      if (titled) return e.xmap.window;
    }
    if (program.ended_within(0)) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

// A question in the GUI is asked in the message dialog, over the middle of
// the main window a third of the way down, and the run waits for its
// answer: Escape and the close box only beep, "No" keeps the fences (so
// the next "delete fence" asks again), Return presses the default "Yes",
// which deletes them (so the third asks nothing and the do file quits).
TEST_F(main_window, AQuestionWaitsInTheMessageDialogForTheButtonThatAnswersIt) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to press the buttons";
  std::ofstream(scratch / "ask.do") << "fence 1000 1000 20000 20000\ndelete fence\ndelete fence\ndelete fence\nquit\n";
  with_window run(server.display, scratch.path(), {"board.dsn", "-do", "ask.do"});
  ASSERT_TRUE(run.wait("KESTROVE")) << read_text(scratch / "output.txt");
  int width = 0, height = 0;
  const std::vector<uint32_t> shown = run.x.settled(run.shown, &width, &height);
  expect_picture(shown, width, height, "question_dialog.png");
  int ml = 0, mt = 0, dl = 0, dt = 0;
  Window child = 0;
  XWindowAttributes main_size;
  XGetWindowAttributes(run.x.d, run.main, &main_size);
  XTranslateCoordinates(run.x.d, run.main, DefaultRootWindow(run.x.d), 0, 0, &ml, &mt, &child);
  XTranslateCoordinates(run.x.d, run.shown, DefaultRootWindow(run.x.d), 0, 0, &dl, &dt, &child);
  EXPECT_EQ(dl, ml + (main_size.width - width) / 2);
  EXPECT_EQ(dt, mt + (main_size.height - height) / 3);
  ASSERT_TRUE(key(xdotool, server.display, run.shown, "Escape"));
  run.x.request_close(run.shown);
  run.x.quiet();
  EXPECT_EQ(run.x.find("KESTROVE"), run.shown);
  watch_windows(run.x);
  ASSERT_TRUE(click(xdotool, server.display, run.shown, kDialogSecond[0], kDialogSecond[1]));
  const Window again = shown_after(run.x, run.shown, "KESTROVE", run.program);
  ASSERT_NE(again, 0u) << read_text(scratch / "output.txt");
  run.x.quiet();
  ASSERT_TRUE(key(xdotool, server.display, again, "Return"));
  ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  EXPECT_TRUE(WIFEXITED(run.program.status) && WEXITSTATUS(run.program.status) == 0);
  EXPECT_EQ(journal_commands(scratch.path()),
            (std::vector<std::string>{"fence 1000 1000 20000 20000", "delete fence", "delete fence", "delete fence",
                                      "quit -c"}))
      << read_text(scratch / "output.txt");
}

// A notice does not wait: its dialog stays up while the do file goes on,
// and its OK takes it down.
TEST_F(main_window, ANoticesDialogLetsTheRunGoOnAndGoesWithItsOk) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to press the button";
  std::ofstream(scratch / "tell.do") << "testmessage maxMsgBatch 5\nwrite wire after.w\n";
  with_window run(server.display, scratch.path(), {"board.dsn", "-do", "tell.do"});
  ASSERT_TRUE(run.wait("KESTROVE")) << read_text(scratch / "output.txt");
  for (int i = 0; i < kPatienceSeconds * 10 && !fs::exists(scratch / "after.w"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(fs::exists(scratch / "after.w"));
  EXPECT_EQ(run.x.find("KESTROVE"), run.shown);
  int width = 0, height = 0;
  run.x.settled(run.shown, &width, &height);
  // One button, centred under the text's longest line.
  ASSERT_TRUE(click(xdotool, server.display, run.shown, width / 2, height - 10 - 11));
  for (int i = 0; i < kPatienceSeconds * 10 && run.x.find("KESTROVE"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(run.x.find("KESTROVE"), 0u);
  run.quit(xdotool, server.display);
  ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
}

// The pattern field of the nets form, and its OK button, in its window's
// pixels.
constexpr int kListPattern[2] = {120, 35}, kListOk[2] = {50, 161};

// Return in a list's pattern field selects the first row the pattern
// matches and leaves the form up (the form's default action waits for its
// own button); OK then runs the list's command with that row.
TEST_F(main_window, ReturnInAListsPatternFieldSelectsTheRowItMatches) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to type the pattern";
  write_nets_form(scratch.path());
  with_window run(server.display, scratch.path(), {"-guidir", scratch.path().string(), "board.dsn", "-do", "show.do"});
  ASSERT_TRUE(run.wait("Nets")) << read_text(scratch / "output.txt");
  int width = 0, height = 0;
  run.x.settled(run.shown, &width, &height);
  ASSERT_TRUE(click(xdotool, server.display, run.shown, kListPattern[0], kListPattern[1]));
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"type", "--window", std::to_string(run.shown), "2*"}));
  run.x.quiet();
  ASSERT_TRUE(key(xdotool, server.display, run.shown, "Return"));
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"keyup", "--window", std::to_string(run.shown), "Return"}));
  const std::vector<uint32_t> shown = run.x.settled(run.shown, &width, &height);
  EXPECT_EQ(run.x.find("Nets"), run.shown);
  expect_picture(shown, width, height, "list_form_filtered.png");
  ok_then_quit(*this, run, "Nets", kListOk, "grid wire 20");
}

// A tab of two pages: the first shows; a click on the second's label
// turns the page, and a command setting the tab's variable turns it back.
// Turning pages runs no command.
TEST_F(main_window, ATabShowsThePageWhoseLabelWasClicked) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to click the label";
  std::ofstream(scratch / "pages.cfg") << R"((form "Pages"
    (widgets (tab (ID pg_page)
      (child (tab_label "Wires") (ID pg_wires) (widgets
        (checkbox (item (ID pg_snap) (label "Snap to the grid") (init on)))))
      (child (tab_label "Vias") (ID pg_vias) (widgets
        (textfield (ID pg_via) (command "echo $$"))))))))
)";
  std::ofstream(scratch / "show.do") << "popup_form pages\n";
  with_window run(server.display, scratch.path(), {"-guidir", scratch.path().string(), "board.dsn", "-do", "show.do"});
  ASSERT_TRUE(run.wait("Pages")) << read_text(scratch / "output.txt");
  int width = 0, height = 0;
  const std::vector<uint32_t> first = run.x.settled(run.shown, &width, &height);
  expect_picture(first, width, height, "tab_first_page.png");
  // The second label stands right of the first ("Wires" and a margin).
  ASSERT_TRUE(click(xdotool, server.display, run.shown, 70, 10));
  run.x.quiet();
  const std::vector<uint32_t> second = run.x.settled(run.shown, &width, &height);
  expect_picture(second, width, height, "tab_second_page.png");
  run.quit(xdotool, server.display);
  ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"quit -c"}));
}

// A form's table of grids, one row per grid: a click on the kind of the
// first row and a blank pick its first choice, Tab goes on to the pitch
// and what is typed opens the cell's editor; OK runs a command line for
// the row that is filled, with the choice's value, and none for the empty
// one.
constexpr int kGridKindCell[2] = {60, 40}, kGridOk[2] = {50, 88};
TEST_F(main_window, ATablesRowsBecomeCommandLinesOnOk) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to edit the cells";
  std::ofstream(scratch / "grids.cfg") << R"((form "Grids" (action_area (default ok))
    (widgets (table (rows 2) (columns 2) (columnLabels Kind Pitch) (columnWidths 6 6)
      (menu 0 (Wire wire) (Via via)) (numeric (1)) (command "grid %0 %1"))))
)";
  std::ofstream(scratch / "show.do") << "popup_form grids\n";
  with_window run(server.display, scratch.path(), {"-guidir", scratch.path().string(), "board.dsn", "-do", "show.do"});
  ASSERT_TRUE(run.wait("Grids")) << read_text(scratch / "output.txt");
  int width = 0, height = 0;
  run.x.settled(run.shown, &width, &height);
  ASSERT_TRUE(click(xdotool, server.display, run.shown, kGridKindCell[0], kGridKindCell[1]));
  const std::string form = std::to_string(run.shown);
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"key", "--window", form, "space", "Tab"}));
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"type", "--window", form, "25x"}));
  run.x.quiet();
  const std::vector<uint32_t> edited = run.x.settled(run.shown, &width, &height);
  expect_picture(edited, width, height, "table_form_edited.png");
  ok_then_quit(*this, run, "Grids", kGridOk, "grid wire 25");
}

// Tab takes what is typed on to the form's next field and Shift-Tab back
// to the one before; Return then runs OK, the fields' commands journalled
// with what reached each.
TEST_F(main_window, TabAndShiftTabMoveTheTypingBetweenAFormsFields) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to type";
  std::ofstream(scratch / "pitches.cfg") << R"((form "Pitches" (action_area (default ok))
    (widgets (column (widgets
      (textfield (ID tp_wire) (numeric) (command "grid wire $$"))
      (textfield (ID tp_via) (numeric) (command "grid via $$"))))))
)";
  std::ofstream(scratch / "show.do") << "popup_form pitches\n";
  with_window run(server.display, scratch.path(), {"-guidir", scratch.path().string(), "board.dsn", "-do", "show.do"});
  ASSERT_TRUE(run.wait("Pitches")) << read_text(scratch / "output.txt");
  int width = 0, height = 0;
  run.x.settled(run.shown, &width, &height);
  const std::string form = std::to_string(run.shown);
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"type", "--window", form, "25"}));
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"key", "--window", form, "Tab"}));
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"type", "--window", form, "30"}));
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"key", "--window", form, "shift+Tab"}));
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"type", "--window", form, "1"}));
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"key", "--window", form, "Return"}));
  for (int i = 0; i < kPatienceSeconds * 10 && run.x.find("Pitches"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(run.x.find("Pitches"), 0u);
  run.quit(xdotool, server.display);
  ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"grid via 30", "grid wire 251", "quit -c"}));
}

// A form naming the gcell graph shows it: a band per layer of the board,
// on the colour map's background while no cell has been shown, above the
// form's buttons.  After a global routing run the graph follows the pick
// preview of global routing by hand: the cell under the board's middle,
// each layer's band with its free shares.
TEST_F(main_window, AFormShowsTheGcellGraphWithABandPerLayer) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to end the run";
  struct form_case {
    const char* lines;
    const char* picture;
  };
  const form_case cases[] = {
      {"popup_form gcells\n", "gcell_graph_form.png"},
      {"cb_groute 1\npopup_form gcells\nedit_global_pick_preview 133350 -90805\n", "gcell_graph_preview.png"},
  };
  std::ofstream(scratch / "gcells.cfg") << "(form \"Gcells\" (widgets (gtileview)))\n";
  for (const form_case& c : cases) {
    SCOPED_TRACE(c.picture);
    std::ofstream(scratch / "show.do") << c.lines;
    with_window run(server.display, scratch.path(), {"-guidir", scratch.path().string(), "board.dsn", "-do", "show.do"});
    ASSERT_TRUE(run.wait("Gcells")) << read_text(scratch / "output.txt");
    // The do file's lines after the form's are run once it is up.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    int width = 0, height = 0;
    const std::vector<uint32_t> shown = run.x.settled(run.shown, &width, &height);
    expect_picture(shown, width, height, c.picture);
    run.quit(xdotool, server.display);
    ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  }
}

// The view toggle of the first layer's row in the layer panel, in the
// panel window's pixels.
constexpr int kFirstLayerView[2] = {318, 32};

// "popup layers" shows a row per layer and display layer under "All Signal
// Layers"; a click on a layer's view toggle is a vset line and a repaint,
// and the board is drawn without the layer.
TEST_F(main_window, TheLayerPanelsViewToggleHidesTheLayer) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to click the toggle";
  std::ofstream(scratch / "show.do") << "popup layers\n";
  with_window run(server.display, scratch.path(), {"board.dsn", "-do", "show.do"});
  ASSERT_TRUE(run.wait("Layers")) << read_text(scratch / "output.txt");
  int width = 0, height = 0, mw = 0, mh = 0;
  const std::vector<uint32_t> board = run.x.settled(run.main, &mw, &mh);
  const std::vector<uint32_t> panel = run.x.settled(run.shown, &width, &height);
  expect_picture(panel, width, height, "layers_panel.png");
  ASSERT_TRUE(click(xdotool, server.display, run.shown, kFirstLayerView[0], kFirstLayerView[1]));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // The toggle shows the layer hidden, and the canvas lost its wiring (half
  // a percent of the window and more).
  EXPECT_GT(differing_share(run.x.settled(run.shown, &width, &height), panel), 0.0);
  EXPECT_GT(differing_share(run.x.settled(run.main, &mw, &mh), board), 0.005);
  run.quit(xdotool, server.display);
  ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"vset F.Cu off", "repaint", "quit -c"}))
      << read_text(scratch / "output.txt");
}

// The via button of the add-via form's second row (B.Cu), in the form
// window's pixels.
constexpr int kSecondRowVia[2] = {76, 33};

// "popup add_via" shows a row per copper layer with a button for the
// board's one via; a click on it takes the form down and asks for that via
// to the row's layer.
TEST_F(main_window, TheAddViaFormsButtonAsksForItsViaToTheRowsLayer) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to click the button";
  std::ofstream(scratch / "show.do") << "popup add_via\n";
  with_window run(server.display, scratch.path(), {"board.dsn", "-do", "show.do"});
  ASSERT_TRUE(run.wait("Add Via")) << read_text(scratch / "output.txt");
  int width = 0, height = 0;
  const std::vector<uint32_t> form = run.x.settled(run.shown, &width, &height);
  expect_picture(form, width, height, "add_via_form.png");
  ASSERT_TRUE(click(xdotool, server.display, run.shown, kSecondRowVia[0], kSecondRowVia[1]));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(run.x.find("Add Via"), 0u);
  run.quit(xdotool, server.display);
  ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  EXPECT_EQ(journal_commands(scratch.path()),
            (std::vector<std::string>{"edit_add_via Via[0-1]_787.4:381_um B.Cu", "quit -c"}))
      << read_text(scratch / "output.txt");
}

// The first via button of the rotated add-via form's second row (BOTTOM):
// via_rect, the larger via, in the form window's pixels.
constexpr int kSecondRowFirstVia[2] = {62, 33};

// A rotated via asked for at the route's end while two vias serve the
// board leaves the choice to the user: the rotated via chooser opens, and
// its button asks for that via turned, to the row's layer.  The journal
// replayed without a display writes the turned via.
TEST_F(main_window, TheRotatedViaChooserOpensOnAChoiceAndItsButtonTurnsTheVia) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to click the button";
  fs::copy_file(KV_TWO_VIA_BOARD, scratch / "vias.dsn");
  std::ofstream(scratch / "ask.do") << "edit_pick 900 775\nedit_add_rotated_via\n";
  with_window run(server.display, scratch.path(), {"vias.dsn", "-do", "ask.do"});
  ASSERT_TRUE(run.wait("Add Rotated Via")) << read_text(scratch / "output.txt");
  int width = 0, height = 0;
  const std::vector<uint32_t> form = run.x.settled(run.shown, &width, &height);
  expect_picture(form, width, height, "add_rotated_via_form.png");
  ASSERT_TRUE(click(xdotool, server.display, run.shown, kSecondRowFirstVia[0], kSecondRowFirstVia[1]));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(run.x.find("Add Rotated Via"), 0u);
  run.quit(xdotool, server.display);
  ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  const std::string said = read_text(scratch / "output.txt");
  EXPECT_EQ(said.find("nknown"), std::string::npos) << said;
  const std::vector<std::string> journal = journal_commands(scratch.path());
  ASSERT_NE(std::find(journal.begin(), journal.end(), "edit_add_rotated_via via_rect BOTTOM"), journal.end()) << said;

  const temp_folder again("kv_rotated_via_replay_");
  fs::copy_file(KV_TWO_VIA_BOARD, again / "vias.dsn");
  {
    std::ofstream replay(again / "replay.do");
    replay << "edit_pick 900 775\n";
    for (const std::string& line : journal)
      if (line.rfind("edit_add_rotated_via ", 0) == 0) replay << line << "\n";
    replay << "write wire r.w\n";
  }
  running_program replaying(server.display, again.path(), {"-nograph", "vias.dsn", "-do", "replay.do", "-quit"});
  ASSERT_TRUE(replaying.ended_within(kPatienceSeconds)) << read_text(again / "output.txt");
  EXPECT_NE(read_text(again / "r.w").find("(via via_rect 9000 7750 (rotate 90) (net SIG1 ))"), std::string::npos)
      << read_text(again / "r.w") << read_text(again / "output.txt");
}

// The report window's field of the name to save under and its Save
// button, in the window's pixels.
constexpr int kSaveName[2] = {615, 13}, kSaveButton[2] = {722, 13};

// A report asked for the window is shown in a window of its own, titled
// by the report.
TEST_F(main_window, AReportForTheWindowIsShownInIt) {
  if (xdotool.empty()) GTEST_SKIP() << "no xdotool to quit";
  std::ofstream(scratch / "show.do") << "report conflict window\n";
  with_window run(server.display, scratch.path(), {"board.dsn", "-do", "show.do"});
  ASSERT_TRUE(run.wait("Conflict Report")) << read_text(scratch / "output.txt");
  int width = 0, height = 0;
  const std::vector<uint32_t> report = run.x.settled(run.shown, &width, &height);
  expect_picture(report, width, height, "conflict_report.png");
  // What is typed goes to the search field; Return finds it in the text.
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"type", "--window", std::to_string(run.shown), "Routing"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<uint32_t> typed = run.x.settled(run.shown, &width, &height);
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"key", "--window", std::to_string(run.shown), "Return"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<uint32_t> found = run.x.settled(run.shown, &width, &height);
  EXPECT_GT(differing_share(typed, report), 0.0);
  EXPECT_GT(differing_share(found, typed), 0.0);
  expect_picture(found, width, height, "conflict_report_found.png");
  // Save writes the text shown under the name typed beside it.
  ASSERT_TRUE(click(xdotool, server.display, run.shown, kSaveName[0], kSaveName[1]));
  ASSERT_TRUE(run_xdotool(xdotool, server.display, {"type", "--window", std::to_string(run.shown), "saved.txt"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(click(xdotool, server.display, run.shown, kSaveButton[0], kSaveButton[1]));
  for (int i = 0; i < kPatienceSeconds * 10 && !fs::exists(scratch / "saved.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(read_text(scratch / "saved.txt").rfind("==  Placement Violation Report", 0), 0u);
  run.quit(xdotool, server.display);
  ASSERT_TRUE(run.program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
}

// A do file runs in the window and its "quit" ends the run.
TEST_F(main_window, RunsTheDoFilesAndEndsOnTheirQuit) {
  std::ofstream(scratch / "run.do") << "zoom in\nwrite wire out.w\nquit\n";
  running_program program(server.display, scratch.path(), {"board.dsn", "-do", "run.do"});
  ASSERT_GT(program.pid, 0);
  ASSERT_TRUE(program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  EXPECT_TRUE(WIFEXITED(program.status) && WEXITSTATUS(program.status) == 0) << read_text(scratch / "output.txt");
  EXPECT_TRUE(fs::exists(scratch / "out.w"));
  // It ran with graphics: the journal has no batch run's notice.
  const std::string journal = journal_text(scratch.path());
  EXPECT_NE(journal, "");
  EXPECT_EQ(journal.find("Graphics not utilized"), std::string::npos) << journal;
}

// The bells the display sounds, heard through a connection of their own.
struct bell_counter {
  Display* d = nullptr;
  int bell_event = -1;
  int heard = 0;
  explicit bell_counter(const std::string& name) : d(XOpenDisplay(name.c_str())) {
    int op = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!d || !XkbQueryExtension(d, &op, &bell_event, &error, &major, &minor)) return;
    XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(d, False);
  }
  ~bell_counter() {
    if (d) XCloseDisplay(d);
  }
  bool works() const { return d && bell_event >= 0; }
  // The bells heard so far, a moment after the last request.
  int count() {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    XSync(d, False);
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      heard += e.type == bell_event;
    }
    return heard;
  }
};

// The command line between the canvas and the status bar, in window
// pixels: a row through its text and the rectangle of its field.
constexpr int kCommandLineFromFoot = 22 + 11;
constexpr int kFieldLeft = 4, kFieldWidth = 300, kFieldTop = 22 + 20, kFieldHeight = 16;

struct typed_run : window_run {
  // The field's pixels, from its left.
  std::vector<uint32_t> field() {
    int fw = 0, fh = 0;
    x->quiet();
    const std::vector<uint32_t> all = x->grab(w, &fw, &fh);
    std::vector<uint32_t> out;
    for (int py = fh - kFieldTop; py < fh - kFieldTop + kFieldHeight; ++py)
      for (int px = kFieldLeft; px < kFieldLeft + kFieldWidth; ++px) out.push_back(all[static_cast<size_t>(py) * fw + px]);
    return out;
  }
  void type(const std::string& text) {
    ASSERT_TRUE(run_xdotool(xdotool, server.display, {"type", "--window", std::to_string(w), "--delay", "20", text}));
  }
  void enter(const std::string& line) {
    type(line);
    press("Return");
  }
  void press(const char* name) {
    ASSERT_TRUE(run_xdotool(xdotool, server.display, {"key", "--window", std::to_string(w), name}));
    x->quiet();
  }
  // The canvas rows of the window's picture once it has settled.
  std::vector<uint32_t> canvas_rows(int rows) {
    int sw = 0, sh = 0;
    const std::vector<uint32_t> all = x->settled(w, &sw, &sh);
    return std::vector<uint32_t>(all.begin() + static_cast<std::ptrdiff_t>(kCanvasTop) * sw,
                                 all.begin() + static_cast<std::ptrdiff_t>(kCanvasTop + rows) * sw);
  }
  void point_at(int px, int py) {
    ASSERT_TRUE(run_xdotool(xdotool, server.display,
                            {"mousemove", "--window", std::to_string(w), std::to_string(px), std::to_string(py)}));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
  // The pointer rests at the point of the window (the main one when none
  // is given): the tip of that title comes up below it (its window
  // returned, 0 when none came), and a press there takes it down again.
  Window tip_below(int px, int py, const std::string& title, Window in = 0) {
    if (!in) in = w;
    if (!run_xdotool(xdotool, server.display,
                     {"mousemove", "--window", std::to_string(in), std::to_string(px), std::to_string(py)}))
      return 0;
    const Window tip = x->wait_for(title, *program);
    if (tip == 0) return 0;
    int sx = 0, sy = 0;
    Window child = 0;
    XTranslateCoordinates(x->d, in, DefaultRootWindow(x->d), px, py, &sx, &sy, &child);
    EXPECT_EQ(x->rectangle(tip).rfind(std::to_string(sx) + "," + std::to_string(sy + 20) + " ", 0), 0u)
        << x->rectangle(tip);
    return tip;
  }
  void press_takes_down(int px, int py, const std::string& title, Window in = 0) {
    choose(in ? in : w, px, py);
    for (int i = 0; i < kPatienceSeconds * 10 && x->find(title); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(x->find(title), 0u) << title;
  }
  void quit_from_menu() {
    choose(w, kFileTitle[0], kFileTitle[1]);
    choose(w, kFileTitle[0] + 10, row_centre(1, 1));
    ends_well();
  }
  // The journal's lines before its quit, run again on the board in a window
  // of their own, show the picture.
  void expect_replay_shows(const std::vector<std::string>& journal, const std::vector<uint32_t>& picture) {
    const temp_folder again("kv_replay_");
    fs::copy_file(kBoard, again / "board.dsn");
    {
      std::ofstream replay(again / "replay.do");
      for (size_t i = 0; i + 1 < journal.size(); ++i) replay << journal[i] << "\n";
    }
    running_program replaying(server.display, again.path(), {"board.dsn", "-do", "replay.do"});
    display_connection y(server.display);
    y.watch(replaying.pid);
    const Window rw = y.wait_for("kestrove V", replaying);
    ASSERT_NE(rw, 0u) << read_text(again / "output.txt");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    int rwidth = 0, rheight = 0;
    EXPECT_LE(differing_share(y.settled(rw, &rwidth, &rheight), picture), kTolerance);
  }
};

// Lines typed into the command line run and are journalled; Up walks back
// through them newest first and beeps past the oldest; a key bound with
// defkey runs its command over the canvas.
TEST_F(typed_run, TheCommandLineRunsTypedLinesAndTheKeysTheirBindings) {
  bell_counter bells(server.display);
  if (!bells.works()) GTEST_SKIP() << "the display reports no bells";
  choose(w, width / 2, height - kCommandLineFromFoot);
  std::vector<std::vector<uint32_t>> shown_line;
  for (const char* line : {"a", "b", "c"}) {
    type(line);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    shown_line.push_back(field());
    press("Return");
  }
  const std::vector<uint32_t> empty = field();
  EXPECT_NE(empty, shown_line[0]);
  for (int k : {2, 1, 0}) {
    press("Up");
    EXPECT_EQ(field(), shown_line[static_cast<size_t>(k)]) << "Up " << 3 - k;
  }
  EXPECT_EQ(bells.count(), 0);
  press("Up");
  EXPECT_EQ(bells.count(), 1);
  EXPECT_EQ(field(), shown_line[0]);
  press("Escape");

  enter("write keys");
  enter("defkey (F2) (zoom all)");
  enter("zoom in");
  // Over the canvas F2 runs its binding.
  choose(w, width / 2, height / 2);
  press("F2");
  enter("defkey (F2) ()");
  enter("defkey (F2) ()");
  enter("defkey (pgdn) (x)");
  enter("defkey (PageDown) (x)");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  quit_from_menu();
  const std::string said = read_text(scratch / "output.txt");
  EXPECT_NE(said.find("No binding of key F2"), std::string::npos) << said;
  EXPECT_NE(said.find("No such key name pgdn"), std::string::npos) << said;
  const std::vector<std::string> journal = journal_commands(scratch.path());
  const std::vector<std::string> want = {"write keys", "defkey (F2) (zoom all)", "zoom in", "zoom all",
                                         "defkey (F2) ()", "defkey (PageDown) (x)", "quit -c"};
  // The failed deletion is journalled as the first (it reports, and the
  // replay reports the same).
  // The lines that did something, in order (a, b and c are no commands).
  std::vector<std::string> kept;
  for (const std::string& line : journal)
    if (std::find(want.begin(), want.end(), line) != want.end()) kept.push_back(line);
  EXPECT_EQ(kept, (std::vector<std::string>{"write keys", "defkey (F2) (zoom all)", "zoom in", "zoom all",
                                            "defkey (F2) ()", "defkey (F2) ()", "defkey (PageDown) (x)", "quit -c"}))
      << read_text(scratch / "output.txt");
  // The keys written before any defkey: the header and the built-in
  // thirteen.
  std::istringstream keys(read_text(scratch / "defkey.std"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(keys, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0].rfind("# Keyboard-definition file created by ", 0), 0u);
  EXPECT_TRUE(std::is_sorted(lines.begin() + 1, lines.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }));
}

// The user's keys file binds keys before the window takes input; with a
// single letter bound, letters over the canvas run bindings instead of
// reaching the command line.
struct keys_file_run : typed_run {
  keys_file_run() {
    std::ofstream(scratch / "keys") << "# Keyboard-definition file\ndefkey (F4) (zoom in)\ndefkey (q) (zoom out)\n";
  }
};

TEST_F(keys_file_run, TheKeysFileBindsAndASingleLetterBindingTakesTheLetters) {
  const std::vector<uint32_t> empty = field();
  choose(w, width / 2, height / 2);
  press("F4");
  press("q");
  press("w");
  EXPECT_EQ(field(), empty);
  quit_from_menu();
  EXPECT_NE(read_text(scratch / "output.txt").find("Reading key definitions from"), std::string::npos);
  // The file's own lines are not journalled: the next run reads them again.
  // The click that gives the canvas the keys measures first: the measure
  // mode is the mouse's from the start.
  std::vector<std::string> journal = journal_commands(scratch.path());
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front().rfind("measure ", 0), 0u) << journal.front();
  journal.erase(journal.begin());
  EXPECT_EQ(journal, (std::vector<std::string>{"zoom in", "zoom out", "quit -c"}));
}

// The tool bar docked below the menu bar, in window pixels: buttons of
// 23 by 22 from the gripper on (8 pixels), a gap of 8 between the views
// and the modes; the row through their middles.
constexpr int kToolRow = kMenuBar + 2 + 11;
constexpr int kRepaintTool = 8 + 23 + 11, kDeleteWireTool = 8 + 2 * 23 + 8 + 2 * 23 + 11;
constexpr int kMeasureTool = 8 + 2 * 23 + 8 + 11, kEditTool = kMeasureTool + 23;

// A main window's form: the tool bar with one view tool, and a control bar
// of that id and caption docked on the left, holding a column of the
// buttons.
void write_control_bar_form(const fs::path& file, const char* bar, const char* caption, const char* buttons,
                            const char* dock = "left") {
  std::ofstream(file) << "(form main_window\n  (widgets\n"
                      << "    (toolbar (ID main_tools) (caption \"Tools\") (dock top (save))\n"
                      << "      (widgets (pushbutton (pixmap viewall) (command \"zoom all\"))))\n"
                      << "    (controlbar (ID " << bar << ") (caption \"" << caption << "\") (dock " << dock << ")\n"
                      << "      (widgets (column (widgets\n        " << buttons << "))))))\n)\n";
}

struct tool_bar_run : typed_run {
  // The rows of the window from the top, the number of rows.
  std::vector<uint32_t> rows(int top, int count) {
    int fw = 0, fh = 0;
    x->quiet();
    const std::vector<uint32_t> all = x->grab(w, &fw, &fh);
    if (top < 0) top += fh;
    return {all.begin() + static_cast<std::ptrdiff_t>(top) * fw,
            all.begin() + static_cast<std::ptrdiff_t>(top + count) * fw};
  }
  std::vector<uint32_t> tool_bar() { return rows(kMenuBar, kToolBar); }
  std::vector<uint32_t> status_bar() { return rows(-kMenuBar, kMenuBar); }
};

// The tool bar's modes show the mode the drawing window is in: a tool
// pressed runs its command line and shows checked, a mode chosen on the
// command line checks its own tool again; a view tool runs at once.  The
// status line shows a tool's or a menu entry's command line while the
// pointer is over it.
// The side the bar docks on is kept in the profile.
TEST_F(tool_bar_run, TheModeToolsShowTheModeWhereverItWasChosen) {
  const std::vector<uint32_t> measuring = tool_bar(), ready = status_bar();
  expect_picture(measuring, width, kToolBar, "tool_bar_measure.png");
  choose(w, kDeleteWireTool, kToolRow);
  x->quiet();
  const std::vector<uint32_t> deleting = tool_bar();
  EXPECT_NE(deleting, measuring);
  expect_picture(deleting, width, kToolBar, "tool_bar_delete_wire.png");
  expect_picture(status_bar(), width, kMenuBar, "status_tool_prompt.png");
  choose(w, width / 2, height - kCommandLineFromFoot);
  EXPECT_EQ(status_bar(), ready);
  enter("mode measure");
  x->quiet();
  EXPECT_EQ(tool_bar(), measuring);
  choose(w, kRepaintTool, kToolRow);
  x->quiet();
  // A menu entry under the pointer says so too, until its menu closes.
  choose(w, kViewTitle[0], kViewTitle[1]);
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(w), std::to_string(kViewTitle[0] + 10),
                           std::to_string(row_centre(1, 0))}));
  x->quiet();
  const std::vector<uint32_t> zoom_in_prompt = status_bar();
  EXPECT_NE(zoom_in_prompt, ready);
  choose(w, width / 2, height - kCommandLineFromFoot);
  EXPECT_EQ(status_bar(), ready);
  quit_from_menu();
  EXPECT_EQ(journal_commands(scratch.path()),
            (std::vector<std::string>{"mode delete wire", "mode measure", "repaint", "quit -c"}))
      << read_text(scratch / "output.txt");
  const std::string profile = read_text(scratch / "kestrove" / "KESTROVE-15.0.ini");
  EXPECT_NE(profile.find("[main_tools]"), std::string::npos) << profile;
  EXPECT_NE(profile.find("WhereToDock=top"), std::string::npos) << profile;
}

// A tool the pointer rests on shows its tip in a small window of its own
// below the pointer; resting on the next tool shows that tool's tip in its
// place, and a press takes the tip down as the tool acts.
TEST_F(tool_bar_run, ATipNamesTheToolThePointerRestsOn) {
  const Window measure = tip_below(kMeasureTool, kToolRow, "Measure");
  ASSERT_NE(measure, 0u) << read_text(scratch / "output.txt");
  int tw = 0, th = 0;
  const std::vector<uint32_t> tip = x->settled(measure, &tw, &th);
  expect_picture(tip, tw, th, "tool_tip_measure.png");
  EXPECT_NE(tip_below(kEditTool, kToolRow, "Edit Wires"), 0u);
  EXPECT_EQ(x->find("Measure"), 0u);
  press_takes_down(kEditTool, kToolRow, "Edit Wires");
  quit_from_menu();
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"mode edit", "quit -c"}))
      << read_text(scratch / "output.txt");
}

// While a question waits for its answer, the main window takes no input:
// a tool pressed meanwhile does nothing, before the answer or after it.
TEST_F(typed_run, AToolPressedWhileAQuestionWaitsIsDropped) {
  enter("fence 1000 1000 20000 20000");
  enter("delete fence");
  const Window dialog = x->wait_for("KESTROVE", *program);
  ASSERT_NE(dialog, 0u) << read_text(scratch / "output.txt");
  choose(w, kDeleteWireTool, kToolRow);
  x->quiet();
  ASSERT_TRUE(click(xdotool, server.display, dialog, kDialogSecond[0], kDialogSecond[1]));
  for (int i = 0; i < kPatienceSeconds * 10 && x->find("KESTROVE"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(x->find("KESTROVE"), 0u);
  x->quiet();
  quit_from_menu();
  EXPECT_EQ(journal_commands(scratch.path()),
            (std::vector<std::string>{"fence 1000 1000 20000 20000", "delete fence", "quit -c"}))
      << read_text(scratch / "output.txt");
}

// A control bar's widget has its tip too: the button named "measure"
// shows the measure tool's text while the pointer rests on it.
struct control_bar_tip_run : typed_run {
  control_bar_tip_run() {
    write_control_bar_form(scratch / "main_window.cfg", "mode_bar", "Modes",
                           "(pushbutton (ID measure) (label \"M\") (command \"mode measure\"))");
  }
};

TEST_F(control_bar_tip_run, AControlBarsButtonShowsItsTip) {
  ASSERT_NE(tip_below(kControlBarButton[0], kControlBarButton[1], "Measure"), 0u) << read_text(scratch / "output.txt");
  press_takes_down(kControlBarButton[0], kControlBarButton[1], "Measure");
  quit_from_menu();
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"mode measure", "quit -c"}))
      << read_text(scratch / "output.txt");
}

// Floating, a control bar's widgets have their tips as docked.  The bar
// floats where the profile saved it: the place is read only after the
// orientation, so without one the frame would stand at 0,0.
struct floating_bar_tip_run : typed_run {
  floating_bar_tip_run() {
    write_control_bar_form(scratch / "main_window.cfg", "mode_bar", "Modes",
                           "(pushbutton (ID measure) (label \"M\") (command \"mode measure\"))", "left (save)");
    fs::create_directories(scratch / "kestrove");
    std::ofstream(scratch / "kestrove" / "KESTROVE-15.0.ini")
        << "[mode_bar]\nVer=5\nFloat=1\nOrientation=any\nWhereToFloat=300,300\n";
  }
};

// The button in the floating frame, below its caption.
constexpr int kFloatingBarButton[2] = {12, 16 + 11};

TEST_F(floating_bar_tip_run, AFloatingControlBarsButtonShowsItsTip) {
  const Window bar = x->wait_for("Modes", *program);
  ASSERT_NE(bar, 0u) << read_text(scratch / "output.txt");
  EXPECT_EQ(x->rectangle(bar).rfind("300,300 ", 0), 0u) << x->rectangle(bar);
  x->quiet();
  ASSERT_NE(tip_below(kFloatingBarButton[0], kFloatingBarButton[1], "Measure", bar), 0u)
      << read_text(scratch / "output.txt");
  press_takes_down(kFloatingBarButton[0], kFloatingBarButton[1], "Measure", bar);
  quit_from_menu();
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"mode measure", "quit -c"}))
      << read_text(scratch / "output.txt");
}

// Saved on the left, the tool bar stands down the window's left side,
// beside the canvas, and its tools act there; the side stays saved.
struct left_tool_bar_run : window_run {
  left_tool_bar_run() {
    fs::create_directories(scratch / "kestrove");
    std::ofstream(scratch / "kestrove" / "KESTROVE-15.0.ini") << "[main_tools]\nWhereToDock=left\n";
  }
};

TEST_F(left_tool_bar_run, TheToolBarDocksOnTheSideTheProfileSaved) {
  expect_picture(shown, width, height, "main_window_tools_left.png");
  // Down the bar: the gripper, two views, the gap, then the measure and
  // the edit tools.
  choose(w, 2 + 11, kMenuBar + 8 + 3 * 22 + 8 + 11);
  x->quiet();
  choose(w, kFileTitle[0], kFileTitle[1]);
  choose(w, kFileTitle[0] + 10, row_centre(1, 1));
  ends_well();
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"mode edit", "quit -c"}))
      << read_text(scratch / "output.txt");
  EXPECT_NE(read_text(scratch / "kestrove" / "KESTROVE-15.0.ini").find("WhereToDock=left"), std::string::npos);
}

// A main window whose form holds a control bar docked on the left: the bar
// stands below the tool bar, beside the canvas and above the output bar,
// its buttons run their commands, and at the end every bar's state is
// saved in the section of its name.
struct control_bar_run : window_run {
  control_bar_run() {
    write_control_bar_form(scratch / "main_window.cfg", "view_bar", "Views",
                           "(pushbutton (label \"In\") (command \"zoom in\"))\n"
                           "        (pushbutton (label \"Out\") (command \"zoom out\"))");
  }
};

TEST_F(control_bar_run, TheFormsControlBarDocksOnItsSideAndItsButtonsAct) {
  expect_picture(shown, width, height, "main_window_control_bar.png");
  // The first button, inside the left side's margins below the tool bar.
  choose(w, kControlBarButton[0], kControlBarButton[1]);
  x->quiet();
  choose(w, kFileTitle[0], kFileTitle[1]);
  choose(w, kFileTitle[0] + 10, row_centre(1, 1));
  ends_well();
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"zoom in", "quit -c"}))
      << read_text(scratch / "output.txt");
  const std::string profile = read_text(scratch / "kestrove" / "KESTROVE-15.0.ini");
  for (const char* section : {"[view_bar]", "[ZORStdout]"}) {
    const size_t at = profile.find(section);
    ASSERT_NE(at, std::string::npos) << section << "\n" << profile;
    const std::string rest = profile.substr(at, profile.find("\n[", at + 1) - at);
    EXPECT_NE(rest.find("Ver=5"), std::string::npos) << rest;
    EXPECT_NE(rest.find("Float=0"), std::string::npos) << rest;
    EXPECT_NE(rest.find(section[1] == 'v' ? "WhereToDock=left" : "WhereToDock=bottom"), std::string::npos) << rest;
  }
  // The output bar, resizable, keeps its height across the foot.
  EXPECT_NE(profile.find("DockedExtents=320," + std::to_string(kOutputBar)), std::string::npos) << profile;
}

// Saved docked at the top with a height of its own, the output bar stands
// below the tool bar, that high.
struct output_top_run : window_run {
  output_top_run() {
    fs::create_directories(scratch / "kestrove");
    std::ofstream(scratch / "kestrove" / "KESTROVE-15.0.ini")
        << "[ZORStdout]\nVer=5\nFloat=0\nOrientation=any\nWhereToDock=top\nDockedExtents=300,58\n";
  }
};

TEST_F(output_top_run, TheOutputBarDocksWhereItsStateWasSaved) {
  expect_picture(shown, width, height, "main_window_output_top.png");
  choose(w, kFileTitle[0], kFileTitle[1]);
  choose(w, kFileTitle[0] + 10, row_centre(1, 1));
  ends_well();
  const std::string profile = read_text(scratch / "kestrove" / "KESTROVE-15.0.ini");
  EXPECT_NE(profile.find("WhereToDock=top"), std::string::npos) << profile;
  EXPECT_NE(profile.find("DockedExtents=300,58"), std::string::npos) << profile;
}

// The output bar's sizing edge, dragged up, makes the bar that much higher
// and the canvas lower; dragged far down, it leaves the bar 7 high.  The
// height is saved with the bar.
TEST_F(window_run, DraggingTheOutputBarsEdgeSizesIt) {
  const int top = height - 2 * kMenuBar - kOutputBar;
  const auto drag = [&](int from_y, int to_y) {
    ASSERT_TRUE(run_xdotool(xdotool, server.display,
                            {"mousemove", "--window", std::to_string(w), "400", std::to_string(from_y), "mousedown", "1",
                             "mousemove", "--window", std::to_string(w), "400", std::to_string(to_y), "mouseup", "1"}));
    x->quiet();
  };
  drag(top + 1, top + 1 - 40);
  const std::vector<uint32_t> sized = x->settled(w, &width, &height);
  expect_picture(sized, width, height, "main_window_output_sized.png");
  drag(top - 40 + 1, height - 2 * kMenuBar - 2);
  EXPECT_GT(differing_share(x->settled(w, &width, &height), sized), 0.01);
  choose(w, kFileTitle[0], kFileTitle[1]);
  choose(w, kFileTitle[0] + 10, row_centre(1, 1));
  ends_well();
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"quit -c"}));
  const std::string profile = read_text(scratch / "kestrove" / "KESTROVE-15.0.ini");
  EXPECT_NE(profile.find("DockedExtents=320,7"), std::string::npos) << profile;
}

// Dragged by its background to the window's left edge, the output bar
// snaps to that side and docks there, a third of the window wide; dragged
// again with Control held, it floats in a frame of its own where it was
// let go.  Where it stands is saved.
TEST_F(window_run, DraggingTheOutputBarDocksItOnTheSideItWasDroppedAtOrFloatsIt) {
  const int top = height - 2 * kMenuBar - kOutputBar;
  const std::string window = std::to_string(w);
  // The press on the bar's margin left of the text, a move beyond the
  // threshold, and the release near the left edge.
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", window, "4", std::to_string(top + 45), "mousedown", "1", "mousemove",
                           "--window", window, "30", "400", "mousemove", "--window", window, "5", "300", "mouseup", "1"}));
  x->quiet();
  const std::vector<uint32_t> left = x->settled(w, &width, &height);
  expect_picture(left, width, height, "main_window_output_left.png");
  // Now on the left, below the tool bar: held by its top margin.
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", window, "150", std::to_string(kCanvasTop + 6), "keydown", "ctrl",
                           "mousedown", "1", "mousemove", "--window", window, "300", "300", "mousemove", "--window",
                           window, "400", "350", "mouseup", "1", "keyup", "ctrl"}));
  const Window output = x->wait_for("Output", *program);
  EXPECT_NE(output, 0u) << read_text(scratch / "output.txt");
  EXPECT_GT(differing_share(x->settled(w, &width, &height), left), 0.01);
  choose(w, kFileTitle[0], kFileTitle[1]);
  choose(w, kFileTitle[0] + 10, row_centre(1, 1));
  ends_well();
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"quit -c"}));
  const std::string profile = read_text(scratch / "kestrove" / "KESTROVE-15.0.ini");
  EXPECT_NE(profile.find("Float=1"), std::string::npos) << profile;
  EXPECT_NE(profile.find("WhereToDock=left"), std::string::npos) << profile;
}

// Saved floating, the output bar stands in a frame of its own, captioned
// "Output", at the place and of the size saved (below the main window),
// and the canvas reaches down to the command line; a double click on the
// frame's caption docks the bar again at the foot, as it stands by
// default, and so it is saved.
struct floating_output_run : window_run {
  floating_output_run() {
    fs::create_directories(scratch / "kestrove");
    std::ofstream(scratch / "kestrove" / "KESTROVE-15.0.ini")
        << "[ZORStdout]\nVer=5\nFloat=1\nOrientation=any\nWhereToFloat=100,735\nWhereToDock=bottom\n"
           "FloatSize=500,100\n";
  }
};

TEST_F(floating_output_run, TheOutputBarFloatsWhereItWasSavedAndDocksAgainOnADoubleClick) {
  expect_picture(shown, width, height, "main_window_output_floating.png");
  const Window output = x->wait_for("Output", *program);
  ASSERT_NE(output, 0u) << read_text(scratch / "output.txt");
  int ow = 0, oh = 0;
  const std::vector<uint32_t> floating = x->settled(output, &ow, &oh);
  EXPECT_EQ(x->rectangle(output), "100,735 600,835");
  expect_picture(floating, ow, oh, "floating_output.png");
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(output), "60", "8", "click", "--repeat", "2",
                           "--delay", "80", "1"}));
  for (int i = 0; i < kPatienceSeconds * 10 && x->find("Output"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(x->find("Output"), 0u);
  // The foot of the window, from the output bar down, is as it stands by
  // default (the canvas above keeps the part of the board it showed).
  const std::vector<uint32_t> docked = x->settled(w, &width, &height);
  int ew = 0, eh = 0;
  std::vector<uint32_t> standing;
  ASSERT_TRUE(platform::read_png_pixels((fs::path(KV_GUI_EXPECTED_DIR) / "main_window.png").string(), &ew, &eh, &standing));
  ASSERT_EQ(ew, width);
  ASSERT_EQ(eh, height);
  const size_t foot = static_cast<size_t>(height - 2 * kMenuBar - kOutputBar) * width;
  EXPECT_LE(differing_share(std::vector<uint32_t>(docked.begin() + foot, docked.end()),
                            std::vector<uint32_t>(standing.begin() + foot, standing.end())),
            kTolerance);
  choose(w, kFileTitle[0], kFileTitle[1]);
  choose(w, kFileTitle[0] + 10, row_centre(1, 1));
  ends_well();
  const std::string profile = read_text(scratch / "kestrove" / "KESTROVE-15.0.ini");
  EXPECT_NE(profile.find("Float=0"), std::string::npos) << profile;
  EXPECT_NE(profile.find("WhereToDock=bottom"), std::string::npos) << profile;
  EXPECT_NE(profile.find("FloatSize=500,100"), std::string::npos) << profile;
}

// Started with -demo, the window shows a banner of three blank lines along
// its top; "set banner 5" makes it five lines high, and "set banner 0"
// takes it away, the top of the window as it stands without a banner.
struct demo_run : typed_run {
  std::vector<std::string> arguments() const override { return {"board.dsn", "-demo"}; }
};

TEST_F(demo_run, TheBannerStandsAtTheTopAndFollowsTheBannerSetting) {
  expect_picture(shown, width, height, "main_window_banner.png");
  enter("set banner 5");
  const std::vector<uint32_t> five = x->settled(w, &width, &height);
  expect_picture(five, width, height, "main_window_banner_five.png");
  enter("set banner 0");
  const std::vector<uint32_t> none = x->settled(w, &width, &height);
  int ew = 0, eh = 0;
  std::vector<uint32_t> standing;
  ASSERT_TRUE(platform::read_png_pixels((fs::path(KV_GUI_EXPECTED_DIR) / "main_window.png").string(), &ew, &eh, &standing));
  ASSERT_EQ(ew, width);
  ASSERT_EQ(eh, height);
  const size_t top = static_cast<size_t>(kCanvasTop) * width;
  EXPECT_LE(differing_share(std::vector<uint32_t>(none.begin(), none.begin() + top),
                            std::vector<uint32_t>(standing.begin(), standing.begin() + top)),
            kTolerance);
  quit_from_menu();
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"set banner 5", "set banner 0", "quit -c"}));
}

// A text file shown "window" while the banner is up fills the banner's
// lines, one a line (a carriage return before a line end dropped, an empty
// line blank, what the banner has no line for left out), and the
// "banner_title" variable names the banner, as its floating frame shows; a
// shorter file blanks the lines it does not reach.  Without "window" the
// file goes to a report window as ever.
struct demo_text_run : demo_run {
  demo_text_run() {
    std::ofstream(scratch / "three.txt", std::ios::binary) << "Routing pass 3 of 25\r\n\nconflicts 12\nunrouted 4\n";
    std::ofstream(scratch / "one.txt", std::ios::binary) << "Cleaning up";
    std::ofstream(scratch / "banner.do") << "setexpr banner_title ('Progress')\nreport file three.txt window\n";
  }
  std::vector<std::string> arguments() const override { return {"board.dsn", "-demo", "-do", "banner.do"}; }
};

TEST_F(demo_text_run, AFileShownInTheWindowFillsTheBannersLines) {
  expect_picture(shown, width, height, "main_window_banner_text.png");
  enter("report file one.txt window");
  expect_picture(x->settled(w, &width, &height), width, height, "main_window_banner_one_line.png");
  EXPECT_EQ(x->find("Progress"), 0u);
  EXPECT_EQ(x->find("one.txt"), 0u);
  // Held by its gripper with Control down, the banner floats in a frame
  // captioned with its title.
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(w), "3", std::to_string(kCanvasTop + 30), "keydown",
                           "ctrl", "mousedown", "1", "mousemove", "--window", std::to_string(w), "200", "300",
                           "mousemove", "--window", std::to_string(w), "300", "350", "mouseup", "1", "keyup", "ctrl"}));
  const Window floating = x->wait_for("Progress", *program);
  ASSERT_NE(floating, 0u) << read_text(scratch / "output.txt");
  int fw = 0, fh = 0;
  const std::vector<uint32_t> banner = x->settled(floating, &fw, &fh);
  expect_picture(banner, fw, fh, "floating_banner.png");
  enter("report file one.txt");
  EXPECT_NE(x->wait_for("one.txt", *program), 0u) << read_text(scratch / "output.txt");
  quit_from_menu();
  EXPECT_EQ(journal_commands(scratch.path()),
            (std::vector<std::string>{"setexpr banner_title ('Progress')", "report file three.txt window",
                                      "report file one.txt window", "report file one.txt", "quit -c"}));
}

// The floating output bar's frame, taken by its top right corner and
// dragged up and to the right, stands where the outline was let go, that
// much wider and higher with its foot and left edge kept, the text filling
// it (Escape before the release leaves it as it was); a double click on its
// border docks the bar again, which keeps that place and size to float at.
TEST_F(floating_output_run, TheOutputBarsFrameIsSizedByItsCornerAndDocksOnADoubleClickOnItsBorder) {
  const Window output = x->wait_for("Output", *program);
  ASSERT_NE(output, 0u) << read_text(scratch / "output.txt");
  int ow = 0, oh = 0;
  x->settled(output, &ow, &oh);
  ASSERT_EQ(x->rectangle(output), "100,735 600,835");
  // Escape while the right border is held leaves the frame as it was.
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(output), "498", "50", "mousedown", "1", "mousemove",
                           "800", "800", "keydown", "--window", std::to_string(output), "Escape", "mouseup", "1",
                           "keyup", "--window", std::to_string(output), "Escape", "sleep", "0.5"}));
  x->quiet();
  EXPECT_EQ(x->rectangle(output), "100,735 600,835");
  // From (597, 736) on the screen, the corner's outer pixels, by 100 to the
  // right and 60 up.
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(output), "497", "1", "mousedown", "1", "mousemove",
                           "650", "700", "mousemove", "697", "676", "mouseup", "1"}));
  x->quiet();
  EXPECT_EQ(x->rectangle(output), "100,675 700,835");
  const std::vector<uint32_t> sized = x->settled(output, &ow, &oh);
  EXPECT_EQ(ow, 600);
  EXPECT_EQ(oh, 160);
  expect_picture(sized, ow, oh, "floating_output_sized.png");
  // A double click on the left border docks the bar again; it keeps the
  // float place and size it was given.
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(output), "1", "80", "click", "--repeat", "2",
                           "--delay", "80", "1"}));
  for (int i = 0; i < kPatienceSeconds * 10 && x->find("Output"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(x->find("Output"), 0u);
  choose(w, kFileTitle[0], kFileTitle[1]);
  choose(w, kFileTitle[0] + 10, row_centre(1, 1));
  ends_well();
  const std::string profile = read_text(scratch / "kestrove" / "KESTROVE-15.0.ini");
  EXPECT_NE(profile.find("Float=0"), std::string::npos) << profile;
  EXPECT_NE(profile.find("WhereToFloat=100,675"), std::string::npos) << profile;
  EXPECT_NE(profile.find("FloatSize=600,160"), std::string::npos) << profile;
}

// Saved floating, the tool bar stands as a row in a frame of its own at
// the place it floated at (below the main window, which fills the screen
// but for a strip), and the canvas has the room below the menu bar; its
// tools act from there, and the bar stays saved floating there.
struct floating_tool_bar_run : window_run {
  floating_tool_bar_run() {
    fs::create_directories(scratch / "kestrove");
    std::ofstream(scratch / "kestrove" / "KESTROVE-15.0.ini")
        << "[main_tools]\nFloat=1\nWhereToFloat=100,735\nWhereToDock=left\n";
  }
};

TEST_F(floating_tool_bar_run, TheToolBarFloatsWhereTheProfileSaved) {
  expect_picture(shown, width, height, "main_window_tools_floating.png");
  const Window tools = x->wait_for("Tools", *program);
  ASSERT_NE(tools, 0u) << read_text(scratch / "output.txt");
  int tw = 0, th = 0;
  const std::vector<uint32_t> bar = x->settled(tools, &tw, &th);
  EXPECT_EQ(x->rectangle(tools), "100,735 " + std::to_string(100 + tw) + "," + std::to_string(735 + th));
  expect_picture(bar, tw, th, "floating_tool_bar.png");
  // The row's tools stand as they do docked at the top.
  choose(tools, kDeleteWireTool, kToolRow - kMenuBar);
  x->quiet();
  EXPECT_NE(x->grab(tools, &tw, &th), bar);
  choose(w, kFileTitle[0], kFileTitle[1]);
  choose(w, kFileTitle[0] + 10, row_centre(1, 1));
  ends_well();
  EXPECT_EQ(journal_commands(scratch.path()), (std::vector<std::string>{"mode delete wire", "quit -c"}))
      << read_text(scratch / "output.txt");
  const std::string profile = read_text(scratch / "kestrove" / "KESTROVE-15.0.ini");
  EXPECT_NE(profile.find("Float=1"), std::string::npos) << profile;
  EXPECT_NE(profile.find("WhereToFloat=100,735"), std::string::npos) << profile;
  EXPECT_NE(profile.find("WhereToDock=left"), std::string::npos) << profile;
}

// The middle button: a click zooms in at the pointer, a short stroke up
// goes back to the view before; both are zoom lines of the journal, and
// the journal run again shows the same picture.
TEST_F(typed_run, MiddleButtonGesturesAreJournalledAndReplayTheSame) {
  auto middle_click = [&](int px, int py) {
    ASSERT_TRUE(run_xdotool(xdotool, server.display,
                            {"mousemove", "--window", std::to_string(w), std::to_string(px), std::to_string(py), "click", "2"}));
  };
  middle_click(600, 300);
  const std::vector<uint32_t> zoomed = x->settled(w, &width, &height);
  EXPECT_GT(differing_share(zoomed, shown), 0.01);
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(w), "500", "400", "mousedown", "2", "sleep", "0.2",
                           "mousemove", "--window", std::to_string(w), "501", "340", "sleep", "0.2", "mouseup", "2"}));
  // Back where it was before the click.
  EXPECT_LE(differing_share(x->settled(w, &width, &height), shown), kTolerance);
  middle_click(300, 200);
  const std::vector<uint32_t> last = x->settled(w, &width, &height);
  quit_from_menu();
  std::vector<std::string> journal = journal_commands(scratch.path());
  ASSERT_EQ(journal.size(), 4u) << read_text(scratch / "output.txt");
  EXPECT_EQ(journal[0].rfind("zoom coord ", 0), 0u);
  EXPECT_EQ(journal[1], "zoom previous");
  EXPECT_EQ(journal[2].rfind("zoom coord ", 0), 0u);
  EXPECT_EQ(journal[3], "quit -c");
  expect_replay_shows(journal, last);
}

// A middle drag with control and shift held carries the picture along with
// the pointer; the window it ends in is one zoom line of the journal, and
// the journal run again shows the same picture as the drag left.
TEST_F(typed_run, AControlShiftMiddleDragPansAsItsReplayShows) {
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(w), "600", "300", "click", "2"}));
  const std::vector<uint32_t> zoomed = x->settled(w, &width, &height);
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(w), "500", "300", "keydown", "ctrl+shift", "mousedown",
                           "2", "sleep", "0.2", "mousemove", "--window", std::to_string(w), "540", "320", "sleep", "0.2",
                           "mousemove", "--window", std::to_string(w), "580", "350", "sleep", "0.2", "mouseup", "2",
                           "keyup", "ctrl+shift"}));
  const std::vector<uint32_t> panned = x->settled(w, &width, &height);
  EXPECT_GT(differing_share(panned, zoomed), 0.01);
  quit_from_menu();
  std::vector<std::string> journal = journal_commands(scratch.path());
  ASSERT_EQ(journal.size(), 3u) << read_text(scratch / "output.txt");
  EXPECT_EQ(journal[0].rfind("zoom coord ", 0), 0u);
  EXPECT_EQ(journal[1].rfind("zoom coord ", 0), 0u);
  EXPECT_EQ(journal[2], "quit -c");
  expect_replay_shows(journal, panned);
}

// The scroll bars: zoomed in to a window shorter than the board, the
// horizontal bar's thumb, dragged to
// the right, carries the view right with the pointer, and a click in the
// vertical bar below its thumb pages the view down; each ends in one zoom
// line of the journal, and the journal run again shows the same picture.
TEST_F(typed_run, TheScrollBarsMoveTheViewAsTheirReplayShows) {
  const int bar_y = height - 2 * kMenuBar - kOutputBar - kScrollBar / 2, bar_x = width - kScrollBar / 2;
  const int cx = canvas_centre_x(width);
  choose(w, width / 2, height - kCommandLineFromFoot);
  enter("zoom in 4");
  const std::vector<uint32_t> zoomed = x->settled(w, &width, &height);
  // The thumb is the middle of the bar: its centre is the canvas's.
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(w), std::to_string(cx), std::to_string(bar_y),
                           "mousedown", "1", "sleep", "0.2", "mousemove", "--window", std::to_string(w),
                           std::to_string(cx + 60), std::to_string(bar_y), "sleep", "0.2", "mousemove", "--window",
                           std::to_string(w), std::to_string(cx + 120), std::to_string(bar_y), "sleep", "0.2",
                           "mouseup", "1"}));
  const std::vector<uint32_t> dragged = x->settled(w, &width, &height);
  EXPECT_GT(differing_share(dragged, zoomed), 0.01);
  // Below the thumb, at the bar's foot.
  choose(w, bar_x, height - 2 * kMenuBar - kOutputBar - kScrollBar - 4);
  const std::vector<uint32_t> paged = x->settled(w, &width, &height);
  EXPECT_GT(differing_share(paged, dragged), 0.01);
  quit_from_menu();
  std::vector<std::string> journal = journal_commands(scratch.path());
  ASSERT_EQ(journal.size(), 4u) << read_text(scratch / "output.txt");
  EXPECT_EQ(journal[0], "zoom in 4");
  EXPECT_EQ(journal[1].rfind("zoom coord ", 0), 0u);
  EXPECT_EQ(journal[2].rfind("zoom coord ", 0), 0u);
  EXPECT_EQ(journal[3], "quit -c");
  expect_replay_shows(journal, paged);
}

// The run's journal replayed in batch in a fresh folder beside copies of
// its inputs (each file under the name the run gave it, the design first):
// the files named are written as the run wrote them.
void expect_batch_replay_writes_the_same(const std::string& display, const fs::path& scratch,
                                         const std::vector<std::string>& journal,
                                         const std::vector<std::pair<fs::path, std::string>>& inputs,
                                         std::initializer_list<const char*> names) {
  const temp_folder again("kv_mouse_replay_");
  for (const auto& [from, name] : inputs) fs::copy_file(from, again / name);
  {
    std::ofstream replay(again / "replay.do");
    for (const std::string& line : journal)
      if (line.rfind("quit", 0) != 0) replay << line << "\n";
  }
  running_program replaying(display, again.path(), {"-nograph", inputs.front().second, "-do", "replay.do", "-quit"});
  ASSERT_TRUE(replaying.ended_within(kPatienceSeconds)) << read_text(again / "output.txt");
  for (const char* name : names) EXPECT_EQ(read_text(again / name), read_text(scratch / name)) << name;
}

// A click in the delete-wire mode, as a user makes it: the view is zoomed
// onto a wire of a small board with the wire under the canvas centre, the
// left button clicked there journals one "edit_delete_wire" line with the
// point twice, and the wire goes; undo brings back the wires file byte for
// byte, and the journal replayed without a display writes the same files.
struct delete_wire_click_run : typed_run {
  delete_wire_click_run() {
    fs::copy_file(KV_EDIT_BOARD, scratch / "edit_board.dsn");
    std::ofstream(scratch / "edit.do") << "write wire original.w\nzoom coord 700 500 900 700\nmode delete wire\n";
  }
  std::vector<std::string> arguments() const override {
    return {"-geom", "816x708+0+0", "edit_board.dsn", "-do", "edit.do"};
  }
};

TEST_F(delete_wire_click_run, AClickDeletesTheWireUnderItAndReplaysWithoutAMouse) {
  ASSERT_EQ(height, 708);
  // The canvas lies between the tool bar and the scroll bar above the
  // command line.
  choose(w, canvas_centre_x(width), canvas_centre_y(height));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  choose(w, width / 2, height - kCommandLineFromFoot);
  enter("write wire clicked.w");
  enter("undo");
  enter("write wire undone.w");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  quit_from_menu();
  const std::string said = read_text(scratch / "output.txt");
  const std::vector<std::string> journal = journal_commands(scratch.path());
  std::vector<std::string> edits;
  for (const std::string& line : journal)
    if (line.rfind("edit_", 0) == 0) edits.push_back(line);
  ASSERT_EQ(edits.size(), 1u) << said;
  std::istringstream words(edits[0]);
  std::string word;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  words >> word >> x1 >> y1 >> x2 >> y2;
  EXPECT_EQ(word, "edit_delete_wire");
  EXPECT_EQ(x1, x2);
  EXPECT_EQ(y1, y2);
  EXPECT_NEAR(x1, 800, 2);
  EXPECT_NEAR(y1, 600, 2);
  const std::string original = read_text(scratch / "original.w");
  ASSERT_FALSE(original.empty()) << said;
  EXPECT_NE(original.find("(net SIG1"), std::string::npos);
  EXPECT_EQ(read_text(scratch / "clicked.w").find("(net SIG1"), std::string::npos) << said;
  EXPECT_EQ(read_text(scratch / "undone.w"), original);

  expect_batch_replay_writes_the_same(server.display, scratch.path(), journal, {{KV_EDIT_BOARD, "edit_board.dsn"}},
                                      {"original.w", "clicked.w", "undone.w"});
}

// A drag shorter than five pixels each way is a click at its centre; one
// of five pixels is a box with its own corners.
TEST_F(delete_wire_click_run, ADragUnderFivePixelsIsAClickAndOneOfFiveABox) {
  const int cx = canvas_centre_x(width), cy = canvas_centre_y(height);
  auto drag = [&](int from_x, int to_x, int y) {
    ASSERT_TRUE(run_xdotool(xdotool, server.display,
                            {"mousemove", "--window", std::to_string(w), std::to_string(from_x), std::to_string(y),
                             "mousedown", "1", "sleep", "0.2", "mousemove", "--window", std::to_string(w),
                             std::to_string(to_x), std::to_string(y), "sleep", "0.2", "mouseup", "1"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  };
  drag(cx - 2, cx + 2, cy);
  drag(100, 105, 100);
  quit_from_menu();
  std::vector<std::vector<double>> boxes;
  for (const std::string& line : journal_commands(scratch.path())) {
    if (line.rfind("edit_delete_wire ", 0) != 0) continue;
    std::istringstream words(line.substr(17));
    std::vector<double> box(4);
    words >> box[0] >> box[1] >> box[2] >> box[3];
    boxes.push_back(box);
  }
  ASSERT_EQ(boxes.size(), 2u) << read_text(scratch / "output.txt");
  EXPECT_EQ(boxes[0][0], boxes[0][2]);
  EXPECT_EQ(boxes[0][1], boxes[0][3]);
  EXPECT_NEAR(boxes[0][0], 800, 2);
  EXPECT_NE(boxes[1][0], boxes[1][2]);
  EXPECT_EQ(boxes[1][1], boxes[1][3]);
}

// A slide by mouse, as a user makes it: in the slide mode a click on SIG1's
// vertical segment under the canvas centre journals "edit_pick_move" and a
// click to its right "edit_move"; the segment moves across itself with its
// neighbours stretching, undo gives the wires file back byte for byte, and
// the journal replayed without a display writes the same files.
struct slide_click_run : typed_run {
  slide_click_run() {
    fs::copy_file(KV_EDIT_BOARD, scratch / "edit_board.dsn");
    std::ofstream(scratch / "edit.do") << "write wire original.w\nzoom coord 700 500 900 700\nmode slide\n";
  }
  std::vector<std::string> arguments() const override {
    return {"-geom", "816x708+0+0", "edit_board.dsn", "-do", "edit.do"};
  }
};

TEST_F(slide_click_run, AClickPicksASegmentAndASecondSlidesItAsTheReplayShows) {
  const int cx = canvas_centre_x(width), cy = canvas_centre_y(height);
  choose(w, cx, cy);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  choose(w, cx + 80, cy);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  choose(w, width / 2, height - kCommandLineFromFoot);
  enter("write wire slid.w");
  enter("undo");
  enter("write wire undone.w");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  quit_from_menu();
  const std::string said = read_text(scratch / "output.txt");
  const std::vector<std::string> journal = journal_commands(scratch.path());
  std::vector<std::string> edits;
  for (const std::string& line : journal)
    if (line.rfind("edit_", 0) == 0) edits.push_back(line);
  ASSERT_EQ(edits.size(), 2u) << said;
  EXPECT_EQ(edits[0].rfind("edit_pick_move ", 0), 0u) << edits[0];
  EXPECT_EQ(edits[1].rfind("edit_move ", 0), 0u) << edits[1];
  std::istringstream words(edits[1]);
  std::string word;
  double x = 0, y = 0;
  words >> word >> x >> y;
  EXPECT_GT(x, 805);
  const std::string original = read_text(scratch / "original.w");
  ASSERT_FALSE(original.empty()) << said;
  EXPECT_NE(read_text(scratch / "slid.w"), original) << said;
  EXPECT_EQ(read_text(scratch / "undone.w"), original);

  expect_batch_replay_writes_the_same(server.display, scratch.path(), journal, {{KV_EDIT_BOARD, "edit_board.dsn"}},
                                      {"original.w", "slid.w", "undone.w"});
}

// The length gauge of a slide, as a user meets it: SIG1 (885 mil of wire)
// held between 850 and 1000 mil by a rule, the slide mode's click on its
// vertical segment under the canvas centre and the pointer moved to the
// segment's right show the gauge below the pointer (a move across): its
// line, a tick at each limit named "Min" and "Max" under it, the X at the
// length and "+35" over Min, the nearer limit; the motion changes nothing
// else of the picture.
struct slide_gauge_run : slide_click_run {
  slide_gauge_run() {
    std::ofstream(scratch / "edit.do") << "rule net SIG1 (length 1000 850)\nzoom coord 700 500 900 700\nmode slide\n";
  }
};

TEST_F(slide_gauge_run, TheGaugeBelowThePointerNamesTheRulesLimits) {
  const int cx = canvas_centre_x(width), cy = canvas_centre_y(height);
  const int rows = 2 * (cy - kCanvasTop);
  choose(w, cx, cy);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<uint32_t> plain = canvas_rows(rows);
  point_at(cx + 70, cy);
  point_at(cx + 80, cy);
  const std::vector<uint32_t> gauged = canvas_rows(rows);
  // What the motion adds is the gauge alone: some 55 pixels wide with its
  // labels, and from the difference's top over the line to the names'
  // foot under it some 34 pixels high.
  int left = width, right = -1, top = rows, bottom = -1;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      if (gauged[i] == plain[i]) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  ASSERT_GE(right, 0) << "the gauge shows";
  EXPECT_LE(right - left, 60);
  EXPECT_GE(bottom - top, 30) << "the difference over the line and the names under it";
  EXPECT_LE(bottom - top, 40);
  expect_picture(gauged, width, rows, "slide_length_gauge.png");
  choose(w, width / 2, height - kCommandLineFromFoot);
  enter("edit_abort");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  quit_from_menu();
}

// The wire criticism mode by mouse, with the motion transcribed: the
// pointer resting on N1's notch journals "ghost_critic_wire" with a small
// square round it (three pixels each way), a click there journals one
// "edit_critic_wire" line with the point twice and cuts the notch, and the
// journal replayed without a display writes the same files.
struct critic_click_run : typed_run {
  critic_click_run() {
    fs::copy_file(KV_CRITIC_BOARD, scratch / "critic_board.dsn");
    std::ofstream(scratch / "critic.do")
        << "write wire original.w\nzoom coord 500 400 700 600\nmode critic wire\ntranscript_motion on\n";
  }
  std::vector<std::string> arguments() const override {
    return {"-geom", "816x708+0+0", "critic_board.dsn", "-do", "critic.do"};
  }
};

TEST_F(critic_click_run, TheMotionJournalsTheBoxRoundThePointerAndAClickCutsTheNotch) {
  const int cx = canvas_centre_x(width), cy = canvas_centre_y(height);
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(w), std::to_string(cx), std::to_string(cy)}));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  choose(w, cx, cy);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  choose(w, width / 2, height - kCommandLineFromFoot);
  enter("transcript_motion off");
  enter("write wire criticised.w");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  quit_from_menu();
  const std::string said = read_text(scratch / "output.txt");
  const std::vector<std::string> journal = journal_commands(scratch.path());
  std::vector<std::vector<double>> ghosts, edits;
  for (const std::string& line : journal) {
    const bool ghost = line.rfind("ghost_critic_wire ", 0) == 0, edit = line.rfind("edit_critic_wire ", 0) == 0;
    if (!ghost && !edit) continue;
    std::istringstream words(line.substr(line.find(' ')));
    std::vector<double> box(4);
    words >> box[0] >> box[1] >> box[2] >> box[3];
    (ghost ? ghosts : edits).push_back(box);
  }
  ASSERT_FALSE(ghosts.empty()) << said;
  // 200 mil on some 500 pixels: six pixels are some two and a half mil,
  // each corner snapped to its pixel.
  const std::vector<double>& rest = ghosts.front();
  EXPECT_NEAR(rest[0] + rest[2], 1200, 4);
  EXPECT_NEAR(rest[1] + rest[3], 1000, 4);
  EXPECT_GT(rest[2] - rest[0], 1.5);
  EXPECT_LT(rest[2] - rest[0], 3.5);
  EXPECT_NEAR(rest[2] - rest[0], rest[3] - rest[1], 0.5);
  ASSERT_EQ(edits.size(), 1u) << said;
  EXPECT_EQ(edits[0][0], edits[0][2]);
  EXPECT_EQ(edits[0][1], edits[0][3]);
  EXPECT_NEAR(edits[0][0], 600, 2);
  EXPECT_NEAR(edits[0][1], 500, 2);
  const std::string criticised = read_text(scratch / "criticised.w");
  EXPECT_NE(criticised.find("(path TOP 100  3000 3000 9000 3000)"), std::string::npos) << said << criticised;

  expect_batch_replay_writes_the_same(server.display, scratch.path(), journal,
                                      {{KV_CRITIC_BOARD, "critic_board.dsn"}}, {"original.w", "criticised.w"});
}

// A connection routed by mouse in the edit mode, as a user makes it: the
// view is zoomed onto each point in turn (typed), and a click at the
// canvas centre picks SIG1's pad R1-2, makes two route points (kept to
// the wire grid) and closes the route on U1-2.  The journal holds the pick and the three route
// points as their words; the wires are those the same points give typed
// (the batch case's file), undo of the four gives the bare board's file
// back, and the journal replayed without a display writes the same files.
struct route_click_run : typed_run {
  route_click_run() {
    fs::copy_file(KV_ROUTE_BOARD, scratch / "route_board.dsn");
    std::ofstream(scratch / "route.do") << "write wire original.w\ngrid wire 25\nmode edit\nzoom coord 530 490 550 510\n";
  }
  std::vector<std::string> arguments() const override {
    return {"-geom", "816x708+0+0", "route_board.dsn", "-do", "route.do"};
  }
};

// The lines of a wires file after its header line, which names the build.
std::string wires_body(const fs::path& file) {
  const std::string text = read_text(file);
  const size_t header = text.find("created by");
  const size_t after = header == std::string::npos ? 0 : text.find('\n', header);
  return after == std::string::npos ? text : text.substr(after);
}

TEST_F(route_click_run, ClicksRouteAConnectionThatTheJournalReplays) {
  ASSERT_EQ(height, 708);
  const int cx = canvas_centre_x(width), cy = canvas_centre_y(height);
  auto click_centre = [&] {
    choose(w, cx, cy);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    choose(w, width / 2, height - kCommandLineFromFoot);
  };
  click_centre();
  for (const char* zoom : {"zoom coord 790 490 810 510", "zoom coord 790 765 810 785", "zoom coord 1140 765 1160 785"}) {
    enter(zoom);
    click_centre();
  }
  enter("write wire clicked.w");
  for (int i = 0; i < 4; ++i) enter("undo");
  enter("write wire undone.w");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  quit_from_menu();
  const std::string said = read_text(scratch / "output.txt");
  const std::vector<std::string> journal = journal_commands(scratch.path());
  std::vector<std::string> edits;
  // The pick mode's motion previews are journalled too; they change nothing.
  for (const std::string& line : journal)
    if (line.rfind("edit_", 0) == 0 && line.rfind("edit_pick_preview ", 0) != 0) edits.push_back(line);
  ASSERT_EQ(edits.size(), 4u) << said;
  EXPECT_EQ(edits[0].rfind("edit_pick ", 0), 0u);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(edits[i].rfind("edit_irt_pt ", 0), 0u) << edits[i];
  EXPECT_EQ(wires_body(scratch / "clicked.w"), wires_body(KV_ROUTE_BY_MOUSE_WIRES)) << said;
  const std::string original = read_text(scratch / "original.w");
  ASSERT_FALSE(original.empty()) << said;
  EXPECT_EQ(read_text(scratch / "undone.w"), original);

  expect_batch_replay_writes_the_same(server.display, scratch.path(), journal, {{KV_ROUTE_BOARD, "route_board.dsn"}},
                                      {"original.w", "clicked.w", "undone.w"});
}

// The rubber band of a route under way: after the pick of SIG1's pad R1-2
// (at the canvas centre, then zoomed out round it) the pointer's motion
// shows the wire a click would lay, from the pad to the pointer kept to
// the wire grid, over the board and with the cursor's crosshair, and the
// guide line from the pointer on to the target U1-2.  Moved
// elsewhere and back, the band shows the same picture again: the old one
// is taken away wherever the pointer goes.
struct route_ghost_run : route_click_run {
  // Where a point of the board, in mil, stands in the canvas zoomed to
  // (400, 300) to (1300, 900): 0.85 pixels a mil, (850, 600) at the centre.
  std::pair<int, int> at_mil(double mx, double my) const {
    const int cx = canvas_centre_x(width), cy = canvas_centre_y(height);
    return std::make_pair(cx + static_cast<int>(std::lround((mx - 850) * 0.85)),
                          cy - static_cast<int>(std::lround((my - 600) * 0.85)));
  }
  // R1-2 picked, the view zoomed out to that box, and a click laying the
  // route along R1-2's row to (800, 500).
  void route_to_800_500(int rows) {
    pick_and_zoom("zoom coord 400 300 1300 900", rows);
    const auto [rx, ry] = at_mil(800, 500);
    choose(w, rx, ry);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  // A route click at the point (in mil) with the pointer moved there
  // first, then the program quit: the journalled route points, and what
  // the program said.
  std::vector<std::string> click_at_and_quit(double mx, double my, std::string* said) {
    const auto [ax, ay] = at_mil(mx, my);
    point_at(ax, ay);
    choose(w, ax, ay);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    choose(w, width / 2, height - kCommandLineFromFoot);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    quit_from_menu();
    *said = read_text(scratch / "output.txt");
    std::vector<std::string> points;
    for (const std::string& line : journal_commands(scratch.path()))
      if (line.rfind("edit_irt_pt ", 0) == 0) points.push_back(line);
    return points;
  }
  // Picks R1-2 at the canvas centre, zooms to the box and answers the
  // canvas rows as they then stand.
  std::vector<uint32_t> pick_and_zoom(const char* zoom, int rows) {
    choose(w, canvas_centre_x(width), canvas_centre_y(height));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    choose(w, width / 2, height - kCommandLineFromFoot);
    enter(zoom);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return canvas_rows(rows);
  }
};

TEST_F(route_ghost_run, TheRubberBandFollowsThePointerFromThePickedPad) {
  ASSERT_EQ(height, 708);
  const int cx = canvas_centre_x(width), cy = canvas_centre_y(height);
  const int rows = 2 * (cy - kCanvasTop);
  const std::vector<uint32_t> bare = pick_and_zoom("zoom coord 340 400 740 600", rows);
  point_at(cx + 160, cy - 110);
  const std::vector<uint32_t> banded = canvas_rows(rows);
  EXPECT_GT(differing_share(banded, bare), 0.002) << "the band and the crosshair over the board";
  point_at(cx - 130, cy + 90);
  const std::vector<uint32_t> elsewhere = canvas_rows(rows);
  EXPECT_GT(differing_share(elsewhere, banded), 0.002);
  point_at(cx + 160, cy - 110);
  const std::vector<uint32_t> back = canvas_rows(rows);
  // Drawn by exclusive-or, the bands taken away leave no pixel behind.
  EXPECT_LE(differing_share(back, banded), 0.0005);
  expect_picture(banded, width, rows, "route_rubber_band.png");
  choose(w, width / 2, height - kCommandLineFromFoot);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  quit_from_menu();
  const std::string said = read_text(scratch / "output.txt");
  // The motion laid nothing.
  for (const std::string& line : journal_commands(scratch.path()))
    EXPECT_NE(line.rfind("edit_irt_pt", 0), 0u) << line << said;
}

// The target of the route on the screen: zoomed out until U1-2 shows, the
// pointer's motion draws the guide line from the pointer to the pad and,
// from the second motion on, the target's mark there.  Moved elsewhere
// and back, the picture is the same again: the old line and mark are
// taken away, the new ones drawn.
TEST_F(route_ghost_run, TheGuideRunsToTheTargetsMark) {
  ASSERT_EQ(height, 708);
  const int cx = canvas_centre_x(width), cy = canvas_centre_y(height);
  const int rows = 2 * (cy - kCanvasTop);
  const std::vector<uint32_t> bare = pick_and_zoom("zoom coord 400 300 1300 900", rows);
  point_at(cx + 40, cy + 60);
  point_at(cx + 60, cy + 80);
  const std::vector<uint32_t> guided = canvas_rows(rows);
  EXPECT_GT(differing_share(guided, bare), 0.001);
  // Round U1-2, far from the band and the crosshair, only the end of the
  // guide and the target's mark change the picture: three strokes some 20
  // pixels long and the line that reaches them.
  int round_target = 0;
  for (int y = 60; y < 140; ++y)
    for (int x = 600; x < 720; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      round_target += guided[i] != bare[i];
    }
  EXPECT_GT(round_target, 80);
  point_at(cx - 150, cy - 100);
  EXPECT_GT(differing_share(canvas_rows(rows), guided), 0.001);
  point_at(cx + 60, cy + 80);
  EXPECT_LE(differing_share(canvas_rows(rows), guided), 0.0001);
  expect_picture(guided, width, rows, "route_guide_target.png");
  choose(w, width / 2, height - kCommandLineFromFoot);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  quit_from_menu();
}

// The alignment guide of a route under way: from SIG1's pad R1-2 (540,
// 500 mil) a click lays the route to (800, 500); the pointer then stands on
// the diagonal at (550, 750), ten mil right of R1-2's column, and a grey
// line runs up that column from the pad to the pointer's row.  At (500,
// 800), level with nothing, there is none.  Zoomed to (400, 300) to (1300,
// 900) a mil is 0.85 pixels, and (850, 600) is the canvas centre.
TEST_F(route_ghost_run, TheAlignmentGuideRunsUpTheColumnThePointerIsLevelWith) {
  ASSERT_EQ(height, 708);
  const int cx = canvas_centre_x(width), cy = canvas_centre_y(height);
  const int rows = 2 * (cy - kCanvasTop);
  route_to_800_500(rows);
  // The target's mark shows from the second motion on.
  const auto [ux, uy] = at_mil(500, 800);
  point_at(ux + 20, uy);
  point_at(ux, uy);
  const std::vector<uint32_t> unaligned = canvas_rows(rows);
  const auto [ax, ay] = at_mil(550, 750);
  point_at(ax, ay);
  const std::vector<uint32_t> aligned = canvas_rows(rows);
  // R1-2's column in the canvas, between the pointer's row and the pad,
  // clear of the band, the crosshair and the line to the target.
  const int column = cx + static_cast<int>(std::lround((540 - 850) * 0.85));
  int guided_rows = 0, beside = 0;
  for (int y = 150; y < 300; ++y) {
    bool changed = false;
    for (int x = column - 2; x <= column + 2; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      changed = changed || aligned[i] != unaligned[i];
    }
    guided_rows += changed;
    const size_t off = static_cast<size_t>(y) * width + column - 30;
    beside += aligned[off] != unaligned[off];
  }
  EXPECT_GT(guided_rows, 140) << "the guide up R1-2's column";
  EXPECT_EQ(beside, 0) << "nothing else changes beside it";
  point_at(ux, uy);
  EXPECT_LE(differing_share(canvas_rows(rows), unaligned), 0.0001) << "the guide is taken away";
  choose(w, width / 2, height - kCommandLineFromFoot);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  quit_from_menu();
  const std::vector<std::string> journal = journal_commands(scratch.path());
  EXPECT_NE(std::find(journal.begin(), journal.end(), "edit_irt_pt 800 500"), journal.end());
}

// The alignment snap of a route under way, as a user meets it: on the
// board without a wire grid, SIG1's pad R1-2 picked and a click laying the
// route along its row to some (800, 500) mil, a click up that column a mil
// short of U1-2's row (775) lays the next point level with the pad, and
// the journal holds it there.  Zoomed to (400, 300) to (1300, 900) a mil
// is 0.85 pixels, so three pixels are some three and a half mil.
struct route_align_run : route_ghost_run {
  route_align_run() { std::ofstream(scratch / "route.do") << "mode edit\nzoom coord 530 490 550 510\n"; }
};

TEST_F(route_align_run, AClickNearlyLevelWithAPadLaysThePointLevelWithIt) {
  ASSERT_EQ(height, 708);
  const int rows = 2 * (canvas_centre_y(height) - kCanvasTop);
  route_to_800_500(rows);
  std::string said;
  const std::vector<std::string> points = click_at_and_quit(800, 774, &said);
  ASSERT_EQ(points.size(), 2u) << said;
  EXPECT_EQ(points[0].substr(points[0].size() - 4), " 500") << points[0];
  const std::string column = points[0].substr(12, points[0].rfind(' ') - 12);
  EXPECT_EQ(points[1], "edit_irt_pt " + column + " 775");
}

// The two-segment route type by mouse: after the run along R1-2's row to
// some (800, 500) mil, a click up and to the right at (900, 650) lays the
// point where the pointer is and the route bends on its way there; kept to
// the snap angle's lines from the current point the click would have
// landed on the diagonal at (925, 625).
struct route_two_run : route_ghost_run {
  route_two_run() {
    std::ofstream(scratch / "route.do") << "mode edit\nedit_route_type two_seg\nzoom coord 530 490 550 510\n";
  }
};

TEST_F(route_two_run, AClickOffTheSnapAnglesLinesLaysThePointWhereThePointerIs) {
  ASSERT_EQ(height, 708);
  const int rows = 2 * (canvas_centre_y(height) - kCanvasTop);
  route_to_800_500(rows);
  std::string said;
  const std::vector<std::string> points = click_at_and_quit(900, 650, &said);
  ASSERT_EQ(points.size(), 2u) << said;
  std::istringstream second(points[1].substr(12));
  double x = 0, y = 0;
  ASSERT_TRUE(second >> x >> y) << points[1];
  // A pixel is some 1.2 mil.
  EXPECT_NEAR(x, 900, 1.5) << points[1];
  EXPECT_NEAR(y, 650, 1.5) << points[1];
}

// A polygon cut by mouse, as a user makes it: in the cut-polygon mode a
// drag of a tall, narrow box down the middle of SIG1's plane journals one
// "cut_polygon" line with the box, and the plane stands as two pieces with
// the gap between them (the drawing window's picture); undo gives the wires
// file back byte for byte, and the journal replayed without a display
// writes the same files.
struct cut_polygon_drag_run : typed_run {
  cut_polygon_drag_run() {
    fs::copy_file(KV_CUT_BOARD, scratch / "cut_board.dsn");
    fs::copy_file(KV_CUT_PLANES, scratch / "planes.w");
    std::ofstream(scratch / "cut.do") << "read wire planes.w\nwrite wire original.w\nzoom coord 600 1000 1200 1500\n"
                                         "mode cut polygon\n";
  }
  std::vector<std::string> arguments() const override {
    return {"-geom", "816x708+0+0", "cut_board.dsn", "-do", "cut.do"};
  }
};

TEST_F(cut_polygon_drag_run, ADraggedBoxCutsThePlaneInTwoAsTheReplayShows) {
  ASSERT_EQ(height, 708);
  const int cx = canvas_centre_x(width), cy = canvas_centre_y(height);
  ASSERT_TRUE(run_xdotool(xdotool, server.display,
                          {"mousemove", "--window", std::to_string(w), std::to_string(cx - 20), std::to_string(cy - 200),
                           "mousedown", "1", "sleep", "0.2", "mousemove", "--window", std::to_string(w),
                           std::to_string(cx), std::to_string(cy), "sleep", "0.2", "mousemove", "--window",
                           std::to_string(w), std::to_string(cx + 20), std::to_string(cy + 200), "sleep", "0.2",
                           "mouseup", "1"}));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  int cut_width = 0, cut_height = 0;
  const std::vector<uint32_t> cut = x->settled(w, &cut_width, &cut_height);
  // The canvas alone: the output bar's lines carry the dragged box's size.
  const std::vector<uint32_t> canvas(cut.begin() + static_cast<std::ptrdiff_t>(kCanvasTop) * cut_width,
                                     cut.begin() + static_cast<std::ptrdiff_t>(cy + 200) * cut_width);
  expect_picture(canvas, cut_width, cy + 200 - kCanvasTop, "cut_polygon_by_mouse.png");
  choose(w, width / 2, height - kCommandLineFromFoot);
  enter("write wire cut.w");
  enter("undo");
  enter("write wire undone.w");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  quit_from_menu();
  const std::string said = read_text(scratch / "output.txt");
  std::vector<std::string> cuts;
  for (const std::string& line : journal_commands(scratch.path()))
    if (line.rfind("cut_polygon ", 0) == 0) cuts.push_back(line);
  ASSERT_EQ(cuts.size(), 1u) << said;
  std::istringstream words(cuts[0].substr(12));
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  words >> x1 >> y1 >> x2 >> y2;
  // Down the middle of the plane (x 700 to 1100) and past both its edges
  // (y 1100 to 1400), from the upper left corner to the lower right.
  EXPECT_NEAR(x1, 880, 10);
  EXPECT_NEAR(x2, 920, 10);
  EXPECT_GT(y1, 1400);
  EXPECT_LT(y2, 1100);
  const std::string original = read_text(scratch / "original.w");
  ASSERT_FALSE(original.empty()) << said;
  const std::string cut_wires = read_text(scratch / "cut.w");
  size_t pieces = 0;
  for (size_t at = cut_wires.find("(wire (poly TOP"); at != std::string::npos; at = cut_wires.find("(wire (poly TOP", at + 1))
    ++pieces;
  EXPECT_EQ(pieces, 2u) << cut_wires;
  EXPECT_EQ(read_text(scratch / "undone.w"), original);

  expect_batch_replay_writes_the_same(server.display, scratch.path(), journal_commands(scratch.path()),
                                      {{KV_CUT_BOARD, "cut_board.dsn"}, {KV_CUT_PLANES, "planes.w"}},
                                      {"original.w", "cut.w", "undone.w"});
}

// A display named but not there: the run is a batch run as without one.
TEST(UnreachableDisplay, LeavesTheRunInBatch) {
  if (!fs::exists(kBoard)) GTEST_SKIP() << "no board at " << kBoard;
  const temp_folder scratch("kv_no_display_");
  fs::copy_file(kBoard, scratch / "board.dsn");
  std::ofstream(scratch / "run.do") << "write wire out.w\n";
  // A display number whose server is not running.
  int n = 260;
  while (n < 400 && (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")))
    ++n;
  running_program program(":" + std::to_string(n), scratch.path(), {"board.dsn", "-do", "run.do"});
  ASSERT_GT(program.pid, 0);
  // Standard input is empty: the batch loop reads its end as "quit".
  ASSERT_TRUE(program.ended_within(kPatienceSeconds)) << read_text(scratch / "output.txt");
  EXPECT_TRUE(WIFEXITED(program.status) && WEXITSTATUS(program.status) == 0) << read_text(scratch / "output.txt");
  EXPECT_TRUE(fs::exists(scratch / "out.w"));
  EXPECT_NE(journal_text(scratch.path()).find("Graphics not utilized"), std::string::npos);
}

// On a bare server (no window manager), the program's canvas shows the
// board at "zoom all" as the drawing writes it onto an off-screen canvas of
// the same size (the expected picture of the view's own test, 800 x 600
// pixels): the window's screenshot, cut to the canvas between the tool bar
// and the scroll bars, equals that picture within the tolerance.
TEST_F(main_window, TheCanvasShowsTheBoardAsThePictureDrawnAtZoomAll) {
  constexpr int kCanvasWidth = 800, kCanvasHeight = 600;
  // The menu bar, the tool bar, the horizontal scroll bar, the output bar,
  // the command line and the status bar; the vertical scroll bar beside
  // the canvas.
  const int window_height = kCanvasHeight + 3 * kMenuBar + kToolBar + kScrollBar + kOutputBar,
            window_width = kCanvasWidth + kScrollBar;
  running_program program(server.display, scratch.path(),
                          {"-geom", std::to_string(window_width) + "x" + std::to_string(window_height) + "+0+0", "board.dsn"});
  display_connection x(server.display);
  ASSERT_TRUE(x.d);
  x.watch(program.pid);
  const Window w = x.wait_for("kestrove V", program);
  ASSERT_NE(w, 0u) << read_text(scratch / "output.txt");
  int width = 0, height = 0;
  const std::vector<uint32_t> shot = x.settled(w, &width, &height);
  ASSERT_EQ(width, window_width);
  ASSERT_EQ(height, window_height);
  const auto row = [&](int y) { return shot.begin() + static_cast<std::ptrdiff_t>(y) * width; };
  std::vector<uint32_t> canvas;
  for (int y = kCanvasTop; y < kCanvasTop + kCanvasHeight; ++y) canvas.insert(canvas.end(), row(y), row(y) + kCanvasWidth);

  const fs::path expected = fs::path(KV_GUI_EXPECTED_DIR) / "spi_shift_register.png";
  int ew = 0, eh = 0;
  std::vector<uint32_t> want;
  ASSERT_TRUE(platform::read_png_pixels(expected.string(), &ew, &eh, &want)) << expected;
  ASSERT_EQ(ew, kCanvasWidth);
  ASSERT_EQ(eh, kCanvasHeight);
  // The same drawing code paints both: only an edge pixel may come out
  // otherwise.
  EXPECT_LE(differing_share(canvas, want), 0.005);
}

}  // namespace
