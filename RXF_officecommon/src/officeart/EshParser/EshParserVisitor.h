// The parser visitor: reads each OfficeArt record's payload from the stream into
// the record object that accepts it. A record whose payload length differs from
// what its layout consumed is logged and the stream set to the record's end; a
// format's client visitor, when installed, is offered each record first.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshColor.h"
#include "RXF_officecommon/src/officeart/EshVisitor.h"
#include "base/oc/OcBinaryData.h"

class SsrwOOStream;
class EshObjectFactory;
class EshRecord;
class EshHeader;
struct EshMetafileBlipInfo;
struct EshDibBlipInfo;

class EshParserVisitor : public EshDataModelVisitor {
public:
    // The stream and factory stay the caller's; a null factory skips pictures
    // embedded in picture-store entries.
    EshParserVisitor(SsrwOOStream& stream, EshObjectFactory* factory);
    ~EshParserVisitor() override;
    EshParserVisitor(const EshParserVisitor&) = delete;
    EshParserVisitor& operator=(const EshParserVisitor&) = delete;

    // Takes ownership; the previous client visitor is deleted.
    void SetClientVisitor(EshClientDataModelVisitor* client);

    bool AcceptVisitorVisitor(EshVisitorVisitor& dispatcher) override;
    bool VisitAtom(EshAtom& atom) override;
    bool VisitContainer(EshContainer& container) override;

    bool Visit(EshAlignRule& r) override;
    bool Visit(EshArcRule& r) override;
    bool Visit(EshBitmapBlip& r) override;
    bool Visit(EshDibBlip& r) override;
    bool Visit(EshMetafileBlip& r) override;
    bool Visit(EshBSE& r) override;
    bool Visit(EshCalloutRule& r) override;
    bool Visit(EshColorMRU& r) override;
    bool Visit(EshConnectorRule& r) override;
    bool Visit(EshDeletedPspl& r) override;
    bool Visit(EshDg& r) override;
    bool Visit(EshDgg& r) override;
    bool Visit(EshOpt& r) override;
    bool Visit(EshRectAtom& r) override;
    bool Visit(EshRegroupItems& r) override;
    bool Visit(EshSelection& r) override;
    bool Visit(EshSp& r) override;
    bool Visit(EshSplitMenuColors& r) override;
    bool Visit(EshRawAtom& r) override;
    bool Visit(EshQuickTimeData& r) override;

    // The header at a position (0xFFFFFFFF: the current one), as stored.
    void ReadHeader(EshHeader& out, uint32_t position);
    // n bytes, at most what the stream still holds.
    void ReadBytes(OcBinaryData& data, uint32_t n);
    void SeekPayload(const EshRecord& record);
    void CheckRecordEnd(const EshRecord& record);

private:
    void ReadMetafileInfo(EshMetafileBlipInfo& info);
    void ReadCount32(uint32_t n, uint32_t bytesEach);
    static void DecodeDib(EshDibBlipInfo& info);

    EshClientDataModelVisitor* m_client = nullptr;
    SsrwOOStream& m_stream;
    EshObjectFactory* m_factory;
    EshColor m_color;
};
