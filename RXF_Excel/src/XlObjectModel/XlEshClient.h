// The spreadsheet's own OfficeArt atoms (a shape's cell anchor, client data and
// client text box), the visitor that reads and writes them over the drawing
// streams of the record stream, and the drawing object factory the workbook uses.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshObject.h"
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "RXF_officecommon/src/officeart/EshVisitor.h"

class SsrwOOStream;
class XlReadStgStream;
class XlWriteStgStream;
class XlEshClientAnchor;
class XlEshClientData;
class XlEshClientTextBox;

class XlEshDataModelVisitor : public EshClientDataModelVisitor {
public:
    ~XlEshDataModelVisitor() override = default;
    virtual bool Visit(XlEshClientAnchor& anchor);
    virtual bool Visit(XlEshClientData& data);
    virtual bool Visit(XlEshClientTextBox& textBox);
    using EshClientDataModelVisitor::Visit;
};

// A shape's place on the sheet: 18 bytes with flags and offsets in the cells,
// or the 8-byte form that holds only the four cell coordinates.
class XlEshClientAnchor : public EshAtom {
public:
    XlEshClientAnchor() : EshAtom(0xF010, 0) {}
    explicit XlEshClientAnchor(const EshHeader& header) : EshAtom(header) {}
    bool Accept(EshVisitor& visitor) override;

    uint16_t flags = 0;
    // First column, first row, last column, last row.
    int32_t cells[4] = {0, 0, 0, 0};
    // X in the first column, y in the first row, x in the last column, y in the last row.
    int32_t offsets[4] = {0, 0, 0, 0};
};

class XlEshClientData : public EshAtom {
public:
    XlEshClientData() : EshAtom(0xF011, 0) {}
    explicit XlEshClientData(const EshHeader& header) : EshAtom(header) {}
    bool Accept(EshVisitor& visitor) override;
};

class XlEshClientTextBox : public EshAtom {
public:
    XlEshClientTextBox() : EshAtom(0xF00D, 0) {}
    explicit XlEshClientTextBox(const EshHeader& header) : EshAtom(header) {}
    bool Accept(EshVisitor& visitor) override;
};

// Reads the client atoms' payloads from the stream it is given (not owned). A
// drawing stream of the record stream is what it normally reads; any stream works.
class XlEshParserVisitor : public XlEshDataModelVisitor {
public:
    explicit XlEshParserVisitor(SsrwOOStream& stream) : m_stream(stream) {}
    using XlEshDataModelVisitor::Visit;
    // CsException 3002 for an anchor of neither 8 nor 18 bytes, or a client data
    // or text box atom with a payload.
    bool Visit(XlEshClientAnchor& anchor) override;
    bool Visit(XlEshClientData& data) override;
    bool Visit(XlEshClientTextBox& textBox) override;

private:
    SsrwOOStream& m_stream;
};

// Writes the client atoms' payloads into the stream it is given (not owned).
class XlEshWriterVisitor : public XlEshDataModelVisitor {
public:
    explicit XlEshWriterVisitor(SsrwOOStream& stream) : m_stream(stream) {}
    using XlEshDataModelVisitor::Visit;
    bool Visit(XlEshClientAnchor& anchor) override;
    bool Visit(XlEshClientData& data) override { return true; }
    bool Visit(XlEshClientTextBox& textBox) override { return true; }

private:
    SsrwOOStream& m_stream;
};

// Creates the same drawing objects as the shared factory.
class XlEshObjectFactory : public EshObjectFactory {};
