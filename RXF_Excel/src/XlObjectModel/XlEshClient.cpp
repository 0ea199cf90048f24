// The spreadsheet's OfficeArt client atoms: their dispatch into the spreadsheet's
// visitor and the payload layouts its parser and writer follow.
#include "RXF_Excel/src/XlObjectModel/XlEshClient.h"

#include "RXF_Excel/src/XlObjectModel/XlObjectFactory.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"

namespace {

constexpr int32_t BadClientLength = 3002;
constexpr uint32_t ShortAnchorLength = 8;
constexpr uint32_t SheetAnchorLength = 18;

}  // namespace

bool XlEshDataModelVisitor::Visit(XlEshClientAnchor& anchor) { return VisitAtom(anchor); }
bool XlEshDataModelVisitor::Visit(XlEshClientData& data) { return VisitAtom(data); }
bool XlEshDataModelVisitor::Visit(XlEshClientTextBox& textBox) { return VisitAtom(textBox); }

bool XlEshClientAnchor::Accept(EshVisitor& visitor) {
    return MaybeClientSpecificVisitor<XlEshDataModelVisitor>::visitObject<XlEshClientAnchor>(*this, visitor);
}
bool XlEshClientData::Accept(EshVisitor& visitor) {
    return MaybeClientSpecificVisitor<XlEshDataModelVisitor>::visitObject<XlEshClientData>(*this, visitor);
}
bool XlEshClientTextBox::Accept(EshVisitor& visitor) {
    return MaybeClientSpecificVisitor<XlEshDataModelVisitor>::visitObject<XlEshClientTextBox>(*this, visitor);
}

bool XlEshParserVisitor::Visit(XlEshClientAnchor& a) {
    const uint32_t length = a.GetLength();
    if (length == ShortAnchorLength) {
        for (int32_t& cell : a.cells) cell = m_stream.ReadUInt16();
        return true;
    }
    if (length != SheetAnchorLength) throw CsException(BadClientLength);
    a.flags = m_stream.ReadUInt16();
    for (int i = 0; i < 4; ++i) {
        a.cells[i] = m_stream.ReadUInt16();
        a.offsets[i] = m_stream.ReadUInt16();
    }
    return true;
}

bool XlEshParserVisitor::Visit(XlEshClientData& data) {
    if (data.GetLength() != 0) throw CsException(BadClientLength);
    return true;
}

bool XlEshParserVisitor::Visit(XlEshClientTextBox& textBox) {
    if (textBox.GetLength() != 0) throw CsException(BadClientLength);
    return true;
}

bool XlEshWriterVisitor::Visit(XlEshClientAnchor& a) {
    if (a.GetLength() == SheetAnchorLength) {
        m_stream.WriteUInt16(a.flags);
        for (int i = 0; i < 4; ++i) {
            m_stream.WriteUInt16(static_cast<uint16_t>(a.cells[i]));
            m_stream.WriteUInt16(static_cast<uint16_t>(a.offsets[i]));
        }
        return true;
    }
    for (int32_t cell : a.cells) m_stream.WriteUInt16(static_cast<uint16_t>(cell));
    return true;
}

XlObjectFactory::XlObjectFactory() = default;
XlObjectFactory::~XlObjectFactory() = default;

XlEshObjectFactory* XlObjectFactory::GetEshObjectFactory() {
    if (!m_eshFactory) m_eshFactory = std::make_unique<XlEshObjectFactory>();
    return m_eshFactory.get();
}
