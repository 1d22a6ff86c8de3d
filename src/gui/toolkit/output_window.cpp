#include "gui/toolkit/output_window.h"

#include "gui/toolkit/main_frame.h"
#include "gui/toolkit/toolkit_start.h"

ZORWTextWindow* create_output_window() {
  ZORWMainFrame* frame = get_main_frame();
  return frame ? frame->createOutputWindow() : nullptr;
}

bool output_window_exists() {
  const ZORWMainFrame* frame = get_main_frame();
  return frame && frame->outputText();
}

void output_window_append(const char* text) {
  if (ZORWMainFrame* frame = get_main_frame()) frame->appendOutput(text);
}
