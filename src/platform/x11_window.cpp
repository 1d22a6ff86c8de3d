#include "platform/x11_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include "platform/image_canvas.h"

namespace platform {

std::unique_ptr<x11_window> x11_window::open(const std::string& display, int width, int height,
                                             const std::string& title, std::string* error) {
  Display* d = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  if (!d) {
    if (error) *error = "cannot open display";
    return nullptr;
  }
  std::unique_ptr<x11_window> w(new x11_window);
  w->display_ = d;
  w->w_ = width, w->h_ = height;
  const int screen = DefaultScreen(d);
  w->window_ = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, BlackPixel(d, screen), BlackPixel(d, screen));
  XStoreName(d, w->window_, title.c_str());
  // A fixed size: what the view lays out is what the window shows.
  XSizeHints hints{};
  hints.flags = PMinSize | PMaxSize;
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  XSetWMNormalHints(d, w->window_, &hints);
  XSelectInput(d, w->window_, ExposureMask | StructureNotifyMask);
  XMapWindow(d, w->window_);
  XEvent e;
  do XNextEvent(d, &e);
  while (e.type != MapNotify);
  return w;
}

x11_window::~x11_window() {
  if (!display_) return;
  XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}

bool x11_window::present(canvas& c) {
  auto* image = dynamic_cast<image_canvas*>(&c);
  if (!image) return false;
  Display* d = display_;
  const int screen = DefaultScreen(d);
  cairo_surface_t* target = cairo_xlib_surface_create(d, window_, DefaultVisual(d, screen), w_, h_);
  cairo_t* cr = cairo_create(target);
  cairo_surface_flush(image->surface());
  cairo_set_source_surface(cr, image->surface(), 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  XSync(d, False);
  return true;
}

std::vector<uint32_t> x11_window::grab() const {
  std::vector<uint32_t> out(static_cast<size_t>(w_) * h_, 0);
  XImage* img = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(w_), static_cast<unsigned>(h_), AllPlanes,
                          ZPixmap);
  if (!img) return out;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      const uint32_t r = static_cast<uint32_t>((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
      const uint32_t g = static_cast<uint32_t>((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
      const uint32_t b = static_cast<uint32_t>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
      out[static_cast<size_t>(y) * w_ + x] = (r << 16) | (g << 8) | b;
    }
  XDestroyImage(img);
  return out;
}

}  // namespace platform
