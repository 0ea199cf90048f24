// xsd:dateTime reading and writing of LM_DateTime, its ordering, precision
// clearing and the current-time stamp.
#include <gtest/gtest.h>

#include "base/core/LM_DateTime.h"

using VRN::LM_DateTime;

namespace {

std::string Narrow(const lmstring& s) {
    std::string out;
    for (char16_t c : s) out.push_back(static_cast<char>(c));
    return out;
}

std::string RoundTrip(const char* text) {
    LM_DateTime value;
    if (!LM_DateTime::Parse(lmstring(text), value)) return "<fail>";
    lmstring out;
    LM_DateTime::Format(value, out);
    return Narrow(out);
}

}  // namespace

TEST(DateTime, ParsesFieldsFractionAndZone) {
    struct Case {
        const char* text;
        int32_t year;
        int month, day, hour, minute, second;
        uint32_t micro;
        int zoneHour, zoneMinute;
    } cases[] = {
        {"2012-03-05T14:07:09Z", 2012, 3, 5, 14, 7, 9, 0, 0, 0},
        {"2012-03-05T14:07:09", 2012, 3, 5, 14, 7, 9, 0, 0, 0},
        {"2012-03-05T14:07:09.25+02:00", 2012, 3, 5, 14, 7, 9, 250000, 2, 0},
        {"2012-03-05T14:07:09-05:30", 2012, 3, 5, 14, 7, 9, 0, -5, -30},
        {"2012-03-05T14:07:09.000000123Z", 2012, 3, 5, 14, 7, 9, 0, 0, 0},
        {"2012-03-05T14:07:09.5Z", 2012, 3, 5, 14, 7, 9, 500000, 0, 0},
        {"2012-03-05T14:07:09.05Z", 2012, 3, 5, 14, 7, 9, 50000, 0, 0},
        {"2012-03-05T14:07:09.1234567Z", 2012, 3, 5, 14, 7, 9, 123456, 0, 0},
        {"2012-03-05T14:07:09.000001", 2012, 3, 5, 14, 7, 9, 1, 0, 0},
        {"2012-03-05T14:07:09.98765432109876543210-01:00", 2012, 3, 5, 14, 7, 9, 987654, -1, 0},
        {"2012-03-05T14:07:09.0", 2012, 3, 5, 14, 7, 9, 0, 0, 0},
        {"2012-03-05T14:07:09.xyz", 2012, 3, 5, 14, 7, 9, 0, 0, 0},
        {"2012-03-05T14:07:09.5+", 2012, 3, 5, 14, 7, 9, 500000, 0, 0},
        {"2012-03-05T14:07:09+03", 2012, 3, 5, 14, 7, 9, 0, 3, 0},
        {"2012-03-05T14:07:09-00:30", 2012, 3, 5, 14, 7, 9, 0, 0, -30},
        {"-44-3-15T1:2:3Z", -44, 3, 15, 1, 2, 3, 0, 0, 0},
        {"2012-03-05T14:07:09,5Z", 2012, 3, 5, 14, 7, 9, 500000, 0, 0},  // any unit after the seconds is the point
        {"2012-03-05T14:07:095", 2012, 3, 5, 14, 7, 9, 0, 0, 0},
    };
    for (const auto& c : cases) {
        LM_DateTime v;
        ASSERT_TRUE(LM_DateTime::Parse(lmstring(c.text), v)) << c.text;
        EXPECT_EQ(v.Year(), c.year) << c.text;
        EXPECT_EQ(v.Month(), c.month) << c.text;
        EXPECT_EQ(v.Day(), c.day) << c.text;
        EXPECT_EQ(v.Hour(), c.hour) << c.text;
        EXPECT_EQ(v.Minute(), c.minute) << c.text;
        EXPECT_EQ(v.Second(), c.second) << c.text;
        EXPECT_EQ(v.Microsecond(), c.micro) << c.text;
        EXPECT_EQ(v.ZoneHour(), c.zoneHour) << c.text;
        EXPECT_EQ(v.ZoneMinute(), c.zoneMinute) << c.text;
    }
}

TEST(DateTime, MissingFieldsFailAndLeaveTheValueUntouched) {
    const LM_DateTime before(1999, 12, 31, 23, 59, 58, 7, 1, 0);
    for (const char* text : {"2012-03-05", "2012-03-05T14:07", "", "T14:07:09", "2012-03-05 14:07:09",
                             "2012-003-05T14:07:09", "abc"}) {
        LM_DateTime v = before;
        EXPECT_FALSE(LM_DateTime::Parse(lmstring(text), v)) << text;
        EXPECT_FALSE(v != before) << text;
    }
}

TEST(DateTime, NarrowsEachUnitToItsLowByte) {
    // U+0132 narrows to '2'; U+0100 narrows to NUL, which ends the text.
    lmstring text(u"\u0132012-03-05T14:07:09Z");
    LM_DateTime v;
    ASSERT_TRUE(LM_DateTime::Parse(text, v));
    EXPECT_EQ(v.Year(), 2012);
    lmstring cut(u"2012-03-05T14:07\u0100:09");
    EXPECT_FALSE(LM_DateTime::Parse(cut, v));
}

TEST(DateTime, FormatsBackToTheSameText) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"2012-03-05T14:07:09Z", "2012-03-05T14:07:09Z"},
        {"2012-03-05T14:07:09", "2012-03-05T14:07:09Z"},
        {"2012-03-05T14:07:09.25+02:00", "2012-03-05T14:07:09.25+02:00"},
        {"2012-03-05T14:07:09-05:30", "2012-03-05T14:07:09-05:30"},
        {"2012-03-05T14:07:09-00:30", "2012-03-05T14:07:09-00:30"},
        {"2012-03-05T14:07:09.000001Z", "2012-03-05T14:07:09.000001Z"},
        {"0005-01-02T03:04:05Z", "5-01-02T03:04:05Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundTrip(c.in), c.out) << c.in;
}

TEST(DateTime, FormatAppendsAndTrimsTheFraction) {
    lmstring out(u"date=");
    LM_DateTime::Format(LM_DateTime(2012, 3, 5, 14, 7, 9, 120000, 0, 0), out);
    EXPECT_EQ(Narrow(out), "date=2012-03-05T14:07:09.12Z");
    out.clear();
    LM_DateTime::Format(LM_DateTime(2012, 3, 5, 14, 7, 9, 0, 0, 45), out);
    EXPECT_EQ(Narrow(out), "2012-03-05T14:07:09+00:45");
    out.clear();
    LM_DateTime::Format(LM_DateTime(2012, 3, 5, 14, 7, 9, 0, -3, 0), out);
    EXPECT_EQ(Narrow(out), "2012-03-05T14:07:09-03:00");
}

TEST(DateTime, OrdersWithoutSecondsAndAddsZoneOffsets) {
    const LM_DateTime a(2012, 3, 5, 14, 7, 9, 0, 0, 0);
    const LM_DateTime bSeconds(2012, 3, 5, 14, 7, 50, 0, 0, 0);
    EXPECT_TRUE(a == bSeconds);
    EXPECT_FALSE(a < bSeconds);
    EXPECT_TRUE(a != bSeconds);  // a field differs

    const LM_DateTime laterMinute(2012, 3, 5, 14, 8, 0, 0, 0, 0);
    const LM_DateTime laterFraction(2012, 3, 5, 14, 7, 0, 1, 0, 0);
    const LM_DateTime earlierYear(-1, 12, 31, 23, 59, 0, 0, 0, 0);
    EXPECT_TRUE(a < laterMinute);
    EXPECT_TRUE(a < laterFraction);
    EXPECT_TRUE(earlierYear < a);
    EXPECT_FALSE(a < a);
    EXPECT_FALSE(a != a);

    // Zone hours are added to the hour before comparing, without carrying.
    const LM_DateTime zoned(2012, 3, 5, 13, 7, 0, 0, 1, 0);
    EXPECT_TRUE(zoned == a);
    const LM_DateTime zonedMinutes(2012, 3, 5, 14, 0, 0, 0, 0, 7);
    EXPECT_TRUE(zonedMinutes == a);
}

TEST(DateTime, SetClearsBelowThePrecision) {
    const int all[] = {2012, 3, 5, 14, 7, 9, 250000};
    struct Case {
        int precision;
        int expect[7];
    } cases[] = {
        {0, {2012, 3, 5, 14, 7, 9, 250000}}, {1, {2012, 3, 5, 14, 7, 9, 0}}, {2, {2012, 3, 5, 14, 7, 0, 0}},
        {3, {2012, 3, 5, 14, 0, 0, 0}},      {4, {2012, 3, 5, 0, 0, 0, 0}},  {5, {2012, 3, 0, 0, 0, 0, 0}},
        {6, {2012, 0, 0, 0, 0, 0, 0}},       {7, {2012, 3, 5, 14, 7, 9, 250000}},
    };
    for (const auto& c : cases) {
        LM_DateTime v;
        v.Set(all[0], all[1], all[2], all[3], all[4], all[5], all[6], 2, 30, c.precision);
        const int got[7] = {v.Year(), v.Month(), v.Day(), v.Hour(), v.Minute(), v.Second(),
                            static_cast<int>(v.Microsecond())};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], c.expect[i]) << "precision " << c.precision << " field " << i;
        EXPECT_EQ(v.ZoneHour(), 2);
        EXPECT_EQ(v.ZoneMinute(), 30);
    }
    LM_DateTime v(2012, 3, 5, 14, 7, 9, 1, 1, 1);
    v.Clear();
    EXPECT_FALSE(v != LM_DateTime());
}

TEST(DateTime, NowIsWholeMinutesWithoutZone) {
    const LM_DateTime now = LM_DateTime::Now(2);
    EXPECT_EQ(now.Second(), 0);
    EXPECT_EQ(now.Microsecond(), 0u);
    EXPECT_EQ(now.ZoneHour(), 0);
    EXPECT_EQ(now.ZoneMinute(), 0);
    EXPECT_GE(now.Year(), 2020);
    EXPECT_GE(now.Month(), 1);
    EXPECT_LE(now.Month(), 12);
    EXPECT_GE(now.Day(), 1);
    EXPECT_LE(now.Hour(), 23);
    const LM_DateTime full = LM_DateTime::Now(0);
    EXPECT_LE(full.Second(), 60);
    EXPECT_EQ(full.Microsecond(), 0u);
}

TEST(DateTime, EveryTruncationParsesOrFailsCleanly) {
    const std::string full = "2012-03-05T14:07:09.000250-05:30";
    const size_t secondsEnd = std::string("2012-03-05T14:07:0").size();
    for (size_t n = 0; n <= full.size(); ++n) {
        LM_DateTime v(1, 1, 1, 1, 1, 1, 1, 1, 1);
        const bool ok = LM_DateTime::Parse(lmstring(full.substr(0, n).c_str()), v);
        EXPECT_EQ(ok, n >= secondsEnd) << n;
        if (!ok) {
            EXPECT_FALSE(v != LM_DateTime(1, 1, 1, 1, 1, 1, 1, 1, 1)) << n;
            continue;
        }
        lmstring out;
        LM_DateTime::Format(v, out);
        LM_DateTime again;
        ASSERT_TRUE(LM_DateTime::Parse(out, again)) << n;
        EXPECT_FALSE(again != v) << n;  // what is written reads back the same
    }
}

TEST(DateTime, ArbitraryUnitsAfterTheTimeNeverBreakParsing) {
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    const char16_t alphabet[] = u"0123456789+-:.Z \u0100\uFFFF9";
    for (int i = 0; i < 2000; ++i) {
        lmstring text(u"2012-03-05T14:07:09");
        const size_t extra = next() % 24;
        for (size_t k = 0; k < extra; ++k) text.push_back(alphabet[(next() >> 8) % (sizeof alphabet / 2 - 1)]);
        LM_DateTime v;
        ASSERT_TRUE(LM_DateTime::Parse(text, v));
        EXPECT_LE(v.Microsecond(), 999999u);
        EXPECT_EQ(v.Second(), 9);
        lmstring out;
        EXPECT_TRUE(LM_DateTime::Format(v, out));
        EXPECT_EQ(Narrow(out).substr(0, 19), "2012-03-05T14:07:09");
    }
}
