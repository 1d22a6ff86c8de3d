// User types: object types that native code registers with a size and a
// method table, their pages and objects, and the dispatch of each method.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lang/core/cells.h"
#include "runtime/kw.h"

using namespace il;

namespace {

TypeRecord* user_record(ilValue obj) {
  if (!ilIsUserObject(obj)) return nullptr;
  int id = reinterpret_cast<UserCell*>(obj)->id;
  if (id < kFirstUserType || id > kLastUserType || id >= heap.next_user_id) return nullptr;
  return &heap.users[id];
}

ilMethod method(ilValue obj, int slot) {
  TypeRecord* r = user_record(obj);
  return r && r->methods ? r->methods->slot[slot] : nullptr;
}

}  // namespace

ilMethodTable* ilMakeMethodTable(int n) {
  if (n < 0 || n > 100) {
    ilWarn("ilMakeMethodTable", "illegal number of private functions, will use 0");
    n = 0;
  }
  size_t bytes = sizeof(ilMethodTable) + sizeof(ilMethod) * size_t(n);
  auto* t = static_cast<ilMethodTable*>(std::calloc(1, bytes));
  t->private_count = n;
  return t;
}

int ilRegisterType(const char* name, int size, ilMethodTable* methods, void*) {
  // Ids run from 20 to 100, the range every lookup treats as user types.
  if (heap.next_user_id > kLastUserType) {
    kwWarn("ilRegisterType: too many user types, registering %s failed\n", name);
    kwFlushWarning();
    return 0;
  }
  // The smallest cell carries a free link in its second word.
  size = size < 16 ? 16 : (size + 7) & ~7;
  if (size > kCellSpace)
    ilErrorWithValue("ilRegisterType", "given UT size is greater than Drevo page size",
                     ilMakeString(name));
  if (std::strlen(name) > 19)
    ilErrorWithValue("ilRegisterType", "user type name is longer than 19 characters",
                     ilMakeString(name));
  for (int id = kFirstUserType; id < heap.next_user_id; ++id) {
    if (std::strcmp(heap.users[id].name, name) == 0) {
      kwWarn("ilRegisterType: given UT is already registered - %s\n", name);
      kwFlushWarning();
      return 0;
    }
  }
  int id = heap.next_user_id++;
  TypeRecord& r = heap.users[id];
  r = TypeRecord();
  r.type = id;
  r.cell_size = size;
  r.growth_pages = r.base_growth_pages = 8;
  r.min_free = r.base_min_free = kCellSpace / size;
  r.preemptive = r.min_free / 10;
  r.methods = methods;
  std::strncpy(r.name, name, sizeof r.name - 1);
  // The object system makes a class of the type when it exists.
  return id;
}

int ilRegisterTypeWithLetter(const char* name, int size, char letter, ilMethodTable* methods) {
  int id = ilRegisterType(name, size, methods);
  if (id) iliRegisterTypeLetter(letter, id);
  return id;
}

int ilUserTypeId(const char* name) {
  if (!name) return 0;
  for (int id = heap.next_user_id - 1; id >= kFirstUserType; --id)
    if (std::strcmp(heap.users[id].name, name) == 0) return id;
  return kFirstUserType - 1;
}

ilValue ilMakeUserObject(int id, const char* name) {
  if (id == 0) {
    if (!name) return 0;
    id = ilUserTypeId(name);
  }
  if (id < kFirstUserType || id >= heap.next_user_id)
    ilErrorWithValue("ilMakeUserObject", "unknown user type", ilMakeInt(id));
  auto* c = static_cast<UserCell*>(get_free_cell(id));
  c->type = IL_OTHER;
  c->id = uint8_t(id);
  ilValue obj = reinterpret_cast<ilValue>(c);
  if (ilMethod init = heap.users[id].methods ? heap.users[id].methods->slot[IL_M_INIT] : nullptr)
    reinterpret_cast<ilObjFn>(init)(obj);
  return obj;
}

bool ilSameUserType(ilValue a, ilValue b) {
  return ilIsUserObject(a) && ilIsUserObject(b) &&
         reinterpret_cast<UserCell*>(a)->id == reinterpret_cast<UserCell*>(b)->id;
}

int ilUserObjectId(ilValue v) { return ilIsUserObject(v) ? reinterpret_cast<UserCell*>(v)->id : 0; }
void* ilUserObjectData(ilValue v) { return reinterpret_cast<char*>(v) + 8; }
int ilUserTypeSize(int id) { return id >= kFirstUserType && id < heap.next_user_id ? heap.users[id].cell_size : 0; }
const char* ilUserTypeName(int id) {
  return id >= kFirstUserType && id < heap.next_user_id ? heap.users[id].name : nullptr;
}

void ilSetUserTypeMinFree(int id, int cells, bool keep_threshold) {
  if (id < kFirstUserType || id >= heap.next_user_id) return;
  TypeRecord& r = heap.users[id];
  long n = cells;
  if (n * r.cell_size / 4096 > 500) n = 2048000 / r.cell_size;
  r.min_free = r.base_min_free = n;
  if (!keep_threshold) r.preemptive = n / 10;
}

ilValue iliUserTypeSymbol(ilValue obj) {
  if (ilMethod m = method(obj, IL_M_TYPENAME)) return reinterpret_cast<ilObjValFn>(m)(obj);
  return sym.other;
}

bool iliUserEqual(ilValue a, ilValue b) {
  if (ilMethod m = method(a, IL_M_EQUAL)) return reinterpret_cast<ilObjEqualFn>(m)(a, b);
  return false;
}

const char* iliUserPrintName(ilValue obj) {
  if (ilMethod m = method(obj, IL_M_PRINTNAME)) return reinterpret_cast<ilObjNameFn>(m)(obj);
  return "";
}

long iliUserHash(ilValue obj) {
  if (ilMethod m = method(obj, IL_M_HASH)) return reinterpret_cast<ilObjHashFn>(m)(obj);
  return -1;
}

ilValue iliUserEval(ilValue obj) {
  if (ilMethod m = method(obj, IL_M_EVAL)) return reinterpret_cast<ilObjValFn>(m)(obj);
  return obj;
}

bool iliUserHas(ilValue obj, int slot) { return method(obj, slot) != nullptr; }

ilValue iliUserGetDispatch(ilValue obj, ilValue key) {
  if (ilMethod get = method(obj, IL_M_GET)) {
    auto fn = reinterpret_cast<ilObjKeyFn>(get);
    if (key == ilNil) return fn(obj, key);
    if ((is_symbol(key) || is_string(key)) && ilGetString(key)[0] == '?') return fn(obj, key);
    ilValue v = fn(obj, key);
    return ilList2(key, v);
  }
  if (ilMethod pl = method(obj, IL_M_PLIST)) return reinterpret_cast<ilObjKeyFn>(pl)(obj, key);
  return ilNil;
}

void ilReportBadMethod(int id, const char* method_name) {
  const char* name = ilUserTypeName(id);
  std::printf("User Type (%s) has a bad pointer for %s method \n", name ? name : "?", method_name);
  std::fprintf(stderr, "User Type (%s) has a bad pointer for %s method \n", name ? name : "?", method_name);
  ilFatal("User Types", "User Type (%s) has a bad pointer for %s method \n", name ? name : "?", method_name);
}
