// The object factory: the reader, the writer and the XLS filter ask it for the
// aggregates of the record model by object type number rather than by class. The
// table behind CreateObject is generated (XlObjectFactory.cpp, from
// data/xls/object-types.txt). XlBinaryData, a byte buffer with three values its
// users set, lives here too.
#pragma once

#include <cstdint>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "base/oc/OcBinaryData.h"

// Object type numbers that callers ask for.
namespace XlObjectType {
constexpr uint32_t AutoFilterTable = 0;
constexpr uint32_t BinaryData = 1;
constexpr uint32_t CellFormatTable = 4;
constexpr uint32_t CellRow = 5;
constexpr uint32_t ColorTable = 8;
constexpr uint32_t ColumnTable = 9;
constexpr uint32_t ContentFormatTable = 12;
constexpr uint32_t DocumentPresentationTable = 21;
constexpr uint32_t FileProtection = 23;
constexpr uint32_t FontTable = 24;
constexpr uint32_t LinkTable = 32;
constexpr uint32_t MergeTable = 33;
constexpr uint32_t NameTable = 34;
constexpr uint32_t RowBlock = 43;
constexpr uint32_t SheetInfo = 47;
constexpr uint32_t SheetInfoTable = 48;
constexpr uint32_t SheetPresentationTable = 50;
constexpr uint32_t StringTable = 53;
constexpr uint32_t StyleTable = 54;
constexpr uint32_t WorksheetProperties = 56;
}  // namespace XlObjectType

class XlBinaryData : public XlObject {
public:
    XlBinaryData() = default;
    XlBinaryData(const XlBinaryData&) = delete;
    XlBinaryData& operator=(const XlBinaryData&) = delete;

    OcBinaryData data;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint16_t value3 = 0;
};

class XlEshObjectFactory;

class XlObjectFactory : public ChAutoPointable {
public:
    XlObjectFactory();
    ~XlObjectFactory() override;
    XlObjectFactory(const XlObjectFactory&) = delete;
    XlObjectFactory& operator=(const XlObjectFactory&) = delete;

    // A new object of the type's class (the caller owns it). An unknown type (51,
    // or 58 and above) writes an error entry to the log and gives null.
    virtual XlObject* CreateObject(uint32_t type);
    // The drawing object factory, made on the first request and kept.
    XlEshObjectFactory* GetEshObjectFactory();

private:
    std::unique_ptr<XlEshObjectFactory> m_eshFactory;
};
