#include "verify/name_patterns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace verify {

namespace {

enum : unsigned char {
  kEnd = 0,
  kChar = 1,
  kAny = 2,
  kClass = 3,
  kNotClass = 4,
  kLineStart = 5,
  kLineEnd = 6,
  kGroupStart = 7,
  kGroupEnd = 8,
  kWordStart = 9,
  kWordEnd = 10,
  kBackReference = 11,
  kClosure = 12,
};

constexpr int kPatternBytes = 1024;
constexpr int kSetBytes = 16;
constexpr int kGroups = 10;

unsigned char compiled[kPatternBytes];
bool has_pattern = false;
unsigned char set_under_construction[kSetBytes];

const char *search_start = nullptr;
const char *group_begin[kGroups];
const char *group_end[kGroups];

bool word_table[128];
bool word_table_ready = false;

void reset_word_table() {
  for (int c = 0; c < 128; ++c)
    word_table[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  word_table_ready = true;
}
bool is_word(char c) {
  if (!word_table_ready) reset_word_table();
  return word_table[static_cast<unsigned char>(c) & 0x7f];
}

void add_to_set(unsigned char c) { set_under_construction[(c >> 3) & 15] |= static_cast<unsigned char>(1u << (c & 7)); }
bool in_set(const unsigned char *set, unsigned char c) { return (set[(c >> 3) & 15] >> (c & 7)) & 1; }

[[noreturn]] void broken_pattern(const char *where, int op) {
  std::fprintf(stderr, "%s [opcode %o]\n", where, op);
  std::exit(1);
}

// The end of the match of the pattern from `ap` at `lp`, or null.
const char *match_here(const char *lp, const unsigned char *ap) {
  int op;
  while ((op = *ap++) != kEnd) {
    switch (op) {
      case kChar:
        if (*lp++ != static_cast<char>(*ap++)) return nullptr;
        break;
      case kAny:
        if (!*lp++) return nullptr;
        break;
      case kClass: {
        const unsigned char c = static_cast<unsigned char>(*lp++);
        if (!c || !in_set(ap, c)) return nullptr;
        ap += kSetBytes;
        break;
      }
      case kNotClass: {
        const unsigned char c = static_cast<unsigned char>(*lp++);
        if (!c || in_set(ap, c)) return nullptr;
        ap += kSetBytes;
        break;
      }
      case kLineStart:
        if (lp != search_start) return nullptr;
        break;
      case kLineEnd:
        if (*lp) return nullptr;
        break;
      case kGroupStart:
        group_begin[*ap++] = lp;
        break;
      case kGroupEnd:
        group_end[*ap++] = lp;
        break;
      case kWordStart:
        if ((lp != search_start && is_word(lp[-1])) || !is_word(*lp)) return nullptr;
        break;
      case kWordEnd:
        if (lp == search_start || !is_word(lp[-1]) || is_word(*lp)) return nullptr;
        break;
      case kBackReference: {
        const int n = *ap++;
        const char *bp = group_begin[n];
        const char *e = group_end[n];
        while (bp && bp < e)
          if (*bp++ != *lp++) return nullptr;
        break;
      }
      case kClosure: {
        const char *first = lp;
        int skip = 0;
        switch (*ap) {
          case kAny:
            while (*lp) ++lp;
            skip = 2;
            break;
          case kChar:
            while (*lp && *lp == static_cast<char>(ap[1])) ++lp;
            skip = 3;
            break;
          case kClass:
            while (*lp && in_set(ap + 1, static_cast<unsigned char>(*lp))) ++lp;
            skip = kSetBytes + 2;
            break;
          case kNotClass:
            while (*lp && !in_set(ap + 1, static_cast<unsigned char>(*lp))) ++lp;
            skip = kSetBytes + 2;
            break;
          default:
            broken_pattern("closure: bad dfa.", *ap);
        }
        ap += skip;
        // Longest first, then backing off one character at a time.
        for (;; --lp) {
          if (const char *e = match_here(lp, ap)) return e;
          if (lp == first) return nullptr;
        }
      }
      default:
        broken_pattern("re_exec: bad dfa.", op);
    }
  }
  return lp;
}

}  // namespace

const char *re_compile(const char *pattern) {
  if (!pattern || !*pattern) return has_pattern ? nullptr : "No previous regular expression";
  has_pattern = false;
  unsigned char *mp = compiled;
  unsigned char *const limit = compiled + kPatternBytes - 1;
  unsigned char *lp = compiled;  // the operation being compiled
  unsigned char *sp = compiled;  // the operation compiled before it
  int open[kGroups] = {};
  int depth = 0, next_group = 1;
  const char *failure = nullptr;
  auto store = [&](int byte) {
    if (mp >= limit)
      failure = failure ? failure : "Pattern too long";
    else
      *mp++ = static_cast<unsigned char>(byte);
  };
  for (const char *p = pattern; *p; ++p) {
    lp = mp;
    switch (*p) {
      case '.':
        store(kAny);
        break;
      case '^':
        if (p == pattern)
          store(kLineStart);
        else
          store(kChar), store('^');
        break;
      case '$':
        if (!p[1])
          store(kLineEnd);
        else
          store(kChar), store('$');
        break;
      case '[': {
        store(kClass);
        if (*++p == '^') {
          mp[-1] = kNotClass;
          ++p;
        }
        std::memset(set_under_construction, 0, sizeof set_under_construction);
        if (*p == '-') add_to_set(static_cast<unsigned char>(*p++));
        if (*p == ']') add_to_set(static_cast<unsigned char>(*p++));
        while (*p && *p != ']') {
          if (*p == '-' && p[1] && p[1] != ']') {
            ++p;
            int c1 = static_cast<unsigned char>(p[-2]) + 1;
            const int c2 = static_cast<unsigned char>(*p++);
            while (c1 <= c2) add_to_set(static_cast<unsigned char>(c1++));
          } else {
            add_to_set(static_cast<unsigned char>(*p++));
          }
        }
        if (!*p) {
          failure = "Missing ]";
          break;
        }
        for (unsigned char b : set_under_construction) store(b);
        break;
      }
      case '*':
      case '+': {
        if (p == pattern) {
          failure = "Empty closure";
          break;
        }
        lp = sp;
        if (*lp == kClosure) break;  // x** is x*
        if (*lp == kLineStart || *lp == kGroupStart || *lp == kGroupEnd || *lp == kWordStart || *lp == kWordEnd ||
            *lp == kBackReference) {
          failure = "Illegal closure";
          break;
        }
        // One or more: the operation, then a closure of a copy of it.
        if (*p == '+')
          for (sp = mp; lp < sp; ++lp) store(*lp);
        store(kEnd);
        store(kEnd);
        if (failure) break;
        sp = mp;
        while (--mp > lp) *mp = mp[-1];
        store(kClosure);
        mp = sp;
        break;
      }
      case '\\':
        ++p;
        switch (*p) {
          case '(':
            if (next_group < kGroups) {
              open[++depth] = next_group;
              store(kGroupStart);
              store(next_group++);
            } else {
              failure = "Too many \\(\\) pairs";
            }
            break;
          case ')':
            if (*sp == kGroupStart)
              failure = "Null pattern inside \\(\\)";
            else if (depth > 0)
              store(kGroupEnd), store(open[depth--]);
            else
              failure = "Unmatched \\)";
            break;
          case '<':
            store(kWordStart);
            break;
          case '>':
            if (*sp == kWordStart)
              failure = "Null pattern inside \\<\\>";
            else
              store(kWordEnd);
            break;
          case '1':
          case '2':
          case '3':
          case '4':
          case '5':
          case '6':
          case '7':
          case '8':
          case '9': {
            const int n = *p - '0';
            if (depth > 0 && open[depth] == n)
              failure = "Cyclical reference";
            else if (next_group > n)
              store(kBackReference), store(n);
            else
              failure = "Undetermined reference";
            break;
          }
          case '\0':
            // A backslash that ends the pattern stands for itself.
            --p;
            store(kChar), store('\\');
            break;
          default:
            store(kChar), store(*p);
        }
        break;
      default:
        store(kChar), store(*p);
    }
    if (failure) break;
    sp = lp;
  }
  if (!failure && depth > 0) failure = "Unmatched \\(";
  if (!failure) store(kEnd);
  if (failure) {
    compiled[0] = kEnd;
    return failure;
  }
  has_pattern = true;
  return nullptr;
}

int re_exec(const char *text) {
  const unsigned char *ap = compiled;
  search_start = text;
  for (int i = 0; i < kGroups; ++i) group_begin[i] = group_end[i] = nullptr;
  const char *lp = text;
  const char *ep = nullptr;
  switch (*ap) {
    case kEnd:
      return 0;
    case kLineStart:
      ep = match_here(lp, ap);
      break;
    case kChar:
      lp = std::strchr(lp, static_cast<char>(ap[1]));
      if (!lp || !ap[1]) return 0;
      [[fallthrough]];
    default:
      for (; *lp; ++lp)
        if ((ep = match_here(lp, ap))) break;
  }
  if (!ep) return 0;
  group_begin[0] = lp;
  group_end[0] = ep;
  return 1;
}

void re_wordchars(const char *characters) {
  if (!characters || !*characters) {
    reset_word_table();
    return;
  }
  if (!word_table_ready) reset_word_table();
  for (const char *c = characters; *c; ++c) word_table[static_cast<unsigned char>(*c) & 0x7f] = true;
}

int re_substitute(const char *templ, char *buffer) {
  if (!group_begin[0]) return 0;
  for (char c; (c = *templ++);) {
    int group = -1;
    if (c == '&') {
      group = 0;
    } else if (c == '\\' && *templ >= '1' && *templ <= '9') {
      group = *templ++ - '0';
    } else if (c == '\\' && *templ) {
      *buffer++ = *templ++;
      continue;
    } else {
      *buffer++ = c;
      continue;
    }
    const char *bp = group_begin[group];
    const char *ep = group_end[group];
    if (bp && ep)
      while (*bp && bp < ep) *buffer++ = *bp++;
  }
  *buffer = '\0';
  return 1;
}

}  // namespace verify
