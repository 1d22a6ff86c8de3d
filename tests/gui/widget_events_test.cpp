// The callbacks of a widget: the function the binding record holds at the
// time of the event is called with a copy of the value text; a missing or
// cleared function answers 0; one callback decides the result, two or more
// all run and answer 1; a widget's destruction frees every handler list and
// handler once.
#include "gui/toolkit/widget_events.h"

#include "gui/toolkit/managers.h"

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

struct text_widget : ZORWFormLeaf {
  text_widget() : ZORWFormLeaf("text", nullptr) {}
  const char* value = nullptr;
  std::string getValue() const override { return value ? value : ""; }
};

int live_handlers = 0;
int fired = 0;
// Answers 0, so that only the rule for several callbacks can make the
// result 1.
struct counted_handler : ZORWEventHandler {
  explicit counted_handler(int32_t kind) : ZORWEventHandler(kind, nullptr) { ++live_handlers; }
  ~counted_handler() override { --live_handlers; }
  int fire(ZORWEventMapHolder*) override {
    ++fired;
    return 0;
  }
};

TEST(WidgetEvents, CallbacksOfTheDescriptionAreCalledWithTheValueText) {
  calls.clear();
  ZORWDescription d;
  d.activateCallback = note_activate;
  text_widget w;
  w.value = "12.5";
  w.setCallbacks(&d);
  struct fire_case {
    int kind;
    int answered;
    const char* call;  // none: no call
  };
  const fire_case cases[] = {{3, 1, "activate:12.5"}, {2, 0, nullptr}, {0, 0, nullptr}};
  for (const fire_case& c : cases) {
    const size_t before = calls.size();
    EXPECT_EQ(w.runCallbacks(c.kind), c.answered) << c.kind;
    if (c.call) {
      ASSERT_EQ(calls.size(), before + 1);
      EXPECT_EQ(calls.back(), c.call);
    } else {
      EXPECT_EQ(calls.size(), before) << c.kind;
    }
  }
  EXPECT_STREQ(w.value, "12.5");
  // Cleared after the handler was made: the record decides and nothing is
  // called.  A function set later has no handler until the record is bound
  // again.
  d.changeCallback = note_change;
  d.activateCallback = nullptr;
  w.value = nullptr;
  const size_t before = calls.size();
  EXPECT_EQ(w.runCallbacks(3), 0);
  EXPECT_EQ(w.runCallbacks(2), 0);
  EXPECT_EQ(calls.size(), before);
  text_widget bound_again;
  bound_again.setCallbacks(&d);
  EXPECT_EQ(bound_again.runCallbacks(2), 1);
  EXPECT_EQ(calls.back(), "change:");
}

TEST(WidgetEvents, DestroyingAWidgetFreesEveryHandlerOnce) {
  live_handlers = 0;
  {
    text_widget w;
    for (int kind : {0, 2, 3, 3}) w.addHandler(new counted_handler(kind));
    EXPECT_EQ(live_handlers, 4);
    ASSERT_NE(w.map, nullptr);
    EXPECT_EQ(w.map->size(), 3u);
    // Two callbacks of one kind both run and the answer is 1 whatever they
    // say; one alone gives its own answer.
    fired = 0;
    EXPECT_EQ(w.runCallbacks(3), 1);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(w.runCallbacks(2), 0);
    EXPECT_EQ(fired, 3);
  }
  // The destroyed callback ran before the handlers went.
  EXPECT_EQ(fired, 4);
  EXPECT_EQ(live_handlers, 0);
}

}  // namespace
