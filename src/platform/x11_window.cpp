/*
 * Shows finished pictures in an X window and turns X events into window_event values. open
 * connects, creates the window and returns once it is mapped; the object then owns the connection
 * and closes it when destroyed. Drawing happens elsewhere, in an image_canvas that present copies
 * to the window, so a repaint after an exposure is another present. The size in w_ and h_ is
 * shared: move_resize and next_event update it, while the cairo target and grab rely on it. Calls
 * that change the screen end with XSync or XFlush, since Xlib otherwise holds requests in a
 * buffer.
 */
#include "platform/x11_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include "platform/image_canvas.h"

namespace platform {

namespace {

// A request the server refuses (a window that went away under a late
// event, say) must not end the run, as Xlib's own handler would.
int ignore_protocol_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

// On failure the result is null and the text is stored if error is given. A resizable window also
// receives mouse, key and close events; the other kind hears only of exposure and structure
// changes.
std::unique_ptr<x11_window> x11_window::open(const std::string& display, int width, int height,
                                             const std::string& title, std::string* error, bool resizable) {
  Display* d = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  if (!d) {
    if (error) *error = "cannot open display";
    return nullptr;
  }
  // The handler holds for the whole process, not just this display.
  XSetErrorHandler(ignore_protocol_error);
  std::unique_ptr<x11_window> w(new x11_window);
  w->display_ = d;
  w->w_ = width, w->h_ = height;
  const int screen = DefaultScreen(d);
  w->window_ = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, BlackPixel(d, screen), BlackPixel(d, screen));
  XStoreName(d, w->window_, title.c_str());
  long mask = ExposureMask | StructureNotifyMask;
  if (resizable) {
    mask |= ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
    // The close box asks; the program decides whether the window goes.
    Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, w->window_, &del, 1);
    w->delete_atom_ = del;
  } else {
    // A fixed size: what the view lays out is what the window shows.
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(d, w->window_, &hints);
  }
  // Events must be selected before the window is mapped: without StructureNotifyMask in place the
  // MapNotify awaited below would never come. Events ahead of it are thrown away.
  XSelectInput(d, w->window_, mask);
  XMapWindow(d, w->window_);
  XEvent e;
  do XNextEvent(d, &e);
  while (e.type != MapNotify);
  return w;
}

x11_window::~x11_window() {
  if (!display_) return;
  if (target_) {
    // The drawing library's hold on the display goes before the display.
    cairo_device_t* device = cairo_device_reference(cairo_surface_get_device(target_));
    cairo_surface_destroy(target_);
    cairo_device_finish(device);
    cairo_device_destroy(device);
  }
  XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}

bool x11_window::present(canvas& c) { return present_at(c, 0, 0); }

// Puts the canvas with its top left corner at x, y of the window. Only an image_canvas has a
// picture to show; another canvas gives false and nothing is drawn.
bool x11_window::present_at(canvas& c, int x, int y) {
  auto* image = dynamic_cast<image_canvas*>(&c);
  if (!image) return false;
  Display* d = display_;
  const int screen = DefaultScreen(d);
  Visual* visual = DefaultVisual(d, screen);
  cairo_surface_t* picture = image->surface();
  // Cairo may still hold drawing back; the flush brings it into the pixel memory read below.
  cairo_surface_flush(picture);
  const int w = c.width(), h = c.height();
  // With these masks a pixel is 0xRRGGBB in both cairo's RGB picture and the server's visual, so
  // no conversion is needed. Other screens take the slower way through cairo below.
  if (DefaultDepth(d, screen) == 24 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
      visual->blue_mask == 0xFF) {
    // The picture's pixels are the server's own: handed over as they are.
    XImage* img = XCreateImage(d, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(cairo_image_surface_get_data(picture)),
                               static_cast<unsigned>(w), static_cast<unsigned>(h), 32,
                               cairo_image_surface_get_stride(picture));
    if (img) {
      // The picture holds each pixel as a 32-bit word in this machine's
      // own order.
      const uint32_t probe = 1;
      // XCreateImage assumes the server's byte order. Setting this machine's order lets XPutImage
      // swap the bytes when the two differ, as with a remote display.
      img->byte_order = *reinterpret_cast<const unsigned char*>(&probe) == 1 ? LSBFirst : MSBFirst;
      XPutImage(d, window_, DefaultGC(d, screen), img, 0, 0, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
      // XDestroyImage frees the data it finds, and this memory belongs to the cairo surface.
      img->data = nullptr;  // the picture's, not the image's
      XDestroyImage(img);
      XSync(d, False);
      return true;
    }
  }
  // The target is made once and kept, so its size is set again each time in case the window has
  // changed.
  if (!target_) target_ = cairo_xlib_surface_create(d, window_, visual, w_, h_);
  cairo_xlib_surface_set_size(target_, w_, h_);
  cairo_t* cr = cairo_create(target_);
  // The source operator also replaces what lies outside the picture, so without this clip the rest
  // of the window would be wiped.
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_set_source_surface(cr, picture, x, y);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target_);
  XSync(d, False);
  return true;
}

void x11_window::move_to(int x, int y) {
  XMoveWindow(display_, window_, x, y);
  XSync(display_, False);
}

// X refuses a width or height of zero, so both are raised to at least 1.
void x11_window::move_resize(int x, int y, int width, int height) {
  width = width < 1 ? 1 : width, height = height < 1 ? 1 : height;
  XMoveResizeWindow(display_, window_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
  // The new size is known now: the server's notice of it reports nothing.
  w_ = width, h_ = height;
}

void x11_window::raise() {
  XRaiseWindow(display_, window_);
  XSync(display_, False);
}

// Translates the window's own corner to the root window. A window manager may have put the window
// inside a frame, and its position in that parent would not be the one on the screen.
void x11_window::position_on_screen(int* x, int* y) const {
  Window child = 0;
  *x = *y = 0;
  XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, x, y, &child);
}

void x11_window::pointer_on_screen(int* x, int* y) const {
  // Asking about the root window gives root coordinates in x and y; the other results are required
  // by the call and dropped.
  Window root = 0, child = 0;
  int wx = 0, wy = 0;
  unsigned mask = 0;
  *x = *y = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, x, y, &wx, &wy, &mask);
}

void x11_window::screen_size(int* w, int* h) const {
  *w = DisplayWidth(display_, DefaultScreen(display_));
  *h = DisplayHeight(display_, DefaultScreen(display_));
}

std::string x11_window::display_name() const { return DisplayString(display_); }

// The descriptor is for waiting on several sources at once. Xlib may already have read events into
// its queue, where the descriptor no longer shows them, so check pending before waiting.
int x11_window::connection() const { return ConnectionNumber(display_); }

// Removes the waiting exposures of this window and leaves other events queued, so that one repaint
// can answer them all.
bool x11_window::take_exposures() {
  XEvent e;
  bool any = false;
  while (XCheckTypedWindowEvent(display_, window_, Expose, &e)) any = true;
  return any;
}

bool x11_window::pending() const { return XPending(display_) > 0; }

namespace {

// Shift is 1, Control 2 and Mod1 4, added together: Shift with Mod1 gives 5. Key presses add 8 for
// the Lock key.
unsigned modifier_bits(unsigned state) {
  return ((state & ShiftMask) ? 1u : 0u) | ((state & ControlMask) ? 2u : 0u) | ((state & Mod1Mask) ? 4u : 0u);
}

}  // namespace

// With wait false, an empty queue gives false at once; with wait true, the call blocks until an
// event comes. True means an event was taken, not that it matters: one with nothing to report
// leaves out as a fresh window_event, so the caller must look at kind.
bool x11_window::next_event(window_event* out, bool wait) {
  *out = window_event{};
  if (!wait && XPending(display_) == 0) return false;
  XEvent e;
  XNextEvent(display_, &e);
  switch (e.type) {
    case Expose:
      out->kind = window_event::expose;
      out->x = e.xexpose.x, out->y = e.xexpose.y;
      out->width = e.xexpose.width, out->height = e.xexpose.height;
      break;
    case ConfigureNotify:
      // This notice also comes when the window only moves; an unchanged size is not reported.
      if (e.xconfigure.width == w_ && e.xconfigure.height == h_) break;
      w_ = e.xconfigure.width, h_ = e.xconfigure.height;
      out->kind = window_event::resized;
      out->width = w_, out->height = h_;
      break;
    case ButtonPress:
    case ButtonRelease:
      out->kind = e.type == ButtonPress ? window_event::press : window_event::release;
      out->x = e.xbutton.x, out->y = e.xbutton.y;
      out->button = static_cast<int>(e.xbutton.button);
      out->modifiers = modifier_bits(e.xbutton.state);
      out->time = e.xbutton.time;
      break;
    case MotionNotify:
      out->kind = window_event::motion;
      out->x = e.xmotion.x, out->y = e.xmotion.y;
      out->modifiers = modifier_bits(e.xmotion.state);
      break;
    case KeyPress: {
      out->kind = window_event::key_press;
      out->x = e.xkey.x, out->y = e.xkey.y;
      out->modifiers = modifier_bits(e.xkey.state) | ((e.xkey.state & LockMask) ? 8u : 0u);
      out->time = e.xkey.time;
      // Index 0 is the key without Shift, so Shift and A give the key "a" while the text is "A".
      const KeySym sym = XLookupKeysym(&e.xkey, 0);
      const char* name = sym == NoSymbol ? nullptr : XKeysymToString(sym);
      out->key = name ? name : "";
      char typed[16] = {};
      const int n = XLookupString(&e.xkey, typed, sizeof typed - 1, nullptr, nullptr);
      // Control characters (Return, Escape, Backspace) are keys, not text.
      if (n > 0 && static_cast<unsigned char>(typed[0]) >= 0x20 && typed[0] != 0x7F) out->text.assign(typed, n);
      break;
    }
    case ClientMessage:
      // The first data word names the protocol; only the close request registered in open is
      // passed on.
      if (delete_atom_ && static_cast<unsigned long>(e.xclient.data.l[0]) == delete_atom_)
        out->kind = window_event::close_request;
      break;
    default:
      break;
  }
  return true;
}

void x11_window::bell() {
  XBell(display_, 0);
  // No reply is expected, so the request is only pushed out.
  XFlush(display_);
}

// Reads the window back from the server as 0xRRGGBB values, row by row. If the server refuses, the
// error handler lets the run go on, XGetImage gives null and the result is all zero.
std::vector<uint32_t> x11_window::grab() const {
  std::vector<uint32_t> out(static_cast<size_t>(w_) * h_, 0);
  XImage* img = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(w_), static_cast<unsigned>(h_), AllPlanes,
                          ZPixmap);
  if (!img) return out;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      // Each mask picks out a colour and its count of trailing zero bits says how far to shift:
      // with a green mask of 0xFF00, the pixel 0x123456 gives 0x3400 and then 0x34.
      const uint32_t r = static_cast<uint32_t>((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
      const uint32_t g = static_cast<uint32_t>((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
      const uint32_t b = static_cast<uint32_t>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
      out[static_cast<size_t>(y) * w_ + x] = (r << 16) | (g << 8) | b;
    }
  XDestroyImage(img);
  return out;
}

}  // namespace platform
