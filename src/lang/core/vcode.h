// The v-code instruction word: its fields, the names and classes of the
// opcodes, the syntax codes' symbols, and the words that the compiler makes
// and the listing, decompiler and evaluator read.
//
// An instruction is a 32-bit word, held in a code vector's value word:
//   bit 0      always 1
//   bits 1-7   opcode 0-127; 96-127 are the "Push&" forms of 64-95
//   bits 8-15  byte operand (a syntax code, depth, count or index)
//   bits 16-31 signed word operand (an offset, slot, count or line)
#pragma once

#include <cstdint>
#include <string>

#include "lang/core/il.h"

typedef uint32_t ilVWord;

enum ilVOp : int {
  V_InLineLiteral = 0, V_Funcall, V_KCompile, V_SCompile, V_GetProp, V_PutProp, V_PopVS,
  V_PushAcc, V_DefKGloFun, V_DefSGloVar, V_DefSLclVar, V_SetSLclVar, V_SetSLexVar,
  V_SetSGloVar, V_SetKLclVar, V_SetKGloVar, V_ForBegin, V_ForCheck, V_ForeachBegin,
  V_ForeachCheck, V_ForallBegin, V_ForallCheck, V_ExistsBegin, V_ExistsCheck, V_SetofBegin,
  V_SetofCheck, V_TailReturn, V_DebugBreak, V_NativeCall, V_VerifyFun, V_KDefaultsEnd,
  V_SDefaultsEnd, V_CodeBegin, V_CodeEnd, V_FunEnd, V_FunReturn, V_FormEnd, V_EndReturn,
  V_AssignOp, V_EndDebug, V_DebugFormEnd, V_ProgBegin, V_ProgEnd, V_TailProgEnd, V_KLetEnd,
  V_ProgLabel, V_LitBlock, V_BranchIfNonNilLoadNil, V_BranchIfNil, V_BranchIfNonNil,
  V_BranchForward, V_BranchBackward, V_BranchIfBound, V_BranchIfNilLoadT, V_BranchIfNeq,
  V_BranchIfNequal, V_BranchIfNeqx, V_BranchIfNequalx, V_BranchIfNmemq, V_BranchIfNmember,
  V_ProgGo, V_Break, V_CondImply, V_DebugExitFun, V_LoadNil, V_LoadT, V_LoadLiteral,
  V_InlineFixnum, V_RefKLclVar, V_RefKGloVar, V_RefKGloFun, V_RefSLclVar, V_RefSLexVar,
  V_RefSGloVar, V_RefSGloFun, V_LRefGloVar, V_LRefLexVar, V_LoadFunction, V_MakeClosure,
  V_Reserved0F, V_Call, V_TailCall, V_NCall, V_TailNCall, V_ICall, V_TailICall,
  V_TheEnvironment, V_KLetBegin, V_ArgsOriginal, V_ArgsUnbound, V_PCall, V_TailPCall,
  V_DebugEnterFun, V_DebugFormBegin, V_DebugAtomicForm, V_TCovHitCount,
  V_PushFirst = 96,  // Push& forms: 96 + (op - 64)
};

// Function kinds, the low three bits of a function object's kind byte.
enum ilFunKind : int {
  FK_Closure = 0, FK_KLambda, FK_SLambda, FK_TLambda, FK_GLambda, FK_CLambda, FK_Macro, FK_NLambda,
};

// The odd word that ends the parameter names of a function with optional
// or key parameters.
inline constexpr ilVWord ilVOptionalMarker = 0x176B6BE9;
// The plain PushAcc word that the compiler must not fuse.
inline constexpr ilVWord ilVUnfusedPush = 0x0001000F;

inline int ilVOpcode(ilVWord w) { return int((w >> 1) & 0x7F); }
inline int ilVByte(ilVWord w) { return int((w >> 8) & 0xFF); }
inline int ilVOperand(ilVWord w) { return int(int16_t(uint16_t(w >> 16))); }
inline bool ilVIsInstruction(ilValue word) { return (word & 1) != 0; }
// True for the Push& forms (opcodes 96-127).
inline bool ilVIsPushForm(ilVWord w) { return (w & 0x80) && (w & 0x40); }
// The low byte with the Push& bit removed.
inline int ilVPlainLowByte(ilVWord w) { return (w & 0x80) ? int(w & 0xBF) : int(w & 0x7F); }
// The operation of an opcode: a Push& form does the one 32 below it.
inline int ilVBaseOpcode(int op) { return op >= V_PushFirst ? op - 32 : op; }

ilVWord ilVMakeWord(int op, int byte, int operand);
// The Push& form of an instruction of opcodes 64-95.
ilVWord ilVPushForm(ilVWord w);
// True when n can be carried in line (from -2097152 to 2097151).
bool ilVFitsInline(int64_t n);
// The InlineFixnum word of n; n must fit.
ilVWord ilVMakeInlineFixnum(int64_t n);
// The integer an InlineFixnum word (or its Push& form) carries.
inline int64_t ilVInlineFixnumValue(ilVWord w) { return int64_t(int32_t(w) >> 10); }
// Adds one to a test-coverage counter word; the count saturates.
void ilVCountHit(ilVWord* w);
inline int64_t ilVHitCount(ilVWord w) { return int64_t(w >> 8); }

// The listing's name: "Push&" before the name of opcodes 96-127.
std::string ilVOpName(int op);
// The class the listing and the decompiler switch on.
int ilVOpClass(int op);
// The symbol of a syntax code (0-88); the placeholder is the symbol with
// the empty name.
ilValue iliSyntaxSymbol(int code);
const char* iliSyntaxName(int code);
