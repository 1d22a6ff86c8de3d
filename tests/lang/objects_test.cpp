// The interpreter's library through its registered built-ins: association
// tables, the object system, status switches, the system built-ins and the
// file-system built-ins (on a private temporary directory).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/capture.h"
#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/core/il.h"
#include "lang/core/listing.h"
#include "lang/core/native_call.h"
#include "lang/lib/assoc.h"
#include "lang/lib/files.h"
#include "lang/lib/objects.h"
#include "lang/lib/printer.h"
#include "lang/lib/protect.h"
#include "lang/lib/system.h"
#include "runtime/kw.h"
#include "runtime/kw_paths.h"
#include "lang_test_support.h"
#include "support/temp_folder.h"

namespace {

// The interpreter is process-wide state and nothing resets it between tests: symbols, classes,
// generic functions, status switches and variables carry over from one test to the next. A test
// that changes a switch or a variable such as editor or _ILPath therefore puts it back before it
// ends, and the defaults test further down depends on that.
class lang_objects : public ::testing::Test {
 protected:
  // gtest calls this once ahead of the suite's first test, not before each one. It must come
  // before the first use of a built-in, since the helpers below find built-ins by name in the
  // running interpreter.
  static void SetUpTestSuite() { ilInitLisp(); }
};

// Returns the list of the forms in the text, not one form: "(x) (y)" comes back as ((x) (y)), the
// shape make_class passes on as slot specifications. A reading failure is recorded as a test
// failure with the text, but the test goes on with whatever value was returned.
ilValue read_all(const char* text) {
  bool ok;
  ilValue v = iliReadLineForms(text, &ok);
  EXPECT_TRUE(ok) << text;
  return v;
}
// Keeps the first form of the text and drops the rest, so a text meant as one value has to be a
// single form.
ilValue read1(const char* text) { return ilCar(read_all(text)); }
// The printed form carries string quotes, so the expected text for a string value has to contain
// them too: the string v is compared as "\"v\"".
std::string show(ilValue v) { return ilPrintToString(v); }

using lang_test::last_error;

// The result as printed, or "error: " and the error's message.
std::string outcome(const std::function<ilValue()>& fn) {
  // On success ilErrSet leaves a list whose first element is the value, hence the ilCar. Success
  // is told by the return value and not by the result, so a call that gives nil comes out as "nil"
  // and not as an error.
  ilValue result;
  if (ilErrSet(fn, false, &result)) return show(ilCar(result));
  return "error: " + last_error();
}

// Calls a built-in by name without catching interpreter errors; callo is the variant for calls
// expected to fail. The arguments are copied because an initializer list is read-only while
// ilCallBuiltin takes a pointer to mutable values. The copy lies on the heap, outside the
// collector's sight, so it is the caller's own list or variables that keep fresh arguments
// visible.
ilValue callv(const char* fn, std::initializer_list<ilValue> args) {
  std::vector<ilValue> v(args);
  return ilCallBuiltin(ilIntern(fn), int(v.size()), v.data());
}
// Turns the result or the error into one text, so success and failure can stand in the same table
// of expected strings. The arguments are made before the error catch is set up: an error raised
// while making one of them is not turned into text here.
std::string callo(const char* fn, std::initializer_list<ilValue> args) {
  std::vector<ilValue> v(args);
  return outcome([&] { return ilCallBuiltin(ilIntern(fn), int(v.size()), v.data()); });
}

// What a call warns, on either standard stream.
std::string warning_of(const std::function<void()>& fn) {
  // Pending warnings are sent out before the capture starts, so that they are not taken for
  // warnings of fn.
  kwFlushWarning();
  capture_stdout();
  capture_stderr();
  fn();
  // A warning may still be held back when fn returns. Without this second flush it would appear
  // after the capture had ended and the result would lack it.
  kwFlushWarning();
  // Taken in a statement of its own so that the text order is fixed: standard output first, then
  // standard error.
  std::string out = captured_stdout();
  return out + captured_stderr();
}

// Makes a new string on each call. Two calls with the same text give separate objects, which is
// what lets the table tests show that string keys are compared by content.
ilValue str(const char* s) { return ilMakeString(s); }
// The same name gives the same symbol each time, so symbols can be compared directly with
// EXPECT_EQ, without printing them.
ilValue sym(const char* s) { return ilIntern(s); }
ilValue num(int64_t n) { return ilMakeInt(n); }

// The tests build their file names as text.
struct TempDir {
  // Must stay declared ahead of path: members are initialised in declaration order, and path is
  // taken from this folder's name.
  temp_folder made{"kv_lang_ob"};
  std::string path = made.str();
  // A plain join with a slash, so a name may itself hold directories, as in dir / "one/absent.il".
  // Nothing is created by it.
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  void write(const std::string& name, const std::string& text) const { made.write(name, text); }
};

// A built-in taking its arguments as a vector.
void define_builtin(const char* name, ilValue (*fn)(int, ilValue*), int lo, int hi) {
  // Only a pointer is passed on, with no count, so the second row with its null name marks the end
  // of the array. The array is allocated to last as long as the process, not just for this call.
  auto* rows = new ilBuiltinRow[2]{{name, 0, nullptr, IL_LAMBDA_VEC, lo, hi, nullptr, (void*)fn, 0},
                                   {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0}};
  // The registration goes into the interpreter shared by the whole suite. Callers guard it with a
  // static flag so that a second run of the same test does not register the name again.
  ilAddFuncArray(rows);
}

// Calls of the destructor and constructor built-ins, as printed.
std::vector<std::string> calls;
// Skips a[0], which is the table when a table calls this, and joins the remaining arguments with
// spaces. A destructor call for key k and value 5 records "k 5"; a constructor call for key q
// records "q" and returns the string "made q".
ilValue record_call(int n, ilValue* a) {
  std::string s;
  for (int i = 1; i < n; ++i) s += (i > 1 ? " " : "") + show(a[i]);
  calls.push_back(s);
  return str(("made " + s).c_str());
}

// The name comes first and any further arguments follow it; the tests use one, the default value.
// table("t", {num(0)}) makes a table whose missing keys read as 0, while table("u") has no
// default.
ilValue table(const char* name, std::initializer_list<ilValue> more = {}) {
  std::vector<ilValue> v{str(name)};
  v.insert(v.end(), more);
  return ilCallBuiltin(sym("makeTable"), int(v.size()), v.data());
}

// ---- association tables ------------------------------------------------------

TEST_F(lang_objects, TableLookupsStoresAndLength) {
  ilValue t = table("t", {num(0)});
  // This lookup comes before the store on purpose for the length check below: length is 1
  // afterwards, so reading a missing key returned the default without adding an entry.
  EXPECT_EQ(show(callv("arrayref", {t, sym("missing")})), "0");
  EXPECT_EQ(show(callv("setarray", {t, sym("k"), num(5)})), "5");
  EXPECT_EQ(show(callv("arrayref", {t, sym("k")})), "5");
  EXPECT_EQ(show(callv("length", {t})), "1");
  EXPECT_EQ(callv("tablep", {t}), ilSymT());
  EXPECT_EQ(callv("tablep", {read1("(1)")}), ilNil);

  // Without a default a missing key gives the unbound marker.
  EXPECT_EQ(callv("arrayref", {table("u"), num(3)}), ilSymUnbound());

  // Keys are compared with equal: fresh strings, lists, floats; lists that
  // share their first two elements share a hash but stay distinct keys.
  ilValue e = table("e");
  // Five keys of different kinds go into one table. The lookups below build each key anew, so a
  // match by identity alone would not find the string and the lists.
  callv("setarray", {e, str("abc"), num(1)});
  callv("setarray", {e, read1("(1 2 3)"), num(2)});
  callv("setarray", {e, read1("(1 2 4)"), num(3)});
  callv("setarray", {e, ilMakeFloat(2.5), num(4)});
  callv("setarray", {e, num(-1), num(5)});
  struct row {
    ilValue key;
    const char* expected;
  };
  // The last key, "abd", was not stored. It differs from "abc" in one letter and has to give the
  // unbound marker, as this table has no default.
  for (const row& r : {row{str("abc"), "1"}, row{read1("(1 2 3)"), "2"}, row{read1("(1 2 4)"), "3"},
                       row{ilMakeFloat(2.5), "4"}, row{num(-1), "5"}, row{str("abd"), "unbound"}})
    EXPECT_EQ(show(callv("arrayref", {e, r.key})), r.expected) << show(r.key);
  // Confirms that the two list keys above really collide. If their hashes differed, finding
  // separate values for them would say nothing about how colliding keys are told apart.
  EXPECT_EQ(iliAssocHash(read1("(1 2 3)")), iliAssocHash(read1("(1 2 4)")));

  // Integer -1 is an ordinary key even before anything was looked up.
  ilValue m = table("m", {num(7)});
  EXPECT_EQ(show(callv("arrayref", {m, num(-1)})), "7");

  // A nil key is stored and found but not counted.
  ilValue z = table("z");
  callv("setarray", {z, ilNil, num(9)});
  callv("setarray", {z, num(1), num(8)});
  EXPECT_EQ(show(callv("arrayref", {z, ilNil})), "9");
  EXPECT_EQ(show(callv("length", {z})), "1");
}

TEST_F(lang_objects, TableKeyListsAndConversions) {
  ilValue t = table("t");
  callv("setarray", {t, sym("a"), num(1)});
  EXPECT_EQ(show(callv("arrayref", {t, sym("?")})), "(a)");
  EXPECT_EQ(show(callv("arrayref", {t, sym("??")})), "(a 1)");
  callv("setarray", {t, sym("b"), num(2)});
  std::string keys = show(callv("arrayref", {t, sym("?")}));
  // With two entries the order depends on the table's layout, so either order is accepted here and
  // for the pairs below.
  EXPECT_TRUE(keys == "(a b)" || keys == "(b a)") << keys;
  std::string pairs = show(callv("tableToList", {t}));
  EXPECT_TRUE(pairs == "((a 1) (b 2))" || pairs == "((b 2) (a 1))") << pairs;
  EXPECT_EQ(std::string(iliUserPrintName(t)), "table:t");
  // A long name is cut: of the 300 letters 255 remain, and the "table:" prefix is added on top of
  // those and not counted among them.
  EXPECT_EQ(std::string(iliUserPrintName(table(std::string(300, 'n').c_str()))), "table:" + std::string(255, 'n'));
  EXPECT_EQ(show(ilGetProp(t, sym("b"))), "2");
  // The property functions reach the table's entries. The value comes before the key here, the
  // reverse of setarray, which takes table, key, value.
  ilPutProp(t, num(3), sym("c"));
  EXPECT_EQ(show(callv("arrayref", {t, sym("c")})), "3");
}

TEST_F(lang_objects, TableRemoveConstructorAndDestructor) {
  static bool defined = false;
  if (!defined) {
    define_builtin("obTestRecord", record_call, 0, 4);
    defined = true;
  }
  ilValue t = table("t", {num(0)});
  callv("setarray", {t, sym("k"), num(5)});
  callv("addDestructor", {t, sym("obTestRecord")});
  // The record is one vector for the whole test program, so it is emptied before a test counts
  // calls in it.
  calls.clear();
  // Removing a key that is not there returns the table's default, 0, and must not run the
  // destructor, as the empty record shows.
  EXPECT_EQ(show(callv("remove", {sym("absent"), t})), "0");
  EXPECT_TRUE(calls.empty());
  // remove returns the value that was stored, and the destructor is called once with the key and
  // that value.
  EXPECT_EQ(show(callv("remove", {sym("k"), t})), "5");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "k 5");
  // The last key went with the entry.
  EXPECT_EQ(show(callv("arrayref", {t, sym("k")})), "0");

  // Once a constructor is set, a missing key gives the constructor's result and no longer the
  // default 0. The result is handed back without being stored, so length remains 0.
  callv("addConstructor", {t, sym("obTestRecord")});
  EXPECT_EQ(show(callv("arrayref", {t, sym("q")})), "\"made q\"");
  EXPECT_EQ(show(callv("length", {t})), "0");
}

TEST_F(lang_objects, TableAppendAndErrors) {
  ilValue t = table("t");
  // Appending nil is accepted as an empty addition and returns the very same table, not a copy.
  EXPECT_EQ(callv("append", {t, ilNil}), t);
  // The two accepted list forms. This one begins with a nil placeholder, followed by names and
  // values in turn; the next is a list of (key value) entries. Each adds two keys, and the other
  // table adds the key 5, which makes the length of 5 checked below.
  callv("append", {t, read1("(nil a 1 b 2)")});
  callv("append", {t, read1("((c 3) (\"d\" 4))")});
  ilValue other = table("o");
  callv("setarray", {other, num(5), num(50)});
  callv("append", {t, other});
  EXPECT_EQ(show(callv("length", {t})), "5");
  for (auto [k, v] : std::vector<std::pair<ilValue, const char*>>{
           {sym("a"), "1"}, {sym("b"), "2"}, {sym("c"), "3"}, {str("d"), "4"}, {num(5), "50"}})
    EXPECT_EQ(show(callv("arrayref", {t, k})), v);
  // Lists go on as lists.
  EXPECT_EQ(show(callv("append", {read1("(1)"), read1("(2)")})), "(1 2)");
  EXPECT_EQ(show(callv("length", {read1("(1 2)")})), "2");

  ilValue env = ilMakeEnvEmpty(1);
  struct row {
    std::function<ilValue()> call;
    const char* expected;
  };
  // In (nil a 1 b) the name b is left without a value, and in ((a 1) (nil 2)) the second entry has
  // nil where its key belongs. The last two rows use an environment and a table as keys; both are
  // refused when the key is hashed, with different messages.
  const row rows[] = {
      {[&] { return callv("append", {t, read1("(nil a 1 b)")}); }, "error: *Error* append: second argument, improper dpl - (nil a 1 b)"},
      {[&] { return callv("append", {t, read1("((a 1) (nil 2))")}); },
       "error: *Error* append: second argument, improper assoc list - ((a 1) (nil 2))"},
      {[&] { return callv("append", {t, num(3)}); }, "error: *Error* append: improper second argument - 3"},
      {[&] { return callv("setarray", {t, env, num(1)}); }, "error: *Error* assoc hash: inappropriate object for assoc tables"},
      {[&] { return callv("setarray", {t, other, num(1)}); }, "error: *Error* assoc hash: given user type is not supported in assoc tables"},
  };
  for (const row& r : rows) {
    std::string got = outcome(r.call);
    // Compares just as many characters as the expected text has, so a row can give the start of a
    // message and leave the rest open. For ordinary results this means that longer output with the
    // same start passes too.
    EXPECT_EQ(got.substr(0, std::strlen(r.expected)), r.expected);
  }

  // Another user type is not a table.
  static int other_type = ilRegisterType("obNotTable", 16, ilMakeMethodTable(0));
  ilValue not_table = ilMakeUserObject(other_type);
  for (const char* fn : {"tableToList", "addConstructor", "addDestructor", "readTable", "writeTable"}) {
    // readTable and writeTable take the file name first and the table second; the other functions
    // start with the table. The path does not exist, so getting the type error instead of "could
    // not open file" shows that the argument's type is checked before the file is opened.
    bool file_first = fn[0] == 'r' || fn[0] == 'w';
    std::vector<ilValue> args = file_first ? std::vector<ilValue>{str("/nonexistent/x"), not_table}
                                           : std::vector<ilValue>{not_table, ilNil};
    // tableToList takes one argument and the others two. The count is passed separately, so the
    // extra nil in args is not handed over.
    int n = std::strcmp(fn, "tableToList") == 0 ? 1 : 2;
    EXPECT_EQ(outcome([&] { return ilCallBuiltin(sym(fn), n, args.data()); }),
              std::string("error: *Error* ") + fn + ": argument must be an assoc table - " + show(not_table))
        << fn;
  }
}

TEST_F(lang_objects, TableWrittenToAFileReadsBack) {
  TempDir dir;
  ilValue t = table("t");
  const char* const keys[] = {"1", "\"two words\"", "sym", "(1 (2 \"x\"))", "2.5", "-7"};
  const char* const values[] = {"(a b)", "\"v\"", "42", "nil", "sym2", "(1 . 2)"};
  // The sixth value is built with ilCons and not read from its text, which stands in the array
  // just to show the value. The value nil of the fourth key is an ordinary stored value and counts
  // in the length.
  for (size_t i = 0; i < 6; ++i) callv("setarray", {t, read1(keys[i]), i == 5 ? ilCons(num(1), num(2)) : read1(values[i])});
  std::string file = dir / "table.txt";
  EXPECT_EQ(callv("writeTable", {str(file.c_str()), t}), ilSymT());
  ilValue back = table("back");
  EXPECT_EQ(callv("readTable", {str(file.c_str()), back}), ilSymT());
  EXPECT_EQ(show(callv("length", {back})), "6");
  // Compares the first five entries by their printed form with the table they came from. The
  // sixth, with its dotted pair, is covered by the length of 6 alone.
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(show(callv("arrayref", {back, read1(keys[i])})), show(callv("arrayref", {t, read1(keys[i])}))) << keys[i];

  // A file that cannot be opened raises an error naming the function and the full path. For
  // writing, the failure is brought about by directories that do not exist.
  EXPECT_EQ(callo("readTable", {str((dir / "absent").c_str()), back}),
            "error: *Error* readTable: could not open file - \"" + (dir / "absent") + "\"");
  EXPECT_EQ(callo("writeTable", {str((dir / "no/such/dir").c_str()), t}),
            "error: *Error* writeTable: could not open file - \"" + (dir / "no/such/dir") + "\"");
}

TEST_F(lang_objects, TableEntriesSurviveCollection) {
  ilValue t = table("gc");
  for (int i = 0; i < 200; ++i) {
    std::string v = "value " + std::to_string(i);
    // Key and value are fresh strings that nothing but the table holds on to, so they stay alive
    // only if the collector follows the table's entries.
    callv("setarray", {t, str(("key " + std::to_string(i)).c_str()), str(v.c_str())});
  }
  for (int round = 0; round < 3; ++round) {
    // Uses up cells with short-lived strings around each collection. Had an entry's string been
    // freed by mistake, its cell would probably be handed out again here, and the lookups below
    // would show the damage.
    for (int i = 0; i < 20000; ++i) ilMakeString("garbage");
    ilGC();
  }
  // Samples the keys 0, 37, 74, 111, 148 and 185. The keys are built anew, so the lookup has to
  // find them by content after the collections.
  for (int i = 0; i < 200; i += 37)
    EXPECT_EQ(show(callv("arrayref", {t, str(("key " + std::to_string(i)).c_str())})),
              "\"value " + std::to_string(i) + "\"");
  EXPECT_TRUE(iliCheckAssocTable(t));
}

TEST_F(lang_objects, TablesSaveRestoreAndIterate) {
  ilValue t = table("saved", {num(0)});
  callv("setarray", {t, sym("a"), num(1)});
  callv("setarray", {t, str("b"), read1("(2 3)")});
  callv("addDestructor", {t, sym("obTestRecord")});
  const ilMethodTable* methods = il::heap.users[ilUserObjectId(t)].methods;
  // The save and restore functions are reached through the type's method table, as for any user
  // type, and not by name. The table holds untyped slots, so each is cast to its own signature
  // before the call.
  auto save = reinterpret_cast<ilObjSaveFn>(methods->slot[IL_M_SAVE]);
  auto restore = reinterpret_cast<ilObjRestoreFn>(methods->slot[IL_M_RESTORE]);
  // save is called twice. With a null pointer it returns how many pairs it needs; the second call
  // fills the buffer, which must hold two values for each pair. Here n is 4: one pair for the
  // default and the name, one that starts with the destructor, and one for each of the two
  // entries, making 8 values.
  long n = save(t, nullptr);
  ASSERT_EQ(n, 4);
  std::vector<ilValue> pairs(size_t(2 * n));
  save(t, pairs.data());
  EXPECT_EQ(show(pairs[0]), "0");
  EXPECT_EQ(show(pairs[1]), "\"saved\"");
  EXPECT_EQ(show(pairs[2]), "obTestRecord");
  ilValue copy = table("other");
  // restore fills an existing table and replaces its name as well: the copy was made as "other"
  // and prints as "table:saved" afterwards. The default 0 comes back too, as the lookup of zz
  // shows.
  ASSERT_TRUE(restore(copy, n, pairs.data()));
  EXPECT_EQ(std::string(iliUserPrintName(copy)), "table:saved");
  EXPECT_EQ(show(callv("arrayref", {copy, str("b")})), "(2 3)");
  EXPECT_EQ(show(callv("arrayref", {copy, sym("zz")})), "0");
  EXPECT_EQ(show(callv("length", {copy})), "2");

  // An iterator begun here has to be closed with iliUserIterEnd. Begin gives null for a value that
  // cannot be iterated, such as the integer tried at the end of the test.
  ilUserIterator* it = iliUserIterBegin(t);
  ASSERT_NE(it, nullptr);
  std::vector<std::string> seen;
  ilValue k;
  while (iliUserIterNext(it, &k)) seen.push_back(show(k));
  iliUserIterEnd(it);
  // Checks the number of keys and not their order, which depends on the table's layout.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(iliUserIterBegin(num(1)), nullptr);
}

// ---- object system ------------------------------------------------------------

// A function object taking the given number of required arguments.
ilValue method_taking(int required) {
  // Makes a function object and sets its required-argument count directly in the cell, without
  // giving it any code. The tests that use it look at which object a lookup returns, and the
  // definition checks compare its argument count.
  ilValue f = ilMakeFunObj(1, 1);
  reinterpret_cast<il::FunObjCell*>(f)->required = uint16_t(required);
  return f;
}

// super is read as one form, a list of superclass names such as "(obA)". slots may hold any number
// of forms, each one slot specification, and an empty text makes a class without slots of its own.
ilValue make_class(const char* name, const char* super, const char* slots) {
  return callv("_iliEnsureClass", {sym(name), read1(super), method_taking(0), read_all(slots), ilNil});
}

TEST_F(lang_objects, ClassesOfValuesAndBootstrapClasses) {
  ilValue point = make_class("obPoint", "(standardObject)", "(x) (y)");
  ilValue p = ilMakeInstanceOf(point);
  struct row {
    ilValue value;
    const char* class_name;
  };
  // Classes come from the value's own kind: nil counts as a list, an instance gives its own class,
  // and a class object itself is a funobj.
  for (const row& r : {row{num(1), "fixnum"}, row{str("s"), "string"}, row{ilNil, "list"}, row{read1("(1)"), "list"},
                       row{ilMakeFloat(1.5), "flonum"}, row{sym("a"), "symbol"}, row{p, "obPoint"},
                       row{table("t"), "assocTable"}, row{point, "funobj"}})
    EXPECT_EQ(show(callv("className", {callv("classOf", {r.value})})), r.class_name);
  EXPECT_EQ(show(callv("className", {callv("classSuper", {sym("assocTable")})})), "specialObject");
  EXPECT_EQ(show(callv("className", {callv("classSuper", {sym("fixnum")})})), "number");
  // The class t is the top of the hierarchy, so asking for its superclass gives nil and not an
  // error.
  EXPECT_EQ(callv("classSuper", {sym("t")}), ilNil);
  // A class counts as a subclass of itself. The relation reaches over several levels, fixnum to
  // number to further up, and does not hold in reverse.
  EXPECT_EQ(callv("subclassp", {sym("fixnum"), sym("fixnum")}), ilSymT());
  EXPECT_EQ(callv("subclassp", {sym("fixnum"), sym("primitiveObject")}), ilSymT());
  EXPECT_EQ(callv("subclassp", {sym("primitiveObject"), sym("fixnum")}), ilNil);
  EXPECT_EQ(callv("classp", {num(3), sym("number")}), ilSymT());
  EXPECT_EQ(callv("classp", {p, sym("string")}), ilNil);
  EXPECT_EQ(callv("isClass", {point}), ilSymT());
  EXPECT_EQ(callv("findClass", {sym("obPoint")}), point);
  EXPECT_EQ(callv("findClass", {sym("obNoSuchClass")}), ilNil);
  // The subclasses are compared as a printed list, so this also fixes their order: fixnum before
  // flonum.
  EXPECT_EQ(show(callv("_iliGetSubclasses", {sym("number")})), show(ilList2(callv("findClass", {sym("fixnum")}),
                                                                          callv("findClass", {sym("flonum")}))));
  EXPECT_TRUE(iliCheckClass(point));
  EXPECT_TRUE(iliCheckClass(callv("findClass", {sym("t")})));
  EXPECT_TRUE(iliCheckInstance(p));
}

TEST_F(lang_objects, SlotsOfInstances) {
  ilValue cls = make_class("obBox", "(standardObject)", "(w 1) (h 2) (d)");
  ilValue b = ilMakeInstanceOf(cls);
  EXPECT_EQ(show(callv("slotValue", {b, sym("?")})), "(w h d)");
  EXPECT_EQ(show(callv("setSlotValue", {b, sym("h"), num(7)})), "7");
  EXPECT_EQ(show(callv("slotValue", {b, sym("h")})), "7");
  // Slot w reads unbound although its specification is (w 1): ilMakeInstanceOf leaves the 1
  // unused. Slot h shows 7 because it was set explicitly above.
  EXPECT_EQ(show(callv("slotValue", {b, sym("??")})), "(w unbound h 7 d unbound)");
  // Slot positions count from 0 in the order of the specifications, so w is 0 and d is 2. The
  // class may be given by name or as an object, and an unknown slot gives nil without an error.
  EXPECT_EQ(show(callv("_iliSlotIndex", {sym("obBox"), sym("w")})), "0");
  EXPECT_EQ(show(callv("_iliSlotIndex", {cls, sym("d")})), "2");
  EXPECT_EQ(callv("_iliSlotIndex", {sym("obBox"), sym("q")}), ilNil);
  EXPECT_EQ(show(callv("_iliGetSlotSpecs", {sym("obBox")})), "((w 1) (h 2) (d))");
  // Property operations on an instance go to its slots.
  EXPECT_EQ(show(callv("putprop", {b, num(3), sym("w")})), "3");
  EXPECT_EQ(show(callv("get", {b, sym("w")})), "3");
  EXPECT_EQ(show(callv("slotValue", {b, sym("w")})), "3");
  // The collection must leave the instance's slots and its link to the class intact; the next line
  // needs both to find h.
  ilGC();
  EXPECT_EQ(show(callv("slotValue", {b, sym("h")})), "7");

  // Each row makes its arguments when it runs: values kept only in a table
  // on the heap are out of the collector's sight, and a collection during an
  // earlier row hands their cells out again.
  const std::vector<std::pair<std::function<std::string()>, const char*>> rows = {
      {[] { return callo("slotValue", {num(1), sym("w")}); }, "error: *Error* slotValue: bad arguments - (1 w)"},
      {[&] { return callo("slotValue", {b, sym("q")}); }, "error: *Error* slotValue: no such slot - q"},
      {[&] { return callo("setSlotValue", {b, sym("q"), num(1)}); },
       "error: *Error* setSlotValue: no such named slot - q"},
      {[] { return callo("_iliSlotIndex", {sym("obNone"), sym("w")}); },
       "error: *Error* _ilSlotIndex: not a class object/name - obNone"},
      {[] { return callo("_iliGetSlotSpecs", {sym("obNone")}); },
       "error: *Error* _iliGetSlotSpecs: not a class object or class name - obNone"},
      {[] { return callo("classSuper", {num(1)}); }, "error: *Error* classSuper: not a class object or class name - 1"},
      {[] { return callo("classp", {num(1), sym("obNone")}); },
       "error: *Error* classp: second argument must be a class - obNone"},
      {[] { return callo("subclassp", {sym("obNone"), sym("t")}); },
       "error: *Error* subclassp: first argument must be a class - obNone"},
      {[] { return callo("subclassp", {sym("t"), sym("obNone")}); },
       "error: *Error* subclassp: second argument must be a class - obNone"},
      {[] { return callo("_iliEnsureClass", {str("x"), read1("(t)"), method_taking(0), ilNil, ilNil}); },
       "error: *Error* _iliEnsureClass: argument #1"},
      {[] { return callo("_iliEnsureClass", {sym("obX"), read1("(obNone)"), method_taking(0), ilNil, ilNil}); },
       "error: *Error* iliEnsureClass: super class must be a class object - obNone"},
      {[] {
         // The pair (1 . 2) ends in 2 and not in nil, so it is not a proper list and is refused as
         // a slot list.
         return callo("_iliEnsureClass", {sym("obX"), read1("(t)"), method_taking(0), ilCons(num(1), num(2)), ilNil});
       },
       "error: *Error* iliEnsureClass: slots must be a list of slot specifications - (1 . 2)"},
  };
  for (const auto& [call, expected] : rows) {
    const std::string got = call();
    EXPECT_EQ(got.substr(0, std::strlen(expected)), expected);
  }
}

// A generic function reads back as the source of its default method, not
// as the generic's own table words.
TEST_F(lang_objects, AGenericFunctionDecompilesAsItsDefaultMethod) {
  ilValue method = ilEval(read1("(lambda (x y) (plus x (times y 2)))"));
  ASSERT_TRUE(ilIsCellOf(method, IL_FUNOBJ));
  callv("_iliEnsureGeneric", {sym("obDecompiled"), method, table("methods"), ilSymT()});
  // The expected text is in infix notation, (y * 2) for (times y 2), so this line depends on the
  // printinfix switch being on, its default.
  EXPECT_EQ(show(iliVcodeDecomp(ilGetFunction(sym("obDecompiled")), -1, -1, false)), "lambda((x y) (x + (y * 2)))");
}

TEST_F(lang_objects, GenericFunctionsFindTheNearestMethod) {
  // The classes form a chain, obC under obB under obA, with obOther beside it. m0 is the default
  // method and m1 belongs to obA, so a lookup for obC has to climb two levels to find m1, while
  // obOther falls back to m0.
  ilValue a = make_class("obA", "(standardObject)", "(s0) (s1) (s2)");
  ilValue b = make_class("obB", "(obA)", "");
  ilValue c = make_class("obC", "(obB)", "");
  ilValue other = make_class("obOther", "(standardObject)", "");
  ilValue m0 = method_taking(1), m1 = method_taking(1), m2 = method_taking(1);
  callv("_iliEnsureGeneric", {sym("obDescribe"), m0, table("methods"), ilSymT()});
  EXPECT_EQ(callv("isGeneric", {sym("obDescribe")}), ilSymT());
  EXPECT_EQ(show(callv("_iliEnsureMethod", {sym("obDescribe"), sym("obA"), m1})), "obDescribe");
  ilValue g = ilGetFunction(sym("obDescribe"));

  // Receives the class whose method was found, not the class asked for: looking up obC gives obA
  // here and obB once obB has a method of its own.
  ilValue found = ilNil;
  EXPECT_EQ(iliFindMethod(g, c, &found), m1);
  EXPECT_EQ(found, a);
  EXPECT_EQ(iliFindMethod(g, c, &found), m1);  // now from the cache
  // getmethod reports the method defined for exactly that class and does not climb to
  // superclasses, so obC gives nil although iliFindMethod finds m1 for it. Without a class it
  // returns the default method.
  EXPECT_EQ(callv("getmethod", {sym("obDescribe"), sym("obC")}), ilNil);
  EXPECT_EQ(callv("getmethod", {sym("obDescribe"), sym("obA")}), m1);
  EXPECT_EQ(callv("getmethod", {sym("obDescribe")}), m0);
  EXPECT_EQ(iliFindMethod(g, other, &found), m0);

  // A method for the subclass replaces the cached answer.
  callv("_iliEnsureMethod", {sym("obDescribe"), sym("obB"), m2});
  // The same lookup gave m1 twice above. If adding a method left the cached answers in place, this
  // would still return m1 for obC.
  EXPECT_EQ(iliFindMethod(g, c, &found), m2);
  EXPECT_EQ(found, b);
  EXPECT_EQ(iliFindMethod(g, a, &found), m1);
  EXPECT_EQ(show(callv("_ilGetAllMethods", {sym("obDescribe")})).substr(0, 2), "(t");
  // The list holds a class and its method in turn, starting with t for the default. Three methods,
  // the default, obA's and obB's, make six elements.
  EXPECT_EQ(ilLength(callv("_ilGetAllMethods", {sym("obDescribe")})), 6);
  EXPECT_TRUE(iliCheckGeneric(g));

  // Slot accessors answer from the cache with their slot.
  callv("_iliEnsureGeneric", {sym("obS2"), m0, table("methods"), ilNil});
  ilValue s2 = ilGetFunction(sym("obS2"));
  // This generic was made with nil as the last argument, and m0 does not serve as its default: a
  // lookup without a matching method gives nil. A null third argument is allowed when the owning
  // class is not wanted.
  EXPECT_EQ(iliFindMethod(s2, a, nullptr), ilNil);
  callv("_iliAddReader", {sym("obA"), sym("obS2"), num(2)});
  // obC inherits the reader from obA. What comes back is not a function object but a word that
  // holds the slot number and whether the accessor reads or writes, so it has to be tested with
  // ilIsAccessorWord before it is used as a method.
  ilValue w = iliFindMethod(s2, c, &found);
  EXPECT_TRUE(ilIsAccessorWord(w));
  EXPECT_FALSE(ilAccessorIsWriter(w));
  EXPECT_EQ(ilAccessorSlot(w), 2);
  callv("_iliAddWriter", {sym("obOther"), sym("obS2"), num(0)});
  EXPECT_TRUE(ilAccessorIsWriter(iliFindMethod(s2, other, nullptr)));
  EXPECT_TRUE(iliCheckGeneric(s2));

  // The generic's methods and the cached answers have to survive a collection; the lookup
  // afterwards must still give obB's method for obC.
  ilGC();
  EXPECT_EQ(iliFindMethod(g, c, &found), m2);
}

// Under writeProtect and writeProtectAll a method moves to static space,
// and a second definition for the same class is refused.
TEST_F(lang_objects, ProtectedMethodsAreKeptInStaticSpace) {
  make_class("obP", "(standardObject)", "");
  callv("_iliEnsureGeneric", {sym("obGuarded"), method_taking(1), table("methods"), ilSymT()});
  ilValue method = method_taking(1);
  // Makes the later check meaningful: the method starts outside static space, so finding it there
  // means that the definition moved it.
  ASSERT_FALSE(ilIsOnStaticPage(method));
  // writeProtectAll is on by default, so turning on this one switch puts both into force.
  callv("sstatus", {sym("writeProtect"), ilSymT()});
  callv("_iliEnsureMethod", {sym("obGuarded"), sym("obP"), method});
  EXPECT_TRUE(ilIsOnStaticPage(callv("getmethod", {sym("obGuarded"), sym("obP")})));
  EXPECT_EQ(outcome([&] { return callv("_iliEnsureMethod", {sym("obGuarded"), sym("obP"), method_taking(1)}); }),
            "error: *Error* defmethod: method for class already defined and write protected - obGuarded(obP)");
  callv("sstatus", {sym("writeProtect"), ilNil});
  // Turning writeProtect on switches lazyComp off, so lazyComp has to be set again by hand to
  // return to the defaults.
  callv("sstatus", {sym("lazyComp"), ilSymT()});
}

// An instance prints as its class's printself method says; an instance of
// a class without one prints its address.
TEST_F(lang_objects, PrintselfMethodsPrintInstances) {
  ilValue shown = make_class("obShown", "(standardObject)", "");
  ilValue plain = make_class("obPlain", "(standardObject)", "");
  ilValue method = ilEvalForm(read1("(lambda (o) \"a shown object\")"));
  ASSERT_TRUE(ilIsCellOf(method, IL_FUNOBJ));
  // The last argument is nil, so the method is not a default for every class; it is then defined
  // for obShown alone. That is why the instance of obPlain still prints as an address.
  callv("_iliEnsureGeneric", {sym("printself"), method, table("methods"), ilNil});
  callv("_iliEnsureMethod", {sym("printself"), sym("obShown"), method});
  // The string returned by printself is printed without quotes, even inside a list.
  EXPECT_EQ(show(ilList2(ilMakeInstanceOf(shown), num(1))), "(a shown object 1)");
  // The address differs from run to run, so only the first nine characters, "stdobj@0x", are
  // compared.
  EXPECT_EQ(show(ilMakeInstanceOf(plain)).substr(0, 9), "stdobj@0x");
}

TEST_F(lang_objects, GenericDefinitionErrors) {
  make_class("obE", "(standardObject)", "");
  // This generic's default method requires two arguments. The row that defines a method with one
  // for obE is refused because the counts differ.
  callv("_iliEnsureGeneric", {sym("obTwo"), method_taking(2), table("methods"), ilSymT()});
  // Each row's arguments are made when the row runs and kept on the stack:
  // the collector scans the machine stack, not a vector's heap store, and
  // with the language's own pages a collected cell is handed out again at once.
  struct row {
    const char* fn;
    std::function<std::vector<ilValue>()> args;
    const char* expected;
  };
  const std::vector<row> rows = {
      {"_iliEnsureMethod", [&] { return std::vector<ilValue>{sym("obTwo"), sym("obNone"), method_taking(2)}; }, "error: *Error* defmethod: unknown class - obNone"},
      {"_iliEnsureMethod", [&] { return std::vector<ilValue>{sym("obTwo"), sym("obE"), method_taking(1)}; },
       "error: *Error* defmethod: argument list mismatch, incorrect # of required arguments - obTwo"},
      {"_iliEnsureGeneric", [&] { return std::vector<ilValue>{sym("obZero"), method_taking(0), table("m"), ilSymT()}; },
       "error: *Error* obZero: bad formal arglist, at least one argument expected"},
      {"_iliEnsureGeneric", [&] { return std::vector<ilValue>{sym("obBin"), ilGetFunction(sym("car")), table("m"), ilSymT()}; },
       "error: *Error* defgeneric: default method must be a funobj"},
      {"_iliEnsureGeneric", [&] { return std::vector<ilValue>{sym("car"), method_taking(1), table("m"), ilSymT()}; }, "error: *Error* defgeneric: function is write protected - car"},
      {"getmethod", [&] { return std::vector<ilValue>{sym("car")}; }, "error: *Error* getmethod: first argument must be a generic function - car"},
      {"getmethod", [&] { return std::vector<ilValue>{sym("obTwo"), sym("obNone")}; }, "error: *Error* getmethod: second argument must be a class - obNone"},
      {"_ilGetAllMethods", [&] { return std::vector<ilValue>{num(1)}; }, "error: *Error* _ilGetAllMethods: first argument must be a generic function - 1"},
      {"_iliAddReader", [&] { return std::vector<ilValue>{sym("obE"), sym("obNotGeneric"), num(0)}; }, "error: *Error* defclass: INTERNAL, generic function not defined"},
  };
  for (const row& r : rows) {
    // The row's arguments are made just before its call, so values from one row need not survive a
    // collection during an earlier one.
    const std::vector<ilValue> made = r.args();
    // The copy on the machine stack is what the collector sees during the call. Four places are
    // enough for the longest row, the _iliEnsureGeneric calls with four arguments; a longer row
    // would need a larger array.
    ilValue argv[4] = {};
    std::copy(made.begin(), made.end(), argv);
    const int argc = int(made.size());
    std::string got = outcome([&] { return ilCallBuiltin(sym(r.fn), argc, argv); });
    EXPECT_EQ(got.substr(0, std::strlen(r.expected)), r.expected) << r.fn;
  }
  ilValue g = ilGetFunction(sym("obTwo"));
  // A null class is an error in the lookup itself and does not fall back to the default method,
  // although obTwo has one.
  EXPECT_EQ(outcome([&] { return iliFindMethod(g, ilNil, nullptr); }), "error: *Error* unknown: non exitant class");
}

TEST_F(lang_objects, ClassReferencesBecomeNamesForContexts) {
  ilValue base = make_class("obSavedBase", "(standardObject)", "");
  ilValue cls = make_class("obSaved", "(obSavedBase)", "(v)");
  ilValue obj = ilMakeInstanceOf(cls);
  callv("_iliEnsureGeneric", {sym("obSavedFn"), method_taking(1), table("methods"), ilSymT()});
  ilValue g = ilGetFunction(sym("obSavedFn"));
  iliFindMethod(g, cls, nullptr);  // caches the default method for the class
  // The property gives the name under which references to obSavedBase are written out. The
  // conversion below uses obExportedBase in its place, while obSaved, which has no such property,
  // keeps its own name.
  ilPutProp(sym("obSavedBase"), sym("obExportedBase"), sym("cxtExport"));

  // After these calls the three objects refer to classes by symbol and no longer by class object:
  // classOf returns the symbol obSaved, and classSuper returns obExportedBase.
  iliObjectClassesToNames(obj);
  iliObjectClassesToNames(cls);
  iliObjectClassesToNames(g);
  EXPECT_EQ(show(callv("classOf", {obj})), "obSaved");
  EXPECT_EQ(show(callv("classSuper", {cls})), "obExportedBase");
  // The lookup above left the class in the generic's cache, and that reference is now a name too.
  // The checker finds it, so it returns false and prints a warning; after the conversion back the
  // same check passes.
  EXPECT_NE(warning_of([&] { EXPECT_FALSE(iliCheckGeneric(g)); }).find("has non class object"), std::string::npos);

  // Loaded where the exported name is a class of its own.
  ilValue exported = make_class("obExportedBase", "(standardObject)", "");
  // The names are looked up again, so the superclass of obSaved becomes the new class
  // obExportedBase and not the obSavedBase it was made with.
  iliObjectNamesToClasses(obj);
  iliObjectNamesToClasses(cls);
  iliObjectNamesToClasses(g);
  EXPECT_EQ(callv("classOf", {obj}), cls);
  EXPECT_EQ(callv("classSuper", {cls}), exported);
  // Converting back also enters obSaved among the subclasses of its new superclass. The old one
  // still lists it, so both counts are 1.
  EXPECT_EQ(ilLength(callv("_iliGetSubclasses", {sym("obExportedBase")})), 1);
  EXPECT_EQ(ilLength(callv("_iliGetSubclasses", {base})), 1);
  EXPECT_TRUE(iliCheckGeneric(g));
}

TEST_F(lang_objects, DispatchTraceFile) {
  TempDir dir;
  ilValue cls = make_class("obTraced", "(standardObject)", "");
  callv("_iliEnsureGeneric", {sym("obTracedFn"), method_taking(1), table("methods"), ilSymT()});
  std::string file = dir / "dispatch.log";
  // A file name starts the trace and nil stops it. The file is read after the stop, when its
  // contents are complete, and the single lookup between the two calls is what it records.
  callv("_iliDebugDispatch", {str(file.c_str())});
  iliFindMethod(ilGetFunction(sym("obTracedFn")), cls, nullptr);
  callv("_iliDebugDispatch", {ilNil});
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_NE(text.str().find("\nFM\n  GFGET obTracedFn"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find(" DFT"), std::string::npos) << text.str();
}

// ---- status switches -------------------------------------------------------------

// The context log is a file of the run's own under the user's temporary
// folder: a fixed name in /tmp would write through whatever stands there.
TEST_F(lang_objects, ContextLogIsAPrivateFileUnderTmpdir) {
  if (std::getenv("QVD_DEBUG_CONTEXTS")) GTEST_SKIP() << "the log is already open";
  TempDir dir;
  {
    // The setting holds for this block only, and the log has to be opened while it does, as the
    // file's place is decided then.
    tmpdir_setting tmpdir(dir.path);
    callv("sstatus", {sym("debugContext"), ilSymT()});
    EXPECT_EQ(callv("status", {sym("debugContext")}), ilSymT());
    callv("sstatus", {sym("debugContext"), ilNil});
  }
  EXPECT_EQ(callv("status", {sym("debugContext")}), ilNil);
  std::vector<std::string> logs;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
    logs.push_back(e.path().filename().string());
    struct stat st {};
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    // The mask 077 picks the permission bits of group and others. Mode 0600 gives 0 and passes;
    // 0644 gives 044 and fails.
    EXPECT_EQ(st.st_mode & 077, 0u) << "readable by the user only";
  }
  // Exactly one file may appear. Its name must begin with "context" and end in ".log"; what stands
  // between is left open.
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].rfind("context", 0), 0u) << logs[0];
  EXPECT_EQ(logs[0].substr(logs[0].size() - 4), ".log") << logs[0];
}

// traceArgs lives in the evaluator's hook flags word: turning it on sets
// the argument-recording bit and makes the hooks active; turning it off
// clears only its own bit.
TEST_F(lang_objects, TraceArgsIsTheEvaluatorsArgumentRecordingHookBit) {
  // Starts with an unrelated hook bit set, so that the checks can tell clearing one bit from
  // clearing the whole word: the step bit has to be there after traceArgs is turned on and still
  // there after it is turned off.
  iliES.hook_flags = iliHookStep;
  iliES.hooks_active = 0;
  callv("sstatus", {sym("traceArgs"), ilSymT()});
  EXPECT_EQ(iliES.hook_flags, iliHookStep | iliHookTraceArgs);
  EXPECT_NE(iliES.hooks_active, 0);
  callv("sstatus", {sym("traceArgs"), ilNil});
  EXPECT_EQ(iliES.hook_flags, iliHookStep);
  EXPECT_EQ(callv("status", {sym("traceArgs")}), ilNil);
  // A bit set by the hooks themselves reads back through the switch.
  iliES.hook_flags |= iliHookTraceArgs;
  EXPECT_EQ(callv("status", {sym("traceArgs")}), ilSymT());
  // The test wrote the evaluator's state directly, so it clears both fields itself; otherwise the
  // hooks would stay active in later tests.
  iliES.hook_flags = 0;
  iliES.hooks_active = 0;
}

TEST_F(lang_objects, StatusSwitchesDefaultsAndSettings) {
  // What each switch should read before anything is changed. Tests that ran earlier must have
  // restored what they set, or this comparison fails. debugContext depends on the environment,
  // because the variable has the log open from the start.
  const std::vector<std::pair<const char*, const char*>> defaults = {
      {"check", "t"}, {"integermode", "nil"}, {"mergemode", "t"}, {"printinfix", "t"}, {"gcdatabase", "nil"},
      {"gcstress", "nil"}, {"errsetTrace", "nil"}, {"stacktrace", "0"}, {"stacktraceDump", "nil"},
      {"writeProtect", "nil"}, {"writeProtectAll", "t"}, {"consHashing", "t"}, {"echoInput", "nil"},
      {"fullPrecision", "nil"}, {"tCovMode", "nil"}, {"tCovPrint", "nil"}, {"lazyComp", "t"}, {"debugLog", "nil"},
      {"multilineString", "t"}, {"keepNLInString", "nil"}, {"makeCxtShLib", "nil"}, {"loadCxtShLib", "nil"},
      {"warnUseBeforeDef", "nil"}, {"staticFunobj", "nil"}, {"trapDefs", "nil"}, {"traceArgs", "nil"},
      {"traceCons", "nil"}, {"debugMode", "nil"}, {"debugParser", "nil"},
      {"debugContext", std::getenv("QVD_DEBUG_CONTEXTS") ? "t" : "nil"}, {"sourceTracing", "nil"},
      {"autoReload", "nil"}, {"keepSrcInfo", "nil"}, {"optimizeTailCall", "nil"}, {"hiddenGC", "t"},
      {"inCxtBuild", "nil"}};
  for (const auto& [name, value] : defaults) EXPECT_EQ(show(callv("status", {sym(name)})), value) << name;
  EXPECT_FALSE(iliGetProtectNew());
  EXPECT_TRUE(iliGetEnforceProtect());

  // Every settable switch reads back what was set, then its default again.
  for (const auto& [name, value] : defaults) {
    std::string n = name;
    // These do not fit the t and nil cycle below. debugLog takes a file name and stacktrace a
    // number, and debugContext opens a log file; each is tried separately. inCxtBuild is only
    // read.
    if (n == "inCxtBuild" || n == "debugLog" || n == "debugContext" || n == "stacktrace") continue;
    bool on = std::strcmp(value, "t") == 0;
    // Each switch is set to the opposite of its default, and sstatus has to return the value it
    // was given.
    EXPECT_EQ(callv("sstatus", {sym(name), on ? ilNil : ilSymT()}), on ? ilNil : ilSymT());
    EXPECT_EQ(show(callv("status", {sym(name)})), on ? "nil" : "t") << name;
    // The two protection switches are what the definition checks do.
    if (n == "writeProtect") EXPECT_EQ(iliGetProtectNew(), !on);
    if (n == "writeProtectAll") EXPECT_EQ(iliGetEnforceProtect(), !on);
    callv("sstatus", {sym(name), on ? ilSymT() : ilNil});
    // Switches that move others: restore the whole default set.
    callv("sstatus", {sym("lazyComp"), ilSymT()});
    // Turning debugMode off brings writeProtectAll back on, and turning lazyComp on turns
    // writeProtect off. Running both after each switch undoes these side effects before the next
    // one is tested.
    callv("sstatus", {sym("debugMode"), ilNil});
  }
  // The second pass finds a switch that changed another one without the loop having put it right.
  for (const auto& [name, value] : defaults) EXPECT_EQ(show(callv("status", {sym(name)})), value) << name;

  callv("sstatus", {sym("stacktrace"), num(6)});
  EXPECT_EQ(show(callv("status", {sym("stacktrace")})), "6");
  callv("sstatus", {sym("stacktrace"), num(0)});

  EXPECT_EQ(callo("status", {sym("noSuchSwitch")}), "error: *Error* status: unknown switch - noSuchSwitch");
  EXPECT_EQ(callo("sstatus", {sym("noSuchSwitch"), ilSymT()}), "error: *Error* sstatus: unknown switch - noSuchSwitch");
  // Switch names are case sensitive: Check is unknown although check exists.
  EXPECT_EQ(callo("status", {sym("Check")}), "error: *Error* status: unknown switch - Check");
}

TEST_F(lang_objects, StatusSwitchSideEffects) {
  // writeProtect and lazyComp exclude each other: turning either one on switches the other off.
  callv("sstatus", {sym("writeProtect"), ilSymT()});
  EXPECT_EQ(callv("status", {sym("lazyComp")}), ilNil);
  callv("sstatus", {sym("lazyComp"), ilSymT()});
  EXPECT_EQ(callv("status", {sym("writeProtect")}), ilNil);
  // debugMode governs writeProtectAll in both directions, off while debugging and on again
  // afterwards.
  callv("sstatus", {sym("debugMode"), ilSymT()});
  EXPECT_EQ(callv("status", {sym("writeProtectAll")}), ilNil);
  callv("sstatus", {sym("debugMode"), ilNil});
  EXPECT_EQ(callv("status", {sym("writeProtectAll")}), ilSymT());
  // echoInput is mirrored in the variable _echo, which follows the switch both ways.
  callv("sstatus", {sym("echoInput"), ilSymT()});
  EXPECT_EQ(ilGetValue(sym("_echo")), ilSymT());
  callv("sstatus", {sym("echoInput"), ilNil});
  EXPECT_EQ(ilGetValue(sym("_echo")), ilNil);

  // The check switch governs setplist's test of odd lists.
  ilValue holder = sym("obPlistHolder");
  EXPECT_NE(outcome([&] { return callv("setplist", {holder, read1("(a 1 b)")}); }).find("even number"),
            std::string::npos);
  // With check off the same odd list is accepted and returned as it is. The switch is turned on
  // again right after, since it is shared with the other tests.
  callv("sstatus", {sym("check"), ilNil});
  EXPECT_EQ(outcome([&] { return callv("setplist", {holder, read1("(a 1 b)")}); }), "(a 1 b)");
  callv("sstatus", {sym("check"), ilSymT()});

  TempDir dir;
  std::string log = dir / "debug.log";
  // This switch is given a file name, but status reports plain t while the log is open. Opening a
  // second log while one is on gives a warning.
  callv("sstatus", {sym("debugLog"), str(log.c_str())});
  EXPECT_EQ(callv("status", {sym("debugLog")}), ilSymT());
  EXPECT_TRUE(kwIsFile(log.c_str()));
  EXPECT_NE(warning_of([&] { callv("sstatus", {sym("debugLog"), str((dir / "second.log").c_str())}); })
                .find("*WARNING* (sstatus): debugLog is already on"),
            std::string::npos);
  callv("sstatus", {sym("debugLog"), ilNil});
  EXPECT_EQ(callv("status", {sym("debugLog")}), ilNil);
}

// ---- non-local exits -----------------------------------------------------------

std::vector<std::string> events;
// Gives the function object behind a name, the form _catch and _unwindProtect are given for their
// body, handler and cleanup.
ilValue fn(const char* name) { return ilGetFunction(ilIntern(name)); }
ilValue throw_foo(int, ilValue*) { return callv("_throw", {sym("foo"), num(42)}); }
ilValue throw_bar(int, ilValue*) { return callv("_throw", {sym("bar"), num(7)}); }
ilValue give_one(int, ilValue*) { return num(1); }
// Called with the thrown tag and value, so throwing 42 to foo gives (caught foo 42). Returning the
// tag as well lets a test see what was thrown even when the catch accepts any tag.
ilValue handler(int, ilValue* a) { return ilList3(sym("caught"), a[0], a[1]); }
ilValue cleanup(int, ilValue*) {
  events.push_back("cleanup");
  return ilNil;
}
// Catches foo while its body throws bar. The throw has to pass this catch without running its
// handler and reach the one outside it.
ilValue catch_foo_around_bar(int, ilValue*) {
  return callv("_catch", {sym("foo"), fn("obThrowBar"), fn("obHandler")});
}
ilValue protected_throw(int, ilValue*) { return callv("_unwindProtect", {fn("obThrowFoo"), fn("obCleanup")}); }

void define_exit_builtins() {
  static bool done = false;
  if (done) return;
  done = true;
  define_builtin("obThrowFoo", throw_foo, 0, 0);
  define_builtin("obThrowBar", throw_bar, 0, 0);
  define_builtin("obGiveOne", give_one, 0, 0);
  define_builtin("obHandler", handler, 2, 2);
  define_builtin("obCleanup", cleanup, 0, 0);
  define_builtin("obCatchFooAroundBar", catch_foo_around_bar, 0, 0);
  define_builtin("obProtectedThrow", protected_throw, 0, 0);
}

TEST_F(lang_objects, CatchThrowAndUnwindProtect) {
  define_exit_builtins();
  struct row {
    ilValue tag;
    const char* body;
    const char* expected;
  };
  // The body runs inside a catch for the row's tag. A catch with the tag t also takes the throw to
  // foo, and its handler is told foo, not t. In the last row no catch matches, so the throw is an
  // error instead of an exit.
  const row rows[] = {
      {sym("foo"), "obGiveOne", "1"},
      {sym("foo"), "obThrowFoo", "(caught foo 42)"},
      {ilSymT(), "obThrowFoo", "(caught foo 42)"},
      {sym("bar"), "obCatchFooAroundBar", "(caught bar 7)"},
      {sym("bar"), "obThrowFoo", "error: *Error* throw: no handler or try to throw across toplevel"},
  };
  for (const row& r : rows)
    EXPECT_EQ(callo("_catch", {r.tag, fn(r.body), fn("obHandler")}), r.expected) << r.body;
  EXPECT_EQ(callo("_throw", {sym("foo"), num(1)}), "error: *Error* throw: no handler or try to throw across toplevel");

  events.clear();
  // The cleanup's own result, nil, is dropped: the value of the whole is the body's 1.
  EXPECT_EQ(callo("_unwindProtect", {fn("obGiveOne"), fn("obCleanup")}), "1");
  EXPECT_EQ(events.size(), 1u);
  events.clear();
  // The throw leaves through the protected body. The cleanup must run exactly once on the way, and
  // the throw then goes on to the outer catch with its tag and value unchanged.
  EXPECT_EQ(callo("_catch", {sym("foo"), fn("obProtectedThrow"), fn("obHandler")}), "(caught foo 42)");
  EXPECT_EQ(events.size(), 1u);
}

// ---- time values -----------------------------------------------------------------

TEST_F(lang_objects, TimeValuesAndTheirTexts) {
  ilValue now = callv("getCurrentTime", {});
  std::string text = ilGetString(now);
  // Month, day, time and year: the weekday is dropped.
  EXPECT_EQ(text.size(), 20u) << text;
  EXPECT_EQ(text.find("Mon "), std::string::npos);

  // The fields follow C's struct tm: seconds, minutes, hours, day of month, month from 0, years
  // since 1900, weekday, day of year and daylight saving, where -1 leaves the last to the library.
  // These give 2 January 2000, 03:04:05.
  ilValue fields = read_all("5 4 3 2 0 100 0 0 -1");
  ilValue t = ilCallBuiltinList(sym("_tmlistToTime"), fields);
  ilValue back = callv("_timeToTmlist", {t});
  EXPECT_EQ(show(ilCar(back)), "5");
  EXPECT_EQ(show(ilCar(ilCdr(ilCdr(ilCdr(back))))), "2");
  EXPECT_EQ(show(callv("_timeToString", {t, str("%Y-%m-%d %H:%M:%S")})), "\"2000-01-02 03:04:05\"");
  EXPECT_EQ(show(callv("_timeToString", {t})), "\"Jan 02 03:04:05 2000\"");
  EXPECT_EQ(callv("_timeToString", {t, str("")}), ilNil);
  // The two functions differ in how they fill the day: this one pads with a space, "Jan  2", and
  // _timeToString without a format pads with a zero, "Jan 02".
  EXPECT_EQ(show(callv("timeToString", {t})), "\"Jan  2 03:04:05 2000\"");

  // Month 12 is one past the last month, as months count from 0. It gives a warning and not an
  // error, and a time value is still returned.
  ilValue out_of_range = ilNil;
  std::string warning =
      warning_of([&] { out_of_range = ilCallBuiltinList(sym("_tmlistToTime"), read_all("0 0 0 1 12 100 0 0 -1")); });
  EXPECT_NE(warning.find("tm_mon value out of range [0..11] - 12"), std::string::npos) << warning;
  EXPECT_TRUE(ilIsFixnum(out_of_range));

  // The difference is in seconds, first time minus second: one minute later gives 60.
  EXPECT_EQ(show(callv("compareTime", {str("Jan 2 03:05:05 2000"), str("Jan 2 03:04:05 2000")})), "60");
  EXPECT_EQ(show(callv("getVersion", {})), "\"(Version not defined.)\"");
  EXPECT_EQ(show(callv("getVersion", {num(1)})), "\"(Sub-version not defined.)\"");

  ilValue m = iliMeasureTime([] {
    for (int i = 0; i < 1000; ++i) ilMakeString("x");
  });
  // The timings themselves vary from run to run, so only the shape is checked: four elements, the
  // first a float and the last an integer.
  EXPECT_EQ(ilLength(m), 4);
  EXPECT_TRUE(ilIsFloat(ilCar(m)));
  EXPECT_TRUE(ilIsFixnum(ilCar(ilCdr(ilCdr(ilCdr(m))))));
}

// ---- editor and shells -------------------------------------------------------------

std::vector<std::string> command_lines;
// Stands in for the command runner, so the test sees the exact command line without starting an
// editor. Returning 0 reports success, which is why ed gives t.
int record_command(const char* line) {
  command_lines.push_back(line);
  return 0;
}

TEST_F(lang_objects, EditorCommandLines) {
  // The previous runner is kept, because the last checks of this test run real commands and need
  // it back.
  ilCommandRunner old = ilSetCommandRunner(record_command);
  ilValue editor = sym("editor");
  ilValue saved = ilGetValue(editor);
  struct row {
    ilValue editor_value;
    const char* fn;
    const char* file;
    const char* command;
    const char* editor_after;
  };
  // emacs is given -nw, and the variable editor itself is changed to keep it. An xterm without
  // -title gets one naming the file, but the variable stays as it was. The function vi ignores the
  // variable. A file name with special characters is put in single quotes, with each quote inside
  // it written as '\'', so the shell sees one word.
  const row rows[] = {
      {str("emacs"), "ed", "/tmp/a.il", "emacs -nw /tmp/a.il", "\"emacs -nw\""},
      {str("xterm -e vim"), "ed", "/tmp/a.il", "xterm -title /tmp/a.il  -e vim /tmp/a.il", "\"xterm -e vim\""},
      {str("xterm -title t -e vim"), "ed", "/tmp/a.il", "xterm -title t -e vim /tmp/a.il", "\"xterm -title t -e vim\""},
      {ilNil, "ed", "/tmp/a.il", "vi /tmp/a.il", "nil"},
      {str("emacs"), "vi", "/tmp/a.il", "vi /tmp/a.il", "\"emacs\""},
      {str("vi"), "ed", "/tmp/x'; rm -rf y", "vi '/tmp/x'\\''; rm -rf y'", "\"vi\""},
  };
  for (const row& r : rows) {
    ilSetValue(editor, r.editor_value);
    command_lines.clear();
    EXPECT_EQ(callv(r.fn, {str(r.file)}), ilSymT());
    ASSERT_EQ(command_lines.size(), 1u);
    EXPECT_EQ(command_lines[0], r.command);
    EXPECT_EQ(show(ilGetValue(editor)), r.editor_after);
  }
  // Without an argument the last edited file is edited again.
  command_lines.clear();
  ilSetValue(editor, ilNil);
  callv("ed", {str("/tmp/b.il")});
  // Without an argument, ed goes back to the file of the call before, /tmp/b.il.
  callv("ed", {});
  EXPECT_EQ(command_lines.back(), "vi /tmp/b.il");

  command_lines.clear();
  callv("sh", {});
  callv("csh", {str("ls")});
  callv("csh", {});
  // With an argument the command is passed to csh through -c in double quotes; without one the
  // bare shell name is run.
  EXPECT_EQ(command_lines, (std::vector<std::string>{"sh", "csh -c \"ls\"", "csh"}));
  EXPECT_EQ(callo("csh", {str(std::string(1005, 'x').c_str())}), "error: *Error* csh: command exceeds buffer");
  ilSetCommandRunner(old);
  ilSetValue(editor, saved);

  // The platform's command processor, waited for.
  EXPECT_EQ(callv("sh", {str("exit 0")}), ilSymT());
  EXPECT_EQ(callv("shell", {str("exit 0")}), ilSymT());
  EXPECT_EQ(callv("sh", {str("exit 3")}), ilNil);
  // system returns the exit status as a number, while sh turns it into t for 0 and nil for
  // anything else.
  EXPECT_EQ(show(callv("system", {str("exit 3")})), "3");
}

// ---- compiler expansions -------------------------------------------------------------

TEST_F(lang_objects, ForeachAndSetofExpansions) {
  struct row {
    const char* form;
    const char* expansion;
  };
  // foreach uses mapc unless a mapping function is named first, and several variables need a list
  // each. setof with its variable in parentheses becomes a mapcan whose body gives a one-element
  // list or nil: if only 2 of (1 2 3) passes, the pieces nil, (2) and nil join to (2). With a bare
  // symbol the form is left unchanged.
  const row rows[] = {
      {"(foreach x l (print x))", "(mapc (lambda (x) (print x)) l)"},
      {"(foreach mapcar x l (f x) (g x))", "(mapcar (lambda (x) (f x) (g x)) l)"},
      {"(foreach (x y) l1 l2 (f x y))", "(mapc (lambda (x y) (f x y)) l1 l2)"},
      {"(foreach maplist (x y) l1 l2 x)", "(maplist (lambda (x y) x) l1 l2)"},
      {"(foreach 3 l x)", "error: *Error* foreach: second arg must be a symbol or list of symbols"},
      {"(foreach (x 2) l1 l2 x)", "error: *Error* foreach: formal argument list can only contain (unquoted) symbols - 2"},
      {"(setof (x) l (p x))", "(mapcan (lambda (x) (if (p x) (ncons x))) l)"},
      {"(setof x l (p x))", "(setof x l (p x))"},
      {"(setof (x y) l (p x))", "error: *Error* setof: improper argument list"},
  };
  // Expansions are compared as lists, whatever notation calls print in.
  ilPrinterSwitchState().printinfix = false;
  for (const row& r : rows) {
    ilValue form = read1(r.form);
    bool setof = std::strncmp(r.form, "(setof", 6) == 0;
    std::string got = outcome([&] { return setof ? iliExpandSetof(form) : iliExpandForeach(form); });
    EXPECT_EQ(got.substr(0, std::strlen(r.expansion)), r.expansion) << r.form;
  }
  // Later tests expect infix output, so the switch is turned on again once the rows are done.
  ilPrinterSwitchState().printinfix = true;
}

// ---- file system -----------------------------------------------------------------------

TEST_F(lang_objects, FileTestsAlongTheLoadPath) {
  TempDir dir;
  ::mkdir((dir / "one").c_str(), 0755);
  ::mkdir((dir / "two").c_str(), 0755);
  dir.write("two/lib.il", "x");
  ilValue path_sym = sym("_ILPath");
  ilValue saved = ilGetValue(path_sym);
  // The file lib.il exists in the second directory only, so the lookups that follow succeed only
  // if the search goes on past the first.
  ilSetValue(path_sym, ilList2(str((dir / "one").c_str()), str((dir / "two").c_str())));
  EXPECT_EQ(callv("isFile", {str("lib.il")}), ilSymT());
  // A path given as an argument replaces _ILPath for that call. The directory one lacks the file,
  // so the result is nil. The next line shows that a single string is accepted as a path too.
  EXPECT_EQ(callv("isFile", {str("lib.il"), ilList2(str((dir / "one").c_str()), ilNil)}), ilNil);
  EXPECT_EQ(callv("isFile", {str("lib.il"), str((dir / "two").c_str())}), ilSymT());
  EXPECT_EQ(callv("isDir", {str("lib.il")}), ilNil);
  EXPECT_EQ(callv("isFileName", {str("lib.il")}), ilSymT());
  EXPECT_EQ(callv("isReadable", {str("lib.il")}), ilSymT());
  EXPECT_EQ(callv("isLink", {str("lib.il")}), ilNil);
  EXPECT_EQ(show(callv("fileLength", {str("lib.il")})), "1");
  char buffer[ilFileNameMax];
  // When nothing is found, the buffer still receives a name: the one formed with the first
  // directory of the path.
  EXPECT_FALSE(ilSearchPath(buffer, "absent.il", kwIsFile, ilNil));
  EXPECT_EQ(std::string(buffer), dir / "one/absent.il");
  // A relative name is created in the first directory of the path.
  EXPECT_EQ(callv("createDir", {str("made")}), ilSymT());
  EXPECT_TRUE(kwIsDir((dir / "one/made").c_str()));
  // A directory that already exists gives nil and not an error.
  EXPECT_EQ(callv("createDir", {str("made")}), ilNil);
  ilSetValue(path_sym, saved);
}

TEST_F(lang_objects, CreatingDeletingAndListing) {
  TempDir dir;
  std::string sub = dir / "sub", file = dir / "f.txt";
  EXPECT_EQ(callv("createDir", {str(sub.c_str())}), ilSymT());
  EXPECT_EQ(callv("createDir", {str(sub.c_str())}), ilNil);
  EXPECT_EQ(callv("isDir", {str(sub.c_str())}), ilSymT());
  dir.write("f.txt", "hello");
  EXPECT_EQ(callv("isFile", {str(file.c_str())}), ilSymT());
  EXPECT_EQ(callv("isFile", {str(sub.c_str())}), ilNil);
  EXPECT_EQ(show(callv("fileLength", {str(file.c_str())})), "5");
  EXPECT_TRUE(ilIsFixnum(callv("fileTimeModified", {str(file.c_str())})));
  EXPECT_EQ(callv("fileTimeModified", {str((dir / "absent").c_str())}), ilNil);

  // The listing includes the entries "." and "..", so a caller that walks directories has to skip
  // them.
  std::string listing = show(callv("getDirFiles", {str(dir.path.c_str())}));
  for (const char* name : {"\"f.txt\"", "\"sub\"", "\".\"", "\"..\""})
    EXPECT_NE(listing.find(name), std::string::npos) << listing;

  std::string renamed = dir / "g.txt";
  EXPECT_EQ(callv("renameFile", {str(file.c_str()), str(renamed.c_str())}), ilSymT());
  // The source was renamed by the call before and no longer exists. As with a second delete, the
  // answer is nil.
  EXPECT_EQ(callv("renameFile", {str(file.c_str()), str(renamed.c_str())}), ilNil);
  EXPECT_EQ(callv("deleteFile", {str(renamed.c_str())}), ilSymT());
  EXPECT_EQ(callv("deleteFile", {str(renamed.c_str())}), ilNil);
  EXPECT_EQ(callv("deleteDir", {str(sub.c_str())}), ilSymT());
  EXPECT_EQ(callv("deleteDir", {str(sub.c_str())}), ilNil);

  ::mkdir(sub.c_str(), 0755);
  // Gives the directory a file, so that deleteDir in the rows below meets one that is not empty.
  dir.write("sub/inside", "x");
  dir.write("plain", "x");
  struct row {
    const char* fn;
    std::string arg;
    std::string expected;
  };
  // These cases raise errors, whereas a missing file in deleteFile or renameFile above gave nil.
  // deleteFile refuses a directory by name, and deleteDir a directory that still has contents.
  const std::vector<row> rows = {
      {"deleteFile", sub, "error: *Error* deleteFile: is a directory - \"" + sub + "\""},
      {"deleteDir", sub, "error: *Error* deleteDir: directory not empty - \"" + sub + "\""},
      {"getDirFiles", dir / "absent", "error: *Error* getDirFiles: nonexistent or permission denied - \"" + (dir / "absent") + "\""},
      {"getDirFiles", dir / "plain", "error: *Error* getDirFiles: not a directory - \"" + (dir / "plain") + "\""},
      {"fileLength", dir / "absent", "error: *Error* fileLength: no such file or directory - \"" + (dir / "absent") + "\""},
      {"makeTempFileName", "", "error: *Error* ilMakeTempFileName: Empty string not allowed"},
      {"makeTempFileName", std::string(1024, 'a'), "error: *Error* ilMakeTempFileName: String buffer overflow"},
      {"changeWorkingDir", dir / "absent", "error: *Error* changeWorkingDir: no such file or directory - \"" + (dir / "absent") + "\""},
  };
  for (const row& r : rows) EXPECT_EQ(callo(r.fn, {str(r.arg.c_str())}), r.expected) << r.fn;
  EXPECT_EQ(callo("pprof", {num(1)}), "error: *Error* pprof: arg should be filename or nil - 1");
  EXPECT_EQ(callv("pprof", {ilNil}), ilSymT());

  // The file begins with a byte of value 2, which is what isFileEncrypted reports as encrypted. A
  // file without it and a file that does not exist both give nil.
  dir.write("enc", std::string("\002rest"));
  EXPECT_EQ(callv("isFileEncrypted", {str((dir / "enc").c_str())}), ilSymT());
  EXPECT_EQ(callv("isFileEncrypted", {str((dir / "plain").c_str())}), ilNil);
  EXPECT_EQ(callv("isFileEncrypted", {str((dir / "absent").c_str())}), ilNil);
}

TEST_F(lang_objects, TemporaryNamesAndWorkingDirectory) {
  TempDir dir;
  std::string name = ilGetString(callv("makeTempFileName", {str((dir / "verylongnameXXX").c_str())}));
  // The last part of the name is cut to its first eight letters, "verylong", and six characters
  // are added, so "verylongnameXXX" becomes a name of 14. The file itself already exists when the
  // function returns.
  EXPECT_EQ(name.substr(0, (dir / "verylong").size()), dir / "verylong");
  EXPECT_EQ(name.size(), (dir / "verylong").size() + 6);
  EXPECT_TRUE(kwIsFile(name.c_str()));

  char here[1024];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  const char* home = std::getenv("HOME");
  // The value is copied because the setenv below may overwrite the text that home points to. The
  // pointer is kept just to tell a HOME that was not set from an empty one.
  std::string saved_home = home ? home : "";
  ::setenv("HOME", dir.path.c_str(), 1);
  // Static so that the lambda below can use it without a capture; a lambda with a capture could
  // not be passed as a plain function pointer.
  static std::string notified;
  ilSetChangeDirNotifier([](const char* d) { notified = d; });
  // Without an argument the directory changes to HOME, here the temporary folder. Paths under HOME
  // are shown with ~, both by getWorkingDir and in what the notifier receives.
  EXPECT_EQ(callv("changeWorkingDir", {}), ilSymT());
  EXPECT_EQ(notified, "~");
  EXPECT_EQ(show(callv("getWorkingDir", {})), "\"~\"");
  ::mkdir((dir / "deeper").c_str(), 0755);
  callv("changeWorkingDir", {str("deeper")});
  EXPECT_EQ(notified, "deeper");
  EXPECT_EQ(show(callv("getWorkingDir", {})), "\"~/deeper\"");
  // The working directory belongs to the whole process. It is set back before the temporary folder
  // goes out of scope, so that later tests do not run from inside it.
  ASSERT_EQ(::chdir(here), 0);
  if (home)
    ::setenv("HOME", saved_home.c_str(), 1);
  else
    ::unsetenv("HOME");
}

TEST_F(lang_objects, TagFileLookups) {
  TempDir dir;
  dir.write("tags", "aa 1\nab 2\nabc 3\n");
  std::string tags = dir / "tags";
  // A lookup needs the whole tag: ab finds its own line and not abc, and a, though it begins three
  // of the tags, gives nil. The result is the list of the forms that follow the tag on its line.
  EXPECT_EQ(show(callv("lookupTag", {str("ab"), str(tags.c_str())})), "(2)");
  EXPECT_EQ(show(callv("lookupTag", {str("aa"), str(tags.c_str())})), "(1)");
  EXPECT_EQ(show(callv("lookupTag", {str("abc"), str(tags.c_str())})), "(3)");
  EXPECT_EQ(callv("lookupTag", {str("a"), str(tags.c_str())}), ilNil);
  EXPECT_EQ(callv("lookupTag", {str("zz"), str(tags.c_str())}), ilNil);
  std::string partial = show(callv("lookupPartialTag", {str("ab"), str(tags.c_str())}));
  // Two tags begin with ab, and which of the two is met first is left open.
  EXPECT_TRUE(partial == "(ab 2)" || partial == "(abc 3)") << partial;
  EXPECT_EQ(callv("lookupTag", {str("ab"), str((dir / "absent").c_str())}), ilNil);
  dir.write("empty", "");
  EXPECT_EQ(callv("lookupTag", {str("ab"), str((dir / "empty").c_str())}), ilNil);

  // Every tag of a larger sorted file is found by the bisection, with lines
  // of uneven lengths and blank lines between them.
  std::string text;
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    char tag[16];
    // The number is padded with zeros so that text order equals number order: t0000, t0007, t0014
    // and so on to t2093. The bisection needs the lines sorted as text.
    std::snprintf(tag, sizeof tag, "t%04d", i * 7);
    names.push_back(tag);
    // Tab and space take turns as the separator, and the string at the end has 0 to 12 letters.
    // For i = 2 the line is t0014 (v 2) "xx", and the lookup must return ((v 2) "xx").
    text += std::string(tag) + (i % 2 ? "\t" : " ") + "(v " + std::to_string(i) + ") \"" + std::string(i % 13, 'x') + "\"\n";
    if (i % 17 == 0) text += "\n";
  }
  dir.write("big", text);
  std::string big = dir / "big";
  for (size_t i = 0; i < names.size(); ++i) {
    std::string expected = "((v " + std::to_string(i) + ") \"" + std::string(i % 13, 'x') + "\")";
    EXPECT_EQ(show(callv("lookupTag", {str(names[i].c_str()), str(big.c_str())})), expected) << names[i];
  }
  // t0001 would lie between t0000 and t0007, so the search has to end between two neighbouring
  // lines with nil.
  EXPECT_EQ(callv("lookupTag", {str("t0001"), str(big.c_str())}), ilNil);
}

TEST_F(lang_objects, SystemDescriptions) {
  ilValue system_name = callv("getSystemName", {});
  // Names, login and folders differ between machines, so only the length or the type of each
  // answer is checked.
  EXPECT_EQ(ilLength(system_name), 5);
  EXPECT_TRUE(ilIsString(callv("getLogin", {})));
  EXPECT_TRUE(ilIsString(callv("getTempDir", {})));
  EXPECT_EQ(callv("hprofSetFileName", {str("x")}), ilSymT());
}

}  // namespace
