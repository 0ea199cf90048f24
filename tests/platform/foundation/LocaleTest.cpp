// The current locale: separators and currency by locale, case folding and loose
// comparison and search.
#include <gtest/gtest.h>

#include "platform/foundation/Locale.h"

using platform::foundation::Locale;

TEST(Locale, SeparatorsAndCurrency) {
    Locale us("en_US");
    EXPECT_EQ(us.decimalSeparator(), u'.');
    EXPECT_EQ(us.groupingSeparator(), u',');
    EXPECT_EQ(us.listSeparator(), u',');
    EXPECT_EQ(us.currencySymbol(), u"$");
    Locale de("de_DE");
    EXPECT_EQ(de.decimalSeparator(), u',');
    EXPECT_EQ(de.listSeparator(), u';');
    EXPECT_EQ(de.currencySymbol(), u"\u20AC");
}

TEST(Locale, CurrentIsSettable) {
    EXPECT_EQ(Locale::current().identifier(), "en_US");
    Locale::setCurrent(Locale("fr_FR"));
    EXPECT_EQ(Locale::current().decimalSeparator(), u',');
    Locale::setCurrent(Locale("en_US"));
    EXPECT_EQ(Locale::current().decimalSeparator(), u'.');
}

TEST(Locale, Comparisons) {
    EXPECT_EQ(Locale::compareIgnoringCase(u"Sheet1", u"SHEET1"), 0);
    EXPECT_NE(Locale::compareIgnoringCase(u"Sheet1", u"Sheet2"), 0);
    EXPECT_NE(Locale::compareIgnoringCase(u"caf\u00E9", u"CAFE"), 0);  // diacritics count here
    Locale us("en_US");
    EXPECT_EQ(us.compareLoosely(u"caf\u00E9", u"CAFE"), 0);
    EXPECT_LT(us.compareLoosely(u"apple", u"Banana"), 0);
}

TEST(Locale, FindIgnoresCaseAndForms) {
    Locale us("en_US");
    auto m = us.find(u"The Caf\u00E9 opens", u"cafe");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->start, 4u);
    EXPECT_EQ(m->end, 8u);
    auto decomposed = us.find(u"cafe\u0301!", u"CAF\u00C9");
    ASSERT_TRUE(decomposed.has_value());
    EXPECT_EQ(decomposed->start, 0u);
    EXPECT_FALSE(us.find(u"abc", u"x").has_value());
    EXPECT_FALSE(us.find(u"abc", u"").has_value());
}
