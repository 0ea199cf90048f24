// Numbers kept inside the ranges of the DrawingML schema, and the points and sizes
// made of them; every coordinate, extent, angle and index of the drawing model.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>
#include <utility>

#include "base/core/CsException.h"

namespace VRN {

// A value of T inside the closed range [Min, Max]; Min and Max both 0 leave it
// unbounded. Values are checked when made from a raw number, never when copied.
template <class T, T Min, T Max>
class LM_PrimitiveTypeBase {
    static_assert(std::is_arithmetic_v<T>);

public:
    static constexpr bool kUnbounded = Min == 0 && Max == 0;

    // Throws CsException 1005 unless raw, truncated toward zero when floating,
    // fits T and lies in the range.
    template <class U>
        requires std::is_arithmetic_v<U>
    static T Check(U raw) {
        T value;
        if constexpr (std::is_floating_point_v<U>) {
            value = FromFloating(raw);
        } else if constexpr (std::is_same_v<U, bool>) {
            value = static_cast<T>(raw);
        } else {
            if constexpr (std::is_floating_point_v<T>) {
                value = static_cast<T>(raw);
            } else {
                if (!std::in_range<T>(raw)) throw CsException(CsError::OutOfRange);
                value = static_cast<T>(raw);
            }
        }
        if constexpr (!kUnbounded) {
            if (value < Min || value > Max) throw CsException(CsError::OutOfRange);
        }
        return value;
    }

protected:
    LM_PrimitiveTypeBase() = default;
    explicit LM_PrimitiveTypeBase(T checked) : m_value(checked) {}

    T m_value{};

private:
    template <class U>
    static T FromFloating(U raw) {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(raw) || raw < std::numeric_limits<T>::lowest() || raw > std::numeric_limits<T>::max())
                throw CsException(CsError::OutOfRange);
            return static_cast<T>(raw);
        } else {
            // NaN fails every comparison and so lands here too.
            const long double whole = std::trunc(static_cast<long double>(raw));
            const long double limit = std::ldexp(1.0L, std::numeric_limits<T>::digits);
            const bool fits = std::is_signed_v<T> ? (whole >= -limit && whole < limit) : (raw >= 0 && whole < limit);
            if (!fits) throw CsException(CsError::OutOfRange);
            return static_cast<T>(whole);
        }
    }
};

template <class T, T Min, T Max>
class LM_PrimitiveType : public LM_PrimitiveTypeBase<T, Min, Max> {
    using Base = LM_PrimitiveTypeBase<T, Min, Max>;

public:
    using value_type = T;

    // Zero, where zero is a value of the range.
    LM_PrimitiveType()
        requires(Base::kUnbounded || (Min <= 0 && 0 <= Max))
    = default;

    template <class U>
        requires std::is_arithmetic_v<U>
    LM_PrimitiveType(U raw) : Base(Base::Check(raw)) {}

    template <class U>
        requires std::is_arithmetic_v<U>
    LM_PrimitiveType& operator=(U raw) {
        this->m_value = Base::Check(raw);
        return *this;
    }

    T Get() const { return this->m_value; }
    operator T() const { return this->m_value; }
};

// A point: x then y.
template <class T>
struct LM_GenericPoint {
    T x{};
    T y{};

    friend bool operator==(const LM_GenericPoint&, const LM_GenericPoint&) = default;
};

// A size: width cx then height cy.
template <class T>
struct LM_GenericSize {
    T cx{};
    T cy{};

    friend bool operator==(const LM_GenericSize&, const LM_GenericSize&) = default;
};

}  // namespace VRN

namespace VRN::LM_DOM {

// A coordinate in EMU (914400 per inch), signed, within 2147483647 points.
using LM_Coordinate = LM_PrimitiveType<long long, -27273042316900LL, 27273042316900LL>;
// A length or extent in EMU, not negative, within 2147483647 points.
using LM_PositiveCoordinate = LM_PrimitiveType<unsigned long long, 0ULL, 27273042316900ULL>;
// An unchecked signed value: angles in 1/60000 degree, insets, percentages.
using LM_Angle = LM_PrimitiveType<int, 0, 0>;
// An unchecked identifier or index.
using LM_UnsignedIndex = LM_PrimitiveType<unsigned int, 0U, 0U>;

using LM_Point2D = LM_GenericPoint<LM_Coordinate>;
using LM_PositiveSize2D = LM_GenericSize<LM_PositiveCoordinate>;

}  // namespace VRN::LM_DOM
