// ICU behind the date formatters: style patterns from the locale's date-time
// formats, a simple date format per pattern pinned to GMT with a strict calendar.
#include "platform/foundation/DateFormatter.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace platform::foundation {
namespace {

icu::DateFormat::EStyle ToIcu(DateFormatter::Style s) {
    switch (s) {
        case DateFormatter::Style::Short: return icu::DateFormat::kShort;
        case DateFormatter::Style::Medium: return icu::DateFormat::kMedium;
        case DateFormatter::Style::Long: return icu::DateFormat::kLong;
        case DateFormatter::Style::Full: return icu::DateFormat::kFull;
        case DateFormatter::Style::None: break;
    }
    return icu::DateFormat::kNone;
}

std::u16string FromIcu(const icu::UnicodeString& s) {
    return std::u16string(s.getBuffer(), static_cast<size_t>(s.length()));
}

icu::UnicodeString ToIcuString(const std::u16string& s) {
    return icu::UnicodeString(s.data(), static_cast<int32_t>(s.size()));
}

// ICU counts milliseconds since 1970.
constexpr double kMillis = 1000.0;

}  // namespace

struct DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

std::u16string DateFormatter::patternFor(const Locale& locale, Style date, Style time) {
    if (date == Style::None && time == Style::None) return std::u16string();
    std::unique_ptr<icu::DateFormat> f(
        icu::DateFormat::createDateTimeInstance(ToIcu(date), ToIcu(time), icu::Locale(locale.identifier().c_str())));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(f.get());
    if (!simple) return std::u16string();
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return FromIcu(pattern);
}

DateFormatter::DateFormatter(const Locale& locale, const std::u16string& pattern) : m_pattern(pattern) {
    UErrorCode status = U_ZERO_ERROR;
    auto f = std::make_unique<icu::SimpleDateFormat>(ToIcuString(pattern), icu::Locale(locale.identifier().c_str()),
                                                     status);
    if (U_FAILURE(status)) return;
    f->setTimeZone(*icu::TimeZone::getGMT());
    f->setCalendarLenient(false);
    // Gregorian all the way back, as the spreadsheet's day counts are.
    if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(const_cast<icu::Calendar*>(f->getCalendar())))
        gregorian->setGregorianChange(-8.64e15, status);
    if (U_FAILURE(status)) return;
    m_impl = std::make_unique<Impl>();
    m_impl->format = std::move(f);
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

void DateFormatter::setTwoDigitYearStart(int year) {
    if (!m_impl) return;
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(*icu::TimeZone::getGMT(), status);
    if (U_FAILURE(status)) return;
    calendar.clear();
    calendar.set(year, 0, 1, 0, 0, 0);
    const UDate start = calendar.getTime(status);
    if (U_FAILURE(status)) return;
    m_impl->format->set2DigitYearStart(start, status);
}

std::optional<DateFormatter::Reading> DateFormatter::parse(const std::u16string& text) const {
    if (!m_impl || text.empty()) return std::nullopt;
    const icu::UnicodeString source = ToIcuString(text);
    icu::ParsePosition position(0);
    const UDate date = m_impl->format->parse(source, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() <= 0) return std::nullopt;
    return Reading{date / kMillis, static_cast<size_t>(position.getIndex())};
}

std::u16string DateFormatter::format(double seconds) const {
    if (!m_impl) return std::u16string();
    icu::UnicodeString out;
    m_impl->format->format(seconds * kMillis, out);
    return FromIcu(out);
}

}  // namespace platform::foundation
