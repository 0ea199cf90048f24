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
    // The form with a 16-bit character count, as the shared string table holds it.
    uint32_t WriteXLUnicodeString16(const XlString& string, uint32_t& limit) {
        return WriteXLUnicodeString(string, limit, CountWidth::Bits16);
    }
    // The characters of a string after its flags byte: size bytes, two per
    // character when wide. No character is split between two records; each
    // CONTINUE opened starts with the flags byte again (fHighByte only).
    // Returns the start of the last CONTINUE record opened, 0 when none.
    uint32_t WriteStringBody(const uint8_t* chars, uint32_t size, bool wide, uint32_t& limit);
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
    void Visit(XlInterfaceHdr& object) override;
    void Visit(XlMms& object) override;
    void Visit(XlInterfaceEnd& object) override;
    void Visit(XlFnGroupCount& object) override;
    void Visit(XlObjProj& object) override;

    // Drawing and object records.
    void Visit(XlMsoDrawingGroup& object) override;
    void Visit(XlMsoDrawing& object) override;
    void Visit(XlMsoDrawingSelection& object) override;
    void Visit(XlObjBiff8& object) override;
    void Visit(XlTxo& object) override;
    void Visit(XlImData& object) override;
    void Visit(XlNote& object) override;
    void Visit(XlHdrFooterDrawing& object) override;
    void Visit(XlOleSize& object) override;
    void Visit(XlSound& object) override;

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

    // Page setup and printing.
    void Visit(XlHdr& object) override;
    void Visit(XlFooter& object) override;
    void Visit(XlVerticalPageBreaks& object) override;
    void Visit(XlHorizPageBreaks& object) override;
    void Visit(XlLeftMargin& object) override;
    void Visit(XlRightMargin& object) override;
    void Visit(XlTopMargin& object) override;
    void Visit(XlBottomMargin& object) override;
    void Visit(XlPrintHeaders& object) override;
    void Visit(XlPrintGridlines& object) override;
    void Visit(XlGridSet& object) override;
    void Visit(XlHCenter& object) override;
    void Visit(XlVCenter& object) override;
    void Visit(XlPrintSize& object) override;
    void Visit(XlPls& object) override;
    void Visit(XlLpr& object) override;
    void Visit(XlSetup& object) override;

    // Sheet options and display.
    void Visit(XlWsBool& object) override;
    void Visit(XlGuts& object) override;
    void Visit(XlGcw& object) override;
    void Visit(XlScl& object) override;
    void Visit(XlSheetTab& object) override;
    void Visit(XlRubi& object) override;

    // Sheet windows, panes and selections.
    void Visit(XlWindow2& object) override;
    void Visit(XlPane& object) override;
    void Visit(XlSelection& object) override;

    // Defined names and external references.
    void Visit(XlName& object) override;
    void Visit(XlExternSheet& object) override;
    void Visit(XlSupBook& object) override;

    // Sub-structures, read and written inside the record that holds them.
    void Visit(XlRef& object) override;
    void Visit(XlBrk& object) override;
    void Visit(XlDoper& object) override;
    void Visit(XlOper& object) override { WriteOper(object); }
    // One array value (SerAr): its type byte and value; a text may run on into
    // a CONTINUE record against the current record's real end.
    void WriteOper(XlOper& object);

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
    void Visit(XlSheetProtection& object) override;
    void Visit(XlScenProtect& object) override;
    void Visit(XlRangeProtection& object) override;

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
    void Visit(XlFnGroupName& object) override;
    void Visit(XlTabIdConf& object) override;
    void Visit(XlTemplate& object) override;
    void Visit(XlModify& object) override;

    // Conditional formats, data validation and the differential format of a rule.
    void Visit(XlCondFmt& object) override;
    void Visit(XlCf& object) override;
    void Visit(XlDVal& object) override;
    void Visit(XlDV& object) override;
    void Visit(XlDXf& object) override;
    void Visit(XlDXfUserFmt& object) override;
    void Visit(XlDXfFont& object) override;
    void Visit(XlDXfAlign& object) override;
    void Visit(XlDXfBorders& object) override;
    void Visit(XlDXfPattern& object) override;
    void Visit(XlDXfProtect& object) override;

    // Hyperlinks, label ranges, external names and cached external values.
    void Visit(XlHLink& object) override;
    void Visit(XlHLinkToolTip& object) override;
    void Visit(XlLabelRanges& object) override;
    void Visit(XlExternCount& object) override;
    void Visit(XlXct& object) override;
    void Visit(XlCrn& object) override;
    void Visit(XlExternName& object) override;

    // Sort, autofilter and data tables.
    void Visit(XlSort& object) override;
    void Visit(XlAutoFilterInfo& object) override;
    void Visit(XlFilterMode& object) override;
    void Visit(XlAutoFilter& object) override;
    void Visit(XlTable& object) override;

    // Pivot tables.
    void Visit(XlSxFmla& object) override;

    // Add-ins, menus, routing, publish and subscribe.
    void Visit(XlSec& object) override;
    void Visit(XlAddIn& object) override;
    void Visit(XlAddMenu& object) override;
    void Visit(XlDelMenu& object) override;
    void Visit(XlDocRoute& object) override;
    void Visit(XlRecipName& object) override;
    void Visit(XlEdg& object) override;
    void Visit(XlPub& object) override;
    void Visit(XlSub& object) override;

    // Pivot table views and their line items.
    void Visit(XlSxView& object) override;
    void Visit(XlSxVd& object) override;
    void Visit(XlSxVi& object) override;
    void Visit(XlSxDI& object) override;
    void Visit(XlSxIVd& object) override;
    void Visit(XlSxTbPg& object) override;
    void Visit(XlSxLi& object) override;
    void Visit(XlSXLineItem& object) override;
    // One line item into the current record, or word by word across CONTINUE
    // records when it does not fit whole.
    void WriteSxliItem(XlSXLineItem& item);
    void Visit(XlSxTbl& object) override;
    void Visit(XlSxTbRgiItm& object) override;
    void Visit(XlSxVs& object) override;
    void Visit(XlSxName& object) override;
    void Visit(XlSxSelect& object) override;
    void Visit(XlSxPair& object) override;
    void Visit(XlSxFormat& object) override;
    void Visit(XlSxFormula& object) override;
    void Visit(XlSxRule& object) override;
    void Visit(XlSxFilt& object) override;
    void Visit(XlSxVdEx& object) override;
    void Visit(XlSxEx& object) override;

    // Data consolidation, external queries and pivot cache descriptions.
    void Visit(XlDCon& object) override;
    void Visit(XlDConRef& object) override;
    void Visit(XlDConName& object) override;
    void Visit(XlDConBin& object) override;
    void Visit(XlSxString& object) override;
    void Visit(XlParamQry& object) override;
    void Visit(XlSxExt& object) override;
    void Visit(XlQsi& object) override;
    void Visit(XlSxDB& object) override;
    void Visit(XlSxDBEx& object) override;
    void Visit(XlSxFDBType& object) override;
    void Visit(XlSxIDStm& object) override;

    // Scenarios, coordinate lists and custom views.
    void Visit(XlScenMan& object) override;
    void Visit(XlScenario& object) override;
    void Visit(XlVertex& object) override;
    void Visit(XlCoordList& object) override;
    void Visit(XlUsersViewBegin& object) override;
    void Visit(XlUserBView& object) override;
    void Visit(XlUsersViewEnd& object) override;

private:
    template <class R>
    void WriteHeaderFooter(R& record);
    template <class R>
    void WritePageBreaks(R& record);
    void WriteFormulaBlock(const XlRecord& record, const class XlFormulaBytes& block, uint32_t fixed);
    void WriteFileSharing(const class XlFileSharingBase& object);
    void WriteBytes(const uint8_t* data, uint32_t n);
    void WriteDrawingData(const class XlDrawingDataRecord& record);

    SsrwOOStream* m_stream;
    uint32_t m_recordStart = 0;
    int32_t m_declared = 0;
};
