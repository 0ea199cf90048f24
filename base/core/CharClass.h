// Unicode character classes of the text engines: cluster and word classes, white
// space and punctuation, line-break classes with the pair decision, general categories.
#pragma once

#include <cstdint>
#include <span>

namespace CharClass {

// Membership tables: sorted units of the Basic Multilingual Plane, one per code
// point. Surrogate halves are looked up as they are.
bool InSortedTable(std::span<const uint16_t> table, uint16_t unit);

inline bool IsCR(uint16_t unit) { return unit == 13; }
inline bool IsLF(uint16_t unit) { return unit == 10; }
bool IsControl(uint16_t unit);
bool IsExtend(uint16_t unit);
bool IsHangulL(uint16_t unit);
bool IsHangulV(uint16_t unit);
bool IsHangulT(uint16_t unit);
bool IsHangulLV(uint16_t unit);
bool IsHangulLVT(uint16_t unit);
bool IsALetter(uint16_t unit);
bool IsNumeric(uint16_t unit);
bool IsKatakana(uint16_t unit);
bool IsMidLetter(uint16_t unit);
bool IsMidNum(uint16_t unit);
bool IsExtendNumLet(uint16_t unit);
bool IsFormat(uint16_t unit);
bool IsWhitespace(uint16_t unit);
bool IsPunctuation(uint16_t unit);

// Line-break classes; the first 26 have rows and columns in the pair table.
enum LineBreak : int32_t {
    LB_OP, LB_CL, LB_QU, LB_GL, LB_NS, LB_EX, LB_SY, LB_IS, LB_PR, LB_PO, LB_NU, LB_AL, LB_ID, LB_IN, LB_HY,
    LB_BA, LB_BB, LB_B2, LB_ZW, LB_CM, LB_WJ, LB_H2, LB_H3, LB_JL, LB_JV, LB_JT,
    LB_BK, LB_CR, LB_LF, LB_NL, LB_SP, LB_CB, LB_SA,
    LB_NotListed,
};
constexpr int32_t kLineBreakPairClasses = 26;

// Pair table values.
enum LineBreakPair : uint8_t {
    LBP_Prohibited = 0,
    LBP_Direct = 1,
    LBP_Indirect = 2,
    LBP_CombiningIndirect = 3,
    LBP_CombiningProhibited = 4,
};

int32_t LineBreakClass(uint32_t codePoint);
inline int32_t SpaceLineBreakClass() { return LB_SP; }
// The pair table entry, before and after in 0-25.
uint8_t LineBreakPairValue(int32_t before, int32_t after);
// Whether a line may break between a character of class before and one of class
// after; space tells that spaces stand between them.
bool LineBreakPairAllowed(int32_t before, int32_t after, bool space);
// The decision between two adjacent units of a text: always after U+0020, else by
// the pair of their classes.
bool LineBreakAllowedBetween(uint32_t before, uint32_t after);

// General categories in the order of the Unicode Character Database.
enum GeneralCategoryValue : int32_t {
    GC_Lu, GC_Ll, GC_Lt, GC_Lm, GC_Lo, GC_Mn, GC_Mc, GC_Me, GC_Nd, GC_Nl, GC_No, GC_Pc, GC_Pd, GC_Ps, GC_Pe,
    GC_Pi, GC_Pf, GC_Po, GC_Sm, GC_Sc, GC_Sk, GC_So, GC_Zs, GC_Zl, GC_Zp, GC_Cc, GC_Cf, GC_Cs, GC_Co, GC_Cn,
};

int32_t GeneralCategory(uint32_t codePoint);
bool IsPunctuationCategory(uint32_t codePoint);
bool IsFormatCategory(uint32_t codePoint);
bool IsControlCategory(uint32_t codePoint);
bool IsSeparatorCategory(uint32_t codePoint);
// Whether a unit belongs to a word of the presentation text model: not a
// separator, control or format character, nor punctuation when asked.
bool IsWordCharacter(uint32_t codePoint, bool punctuationBreaksWords);

// The compiled tables, for checks of their contents.
struct LineBreakRange {
    uint32_t first;
    uint32_t last;
    uint32_t cls;  // class in the low byte
};
struct CategoryRun {
    uint32_t last;
    uint32_t category;
};
struct Tables {
    std::span<const uint16_t> control, extend, hangulL, hangulV, hangulT, hangulLV, hangulLVT, aLetter, numeric,
        katakana, midLetter, midNum, extendNumLet, format, whitespace, punctuation;
    std::span<const LineBreakRange> lineBreak;
    std::span<const CategoryRun> categories;
};
const Tables& CompiledTables();

}  // namespace CharClass
