// The complex values of property tables: geometry tables (vertices, segments,
// guides, handles, connection sites, text rectangles), colour stops, dash
// patterns, 8-bit text and uninterpreted bytes. EshPropValVisitors.cpp reads and
// writes them; CreatePropVal picks the class a property identifier receives.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/core/ChAutoPointable.h"
#include "base/core/ChVector.h"
#include "base/core/CsColour.h"
#include "base/core/CsGeometry.h"

// A coordinate, or (flag set) the index of a guide formula.
struct EshComputedValue {
    uint32_t isGuide = 0;
    int32_t value = 0;

    bool operator==(const EshComputedValue& o) const { return isGuide == o.isGuide && value == o.value; }
};

class EshComputedPoint : public FixedSizeArray<EshComputedValue, 2> {
public:
    EshComputedValue& x() { return m_values[0]; }
    EshComputedValue& y() { return m_values[1]; }
    const EshComputedValue& x() const { return m_values[0]; }
    const EshComputedValue& y() const { return m_values[1]; }
};

class EshComputedRect : public FixedSizeArray<EshComputedValue, 4> {
public:
    EshComputedValue& left() { return m_values[0]; }
    EshComputedValue& top() { return m_values[1]; }
    EshComputedValue& right() { return m_values[2]; }
    EshComputedValue& bottom() { return m_values[3]; }
};

// One path segment command; count is how often it repeats.
class EshPathCommand : public ChAutoPointable {
public:
    enum Type : uint32_t {
        LineTo = 0,
        CurveTo = 1,
        MoveTo = 2,
        Close = 3,
        End = 4,
        Escape = 5,  // 5 + escape code
    };
    EshPathCommand() = default;
    EshPathCommand(uint32_t t, uint16_t n) : count(n), type(t) {}
    EshPathCommand(const EshPathCommand&) = default;
    EshPathCommand& operator=(const EshPathCommand&) = default;
    bool operator==(const EshPathCommand& o) const { return count == o.count && type == o.type; }

    uint16_t count = 0;
    uint32_t type = 0;
};

// A guide formula: an operation and three operands.
class EshFormula : public ChAutoPointable {
public:
    enum OperandKind : uint32_t { None = 0, Literal = 1, AdjustValue = 2, Guide = 3, Special = 4 };
    struct Operand {
        uint32_t kind = None;
        uint16_t value = 0;
        bool operator==(const Operand& o) const { return kind == o.kind && value == o.value; }
    };
    EshFormula() = default;
    EshFormula(const EshFormula&) = default;
    EshFormula& operator=(const EshFormula&) = default;
    bool operator==(const EshFormula& o) const {
        return operation == o.operation && operands[0] == o.operands[0] && operands[1] == o.operands[1] &&
               operands[2] == o.operands[2];
    }

    uint32_t operation = 0;
    Operand operands[3];
};

struct EshHandleValue {
    enum Kind : uint32_t { Unset = 0, Literal = 1, AdjustValue = 2, Reference = 3, SpecialPosition = 4 };
    uint32_t kind = Unset;
    int32_t value = 0;
    bool operator==(const EshHandleValue& o) const { return kind == o.kind && value == o.value; }
};

class EshHandleValuePair : public FixedSizeArray<EshHandleValue, 2> {
public:
    EshHandleValue& first() { return m_values[0]; }
    EshHandleValue& second() { return m_values[1]; }
    const EshHandleValue& first() const { return m_values[0]; }
    const EshHandleValue& second() const { return m_values[1]; }
    bool IsSet() const { return m_values[0].kind != EshHandleValue::Unset; }
    void Unset() { m_values[0] = m_values[1] = EshHandleValue(); }
};

// One adjust handle; flag 3 marks a polar handle.
struct EshHandle {
    uint8_t flags[4] = {0, 0, 0, 0};
    EshHandleValuePair position;
    EshHandleValuePair range;
    EshHandleValuePair xLimits;
    EshHandleValuePair yLimits;

    bool IsPolar() const { return flags[3] != 0; }
    bool operator==(const EshHandle& o) const {
        return std::memcmp(flags, o.flags, 4) == 0 && position == o.position && range == o.range &&
               xLimits == o.xLimits && yLimits == o.yLimits;
    }
};

struct EshGradientStop {
    CsColour colour;
    float position = 0;
    bool operator==(const EshGradientStop& o) const { return colour == o.colour && position == o.position; }
};

// The 6-byte header of a table in the file.
class EshTablePropValHeader : public ChAutoPointable {
public:
    uint16_t count = 0;
    uint16_t allocated = 0;
    uint16_t elementSize = 0;

    // View n points as 2n coordinates (1, 2) and back (2, 1).
    void Rescale(uint32_t d, uint32_t m) {
        count = static_cast<uint16_t>(static_cast<uint32_t>(count) * m / d);
        allocated = static_cast<uint16_t>(static_cast<uint32_t>(allocated) * m / d);
        elementSize = static_cast<uint16_t>(static_cast<uint32_t>(elementSize) * d / m);
    }
};

class EshPropValDataModelVisitor;

class EshPropVal : public ChAutoPointable {
public:
    ~EshPropVal() override = default;
    virtual EshPropVal* Clone() const = 0;
    // The visitor's operation for this class; 1 without a visitor.
    virtual int Accept(EshPropValDataModelVisitor* visitor) = 0;
};

// An owned array of bytes or 8-bit characters.
template <class T>
class EshDataTablePropVal : public EshPropVal {
public:
    EshDataTablePropVal() = default;
    EshDataTablePropVal(const EshDataTablePropVal& o) : EshPropVal(o) { SetData(o.m_size, o.m_data); }
    EshDataTablePropVal& operator=(const EshDataTablePropVal& o) {
        if (this != &o) SetData(o.m_size, o.m_data);
        return *this;
    }
    ~EshDataTablePropVal() override { delete[] m_data; }

    // Keeps a copy of size bytes (none for 0).
    void SetData(uint32_t size, const T* bytes) {
        T* copy = nullptr;
        if (size) {
            copy = new T[size];
            if (bytes) std::memcpy(copy, bytes, size);
            else std::memset(copy, 0, size);
        }
        delete[] m_data;
        m_data = copy;
        m_size = size;
    }
    // Takes over an array allocated with new[].
    void Adopt(uint32_t size, T* bytes) {
        delete[] m_data;
        m_data = bytes;
        m_size = bytes ? size : 0;
    }
    uint32_t GetSize() const { return m_size; }
    const T* GetData() const { return m_data; }
    T* GetData() { return m_data; }

protected:
    T* m_data = nullptr;
    uint32_t m_size = 0;
};

class EshRawPropVal : public EshDataTablePropVal<unsigned char> {
public:
    EshPropVal* Clone() const override { return new EshRawPropVal(*this); }
    int Accept(EshPropValDataModelVisitor* visitor) override;
};

class EshAsciiPropVal : public EshDataTablePropVal<char> {
public:
    EshPropVal* Clone() const override { return new EshAsciiPropVal(*this); }
    int Accept(EshPropValDataModelVisitor* visitor) override;
};

template <class T>
class EshBasicTablePropVal : public EshPropVal {
public:
    EshBasicTablePropVal() : m_elements(10) {}
    EshBasicTablePropVal(const EshBasicTablePropVal& o) : EshPropVal(o), m_elements(10) {
        m_elements.Reserve(o.m_elements.GetCount());
        m_elements.CopyFrom(o.m_elements);
    }

    uint32_t GetCount() const { return m_elements.GetCount(); }
    T& At(uint32_t i) { return m_elements.At(i); }
    const T& At(uint32_t i) const { return m_elements.At(i); }
    T& operator[](uint32_t i) { return m_elements.At(i); }
    const T& operator[](uint32_t i) const { return m_elements.At(i); }
    void Append(const T& v) { m_elements.Append(v); }
    void Resize(uint32_t n) { m_elements.SetCount(n); }
    ChVector<T>& GetElements() { return m_elements; }
    const ChVector<T>& GetElements() const { return m_elements; }

protected:
    ChVector<T> m_elements;
};

template <class T>
class EshTablePropVal : public EshBasicTablePropVal<T> {
public:
    EshPropVal* Clone() const override { return new EshTablePropVal(*this); }
    int Accept(EshPropValDataModelVisitor* visitor) override;
};

// The vertex table: x and y coordinates alternating.
class EshPathParamTable : public EshBasicTablePropVal<EshComputedValue> {
public:
    EshPropVal* Clone() const override { return new EshPathParamTable(*this); }
    int Accept(EshPropValDataModelVisitor* visitor) override;
};

class EshPropValDataModelVisitor : public ChAutoPointable {
public:
    ~EshPropValDataModelVisitor() override = default;
    virtual int Visit(EshRawPropVal& v) = 0;
    virtual int Visit(EshAsciiPropVal& v) = 0;
    // Bytes behind a table header; no value class uses it.
    virtual int VisitRawTable(EshRawPropVal& v) { return 1; }
    virtual int Visit(EshTablePropVal<long>& v) = 0;
    virtual int Visit(EshTablePropVal<float>& v) = 0;
    virtual int Visit(EshPathParamTable& v) = 0;
    virtual int Visit(EshTablePropVal<EshComputedRect>& v) = 0;
    virtual int Visit(EshTablePropVal<EshPathCommand>& v) = 0;
    virtual int Visit(EshTablePropVal<EshFormula>& v) = 0;
    virtual int Visit(EshTablePropVal<EshGradientStop>& v) = 0;
    virtual int Visit(EshTablePropVal<EshComputedPoint>& v) = 0;
    virtual int Visit(EshTablePropVal<EshHandle>& v) = 0;
    virtual int VisitOther() { return 1; }
};

inline int EshRawPropVal::Accept(EshPropValDataModelVisitor* v) { return v ? v->Visit(*this) : 1; }
inline int EshAsciiPropVal::Accept(EshPropValDataModelVisitor* v) { return v ? v->Visit(*this) : 1; }
inline int EshPathParamTable::Accept(EshPropValDataModelVisitor* v) { return v ? v->Visit(*this) : 1; }
template <class T>
int EshTablePropVal<T>::Accept(EshPropValDataModelVisitor* v) {
    return v ? v->Visit(*this) : 1;
}

// A new, empty value of the class that the property identifier receives.
EshPropVal* CreatePropVal(uint32_t id);
