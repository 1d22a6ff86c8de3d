#include "gui/toolkit/widget_events.h"

#include "runtime/strings.h"

namespace {

// The callback of the slot as the description holds it now: one set or
// cleared after the handler was made is the one that counts.
int call_with_value_text(ZORWEventMapHolder* holder, ZORWCallback ZORWDescription::*slot) {
  auto* widget = dynamic_cast<ZORWidgetObject*>(holder);
  ZORWDescription* description = widget ? widget->description() : nullptr;
  if (!description || !(description->*slot)) return 0;
  char* copy = dup_string(widget->getValueText());
  (description->*slot)(copy, description);
  free_string(copy);
  return 1;
}

}  // namespace

int ZORWActivateCallbackHandler::fire(ZORWEventMapHolder* widget) {
  return call_with_value_text(widget, &ZORWDescription::activateCallback);
}

int ZORWChangeCallbackHandler::fire(ZORWEventMapHolder* widget) {
  return call_with_value_text(widget, &ZORWDescription::changeCallback);
}

ZORWHandlerList::~ZORWHandlerList() {
  for (ZORWEventHandler* h : handlers) delete h;
  handlers.clear();
}

ZORWEventMapHolder::~ZORWEventMapHolder() {
  if (!map) return;
  for (auto& entry : *map) delete entry.second;
  delete map;
  map = nullptr;
}

void ZORWEventMapHolder::addHandler(ZORWEventHandler* handler) {
  if (!handler) return;
  if (!map) map = new ZORWEventMap;
  ZORWHandlerList*& list = (*map)[handler->kind];
  if (!list) list = new ZORWHandlerList;
  list->handlers.push_back(handler);
}

int ZORWEventMapHolder::fireEvent(int32_t kind) {
  if (!map) return 0;
  auto it = map->find(kind);
  if (it == map->end()) return 0;
  int answered = 0;
  for (ZORWEventHandler* h : it->second->handlers) answered += h->fire(this) == 1;
  return answered;
}

void ZORWidgetObject::attachDescription(ZORWDescription* description) {
  description_ = description;
  if (!description) return;
  addHandler(new ZORWActivateCallbackHandler(*description));
  addHandler(new ZORWChangeCallbackHandler(*description));
}
