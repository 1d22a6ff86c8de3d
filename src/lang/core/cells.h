// Cell layouts, pages, type records and the control stack, shared by the
// interpreter core's units.  Layouts follow the platform: value words and
// pointers are machine words, and every cell is at least two words so that a
// free cell can carry its link in its second word.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <vector>

#include "lang/core/eval.h"
#include "lang/core/il.h"
#include "lang/lib/ports.h"

namespace il {

inline constexpr uint8_t kMarkBit = 0x20;
inline constexpr uintptr_t kPageSize = 4096;

struct FreeCell {
  uint8_t type;
  uint8_t pad[7];
  FreeCell* next;
};

struct ConsCell {
  uint8_t type;
  uint8_t b1;
  uint16_t w2;
  uint32_t pad;
  ilValue car;
  ilValue cdr;
};

struct FixCell {
  uint8_t type;
  uint8_t pad[7];
  int64_t n;
};

struct FloCell {
  uint8_t type;
  uint8_t pad[7];
  double d;
};

struct StringCell {
  uint8_t type;
  uint8_t len_hi;   // length bits 16 to 23
  uint16_t len_lo;  // length bits 0 to 15
  uint32_t pad;
  char* chars;
};
inline size_t string_length(const StringCell* s) {
  return (size_t(s->len_hi) << 16) | s->len_lo;
}

struct SymbolCell {
  uint8_t type;
  uint8_t flags;
  uint8_t fn_flags;
  uint8_t var_flags;
  uint32_t pad;
  const char* pname;
  ilValue plist;
  ilValue value;
  ilValue function;
  SymbolCell* hash_link;
  uint32_t name_space;
  uint32_t pad2;
};

struct BinaryCell {
  uint8_t type;
  uint8_t class_byte;
  uint8_t flags;
  uint8_t optional;
  uint16_t required;
  uint16_t maximum;
  ilValue owner;
  const char* templ;
  void* fn;  // native function, or the primop / syntax code
};

struct FunObjCell {
  uint8_t type;
  uint8_t kind_shape;  // low three bits the kind; bit 3 always set
  uint8_t flags;       // bit 6 native code
  uint8_t optional;
  uint16_t required;
  uint16_t length;     // code words
  ilValue source;
  ilValue* code;       // for a closure: the underlying function object
  ilValue* entry;      // for a closure: its environment
};

struct SlotsCell {  // standard and environment objects
  uint8_t type;
  uint8_t flags;
  uint16_t count;
  uint32_t pad;
  ilValue owner;  // class or parent
  ilValue* slots;
};

struct ArrayCell {
  uint8_t type;
  uint8_t b1;
  uint8_t b2;
  uint8_t flags;       // bit 0 write-protected, bit 2 traced name
  int32_t last;        // size - 1
  ilValue element_type;
  ilValue* elements;
};

struct PtrCell {
  uint8_t type;
  uint8_t kind;  // 1 local, 2 remote
  uint16_t pad;
  uint32_t pad2;
  void* ptr;
};

using PortCell = ::ilPortCell;

struct UserCell {
  uint8_t type;  // 12
  uint8_t id;
};

inline constexpr int kFunKindMask = 7;
// Number of local slots after slot 0 that a function keeps: an environment
// made for it has one more.
int fun_slot_count(const FunObjCell* f);
inline constexpr int kClosureKind = 0;

// Page header; the cells follow it.
struct PageHeader {
  uint16_t cell_size;
  uint16_t type;
  uint16_t space;
  uint16_t flags;  // 4 = static
  char tag[12];
  uint32_t pad;
  PageHeader* next;
};
inline constexpr int kPageHeader = sizeof(PageHeader);
inline constexpr int kCellSpace = int(kPageSize) - kPageHeader;
inline constexpr uint16_t kStaticPage = 4;

inline PageHeader* page_of(uintptr_t address) {
  return reinterpret_cast<PageHeader*>(address & ~(kPageSize - 1));
}

struct TypeRecord {
  int type = 0;
  int cell_size = 0;
  int growth_pages = 0;
  int base_growth_pages = 0;
  long min_free = 0;
  long base_min_free = 0;
  long preemptive = 0;
  bool grew = false;
  FreeCell* free_list = nullptr;
  FreeCell* static_free = nullptr;
  long free_count = 0;
  long dynamic_bytes = 0;
  long static_bytes = 0;
  long gc_count = 0;
  // User types only.
  ilMethodTable* methods = nullptr;
  char name[20] = {0};
};

inline constexpr int kFirstUserType = 20;
inline constexpr int kLastUserType = 100;

// The allocator's state.
struct Heap {
  TypeRecord types[16];
  TypeRecord users[kLastUserType + 1];  // indexed by id
  int next_user_id = kFirstUserType;
  PageHeader* dynamic_pages = nullptr;
  PageHeader* static_pages = nullptr;
  long dynamic_page_count = 0;
  long static_page_count = 0;
  bool gc_pending = false;
  int gc_reason = IL_LIST;
  bool gc_running = false;
  bool mark_phase = false;
  bool stack_scan = false;
  bool gcstress = false;
  bool hidden_gc = true;
  bool single_growth = false;
  double growth_factor = 0.3;
  long next_tuning = 50;
  long total_bytes = 0;
  long static_total = 0;
  long dynamic_page_bytes = 0;
  long bytes_arrays = 0, bytes_arrays_static = 0, bytes_strings = 0, bytes_strings_perm = 0;
  long bytes_vcode = 0, bytes_vcode_static = 0, bytes_std_slots = 0, bytes_env_slots = 0;
  long bytes_internal = 0;
  const char* page_tag = "Drevo";
  uintptr_t stack_limit = 0;
  // The span of the dynamic pages, a quick first test for stack words.
  uintptr_t dynamic_lo = UINTPTR_MAX, dynamic_hi = 0;
  // Context builds begun and not yet saved.
  int context_builds = 0;
};
extern Heap heap;

TypeRecord& record_of(int type);
// The free-cell pop (collection and growth as the type needs).
void* get_free_cell(int type);
void* get_static_cell(int type);
void add_dynamic_page(TypeRecord& r);
// Chains all cells of a page in front of *list; the number chained.
long chain_page_cells(PageHeader* h, FreeCell** list);
// Gives a wholly free dynamic page, already off the page list, back to the
// pool that growth takes pages from.
void release_dynamic_page(PageHeader* h);
void add_static_page(TypeRecord& r);
void grow_after_collection(int reason);
void tune_records();
bool on_dynamic_page(uintptr_t address);
bool on_static_page(uintptr_t address);
void sweep();
void init_alloc();
// Symbol pages are static but kept on their own list.
PageHeader* symbol_page_list();
// Page flags that the context builds add.
inline constexpr uint16_t kCorePage = 1;
inline constexpr uint16_t kEarlierContextPage = 2;
inline constexpr uint16_t kPageBeforeBuild = 0x4000;

// Shared symbols made by the symbol-world start-up.
struct Symbols {
  ilValue oblist = 0, unbound = 0, t = 0, error = 0;
  ilValue gcdisable = 0, gcprint = 0, gccount = 0;
  ilValue errset = 0, err = 0, interrupt = 0, unknown = 0;
  ilValue errorHandler = 0, toplevelErrorHandler = 0;
  ilValue lambda = 0, nlambda = 0, macro = 0, primop = 0, syntax = 0;
  ilValue defstructMaster = 0, initProcs = 0, alias = 0, arglist = 0;
  ilValue optional = 0, rest = 0, context = 0, cxtExport = 0, reentrant = 0;
  ilValue list = 0, fixnum = 0, flonum = 0, string = 0, symbol = 0, binary = 0;
  ilValue ptrnum = 0, other = 0, port = 0, array = 0, funobj = 0, envobj = 0, stdobj = 0;
  ilValue poport = 0, errport = 0, stdin_sym = 0, stdout_sym = 0, stderr_sym = 0;
};
extern Symbols sym;

inline SymbolCell* symbol_cell(ilValue v) { return reinterpret_cast<SymbolCell*>(v); }
inline ConsCell* cons_cell(ilValue v) { return reinterpret_cast<ConsCell*>(v - 2); }
inline ilValue car_of(ilValue v) { return cons_cell(v)->car; }
inline ilValue cdr_of(ilValue v) { return cons_cell(v)->cdr; }
inline ArrayCell* array_cell(ilValue v) { return reinterpret_cast<ArrayCell*>(v); }
inline StringCell* string_cell(ilValue v) { return reinterpret_cast<StringCell*>(v); }
inline BinaryCell* binary_cell(ilValue v) { return reinterpret_cast<BinaryCell*>(v); }

// Strings and symbols whose print name is the text.
inline bool is_symbol(ilValue v) { return ilIsCellOf(v, IL_SYMBOL); }
inline bool is_string(ilValue v) { return ilIsCellOf(v, IL_STRING); }
inline const char* pname(ilValue v) { return symbol_cell(v)->pname; }

// Permanent strings: the foundation's, never freed, shared by equal texts and
// recognised by address.
const char* perm_string(const char* s);
bool is_perm_string(const char* s);

void forget_recent_strings();
void init_values();
void init_symbol_table();
void init_atoms();
void intern_row_symbol(ilValue symbol);
ilValue make_symbol_static(const char* name);

// ---- the control stack (KS) ----------------------------------------------
// The evaluator's stacks (lang/core/eval.h) hold the frames and words that
// the collector, the error traps and native bindings walk.
using Frame = iliFrame;
struct TrapRecord {
  ilValue result = 0;
  int frame = 0;
  int status = 0;  // the mode of the jump that ended the trap
};

// The jump that delivers an error or err to a marker frame.
struct Jump {
  int frame;  // the marker's index from the KS base
  int status;
};

// ---- built-ins of the units ------------------------------------------------
void register_value_builtins();
void register_alloc_builtins();
void register_symbol_builtins();
void register_list_builtins();
void register_plist_builtins();
void register_error_builtins();
void register_template_builtins();
void register_primop_builtins();
void register_variable_builtins();
void register_eval_builtins();
void register_context_builtins();
void register_message_builtins();
void register_toplevel_builtins();
void register_loader_builtins();
void register_native_call_builtins();
void register_startup_builtins();
void register_context_toc_builtins();

ilValue t_or_nil(bool b);
ilValue apply_predicate(ilValue pred, ilValue a, ilValue b);
int template_mask(int letter);
int template_user_type(int letter);

// Error counter and status bits live with the errors.
extern bool check_switch;
extern bool error_compat;

}  // namespace il

// A string value that takes chars (malloc'd, len characters and room for a
// terminator) instead of copying them, for a built-in that has just made the
// text; chars belongs to the value, or is freed, afterwards.
ilValue iliMakeStringAdopting(char* chars, size_t len);
