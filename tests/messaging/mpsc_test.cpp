// The messaging library's build without the interpreter: its values, the
// freeing of shared and cyclic structure, the arena, the error mechanism and
// the properties of its handles.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "messaging/event_manager.h"
#include "messaging/messaging.h"
#include "messaging/mpsc.h"
#include "messaging/mpsc_printed.h"
#include "platform/net_socket.h"
#include "support/temp_folder.h"

// Named, so that its helpers keep apart from the other files of a unity build.
namespace mpsc_client_test {

using namespace mpsc;

// Shared by every test of this process and not emptied by the fixture, so a test that counts the
// texts or reads the first one clears it beforehand.
std::vector<std::string> hook_texts;
void hook(const char* text) { hook_texts.push_back(text); }

// Starts the library at most once in this process, however many tests call it. The version is
// compared only if nothing else had initialized the library, since a repeated mpscInit returns an
// empty string.
void start_client() {
  static bool started = false;
  if (started) return;
  started = true;
  // A writable array and not a literal, because argv holds plain char pointers. The trailing
  // nullptr is not counted in argc.
  char program[] = "kv_mpsc_test";
  char* argv[] = {program, nullptr};
  int argc = 1;
  // Another test of the program may have started it.
  bool first = !mpscIsInitialized();
  std::string version = mpscInit(&argc, argv);
  if (first) {
    EXPECT_EQ("MPSC 2.0", version);
  }
}

std::string printed(mpsValue v) { return mpsc_printed(v); }

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

mpsc_prop_value number_value(int n) {
  mpsc_prop_value v;
  v.number = n;
  return v;
}
mpsc_prop_value text_value(const char* text) {
  mpsc_prop_value v;
  v.text = text;
  return v;
}

class mpsc_values : public ::testing::Test {
 protected:
  // The error hook is registered again before each test, so the texts reach hook_texts even if
  // another test of the program had set a different one.
  void SetUp() override {
    start_client();
    mpsRegErrorHook(hook);
  }
};

TEST_F(mpsc_values, a_second_start_changes_nothing) {
  char program[] = "other";
  char* argv[] = {program, nullptr};
  int argc = 1;
  // Held as a std::string copy, so the later comparison is with the old text even if the second
  // start were to write over the library's own storage.
  std::string session = mpsDefaultSessionName();
  EXPECT_STREQ("", mpscInit(&argc, argv));
  EXPECT_EQ(session, mpsDefaultSessionName());
  // A find result of 0 means that the text begins with the process number and "@"; what follows is
  // left open.
  EXPECT_EQ(0u, std::string(mpscProcessIdText()).find(std::to_string(::getpid()) + "@"));
}

TEST_F(mpsc_values, equality_crosses_numbers_and_nothing_else) {
  struct equality_case {
    const char* name;
    mpsValue a, b;
    bool equal;
  };
  // The float rows bracket the tolerance: a difference of 0.0000005 still counts as equal, one of
  // 0.1 does not. Both orders of operands are tried where an integer meets a float. Lists compare
  // element by element with the same rules, so ( 1 "a" ) equals ( 1.0 "a" ), while a list with an
  // extra nil at the end is a different list.
  const equality_case cases[] = {
      {"1 and 1.0", mpsMakeInt(1), mpsMakeFloat(1.0), true},
      {"1.0 and 1", mpsMakeFloat(1.0), mpsMakeInt(1), true},
      {"1.0 and 1.0000005", mpsMakeFloat(1.0), mpsMakeFloat(1.0000005), true},
      {"1.0 and 1.1", mpsMakeFloat(1.0), mpsMakeFloat(1.1), false},
      {"1.1 and 1.0", mpsMakeFloat(1.1), mpsMakeFloat(1.0), false},
      {"1 and 1.5", mpsMakeInt(1), mpsMakeFloat(1.5), false},
      {"strings by text", mpsMakeString("ab"), mpsMakeString("ab"), true},
      {"strings by case", mpsMakeString("ab"), mpsMakeString("AB"), false},
      {"a string and a symbol", mpsMakeString("a"), mpsIntern("a"), false},
      {"lists by elements", mpsList2(mpsMakeInt(1), mpsMakeString("a")),
       mpsList2(mpsMakeFloat(1.0), mpsMakeString("a")), true},
      {"lists of other length", mpsList1(mpsMakeInt(1)), mpsList2(mpsMakeInt(1), nullptr), false},
      {"remote pointers by text", mpsMakeRemotePtr("4@5:0x10"), mpsMakeRemotePtr("4@5:0x10"), true},
      {"local and remote pointers", mpsMakePtr(nullptr), mpsMakeRemotePtr(""), false},
      {"arrays only when identical", mpsMakeArray(1), mpsMakeArray(1), false},
      {"nil and nil", nullptr, nullptr, true},
      {"nil and an empty string", nullptr, mpsMakeString(""), false},
  };
  // The values are made when the table is initialized, so each row has to be freed here, nil and
  // symbols included; the deep free must accept both.
  for (const equality_case& c : cases) {
    EXPECT_EQ(c.equal, mpsEqual(c.a, c.b)) << c.name;
    mpsFreeDeep(c.a);
    mpsFreeDeep(c.b);
  }
}

TEST_F(mpsc_values, lists_build_print_and_index) {
  // "%s" makes a string and "%d" an integer; the blank between them adds no element. In the
  // printed form each element brings its own leading blank, hence the one before the opening
  // parenthesis.
  mpsValue l = mpsBuildList("%s %d", "a", 5);
  EXPECT_EQ(" ( \"a\" 5 )", printed(l));
  EXPECT_EQ(2, mpsLength(l));
  EXPECT_EQ(0, mpsLength(nullptr));
  // mpsNth counts list elements from 1, so 1 is "a", 2 is the integer and 3 is past the end and
  // gives nil. Arrays, further down, count from 0.
  EXPECT_STREQ("a", mpsStringValue(mpsNth(l, 1)));
  EXPECT_EQ(nullptr, mpsNth(l, 3));
  mpsFreeDeep(l);
  // Characters outside a conversion, unknown conversions and a "%" at the
  // very end add nothing and take no argument.
  l = mpsBuildList("x%?%q%S%f%", "add", 2.5);
  EXPECT_EQ(" ( __MPSVAR__ add 2.5 )", printed(l));
  mpsFreeDeep(l);
  EXPECT_EQ(nullptr, mpsBuildList("no conversions"));

  // Elements never set are nil and print as such. With three elements the valid indexes are 0 to
  // 2, and reading index 3 gives nil instead of an error.
  mpsValue a = mpsMakeArray(3);
  mpsSetNth(a, 0, mpsMakeInt(7));
  EXPECT_EQ(7, mpsIntValue(mpsNth(a, 0)));
  EXPECT_EQ(nullptr, mpsNth(a, 3));
  EXPECT_EQ(" [ 7 nil nil ]", printed(a));
  mpsFreeDeep(a);

  struct printed_case {
    mpsValue v;
    const char* text;
  };
  // None of these is a list, so each has length 0. The function prints by its name even with a
  // null handle, and an empty integer array prints nothing at all, not even the leading blank.
  const printed_case atoms[] = {
      {mpsMakeEF(nullptr, mpsIntern("add")), " #add#"},
      {mpsMakeRemotePtr("1@2:0x3"), " rptr:1@2:0x3"},
      {mpsMakeInt(3), " 3"},
      {mpsMakeIntArray(0, nullptr), ""},
  };
  for (const printed_case& c : atoms) {
    EXPECT_EQ(c.text, printed(c.v));
    EXPECT_EQ(0, mpsLength(c.v));
    mpsFreeDeep(c.v);
  }

  struct join_case {
    const char* name;
    mpsValue first, second;
    const char* joined;
  };
  // An atom is treated as a list of one element, so all four ways of joining 1 and 2 give the same
  // flat list; two nils stay nil and do not become a list of nils.
  const join_case joins[] = {
      {"two atoms", mpsMakeInt(1), mpsMakeInt(2), " ( 1 2 )"},
      {"two lists", mpsList1(mpsMakeInt(1)), mpsList1(mpsMakeInt(2)), " ( 1 2 )"},
      {"a list and an atom", mpsList1(mpsMakeInt(1)), mpsMakeInt(2), " ( 1 2 )"},
      {"an atom and a list", mpsMakeInt(1), mpsList1(mpsMakeInt(2)), " ( 1 2 )"},
      {"nothing", nullptr, nullptr, " nil"},
  };
  for (const join_case& j : joins) {
    // Only the result is freed afterwards, so both operands count as handed over to the join and
    // must not be used or freed again by the caller.
    mpsValue joined = mpsJoin(j.first, j.second);
    EXPECT_EQ(j.joined, printed(joined)) << j.name;
    mpsFreeDeep(joined);
  }
}

TEST_F(mpsc_values, public_type_codes) {
  struct type_case {
    mpsValue v;
    int code;
  };
  // Nil and a list that holds nil share code 3: nil counts as the empty list and has no code of
  // its own. The numbers are written out and not taken from named constants, so a renumbering
  // shows up here.
  const type_case cases[] = {
      {nullptr, 3},
      {mpsList1(nullptr), 3},
      {mpsIntern("x"), 2},
      {mpsMakeFloat(1), 6},
      {mpsMakeString("x"), 7},
      {mpsMakeArray(1), 8},
      {mpsMakeFloatArray(0, nullptr), 13},
      {mpsMakePtr(nullptr), 15},
  };
  for (const type_case& c : cases) {
    EXPECT_EQ(c.code, mpsTypeOf(c.v)) << printed(c.v);
    mpsFreeDeep(c.v);
  }
}

// Shared and cyclic structure is released once and without looping; the
// sanitizer build sees a second free or a leak.
TEST_F(mpsc_values, deep_free_releases_shared_and_cyclic_structure_once) {
  // The same string is both the first and the third element, so a free that simply follows every
  // car would release it twice.
  mpsValue s = mpsMakeString("twice");
  mpsFreeDeep(mpsList3(s, mpsIntern("sym"), s));

  mpsValue cycle = mpsList2(mpsMakeInt(1), mpsMakeString("x"));
  // The last cell now points back to the first, so the list has no end: a walk that waits for nil
  // would loop for ever or step into freed cells.
  mpsSetCdr(mpsLastCell(cycle), cycle);
  mpsFreeDeep(cycle);

  // Sharing through an array: both slots hold the same inner list, and the array is itself an
  // element of a list.
  mpsValue a = mpsMakeArray(2);
  mpsValue inner = mpsList1(mpsMakeFloat(2));
  mpsSetNth(a, 0, inner);
  mpsSetNth(a, 1, inner);
  mpsFreeDeep(mpsList2(a, mpsMakeRemotePtr("r")));

  // A copy owns its own cells: freeing it leaves the original intact.
  mpsValue original = mpsList2(mpsMakeString("kept"), mpsList1(mpsMakeInt(3)));
  mpsValue copy = mpsCopyDeep(original);
  EXPECT_TRUE(mpsEqual(original, copy));
  mpsFreeDeep(copy);
  EXPECT_EQ(" ( \"kept\" ( 3 ) )", printed(original));
  mpsFreeDeep(original);

  // A typed array owns its vector, and so does its copy.
  char** texts = static_cast<char**>(std::malloc(2 * sizeof(char*)));
  texts[0] = strdup("one");
  texts[1] = strdup("two");
  mpsValue strings = mpsMakeStringArray(2, texts);
  mpsValue strings_copy = mpsCopyDeep(strings);
  mpsFreeDeep(strings);
  EXPECT_STREQ("two", static_cast<char**>(mpsTypedArrayVector(strings_copy))[1]);
  mpsFreeDeep(strings_copy);

  // s is given a new string inside the call, as the first one was freed above. mpsFreeSpine
  // releases the cells alone, so the string is still readable and has to be freed separately.
  mpsValue spine = mpsList2(s = mpsMakeString("element"), mpsIntern("y"));
  mpsFreeSpine(spine);
  EXPECT_STREQ("element", mpsStringValue(s));
  mpsFreeDeep(s);
}

TEST_F(mpsc_values, the_encapsulated_function_table_grows_by_blocks_and_goes_stale_with_its_handle) {
  mpsHandle* h = mpsMakeHandle(MPSC_IMPORT);
  ASSERT_NE(nullptr, h);
  // The starting size is read and not assumed, as earlier tests may already have made the table
  // grow.
  size_t slots = mpsEFTableSlots();
  std::vector<mpsValue> made;
  // Fill what is free, then one more.
  while (mpsEFTableSlots() == slots) made.push_back(mpsMakeEF(h, mpsIntern("f")));
  EXPECT_EQ(slots + 200, mpsEFTableSlots());
  // Invalidating clears the handle in each function made for it but does not free them: they
  // remain values of their holders, who still have to release them.
  mpsInvalidateEFs(h);
  for (mpsValue e : made) EXPECT_EQ(nullptr, static_cast<mps_ef*>(e)->handle);
  // A freed function leaves its slot to the next.
  for (mpsValue e : made) mpsFreeDeep(e);
  // Every function made above has been freed by now, so this one must find a free slot and the
  // table must not grow a second time.
  mpsFreeDeep(mpsMakeEF(h, mpsIntern("g")));
  EXPECT_EQ(slots + 200, mpsEFTableSlots());
  mpsFreeHandle(mpsObsoleteHandle(h));
}

TEST_F(mpsc_values, handle_properties_follow_the_kind_of_handle) {
  hook_texts.clear();
  mpsHandle* client = mpsMakeHandle(MPSC_CLIENT);
  mpsHandle* exp = mpsMakeHandle(MPSC_EXPORT);
  // The service lives on the stack and both handles point to it, so freeing a handle must not
  // delete its service.
  mpsc_service service;
  service.tool = "T";
  service.host = "h";
  service.wb_name = "peer";
  service.functions = {mpsIntern("first"), mpsIntern("second")};
  client->service = exp->service = &service;
  mpsc_prop_value v;
  // A property that does not suit the kind of handle gives false, an empty text and one report
  // through the hook. The host below is allowed for the same client.
  EXPECT_FALSE(mpsGetHandleProp(client, MPSC_PROP_TOOL, &v));
  ASSERT_EQ(1u, hook_texts.size());
  EXPECT_EQ("MPSC: toolName not applicable to clients", hook_texts[0]);
  EXPECT_EQ("", v.text);
  EXPECT_TRUE(mpsGetHandleProp(client, MPSC_PROP_HOST, &v));
  EXPECT_EQ("h", v.text);
  EXPECT_STREQ("peer", mpsGetWBName(client));
  // The opposite case: the name a client may ask for is refused to an export, with nullptr as the
  // result and a further report.
  EXPECT_EQ(nullptr, mpsGetWBName(exp));
  EXPECT_EQ("MPSC: WBname not applicable to exports", hook_texts.back());
  EXPECT_TRUE(mpsGetHandleProp(exp, MPSC_PROP_FUNCTIONS, &v));
  // The list comes out in reverse order of the service's vector, first and second becoming (
  // second first ). It belongs to the caller, who frees it.
  EXPECT_EQ(" ( second first )", printed(v.list));
  mpsFreeDeep(v.list);
  // A new handle starts with a timeout of 60. The negative value is refused, after which 9 is set
  // through the general property call and read back through the special one.
  EXPECT_EQ(60, exp->timeout);
  EXPECT_FALSE(mpsSetHandleTimeout(exp, -1));
  EXPECT_TRUE(mpsSetHandleProp(exp, MPSC_PROP_TIMEOUT, number_value(9)));
  EXPECT_TRUE(mpsGetHandleTimeout(exp, &v.number));
  EXPECT_EQ(9, v.number);
  EXPECT_TRUE(mpsSetHandleProp(exp, MPSC_PROP_ERROR, text_value("peer failed")));
  EXPECT_TRUE(mpsGetHandleProp(exp, MPSC_PROP_ERROR, &v));
  EXPECT_EQ("peer failed", v.text);
  EXPECT_FALSE(mpsGetHandleProp(exp, 10, &v));
  // An obsolete handle is marked but not yet released, so it can still be passed in and is
  // recognized as bad. Only the start of the report is compared, since the address after "0x"
  // varies.
  mpsObsoleteHandle(exp);
  EXPECT_FALSE(mpsGetHandleProp(exp, MPSC_PROP_TIMEOUT, &v));
  EXPECT_EQ(0u, hook_texts.back().find("MPSC: bad handle: 0x"));
  mpsFreeHandle(exp);
  mpsFreeHandle(client);
}

TEST_F(mpsc_values, an_error_unwinds_to_the_innermost_marker_and_keeps_its_text) {
  hook_texts.clear();
  bool after = false;
  // mpscGuarded sets a marker, runs the function and returns its result, or the given first value
  // if an error unwound to that marker. Here the error ends the nested call with -2, skipping the
  // assignment to after, while the outer one runs on and returns 1, not -1.
  int inner = mpscGuarded(-1, [&] {
    int nested = mpscGuarded(-2, [&] {
      mpscErrorF("mpsCall", " calling an unexported function (%s)", "sub");
      after = true;
      return 0;
    });
    EXPECT_EQ(-2, nested);
    return 1;
  });
  EXPECT_EQ(1, inner);
  EXPECT_FALSE(after);
  ASSERT_EQ(1u, hook_texts.size());
  // The text is the first argument, a colon and the formatted message. The blank after the colon
  // comes from the format itself, which is why the error below, whose message has no leading
  // blank, reads "MPSC:no more memory".
  EXPECT_EQ("mpsCall: calling an unexported function (sub)", hook_texts[0]);
  // Without a marker the error returns to its caller.
  mpscError("MPSC", "no more memory");
  EXPECT_STREQ("MPSC:no more memory", mpscGetErrString());
}

// Which kinds each argument-type letter admits: a row a value, its kinds
// as the letters that take it.
TEST_F(mpsc_values, template_letters_admit_their_kinds) {
  // The typed arrays below take over these vectors and free them, so they have to come from
  // malloc. The plain pointer holds the address of a local variable, so freeing that value must
  // not touch its target.
  int32_t* ints = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
  ints[0] = 1;
  unsigned char* bytes = static_cast<unsigned char*>(std::malloc(1));
  bytes[0] = 7;
  int local = 0;
  struct row {
    const char* what;
    mpsValue value;
    const char* admitted;
  } rows[] = {
      {"integer", mpsMakeInt(3), "xng"},
      {"float", mpsMakeFloat(0.5), "fng"},
      {"symbol", mpsIntern("s"), "sSg"},
      {"string", mpsMakeString("t"), "tSg"},
      {"nil", nullptr, "lg"},
      {"list", mpsList1(mpsMakeInt(1)), "lg"},
      {"array", mpsMakeArray(2), "ag"},
      {"encapsulated function", mpsMakeEF(nullptr, mpsIntern("f")), "eg"},
      {"pointer", mpsMakePtr(&local), "&g"},
      {"foreign pointer", mpsMakeRemotePtr("9@9:ff"), "&g"},
      {"integer array", mpsMakeIntArray(1, ints), "Ig"},
      {"byte array", mpsMakeByteArray(1, bytes), "Bg"},
  };
  // The admitted letters are collected in this order, so the strings in the table must follow it:
  // a symbol gives "sSg" because s comes before S and g. The letters that appear in no row, such
  // as q and z, must admit none of these values.
  const std::string letters = "xfnstSlaeo&IDTBgqz";
  for (const row& r : rows) {
    std::string admitted;
    for (char c : letters)
      if (mpscTemplateAdmits(c, r.value)) admitted += c;
    EXPECT_EQ(r.admitted, admitted) << r.what;
  }
  for (const row& r : rows) mpsFreeDeep(r.value);
}

// -1 stands for "not called", which keeps a refusal apart from a call with no arguments, where the
// count is 0.
int applied_count = -1;
// Reports the argument count twice, in applied_count and as its result, so a test can check both
// that it ran and that its value came back.
mpsValue applied(int n, mpsValue*) {
  applied_count = n;
  return mpsMakeInt(n);
}

// A peer's call is applied with the procedure's counts and template: the
// template checks as many arguments as it has letters, the counts come
// after it, and each refusal names what was wrong.
TEST_F(mpsc_values, an_application_checks_the_template_and_the_counts) {
  // At least 1 and at most 3 arguments, the first two typed by "xt". Defining the name again gives
  // nullptr and leaves the first definition standing, as the procedure lookup confirms.
  ASSERT_NE(nullptr, mpsDefineProcedure("apXT", applied, 1, 3, "xt"));
  EXPECT_EQ(nullptr, mpsDefineProcedure("apXT", applied, 0, 0, ""));
  EXPECT_EQ(applied, mpsFindSymbol("apXT")->procedure);
  // Interned but never given a procedure, unlike apNobody, which is not interned here: the two are
  // refused with different messages.
  mpsIntern("apUnbound");
  struct row {
    const char* function;
    mpsValue args;
    int called;  // -1: refused
    // With "xt" an integer, a string and any third value pass, since the third has no letter. A
    // lone string fails on its type although its count of 1 is allowed. Nil means no arguments: no
    // letter is checked, and the minimum of 1 refuses it. Four arguments pass both letters and
    // then exceed the maximum of 3.
    const char* error;
  } rows[] = {
      {"apXT", mpsList3(mpsMakeInt(1), mpsMakeString("a"), mpsMakeInt(2)), 3, nullptr},
      {"apXT", mpsList3(mpsMakeInt(1), mpsMakeString("a"), mpsMakeString("unchecked")), 3, nullptr},
      {"apXT", mpsList1(mpsMakeString("a")), -1, "MPSC mpsApply: apXT, incorrect type for arg #1 , type x expected"},
      {"apXT", mpsList2(mpsMakeInt(1), mpsMakeInt(2)), -1,
       "MPSC mpsApply: apXT, incorrect type for arg #2 , type t expected"},
      {"apXT", nullptr, -1, "MPSC mpsApply: func: apXT min args expected 1, given 0"},
      {"apXT", mpsList4(mpsMakeInt(1), mpsMakeString("a"), mpsMakeInt(2), mpsMakeInt(3)), -1,
       "MPSC mpsApply: func: apXT max args expected 3, given 4"},
      {"apUnbound", nullptr, -1, "MPSC mpsApply: given symbol does not have a function binding (apUnbound)"},
      {"apNobody", nullptr, -1, "MPSC: function call, failed to find symbol (apNobody)"},
  };
  for (const row& r : rows) {
    applied_count = -1;
    // A refusal unwinds to this marker and yields the symbol MPS_ERROR, which cannot be mistaken
    // for the integer that applied returns.
    mpsValue result = mpscGuarded<mpsValue>(mpsIntern("MPS_ERROR"), [&] { return mpsApplyNamed(r.function, r.args); });
    EXPECT_EQ(r.called, applied_count) << r.function << printed(r.args);
    if (r.error) {
      EXPECT_EQ(mpsValue(mpsIntern("MPS_ERROR")), result);
      EXPECT_STREQ(r.error, mpscGetErrString());
    } else {
      EXPECT_EQ(r.called, mpsIntValue(result));
      mpsFreeDeep(result);
    }
    // Applying does not take over the arguments: they are freed here after a successful call and
    // after a refused one alike.
    mpsFreeDeep(r.args);
  }
  mpsValue number = mpsMakeInt(1);
  EXPECT_EQ(nullptr, mpscGuarded<mpsValue>(nullptr, [&] { return mpsApply(number, nullptr); }));
  EXPECT_STREQ("MPSC mpsApply:expecting a function", mpscGetErrString());
  // A function whose connection has gone is refused.
  mpsValue stale = mpsMakeEF(nullptr, mpsIntern("apXT"));
  EXPECT_EQ(nullptr, mpscGuarded<mpsValue>(nullptr, [&] { return mpsApply(stale, nullptr); }));
  EXPECT_STREQ("MPSC mpsApply:stale encap function", mpscGetErrString());
  for (mpsValue v : {number, stale}) mpsFreeDeep(v);
}

TEST_F(mpsc_values, only_a_symbol_with_a_function_is_encapsulated) {
  mpsDefineProcedure("encapsulated", applied, 0, 1, "g");
  // Both forms give a list of a marker symbol and the function's name, and differ only in the
  // marker.
  mpsValue plain = mpsEncap(mpsIntern("encapsulated")), waiting = mpsEncap_s(mpsIntern("encapsulated"));
  EXPECT_EQ(" ( _MPS_Encap encapsulated )", printed(plain));
  EXPECT_EQ(" ( _MPS_Encap_s encapsulated )", printed(waiting));
  mpsFreeDeep(plain);
  mpsFreeDeep(waiting);
  // No marker is set in this test, so the refusal comes back to the caller as nil, with its text
  // kept. A symbol without a function and a value that is no symbol have separate messages.
  EXPECT_EQ(nullptr, mpsEncap(mpsIntern("notEncapsulated")));
  EXPECT_STREQ("MPSC mpsEncap: require a symbol with function binding (notEncapsulated)", mpscGetErrString());
  mpsValue text = mpsMakeString("encapsulated");
  EXPECT_EQ(nullptr, mpsEncap_s(text));
  EXPECT_STREQ("MPSC mpsEncap: given arg not a function", mpscGetErrString());
  mpsFreeDeep(text);
}

// The client build's buffers: sizes in steps of 1 KB from the pool, a
// buffer given back taken again, larger ones and any beyond a full table
// outside it; a purge frees what is not in use, and the check without a
// handle writes the pool's audit to the debug log.
TEST_F(mpsc_values, the_buffer_pool_rounds_reuses_overflows_and_purges) {
  // Empties the pool of what earlier tests left, so that the buffer sizes below depend on this
  // test alone.
  mpsBufferPurge();
  // One byte is rounded up to 1024, so after the release the request for 1024 gets the very same
  // buffer. The reuse counter runs on through the process, hence the comparison with its value
  // just before.
  char* one = mpsGetBuffer(1);
  EXPECT_TRUE(mpscIsPooled(one));
  mpsFreeBuffer(one);
  const int reuses = mpscBufferCounts().reuses;
  char* again = mpsGetBuffer(1024);
  EXPECT_EQ(one, again);
  EXPECT_EQ(reuses + 1, mpscBufferCounts().reuses);
  // One byte more than 16 * 1024, the first size that the pool does not serve.
  char* big = mpsGetBuffer(16385);
  EXPECT_FALSE(mpscIsPooled(big));
  mpsFreeBuffer(big);
  // The 1 KB buffer still in use occupies one entry and buffers of 2 KB fill the others. With 512
  // entries the 513th buffer is the first outside the pool, which ends the loop; the bound on the
  // size ends it if the pool never fills.
  std::vector<char*> taken{again};
  while (taken.size() <= 512 && mpscIsPooled(taken.back())) taken.push_back(mpsGetBuffer(2048));
  ASSERT_FALSE(mpscIsPooled(taken.back()));
  temp_folder folder("kv_mpsc_");
  std::string path = (folder / "pool.log").string();
  mps_log(path.c_str(), 1);
  EXPECT_EQ(0, mpsCheck(nullptr));
  const std::string audit = read_file(path);
  EXPECT_NE(std::string::npos, audit.find("#mpsBufferCheck# (alloc:")) << audit;
  EXPECT_NE(std::string::npos, audit.find("#mpsBufferCheck# (ii:511) (size:2048)\n")) << audit;
  for (char* b : taken) mpsFreeBuffer(b);
  // Buffers given back stay allocated in the pool until a purge: 511 of 2048 bytes make 1046528 at
  // the least. The purge must then bring the total to 0, as none is in use any more.
  const size_t held = mpscBufferCounts().total;
  EXPECT_GE(held, size_t(511) * 2048);
  mpsBufferPurge();
  EXPECT_EQ(size_t(0), mpscBufferCounts().total);
  mps_log("/dev/null", 0);
}

TEST(mpsc_switches, the_session_switches_take_values_that_are_no_switches) {
  struct scan_case {
    std::vector<std::string> args;
    const char *session, *host;
  };
  // A word that is itself a switch is not taken as a value: in the second row the session stays
  // "old" and -mpshost is still read. When a switch is repeated the last value wins, and one at
  // the end without a value changes nothing.
  const scan_case cases[] = {
      {{"p", "-mpssession", "s1", "-mpshost", "h1"}, "s1", "h1"},
      {{"p", "-mpssession", "-mpshost", "h1"}, "old", "h1"},
      {{"p", "-mpssession", "a", "-mpssession", "b"}, "b", "oldhost"},
      {{"p", "-mpshost"}, "old", "oldhost"},
  };
  for (const scan_case& c : cases) {
    std::vector<std::string> text = c.args;
    std::vector<char*> argv;
    // The pointers lead into the strings of text, so that vector must not change while argv is in
    // use. The closing nullptr is left out of the count passed on.
    for (std::string& t : text) argv.push_back(t.data());
    argv.push_back(nullptr);
    std::string session = "old", host = "oldhost";
    mpssScanSessionArgs(int(text.size()), argv.data(), &session, &host);
    EXPECT_EQ(c.session, session) << c.args[1];
    EXPECT_EQ(c.host, host) << c.args[1];
  }
}

TEST(mpsc_switches, the_close_timeout_takes_numbers_only) {
  struct timeout_case {
    const char* value;
    bool taken;
    int seconds;
  };
  // A negative number is accepted but raised to 0. A word is refused and leaves seconds at the 5
  // it was given before the call.
  const timeout_case cases[] = {{"0", true, 0}, {"-4", true, 0}, {"7", true, 7}, {"word", false, 5}};
  for (const timeout_case& c : cases) {
    ::setenv("QVD_MPS_CLOSE_TIMEOUT", c.value, 1);
    int seconds = 5;
    EXPECT_EQ(c.taken, mpssCloseTimeoutFromEnv(&seconds)) << c.value;
    EXPECT_EQ(c.seconds, seconds) << c.value;
  }
  ::unsetenv("QVD_MPS_CLOSE_TIMEOUT");
}

TEST_F(mpsc_values, the_debug_log_opens_with_its_banner_and_keeps_to_its_level) {
  temp_folder folder("kv_mpsc_");
  std::string path = (folder / "debug.log").string();
  ::setenv("QVD_MPS_CLOSE_TIMEOUT", "0", 1);
  // The close timeout is read from the environment as the log is opened, so the variable has to be
  // set before this call and may be removed right after it. Level 9 lets the message of level 6
  // through.
  mps_log(path.c_str(), 9);
  ::unsetenv("QVD_MPS_CLOSE_TIMEOUT");
  EXPECT_EQ(0, mpscCloseTimeout());
  mpscLog(6, "deep", " six\n");
  mpsc_prop_value v;
  mpsHandle* h = mpsMakeHandle(MPSC_CLIENT);
  // The refused property serves to produce an error, which must reach the log as well as the hook.
  EXPECT_FALSE(mpsGetHandleProp(h, MPSC_PROP_SERVICE, &v));
  // The log is still open while it is read, so its lines must have been written out to the file by
  // now.
  std::string log = read_file(path);
  EXPECT_NE(std::string::npos, log.find("  MPSC Debug Log. \n")) << log;
  EXPECT_NE(std::string::npos, log.find("#init# setting close timeout to 0\n")) << log;
  EXPECT_NE(std::string::npos, log.find("\n               #deep# six\n")) << log;
  EXPECT_NE(std::string::npos, log.find("#ERROR# (msg:MPSC: serviceName not applicable to clients)\n")) << log;
  mpsFreeHandle(h);
}

// The arena, once on, stays on for the process: its checks run in a child
// of their own.
void arena_checks() {
  // Expectations that fail in the child are not seen by the parent; they are carried over by the
  // exit status at the end of this function.
  temp_folder folder("kv_mpsc_");
  std::string listing = (folder / "listing.txt").string();
  mpsSetStdout(listing.c_str());
  mpsUseGC();
  mpsGCStat(0);
  EXPECT_NE(std::string::npos,
            read_file(listing).find("     Table entries   : 32\n     Current Index   : 0\n"
                                    "     Pages Allocated : 1\n     GC Enabled      : Yes\n"));
  int before = mpsGCCount();
  mpsValue small = mpsList1(mpsMakeString("small"));
  mpsGC();  // less than 12 KB of one page: kept
  EXPECT_EQ(before, mpsGCCount());
  EXPECT_STREQ("small", mpsStringValue(mpsCar(small)));

  mpsValue kept = nullptr;
  // While held, a request to collect is only remembered: the count stays as it was after mpsGC and
  // goes up by one at the release.
  mpsGCHold();
  // Strings, arrays and functions over two pages, so that the collection
  // releases what their cells own.
  for (int i = 0; i < 2000; ++i) {
    mpsValue v = mpsList2(mpsMakeString("text of a call"), mpsMakeArray(2));
    // Only the last list is copied out, and before the collection. The other 1999 are dropped on
    // purpose, as the arena reclaims them without a free for each.
    if (i == 1999) kept = mpsCopyOutOfHeap(v);
  }
  // A function is made outside the arena; its copy inside goes with the
  // collection.
  mpsValue ef = mpsMakeEF(nullptr, mpsIntern("f"));
  // Taken while ef holds its slot. The result of the copy below is ignored because the collection
  // has to release it, together with its slot in the table.
  size_t slots = mpsEFTableSlots();
  mpsCopyDeep(ef);
  mpsGC();  // held: only wanted
  EXPECT_EQ(before, mpsGCCount());
  mpsGCRelease();
  EXPECT_EQ(before + 1, mpsGCCount());
  mpsGCStat(0);
  // The pages stay for the next calls; the index starts over.
  std::string stat = read_file(listing);
  // The listing holds both reports, so the search starts at the last heading.
  size_t last = stat.rfind("MPSC Heap Info");
  size_t at = stat.find("     Current Index   : 0\n     Pages Allocated : ", last);
  ASSERT_NE(std::string::npos, at) << stat;
  // The text searched for is 48 characters long, 25 for the index line with its line end and 23 up
  // to the page count, so the number is read from just behind it.
  EXPECT_GT(std::atoi(stat.c_str() + at + 48), 1) << stat;
  EXPECT_NE(std::string::npos, stat.find("     GC Count        : " + std::to_string(before + 1), last)) << stat;
  // A cell made after the collection is fresh; the copy lives outside.
  EXPECT_EQ(" ( \"again\" )", printed(mpsList1(mpsMakeString("again"))));
  EXPECT_EQ(" ( \"text of a call\" [ nil nil ] )", printed(kept));
  // Values outside the arena are not collected and need this explicit free; the table of functions
  // must be no larger at the end than it was before the collection.
  mpsFreeOutOfHeap(kept);
  mpsFreeOutOfHeap(ef);
  EXPECT_EQ(slots, mpsEFTableSlots());
  mpsSetStdout("/dev/null");
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST_F(mpsc_values, the_arena_collects_what_it_made_and_keeps_what_was_copied_out) {
  // In this style the child starts the program anew and runs this test up to the statement, so it
  // initializes the library for itself and the arena stays off in the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(arena_checks(), ::testing::ExitedWithCode(0), "");
}

// A peer that reads slowly: what its socket does not take stays queued on
// the handle, and the event manager's timer writes the queue while the
// program serves its loop, without any further call.
bool count_bytes(void* target, const char*, size_t len) {
  *static_cast<size_t*>(target) += len;
  return true;
}

TEST_F(mpsc_values, queued_output_drains_by_the_write_timer_while_the_loop_runs) {
  uint16_t port = 0;
  // Port 0 lets the system choose a free port, which comes back in port. Connecting before
  // accepting works in one thread because the listening socket queues the connection.
  int listener = net_listen_loopback(0, 1, &port);
  ASSERT_GE(listener, 0);
  int writer = net_connect_loopback(port);
  int reader = net_accept(listener);
  net_close(listener);
  ASSERT_GE(writer, 0);
  ASSERT_GE(reader, 0);
  // Small buffers on both sides, so that the call below cannot fit into the sockets. The writer
  // must not block, since the same thread would have to read to make room; the reader must not
  // block either, or drain would never return.
  net_set_buffer_sizes(writer, 4096);
  net_set_buffer_sizes(reader, 4096);
  net_set_nonblocking(writer);
  net_set_nonblocking(reader);
  mpsHandle* h = mpsMakeHandle(MPSC_IMPORT);
  h->sock = writer;
  h->protocol = 100;
  h->service = new mpsc_service;
  h->service->functions.push_back(mpsIntern("listLength"));
  mpsValue ints = nullptr;
  // Each number is put in front, so the list runs from 5999 down to 0; it is then the single
  // argument of the call.
  for (int i = 0; i < 6000; ++i) ints = mpsMakeCons(mpsMakeInt(i), ints);
  mpsValue args = mpsList1(ints);
  size_t expected = 0;
  std::string failure;
  // Encodes the same call into the counter alone, which gives the exact number of bytes the reader
  // has to receive.
  ASSERT_TRUE(mpscio_encode_call(12, 1, "listLength", args, 100, count_bytes, &expected, &failure)) << failure;
  ASSERT_TRUE(mpsCall_X(h, "listLength", args));
  // The arguments go while output is still waiting, so what is queued must not depend on them.
  mpsFreeDeep(args);
  ASSERT_FALSE(h->output.empty()) << "the socket took everything: nothing to queue";
  size_t received = 0;
  auto drain = [&] {
    char buffer[65536];
    // Reads until nothing is left for now: on a non-blocking socket that shows as a negative
    // result, and a closed peer as 0.
    for (ssize_t n; (n = net_recv(reader, buffer, sizeof buffer)) > 0;) received += size_t(n);
  };
  const auto start = std::chrono::steady_clock::now();
  // Reading makes room in the sockets and emProcessEvents lets the timer write the next part, so
  // both have to alternate. The limit of 60 seconds turns a queue that never drains into a failure
  // instead of a hang.
  while (received < expected && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    drain();
    emProcessEvents(1);
  }
  // Picks up whatever arrived after the last check, so that surplus bytes also make the comparison
  // with expected fail.
  drain();
  EXPECT_TRUE(h->output.empty());
  EXPECT_EQ(expected, received);
  // This service was allocated by the test, which deletes it and clears the pointer before the
  // handle is retired, so that the handle never holds a dangling one.
  delete h->service;
  h->service = nullptr;
  mpsObsoleteHandle(h);
  mpsFreeHandle(h);
  net_close(reader);
}

}  // namespace mpsc_client_test
