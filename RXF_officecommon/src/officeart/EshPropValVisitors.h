// Reading and writing the complex data of property tables: the parser visitor
// turns the bytes behind a complex property into its value object, the writer
// visitor writes a value object back. Tables are a 6-byte header (count,
// allocated, element size) followed by their elements.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshPropVal.h"

class SsrwOOStream;

class EshPropValParserVisitor : public EshPropValDataModelVisitor {
public:
    explicit EshPropValParserVisitor(SsrwOOStream& stream) : m_stream(stream) {}

    // The number of bytes the property's operand gives; byte values read that
    // many (at most what the stream still holds), tables ignore it.
    void SetDataLength(uint32_t length) { m_dataLength = length; }

    int Visit(EshRawPropVal& v) override;
    int Visit(EshAsciiPropVal& v) override;
    int Visit(EshTablePropVal<long>& v) override;
    int Visit(EshTablePropVal<float>& v) override;
    int Visit(EshPathParamTable& v) override;
    int Visit(EshTablePropVal<EshComputedRect>& v) override;
    int Visit(EshTablePropVal<EshPathCommand>& v) override;
    int Visit(EshTablePropVal<EshFormula>& v) override;
    int Visit(EshTablePropVal<EshGradientStop>& v) override;
    int Visit(EshTablePropVal<EshComputedPoint>& v) override;
    int Visit(EshTablePropVal<EshHandle>& v) override;

    // Element readers, exposed for the record parsers that share the layouts.
    static EshPathCommand DecodeSegment(uint16_t word);
    static uint16_t EncodeSegment(const EshPathCommand& command);

private:
    EshTablePropValHeader ReadTableHeader();
    EshComputedValue ReadCoordinate(uint32_t size);
    EshHandleValue ReadHandleReference();
    EshHandleValue ReadHandleValue(bool reference);

    SsrwOOStream& m_stream;
    uint32_t m_dataLength = 0;
    uint16_t m_elementSize = 0;
};

class EshPropValWriterVisitor : public EshPropValDataModelVisitor {
public:
    explicit EshPropValWriterVisitor(SsrwOOStream& stream) : m_stream(stream) {}

    int Visit(EshRawPropVal& v) override;
    int Visit(EshAsciiPropVal& v) override;
    int Visit(EshTablePropVal<long>& v) override;
    int Visit(EshTablePropVal<float>& v) override;
    int Visit(EshPathParamTable& v) override;
    int Visit(EshTablePropVal<EshComputedRect>& v) override;
    int Visit(EshTablePropVal<EshPathCommand>& v) override;
    int Visit(EshTablePropVal<EshFormula>& v) override;
    int Visit(EshTablePropVal<EshGradientStop>& v) override;
    int Visit(EshTablePropVal<EshComputedPoint>& v) override;
    int Visit(EshTablePropVal<EshHandle>& v) override;

private:
    template <class T, class F>
    int WriteTable(const ChVector<T>& elements, bool vertexTable, F writeElement);
    void WriteCoordinate(const EshComputedValue& v);
    void WriteFixed(float v);
    void WriteHandle(const EshHandle& h);

    SsrwOOStream& m_stream;
};
