// A workbook with two more sheets, the function registry, a small external-sheet
// and defined-name table behind the link services, and helpers to put values
// and formulas into cells and read results and formula text back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/core/CsException.h"
#include "platform/foundation/Locale.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaEvaluator.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/formula/FormulaParser.h"
#include "sheet/formula/FormulaStream.h"
#include "sheet/formula/FormulaStringifier.h"
#include "sheet/functions/BuiltInFunction.h"

namespace formula_test {

using namespace VRN::TL_Engine;
using namespace VRN::TL_Engine::FormulaEvaluation;

inline std::string Utf8(const CsString& s) {
    std::string out;
    for (uint32_t i = 0; i < s.GetLength(); ++i) {
        char32_t c = s.At(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.GetLength()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s.At(i + 1) - 0xDC00);
            ++i;
        }
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                out += static_cast<char>(0x80 | (c & 0x3F));
        else
            out += static_cast<char>(0xF0 | (c >> 18)), out += static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)), out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

inline CsString FromUtf8(const std::string& s) {
    CsString out;
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c;
        int n;
        if (b < 0x80) c = b, n = 1;
        else if ((b >> 5) == 6) c = b & 0x1F, n = 2;
        else if ((b >> 4) == 14) c = b & 0x0F, n = 3;
        else c = b & 0x07, n = 4;
        for (int k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.Append(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.Append(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.Append(static_cast<char16_t>(c));
        }
    }
    return out;
}

// The link table and names the record model would keep, for the workbook under test.
struct FakeLinks {
    std::vector<std::pair<int32_t, int32_t>> xti;  // first, last sheet positions
    struct Name {
        std::string text;
        ByteVector tokens;
        ByteVector extra;
    };
    std::vector<Name> names;
    std::vector<std::string> externals;  // add-in function names, all under one XTI entry
    static constexpr int32_t kAddInXti = 1000;

    static FakeLinks*& Current() {
        static FakeLinks* current = nullptr;
        return current;
    }
    static void SheetRange(const CWorkbook&, int32_t x, int32_t& first, int32_t& last) {
        FakeLinks* l = Current();
        if (!l || x < 0 || x >= static_cast<int32_t>(l->xti.size())) throw CsException(22541);
        first = l->xti[static_cast<size_t>(x)].first;
        last = l->xti[static_cast<size_t>(x)].second;
    }
    static int32_t ForSheets(CWorkbook&, int32_t first, int32_t last) {
        FakeLinks* l = Current();
        for (size_t i = 0; i < l->xti.size(); ++i)
            if (l->xti[i] == std::make_pair(first, last)) return static_cast<int32_t>(i);
        l->xti.emplace_back(first, last);
        return static_cast<int32_t>(l->xti.size() - 1);
    }
    static void NameFormula(const CWorkbook&, int32_t index, ByteVector& tokens, ByteVector& extra) {
        FakeLinks* l = Current();
        if (index < 1 || index > static_cast<int32_t>(l->names.size())) throw CsException(1006);
        tokens = l->names[static_cast<size_t>(index - 1)].tokens;
        extra = l->names[static_cast<size_t>(index - 1)].extra;
    }
    static void NameText(const CWorkbook&, int32_t index, CsString& text) {
        FakeLinks* l = Current();
        if (index < 1 || index > static_cast<int32_t>(l->names.size())) throw CsException(1006);
        text = CsString(l->names[static_cast<size_t>(index - 1)].text.c_str());
    }
    static int32_t FindName(const CWorkbook&, const CsString& text) {
        FakeLinks* l = Current();
        for (size_t i = 0; i < l->names.size(); ++i) {
            CsString n(l->names[i].text.c_str());
            if (n.GetLength() != text.GetLength()) continue;
            bool same = true;
            for (uint32_t k = 0; k < n.GetLength() && same; ++k)
                same = ToUpperUnit(n.At(k)) == ToUpperUnit(text.At(k));
            if (same) return static_cast<int32_t>(i + 1);
        }
        return 0;
    }
    static bool ExternalFor(CWorkbook&, const CsString& text, int32_t& xti, int32_t& index) {
        FakeLinks* l = Current();
        std::string t = Utf8(text);
        xti = kAddInXti;
        for (size_t i = 0; i < l->externals.size(); ++i)
            if (l->externals[i] == t) return index = static_cast<int32_t>(i + 1), true;
        l->externals.push_back(t);
        index = static_cast<int32_t>(l->externals.size());
        return true;
    }
    static bool ExternalText(const CWorkbook&, int32_t xti, int32_t index, CsString& text) {
        FakeLinks* l = Current();
        if (xti != kAddInXti || index < 1 || index > static_cast<int32_t>(l->externals.size())) return false;
        text = FromUtf8(l->externals[static_cast<size_t>(index - 1)]);
        return true;
    }
    static const FormulaLinkServices* Services() {
        static const FormulaLinkServices s{&SheetRange, &ForSheets, &NameFormula, &NameText, &FindName, &ExternalFor,
                                           &ExternalText};
        return &s;
    }
};

class FormulaFixture : public ::testing::Test {
protected:
    VRN::TL_App::WorkbookStrings strings;
    BuiltInFunctionRegistry registry;
    std::unique_ptr<CWorkbook> wb{CreateWorkbook(&strings, &registry)};
    FakeLinks links;
    TCellRef origin{0, 0};

    void SetUp() override {
        platform::foundation::Locale::setCurrent(platform::foundation::Locale("en_US"));
        FakeLinks::Current() = &links;
        SetFormulaLinkServices(FakeLinks::Services());
        wb->InsertSheet(CsString("Data"), 1);
        wb->InsertSheet(CsString("My Sheet"), 2);
    }
    void TearDown() override {
        SetFormulaLinkServices(nullptr);
        FakeLinks::Current() = nullptr;
        platform::foundation::Locale::setCurrent(platform::foundation::Locale("en_US"));
    }

    ISpreadSheet* Sheet(int i = 0) { return wb->GetSheet(i); }

    void SetNumber(const char* a1, double v, int sheet = 0) { SetValue(a1, TCellValue::Number(v), sheet); }
    void SetText(const char* a1, const char* text, int sheet = 0) {
        SetValue(a1, TCellValue::String(wb->GetStringTable().AddString(new CsString(text))), sheet);
    }
    void SetValue(const char* a1, const TCellValue& v, int sheet = 0) {
        int32_t r, c;
        ParseCellRefText(CsString(a1), r, c);
        TCellData d(r, c);
        Sheet(sheet)->GetCell(d);
        d.m_value = v;
        Sheet(sheet)->SetCell(d);
    }

    // Parses text (display form) for the cell and stores the formula there.
    TCellFormula Parse(const std::string& text, const char* a1 = "A1", int sheet = 0,
                       NumberTextForm form = NumberTextForm::Display) {
        int32_t r, c;
        ParseCellRefText(CsString(a1), r, c);
        TCellRef cell(r, c);
        EvaluationContext ctx(&cell, Sheet(sheet));
        TCellFormula f;
        ParseFormulaInto(f, FromUtf8(text), ctx, form);
        return f;
    }
    int32_t PutFormula(const char* a1, const TCellFormula& f, int sheet = 0) {
        int32_t r, c;
        ParseCellRefText(CsString(a1), r, c);
        int32_t index = wb->GetFormulas().Add(new TCellFormula(f));
        TCellData d(r, c);
        Sheet(sheet)->GetCell(d);
        d.m_nFormula = index;
        Sheet(sheet)->SetCell(d);
        return index;
    }
    void SetFormula(const char* a1, const std::string& text, int sheet = 0) { PutFormula(a1, Parse(text, a1, sheet), sheet); }

    TCellValue Eval(const TCellFormula& f, const char* a1 = "A1", int sheet = 0) {
        int32_t r, c;
        ParseCellRefText(CsString(a1), r, c);
        TCellValue v;
        EvaluateCellFormula(f, Sheet(sheet), TCellRef(r, c), v);
        return v;
    }
    TCellValue EvalText(const std::string& text, const char* a1 = "A1", int sheet = 0) {
        try {
            return Eval(Parse(text, a1, sheet), a1, sheet);
        } catch (const CsException& e) {
            ADD_FAILURE() << text << " does not parse: " << e.code;
            return TCellValue();
        }
    }
    TCellValue CellValue(const char* a1, int sheet = 0) {
        int32_t r, c;
        ParseCellRefText(CsString(a1), r, c);
        TCellData d(r, c);
        Sheet(sheet)->GetCell(d);
        return d.m_value;
    }
    std::string StringOf(const TCellValue& v) {
        if (v.m_nType != kValueString) return "<not a string>";
        const CsString* s = wb->GetStringTable().GetString(v.m_nString);
        return s ? Utf8(*s) : "";
    }
    std::string Text(const TCellFormula& f, const char* a1 = "A1", int sheet = 0,
                     NumberTextForm form = NumberTextForm::Display) {
        int32_t r, c;
        ParseCellRefText(CsString(a1), r, c);
        TCellRef cell(r, c);
        EvaluationContext ctx(&cell, Sheet(sheet));
        std::unique_ptr<CsString> t(form == NumberTextForm::Display ? GetCellFormulaText(f, ctx)
                                                                    : GetCellFormulaFileText(f, ctx));
        return Utf8(*t);
    }
    std::string RoundTrip(const std::string& text, NumberTextForm form = NumberTextForm::Display) {
        try {
            return Text(Parse(text, "A1", 0, form), "A1", 0, form);
        } catch (const CsException& e) {
            return "<error " + std::to_string(e.code) + ">";
        }
    }
    // Adds a defined name whose formula is the given text (parsed on sheet 0).
    int32_t AddName(const std::string& name, const std::string& formulaText) {
        FakeLinks::Name n;
        n.text = name;
        if (!formulaText.empty()) {
            TCellFormula f = Parse(formulaText);
            n.tokens = f.Tokens();
            n.extra = f.Extra();
        }
        links.names.push_back(n);
        return static_cast<int32_t>(links.names.size());
    }
};

inline int CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

}  // namespace formula_test
