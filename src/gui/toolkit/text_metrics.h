// The sizes the toolkit measures with: text extents in a widget's font, the
// 3-D edge of a control, a slider's parts, scroll bars and the screen.  The window system's layer gives
// the real ones; until it does, fixed figures stand in, the same on every
// machine, so that layouts come out alike everywhere.
#pragma once

class ZORTextMetrics {
 public:
  virtual ~ZORTextMetrics() = default;
  // Extent of the text in the widget font; a text of n lines is n lines high.
  virtual int textWidth(const char* text) const = 0;
  virtual int textHeight(const char* text) const = 0;
  // Height of one line of text.
  virtual int lineHeight() const = 0;
  // The 3-D edge of a control, in pixels.
  virtual int edge() const = 0;
  // A slider's channel thickness and its thumb across and along the
  // channel.
  virtual int sliderChannel() const = 0;
  virtual int sliderThumbAcross() const = 0;
  virtual int sliderThumbLength() const = 0;
  // The scroll bars and the sunken edge of a scrolled window.
  virtual int scrollBarWidth() const = 0;
  virtual int scrollBarHeight() const = 0;
  virtual int windowEdge() const = 0;
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
};

// The metrics in force: the fixed ones until others are installed.
const ZORTextMetrics& toolkit_metrics();
// Installs metrics (none: back to the fixed ones); the caller keeps them.
void set_toolkit_metrics(const ZORTextMetrics* metrics);
