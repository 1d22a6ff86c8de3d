/*
 * Fires a widget's activate and change callbacks with a temporary copy of its value text, and
 * manages the ownership chain from holder to map, lists and handlers.
 */
#include "gui/toolkit/widget_events.h"

#include "gui/toolkit/widget.h"

#include "runtime/strings.h"

namespace {

// The function of the slot as the record holds it now: one cleared after
// the handler was made answers 0.
int call_with_value_text(ZORWEventMapHolder* holder, ZORWCallback ZORWDescription::*slot) {
  auto* widget = dynamic_cast<ZORWidgetObject*>(holder);
  ZORWDescription* description = widget ? widget->bindingRecord() : nullptr;
  if (!description || !(description->*slot)) return 0;
  // The copy is freed right after the call, so the callback may change it but must not keep or
  // free it. The callback's own result is dropped.
  char* copy = dup_string(widget->getValue().c_str());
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

// Deleting a list also deletes its handlers, so nothing else may delete a handler once it was
// added.
ZORWEventMapHolder::~ZORWEventMapHolder() {
  if (!map) return;
  for (auto& entry : *map) delete entry.second;
  delete map;
  map = nullptr;
}

void ZORWEventMapHolder::addHandler(ZORWEventHandler* handler) {
  if (!handler) return;
  if (!map) map = new ZORWEventMap;
  // A reference to the map's own slot: a new kind starts as null and the list made below is stored
  // in place.
  ZORWHandlerList*& list = (*map)[handler->kind];
  if (!list) list = new ZORWHandlerList;
  list->handlers.push_back(handler);
}
