// The visitor that fills record objects from the workbook stream: the record
// header layer the BIFF reader walks the stream with, the frame every payload
// visit shares, and the payload reads of the records it knows.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlStringReader.h"

class SsrwOOStream;
class XlAutoFilterData;
class XlListColumn;
class XlRevisionDataHeader;
class XlString;

class XlParserVisitor : public XlEmptyDataModelVisitor {
public:
    static constexpr uint16_t kFrtWrapper = 0x0851;
    static constexpr uint16_t kStartObject = 0x0854;

    // The stream stays the caller's.
    explicit XlParserVisitor(SsrwOOStream* stream);
    XlParserVisitor(const XlParserVisitor&) = delete;
    XlParserVisitor& operator=(const XlParserVisitor&) = delete;
    ~XlParserVisitor() override;

    // Header layer.
    void ReadHeader(XlHeader& header, uint8_t version);
    void SkipRecordAndReadHeader(XlHeader& header, uint8_t version);
    void PeekHeader(XlHeader& header, uint8_t version);
    void SkipHeader();
    // Passes over every record numbered as header is, from the header the stream
    // stands on; header then holds the next record's header and the stream is at it.
    void SkipToNextKind(XlHeader& header);
    uint32_t HeaderSize() const { return m_headerSize; }
    int64_t HeaderPosition() const { return m_headerPosition; }
    int64_t RecordEnd() const { return m_recordEnd; }
    bool Wrapped() const { return m_wrapped; }
    SsrwOOStream* SetStream(SsrwOOStream* stream);
    SsrwOOStream* Stream() const { return m_stream; }

    bool SkipGeneric() const { return m_skipGeneric; }
    void SetSkipGeneric(bool skip) { m_skipGeneric = skip; }
    XlStringReader& Strings() { return m_strings; }

    // Frame of every payload visit.
    void BeginRecord();
    void EndRecord(XlRecord& record);
    // Joins the payload that runs on from the current position over the CONTINUE
    // records (and records numbered extra, -1 none) that follow into one buffer,
    // handed out through data and size (new[], the caller's). Returns the position
    // of the first header that does not continue; the stream stands there.
    uint32_t CollectContinued(uint32_t length, int32_t extra, uint8_t*& data, uint32_t& size);

    // Strings: a 16-bit count first, an 8-bit count first, or the count given.
    XlString* ReadUnicodeString();
    XlString* ReadShortUnicodeString();
    XlString* ReadUnicodeStringNoCch(uint16_t count);
    // count raw 8-bit characters, kept one byte a character.
    XlString* ReadCodePageText(uint32_t count);

    // Bytes left in the current payload, never negative.
    uint32_t Left() const;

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

    // Drawings, objects, text boxes and pictures.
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
    void Visit(XlFnGroupCount& object) override;
    void Visit(XlInterfaceHdr& object) override;
    void Visit(XlInterfaceEnd& object) override;
    void Visit(XlMms& object) override;
    void Visit(XlObjProj& object) override;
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
    void Visit(XlList& object) override;
    // Routines the autofilter and table records share, each at the current
    // position of the record being read: a filter body (column, options, two
    // conditions, then the text of each condition that has one); one column of a
    // table, appended to it; and the options, formula and default value of a column.
    void ReadAutoFilterBody(XlAutoFilterData& filter);
    void ReadTableColumn(XlList& table);
    void ReadTableColumnValue(XlListColumn& column);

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
    // One line item of the record being read, its words and indexCount indexes
    // across CONTINUE records; false when the indexes end early at another record
    // with none read (the stream is left at that header).
    bool ReadSxliItem(XlSXLineItem& item, int16_t indexCount);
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

    // The revision log of a shared workbook; the writer writes none of it.
    // The 14-byte head of most revision records, at the current position.
    void ReadRevisionDataHeader(XlRevisionDataHeader& header);
    void Visit(XlRevisionLogEntry& object) override;
    void Visit(XlRevisionInfo& object) override;
    void Visit(XlRevisionFileLock& object) override;
    void Visit(XlRevisionExclusive& object) override;
    void Visit(XlRevisionHeader& object) override;
    void Visit(XlRevisionTabId& object) override;
    void Visit(XlRevisionInsertDelete& object) override;
    void Visit(XlRevisionChangeCell& object) override;
    void Visit(XlRevisionFormat& object) override;
    void Visit(XlRevisionMoveBegin& object) override;
    void Visit(XlRevisionMove& object) override;
    void Visit(XlRevisionMoveEnd& object) override;
    void Visit(XlRevisionVersionNumber& object) override;
    void Visit(XlRevisionSort& object) override;
    void Visit(XlRevisionCopy& object) override;
    void Visit(XlRevisionAutoFmt& object) override;
    void Visit(XlRevisionInsertShape& object) override;
    void Visit(XlRevisionDeleteShape& object) override;
    void Visit(XlRevisionInsertDeleteBegin& object) override;
    void Visit(XlRevisionInsertDeleteEnd& object) override;
    void Visit(XlRevisionConflict& object) override;
    void Visit(XlRevisionRenameSheet& object) override;
    void Visit(XlRevisionDefineName& object) override;
    void Visit(XlRevisionUserView& object) override;
    void Visit(XlRevisionNote& object) override;

    void Skip(uint32_t n);
    void ReadBytes(uint8_t* into, uint32_t n);

private:
    // Moves into the CONTINUE record after the current one; any other record
    // leaves the stream at its header and answers false.
    bool EnterContinue();
    template <class R>
    void ReadHeaderFooter(R& record);
    template <class R>
    void ReadPageBreaks(R& record);
    // The token block after the fixed fields, joined with the CONTINUE records
    // that follow; the record's length then spans them.
    void ReadFormulaBlock(XlRecord& record, class XlFormulaBytes& block, uint16_t tokenLength);
    void ReadFileSharing(class XlFileSharingBase& object);
    // Moves the record end, and the record's length, over the CONTINUE records
    // that the reads of the current record went into.
    void FollowContinues(XlRecord& record);
    // A text of a revision record, which may run on into CONTINUE records; the
    // record then spans them and reading goes on in the last one.
    XlString* ReadContinuedString(XlRecord& record);
    void ClearScratch();

    XlStringReader m_strings;
    SsrwOOStream* m_stream;
    uint8_t* m_bytes = nullptr;
    XlString* m_string = nullptr;
    int64_t m_payloadStart = -1;
    bool m_skipGeneric = true;
    int64_t m_recordEnd = -1;
    int64_t m_headerPosition = -1;
    uint32_t m_headerSize = 0;
    bool m_wrapped = false;
};
