// The engines' geometry values: a fixed-size array of coordinates and the point,
// size, rectangle, 3-D point and plane built on it. Rectangles are not
// normalised: right may lie left of left.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/core/ChAutoPointable.h"
#include "base/core/CsException.h"

template <class T, size_t N>
class FixedSizeArray : public ChAutoPointable {
public:
    FixedSizeArray() : m_values() {}
    FixedSizeArray(const FixedSizeArray&) = default;
    FixedSizeArray& operator=(const FixedSizeArray&) = default;

    static constexpr size_t Count() { return N; }

    T& At(size_t i) {
        if (i >= N) throw CsException(CsError::IndexOutOfRange);
        return m_values[i];
    }
    const T& At(size_t i) const {
        if (i >= N) throw CsException(CsError::IndexOutOfRange);
        return m_values[i];
    }
    T& operator[](size_t i) { return At(i); }
    const T& operator[](size_t i) const { return At(i); }

    bool operator==(const FixedSizeArray& o) const {
        for (size_t i = 0; i < N; ++i)
            if (!(m_values[i] == o.m_values[i])) return false;
        return true;
    }

protected:
    T m_values[N];
};

template <class T>
class CsPoint : public FixedSizeArray<T, 2> {
public:
    CsPoint() = default;
    CsPoint(T x, T y) { Set(x, y); }

    T& x() { return this->m_values[0]; }
    T& y() { return this->m_values[1]; }
    const T& x() const { return this->m_values[0]; }
    const T& y() const { return this->m_values[1]; }
    void Set(T x, T y) {
        this->m_values[0] = x;
        this->m_values[1] = y;
    }

    // Coordinate by coordinate within 1e-9.
    bool IsEqual(const CsPoint& o) const {
        return std::fabs(static_cast<double>(x()) - static_cast<double>(o.x())) < 1e-9 &&
               std::fabs(static_cast<double>(y()) - static_cast<double>(o.y())) < 1e-9;
    }

    CsPoint operator+(const CsPoint& o) const { return CsPoint(x() + o.x(), y() + o.y()); }
    CsPoint operator-(const CsPoint& o) const { return CsPoint(x() - o.x(), y() - o.y()); }
    CsPoint& operator+=(const CsPoint& o) {
        Set(x() + o.x(), y() + o.y());
        return *this;
    }
    CsPoint& operator-=(const CsPoint& o) {
        Set(x() - o.x(), y() - o.y());
        return *this;
    }
};

template <class T>
class CsSize : public FixedSizeArray<T, 2> {
public:
    CsSize() = default;
    CsSize(T width, T height) { Set(width, height); }

    T& width() { return this->m_values[0]; }
    T& height() { return this->m_values[1]; }
    const T& width() const { return this->m_values[0]; }
    const T& height() const { return this->m_values[1]; }
    void Set(T width, T height) {
        this->m_values[0] = width;
        this->m_values[1] = height;
    }
};

template <class T>
class CsRect : public FixedSizeArray<T, 4> {
public:
    CsRect() = default;
    CsRect(T left, T top, T right, T bottom) { Set(left, top, right, bottom); }

    T& left() { return this->m_values[0]; }
    T& top() { return this->m_values[1]; }
    T& right() { return this->m_values[2]; }
    T& bottom() { return this->m_values[3]; }
    const T& left() const { return this->m_values[0]; }
    const T& top() const { return this->m_values[1]; }
    const T& right() const { return this->m_values[2]; }
    const T& bottom() const { return this->m_values[3]; }
    void Set(T left, T top, T right, T bottom) {
        this->m_values[0] = left;
        this->m_values[1] = top;
        this->m_values[2] = right;
        this->m_values[3] = bottom;
    }

    // Signed: negative for a rectangle whose right lies left of its left.
    T Width() const { return static_cast<T>(right() - left()); }
    T Height() const { return static_cast<T>(bottom() - top()); }
    CsPoint<T> TopLeft() const { return CsPoint<T>(left(), top()); }
    CsPoint<T> BottomRight() const { return CsPoint<T>(right(), bottom()); }

    void Offset(T dx, T dy) { Set(left() + dx, top() + dy, right() + dx, bottom() + dy); }

    // Left, top, right, bottom in ascending order on each axis.
    CsRect Normalized() const {
        CsRect r(*this);
        if (r.right() < r.left()) {
            T t = r.left();
            r.left() = r.right();
            r.right() = t;
        }
        if (r.bottom() < r.top()) {
            T t = r.top();
            r.top() = r.bottom();
            r.bottom() = t;
        }
        return r;
    }

    // Half-open on the right and bottom edges of a normalised rectangle.
    bool Contains(const CsPoint<T>& p) const {
        return p.x() >= left() && p.x() < right() && p.y() >= top() && p.y() < bottom();
    }
};

template <class T>
class CsPoint3D : public FixedSizeArray<T, 3> {
public:
    CsPoint3D() = default;
    CsPoint3D(T x, T y, T z) {
        this->m_values[0] = x;
        this->m_values[1] = y;
        this->m_values[2] = z;
    }

    T& x() { return this->m_values[0]; }
    T& y() { return this->m_values[1]; }
    T& z() { return this->m_values[2]; }
    const T& x() const { return this->m_values[0]; }
    const T& y() const { return this->m_values[1]; }
    const T& z() const { return this->m_values[2]; }

    CsPoint3D operator-(const CsPoint3D& o) const { return CsPoint3D(x() - o.x(), y() - o.y(), z() - o.z()); }
    T Dot(const CsPoint3D& o) const { return x() * o.x() + y() * o.y() + z() * o.z(); }
};

// a·x + b·y + c·z = d, with (a, b, c) the unit normal when one could be made.
class CsPlane : public FixedSizeArray<double, 4> {
public:
    CsPlane() = default;

    // Through three points; the normal is (p2 - p1) × (p3 - p2), normalised when
    // its length is at least 1e-9 (three points on a line leave it as it is).
    CsPlane(const CsPoint3D<double>& p1, const CsPoint3D<double>& p2, const CsPoint3D<double>& p3) {
        CsPoint3D<double> u = p2 - p1, v = p3 - p2;
        CsPoint3D<double> n(u.y() * v.z() - u.z() * v.y(), u.z() * v.x() - u.x() * v.z(),
                            u.x() * v.y() - u.y() * v.x());
        double length = std::sqrt(n.Dot(n));
        if (length >= 1e-9) n = CsPoint3D<double>(n.x() / length, n.y() / length, n.z() / length);
        m_values[0] = n.x();
        m_values[1] = n.y();
        m_values[2] = n.z();
        m_values[3] = p1.Dot(n);
    }

    double a() const { return m_values[0]; }
    double b() const { return m_values[1]; }
    double c() const { return m_values[2]; }
    double d() const { return m_values[3]; }

    // Signed distance of p from the plane along the normal.
    double Distance(const CsPoint3D<double>& p) const { return a() * p.x() + b() * p.y() + c() * p.z() - d(); }
};
