// Tables of the v-code instruction set: opcode names and classes, and the
// symbols of the syntax codes.
#include "lang/core/vcode.h"

namespace {

// Gives opcodes and syntax codes their names and classes, and packs 32-bit instruction words. The
// tables hold 96 entries for 128 opcodes because 96-127 reuse the rows of 64-95, so a change to
// one of those rows affects both forms. The order of the rows must match the opcode numbering used
// by the word builders.
const char* const kOpNames[96] = {
    "InLineLiteral", "Funcall", "KCompile", "SCompile", "GetProp", "PutProp", "PopVS",
    "PushAcc", "DefKGloFun", "DefSGloVar", "DefSLclVar", "SetSLclVar", "SetSLexVar",
    "SetSGloVar", "SetKLclVar", "SetKGloVar", "ForBegin", "ForCheck", "ForeachBegin",
    "ForeachCheck", "ForallBegin", "ForallCheck", "ExistsBegin", "ExistsCheck", "SetofBegin",
    "SetofCheck", "TailReturn", "DebugBreak", "NativeCall", "VerifyFun", "KDefaultsEnd",
    "SDefaultsEnd", "CodeBegin", "CodeEnd", "FunEnd", "FunReturn", "FormEnd", "EndReturn",
    "AssignOp", "EndDebug", "DebugFormEnd", "ProgBegin", "ProgEnd", "TailProgEnd", "KLetEnd",
    "ProgLabel", "LitBlock", "BranchIfNonNilLoadNil", "BranchIfNil", "BranchIfNonNil",
    "BranchForward", "BranchBackward", "BranchIfBound", "BranchIfNilLoadT", "BranchIfNeq",
    "BranchIfNequal", "BranchIfNeqx", "BranchIfNequalx", "BranchIfNmemq", "BranchIfNmember",
    "ProgGo", "Break", "CondImply", "DebugExitFun", "LoadNil", "LoadT", "LoadLiteral",
    "InlineFixnum", "RefKLclVar", "RefKGloVar", "RefKGloFun", "RefSLclVar", "RefSLexVar",
    "RefSGloVar", "RefSGloFun", "LRefGloVar", "LRefLexVar", "LoadFunction", "MakeClosure",
    "Reserved0F", "Call", "TailCall", "NCall", "TailNCall", "ICall", "TailICall",
    "TheEnvironment", "KLetBegin", "ArgsOriginal", "ArgsUnbound", "PCall", "TailPCall",
    "DebugEnterFun", "DebugFormBegin", "DebugAtomicForm", "TCovHitCount",
};

// Indexed like kOpNames; the trailing ranges help to keep the two tables aligned.
const unsigned char kOpClasses[96] = {
    17, 15, 19, 19, 7,  9,  17, 17, 7,  7,  8,  8,  8,  7,  7,  7,   // 0-15
    17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 25, 27, 17, 22, 22,  // 16-31
    20, 21, 21, 17, 18, 18, 7,  18, 24, 14, 11, 11, 11, 17, 14, 17,  // 32-47
    17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 1,  6,  17, 21,  // 48-63
    26, 26, 3,  6,  4,  4,  4,  5,  5,  4,  4,  4,  5,  2,  2,  17,  // 64-79
    15, 15, 10, 10, 15, 15, 6,  13, 0,  0,  16, 16, 17, 23, 17, 28,  // 80-95
};

// Syntax codes in order; "" is the placeholder.
const char* const kSyntaxNames[89] = {
    "", "", "", "call", "call", "call", "call", "call", "call", "", "if", "then", "else",
    "while", "when", "unless", "case", "caseq", "decode", "cond", "and", "or", "for",
    "foreach", "forall", "setof", "exists", "prog1", "prog2", "progn", "prog", "go", "setq",
    "quote", "defun", "defvar", "def", "lambda", "nlambda", "macro", "procedure",
    "nprocedure", "mprocedure", "eval", "getq", "getqq", "putpropq", "putpropqq",
    "predecrement", "preincrement", "postdecrement", "postincrement", "setqbitfield1",
    "setqbitfield", "declare", "", "", "", "defprop", "getSGq", "setSGq", "sstatus", "pp",
    "fscanf", "scanf", "sprintf", "toplevelset", "errset", "", "", "define", "_ilBody",
    "_ilLocal", "_ilRecArgs", "_ilSeqArgs", "begin", "letseq", "letrec", "let", "", "do", "",
    "", "=>", "theEnvironment", "break", "_ilExport", "_ilNamed", "",
};

// A signed 22-bit range: the word has 24 bits above its low byte, and the immediate integer's tag
// takes two of them.
constexpr int64_t kInlineMin = -2097152, kInlineMax = 2097151;

}  // namespace

ilVWord ilVMakeWord(int op, int byte, int operand) {
  // Out-of-range fields are cut to their width, not reported. Call (80) with operand 2 gives
  // 0x000200A1, and an operand of -1 fills the upper half with ones.
  return (ilVWord(uint16_t(operand)) << 16) | (ilVWord(byte & 0xFF) << 8) | (ilVWord(op & 0x7F) << 1) | 1;
}

// Bit 6 of the word is worth 32 in the opcode, so Call 0xA1 becomes 0xE1, opcode 112. Below opcode
// 64 the same bit would select an unrelated instruction.
ilVWord ilVPushForm(ilVWord w) { return w | 0x40; }

bool ilVFitsInline(int64_t n) { return n >= kInlineMin && n <= kInlineMax; }

ilVWord ilVMakeInlineFixnum(int64_t n) {
  // The immediate integer's 32-bit word, shifted into bits 8-31.
  uint32_t immediate = uint32_t(int32_t(n) * 4 + 1);
  // 0x87 is the low byte of InlineFixnum (67). For n = 5 the immediate is 21 and the word 0x1587,
  // which shifted right by 10 gives 5 again.
  return (immediate << 8) | 0x87;
}

void ilVCountHit(ilVWord* w) {
  // The count sits in bits 8-31, so 256 adds one and leaves the opcode byte alone. It stops at
  // 0xFFFFFF instead of wrapping to zero.
  if (*w < 0xFFFFFF00u) *w += 256;
}

std::string ilVOpName(int op) {
  if (op < 0 || op > 127) return "";
  if (op < 64) return kOpNames[op];
  // Opcode 112 gives 112 % 32 = 16, hence entry 80, and the result is "Push&Call".
  std::string name = kOpNames[64 + op % 32];
  return op >= V_PushFirst ? "Push&" + name : name;
}

int ilVOpClass(int op) {
  // Tested before the table is indexed; -1 cannot be confused with a class, as the table is
  // unsigned.
  if (op < 0 || op > 127) return -1;
  return kOpClasses[op < 64 ? op : 64 + op % 32];
}

const char* iliSyntaxName(int code) { return code >= 0 && code <= 88 ? kSyntaxNames[code] : nullptr; }

ilValue iliSyntaxSymbol(int code) {
  // A code outside 0-88 has a null name and gives nil.
  const char* name = iliSyntaxName(code);
  return name ? ilIntern(name) : ilNil;
}
