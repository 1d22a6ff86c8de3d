// The language's conformance tables: each tests/lang/conformance/*.cases
// file holds rows "expression => expected", run in order in one interpreter
// (so a row may use what an earlier row of the same file defined).  The
// expected text is the printed value, or the error line a trap caught
// ("*Error* name: message - value"); a warning the row leaves pending
// follows the value as " *WARNING* text".  Lines starting with ";" and blank
// lines are comments.
//
// KV_LANG_CASES_PRINT=1 prints every row with what it gave, to write new
// rows from; what it prints must be checked by hand before it is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lang/core/il.h"
#include "lang/core/startup.h"
#include "lang/core/toplevel.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/debug_aids.h"
#include "lang/lib/profiler.h"
#include "lang_test_support.h"
#include "runtime/kw.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct row {
  int line;
  std::string expression;
  std::string expected;
};

std::vector<row> read_rows(const fs::path& file) {
  std::vector<row> rows;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos || text[start] == ';') continue;
    size_t arrow = text.find(" => ");
    if (arrow == std::string::npos) {
      rows.push_back({line, text, "<row without \" => \">"});
      continue;
    }
    std::string expression = text.substr(0, arrow);
    expression.erase(expression.find_last_not_of(" \t") + 1);
    rows.push_back({line, expression, text.substr(arrow + 4)});
  }
  return rows;
}

std::string take_warning() {
  char* w = kwTakeWarning();
  if (!w) return "";
  std::string text = w;
  kwFree(w);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  size_t at = text.find("*WARNING* ");
  return " *WARNING* " + (at == std::string::npos ? text : text.substr(at + 10));
}

// What a row gives, in the form its expected text takes.
std::string evaluate(const std::string& expression) {
  ilValue result = ilErrSetStringQuiet(expression.c_str());
  std::string text = result == ilNil ? lang_test::last_error() : iliPrintValue(ilCar(result));
  return text + take_warning();
}

class lang_conformance_tables : public ::testing::Test {
 protected:
  // The whole start-up, so that the foundation's error exits become
  // interpreter errors as they do for a user.
  static void SetUpTestSuite() {
    int argc = 1;
    char name[] = "kv_test_lang_tables";
    char* argv[] = {name, nullptr};
    ilInitLisp(&argc, argv);
  }
};

TEST_F(lang_conformance_tables, every_row_gives_its_expected_text) {
  fs::path dir = fs::path(KV_SOURCE_DIR) / "tests/lang/conformance";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".cases") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  const bool print = std::getenv("KV_LANG_CASES_PRINT") != nullptr;
  for (const fs::path& file : files) {
    for (const row& r : read_rows(file)) {
      std::string got = evaluate(r.expression);
      if (print) std::printf("%s => %s\n", r.expression.c_str(), got.c_str());
      EXPECT_EQ(r.expected, got) << file.filename().string() << ":" << r.line << ": " << r.expression;
    }
  }
}

}  // namespace

namespace {

// One figure of gcstats' property list, in bytes.
long heap_figure(const char* name) {
  ilValue stats = ilErrSetStringQuiet("gcstats()");
  if (stats == ilNil) return -1;
  // A property list without a holder: (nil name value name value ...).
  for (ilValue l = ilCdr(ilCar(stats)); l != ilNil; l = ilCdr(ilCdr(l)))
    if (ilCar(l) == ilIntern(name)) return ilGetInt(ilCar(ilCdr(l)));
  return -1;
}

// A program that makes ten million cells (and a string every hundred) in a
// loop while keeping at most a hundred: the collector must give the cells
// and the strings back, so the heap ends where a short warm-up left it.
TEST_F(lang_conformance_tables, ten_million_cells_in_a_loop_keep_the_heap_flat) {
  const char* program =
      "procedure(gcChurn(n) let((l) for(i 1 n l = cons(i if(zerop(mod(i 100)) "
      "then list(sprintf(nil \"%d\" i)) else l))) l))";
  ASSERT_NE(ilErrSetStringQuiet(program), ilNil);
  ASSERT_NE(ilErrSetStringQuiet("gcChurn(100000)"), ilNil);
  long dynamic = heap_figure("dynamic");
  long strings = heap_figure("strings");
  long collections = ilGCCount();
  ilValue kept = ilErrSetStringQuiet("gcChurn(10000000)");
  ASSERT_NE(kept, ilNil);
  EXPECT_EQ("(10000000 \"10000000\")", iliPrintValue(ilCar(kept)));
  EXPECT_GT(ilGCCount(), collections + 100);
  EXPECT_LE(heap_figure("dynamic"), dynamic + 2 * 4096);
  EXPECT_LE(heap_figure("strings"), strings + 4096);
}

// A list that stays alive while it grows must not be collected once per
// page of new cells, each collection marking all of it again: the heap
// grows with the live cells, so the collections stay few (about 1,200 for
// this list when each collection added one page).  The heap shrinks again
// when the list dies.
TEST_F(lang_conformance_tables, a_growing_live_list_is_collected_a_few_times_only) {
  ASSERT_NE(ilErrSetStringQuiet("procedure(gcGrow(n) let((l) for(i 1 n l = cons(i l)) l))"), ilNil);
  // What the rest of the program keeps in the heap (its built-ins and
  // symbols) stays; only the list's own pages are to go back.
  const long before = heap_figure("dynamic");
  long collections = ilGCCount();
  ilValue kept = ilErrSetStringQuiet("length(gcGrow(200000))");
  ASSERT_NE(kept, ilNil);
  EXPECT_EQ("200000", iliPrintValue(ilCar(kept)));
  EXPECT_LE(ilGCCount(), collections + 60);
  // Once the list is dropped its pages go back to the pool at the next
  // collection, rather than being swept whole by every later one; a second
  // list grows the heap again as few times, to about the same size.
  long dynamic = heap_figure("dynamic");
  ASSERT_NE(ilErrSetStringQuiet("let((l) for(i 1 100000 l = cons(i nil)) nil)"), ilNil);
  EXPECT_LT(heap_figure("dynamic") - before, (dynamic - before) / 4);
  collections = ilGCCount();
  ASSERT_NE(ilErrSetStringQuiet("length(gcGrow(200000))"), ilNil);
  EXPECT_LE(ilGCCount(), collections + 60);
  EXPECT_LE(heap_figure("dynamic"), dynamic + dynamic / 4);
}

}  // namespace

namespace {

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Memory profiling charges every cell to the call path that made it, so
// its reports are exact: a leaf making conses under two callers, and a
// recursion whose nested calls must not be counted twice.
TEST_F(lang_conformance_tables, the_profiler_reports_memory_by_call_path) {
  temp_folder dir("kv_prof_");
  std::string flat = (dir / "flat.txt").string(), graph = (dir / "graph.txt").string();
  const std::string program =
      "procedure(pfLeaf(n) let((l) for(i 1 n l = cons(i l)) l)) "
      "procedure(pfMid(n) pfLeaf(n) pfLeaf(n)) "
      "procedure(pfRec(n) if(n > 0 then pfLeaf(10) pfRec(n - 1) else 0)) "
      "profileReset() profile('memory) pfMid(100) pfRec(3) unprofile()";
  ASSERT_NE(ilErrSetStringQuiet(program.c_str()), ilNil);
  std::string report = "_ilProfileSummary(\"" + flat + "\" \"^pf\" 'total 0 0 0 nil)";
  ASSERT_NE(ilErrSetStringQuiet(report.c_str()), ilNil);
  EXPECT_EQ(file_text(flat),
            "Function Name                        Total   Inside\n"
            "-------------                        -----   ------\n"
            "TOTAL (Memory Allocated)              5520     5520 bytes\n"
            "pfLeaf                                5520        0\n"
            "pfMid                                 4800        0\n"
            "pfRec                                  720        0\n");
  report = "_ilProfileSummary(\"" + graph + "\" \"^pf\" 'total 0 0 0 t)";
  ASSERT_NE(ilErrSetStringQuiet(report.c_str()), ilNil);
  EXPECT_EQ(file_text(graph),
            "Function Name                             Total   Inside\n"
            "-------------                             -----   ------\n"
            "TOTAL (Memory Allocated)                   5520     5520 bytes\n"
            "pfLeaf                                     5520        0\n"
            "     cons                                  5520     5520\n"
            "\n"
            "pfMid                                      4800        0\n"
            "     pfLeaf                                4800        0\n"
            "\n"
            "pfRec                                       720        0\n"
            "     pfRec                                  480        0\n"
            "     pfLeaf                                 240        0\n"
            "\n");
  EXPECT_EQ(evaluate("_ilProfGetBrowserCalls('(pfRec pfRec) 'total)"), "((pfLeaf 240 0) (pfRec 240 0))");
  EXPECT_EQ(evaluate("_ilProfGetBrowserCalls('(pfMid pfRec) 'total)"),
            "*Error* _ilProfGetBrowserCalls: Couldn't find any stack instances that matched - (pfRec)\n");
  // A wrong mode fails and leaves profiling off; after a reset a summary
  // holds only its header, with totals 0.
  EXPECT_EQ(evaluate("profile('bogus)"),
            "*Error* DREVO Profiler: takes only 'time or 'memory as an argument - bogus\n");
  EXPECT_EQ(iliProfState(), 0);
  ASSERT_NE(ilErrSetStringQuiet("profileReset()"), ilNil);
  report = "_ilProfileSummary(\"" + flat + "\" nil 'total 0 0 0 nil)";
  ASSERT_NE(ilErrSetStringQuiet(report.c_str()), ilNil);
  EXPECT_EQ(file_text(flat),
            "Function Name                        Total   Inside\n"
            "-------------                        -----   ------\n"
            "TOTAL (Memory Allocated)                 0        0 bytes\n");
}

// Time profiling samples the processor time at the evaluator's poll points:
// a busy function is charged whole ticks of the sampling interval.
TEST_F(lang_conformance_tables, the_time_profiler_charges_a_busy_function) {
  temp_folder dir("kv_prof_");
  std::string flat = (dir / "time.txt").string();
  ASSERT_NE(ilErrSetStringQuiet("procedure(pfBusy(n) let(((x 0)) for(i 1 n x = x + 1) x))"), ilNil);
  EXPECT_EQ(evaluate("profile('time)"), "t");
  EXPECT_EQ(evaluate("_ilProfGetTimeInterval()"), "10");
  double start = std::clock();
  while (evaluate("_ilProfGetNodes()") == "0" && std::clock() - start < 20.0 * CLOCKS_PER_SEC)
    ASSERT_NE(ilErrSetStringQuiet("pfBusy(100000)"), ilNil);
  EXPECT_EQ(evaluate("_ilProfileSummary(\"" + flat + "\" \"^pf\" 'inside 0 0 0 nil)"), "t");
  EXPECT_EQ(iliProfState(), 0);
  std::string text = file_text(flat);
  ASSERT_NE(text.find("TOTAL CPU Time (secs)"), std::string::npos) << text;
  size_t line = text.find("\npfBusy ");
  ASSERT_NE(line, std::string::npos) << text;
  double total = std::atof(text.c_str() + line + 36);
  EXPECT_GT(total, 0.0) << text;
}

}  // namespace

namespace {

// Test coverage: a tool written in the language (here the least one: each
// function's data is the list of its counters) takes the counters the
// compiler gives each source line of a loaded file's functions, and the
// listing marks the lines run, the lines never run and the lines without
// a counter.
TEST_F(lang_conformance_tables, coverage_counts_the_lines_of_loaded_functions) {
  temp_folder dir("kv_tcov_");
  std::string source = dir.write("covered.il",
                                 "; covered\n"
                                 "procedure(tcAbs(x)\n"
                                 "  if(x < 0 then\n"
                                 "    -x\n"
                                 "  else\n"
                                 "    x))\n"
                                 "procedure(tcNever(x)\n"
                                 "  list(x))\n")
                           .string();
  std::string listing = (dir / "covered.tcov").string();
  for (const char* line :
       {"procedure(ilTCovInit(list) t)", "procedure(ilTCovBeginFile(name) t)", "procedure(ilTCovEndFile(name) t)",
        "procedure(ilTCovBeginFunction(fn name line) tcFuns = cons(list(fn) tcFuns) car(tcFuns))",
        "procedure(ilTCovEndFunction(fn line) car(tcFuns))", "tcFuns = nil"})
    ASSERT_NE(ilErrSetStringQuiet(line), ilNil) << line;
  EXPECT_EQ(evaluate("_ilTCovGenReports()"), "nil");
  EXPECT_EQ(evaluate("_ilTCovInit(\"all\")"), "t");
  EXPECT_EQ(evaluate("load(\"" + source + "\")"), "t");
  EXPECT_EQ(evaluate("status('tCovMode)"), "nil");
  EXPECT_EQ(evaluate("list(tcAbs(-3) tcAbs(4) tcAbs(5))"), "(3 4 5)");
  EXPECT_EQ(evaluate("length(_ilTCovFns())"), "2");
  EXPECT_EQ(evaluate("foreach(mapcar f tcFuns _ilTCovGetCounts(f nil) mapcar('car cdr(f)))"), "((0) (3 1))");
  std::string copy = "let(((p outfile(\"" + listing + "\"))) _ilTCovCopyFile(p list(\"" + source +
                     "\" nil reverse(tcFuns))) close(p))";
  EXPECT_EQ(evaluate(copy), "t");
  EXPECT_EQ(file_text(listing),
            "          ; covered\n"
            "          procedure(tcAbs(x)\n"
            "     3 ->   if(x < 0 then\n"
            "     1 ->     -x\n"
            "            else\n"
            "              x))\n"
            "          procedure(tcNever(x)\n"
            "###### ->   list(x))\n");
  EXPECT_EQ(evaluate("_ilTCovSetPrefix(\"\" \"0 \" \"%d \")"), "t");
  EXPECT_EQ(evaluate(copy), "t");
  EXPECT_EQ(file_text(listing), "; covered\nprocedure(tcAbs(x)\n3   if(x < 0 then\n1     -x\n  else\n    x))\n"
                                "procedure(tcNever(x)\n0   list(x))\n");
  std::string missing = "_ilTCovCopyFile(poport list(\"" + (dir / "none.il").string() + "\" nil))";
  EXPECT_EQ(evaluate(missing), "*Error* ilTCov: can't open source file for printing \".tcov\" file");
  // Reset: later loads compile no counters and call no tool.
  EXPECT_EQ(evaluate("_ilTCovInit(\"\")"), "t");
  EXPECT_EQ(evaluate("_ilTCovGenReports()"), "nil");
}

}  // namespace

namespace {

// The trace port (ptport) sent to a scratch file for a test's life; text()
// closes it, puts the old port back and gives what was written.
class trace_capture {
 public:
  trace_capture() : dir_("kv_hooks_"), file_((dir_ / "trace.txt").string()) {
    std::string redirect = "tcOldPort = ptport ptport = outfile(\"" + file_ + "\")";
    EXPECT_NE(ilErrSetStringQuiet(redirect.c_str()), ilNil);
  }
  std::string text() {
    EXPECT_NE(ilErrSetStringQuiet("close(ptport) ptport = tcOldPort"), ilNil);
    return file_text(file_);
  }

 private:
  temp_folder dir_;
  std::string file_;
};

// Function tracing prints a call line and a return line per traced call,
// one bar per function frame since the top level (an error leaves no return);
// counting keeps a count per function; untracing one function while all
// are traced is refused.
TEST_F(lang_conformance_tables, tracing_and_counting_follow_every_call) {
  for (const char* line : {"procedure(hkFib(n) if(n < 2 then n else hkFib(n - 1) + hkFib(n - 2)))",
                           "procedure(hkFail(x) car(x))"})
    ASSERT_NE(ilErrSetStringQuiet(line), ilNil) << line;
  trace_capture trace;
  // The lists of functions print in call notation.
  EXPECT_EQ(evaluate("trace(hkFib hkFail)"), "hkFail(hkFib)");
  EXPECT_EQ(evaluate("trace()"), "hkFail(hkFib)");
  EXPECT_EQ(evaluate("hkFib(3)"), "2");
  EXPECT_EQ(evaluate("errset(hkFail(1))"), "nil");
  EXPECT_EQ(evaluate("untrace(hkFib hkFail)"), "hkFail(hkFib)");
  EXPECT_EQ(evaluate("hkFib(2)"), "1");
  EXPECT_EQ(evaluate("untrace(hkFib)"), "*Error* untrace: function was not traced - hkFib");
  EXPECT_EQ(evaluate("trace(t)"), "t");
  EXPECT_EQ(evaluate("untrace(hkFib)"),
            "*Error* untrace: must clear all tracing since individual function not traced - hkFib");
  EXPECT_EQ(evaluate("untrace()"), "t");
  EXPECT_EQ(trace.text(),
            "|hkFib(3)\n"
            "||hkFib(2)\n"
            "|||hkFib(1)\n"
            "|||hkFib --> 1\n"
            "|||hkFib(0)\n"
            "|||hkFib --> 0\n"
            "||hkFib --> 1\n"
            "||hkFib(1)\n"
            "||hkFib --> 1\n"
            "|hkFib --> 2\n"
            "|hkFail(1)\n");
  EXPECT_EQ(evaluate("count(hkFib nothingHere)"), "(nothingHere hkFib) *WARNING* Function nothingHere not defined");
  EXPECT_EQ(evaluate("hkFib(5)"), "5");
  EXPECT_EQ(evaluate("uncount(hkFib nothingHere)"), "((15 hkFib) (0 nothingHere))");
  EXPECT_EQ(evaluate("uncount(hkFib)"), "*Error* uncount: function was not among those being counted - hkFib");
  EXPECT_EQ(evaluate("meter(hkFib)"), "(hkFib)");
  EXPECT_EQ(evaluate("unmeter(hkFib)"), "(hkFib)");
  EXPECT_EQ(evaluate("unmeter(hkFib)"), "*Error* unmeter: function was not metered - hkFib");
  EXPECT_EQ(evaluate("fixp(cputime())"), "t");
}

// Variable and property tracing print the new and the old value of every
// assignment of a traced name, inside functions with their bars.
TEST_F(lang_conformance_tables, traced_variables_and_properties_report_their_changes) {
  ASSERT_NE(ilErrSetStringQuiet("procedure(tvSet(x) tvA = x)"), ilNil);
  trace_capture trace;
  EXPECT_EQ(evaluate("tracev(tvA)"), "(tvA)");
  EXPECT_EQ(evaluate("tvA = 1"), "1");
  EXPECT_EQ(evaluate("tvSet('(2 3))"), "(2 3)");
  EXPECT_EQ(evaluate("untracev(tvA)"), "(tvA)");
  EXPECT_EQ(evaluate("tvA = 5"), "5");
  EXPECT_EQ(evaluate("untracev(tvA)"), "*Error* untracev: variable was not being traced - tvA");
  EXPECT_EQ(evaluate("tracep(weight)"), "(weight)");
  EXPECT_EQ(evaluate("putprop('tvB 7 'weight)"), "7");
  EXPECT_EQ(evaluate("putprop('tvB 8 'height)"), "8");
  EXPECT_EQ(evaluate("untracep()"), "t");
  EXPECT_EQ(evaluate("putprop('tvB 9 'weight)"), "9");
  EXPECT_EQ(trace.text(),
            "tvA set to 1, was unbound\n"
            "|tvA set to (2 3), was 1\n"
            "Property weight on tvB set to 7, was nil\n");
}

// The array a traced variable holds reports each element store, with the
// expressions the call was written with inside a function and the values at
// the top level; untracing the variable ends it, and tracing all variables
// reports every array.
TEST_F(lang_conformance_tables, traced_arrays_report_their_element_stores) {
  for (const char* line : {"declare(taV[3])", "declare(taW[2])", "procedure(taSet(i x) taV[i] = x + 1)"})
    ASSERT_NE(ilErrSetStringQuiet(line), ilNil) << line;
  trace_capture trace;
  EXPECT_EQ(evaluate("tracev(taV)"), "(taV)");
  EXPECT_EQ(evaluate("taSet(1 4)"), "5");
  EXPECT_EQ(evaluate("taV[2] = 7"), "7");
  EXPECT_EQ(evaluate("taW[0] = 1"), "1");
  EXPECT_EQ(evaluate("untracev(taV)"), "(taV)");
  EXPECT_EQ(evaluate("taSet(0 1)"), "2");
  EXPECT_EQ(evaluate("tracev(t)"), "t");
  EXPECT_EQ(evaluate("taW[1] = 3"), "3");
  EXPECT_EQ(evaluate("untracev()"), "t");
  EXPECT_EQ(evaluate("taW[1] = 4"), "4");
  EXPECT_EQ(trace.text(),
            "|taV[1] set to (x + 1) = 5, was unbound\n"
            "taV[2] set to 7, was unbound\n"
            "taW[1] set to 3, was unbound\n");
}

// The hook built-ins take their names unevaluated: a name of the wrong type
// is refused with the argument's place, not passed over.
TEST_F(lang_conformance_tables, hook_built_ins_refuse_names_of_the_wrong_type) {
  struct refused {
    const char* call;
    const char* error;
  } cases[] = {
      {"count((1 2))", "*Error* count: argument #1 should be a symbol (type template = \"s\") - (1 2)"},
      {"meter(\"hkFib\")", "*Error* meter: argument #1 should be a symbol (type template = \"s\") - \"hkFib\""},
      {"trace(car 3)",
       "*Error* trace: argument #2 should be either a string or a symbol (type template = \"S\") - 3"},
      {"tracev(x 1.5)", "*Error* tracev: argument #2 should be a symbol (type template = \"s\") - 1.5"},
  };
  for (const refused& c : cases) EXPECT_EQ(c.error, evaluate(c.call)) << c.call;
  EXPECT_EQ(evaluate("list(trace() _countedfunctions _meteredfunctions _tracedvariables)"), "(nil nil nil nil)");
}

// The resumable functions are a list of names: added once each, removed
// by name (refused when absent) or all at once.
TEST_F(lang_conformance_tables, resumable_functions_join_and_leave_their_list) {
  EXPECT_EQ(evaluate("enableResume(rsA rsB rsA)"), "(rsB rsA)");
  EXPECT_EQ(evaluate("enableResume(rsB)"), "nil");
  EXPECT_EQ(evaluate("enableResume(t)"), "t");
  EXPECT_EQ(evaluate("enableResume()"), "(rsB rsA)");
  EXPECT_EQ(evaluate("disableResume(rsA)"), "(rsA)");
  EXPECT_EQ(evaluate("disableResume(rsA)"), "*Error* disableResume: function was not resumable - rsA");
  EXPECT_EQ(evaluate("disableResume()"), "t");
  EXPECT_EQ(evaluate("_resumefunctions"), "nil");
}

// A file name given to trace stands for the functions loaded from it in
// debug mode (".il" when the name has no extension), debugFiles for every
// loaded file; untrace takes them the same way.
TEST_F(lang_conformance_tables, tracing_a_loaded_file_traces_its_functions) {
  temp_folder dir("kv_tracefile_");
  std::string file = dir.write("tfPair.il",
                               "procedure(tfOuter(x) tfInner(x) + 1)\n"
                               "procedure(tfInner(x) x * 2)\n")
                         .string();
  EXPECT_EQ(evaluate("sstatus(debugMode t)"), "t");
  EXPECT_EQ(evaluate("load(\"" + file + "\")"), "t");
  EXPECT_EQ(evaluate("sstatus(debugMode nil)"), "nil");
  trace_capture trace;
  EXPECT_EQ(evaluate("trace(\"tfPair\")"), "(\"tfPair\")");
  EXPECT_EQ(evaluate("sort(copy(trace()) 'alphalessp)"), "tfInner(tfOuter)");
  // Nothing new to trace: the file is not listed again.
  EXPECT_EQ(evaluate("trace(\"tfPair.il\")"), "nil");
  EXPECT_EQ(evaluate("tfOuter(3)"), "7");
  EXPECT_EQ(evaluate("untrace(\"tfPair\")"), "(\"tfPair\")");
  EXPECT_EQ(evaluate("tfOuter(1)"), "3");
  EXPECT_EQ(evaluate("member(\"tfPair.il\" trace(debugFiles)) != nil"), "t");
  EXPECT_EQ(evaluate("memq('tfInner trace()) != nil"), "t");
  EXPECT_EQ(evaluate("member(\"tfPair.il\" untrace(debugFiles)) != nil"), "t");
  EXPECT_EQ(evaluate("trace()"), "nil");
  // A file never loaded names no function: untracing it is no error.
  EXPECT_EQ(evaluate("list(trace(\"tfNone\") untrace(\"tfNone\"))"), "(nil (\"tfNone\"))");
  EXPECT_EQ(trace.text(),
            "|tfOuter(3)\n"
            "||tfInner(3)\n"
            "||tfInner --> 6\n"
            "|tfOuter --> 7\n");
}

}  // namespace

namespace {

// Loaded in debug mode, each function keeps the file, line and byte offset
// where its definition starts, and the file the functions it defined; a
// function defined outside a load has no source.
TEST_F(lang_conformance_tables, debug_mode_records_where_functions_were_loaded) {
  temp_folder dir("kv_loadpos_");
  std::string file = dir.write("positions.il",
                               "; first line\n"
                               "procedure(lpOne(x)\n"
                               "  x + 1)\n"
                               "\n"
                               "procedure(lpTwo() 2)\n")
                         .string();
  EXPECT_EQ(evaluate("sstatus(debugMode t)"), "t");
  EXPECT_EQ(evaluate("load(\"" + file + "\")"), "t");
  EXPECT_EQ(evaluate("sstatus(debugMode nil)"), "nil");
  EXPECT_EQ(evaluate("list(getLoadFile('lpOne) getLoadLine('lpOne) getLoadByte('lpOne))"),
            "(\"" + file + "\" 2 13)");
  EXPECT_EQ(evaluate("list(getLoadLine('lpTwo) getLoadByte('lpTwo) get('lpTwo 'debugMode))"), "(5 42 t)");
  EXPECT_EQ(evaluate("get(concat(\"positions.il\") '_functions)"), "(lpTwo lpOne)");
  EXPECT_EQ(evaluate("member(\"positions.il\" _loadedfiles) != nil"), "t");
  EXPECT_EQ(evaluate("procedure(lpThree() 3)"), "lpThree");
  EXPECT_EQ(evaluate("list(getLoadFile('lpThree) getLoadLine('lpThree) get('lpThree '_loadFile))"),
            "(nil 0 noSource)");
}

}  // namespace

namespace {

// Each list the reader makes keeps the line it started on (its opening
// bracket's, also when the bracket ends the line), counted from the line
// its port was set to; a list made by a program has none.
TEST_F(lang_conformance_tables, lists_read_from_a_file_keep_their_source_lines) {
  temp_folder dir("kv_lines_");
  std::string file = dir.write("lines.il",
                               "; lines\n"
                               "slForms = '(\n"
                               "  (a b)\n"
                               "\n"
                               "  (c))\n")
                         .string();
  std::string data = dir.write("data.txt", "((a)\n (b))\n").string();
  EXPECT_EQ(evaluate("load(\"" + file + "\")"), "t");
  EXPECT_EQ(evaluate("list(_ilGetExprLine(slForms) _ilGetExprLine(car(slForms)) iliGetDebugLine(cadr(slForms)))"),
            "(2 3 5)");
  EXPECT_EQ(evaluate("list(_ilGetExprLine(list(1)) _ilGetExprLine(nil))"), "(0 0)");
  EXPECT_EQ(evaluate("_ilGetExprLine(5)"),
            "*Error* _ilGetExprLine: argument #1 should be a list (type template = \"l\") - 5");
  // Set on an input file port, the counter numbers what is read next.
  EXPECT_EQ(evaluate("slPort = infile(\"" + data + "\")"), "port:\"" + data + "\"");
  EXPECT_EQ(evaluate("iliSetDebugPortLine(slPort 40)"), "t");
  EXPECT_EQ(evaluate("slRead = read(slPort)"), "((a) (b))");
  EXPECT_EQ(evaluate("mapcar('_ilGetExprLine slRead)"), "(40 41)");
  EXPECT_EQ(evaluate("close(slPort)"), "t");
  EXPECT_EQ(evaluate("iliSetDebugPortLine(instring(\"(x)\") 3)"), "nil");
  EXPECT_EQ(evaluate("iliSetDebugPortLine(poport 3)"), "nil");
}

// The test aids of the break handler and of stepping, and the built-in
// test of a function's kind.
TEST_F(lang_conformance_tables, debugging_test_aids_mark_and_toggle) {
  ASSERT_NE(ilErrSetStringQuiet("procedure(taPlain(x) x)"), ilNil);
  EXPECT_EQ(evaluate("list(_ilIsBinary('car) _ilIsBinary('taPlain) _ilIsBinary('taNothing))"), "(t nil nil)");
  EXPECT_EQ(evaluate("getFnReadProtect('taPlain)"), "nil");
  EXPECT_EQ(evaluate("_ilTestBreakHandler('taPlain)"), "t");
  EXPECT_EQ(evaluate("getFnReadProtect('taPlain)"), "t");
  const bool replay = iliReplayMode();
  EXPECT_EQ(evaluate("_ilTestSingleStepping()"), "t");
  EXPECT_EQ(!replay, iliReplayMode());
  EXPECT_EQ(evaluate("_ilTestSingleStepping()"), "t");
  EXPECT_EQ(replay, iliReplayMode());
  // Without -ilTest dbx only answers.
  EXPECT_EQ(evaluate("dbx()"), "t");
}

// The open descriptors are listed with their kinds on the error port; the
// file the list goes to is one of them.
TEST_F(lang_conformance_tables, open_file_descriptors_are_listed_with_their_kinds) {
  temp_folder dir("kv_fds_");
  std::string listing = (dir / "fds.txt").string();
  EXPECT_EQ(evaluate("fdOld = errport errport = outfile(\"" + listing + "\")"), "port:\"" + listing + "\"");
  EXPECT_EQ(evaluate("printFileDescriptors()"), "t");
  EXPECT_EQ(evaluate("close(errport) errport = fdOld"), "port:\"*stderr*\"");
  std::string text = file_text(listing);
  EXPECT_EQ(text.rfind("File 0 open, type is ", 0), 0u) << text;
  EXPECT_NE(text.find(" open, type is ordinary file\n"), std::string::npos) << text;
}

// What a native debugger calls by name prints to dbxport, which is made
// on standard output when it holds no port.
TEST_F(lang_conformance_tables, native_debugger_routines_print_to_the_debugger_port) {
  temp_folder dir("kv_dbx_");
  std::string out = (dir / "dbx.txt").string();
  ASSERT_NE(ilErrSetStringQuiet("dbxOld = dbxport dbxSeen = 7 procedure(dbxNoted() dbxSeen = 8)"), ilNil);
  EXPECT_EQ(evaluate("dbxport = outfile(\"" + out + "\")"), "port:\"" + out + "\"");
  ilDbxSymbolValue("dbxSeen");
  ilDbxSymbolValue("dbxNeverBound");
  ilDbxSymbolWord("dbxSeen");
  EXPECT_EQ(ilDbxCall("dbxNoted"), ilMakeInt(8));
  EXPECT_EQ(ilDbxCall("dbxNoFunction"), ilNil);
  ASSERT_NE(ilErrSetStringQuiet("procedure(printstruct(x) fprintf(dbxport \"struct %L\\n\" x))"), ilNil);
  ilDbxPrintStruct(ilMakeInt(3));
  EXPECT_EQ(evaluate("close(dbxport) dbxport = nil"), "nil");
  char address[32];
  std::snprintf(address, sizeof address, "0x%lx", static_cast<unsigned long>(ilIntern("dbxSeen")));
  char word[32];
  std::snprintf(word, sizeof word, "0x%lx", static_cast<unsigned long>(ilMakeInt(7)));
  EXPECT_EQ(file_text(out), std::string("Value of symbol dbxSeen is 7 at ") + address +
                                "\n"
                                "dbxNeverBound is undefined\n"
                                "Value of symbol dbxSeen is " + word + "\n"
                                "dbxNoFunction is not a valid function\n"
                                "struct 3\n");
  // Without a port the routines make one.
  ilDbxSymbolWord("dbxSeen");
  EXPECT_EQ(evaluate("dbxport"), "port:\"*dbxport*\"");
  ASSERT_NE(ilErrSetStringQuiet("dbxport = dbxOld"), ilNil);
}

}  // namespace
