// The visitor that writes record objects to a workbook stream: headers whose
// length is patched once the payload is written, payloads cut into CONTINUE
// records where they outgrow one record, strings in the format's forms, and the
// payload writes of the records it knows. It writes BIFF8 only.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"

class SsrwOOStream;
class XlString;

class XlWriterVisitor : public XlEmptyDataModelVisitor {
public:
    // Room of one CONTINUE record: its header and the most payload it holds.
    static constexpr uint32_t kContinueRoom = 4 + kXlMaxRecordPayload;

    enum class CountWidth { Bits16, Bits8, None };

    // The stream stays the caller's.
    explicit XlWriterVisitor(SsrwOOStream* stream);
    XlWriterVisitor(const XlWriterVisitor&) = delete;
    XlWriterVisitor& operator=(const XlWriterVisitor&) = delete;

    void BeginRecord(const XlRecord& record);
    void BeginRecord(uint16_t number, int32_t declaredLength);
    void EndRecord();
    // Number 0 throws CsException 15.
    void WriteHeader(const XlHeader& header);

    // limit: the absolute end the current record may reach; moved on at each
    // break. Returns the start of the last CONTINUE record opened, 0 when none.
    uint32_t WriteXLUnicodeString(const XlString& string, uint32_t& limit, CountWidth width);
    void BreakForContinue(uint32_t n, uint32_t& limit);
    void WriteBlockWithContinue(const uint8_t* data, uint32_t size, uint32_t first);
    // The end a record just begun may reach: its start + 4 + the most payload.
    uint32_t RecordLimit() const { return m_recordStart + kContinueRoom; }

    SsrwOOStream* Stream() const { return m_stream; }

    void Visit(Xl1904& object) override;
    void Visit(XlCodePage& object) override;
    void Visit(XlContinue& object) override;
    void Visit(XlEof& object) override;
    void Visit(XlGenericRecord& object) override;
    void Visit(XlPalette& object) override;
    void Visit(XlStyle& object) override;
    void Visit(XlBof& object) override;
    void Visit(XlBoundSheet& object) override;
    void Visit(XlCountry& object) override;
    void Visit(XlExtSst& object) override;
    void Visit(XlFont& object) override;
    void Visit(XlFormat& object) override;
    void Visit(XlSst& object) override;
    void Visit(XlWindow1& object) override;
    void Visit(XlXf& object) override;
    void Visit(XlFilePass& object) override;

    // Cells, rows, columns and the row-block index.
    void Visit(XlBlank& object) override;
    void Visit(XlNumberFP& object) override;
    void Visit(XlRk& object) override;
    void Visit(XlLabelSst& object) override;
    void Visit(XlBoolErr& object) override;
    void Visit(XlLabel& object) override;
    void Visit(XlRString& object) override;
    void Visit(XlMulBlank& object) override;
    void Visit(XlMulRk& object) override;
    void Visit(XlFormula& object) override;
    void Visit(XlArray& object) override;
    void Visit(XlShrFmla& object) override;
    void Visit(XlFmlaString& object) override;
    void Visit(XlRow& object) override;
    void Visit(XlDimensions& object) override;
    void Visit(XlColInfo& object) override;
    void Visit(XlDefColWidth& object) override;
    void Visit(XlStandardWidth& object) override;
    void Visit(XlDefaultRowHeight& object) override;
    void Visit(XlMerge& object) override;
    void Visit(XlDbCell& object) override;
    void Visit(XlIndex& object) override;

    // Defined names and external references.
    void Visit(XlName& object) override;
    void Visit(XlExternSheet& object) override;
    void Visit(XlSupBook& object) override;

    // Sub-structures, read and written inside the record that holds them.
    void Visit(XlRef& object) override;
    void Visit(XlBrk& object) override;
    void Visit(XlDoper& object) override;
    void Visit(XlOper& object) override;

    // Protection, write reservation and sharing.
    void Visit(XlProtect& object) override;
    void Visit(XlWindowProtect& object) override;
    void Visit(XlObjProtect& object) override;
    void Visit(XlProt4Rev& object) override;
    void Visit(XlPassword& object) override;
    void Visit(XlProt4RevPass& object) override;
    void Visit(XlWriteProt& object) override;
    void Visit(XlFileSharing& object) override;
    void Visit(XlFileSharing2& object) override;
    void Visit(XlWriteAccess& object) override;

    // Calculation and workbook options.
    void Visit(XlPrecision& object) override;
    void Visit(XlIteration& object) override;
    void Visit(XlBackup& object) override;
    void Visit(XlSaveRecalc& object) override;
    void Visit(XlUsesElfs& object) override;
    void Visit(XlDsf& object) override;
    void Visit(XlRefreshAll& object) override;
    void Visit(XlCalcCount& object) override;
    void Visit(XlCalcMode& object) override;
    void Visit(XlRefMode& object) override;
    void Visit(XlHideObj& object) override;
    void Visit(XlExcel9& object) override;
    void Visit(XlDelta& object) override;
    void Visit(XlUnCalced& object) override;
    void Visit(XlRecalcID& object) override;
    void Visit(XlBookBool& object) override;
    void Visit(XlTabId& object) override;
    void Visit(XlCodeName& object) override;

private:
    void WriteFormulaBlock(const XlRecord& record, const class XlFormulaBytes& block, uint32_t fixed);
    void WriteFileSharing(const class XlFileSharingBase& object);
    void WriteBytes(const uint8_t* data, uint32_t n);

    SsrwOOStream* m_stream;
    uint32_t m_recordStart = 0;
    int32_t m_declared = 0;
};
