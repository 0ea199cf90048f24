// The table of BIFF8 built-in function indices, names, argument counts and
// classes, ordered by index for lookup.
#include "sheet/formula/FormulaFunctionTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace VRN::TL_Engine {
namespace {

const FormulaFunctionInfo kFunctions[] = {
    {0, "COUNT", 0, 30, "VR"}, {1, "IF", 2, 3, "RVRR"}, {2, "ISNA", 1, 1, "VV"}, {3, "ISERROR", 1, 1, "VV"},
    {4, "SUM", 0, 30, "VR"}, {5, "AVERAGE", 1, 30, "VR"}, {6, "MIN", 1, 30, "VR"}, {7, "MAX", 1, 30, "VR"},
    {8, "ROW", 0, 1, "VR"}, {9, "COLUMN", 0, 1, "VR"}, {10, "NA", 0, 0, "V"}, {11, "NPV", 2, 30, "VVR"},
    {12, "STDEV", 1, 30, "VR"}, {13, "DOLLAR", 1, 2, "VV"}, {14, "FIXED", 1, 3, "VV"}, {15, "SIN", 1, 1, "VV"},
    {16, "COS", 1, 1, "VV"}, {17, "TAN", 1, 1, "VV"}, {18, "ATAN", 1, 1, "VV"}, {19, "PI", 0, 0, "V"},
    {20, "SQRT", 1, 1, "VV"}, {21, "EXP", 1, 1, "VV"}, {22, "LN", 1, 1, "VV"}, {23, "LOG10", 1, 1, "VV"},
    {24, "ABS", 1, 1, "VV"}, {25, "INT", 1, 1, "VV"}, {26, "SIGN", 1, 1, "VV"}, {27, "ROUND", 2, 2, "VV"},
    {28, "LOOKUP", 2, 3, "VVR"}, {29, "INDEX", 2, 4, "RRV"}, {30, "REPT", 2, 2, "VV"}, {31, "MID", 3, 3, "VV"},
    {32, "LEN", 1, 1, "VV"}, {33, "VALUE", 1, 1, "VV"}, {34, "TRUE", 0, 0, "V"}, {35, "FALSE", 0, 0, "V"},
    {36, "AND", 1, 30, "VR"}, {37, "OR", 1, 30, "VR"}, {38, "NOT", 1, 1, "VV"}, {39, "MOD", 2, 2, "VV"},
    {40, "DCOUNT", 3, 3, "VR"}, {41, "DSUM", 3, 3, "VR"}, {42, "DAVERAGE", 3, 3, "VR"}, {43, "DMIN", 3, 3, "VR"},
    {44, "DMAX", 3, 3, "VR"}, {45, "DSTDEV", 3, 3, "VR"}, {46, "VAR", 1, 30, "VR"}, {47, "DVAR", 3, 3, "VR"},
    {48, "TEXT", 2, 2, "VV"}, {49, "LINEST", 1, 4, "ARRV"}, {50, "TREND", 1, 4, "ARRRV"},
    {51, "LOGEST", 1, 4, "ARRV"}, {52, "GROWTH", 1, 4, "ARRRV"}, {56, "PV", 3, 5, "VV"}, {57, "FV", 3, 5, "VV"},
    {58, "NPER", 3, 5, "VV"}, {59, "PMT", 3, 5, "VV"}, {60, "RATE", 3, 6, "VV"}, {61, "MIRR", 3, 3, "VRV"},
    {62, "IRR", 1, 2, "VRV"}, {63, "RAND", 0, 0, "V"}, {64, "MATCH", 2, 3, "VVR"}, {65, "DATE", 3, 3, "VV"},
    {66, "TIME", 3, 3, "VV"}, {67, "DAY", 1, 1, "VV"}, {68, "MONTH", 1, 1, "VV"}, {69, "YEAR", 1, 1, "VV"},
    {70, "WEEKDAY", 1, 2, "VV"}, {71, "HOUR", 1, 1, "VV"}, {72, "MINUTE", 1, 1, "VV"}, {73, "SECOND", 1, 1, "VV"},
    {74, "NOW", 0, 0, "V"}, {75, "AREAS", 1, 1, "VR"}, {76, "ROWS", 1, 1, "VR"}, {77, "COLUMNS", 1, 1, "VR"},
    {78, "OFFSET", 3, 5, "RRV"}, {82, "SEARCH", 2, 3, "VV"}, {83, "TRANSPOSE", 1, 1, "AA"}, {86, "TYPE", 1, 1, "VV"},
    {97, "ATAN2", 2, 2, "VV"}, {98, "ASIN", 1, 1, "VV"}, {99, "ACOS", 1, 1, "VV"}, {100, "CHOOSE", 2, 30, "VVR"},
    {101, "HLOOKUP", 3, 4, "VVRRV"}, {102, "VLOOKUP", 3, 4, "VVRRV"}, {105, "ISREF", 1, 1, "VR"},
    {109, "LOG", 1, 2, "VV"}, {111, "CHAR", 1, 1, "VV"}, {112, "LOWER", 1, 1, "VV"}, {113, "UPPER", 1, 1, "VV"},
    {114, "PROPER", 1, 1, "VV"}, {115, "LEFT", 1, 2, "VV"}, {116, "RIGHT", 1, 2, "VV"}, {117, "EXACT", 2, 2, "VV"},
    {118, "TRIM", 1, 1, "VV"}, {119, "REPLACE", 4, 4, "VV"}, {120, "SUBSTITUTE", 3, 4, "VV"},
    {121, "CODE", 1, 1, "VV"}, {124, "FIND", 2, 3, "VV"}, {125, "CELL", 1, 2, "VVR"}, {126, "ISERR", 1, 1, "VV"},
    {127, "ISTEXT", 1, 1, "VV"}, {128, "ISNUMBER", 1, 1, "VV"}, {129, "ISBLANK", 1, 1, "VV"}, {130, "T", 1, 1, "VR"},
    {131, "N", 1, 1, "VR"}, {140, "DATEVALUE", 1, 1, "VV"}, {141, "TIMEVALUE", 1, 1, "VV"}, {142, "SLN", 3, 3, "VV"},
    {143, "SYD", 4, 4, "VV"}, {144, "DDB", 4, 5, "VV"}, {148, "INDIRECT", 1, 2, "RV"}, {162, "CLEAN", 1, 1, "VV"},
    {163, "MDETERM", 1, 1, "VA"}, {164, "MINVERSE", 1, 1, "AA"}, {165, "MMULT", 2, 2, "AA"},
    {167, "IPMT", 4, 6, "VV"}, {168, "PPMT", 4, 6, "VV"}, {169, "COUNTA", 0, 30, "VR"},
    {183, "PRODUCT", 0, 30, "VR"}, {184, "FACT", 1, 1, "VV"}, {189, "DPRODUCT", 3, 3, "VR"},
    {190, "ISNONTEXT", 1, 1, "VV"}, {193, "STDEVP", 1, 30, "VR"}, {194, "VARP", 1, 30, "VR"},
    {195, "DSTDEVP", 3, 3, "VR"}, {196, "DVARP", 3, 3, "VR"}, {197, "TRUNC", 1, 2, "VV"},
    {198, "ISLOGICAL", 1, 1, "VV"}, {199, "DCOUNTA", 3, 3, "VR"}, {204, "USDOLLAR", 1, 2, "VV"},
    {205, "FINDB", 2, 3, "VV"}, {206, "SEARCHB", 2, 3, "VV"}, {207, "REPLACEB", 4, 4, "VV"},
    {208, "LEFTB", 1, 2, "VV"}, {209, "RIGHTB", 1, 2, "VV"}, {210, "MIDB", 3, 3, "VV"}, {211, "LENB", 1, 1, "VV"},
    {212, "ROUNDUP", 2, 2, "VV"}, {213, "ROUNDDOWN", 2, 2, "VV"}, {214, "ASC", 1, 1, "VV"}, {215, "DBCS", 1, 1, "VV"},
    {216, "RANK", 2, 3, "VVRV"}, {219, "ADDRESS", 2, 5, "VV"}, {220, "DAYS360", 2, 3, "VV"}, {221, "TODAY", 0, 0, "V"},
    {222, "VDB", 5, 7, "VV"}, {227, "MEDIAN", 1, 30, "VR"}, {228, "SUMPRODUCT", 1, 30, "VA"},
    {229, "SINH", 1, 1, "VV"}, {230, "COSH", 1, 1, "VV"}, {231, "TANH", 1, 1, "VV"}, {232, "ASINH", 1, 1, "VV"},
    {233, "ACOSH", 1, 1, "VV"}, {234, "ATANH", 1, 1, "VV"}, {235, "DGET", 3, 3, "VR"}, {244, "INFO", 1, 1, "VV"},
    {247, "DB", 4, 5, "VV"}, {252, "FREQUENCY", 2, 2, "AR"}, {261, "ERROR.TYPE", 1, 1, "VV"},
    {269, "AVEDEV", 1, 30, "VR"}, {270, "BETADIST", 3, 5, "VV"}, {271, "GAMMALN", 1, 1, "VV"},
    {272, "BETAINV", 3, 5, "VV"}, {273, "BINOMDIST", 4, 4, "VV"}, {274, "CHIDIST", 2, 2, "VV"},
    {275, "CHIINV", 2, 2, "VV"}, {276, "COMBIN", 2, 2, "VV"}, {277, "CONFIDENCE", 3, 3, "VV"},
    {278, "CRITBINOM", 3, 3, "VV"}, {279, "EVEN", 1, 1, "VV"}, {280, "EXPONDIST", 3, 3, "VV"},
    {281, "FDIST", 3, 3, "VV"}, {282, "FINV", 3, 3, "VV"}, {283, "FISHER", 1, 1, "VV"},
    {284, "FISHERINV", 1, 1, "VV"}, {285, "FLOOR", 2, 2, "VV"}, {286, "GAMMADIST", 4, 4, "VV"},
    {287, "GAMMAINV", 3, 3, "VV"}, {288, "CEILING", 2, 2, "VV"}, {289, "HYPGEOMDIST", 4, 4, "VV"},
    {290, "LOGNORMDIST", 3, 3, "VV"}, {291, "LOGINV", 3, 3, "VV"}, {292, "NEGBINOMDIST", 3, 3, "VV"},
    {293, "NORMDIST", 4, 4, "VV"}, {294, "NORMSDIST", 1, 1, "VV"}, {295, "NORMINV", 3, 3, "VV"},
    {296, "NORMSINV", 1, 1, "VV"}, {297, "STANDARDIZE", 3, 3, "VV"}, {298, "ODD", 1, 1, "VV"},
    {299, "PERMUT", 2, 2, "VV"}, {300, "POISSON", 3, 3, "VV"}, {301, "TDIST", 3, 3, "VV"},
    {302, "WEIBULL", 4, 4, "VV"}, {303, "SUMXMY2", 2, 2, "VA"}, {304, "SUMX2MY2", 2, 2, "VA"},
    {305, "SUMX2PY2", 2, 2, "VA"}, {306, "CHITEST", 2, 2, "VA"}, {307, "CORREL", 2, 2, "VA"},
    {308, "COVAR", 2, 2, "VA"}, {309, "FORECAST", 3, 3, "VVA"}, {310, "FTEST", 2, 2, "VA"},
    {311, "INTERCEPT", 2, 2, "VA"}, {312, "PEARSON", 2, 2, "VA"}, {313, "RSQ", 2, 2, "VA"},
    {314, "STEYX", 2, 2, "VA"}, {315, "SLOPE", 2, 2, "VA"}, {316, "TTEST", 4, 4, "VAAV"},
    {317, "PROB", 3, 4, "VAAV"}, {318, "DEVSQ", 1, 30, "VR"}, {319, "GEOMEAN", 1, 30, "VR"},
    {320, "HARMEAN", 1, 30, "VR"}, {321, "SUMSQ", 0, 30, "VR"}, {322, "KURT", 1, 30, "VR"},
    {323, "SKEW", 1, 30, "VR"}, {324, "ZTEST", 2, 3, "VRV"}, {325, "LARGE", 2, 2, "VRV"},
    {326, "SMALL", 2, 2, "VRV"}, {327, "QUARTILE", 2, 2, "VRV"}, {328, "PERCENTILE", 2, 2, "VRV"},
    {329, "PERCENTRANK", 2, 3, "VRV"}, {330, "MODE", 1, 30, "VA"}, {331, "TRIMMEAN", 2, 2, "VRV"},
    {332, "TINV", 2, 2, "VV"}, {336, "CONCATENATE", 0, 30, "VV"}, {337, "POWER", 2, 2, "VV"},
    {342, "RADIANS", 1, 1, "VV"}, {343, "DEGREES", 1, 1, "VV"}, {344, "SUBTOTAL", 2, 30, "VVR"},
    {345, "SUMIF", 2, 3, "VRVR"}, {346, "COUNTIF", 2, 2, "VRV"}, {347, "COUNTBLANK", 1, 1, "VR"},
    {350, "ISPMT", 4, 4, "VV"}, {351, "DATEDIF", 3, 3, "VV"}, {352, "DATESTRING", 1, 1, "VV"},
    {353, "NUMBERSTRING", 2, 2, "VV"}, {354, "ROMAN", 1, 2, "VV"}, {358, "GETPIVOTDATA", 2, 30, "VVR"},
    {359, "HYPERLINK", 1, 2, "VV"}, {360, "PHONETIC", 1, 1, "VR"}, {361, "AVERAGEA", 1, 30, "VR"},
    {362, "MAXA", 1, 30, "VR"}, {363, "MINA", 1, 30, "VR"}, {364, "STDEVPA", 1, 30, "VR"},
    {365, "VARPA", 1, 30, "VR"}, {366, "STDEVA", 1, 30, "VR"}, {367, "VARA", 1, 30, "VR"},
    {368, "BAHTTEXT", 1, 1, "VV"},
};

int32_t ClassOf(char c) { return c == 'R' ? 2 : c == 'A' ? 4 : 1; }

}  // namespace

const FormulaFunctionInfo* FindFunctionByIndex(int32_t index) {
    auto it = std::lower_bound(std::begin(kFunctions), std::end(kFunctions), index,
                               [](const FormulaFunctionInfo& f, int32_t i) { return f.index < i; });
    return it != std::end(kFunctions) && it->index == index ? it : nullptr;
}

const FormulaFunctionInfo* FindFunctionByName(const CsString& text) {
    uint32_t n = text.GetLength();
    for (const FormulaFunctionInfo& f : kFunctions) {
        if (std::strlen(f.name) != n) continue;
        bool same = true;
        for (uint32_t i = 0; i < n && same; ++i) {
            char16_t u = text.At(i);
            if (u >= u'a' && u <= u'z') u = static_cast<char16_t>(u - 32);
            same = u == static_cast<char16_t>(static_cast<unsigned char>(f.name[i]));
        }
        if (same) return &f;
    }
    return nullptr;
}

int32_t FunctionReturnClass(const FormulaFunctionInfo& info) { return ClassOf(info.classes[0]); }

int32_t FunctionArgumentClass(const FormulaFunctionInfo& info, int32_t argument) {
    size_t n = std::strlen(info.classes);
    if (n < 2) return 1;
    size_t at = std::min(static_cast<size_t>(argument) + 1, n - 1);
    return ClassOf(info.classes[at]);
}

}  // namespace VRN::TL_Engine
