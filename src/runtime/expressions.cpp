/*
 * Evaluates a parenthesised expression to an integer, real or string, and turns such a value into
 * a condition. expr_evaluate makes the text the current token input, lets a parser object read it,
 * then removes that input again. The lexer hands over one token at a time and resolves variables,
 * controls and built-in functions while reading, so the grammar sees plain values. Operators and
 * operands wait on two stacks until precedence lets them be reduced. Errors are reported where
 * they are found and reach the caller as a return code.
 */
#include "runtime/expressions.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/expression_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"

namespace {

// The null pointer at the end stops the loop in advance. A token that is just "=" or "|" is
// neither here nor in the one-character set there, so it ends as a bad token.
const char* const kKeywords[] = {">=", "<=", "==", "!=", "&&", "||", nullptr};
const char* const kDelimiters = "# ();><=!-+*/%|";

enum tok_kind { T_END, T_NUM, T_STR, T_OP };

struct tok {
  tok_kind kind = T_END;
  typed_value value;
  std::string op;
};

// Thrown to stop parsing at the first error; the evaluation then fails.
struct parse_stop {};

class expression_parser {
 public:
  // Returns 0 with result set, 1 for a syntax or value error, -1 when a built-in function failed;
  // result is written only on success. failed_ is tested after the parse too, because an unknown
  // variable or failed function does not throw.
  int run(typed_value& result) {
    try {
      advance();
      typed_value v = parse_statement();
      if (failed_) return builtin_failed_ ? -1 : 1;
      result = v;
      return 0;
    } catch (const parse_stop&) {
      return builtin_failed_ ? -1 : 1;
    }
  }

 private:
  // The one token of lookahead. A built-in function takes its group straight from the input, so
  // nothing past the function's name may be read before it runs.
  tok cur_;
  bool failed_ = false;
  bool builtin_failed_ = false;

  [[noreturn]] void syntax_error() {
    out_fprintf(stderr, "Expression parsing error: %s\n", "syntax error");
    failed_ = true;
    throw parse_stop();
  }

  bool is_op(const char* op) const { return cur_.kind == T_OP && cur_.op == op; }

  static bool is_string(const typed_value& v) { return v.kind == VALUE_STRING; }
  // For numbers only: a string would be read through its integer member, so callers rule strings
  // out first.
  static double real_of(const typed_value& v) { return v.kind == VALUE_REAL ? v.r : v.i; }
  static bool truth(const typed_value& v) { return v.kind == VALUE_REAL ? v.r != 0.0 : v.i != 0; }
  static typed_value make_int(int32_t i) {
    typed_value v;
    v.set_int(i);
    return v;
  }
  static typed_value make_real(double r) {
    typed_value v;
    v.set_real(r);
    return v;
  }
  void need_number(const typed_value& v) {
    if (is_string(v)) syntax_error();
  }

  // ---- lexer

  void advance() {
    char buf[kTokenBuffer];
    int code;
    cur_ = tok();
    if (read_token(&code, buf, 0) != 0) {
      cur_.kind = T_END;
      return;
    }
    std::string t = buf;
    // A lone sign coded as an integer must go on to the operator test below instead of becoming
    // the number 0.
    if (code == TOKEN_INT && t != "-" && t != "+") {
      cur_.kind = T_NUM;
      cur_.value.set_int(std::atoi(t.c_str()));
      return;
    }
    if (code == TOKEN_REAL) {
      cur_.kind = T_NUM;
      cur_.value.set_real(std::atof(t.c_str()));
      return;
    }
    if (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '@') {
      variable_or_function(t);
      return;
    }
    if (t[0] == '&' && t != "&&" && t.size() > 1) {
      int v = get_ctrl_value(t.c_str() + 1);
      cur_.kind = T_NUM;
      cur_.value.set_int(v > 0 ? v : 0);
      return;
    }
    if (t[0] == '\'') {
      if (t.size() < 2 || t.back() != '\'') {
        out_fprintf(stderr, "Expression parsing error: %s\n", "Bad string: missing trailing quote\n");
        failed_ = true;
        throw parse_stop();
      }
      cur_.kind = T_STR;
      cur_.value.set_string(t.substr(1, t.size() - 2).c_str());
      return;
    }
    if (t.size() == 1 && std::strchr("()+-*/%<>!?:,", t[0])) {
      cur_.kind = T_OP;
      cur_.op = t;
      return;
    }
    for (const char* const* k = kKeywords; *k; ++k)
      if (t == *k) {
        cur_.kind = T_OP;
        cur_.op = t;
        return;
      }
    out_fprintf(stderr, "bad token: %s\n", t.c_str());
    failed_ = true;
    throw parse_stop();
  }

  void variable_or_function(const std::string& name) {
    // Variables are looked up first, so one named strlen hides the function.
    if (const typed_value* v = gui_variable_value(name.c_str())) {
      cur_.kind = v->kind == VALUE_STRING ? T_STR : T_NUM;
      cur_.value = *v;
      return;
    }
    int r;
    if (name == "zor_msg") r = builtin_zor_msg();
    else if (name == "isa") r = builtin_isa();
    else if (name == "is_selected") r = builtin_is_selected();
    else if (name == "is_nonblank") r = builtin_is_nonblank();
    else if (name == "strlen") r = builtin_strlen();
    else {
      // No throw here: the placeholder -1 lets the parse go on and report further errors, while
      // failed_ makes run fail in the end.
      emit_message("unknownVariable", name.c_str());
      failed_ = true;
      r = -1;
      cur_.kind = T_NUM;
      cur_.value.set_int(r);
      return;
    }
    // -1 marks failure for every built-in, including what the isa and is_selected tests return, so
    // no function can yield -1 as a value.
    if (r == -1) builtin_failed_ = failed_ = true;
    cur_.kind = T_NUM;
    cur_.value.set_int(r);
  }

  // ---- built-in functions: each reads the group that follows its name

  static std::string group_or_empty() {
    // The text keeps its outer parentheses, and the callers allow for them. It is copied so that
    // the reader's string can be freed here.
    char* g = read_paren_group(false);
    std::string s = g ? g : "";
    free_string(g);
    return s;
  }

  // The tokens of a group, read again as a command string.
  static std::vector<std::string> group_tokens(const std::string& group, const char* delimiters) {
    std::vector<std::string> out;
    run_command_string(group.c_str(), delimiters);
    set_command_syntax(0, '"', '#', delimiters, nullptr);
    char buf[kTokenBuffer];
    int code;
    while (read_token(&code, buf, TOKEN_STRIP_QUOTES) == 0) out.push_back(buf);
    pop_work_file();
    return out;
  }

  int builtin_zor_msg() {
    if (!next_item_is_paren()) {
      char buf[kTokenBuffer];
      int code;
      read_token(&code, buf, 0);
      emit_message("expectedParens", buf, "zor_msg");
      return -1;
    }
    std::vector<std::string> t = group_tokens(group_or_empty(), " ()");
    std::vector<std::string> words;
    for (const std::string& w : t)
      if (w != "(" && w != ")") words.push_back(w);
    if (words.empty()) return 0;
    const char* a[10] = {};
    // The first word names the message, so word i fills slot i - 1. Words past the tenth argument
    // are dropped and unused slots stay null. The pointers lead into words, which outlives the
    // call.
    for (size_t i = 1; i < words.size() && i <= 10; ++i) a[i - 1] = words[i].c_str();
    return emit_message(words[0].c_str(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]) == 0 ? 1 : 0;
  }

  int builtin_isa() {
    std::vector<std::string> t = group_tokens(group_or_empty(), "# ()");
    if (t.size() != 4 || t[0] != "(" || t[3] != ")") {
      emit_message("expectedParens", "isa", "isa");
      return -1;
    }
    return evaluator::isa_test(t[1].c_str(), t[2].c_str());
  }

  int builtin_is_selected() {
    std::string g = group_or_empty();
    if (g.size() >= 2) g = g.substr(1, g.size() - 2);
    return evaluator::is_selected_test(g.c_str());
  }

  int builtin_is_nonblank() {
    if (!next_item_is_paren()) {
      emit_message("expectedParens", "", "isnonblank");
      return -1;
    }
    std::vector<std::string> t = group_tokens(group_or_empty(), " ()");
    int words = 0;
    for (const std::string& w : t)
      if (w != "(" && w != ")") ++words;
    return words > 0 ? 1 : 0;
  }

  // Counts what stands between the parentheses: the group "(abc)" has 5 characters and gives 3. A
  // missing group gives 0.
  int builtin_strlen() {
    std::string g = group_or_empty();
    if (g.size() < 2) return 0;
    return static_cast<int>(g.size()) - 2;
  }

  // ---- grammar
  //
  // An operator-precedence parser over explicit stacks: nesting depth costs
  // stack entries, not machine stack, so that deeply nested text fails with
  // the parser's own message instead of ending the program.

  enum op_code {
    OP_LPAREN, OP_NEG, OP_NOT, OP_MUL, OP_DIV, OP_MOD, OP_ADD, OP_SUB, OP_LT, OP_GT, OP_LE, OP_GE,
    OP_EQ, OP_NE, OP_AND, OP_OR, OP_QUESTION, OP_COLON, OP_COMMA
  };

  // Lowest 1 (comma) to highest 9 (the prefix operators).
  static int precedence(op_code op) {
    switch (op) {
      case OP_NEG: case OP_NOT: return 9;
      case OP_MUL: case OP_DIV: case OP_MOD: return 8;
      case OP_ADD: case OP_SUB: return 7;
      case OP_LT: case OP_GT: case OP_LE: case OP_GE: return 6;
      case OP_EQ: case OP_NE: return 5;
      case OP_AND: return 4;
      case OP_OR: return 3;
      case OP_QUESTION: case OP_COLON: return 2;
      case OP_COMMA: return 1;
      default: return 0;
    }
  }

  static bool binary_op(const std::string& t, op_code* op) {
    static const struct {
      const char* text;
      op_code op;
    } kOps[] = {{"*", OP_MUL}, {"/", OP_DIV}, {"%", OP_MOD}, {"+", OP_ADD}, {"-", OP_SUB},  {"<", OP_LT},
                {">", OP_GT},  {"<=", OP_LE}, {">=", OP_GE}, {"==", OP_EQ}, {"!=", OP_NE}, {"&&", OP_AND},
                {"||", OP_OR}, {",", OP_COMMA}};
    for (const auto& o : kOps)
      if (t == o.text) {
        *op = o.op;
        return true;
      }
    return false;
  }

  // The stacks grow to this many entries together, as the parser's stacks
  // always have.
  static constexpr size_t kMaxStackEntries = 10000;
  std::vector<op_code> ops_;
  std::vector<typed_value> vals_;

  void check_room() {
    if (ops_.size() + vals_.size() < kMaxStackEntries) return;
    out_fprintf(stderr, "Expression parsing error: %s\n", "yacc stack overflow");
    failed_ = true;
    throw parse_stop();
  }
  void push_op(op_code op) {
    check_room();
    ops_.push_back(op);
  }
  void push_value(const typed_value& v) {
    check_room();
    vals_.push_back(v);
  }
  typed_value pop_value() {
    typed_value v = vals_.back();
    vals_.pop_back();
    return v;
  }

  // Alternates between wanting an operand and wanting an operator. In (1 + 2 * 3) the "*" reduces
  // only above level 7, so the "+", itself 7, stays on the stack; the ")" then reduces 2 * 3 to 6
  // and 1 + 6 to 7. The outermost parentheses must enclose the whole text: (1) + 2 is a syntax
  // error.
  typed_value parse_statement() {
    if (!is_op("(")) syntax_error();
    push_op(OP_LPAREN);
    advance();
    bool want_operand = true;
    for (;;) {
      if (want_operand) {
        if (cur_.kind == T_NUM || cur_.kind == T_STR) {
          push_value(cur_.value);
          want_operand = false;
        } else if (is_op("(")) {
          push_op(OP_LPAREN);
        } else if (is_op("-")) {
          // Pushed without reducing, since the operand is still to come. Prefix operators bind
          // tightest: (!0 * 5) applies "!" at the "*" and gives 5.
          push_op(OP_NEG);
        } else if (is_op("!")) {
          push_op(OP_NOT);
        } else {
          syntax_error();
        }
        advance();
        continue;
      }
      if (cur_.kind != T_OP) syntax_error();
      op_code op;
      if (cur_.op == ")") {
        reduce_above(0);
        if (ops_.empty() || ops_.back() != OP_LPAREN) syntax_error();
        ops_.pop_back();
        advance();
        if (ops_.empty()) {
          if (cur_.kind != T_END) syntax_error();
          return pop_value();
        }
      } else if (cur_.op == "?") {
        // Level 2 leaves an earlier ":" on the stack, so conditionals group to the right: a ? b :
        // c ? d : e means a ? b : (c ? d : e).
        reduce_above(2);
        push_op(OP_QUESTION);
        advance();
        want_operand = true;
      } else if (cur_.op == ":") {
        // Level 0 finishes everything since the matching "?", nested conditionals and commas
        // included. Turning that "?" into ":" in place marks it as answered, so that reduce_above
        // no longer stops at it.
        reduce_above(0);
        if (ops_.empty() || ops_.back() != OP_QUESTION) syntax_error();
        ops_.back() = OP_COLON;
        advance();
        want_operand = true;
      } else if (binary_op(cur_.op, &op)) {
        // All binary operators are left associative: equal precedence reduces.
        reduce_above(precedence(op) - 1);
        push_op(op);
        advance();
        want_operand = true;
      } else {
        syntax_error();
      }
    }
  }

  // Applies the stacked operators of a precedence above the level, stopping
  // at an open parenthesis or an unanswered "?".
  void reduce_above(int level) {
    while (!ops_.empty() && ops_.back() != OP_LPAREN && ops_.back() != OP_QUESTION &&
           precedence(ops_.back()) > level) {
      op_code op = ops_.back();
      ops_.pop_back();
      reduce(op);
    }
  }

  static int compare(const typed_value& a, const typed_value& b) {
    if (is_string(a)) return std::strcmp(a.s ? a.s : "", b.s ? b.s : "");
    if (a.kind == VALUE_INT && b.kind == VALUE_INT) return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    double x = real_of(a), y = real_of(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }

  // Operands are computed before their operator is applied, so nothing is skipped: (0 && 1 / 0)
  // still fails with divideByZero, and functions in both branches of a conditional run. Mismatched
  // types end as syntax errors.
  void reduce(op_code op) {
    if (op == OP_NEG || op == OP_NOT) {
      typed_value v = pop_value();
      // Strings are refused before negation, which runs in unsigned arithmetic: the lowest int32_t
      // has no positive counterpart and maps to itself.
      need_number(v);
      if (op == OP_NOT) push_value(make_int(!truth(v)));
      else if (v.kind == VALUE_REAL) push_value(make_real(-v.r));
      else push_value(make_int(static_cast<int32_t>(0u - static_cast<uint32_t>(v.i))));
      return;
    }
    if (op == OP_COLON) {
      typed_value b = pop_value(), a = pop_value(), c = pop_value();
      need_number(c);
      if (is_string(a) != is_string(b)) syntax_error();
      // The kind of the result does not depend on the condition: (1 ? 2 : 3.5) gives the real 2.0.
      if (!is_string(a) && (a.kind == VALUE_REAL || b.kind == VALUE_REAL))
        push_value(make_real(truth(c) ? real_of(a) : real_of(b)));
      else
        push_value(truth(c) ? a : b);
      return;
    }
    typed_value r = pop_value(), v = pop_value();
    switch (op) {
      case OP_ADD:
        if (is_string(v) || is_string(r)) {
          if (!is_string(v) || !is_string(r)) syntax_error();
          std::string joined = std::string(v.s ? v.s : "") + (r.s ? r.s : "");
          v.set_string(joined.c_str());
          push_value(v);
          return;
        }
        [[fallthrough]];
      case OP_SUB:
        need_number(v);
        need_number(r);
        // Integers wrap through unsigned arithmetic, as signed overflow would be undefined:
        // 2147483647 + 1 gives -2147483648. One real operand makes the result real.
        if (v.kind == VALUE_INT && r.kind == VALUE_INT)
          push_value(make_int(static_cast<int32_t>(op == OP_ADD
                                                       ? static_cast<uint32_t>(v.i) + static_cast<uint32_t>(r.i)
                                                       : static_cast<uint32_t>(v.i) - static_cast<uint32_t>(r.i))));
        else
          push_value(make_real(op == OP_ADD ? real_of(v) + real_of(r) : real_of(v) - real_of(r)));
        return;
      case OP_MUL:
      case OP_DIV:
      case OP_MOD:
        need_number(v);
        need_number(r);
        push_value(multiplicative(op, v, r));
        return;
      case OP_LT: case OP_GT: case OP_LE: case OP_GE: case OP_EQ: case OP_NE: {
        if (is_string(v) != is_string(r)) syntax_error();
        int c = compare(v, r);
        bool t = op == OP_LT ? c < 0 : op == OP_GT ? c > 0 : op == OP_LE ? c <= 0
               : op == OP_GE ? c >= 0 : op == OP_EQ ? c == 0 : c != 0;
        push_value(make_int(t));
        return;
      }
      case OP_AND:
      case OP_OR:
        need_number(v);
        need_number(r);
        push_value(make_int(op == OP_AND ? truth(v) && truth(r) : truth(v) || truth(r)));
        return;
      default:  // OP_COMMA: the value of the right operand
        need_number(v);
        need_number(r);
        push_value(r);
        return;
    }
  }

  typed_value multiplicative(op_code op, const typed_value& v, const typed_value& r) {
    if (op == OP_MUL) {
      // The product is formed in 64 bits and cut to its low 32: 65536 * 65536 gives 0.
      if (v.kind == VALUE_INT && r.kind == VALUE_INT)
        return make_int(static_cast<int32_t>(static_cast<int64_t>(v.i) * r.i));
      return make_real(real_of(v) * real_of(r));
    }
    bool zero = r.kind == VALUE_REAL ? r.r == 0.0 : r.i == 0;
    int32_t ri = r.kind == VALUE_REAL ? static_cast<int32_t>(r.r) : r.i;
    // The remainder works on integers cut toward zero: 7.9 % 2.5 is 7 % 2, which is 1. A divisor
    // such as 0.5 becomes 0 and is refused, though division by it is allowed.
    if (op == OP_MOD && ri == 0) zero = true;
    if (zero) {
      emit_message("divideByZero");
      failed_ = true;
      throw parse_stop();
    }
    if (op == OP_DIV) {
      // Two integers divide with truncation, 7 / 2 giving 3. The lowest value divided by -1 does
      // not fit in 32 bits, so it is answered without dividing.
      if (v.kind == VALUE_INT && r.kind == VALUE_INT)
        return make_int(v.i == INT32_MIN && r.i == -1 ? INT32_MIN : v.i / r.i);
      return make_real(real_of(v) / real_of(r));
    }
    int32_t li = v.kind == VALUE_REAL ? static_cast<int32_t>(v.r) : v.i;
    return make_int(li == INT32_MIN && ri == -1 ? 0 : li % ri);
  }
};

}  // namespace

int expr_evaluate(const char* text, typed_value& result) {
  run_command_string(text ? text : "", "# ();");
  set_command_syntax(KEEP_QUOTES, '\'', '#', kDelimiters, kKeywords);
  // Taken after the text is opened, so its own entry is counted. The loop below pops whatever was
  // left above it, and the last pop removes the text itself, on success and failure alike.
  int depth = work_file_depth();
  expression_parser p;
  int r = p.run(result);
  while (work_file_depth() > depth) pop_work_file();
  pop_work_file();
  return r;
}

// An integer comes back as it is, not reduced to 0 or 1, so (0 - 1) returns -1 just as a failed
// function does; failed tells the two apart. A string counts as true only when it matches "on".
int eval_condition(const char* text, bool* failed) {
  typed_value v;
  int r = expr_evaluate(text, v);
  if (failed) *failed = r != 0;
  if (r == -1) {
    emit_message("parseFailure");
    return -1;
  }
  // Code 1 was already reported where it arose, so here it just counts as false.
  if (r != 0) return 0;
  if (v.kind == VALUE_INT) return v.i;
  if (v.kind == VALUE_REAL) return v.r != 0.0 ? 1 : 0;
  return v.s && strings_equal(v.s, "on", false) ? 1 : 0;
}
