// Safe-evaluation name spaces.  Membership is a bit in each symbol's
// name-space word; the evaluator tests it at every call of a global
// function while a restriction is on.
#include "lang/lib/safe_eval.h"

#include <cstring>

#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "runtime/kw.h"

namespace il {
namespace safe_eval_unit {
namespace {

// Keeps the table of name spaces and the evaluator's restriction settings in iliES. Each space
// owns one bit, which is set in the name_space word of its member symbols and in safe_eval_mask
// when the space is switched on or off. init_table must run before the rest can work:
// makeNameSpace and the mark and restore functions call it, while the other built-ins refuse to
// run without it. Mode 1 builds the mask up from nothing, mode 2 takes bits away from a full one,
// and the two cannot be mixed until restriction_off has cleared everything.
constexpr int kMaxNameSpaces = 32;
constexpr size_t kMaxNameLength = 31;
// The full mask of the not-safe mode, in which no name space is excluded.
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;
// Always enabled while safe evaluation is on, so that the reset functions
// stay callable; its name is not given to users, who could otherwise add
// any function to it.
constexpr const char* kInternalName = "q7Kv3Zr9w";

// The bit field holds a mask with a single bit set, not a bit number.
struct entry {
  std::string name;
  uint32_t bit;
};

// Entries stay in order of creation and are never removed, so front() is the internal space and
// mark, a plain count, remains valid as an index.
struct table {
  bool initialised = false;
  std::vector<entry> entries;
  size_t mark = 0;
} spaces;

int find(const char* name) {
  for (size_t i = 0; i < spaces.entries.size(); ++i)
    if (spaces.entries[i].name == name) return int(i);
  return -1;
}

// The call for an unknown name must not return, since the -1 would be used as an index.
uint32_t bit_of(const char* name) {
  int i = find(name);
  if (i < 0) kwErrorExit("no such name space - %s", name);
  return spaces.entries[size_t(i)].bit;
}

void require_table(const char* fname) {
  if (!spaces.initialised) ilError(fname, "Name space not created");
}

void append(const char* name) {
  if (find(name) >= 0) ilError("makeNameSpace", "Name space already declared");
  if (spaces.entries.size() >= size_t(kMaxNameSpaces)) ilError("makeNameSpace", "Exhausted name space");
  // Each space takes the bit after the last one's: 1, 2, 4 and so on. The size test above has to
  // come first, because after 32 entries the shift would give 0. The internal space uses one of
  // the 32.
  uint32_t bit = spaces.entries.empty() ? 1u : spaces.entries.back().bit << 1;
  spaces.entries.push_back({std::string(name).substr(0, kMaxNameLength), bit});
}

// Does its work once and can be called freely afterwards. The three functions must already be
// registered as symbols, or it reports an internal error.
void init_table() {
  if (spaces.initialised) return;
  spaces.initialised = true;
  append(kInternalName);
  for (const char* fn : {"setSafeEval", "resetSafeEval", "resetAllSafeEval"}) {
    ilValue s = ilFindSymbol(fn);
    if (s == ilNil || !is_symbol(s)) ilError("Safe Eval", "internal error");
    // Bit 1 belongs to the internal space, because that space was appended first to an empty
    // table.
    symbol_cell(s)->name_space |= 1u;
  }
}

void restriction_off() {
  iliES.safe_eval_mode = 0;
  iliES.safe_eval_mask = 0;
  iliES.name_space1 = 0;
  iliES.name_space2 = 0;
}

// The evaluator's not-safe test reads name_space1 as the flip word and
// name_space2 as the keep word.
uint32_t& flip() { return iliES.name_space1; }
// Both accessors return references, so assigning to them writes straight into the evaluator's
// state. Safe mode sets flip to 0 and keep to all ones; not-safe mode does the reverse.
uint32_t& keep() { return iliES.name_space2; }

const char* text(ilValue v) { return ilGetString(v); }

ilValue bi_make(int, ilValue* a) {
  init_table();
  append(text(a[0]));
  return sym.t;
}

ilValue bi_add(int, ilValue* a) {
  require_table("Safe Eval");
  uint32_t bit = bit_of(text(a[0]));
  if (!is_symbol(a[1])) {
    kwWarn("In name space \"%s\", Bad function name: %s\n", text(a[0]), "<not-a-symbol>");
    ilError("addToNameSpace", "must take a function name as second argument");
  }
  // Adding a symbol that is already a member changes nothing.
  symbol_cell(a[1])->name_space |= bit;
  return sym.t;
}

ilValue bi_del(int, ilValue* a) {
  require_table("delFromNameSpace");
  uint32_t bit = bit_of(text(a[0]));
  if (!is_symbol(a[1])) ilError("delFromNameSpace", "must take symbol as second argument");
  // Unlike adding twice, deleting a symbol that is not a member is an error.
  if (!(symbol_cell(a[1])->name_space & bit)) ilError("delFromNameSpace", "Symbol not in name space");
  symbol_cell(a[1])->name_space &= ~bit;
  return sym.t;
}

ilValue bi_member(int, ilValue* a) {
  require_table("Safe Eval");
  uint32_t bit = bit_of(text(a[0]));
  // A value that is no symbol is simply not a member; no error is raised.
  return is_symbol(a[1]) && (symbol_cell(a[1])->name_space & bit) ? sym.t : ilNil;
}

ilValue bi_set_safe(int, ilValue* a) {
  require_table("setSafeEval");
  uint32_t bit = bit_of(text(a[0]));
  if (iliES.safe_eval_mode == 2) ilError("setSafeEval", "must not mix Not safe eval with safe eval");
  // An empty mask means no restriction is on yet. The first call also brings in the internal
  // space: enabling bit 2 gives mask 3, and enabling bit 4 next gives 7.
  if (iliES.safe_eval_mask == 0) {
    flip() = 0;
    keep() = kAllOnes;
    bit |= spaces.entries.front().bit;
  }
  iliES.safe_eval_mode = 1;
  iliES.safe_eval_mask |= bit;
  return sym.t;
}

ilValue bi_set_not_safe(int, ilValue* a) {
  require_table("setNotSafeEval");
  uint32_t bit = bit_of(text(a[0]));
  if (iliES.safe_eval_mode == 1) ilError("setNotSafeEval", "must not mix Not safe eval with safe eval");
  // The first exclusion starts from the full mask, so excluding bit 4 leaves 0xFFFFFFFB.
  if (iliES.safe_eval_mask == 0) {
    keep() = 0;
    flip() = kAllOnes;
    iliES.safe_eval_mask = kAllOnes;
  }
  iliES.safe_eval_mode = 2;
  iliES.safe_eval_mask ^= bit;
  return sym.t;
}

ilValue bi_reset_safe(int, ilValue* a) {
  require_table("Safe Eval");
  uint32_t bit = bit_of(text(a[0]));
  // Nothing to undo counts as success, but the name has been checked by then.
  if (iliES.safe_eval_mask == 0) return sym.t;
  if (iliES.safe_eval_mode == 2) ilError("resetSafeEval", "must use resetNotSafeEval");
  iliES.safe_eval_mask ^= bit;
  // When just the internal space is left, the last user space has been reset and the restriction
  // ends: mask 3 without bit 2 is 1.
  if (iliES.safe_eval_mask == spaces.entries.front().bit) restriction_off();
  return sym.t;
}

ilValue bi_reset_not_safe(int, ilValue* a) {
  require_table("Safe Eval");
  uint32_t bit = bit_of(text(a[0]));
  if (iliES.safe_eval_mask == 0) return sym.t;
  if (iliES.safe_eval_mode == 1) ilError("resetNotSafeEval", "must use resetSafeEval");
  // Puts the excluded bit back; once the mask is full again no exclusion remains and the
  // restriction ends.
  iliES.safe_eval_mask |= bit;
  if (iliES.safe_eval_mask == kAllOnes) restriction_off();
  return sym.t;
}

// Works in either mode and is the one reset that needs no name.
ilValue bi_reset_all(int, ilValue*) {
  require_table("Safe Eval");
  restriction_off();
  return sym.t;
}

#define VEC(name, lo, hi, templ, fn) \
  { name, 1, nullptr, IL_LAMBDA_VEC, lo, hi, templ, (void*)fn, 0 }

const ilBuiltinRow kSafeEvalRows[] = {
    VEC("makeNameSpace", 1, 1, "t", bi_make),
    VEC("addToNameSpace", 2, 2, "ts", bi_add),
    VEC("delFromNameSpace", 2, 2, "ts", bi_del),
    VEC("isNameSpaceMember", 2, 2, "ts", bi_member),
    VEC("setSafeEval", 1, 1, "t", bi_set_safe),
    VEC("setNotSafeEval", 1, 1, "t", bi_set_not_safe),
    VEC("resetSafeEval", 1, 1, "t", bi_reset_safe),
    VEC("resetNotSafeEval", 1, 1, "t", bi_reset_not_safe),
    VEC("resetAllSafeEval", 0, 0, nullptr, bi_reset_all),
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};
#undef VEC

}  // namespace
}  // namespace safe_eval_unit
}  // namespace il


// The table is created first, so the internal space is counted and never ends up among the spaces
// to save.
void iliNameSpaceMark() {
  il::safe_eval_unit::init_table();
  il::safe_eval_unit::spaces.mark = il::safe_eval_unit::spaces.entries.size();
}

std::vector<ilNameSpaceRecord> iliNameSpacesSinceMark() {
  std::vector<ilNameSpaceRecord> out;
  for (size_t i = il::safe_eval_unit::spaces.mark; i < il::safe_eval_unit::spaces.entries.size(); ++i)
    out.push_back({il::safe_eval_unit::spaces.entries[i].name, il::safe_eval_unit::spaces.entries[i].bit});
  return out;
}

// The bits may differ from the saved ones, since they depend on how many spaces exist here
// already; hence the pairs. A saved name that is already declared raises the error in append.
std::vector<std::pair<uint32_t, uint32_t>> iliNameSpacesRestore(const std::vector<ilNameSpaceRecord>& saved) {
  il::safe_eval_unit::init_table();
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  for (const ilNameSpaceRecord& r : saved) {
    il::safe_eval_unit::append(r.name.c_str());
    // append puts the new entry last, so back() is the one just made.
    pairs.emplace_back(r.bit, il::safe_eval_unit::spaces.entries.back().bit);
  }
  return pairs;
}

// With the pairs (2, 8) and (4, 16), the word 6 becomes 24. Bits without a pair are dropped.
uint32_t iliTranslateNameSpaces(uint32_t word, const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
  uint32_t out = 0;
  for (const auto& [saved, now] : pairs)
    if (word & saved) out |= now;
  return out;
}

namespace il {
void register_safe_eval_builtins() { ilAddFuncArray(safe_eval_unit::kSafeEvalRows); }
}  // namespace il
