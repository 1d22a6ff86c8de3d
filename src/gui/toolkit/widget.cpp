/*
 * Keeps a tree of widgets in step with their native windows and runs the callbacks bound to them.
 * A size change climbs through geometryRequest to the root or to the first parent that keeps its
 * size, and layout comes back down through setSize and applyGeometry to moveWindow, which passes
 * on only real changes. A manager with an open batch collects the resulting moves and shows until
 * endDeferral replays them. User actions enter through dispatchCommand or runCallbacks, and a
 * pending context help request, one flag shared by the whole program, takes the next of them.
 */
#include "gui/toolkit/widget.h"

#include <cstdio>
#include <cstring>

#include "gui/shell/online_help.h"

namespace {
bool context_help = false;

// The kinds a user's click or choice runs.
bool is_user_action(int32_t kind) {
  // Destruction, help and key kinds are left out, so a widget destroyed while context help is
  // pending does not use the request up.
  return kind == ZORW_ACTIVATED || kind == ZORW_ACTION_PRESSED || kind == ZORW_VALUE_CHANGED ||
         kind == ZORW_SELECTION_CHANGED || kind == ZORW_EXTENDED_SELECTION_CHANGED;
}
}  // namespace

void zorw_enter_context_help() { context_help = true; }
bool zorw_context_help_pending() { return context_help; }

bool zorw_take_context_help(ZORWidgetObject* widget) {
  if (!context_help) return false;
  // The click asked for help: the widget's topic, nothing else.
  context_help = false;
  // The flag is already down here, so whatever the help display sets off finds no request pending.
  // A widget with no topic around it still ends the mode and asks for help with an empty topic.
  const std::string* tag = widget->contextHelpTag();
  gui_show_help(tag ? tag->c_str() : "");
  return true;
}

// Climbs from the widget through its parents and stops at the first tag. An object whose asWidget
// is null ends the climb, since it has no parent to ask. The result points into the widget that
// holds the tag, so it lasts only as long as that tag does.
const std::string* ZORWidgetObject::contextHelpTag() {
  for (ZORWidgetObject* w = this; w;) {
    if (w->helpTag) return &*w->helpTag;
    ZORWFormObject* f = w->asWidget();
    w = f ? static_cast<ZORWidgetObject*>(f->getParent()) : nullptr;
  }
  return nullptr;
}

// The handler map is still there at this point, because the base class that deletes it is
// destroyed afterwards. Virtual calls made by the callbacks reach ZORWidgetObject's versions, as
// the derived parts are already gone.
ZORWidgetObject::~ZORWidgetObject() { runCallbacks(ZORW_DESTROYED); }

int ZORWidgetObject::manage(int) {
  managed = 1;
  return 1;
}

int ZORWidgetObject::unmanage(int) {
  managed = 0;
  return 0;
}

// Only slots filled at this moment get a handler; a function put into an empty slot later is not
// called. Each call adds handlers and removes none. With a null record, handlers from an earlier
// binding stay but answer 0, because they look the binding up when they fire.
void ZORWidgetObject::setCallbacks(ZORWDescription* record) {
  binding_ = record;
  if (!record) return;
  if (record->activateCallback) addHandler(new ZORWActivateCallbackHandler(*record));
  if (record->changeCallback) addHandler(new ZORWChangeCallbackHandler(*record));
}

int ZORWidgetObject::runCallbacks(int32_t kind) {
  // The help check comes before the map lookup, so a widget without handlers can also answer a
  // help click.
  if (is_user_action(kind) && zorw_take_context_help(this)) return 1;
  if (!map) return 0;
  auto it = map->find(kind);
  if (it == map->end()) return 0;
  // Copied: a callback may add to the list it is run from.
  const std::list<ZORWEventHandler*> handlers = it->second->handlers;
  // A single handler's own result is handed back, so a caller can tell whether it acted.
  if (handlers.size() < 2) {
    for (ZORWEventHandler* h : handlers)
      if (int r = h->fire(this)) return r;
    return 0;
  }
  for (ZORWEventHandler* h : handlers) h->fire(this);
  return 1;
}

// Compares the exact class name, not the ancestry: a ZORWManager asked for "ZORWFormObject"
// answers false. A null widget is of no kind.
bool zorw_is_kind_of(const ZORWidgetObject* widget, const char* class_name) {
  return widget && std::strcmp(widget->className(), class_name) == 0;
}

ZORWFormObject::ZORWFormObject(const char* name, ZORWManager* parent) : ZORWidgetObject(name), parent_(parent) {
  // addChild gets the widget while only its ZORWFormObject part is built, so it may keep the
  // pointer but must not rely on anything a derived class overrides.
  if (parent_) parent_->addChild(this);
}

int ZORWFormObject::manage(int notify) {
  if (managed) return 1;
  // Set before the request below, which recomputes the preferred size of managed widgets only.
  managed = 1;
  if (notify) geometryRequest(0);
  if (mapped && getWindow()) getWindow()->show(true);
  return 1;
}

int ZORWFormObject::unmanage(int notify) {
  if (!managed) return 0;
  // With the flag already cleared, geometryRequest leaves the preferred size alone, and a widget
  // with a parent makes that parent lay itself out again at its present size.
  managed = 0;
  if (notify) geometryRequest(0);
  if (mapped && getWindow()) getWindow()->show(false);
  return 0;
}

// A window is visible only while its widget is both mapped and managed. For an unmanaged widget
// the flag is just recorded, and manage reads it later.
void ZORWFormObject::setMapped(int flag) {
  if (flag == mapped) return;
  mapped = flag;
  ZORWindow* window = getWindow();
  if (!window || !managed) return;
  if (parent_ && parent_->deferralOpen()) parent_->deferShow(window, flag != 0);
  else window->show(flag != 0);
}

// Adds the margins back to the window's rectangle, the reverse of applyGeometry. A window from 12
// to 50 with margins 2 and 3 reports position 10 and width 43. Without a window or a rectangle the
// outputs stay untouched, so callers should preset them.
void ZORWFormObject::getGeometry(int* ox, int* oy, int* ow, int* oh) const {
  ZORWindow* window = getWindow();
  if (!window) return;
  int l = 0, t = 0, r = 0, b = 0;
  if (!window->rectInParent(&l, &t, &r, &b)) return;
  if (ox) *ox = l - leftMargin;
  if (oy) *oy = t - topMargin;
  if (ow) *ow = r - l + leftMargin + rightMargin;
  if (oh) *oh = b - t + topMargin + bottomMargin;
}

// Changes the native window only; setSensitiveFlag also records the state that isSensitive
// reports.
void ZORWFormObject::setSensitive(int flag) {
  if (ZORWindow* window = getWindow()) window->enable(flag != 0);
}

void ZORWFormObject::setSensitiveFlag(int flag) {
  sensitive = flag;
  setSensitive(flag);
}

void ZORWFormObject::relayout(int recompute) {
  if (recompute) computePreferredSize(1);
  setSize(preferredWidth, preferredHeight, 0);
}

void ZORWFormObject::resizeTo(int w, int h) {
  // The recursive pass refreshes the children's preferred sizes before the given size is shared
  // out, even though this widget's own preferred size is not used.
  computePreferredSize(1);
  setSize(w, h, 0);
}

// The old size is kept to see whether the change matters further up. An unchanged widget, or one
// with a portion, only has its parent lay out again within its current size; otherwise the parent
// repeats the step. The root ends the climb by taking the preferred size just computed.
void ZORWFormObject::geometryRequest(int force) {
  const int old_w = preferredWidth, old_h = preferredHeight;
  if (managed) computePreferredSize(0);
  if (!parent_) {
    relayout(0);
    return;
  }
  // A child with a portion never enlarges its parent.
  if (portion == 0 && (force || preferredWidth != old_w || preferredHeight != old_h))
    parent_->geometryRequest(force);
  else
    parent_->setSize(parent_->width, parent_->height, 0);
}

void ZORWFormObject::setSize(int w, int h, int no_apply) {
  width = w;
  height = h;
  if (!no_apply) applyGeometry();
}

void ZORWFormObject::setPosition(int nx, int ny, int no_apply) {
  x = nx;
  y = ny;
  if (!no_apply) applyGeometry();
}

// Position and size include the margins, the window does not: x 10 and width 43 with margins 2 and
// 3 place the window at 12 with width 38.
void ZORWFormObject::applyGeometry() {
  moveWindow(x + leftMargin, y + topMargin, width - rightMargin - leftMargin, height - bottomMargin - topMargin);
}

void ZORWFormObject::moveWindow(int mx, int my, int cx, int cy) {
  ZORWindow* window = getWindow();
  if (!window || !window->alive()) return;
  unsigned flags = 0;
  if (mx == lastX && my == lastY) {
    // Until the first placement the remembered values are only initial zeros, so a window going to
    // 0, 0 must still be moved once.
    if (placed) flags |= ZORW_NOMOVE;
  } else {
    lastX = mx;
    lastY = my;
  }
  if (cx == lastWidth && cy == lastHeight) {
    if (placed) flags |= ZORW_NOSIZE;
  } else {
    lastWidth = cx;
    lastHeight = cy;
  }
  // Nothing changed, so the native call is spared; a repeated layout costs no window traffic.
  if ((flags & ZORW_NOMOVE) && (flags & ZORW_NOSIZE)) return;
  placed = 1;
  flags |= ZORW_NOZORDER | ZORW_NOACTIVATE;
  if (parent_ && parent_->deferralOpen()) parent_->deferMove(window, mx, my, cx, cy, flags);
  else window->move(mx, my, cx, cy, flags);
}

void ZORWFormObject::adopt(ZORWManager* manager) {
  if (parent_ || !manager) return;
  // Set before addChild, so the manager sees a child that already names it as parent.
  parent_ = manager;
  manager->addChild(this);
  if (ZORWindow* window = getWindow()) window->show(true);
}

// Pending moves are carried out, not dropped, so the windows in an open batch must outlive the
// manager.
ZORWManager::~ZORWManager() { endDeferral(); }

// Batches do not nest: a second begin reports the error, carries out the open batch and starts a
// new one. The hint only reserves room, and a negative one counts as zero.
bool ZORWManager::beginDeferral(int count_hint) {
  if (batch_) {
    std::fputs("## Internal error: Deferment already begun?\n", stderr);
    endDeferral();
  }
  batch_ = new std::vector<pending_move>;
  batch_->reserve(count_hint > 0 ? count_hint : 0);
  return true;
}

void ZORWManager::endDeferral() {
  if (!batch_) return;
  std::vector<pending_move>* batch = batch_;
  // Cleared before the replay, so a move or show triggered by it goes straight to its window and
  // does not grow the vector being walked.
  batch_ = nullptr;
  for (const pending_move& m : *batch) {
    // Show and hide entries carry zeros for the rectangle, so they must be told apart before the
    // move branch.
    if (m.flags & ZORW_SHOWWINDOW) m.window->show(true);
    else if (m.flags & ZORW_HIDEWINDOW) m.window->show(false);
    else m.window->move(m.x, m.y, m.cx, m.cy, m.flags);
  }
  delete batch;
}

bool ZORWManager::deferShow(ZORWindow* window, bool show) {
  if (!window) return false;
  if (!batch_) {
    window->show(show);
    return true;
  }
  batch_->push_back({window, 0, 0, 0, 0,
                     (show ? ZORW_SHOWWINDOW : ZORW_HIDEWINDOW) | ZORW_NOMOVE | ZORW_NOSIZE | ZORW_NOZORDER |
                         ZORW_NOACTIVATE});
  return true;
}

bool ZORWManager::deferMove(ZORWindow* window, int mx, int my, int cx, int cy, unsigned flags) {
  if (!window) return false;
  if (!batch_) {
    window->move(mx, my, cx, cy, flags);
    return true;
  }
  batch_->push_back({window, mx, my, cx, cy, flags});
  return true;
}

// The widget is not owned. When an id is bound twice, the earlier binding gets the commands.
void ZORWManager::bindCommand(int id, ZORWidgetObject* widget) {
  if (widget) bindings_.emplace_back(id, widget);
}

int ZORWManager::dispatchCommand(uint32_t command, void* argument) {
  // The low 16 bits select the widget: 0x0001005A goes to id 90. The widget still gets the full
  // command, with the notification code 1 in its high half.
  const int id = static_cast<int>(command & 0xffff);
  for (const auto& b : bindings_)
    if (b.first == id) return b.second->handleCommand(command, argument);
  return 0;
}
