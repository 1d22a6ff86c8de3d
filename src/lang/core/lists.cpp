// The list library: accessors, constructors, copying and destructive
// operations, membership and association, sorting, vectors and structural
// equality.
#include <cstdio>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "runtime/kw.h"

using namespace il;

namespace {

[[noreturn]] void arg_error(const char* fname, const char* msg, ilValue v) {
  ilErrorWithValue(fname, msg, v);
}

inline ilValue next_tail(ilValue l) { return ilIsListWord(l) ? cdr_of(l) : ilNil; }

bool in_static_space(ilValue cons) { return on_static_page(cons - 2); }
bool on_dynamic_cell(ilValue v) {
  return v && !ilIsImmediate(v) && on_dynamic_page(v & ~uintptr_t(3));
}

}  // namespace

bool ilEqual(ilValue a, ilValue b) {
  for (;;) {
    if (a == b) return true;
    if (a == 0 || b == 0) return false;  // the operator table may claim such pairs
    int ta = ilTypeOf(a), tb = ilTypeOf(b);
    if (ta == tb) {
      switch (ta) {
        case IL_LIST:
          if (!ilEqual(car_of(a), car_of(b))) return false;
          a = cdr_of(a);
          b = cdr_of(b);
          continue;
        case IL_FIXNUM: return ilGetInt(a) == ilGetInt(b);
        case IL_FLONUM: return ilGetDouble(a) == ilGetDouble(b);
        case IL_STRING: {
          StringCell *x = string_cell(a), *y = string_cell(b);
          return string_length(x) == string_length(y) &&
                 std::memcmp(x->chars, y->chars, string_length(x)) == 0;
        }
        case IL_PORT:
          return reinterpret_cast<PortCell*>(a)->stream == reinterpret_cast<PortCell*>(b)->stream;
        case IL_PTRNUM: {
          auto *x = reinterpret_cast<PtrCell*>(a), *y = reinterpret_cast<PtrCell*>(b);
          if (x->kind != y->kind) return false;
          if (x->kind == 2) return std::strcmp(static_cast<char*>(x->ptr), static_cast<char*>(y->ptr)) == 0;
          return x->ptr == y->ptr;
        }
        case IL_OTHER: return iliUserEqual(a, b);
        default: return false;
      }
    }
    if ((ta == IL_FIXNUM && tb == IL_FLONUM) || (ta == IL_FLONUM && tb == IL_FIXNUM))
      return ilGetNumber(a) == ilGetNumber(b);
    // Stand-in until the arithmetic's operator table answers mixed pairs.
    return false;
  }
}

ilValue ilMemq(ilValue v, ilValue list) {
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(l))
    if (car_of(l) == v) return l;
  return ilNil;
}

ilValue ilAssq(ilValue key, ilValue alist) {
  for (ilValue l = alist; ilIsListWord(l); l = cdr_of(l)) {
    ilValue e = car_of(l);
    if (!ilIsListWord(e)) ilErrorWithValue("assq", "illegal assoc list element", e);
    if (car_of(e) == key) return e;
  }
  return ilNil;
}

ilValue ilMember(ilValue v, ilValue list) {
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(l))
    if (ilEqual(car_of(l), v)) return l;
  return ilNil;
}

long ilLength(ilValue v) {
  if (ilIsList(v)) {
    long n = 0;
    for (; ilIsListWord(v); v = cdr_of(v)) ++n;
    return n;
  }
  if (ilIsArray(v)) return long(ilArraySize(v));
  // Stand-in until association tables answer the generic length.
  ilErrorWithValue("length", "argument must be a list or an array", v);
}

ilValue ilReverse(ilValue list) {
  if (!ilIsList(list)) arg_error("reverse", "arg must be list", list);
  ilValue out = ilNil;
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(l)) out = ilCons(car_of(l), out);
  return out;
}

namespace {
// A fresh copy of the list's top level; *last receives its last cons.
ilValue copy_top(ilValue list, ilValue* last) {
  ilValue head = ilNil, tail = ilNil;
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(l)) {
    ilValue cell = ilCons(car_of(l), ilNil);
    if (tail)
      cons_cell(tail)->cdr = cell;
    else
      head = cell;
    tail = cell;
  }
  if (last) *last = tail;
  return head;
}
}  // namespace

ilValue ilCopy(ilValue v) {
  if (ilIsListWord(v)) return copy_top(v, nullptr);
  if (v == 0 || ilIsFixnum(v) || ilIsFloat(v) || is_string(v)) return v;
  if (ilIsArray(v)) ilErrorWithValue("copy", "can't copy an array yet\n", v);
  ilErrorWithValue("copy", "can only copy lists\n", v);
}

ilValue ilAppend(ilValue a, ilValue b) {
  if (a == ilNil) return b;
  if (!ilIsListWord(a))
    ilErrorWithValue("append", "argument #1 should be a list or another acceptable type", a);
  if (!ilIsList(b)) ilErrorWithValue("append", "argument #2 should be a list", b);
  ilValue last;
  ilValue head = copy_top(a, &last);
  cons_cell(last)->cdr = b;
  return head;
}

ilValue ilNconc2(ilValue a, ilValue b) {
  if (a == ilNil) return b;
  ilValue l = a;
  while (ilIsListWord(cdr_of(l))) l = cdr_of(l);
  ilRplacd(l, b);
  return a;
}

ilValue ilAppendValue(ilValue list, ilValue v) { return ilNconc2(list, ilCons(v, ilNil)); }

ilValue ilTconc(ilValue tc, ilValue v) {
  if (!ilIsList(tc)) ilErrorWithValue("tconc", "first argument must be a list", tc);
  ilValue cell = ilCons(v, ilNil);
  if (tc == ilNil) return ilCons(cell, cell);
  if (car_of(tc) == ilNil || !ilIsListWord(cdr_of(tc))) {
    ilRplaca(tc, cell);
  } else {
    ilRplacd(cdr_of(tc), cell);
  }
  ilRplacd(tc, cell);
  return tc;
}

ilValue ilRplaca(ilValue c, ilValue v) {
  if (c == ilNil) ilErrorWithValue("rplaca", "first arg must not be nil", c);
  if (!ilIsListWord(c)) ilErrorWithValue("rplaca", "argument #1 should be a list", c);
  if (in_static_space(c) && on_dynamic_cell(v))
    ilErrorWithValue("ilRplaca", "Illegal operation: first argument in static space", c);
  cons_cell(c)->car = v;
  return c;
}

ilValue ilRplacd(ilValue c, ilValue v) {
  if (c == ilNil) ilErrorWithValue("rplacd", "first arg must not be nil", c);
  if (!ilIsListWord(c)) ilErrorWithValue("rplacd", "argument #1 should be a list", c);
  if (in_static_space(c) && on_dynamic_cell(v))
    ilErrorWithValue("ilRplacd", "Illegal operation: first argument in static space", c);
  cons_cell(c)->cdr = v;
  return c;
}

ilValue ilMakeArrayNamed(ilValue name, ilValue element_type, int64_t size) {
  if (element_type == sym.t) element_type = ilNil;
  if (element_type != ilNil && element_type != sym.fixnum && element_type != sym.flonum)
    ilErrorWithValue("array", "illegal array type", element_type);
  ilValue a = ilMakeArray(name, element_type, size);
  if (is_symbol(name)) ilSetVar(name, a);
  return a;
}

bool ilIsDefstruct(ilValue v) {
  if (!ilIsArray(v) || v == ilEmptyVector()) return false;
  ArrayCell* a = array_cell(v);
  if (a->last < 1) return false;
  ilValue name = a->elements[0];
  if (!is_symbol(name) || !ilIsArray(symbol_cell(name)->value)) return false;
  if (is_symbol(a->elements[a->last])) return false;
  return ilMemq(name, symbol_cell(sym.defstructMaster)->value) != ilNil;
}

// ---- built-ins ------------------------------------------------------------

namespace il {
namespace {

// The composed accessors, applied from the right.
template <char... Path>
ilValue cxr(int, ilValue* a) {
  constexpr char path[] = {Path...};
  ilValue v = a[0];
  for (int i = int(sizeof path) - 1; i >= 0; --i) v = path[i] == 'a' ? ilCar(v) : ilCdr(v);
  return v;
}

ilValue bi_nthcdr(int, ilValue* a) {
  int64_t n = ilGetInt(a[0]);
  if (n < 0) return ilCons(ilNil, a[1]);
  ilValue l = a[1];
  for (int64_t i = 0; i < n && l; ++i) l = ilCdr(l);
  return l;
}

ilValue bi_nthelem(int, ilValue* a) {
  int64_t n = ilGetInt(a[0]);
  if (n <= 0) return ilNil;
  ilValue l = a[1];
  for (int64_t i = 1; i < n && l; ++i) l = ilCdr(l);
  return ilCar(l);
}

ilValue bi_nth(int, ilValue* a) {
  int64_t n = ilGetInt(a[0]);
  if (n < 0) return ilNil;
  ilValue l = a[1];
  for (int64_t i = 0; i < n && l; ++i) l = ilCdr(l);
  return ilCar(l);
}

ilValue bi_last(int, ilValue* a) {
  ilValue l = a[0];
  if (!ilIsList(l)) arg_error("last", "arg must be list", l);
  while (ilIsListWord(l) && ilIsListWord(cdr_of(l))) l = cdr_of(l);
  return l;
}

ilValue bi_length(int, ilValue* a) { return ilMakeInt(ilLength(a[0])); }

ilValue bi_ldiff(int, ilValue* a) {
  ilValue head = ilNil, tail = ilNil;
  for (ilValue l = a[0]; ilIsListWord(l) && l != a[1]; l = cdr_of(l)) {
    ilValue cell = ilCons(car_of(l), ilNil);
    if (tail)
      cons_cell(tail)->cdr = cell;
    else
      head = cell;
    tail = cell;
  }
  return head;
}

ilValue bi_xcons(int, ilValue* a) { return ilCons(a[1], a[0]); }
ilValue bi_ncons(int, ilValue* a) { return ilCons(a[0], ilNil); }
ilValue bi_copy(int, ilValue* a) { return ilCopy(a[0]); }
ilValue bi_append(int, ilValue* a) { return ilAppend(a[0], a[1]); }

ilValue bi_append1(int, ilValue* a) {
  ilValue last;
  ilValue head = copy_top(a[0], &last);
  ilValue cell = ilCons(a[1], ilNil);
  if (!head) return cell;
  cons_cell(last)->cdr = cell;
  return head;
}

ilValue bi_list(int n, ilValue* a) {
  ilValue out = ilNil;
  for (int i = n; i-- > 0;) out = ilCons(a[i], out);
  return out;
}

template <bool Equal>
ilValue remove_copy(ilValue v, ilValue list) {
  ilValue head = ilNil, tail = ilNil;
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(l)) {
    ilValue e = car_of(l);
    if (Equal ? ilEqual(e, v) : e == v) continue;
    ilValue cell = ilCons(e, ilNil);
    if (tail)
      cons_cell(tail)->cdr = cell;
    else
      head = cell;
    tail = cell;
  }
  return head;
}

ilValue bi_remove(int, ilValue* a) {
  if (!ilIsList(a[1]))
    ilErrorWithValue("remove", "argument must be a list or another acceptable type", a[1]);
  return remove_copy<true>(a[0], a[1]);
}
ilValue bi_remq(int, ilValue* a) { return remove_copy<false>(a[0], a[1]); }

template <bool Equal>
ilValue remove_in_place(int, ilValue* a) {
  ilValue head = a[1], prev = ilNil;
  for (ilValue l = head; ilIsListWord(l); l = cdr_of(l)) {
    ilValue e = car_of(l);
    if (Equal ? ilEqual(e, a[0]) : e == a[0]) {
      if (prev)
        ilRplacd(prev, cdr_of(l));
      else
        head = cdr_of(l);
    } else {
      prev = l;
    }
  }
  return head;
}

ilValue bi_reverse(int, ilValue* a) { return ilReverse(a[0]); }

ilValue subst(ilValue nw, ilValue old, ilValue tree) {
  if (ilEqual(tree, old)) return nw;
  if (!ilIsListWord(tree)) return tree;
  ilValue car = subst(nw, old, car_of(tree));
  ilValue cdr = subst(nw, old, cdr_of(tree));
  return ilCons(car, cdr);
}
ilValue bi_subst(int, ilValue* a) { return subst(a[0], a[1], a[2]); }

ilValue bi_tconc(int, ilValue* a) { return ilTconc(a[0], a[1]); }

ilValue bi_lconc(int, ilValue* a) {
  ilValue tc = a[0], list = a[1];
  if (list == ilNil) return tc;
  ilValue last = list;
  while (ilIsListWord(cdr_of(last))) last = cdr_of(last);
  if (tc == ilNil) return ilCons(list, last);
  if (car_of(tc) == ilNil || !ilIsListWord(cdr_of(tc)))
    ilRplaca(tc, list);
  else
    ilRplacd(cdr_of(tc), list);
  ilRplacd(tc, last);
  return tc;
}

ilValue bi_nconc(int n, ilValue* a) {
  ilValue head = ilNil, tail = ilNil;
  for (int i = 0; i < n; ++i) {
    if (a[i] == ilNil) continue;
    if (!ilIsListWord(a[i]) && i < n - 1)
      ilErrorWithValue("nconc", "argument should be a list", a[i]);
    if (!head) {
      head = a[i];
    } else {
      ilRplacd(tail, a[i]);
    }
    if (!ilIsListWord(a[i])) break;
    tail = a[i];
    while (ilIsListWord(cdr_of(tail))) tail = cdr_of(tail);
  }
  return head;
}

ilValue bi_tailp(int, ilValue* a) {
  for (ilValue l = a[1]; ilIsListWord(l); l = cdr_of(l))
    if (l == a[0]) return a[0];
  return ilNil;
}

bool alphaless(ilValue x, ilValue y) { return std::strcmp(ilGetString(x), ilGetString(y)) < 0; }
ilValue bi_alphalessp(int, ilValue* a) { return t_or_nil(alphaless(a[0], a[1])); }

ilValue bi_member(int, ilValue* a) { return ilMember(a[0], a[1]); }

ilValue member_of(ilValue v, ilValue list, int depth) {
  if (depth > 10000) return ilNil;
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(l))
    if (car_of(l) == v) return l;
  for (ilValue l = list; ilIsListWord(l); l = cdr_of(l))
    if (ilIsListWord(car_of(l)))
      if (ilValue r = member_of(v, car_of(l), depth + 1)) return r;
  return ilNil;
}
ilValue bi_member_of(int, ilValue* a) { return member_of(a[0], a[1], 0); }

ilValue bi_assoc(int, ilValue* a) {
  for (ilValue l = a[1]; ilIsListWord(l); l = cdr_of(l)) {
    ilValue e = car_of(l);
    if (!ilIsListWord(e)) ilErrorWithValue("assoc", "illegal assoc list element", e);
    if (ilEqual(car_of(e), a[0])) return e;
  }
  return ilNil;
}

ilValue bi_rplaca(int, ilValue* a) { return ilRplaca(a[0], a[1]); }
ilValue bi_rplacd(int, ilValue* a) { return ilRplacd(a[0], a[1]); }
ilValue bi_range(int, ilValue* a) { return ilList2(a[0], a[1]); }

// ---- sorting ----------------------------------------------------------------

struct Sorter {
  ilValue pred;  // nil: alphalessp
  bool by_car;
  bool less(ilValue x, ilValue y) const {
    if (by_car) x = car_of(x), y = car_of(y);
    if (pred == ilNil) return alphaless(x, y);
    return apply_predicate(pred, x, y) != ilNil;
  }
  ilValue merge(ilValue a, ilValue b) const {
    ilValue head = ilNil, tail = ilNil;
    while (a && b) {
      ilValue take;
      if (less(car_of(a), car_of(b))) {
        take = a;
        a = cdr_of(a);
      } else {
        take = b;
        b = cdr_of(b);
      }
      if (tail)
        cons_cell(tail)->cdr = take;
      else
        head = take;
      tail = take;
    }
    ilValue rest = a ? a : b;
    if (tail)
      cons_cell(tail)->cdr = rest;
    else
      head = rest;
    return head;
  }
  ilValue sort(ilValue list) const {
    if (!ilIsListWord(list) || !ilIsListWord(cdr_of(list))) return list;
    ilValue second = cdr_of(list);
    if (!ilIsListWord(cdr_of(second))) {
      if (less(car_of(list), car_of(second))) return list;
      cons_cell(second)->cdr = list;
      cons_cell(list)->cdr = ilNil;
      return second;
    }
    ilValue slow = list, fast = cdr_of(list);
    while (ilIsListWord(fast) && ilIsListWord(cdr_of(fast))) {
      slow = cdr_of(slow);
      fast = cdr_of(cdr_of(fast));
    }
    ilValue back = cdr_of(slow);
    cons_cell(slow)->cdr = ilNil;
    ilValue front = sort(list);
    back = sort(back);
    return merge(front, back);
  }
};

bool usable_predicate(ilValue p) {
  return p == ilNil || ilIsFunction(p) || ilIsListWord(p) || is_symbol(p);
}

ilValue bi_sort(int, ilValue* a) {
  if (!usable_predicate(a[1])) ilErrorWithValue("sort", "illegal comparison function", a[1]);
  return Sorter{a[1], false}.sort(a[0]);
}

ilValue bi_sortcar(int, ilValue* a) {
  if (!usable_predicate(a[1])) ilErrorWithValue("sort", "illegal comparison function", a[1]);
  for (ilValue l = a[0]; ilIsListWord(l); l = cdr_of(l))
    if (!ilIsListWord(car_of(l)))
      ilErrorWithValue("sortcar", "elements to be sorted must be lists", car_of(l));
  return Sorter{a[1], true}.sort(a[0]);
}

ilValue bi_mergesort(int, ilValue* a) {
  ilValue p = a[2];
  bool ok = p == ilNil || ilIsListWord(p) || (is_symbol(p) && symbol_cell(p)->function);
  if (!ok) ilErrorWithValue("mergesort", "illegal comparison function", p);
  return Sorter{p, false}.merge(a[0], a[1]);
}

// ---- vectors ------------------------------------------------------------------

ilValue vector_of(int n, const ilValue* a) {
  if (n == 0) return ilEmptyVector();
  ilValue v = ilMakeArray(ilNil, ilNil, n);
  for (int i = 0; i < n; ++i) array_cell(v)->elements[i] = a[i];
  return v;
}

ilValue bi_vector(int n, ilValue* a) { return vector_of(n, a); }

ilValue bi_make_vector(int n, ilValue* a) {
  int64_t size = ilGetInt(a[0]);
  if (size < 0) kwErrorExit("vector size must be non-negative - %lld", (long long)size);
  if (size == 0) return ilEmptyVector();
  ilValue v = ilMakeArray(ilNil, ilNil, size);
  if (n > 1)
    for (int64_t i = 0; i < size; ++i) array_cell(v)->elements[i] = a[1];
  return v;
}

ilValue bi_make_named_vector(int, ilValue* a) {
  int64_t size = ilGetInt(a[1]);
  if (size < 0) kwErrorExit("vector size must be non-negative - %lld", (long long)size);
  if (size == 0) return ilEmptyVector();
  return ilMakeArray(a[0], ilNil, size);
}

ilValue bi_list_to_vector(int, ilValue* a) {
  std::vector<ilValue> items;
  for (ilValue l = a[0]; ilIsListWord(l); l = cdr_of(l)) items.push_back(car_of(l));
  return vector_of(int(items.size()), items.data());
}

ilValue bi_vector_to_list(int, ilValue* a) {
  ilValue out = ilNil;
  for (int64_t i = ilArraySize(a[0]); i-- > 0;) out = ilCons(array_cell(a[0])->elements[i], out);
  return out;
}

ilValue bi_signp(int, ilValue* a) {
  const char* test = (is_symbol(a[0]) || is_string(a[0])) ? ilGetString(a[0]) : "";
  static const char* const kTests[] = {"l", "le", "e", "n", "ge", "g"};
  int which = -1;
  for (int i = 0; i < 6; ++i)
    if (std::strcmp(test, kTests[i]) == 0) which = i;
  if (which < 0) ilErrorWithValue("signp", "illegal test", a[0]);
  if (!ilIsNumber(a[1])) return ilNil;
  double x = ilGetNumber(a[1]);
  bool r[] = {x < 0, x <= 0, x == 0, x != 0, x >= 0, x > 0};
  return t_or_nil(r[which]);
}

#define IL_CXR(name, ...) {name, 1, nullptr, IL_LAMBDA_VEC, 1, 1, "l", (void*)cxr<__VA_ARGS__>, 0}

const ilBuiltinRow kListRows[] = {
    {"list", 1, nullptr, IL_LAMBDA_VEC, 0, ilUnlimited, nullptr, (void*)bi_list, 0},
    IL_CXR("caar", 'a', 'a'), IL_CXR("cadr", 'a', 'd'), IL_CXR("cdar", 'd', 'a'),
    IL_CXR("cddr", 'd', 'd'),
    IL_CXR("caaar", 'a', 'a', 'a'), IL_CXR("caadr", 'a', 'a', 'd'), IL_CXR("cadar", 'a', 'd', 'a'),
    IL_CXR("caddr", 'a', 'd', 'd'), IL_CXR("cdaar", 'd', 'a', 'a'), IL_CXR("cdadr", 'd', 'a', 'd'),
    IL_CXR("cddar", 'd', 'd', 'a'), IL_CXR("cdddr", 'd', 'd', 'd'),
    IL_CXR("caaaar", 'a', 'a', 'a', 'a'), IL_CXR("caaadr", 'a', 'a', 'a', 'd'),
    IL_CXR("caadar", 'a', 'a', 'd', 'a'), IL_CXR("caaddr", 'a', 'a', 'd', 'd'),
    IL_CXR("cadaar", 'a', 'd', 'a', 'a'), IL_CXR("cadadr", 'a', 'd', 'a', 'd'),
    IL_CXR("caddar", 'a', 'd', 'd', 'a'), IL_CXR("cadddr", 'a', 'd', 'd', 'd'),
    IL_CXR("cdaaar", 'd', 'a', 'a', 'a'), IL_CXR("cdaadr", 'd', 'a', 'a', 'd'),
    IL_CXR("cdadar", 'd', 'a', 'd', 'a'), IL_CXR("cdaddr", 'd', 'a', 'd', 'd'),
    IL_CXR("cddaar", 'd', 'd', 'a', 'a'), IL_CXR("cddadr", 'd', 'd', 'a', 'd'),
    IL_CXR("cdddar", 'd', 'd', 'd', 'a'), IL_CXR("cddddr", 'd', 'd', 'd', 'd'),
    {"append", 1, nullptr, IL_LAMBDA_VEC, 2, 2, nullptr, (void*)bi_append, 0},
    {"append1", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "lg", (void*)bi_append1, 0},
    {"xcons", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "lg", (void*)bi_xcons, 0},
    {"ncons", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_ncons, 0},
    {"copy", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_copy, 0},
    {"nth", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "xl", (void*)bi_nth, 0},
    {"nthcdr", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "xl", (void*)bi_nthcdr, 0},
    {"nthelem", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "xl", (void*)bi_nthelem, 0},
    {"last", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "l", (void*)bi_last, 0},
    {"ldiff", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "ll", (void*)bi_ldiff, 0},
    {"reverse", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "l", (void*)bi_reverse, 0},
    {"rplaca", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "lg", (void*)bi_rplaca, 0},
    {"rplacd", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "ll", (void*)bi_rplacd, 0},
    {"remove", 1, nullptr, IL_LAMBDA_VEC, 2, 2, nullptr, (void*)bi_remove, 0},
    {"remq", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "gl", (void*)bi_remq, 0},
    {"remd", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "gl", (void*)remove_in_place<true>, 0},
    {"remdq", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "gl", (void*)remove_in_place<false>, 0},
    {"subst", 1, nullptr, IL_LAMBDA_VEC, 3, 3, "ggl", (void*)bi_subst, 0},
    {"tconc", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "lg", (void*)bi_tconc, 0},
    {"lconc", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "l", (void*)bi_lconc, 0},
    {"nconc", 1, nullptr, IL_LAMBDA_VEC, 2, ilUnlimited, nullptr, (void*)bi_nconc, 0},
    {"range", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "nn", (void*)bi_range, 0},
    {"alphalessp", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "SS", (void*)bi_alphalessp, 0},
    {"length", 1, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_length, 0},
    {"member", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "gl", (void*)bi_member, 0},
    {"memberOf", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "gl", (void*)bi_member_of, 0},
    {"tailp", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "ll", (void*)bi_tailp, 0},
    {"signp", 1, nullptr, IL_LAMBDA_VEC, 2, 2, nullptr, (void*)bi_signp, 0},
    {"assoc", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "gl", (void*)bi_assoc, 0},
    {"sort", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "lg", (void*)bi_sort, 0},
    {"sortcar", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "lg", (void*)bi_sortcar, 0},
    {"mergesort", 1, nullptr, IL_LAMBDA_VEC, 3, 3, "llg", (void*)bi_mergesort, 0},
    {"vector", 1, nullptr, IL_LAMBDA_VEC, 0, ilUnlimited, nullptr, (void*)bi_vector, 0},
    {"listToVector", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "l", (void*)bi_list_to_vector, 0},
    {"vectorToList", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "a", (void*)bi_vector_to_list, 0},
    {"makeVector", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "xg", (void*)bi_make_vector, 0},
    {"makeNamedVector", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "sx", (void*)bi_make_named_vector, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_list_builtins() { ilAddFuncArray(kListRows); }

}  // namespace il
