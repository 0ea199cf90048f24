// Month and weekday names and AM/PM markers of date codes come from the current
// locale's date formatter: English by default, the locale's own language once
// another is set.
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Locale.h"
#include "sheet/engine/Pools.h"
#include "sheet/numberformat/ExcelContentFormat.h"
#include "sheet/numberformat/NumberFormatRenderer.h"

using namespace VRN::TL_Engine;

namespace {

std::u16string Render(const char* code, double value) {
    ExcelContentFormat format(200, CsString(code));
    TL_StringTable strings;
    FormatRenderContext context;
    context.strings = &strings;
    const FormattedText text = formatValueWithFormatCode(context, TCellValue::Number(value), format, false);
    return text->GetLength() ? std::u16string(text->GetBuffer(), text->GetLength()) : std::u16string();
}

class LocaleDateNames : public ::testing::Test {
protected:
    void TearDown() override { platform::foundation::Locale::setCurrent(platform::foundation::Locale("en_US")); }
};

// Serial 45365 is Thursday, 2024-03-14; 45536 is Sunday, 2024-09-01.
TEST_F(LocaleDateNames, NamesFollowTheLocale) {
    struct Case {
        const char* locale;
        const char* code;
        double serial;
        const char16_t* text;
    };
    const Case kCases[] = {
        {"en_US", "d mmm yyyy", 45365, u"14 Mar 2024"},     {"en_US", "mmmm", 45536, u"September"},
        {"en_US", "mmmmm", 45536, u"S"},                    {"en_US", "ddd dddd", 45365, u"Thu Thursday"},
        {"en_US", "dddd", 45536, u"Sunday"},                {"de_DE", "d. mmmm yyyy", 45365, u"14. M\u00E4rz 2024"},
        {"de_DE", "dddd", 45365, u"Donnerstag"},            {"fr_FR", "dddd d mmmm", 45536, u"dimanche 1 septembre"},
        {"en_US", "h:mm AM/PM", 45365.75, u"6:00 PM"},     {"en_US", "h AM/PM", 45365.25, u"6 AM"},
        {"ja_JP", "h:mm AM/PM", 45365.75, u"6:00 \u5348\u5F8C"},
    };
    for (const Case& c : kCases) {
        platform::foundation::Locale::setCurrent(platform::foundation::Locale(c.locale));
        EXPECT_EQ(Render(c.code, c.serial), c.text) << c.locale << " " << c.code;
    }
}

}  // namespace
