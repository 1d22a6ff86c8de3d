// The callback table of a widget: an event map from callback kind to an
// ordered list of handlers; and the two handlers that turn the activate
// (kind 3) and change (kind 2) callbacks into calls of the functions of the
// value field the widget is bound to.
#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>

struct ZORWDescription;

// A callback of a form description: (the widget's value text or null, the
// description); its result is not used.
using ZORWCallback = int (*)(char* value_text, ZORWDescription* description);

// The callbacks a form description carries.
struct ZORWDescription {
  ZORWCallback activateCallback = nullptr;
  ZORWCallback changeCallback = nullptr;
};

class ZORWEventHandler {
 public:
  ZORWEventHandler(int32_t kind, ZORWCallback callback) : kind(kind), callback(callback) {}
  virtual ~ZORWEventHandler() = default;
  virtual void* clientData() const { return nullptr; }
  virtual int fire(class ZORWEventMapHolder* widget) = 0;
  virtual int query(ZORWEventMapHolder*, void**, int) { return 0; }

  const int32_t kind;
  const ZORWCallback callback;
};

// Calls the description's activate callback with a copy of the value text.
class ZORWActivateCallbackHandler : public ZORWEventHandler {
 public:
  explicit ZORWActivateCallbackHandler(const ZORWDescription& d) : ZORWEventHandler(3, d.activateCallback) {}
  int fire(ZORWEventMapHolder* widget) override;
};

// The same for the change callback.
class ZORWChangeCallbackHandler : public ZORWEventHandler {
 public:
  explicit ZORWChangeCallbackHandler(const ZORWDescription& d) : ZORWEventHandler(2, d.changeCallback) {}
  int fire(ZORWEventMapHolder* widget) override;
};

// An ordered list of handlers that owns them.
class ZORWHandlerList {
 public:
  ZORWHandlerList() = default;
  ZORWHandlerList(const ZORWHandlerList&) = delete;
  ZORWHandlerList& operator=(const ZORWHandlerList&) = delete;
  virtual ~ZORWHandlerList();
  std::list<ZORWEventHandler*> handlers;
  int32_t field = 0;
};

// Event kind to its handler list; owns the lists through its holder.
using ZORWEventMap = std::unordered_map<int32_t, ZORWHandlerList*>;

// The event interface every widget carries: its map, made with the first
// handler.
class ZORWEventMapHolder {
 public:
  ZORWEventMapHolder() = default;
  ZORWEventMapHolder(const ZORWEventMapHolder&) = delete;
  ZORWEventMapHolder& operator=(const ZORWEventMapHolder&) = delete;
  virtual ~ZORWEventMapHolder();
  // Adds the handler under its kind; the map owns it from now on.
  void addHandler(ZORWEventHandler* handler);
  ZORWEventMap* map = nullptr;
};
