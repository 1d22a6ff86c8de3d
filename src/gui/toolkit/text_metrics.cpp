#include "gui/toolkit/text_metrics.h"

#include <algorithm>
#include <cstring>

namespace {

// Stand-in until the platform layer measures text in its fonts and its
// controls: every character is 8 pixels wide and every line 16 high, the
// edge 2, a slider's channel 4 thick with a thumb 20 across and 10 along
// it, scroll bars 16 thick with a window edge of 2, and the screen
// 1024 x 768.
class fixed_metrics : public ZORTextMetrics {
 public:
  int textWidth(const char* text) const override {
    int widest = 0, run = 0;
    for (const char* p = text ? text : ""; *p; ++p) {
      if (*p == '\n') {
        run = 0;
        continue;
      }
      widest = std::max(widest, ++run);
    }
    return widest * 8;
  }
  int textHeight(const char* text) const override {
    if (!text || !*text) return 0;
    int lines = 1;
    for (const char* p = text; *p; ++p) lines += *p == '\n' && p[1];
    return lines * lineHeight();
  }
  int lineHeight() const override { return 16; }
  int edge() const override { return 2; }
  int sliderChannel() const override { return 4; }
  int sliderThumbAcross() const override { return 20; }
  int sliderThumbLength() const override { return 10; }
  int scrollBarWidth() const override { return 16; }
  int scrollBarHeight() const override { return 16; }
  int windowEdge() const override { return 2; }
  int screenWidth() const override { return 1024; }
  int screenHeight() const override { return 768; }
};

const fixed_metrics fixed;
const ZORTextMetrics* installed = nullptr;

}  // namespace

const ZORTextMetrics& toolkit_metrics() { return installed ? *installed : fixed; }
void set_toolkit_metrics(const ZORTextMetrics* metrics) { installed = metrics; }
