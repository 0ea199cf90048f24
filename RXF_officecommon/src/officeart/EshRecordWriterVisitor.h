// The record writer: writes one OfficeArt record as its header, its payload and
// its header again with the length and instance the payload turned out to have.
// A format's client visitor, when installed, is offered each record first.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshVisitor.h"

class SsrwOOStream;
class EshRecord;
class EshHeader;
struct EshMetafileBlipInfo;

class EshRecordWriterVisitor : public EshDataModelVisitor {
public:
    explicit EshRecordWriterVisitor(SsrwOOStream* stream) : m_stream(stream) {}
    ~EshRecordWriterVisitor() override;
    EshRecordWriterVisitor(const EshRecordWriterVisitor&) = delete;
    EshRecordWriterVisitor& operator=(const EshRecordWriterVisitor&) = delete;

    // Takes ownership; the previous client visitor is deleted.
    void SetClientVisitor(EshClientDataModelVisitor* client);

    void WriteRecord(EshRecord& record);
    // Positions the header at the current place and writes it there.
    void BeginHeader(EshHeader& header);
    // Sets the length to what was written since, rewrites the header in place
    // and returns to where the stream was.
    void EndHeader(EshHeader& header);
    void WriteHeader(const EshHeader& header);

    bool AcceptVisitorVisitor(EshVisitorVisitor& dispatcher) override;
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

private:
    SsrwOOStream& Out();
    void WriteMetafileInfo(const EshMetafileBlipInfo& info);

    EshClientDataModelVisitor* m_client = nullptr;
    SsrwOOStream* m_stream;
};
