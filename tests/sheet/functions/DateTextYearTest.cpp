// Text read as a date serial: two-digit years from 2030 on fall back a century,
// years before 1900 fail, and neither rule touches a date given with a time.
#include <gtest/gtest.h>

#include "sheet/functions/DateText.h"

using namespace VRN::TL_Engine;

namespace {

double Serial(const char16_t* text) {
    double v = -1;
    EXPECT_TRUE(TextToDateSerial(CsString(text), 1900, v)) << "reads";
    return v;
}

bool Reads(const char16_t* text) {
    double v;
    return TextToDateSerial(CsString(text), 1900, v);
}

TEST(DateTextYears, ShortYearsAndEarlyDates) {
    EXPECT_EQ(Serial(u"1/2/45"), Serial(u"1/2/1945"));
    EXPECT_EQ(Serial(u"1/2/29"), Serial(u"1/2/2029"));
    EXPECT_EQ(Serial(u"1/2/2045"), Serial(u"1/2/1945") + 36525);
    EXPECT_FALSE(Reads(u"1/2/1899"));
    EXPECT_FALSE(Reads(u""));
    // With a time the parsed year stands.
    EXPECT_DOUBLE_EQ(Serial(u"1/2/45 12:00"), Serial(u"1/2/2045") + 0.5);
    EXPECT_TRUE(Reads(u"1/2/1899 12:00"));
    // A time alone is the day fraction.
    EXPECT_DOUBLE_EQ(Serial(u"6:00"), 0.25);
}

}  // namespace
