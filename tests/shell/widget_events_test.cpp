// The callback handlers of a widget's events: the callback the description
// holds at the time of the event is called with a copy of the value text;
// a missing callback answers 0; a widget's destruction frees every handler
// list and handler once.
#include "gui/toolkit/widget_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;

int note_activate(char* text, ZORWDescription*) {
  calls.push_back(std::string("activate:") + (text ? text : "(null)"));
  // The copy is the callback's to read, not to keep: scribbling on it must
  // not reach the widget.
  if (text && *text) text[0] = '#';
  return 0;
}
int note_change(char* text, ZORWDescription*) {
  calls.push_back(std::string("change:") + (text ? text : "(null)"));
  return 0;
}

struct text_widget : ZORWidgetObject {
  const char* value = nullptr;
  const char* getValueText() const override { return value; }
};

int live_handlers = 0;
struct counted_handler : ZORWEventHandler {
  explicit counted_handler(int32_t kind) : ZORWEventHandler(kind, nullptr) { ++live_handlers; }
  ~counted_handler() override { --live_handlers; }
  int fire(ZORWEventMapHolder*) override { return 1; }
};

TEST(WidgetEvents, CallbacksOfTheDescriptionAreCalledWithTheValueText) {
  calls.clear();
  ZORWDescription d;
  d.activateCallback = note_activate;
  text_widget w;
  w.value = "12.5";
  w.attachDescription(&d);
  struct fire_case {
    int kind;
    int answered;
    const char* call;  // none: no call
  };
  const fire_case cases[] = {{3, 1, "activate:12.5"}, {2, 0, nullptr}, {0, 0, nullptr}};
  for (const fire_case& c : cases) {
    const size_t before = calls.size();
    EXPECT_EQ(w.fireEvent(c.kind), c.answered) << c.kind;
    if (c.call) {
      ASSERT_EQ(calls.size(), before + 1);
      EXPECT_EQ(calls.back(), c.call);
    } else {
      EXPECT_EQ(calls.size(), before) << c.kind;
    }
  }
  EXPECT_STREQ(w.value, "12.5");
  // Set and cleared after the handlers were made: the description decides.
  d.changeCallback = note_change;
  d.activateCallback = nullptr;
  w.value = nullptr;
  EXPECT_EQ(w.fireEvent(2), 1);
  EXPECT_EQ(calls.back(), "change:(null)");
  EXPECT_EQ(w.fireEvent(3), 0);
}

TEST(WidgetEvents, DestroyingAWidgetFreesEveryHandlerOnce) {
  live_handlers = 0;
  {
    text_widget w;
    for (int kind : {0, 2, 3, 3}) w.addHandler(new counted_handler(kind));
    EXPECT_EQ(live_handlers, 4);
    ASSERT_NE(w.map, nullptr);
    EXPECT_EQ(w.map->size(), 3u);
    EXPECT_EQ(w.fireEvent(3), 2);
  }
  EXPECT_EQ(live_handlers, 0);
}

}  // namespace
