// ICU behind the current locale: separators and currency from the locale's
// number symbols, loose comparison through a primary-strength collator.
#include "platform/foundation/Locale.h"

#include <memory>
#include <mutex>

#include <unicode/coll.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace platform::foundation {
namespace {

std::mutex& currentMutex() {
    static std::mutex m;
    return m;
}

Locale& currentSlot() {
    static Locale current("en_US");
    return current;
}

std::unique_ptr<icu::Collator> looseCollator(const std::string& id) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale(id.c_str()), status));
    if (U_FAILURE(status) || !c) return nullptr;
    c->setStrength(icu::Collator::PRIMARY);
    c->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    return c;
}

icu::UnicodeString toIcu(const std::u16string& s) {
    return icu::UnicodeString(s.data(), static_cast<int32_t>(s.size()));
}

}  // namespace

Locale::Locale(const std::string& identifier) : m_id(identifier) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icu::Locale(identifier.c_str()), status);
    if (U_FAILURE(status)) return;
    const icu::UnicodeString& dec = symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
    const icu::UnicodeString& grp = symbols.getConstSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
    const icu::UnicodeString& cur = symbols.getConstSymbol(icu::DecimalFormatSymbols::kCurrencySymbol);
    if (dec.length() > 0) m_decimal = dec.charAt(0);
    if (grp.length() > 0) m_grouping = grp.charAt(0);
    m_currency.assign(cur.getBuffer(), static_cast<size_t>(cur.length()));
}

Locale Locale::current() {
    std::lock_guard<std::mutex> lock(currentMutex());
    return currentSlot();
}

void Locale::setCurrent(const Locale& locale) {
    std::lock_guard<std::mutex> lock(currentMutex());
    currentSlot() = locale;
}

char16_t Locale::upperCaseUnit(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
    const UChar32 mapped = u_toupper(unit);
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

char16_t Locale::lowerCaseUnit(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
    const UChar32 mapped = u_tolower(unit);
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

int Locale::compareIgnoringCase(const std::u16string& a, const std::u16string& b) {
    UErrorCode status = U_ZERO_ERROR;
    int r = u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()),
                             U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) return a.compare(b);
    return r;
}

int Locale::compareLoosely(const std::u16string& a, const std::u16string& b) const {
    std::unique_ptr<icu::Collator> c = looseCollator(m_id);
    if (!c) return compareIgnoringCase(a, b);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = c->compare(toIcu(a), toIcu(b), status);
    if (U_FAILURE(status)) return compareIgnoringCase(a, b);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

std::optional<Locale::Match> Locale::find(const std::u16string& text, const std::u16string& pattern) const {
    if (pattern.empty() || text.empty()) return std::nullopt;
    std::unique_ptr<icu::Collator> c = looseCollator(m_id);
    if (!c) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString t = toIcu(text);
    icu::StringSearch search(toIcu(pattern), t, static_cast<icu::RuleBasedCollator*>(c.get()), nullptr, status);
    if (U_FAILURE(status)) return std::nullopt;
    int32_t pos = search.first(status);
    if (U_FAILURE(status) || pos == USEARCH_DONE) return std::nullopt;
    return Match{static_cast<size_t>(pos), static_cast<size_t>(pos + search.getMatchedLength())};
}

}  // namespace platform::foundation
