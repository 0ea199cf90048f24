// Every worksheet function over every kind of argument, evaluated by the formula
// evaluator in a workbook holding a fixed grid of cells (as tokens, and again as
// formula text parsed into a stored formula, which must agree), against the values
// LibreOffice computes for the same calls (data/peer_values.txt, made by
// data/make_peer_values.py). Where the engine answers differently on purpose,
// the call is listed in data/peer_differences.txt with our answer and the reason.
// RAND, TODAY and NOW change from run to run and have no peer values; their own
// tests check their ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Locale.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"
#include "sheet/engine/CellFormula.h"
#include "sheet/formula/FormulaEvaluator.h"
#include "sheet/functions/BuiltInFunction.h"

using namespace VRN::TL_Engine;
using namespace VRN::TL_Engine::FormulaEvaluation;

namespace {

CsString Utf8(const std::string& s) {
    std::u16string u;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        char32_t cp;
        int n;
        if (c < 0x80) cp = c, n = 1;
        else if (c < 0xE0) cp = c & 0x1F, n = 2;
        else if (c < 0xF0) cp = c & 0x0F, n = 3;
        else cp = c & 0x07, n = 4;
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        i += n;
        u.push_back(static_cast<char16_t>(cp));
    }
    return CsString(u.c_str(), static_cast<uint32_t>(u.size()));
}

std::string ToUtf8(const CsString& s) {
    std::string out;
    for (uint32_t i = 0; i < s.GetLength(); ++i) {
        char16_t c = s.GetString()[i];
        if (c < 0x80) out.push_back(static_cast<char>(c));
        else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            out.push_back(n == 't' ? '\t' : n == 'n' ? '\n' : n);
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string part;
    while (std::getline(in, part, sep)) out.push_back(part);
    if (!line.empty() && line.back() == sep) out.push_back("");
    return out;
}

const char* kErrors[][2] = {{"#NULL!", "0"},  {"#DIV/0!", "7"}, {"#VALUE!", "15"}, {"#REF!", "23"},
                            {"#NAME?", "29"}, {"#NUM!", "36"},  {"#N/A", "42"}};

int ErrorCode(const std::string& text) {
    for (auto& e : kErrors)
        if (text == e[0]) return std::atoi(e[1]);
    return -1;
}

// (row, column) of an A1 address, 0-based.
bool CellAddress(const std::string& s, int& row, int& col) {
    size_t i = 0;
    col = 0;
    while (i < s.size() && s[i] >= 'A' && s[i] <= 'Z') col = col * 26 + (s[i++] - 'A' + 1);
    if (i == 0 || i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    row = std::atoi(s.c_str() + i) - 1;
    --col;
    return true;
}

// Splits at the commas (or one other separator) outside quotes and braces.
std::vector<std::string> SplitTop(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    int depth = 0;
    for (char c : s) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '{') ++depth;
        if (!quoted && c == '}') --depth;
        if (!quoted && depth == 0 && c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    out.push_back(cur);
    return out;
}

ConstantOperandToken* Constant(const std::string& a) {
    if (a.size() >= 2 && a.front() == '"') {
        std::string t;
        for (size_t i = 1; i + 1 < a.size(); ++i) {
            t.push_back(a[i]);
            if (a[i] == '"') ++i;
        }
        return new tStr(Utf8(t));
    }
    if (a == "TRUE" || a == "FALSE") return new tBool(a == "TRUE");
    if (!a.empty() && a[0] == '#') return new tErr(static_cast<uint8_t>(ErrorCode(a)));
    return new tNum(std::strtod(a.c_str(), nullptr));
}

// One argument of the calls' small formula language as an operand token.
OperandToken* Argument(const std::string& a) {
    if (a.empty()) return new tMissArg();
    if (a[0] == '{') {
        std::vector<std::unique_ptr<ConstantOperandToken>> owned;
        std::vector<const ConstantOperandToken*> raw;
        int columns = 0;
        for (const std::string& row : SplitTop(a.substr(1, a.size() - 2), ';')) {
            const auto cells = SplitTop(row, ',');
            columns = static_cast<int>(cells.size());
            for (const std::string& cell : cells) {
                owned.emplace_back(Constant(cell));
                raw.push_back(owned.back().get());
            }
        }
        return new tArray(raw, columns);
    }
    const size_t colon = a.find(':');
    int r1, c1, r2, c2;
    if (colon != std::string::npos && CellAddress(a.substr(0, colon), r1, c1) && CellAddress(a.substr(colon + 1), r2, c2))
        return new tArea(static_cast<uint16_t>(r1), static_cast<uint16_t>(c1), static_cast<uint16_t>(r2),
                         static_cast<uint16_t>(c2));
    if (CellAddress(a, r1, c1)) return new tRef(tRef::kCode, static_cast<uint16_t>(r1), static_cast<uint16_t>(c1));
    return Constant(a);
}

class PeerWorkbook {
public:
    PeerWorkbook() : m_book(CreateWorkbook(&m_strings, &m_registry)) {
        size_t count = 0;
        const BuiltInFunctionDescription* d = BuiltInFunctionDescriptions(count);
        for (size_t i = 0; i < count; ++i) m_index[BuiltInFunctionNameAt(d[i].nameIndex)] = d[i].biffIndex;
    }

    void SetCell(const std::string& ref, const std::string& value) {
        int row, col;
        ASSERT_TRUE(CellAddress(ref, row, col)) << ref;
        TCellData cell(row, col);
        const std::string body = value.size() > 2 ? value.substr(2) : "";
        switch (value[0]) {
            case 'n': cell.m_value = TCellValue::Number(std::strtod(body.c_str(), nullptr)); break;
            case 'b': cell.m_value = TCellValue::Boolean(body == "TRUE"); break;
            case 's': cell.m_value = TCellValue::String(m_book->GetStringTable().AddString(new CsString(Utf8(Unescape(body))))); break;
            case 'e': {
                bool known = false;
                cell.m_value = TCellValue::Error(ErrorValueToCellError(static_cast<uint8_t>(ErrorCode(body)), known));
                break;
            }
            default: FAIL() << value;
        }
        m_book->GetSheet(0)->SetCell(cell);
    }

    // The value of NAME(args) evaluated in column Z of the given (1-based) row.
    std::string Evaluate(const std::string& formula, int row) {
        const size_t open = formula.find('(');
        const std::string name = formula.substr(0, open);
        const std::string inside = formula.substr(open + 1, formula.size() - open - 2);
        std::vector<std::unique_ptr<OperandToken>> args;
        if (!inside.empty() || m_registry.Lookup(m_index.at(name))->MinArgs() > 0)
            for (const std::string& a : SplitTop(inside, ',')) args.emplace_back(Argument(a));
        const uint16_t index = static_cast<uint16_t>(m_index.at(name));
        TCellRef cell(row - 1, 25);
        EvaluationContext context(&cell, m_book->GetSheet(0));
        FormulaEvaluatorVisitor evaluator(&context);
        for (auto& a : args) a->Accept(evaluator);
        tFuncVar call(0x42, index, static_cast<int32_t>(args.size()), m_registry.Lookup(index));
        TCellValue value;
        try {
            call.Accept(evaluator);
            evaluator.GetResult(value);
        } catch (const std::exception&) {
            return "exception";
        }
        return Encode(value);
    }

    // The same call typed as file formula text, parsed into a stored formula and
    // evaluated the way a workbook evaluates a cell; "unparsed" when the text is refused.
    std::string EvaluateText(const std::string& formula, int row) {
        TCellRef cell(row - 1, 25);
        EvaluationContext context(&cell, m_book->GetSheet(0));
        TCellFormula stored;
        try {
            SetCellFormulaFileText(stored, Utf8("=" + formula), context);
        } catch (...) {
            return "unparsed";
        }
        TCellValue value;
        EvaluateCellFormula(stored, m_book->GetSheet(0), cell, value);
        return Encode(value);
    }

private:
    std::string Encode(const TCellValue& v) {
        std::ostringstream out;
        switch (v.m_nType) {
            case kValueNumber: out.precision(17); out << "n:" << v.m_dNumber; return out.str();
            case kValueBoolean: return v.m_bBoolean ? "b:TRUE" : "b:FALSE";
            case kValueString: {
                const CsString* s = m_book->GetStringTable().GetString(v.m_nString);
                return "s:" + (s ? ToUtf8(*s) : std::string());
            }
            case kValueError: {
                bool known = false;
                const uint8_t e = CellErrorToErrorValue(v.m_nError, known);
                for (auto& k : kErrors)
                    if (std::atoi(k[1]) == e && known) return std::string("e:") + k[0];
                return "e:#ERR";
            }
            default: return "blank";
        }
    }

    VRN::TL_App::WorkbookStrings m_strings;
    BuiltInFunctionRegistry m_registry;
    std::unique_ptr<CWorkbook> m_book;
    std::map<std::string, int32_t> m_index;
};

// LibreOffice writes numbers with 15 significant digits; RATE's Newton steps
// stop at a change below 1e-7 in both programs.
bool SameValue(const std::string& formula, const std::string& ours, const std::string& theirs) {
    if (ours == theirs) return true;
    if (ours.rfind("n:", 0) == 0 && theirs.rfind("n:", 0) == 0) {
        const double a = std::strtod(ours.c_str() + 2, nullptr), b = std::strtod(theirs.c_str() + 2, nullptr);
        const bool solver = formula.rfind("RATE(", 0) == 0;
        const double tolerance = solver ? 1e-7 : 1e-12;
        return std::fabs(a - b) <= tolerance * std::max({std::fabs(a), std::fabs(b), solver ? 1.0 : 0.0}) ||
               (std::fabs(a) < 1e-300 && std::fabs(b) < 1e-300);
    }
    // An empty text result is stored as no value.
    return (ours == "s:" && theirs == "blank") || (ours == "blank" && theirs == "s:");
}

// A reviewed way in which the engine answers differently from LibreOffice on
// purpose: the calls it covers (a pattern over the whole call), our answer and
// LibreOffice's ("n:*" any number, "s:*" any text, "*" anything), and why.
struct Difference {
    std::regex calls;
    std::string pattern;
    std::string ours;
    std::string theirs;
    std::string reason;
    int used = 0;
};

bool ValueMatches(const std::string& rule, const std::string& value) {
    if (rule == "*") return true;
    if (rule.size() == 3 && rule[2] == '*') return value.compare(0, 2, rule, 0, 2) == 0;
    return rule == value;
}

std::vector<Difference> ReadDifferences() {
    std::vector<Difference> out;
    std::ifstream in("sheet/functions/data/peer_differences.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto f = Split(line, '\t');
        if (f.size() != 4) {
            ADD_FAILURE() << "difference line: " << line;
            continue;
        }
        out.push_back({std::regex(f[0]), f[0], f[1], f[2], f[3]});
    }
    return out;
}

class FunctionPeer : public ::testing::Test {
protected:
    void SetUp() override { platform::foundation::Locale::setCurrent(platform::foundation::Locale("en_US")); }
};

TEST_F(FunctionPeer, EveryFunctionOverEveryArgumentKindAgreesWithLibreOffice) {
    std::ifstream in("sheet/functions/data/peer_values.txt");
    ASSERT_TRUE(in.good());
    PeerWorkbook book;
    std::vector<Difference> differences = ReadDifferences();
    std::string line;
    int calls = 0, parsed = 0;
    std::ofstream report(::testing::TempDir() + "function_peer_mismatches.txt");
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto f = Split(line, '\t');
        if (f[0] == "cell") {
            book.SetCell(f[1], f[2]);
            continue;
        }
        ASSERT_EQ(f.size(), 4u) << line;
        const std::string formula = Unescape(f[2]);
        const std::string theirs = Unescape(f[3]);
        const std::string ours = book.Evaluate(formula, std::atoi(f[1].c_str()));
        ++calls;
        // Typed as text, the call reads and evaluates to the same value.
        const std::string typed = book.EvaluateText(formula, std::atoi(f[1].c_str()));
        if (typed != "unparsed") {
            ++parsed;
            EXPECT_EQ(typed, ours) << formula << " typed as text";
        }
        if (SameValue(formula, ours, theirs)) continue;
        bool explained = false;
        for (Difference& d : differences) {
            if (ValueMatches(d.ours, ours) && ValueMatches(d.theirs, theirs) && std::regex_match(formula, d.calls)) {
                ++d.used;
                explained = true;
                break;
            }
        }
        if (!explained) report << formula << "\t" << ours << "\t" << theirs << "\n";
        EXPECT_TRUE(explained) << formula << ": ours " << ours << ", LibreOffice " << theirs;
    }
    EXPECT_GT(calls, 1000);
    EXPECT_GT(parsed, calls / 2);
    for (const Difference& d : differences) EXPECT_GT(d.used, 0) << "no call needs the difference " << d.pattern;
}

}  // namespace
