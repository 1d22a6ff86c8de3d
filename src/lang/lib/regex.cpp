// Regular expressions in the style of the classic re_comp/re_exec pair: a
// pattern compiles into a small byte program, matching backtracks only in
// closures (greedy, leftmost), and a successful match leaves the positions
// of the whole match and of up to nine groups for substitution.  A magic
// switch makes patterns and replacements literal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/lib/regex.h"

using namespace il;

// Compiling, searching and substituting share one set of file-wide state. iliRexCompile builds a
// byte program in a local Compiler and copies it to program on success; execute_from runs it over
// subject and records group positions; iliRexSubstitute reads those positions back. A search
// therefore needs a compiled pattern, and a substitution needs the latest search to have
// succeeded. match_from chooses the start positions and advance walks the program, calling itself
// where a closure has several lengths to try. The built-ins and the C++ callers use the same
// state, so a new pattern or search replaces what the previous one left.
const char* const ilRexTooLong = "pattern for regular expression exceeds buffer length";

namespace {

// CHR, BOT, EOT and REF are followed by one operand byte, CCL and NCL by a bitmap, and CLO by the
// complete item it repeats; the others stand alone. item_size, run_of and advance all rely on
// these lengths, so a change of layout has to be made in all three.
enum Opcode : unsigned char {
  END = 0, CHR = 1, ANY = 2, CCL = 3, NCL = 4, BOL = 5, EOL = 6,
  BOT = 7, EOT = 8, BOW = 9, EOW = 10, REF = 11, CLO = 12,
};

// Counts the END byte. A literal character takes two bytes, so 511 of them fit (1022 + 1), while
// 512 would need 1025 and are refused even though kPatternMax lets them through.
constexpr size_t kProgramSize = 1024;
constexpr size_t kPatternMax = 512;
// One bit for each 7-bit character code: 16 * 8 = 128.
constexpr int kBitmap = 16;

// A program that begins with END never matches, so a search before the first compile simply fails.
unsigned char program[kProgramSize] = {END};
// True while program holds a pattern that an empty pattern may reuse.
bool present = false;
// Read when a pattern is compiled and again when a replacement is expanded; a change in between
// affects the replacement but not the program already held.
bool magic = true;

// The last subject, kept so that substitutions read the text that matched.
std::string subject;
// Index 0 is the whole match, 1 to 9 the groups; -1 means not set. The end position is exclusive.
long group_start[10];
long group_end[10];
bool matched = false;

// Ends the process, because a byte that is no opcode, or a closure over an item run_of cannot
// repeat, means the program itself is damaged.
[[noreturn]] void bad_dfa(const char* where, int op) {
  std::fprintf(stderr, "%s [opcode %o]\n", where, op);
  std::exit(1);
}

bool word_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The code is reduced to 7 bits exactly as char_class does when it sets bits, so a byte of 128 or
// more shares the bit of the character 128 below it. 'A' (65) is bit 1 of byte 8.
bool in_class(const unsigned char* bitmap, unsigned char c) {
  c &= 127;
  return (bitmap[c / 8] >> (c % 8)) & 1;
}

// ---- compiling ------------------------------------------------------------------

struct Compiler {
  // Built apart from program, so that a pattern failing halfway never reaches the matcher.
  unsigned char out[kProgramSize];
  size_t n = 0;
  long last_item = -1;  // start of the item a closure would apply to
  int groups = 0;
  std::vector<std::pair<int, size_t>> open;  // group, program size after its start
  // SIZE_MAX equals no program size, so a \> without an earlier \< passes the null-pattern test in
  // escape.
  size_t after_word_start = SIZE_MAX;

  // Room for the bytes and the end opcode.
  bool room(size_t bytes) const { return n + bytes + 1 <= kProgramSize; }

  // Checks the room for the whole item before writing any of it. Like the other compiling methods
  // it returns NULL on success and a message on failure, which the caller must pass on.
  const char* emit(std::initializer_list<unsigned char> bytes) {
    if (!room(bytes.size())) return ilRexTooLong;
    for (unsigned char b : bytes) out[n++] = b;
    return nullptr;
  }

  static size_t item_size(unsigned char op) {
    switch (op) {
      case CHR: case BOT: case EOT: case REF: return 2;
      case CCL: case NCL: return 1 + kBitmap;
      default: return 1;
    }
  }

  // Rewrites the item just emitted, which ends at n. For a* the bytes CHR a become CLO CHR a; for
  // a+ they become CHR a CLO CHR a. In both cases last_item then points at the CLO, which is how a
  // second operator is recognised.
  const char* closure(bool plus) {
    if (last_item < 0) return "Empty closure";
    unsigned char op = out[last_item];
    switch (op) {
      case BOL: case BOT: case EOT: case BOW: case EOW: case REF: return "Illegal closure";
      case CLO: return nullptr;  // a second operator adds nothing
      default: break;
    }
    size_t start = size_t(last_item), size = item_size(op);
    if (plus) {
      // One copy must match, then the closure over the copy.
      if (!room(size + 1)) return ilRexTooLong;
      std::memcpy(out + n + 1, out + start, size);
      out[n] = CLO;
      last_item = long(n);
      n += size + 1;
      return nullptr;
    }
    if (!room(1)) return ilRexTooLong;
    // The source and the target overlap by all but one byte, hence memmove. last_item stays as it
    // is, since the CLO takes the item's old place.
    std::memmove(out + start + 1, out + start, size);
    out[start] = CLO;
    ++n;
    return nullptr;
  }

  // Entered with p just after the opening bracket and left with p after the closing one. The
  // bitmap is collected locally and emitted once the class is known to be complete.
  const char* char_class(const char*& p) {
    last_item = long(n);
    unsigned char bitmap[kBitmap] = {0};
    bool negated = *p == '^';
    if (negated) ++p;
    auto set = [&](unsigned char c) {
      c &= 127;
      bitmap[c / 8] |= uint8_t(1u << (c % 8));
    };
    // A - or ] in first place, also after ^, is an ordinary member; so []a] holds ] and a.
    if (*p == '-' || *p == ']') set(static_cast<unsigned char>(*p++));
    for (;;) {
      if (!*p) return "Missing ]";
      unsigned char c = static_cast<unsigned char>(*p++);
      if (c == ']') break;
      // A - directly before the closing bracket fails this test and is set as itself. Otherwise
      // the character before it, already set on its own, is the lower end: in [a-z] the loop runs
      // from 97 to 122. A reversed range such as [z-a] adds nothing, leaving just z.
      if (c == '-' && p[-2] && *p && *p != ']') {
        unsigned char lo = static_cast<unsigned char>(p[-2]), hi = static_cast<unsigned char>(*p++);
        // The counter is wider than a character, so that the loop also ends when hi is 255.
        for (unsigned v = lo; v <= hi; ++v) set(static_cast<unsigned char>(v));
        continue;
      }
      set(c);
    }
    if (!room(1 + kBitmap)) return ilRexTooLong;
    out[n++] = negated ? NCL : CCL;
    std::memcpy(out + n, bitmap, kBitmap);
    n += kBitmap;
    return nullptr;
  }

  // Entered with p at the character after the backslash. Groups are numbered in the order they
  // open, and \) closes the innermost one still open.
  const char* escape(const char*& p) {
    char c = *p;
    if (!c) return "Trailing backslash";
    ++p;
    switch (c) {
      case '(':
        // Nine is what the position arrays hold besides the whole match, and what a single digit
        // can name.
        if (groups >= 9) return "Too many \\(\\) pairs";
        ++groups;
        last_item = long(n);
        if (const char* e = emit({BOT, static_cast<unsigned char>(groups)})) return e;
        // The size after BOT is kept so that \) can tell when nothing was emitted in between: for
        // \(\) it is 2 both times and the pattern is refused.
        open.emplace_back(groups, n);
        return nullptr;
      case ')': {
        if (open.empty()) return "Unmatched \\)";
        auto [g, after_start] = open.back();
        if (n == after_start) return "Null pattern inside \\(\\)";
        open.pop_back();
        last_item = long(n);
        return emit({EOT, static_cast<unsigned char>(g)});
      }
      case '<':
        last_item = long(n);
        if (const char* e = emit({BOW})) return e;
        after_word_start = n;
        return nullptr;
      case '>':
        if (n == after_word_start) return "Null pattern inside \\<\\>";
        last_item = long(n);
        return emit({EOW});
      default:
        break;
    }
    if (c >= '1' && c <= '9') {
      int g = c - '0';
      // A group still open has no end position yet, so it cannot be referred to from inside
      // itself, as in \(a\1\).
      for (auto& o : open)
        if (o.first == g) return "Cyclical reference";
      if (g > groups) return "Undetermined reference";
      last_item = long(n);
      return emit({REF, static_cast<unsigned char>(g)});
    }
    // Any other escaped character stands for itself: \. compiles to CHR with a dot.
    last_item = long(n);
    return emit({CHR, static_cast<unsigned char>(c)});
  }

  const char* compile(const char* pattern) {
    if (!magic) {
      // With magic off no character is special, so the closure and group bookkeeping is not
      // needed.
      for (const char* p = pattern; *p; ++p)
        if (const char* e = emit({CHR, static_cast<unsigned char>(*p)})) return e;
      out[n] = END;
      return nullptr;
    }
    for (const char* p = pattern; *p;) {
      char c = *p++;
      const char* e = nullptr;
      switch (c) {
        case '.':
          last_item = long(n);
          e = emit({ANY});
          break;
        case '^':
          last_item = long(n);
          // p has already moved on, so p - 1 is the character in hand. The anchor is recognised
          // only as the pattern's first character; in a^b it is a plain ^. This also keeps BOL at
          // the start of the program, where match_from looks for it.
          e = p - 1 == pattern ? emit({BOL}) : emit({CHR, '^'});
          break;
        case '$':
          last_item = long(n);
          // An anchor only as the last character; $ anywhere else is literal.
          e = *p == 0 ? emit({EOL}) : emit({CHR, '$'});
          break;
        case '[': e = char_class(p); break;
        case '*': e = closure(false); break;
        case '+': e = closure(true); break;
        case '\\': e = escape(p); break;
        default:
          last_item = long(n);
          e = emit({CHR, static_cast<unsigned char>(c)});
          break;
      }
      if (e) return e;
    }
    if (!open.empty()) return "Unmatched \\(";
    // The byte is free because room keeps one in reserve. n does not count it.
    out[n] = END;
    return nullptr;
  }
};

// ---- matching -------------------------------------------------------------------

long advance(long pos, size_t pc);

// The length of the single item a closure repeats, and how far it runs.
long run_of(size_t pc, long pos, size_t* size) {
  const long len = long(subject.size());
  const unsigned char* s = reinterpret_cast<const unsigned char*>(subject.data());
  unsigned char op = program[pc];
  switch (op) {
    case CHR:
      *size = 2;
      while (pos < len && s[pos] == program[pc + 1]) ++pos;
      return pos;
    case ANY:
      *size = 1;
      // The rest of the subject, newlines included.
      return len;
    // Comparing the bit with (op == CCL) lets one loop serve both kinds: CCL runs while the bit is
    // set, NCL while it is clear.
    case CCL:
    case NCL:
      *size = 1 + kBitmap;
      while (pos < len && in_class(program + pc + 1, s[pos]) == (op == CCL)) ++pos;
      return pos;
    default:
      bad_dfa("closure: bad dfa.", op);
  }
}

// Runs the program from pc at pos and returns the end of the match, or -1. Straight items are
// handled in the loop; only CLO recurses, so the depth is bounded by the number of closures in the
// program.
long advance(long pos, size_t pc) {
  const long len = long(subject.size());
  const unsigned char* s = reinterpret_cast<const unsigned char*>(subject.data());
  for (;;) {
    unsigned char op = program[pc];
    switch (op) {
      case END: return pos;
      case CHR:
        if (pos >= len || s[pos] != program[pc + 1]) return -1;
        ++pos;
        pc += 2;
        break;
      case ANY:
        if (pos >= len) return -1;
        ++pos;
        ++pc;
        break;
      case CCL:
      case NCL:
        if (pos >= len || in_class(program + pc + 1, s[pos]) != (op == CCL)) return -1;
        ++pos;
        pc += 1 + kBitmap;
        break;
      case BOL:
        if (pos != 0) return -1;
        ++pc;
        break;
      case EOL:
        if (pos != len) return -1;
        ++pc;
        break;
      case BOT:
        // Failed attempts leave their positions behind. A successful one passes every BOT and EOT,
        // because a closure cannot cover a group, and so overwrites them all.
        group_start[program[pc + 1]] = pos;
        pc += 2;
        break;
      case EOT:
        group_end[program[pc + 1]] = pos;
        pc += 2;
        break;
      case BOW:
        // A word begins where a word character has no word character before it. The pos >= len
        // test comes before the read of s[pos].
        if ((pos > 0 && word_char(s[pos - 1])) || pos >= len || !word_char(s[pos])) return -1;
        ++pc;
        break;
      case EOW:
        if (pos == 0 || !word_char(s[pos - 1]) || (pos < len && word_char(s[pos]))) return -1;
        ++pc;
        break;
      case REF: {
        int g = program[pc + 1];
        long from = group_start[g], to = group_end[g];
        // A group that matched the empty text is matched again by nothing, so the position stays.
        if (from >= 0 && to > from) {
          long k = to - from;
          // For \(ab\)\1 on abab, from is 0, to is 2 and k is 2, so the bytes at 0 and 2 are
          // compared. The length test must come first, or memcmp would read past the subject.
          if (pos + k > len || std::memcmp(s + from, s + pos, size_t(k)) != 0) return -1;
          pos += k;
        }
        pc += 2;
        break;
      }
      case CLO: {
        size_t size = 0;
        long start = pos, end = run_of(pc + 1, pos, &size);
        // Longest run first, giving back one character at a time. For a*ab on aaab the run ends at
        // 3; the rest fails there, then matches from 2, and the end 4 is returned. At p == start
        // the item is repeated zero times.
        for (long p = end; p >= start; --p) {
          long e = advance(p, pc + 1 + size);
          if (e >= 0) return e;
        }
        return -1;
      }
      default:
        bad_dfa("re_exec: bad dfa.", op);
    }
  }
}

void clear_groups() {
  for (int i = 0; i < 10; ++i) group_start[i] = group_end[i] = -1;
}

// Tries the program at the positions from `from` on; the end of the subject
// is never tried, and a program anchored at the beginning only at 0.
bool match_from(long from) {
  const long len = long(subject.size());
  if (program[0] == END) return false;
  auto try_at = [&](long p) {
    long e = advance(p, 0);
    if (e < 0) return false;
    group_start[0] = p;
    group_end[0] = e;
    return true;
  };
  // This is the one case in which an empty subject can match: ^a* matches it, a* does not, since
  // the loop below never starts.
  if (program[0] == BOL) return from == 0 && try_at(0);
  for (long p = from; p < len; ++p) {
    // Saves a call where the first literal already differs. A program starting with CLO is not
    // skipped, as it may match zero characters.
    if (program[0] == CHR && static_cast<unsigned char>(subject[size_t(p)]) != program[1]) continue;
    if (try_at(p)) return true;
  }
  return false;
}

bool execute_from(long from) {
  clear_groups();
  matched = match_from(from);
  return matched;
}

// ---- built-ins ---------------------------------------------------------------------

ilValue compile_or_fail(const char* name, ilValue pattern) {
  const char* text = ilGetString(pattern);
  const char* e = iliRexCompile(text);
  // The addresses are compared, which works because the compiler hands back ilRexTooLong itself
  // and not a copy of its text.
  if (e == ilRexTooLong) ilErrorWithText(name, e, text);
  if (e) ilErrorWithValue(name, e, pattern);
  return sym.t;
}

ilValue bi_rex_compile(int, ilValue* a) { return compile_or_fail("rexCompile", a[0]); }

ilValue bi_rex_execute(int, ilValue* a) { return t_or_nil(iliRexExecute(ilGetString(a[0]))); }

ilValue bi_rex_substitute(int, ilValue* a) {
  std::string out;
  if (!iliRexSubstitute(ilGetString(a[0]), &out)) return ilNil;
  return ilMakeStringN(out.data(), out.size());
}

// Uses the pattern already held. A count of 0 or less replaces each match found; a positive count
// replaces only that match. For pattern a, replacement X and count 2, banana gives banXna. Without
// any match the argument itself is returned.
ilValue bi_rex_replace(int, ilValue* a) {
  std::string text(ilGetString(a[0]), ilGetStringLength(a[0]));
  const char* replacement = ilGetString(a[1]);
  int64_t count = ilGetInt(a[2]);
  // Later searches continue in this one subject instead of in a cut-off remainder, so \< still
  // sees the character before pos and ^ still means position 0.
  subject = text;
  if (!execute_from(0)) return a[0];
  std::string out;
  long pos = 0;
  for (int64_t k = 1;; ++k) {
    long from = group_start[0], to = group_end[0];
    out.append(text, size_t(pos), size_t(from - pos));
    bool replace = count <= 0 || k == count;
    std::string piece;
    if (replace && iliRexSubstitute(replacement, &piece))
      out += piece;
    else
      out.append(text, size_t(from), size_t(to - from));
    pos = to;
    if (to == from) break;  // an empty match would find itself again
    if (count > 0 && k >= count) break;
    if (!execute_from(pos)) break;
  }
  out.append(text, size_t(pos), std::string::npos);
  return ilMakeStringN(out.data(), out.size());
}

ilValue bi_rex_matchp(int, ilValue* a) {
  compile_or_fail("rexMatchp", a[0]);
  return t_or_nil(iliRexExecute(ilGetString(a[1])));
}

// Returns the matching elements themselves in their old order. The tail pointer avoids walking the
// result for each append; it is nil only until the first match.
ilValue bi_rex_match_list(int, ilValue* a) {
  compile_or_fail("rexMatchList", a[0]);
  ilValue head = ilNil, tail = ilNil;
  for (ilValue l = a[1]; ilIsListWord(l); l = cdr_of(l)) {
    ilValue v = car_of(l);
    if (!is_symbol(v) && !is_string(v)) ilError("rexMatchList", "symbol or string expected");
    if (!iliRexExecute(ilGetString(v))) continue;
    ilValue cell = ilCons(v, ilNil);
    if (tail)
      ilRplacd(tail, cell);
    else
      head = cell;
    tail = cell;
  }
  return head;
}

// Without an argument it reports the setting; with one it returns that argument, not the previous
// setting.
ilValue bi_rex_magic(int n, ilValue* a) {
  if (n == 0) return t_or_nil(magic);
  magic = a[0] != ilNil;
  return a[0];
}

#define VEC(name, lo, hi, templ, fn) \
  { name, 1, nullptr, IL_LAMBDA_VEC, lo, hi, templ, (void*)fn, 0 }

const ilBuiltinRow kRows[] = {
    VEC("rexCompile", 1, 1, "t", bi_rex_compile),
    VEC("rexExecute", 1, 1, "S", bi_rex_execute),
    VEC("rexSubstitute", 1, 1, "t", bi_rex_substitute),
    VEC("rexReplace", 3, 3, "ttx", bi_rex_replace),
    VEC("rexMatchp", 2, 2, "tS", bi_rex_matchp),
    VEC("rexMatchList", 2, 2, "tl", bi_rex_match_list),
    VEC("rexMagic", 0, 1, nullptr, bi_rex_magic),
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

const char* iliRexCompile(const char* pattern) {
  if (!pattern || !*pattern) return present ? nullptr : "No previous regular expression";
  // Cleared before compiling, so after a failure neither an empty pattern nor a substitution can
  // fall back on the earlier pattern or match.
  present = false;
  matched = false;
  const char* e = std::strlen(pattern) > kPatternMax ? ilRexTooLong : nullptr;
  Compiler c;
  if (!e) e = c.compile(pattern);
  if (e) {
    program[0] = END;
    return e;
  }
  // One byte more than n, to take the END along.
  std::memcpy(program, c.out, c.n + 1);
  present = true;
  return nullptr;
}

bool iliRexExecute(const char* text) {
  subject = text ? text : "";
  return execute_from(0);
}

bool iliRexSubstitute(const char* replacement, std::string* out) {
  if (!matched) return false;
  out->clear();
  // With magic off, & and backslashes are copied like other characters.
  if (!magic) {
    *out = replacement;
    return true;
  }
  auto group = [&](int g) {
    long from = group_start[g], to = group_end[g];
    if (from < 0 || to < from) return true;  // an unmatched group inserts nothing
    if (to > long(subject.size())) return false;
    out->append(subject, size_t(from), size_t(to - from));
    return true;
  };
  // After \(a*\)b has matched aab, the replacement x\1y\& gives xaay&: \1 inserts aa, and the
  // backslash makes & literal. A backslash at the very end stands for itself.
  for (const char* p = replacement; *p; ++p) {
    if (*p == '&') {
      if (!group(0)) return false;
    } else if (*p == '\\' && p[1] >= '0' && p[1] <= '9') {
      if (!group(*++p - '0')) return false;
    } else if (*p == '\\' && p[1]) {
      *out += *++p;
    } else {
      *out += *p;
    }
  }
  return true;
}

bool iliRexMagic() { return magic; }
void iliSetRexMagic(bool on) { magic = on; }

void register_regex_builtins() { ilAddFuncArray(kRows); }
