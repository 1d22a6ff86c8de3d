// Text drawn as strokes in world coordinates, so that it scales and turns
// with the view: one current font (a built-in font made from the embedded
// glyph set, or a ".hft" font file), a character size, a direction, a
// justification and a fixed-width switch, drawn from the pen's position.
#pragma once

// Where the strokes go: a move to a point, and moves and draws relative to
// the pen's position, in world units.
struct stroke_pen {
  virtual ~stroke_pen() = default;
  virtual void move_to(double x, double y) = 0;
  virtual void move_by(double dx, double dy) = 0;
  virtual void draw_by(double dx, double dy) = 0;
};
// The strokes go to the pen set here; none gives them back to the view's
// world pen, which draws them.
void set_stroke_pen(stroke_pen* pen);

// The glyph records of the built-in fonts, ending with a NUL.
extern const char kStrokeGlyphText[];

// 1 when the built-in font of that exact name was made current, else 0.
int hloadbuiltin(const char* name);
// 1 when the font file (found through HFONTLIB, else as a configuration
// file with ".hft") was loaded, else 0 (no font is current after a short
// file).
int hloadfile(const char* name);
bool hfont_loaded();

void hcharstr(const char* text);
void hdrawchar(int c);
void htextsize(double width, double height);
void hboxtext(double x, double y, double width, double height, const char* text);
void hboxfit(double width, double height, int characters);
void hsetangle(double degrees);
void hsetcentred(int flag);
void hsetrightjust(int flag);
void hsetleftjust(int flag);
void hsetfixed(int flag);
// The layout's start state: scales 1, direction 0, left-justified, proportional.
void hreset_layout();

double hstrlength(const char* text);
double hgetfontwidth();
double hgetfontheight();
void hgetfontsize(double* width, double* height);
double hgetascender();
double hgetdecender();
void hgetcharsize(int c, double* width, double* height);
int hnumchars();
