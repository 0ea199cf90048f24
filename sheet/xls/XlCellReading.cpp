// Reading the cells of the selected sheet: one cell record into one cell, the
// cells of a MulRk or MulBlank handed out one by one, a formula with the records
// that belong to it, Row records, and cells met ahead of their row block.
#include <climits>
#include <map>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWorkbookStream.h"
#include "sheet/xls/XlRecordNumbers.h"

namespace {
// The last column of a BIFF8 sheet.
constexpr uint16_t kLastColumn = 255;
namespace Rec = XlRecordNumber;

constexpr uint8_t kTokenExp = 0x01;
constexpr uint8_t kTokenTbl = 0x02;

using Rec::IsCellRecord;
}  // namespace

void XlBinaryReader::ReadCell(XlCell* cell) {
    if (!cell) throw CsException(CsError::MissingObject);
    XlHeader header;
    m_parser->ReadHeader(header, m_globalsVersion);
    switch (header.recordNumber) {
        case Rec::Rk: {
            auto r = ReadHere<XlRk>(header);
            cell->row = r->GetRow();
            cell->column = r->GetColumn();
            cell->xf = r->GetXf();
            cell->SetNumber(RkToDouble(r->GetRk()));
            break;
        }
        case Rec::Blank: {
            auto r = ReadHere<XlBlank>(header);
            cell->row = r->GetRow();
            cell->column = r->GetColumn();
            cell->xf = r->GetXf();
            cell->SetBlank();
            break;
        }
        case Rec::Number: {
            auto r = ReadHere<XlNumberFP>(header);
            cell->row = r->GetRow();
            cell->column = r->GetColumn();
            cell->xf = r->GetXf();
            cell->SetNumber(r->GetValue());
            break;
        }
        case Rec::Label:
        case Rec::OldLabel: {
            auto r = ReadHere<XlLabel>(header);
            cell->row = r->row;
            cell->column = r->column;
            cell->xf = r->xf;
            XlString* text = r->DetachString();
            cell->SetString(text ? text : new XlString());
            break;
        }
        case Rec::RString: {
            auto r = ReadHere<XlRString>(header);
            cell->row = r->row;
            cell->column = r->column;
            cell->xf = r->xf;
            std::unique_ptr<XlString> text(r->DetachString());
            if (!text) text = std::make_unique<XlString>();
            for (uint32_t i = 0; i < r->RunCount(); ++i) text->AddRun(r->Run(i).firstChar, r->Run(i).font);
            cell->SetString(text.release());
            break;
        }
        case Rec::LabelSst: {
            auto r = ReadHere<XlLabelSst>(header);
            cell->row = r->GetRow();
            cell->column = r->GetColumn();
            cell->xf = r->GetXf();
            auto text = std::make_unique<XlString>();
            // An index no table can reach stays out of range rather than turning
            // negative, which would read as a text without an index.
            const uint32_t index = r->GetSstIndex();
            text->SetSstIndex(index > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(index));
            cell->SetString(text.release());
            break;
        }
        case Rec::BoolErr: {
            auto r = ReadHere<XlBoolErr>(header);
            cell->row = r->GetRow();
            cell->column = r->GetColumn();
            cell->xf = r->GetXf();
            if (r->GetIsError()) cell->SetError(r->GetValue());
            else cell->SetBoolean(r->GetValue() != 0 ? 1 : 0);
            break;
        }
        case Rec::Formula:
        case Rec::Formula3:
        case Rec::Formula4: ReadFormulaCell(cell, header); break;
        case Rec::MulRk:
        case Rec::MulBlank: {
            m_multi.reset();
            m_multiCursor = -1;
            std::unique_ptr<XlRecord> record;
            uint16_t first = 0;
            if (header.recordNumber == Rec::MulRk) {
                auto r = ReadHere<XlMulRk>(header);
                first = r->firstColumn;
                record = std::move(r);
            } else {
                auto r = ReadHere<XlMulBlank>(header);
                first = r->firstColumn;
                record = std::move(r);
            }
            m_multi = std::move(record);
            m_multiCursor = int32_t(first);
            NextMultiCell(cell);
            break;
        }
        default:
            // Not a cell: its payload is passed over.
            m_stream->Seek(int32_t(m_parser->RecordEnd()), 0);
            break;
    }
}

void XlBinaryReader::NextMultiCell(XlCell* cell) {
    if (!cell || !m_multi || m_multiCursor < 0) throw CsException(CsError::MissingObject);
    uint16_t row = 0, first = 0, last = 0;
    if (auto* rk = dynamic_cast<XlMulRk*>(m_multi.get())) {
        row = rk->row;
        first = rk->firstColumn;
        last = rk->lastColumn;
        const uint32_t i = uint32_t(m_multiCursor - first);
        if (i < rk->Count()) {
            cell->SetNumber(RkToDouble(rk->Rks()[i]));
            cell->xf = rk->Xfs()[i];
        } else {
            cell->SetBlank();
        }
    } else if (auto* blank = dynamic_cast<XlMulBlank*>(m_multi.get())) {
        row = blank->row;
        first = blank->firstColumn;
        last = blank->lastColumn;
        const uint32_t i = uint32_t(m_multiCursor - first);
        cell->SetBlank();
        if (i < blank->Count()) cell->xf = blank->Xfs()[i];
    }
    cell->row = row;
    cell->column = uint16_t(m_multiCursor);
    // A record whose last column lies before its first, or whose cells run out,
    // ends here instead of counting on.
    const uint32_t held = dynamic_cast<XlMulRk*>(m_multi.get()) ? static_cast<XlMulRk*>(m_multi.get())->Count()
                                                                 : static_cast<XlMulBlank*>(m_multi.get())->Count();
    if (m_multiCursor >= int32_t(last) || uint32_t(m_multiCursor - first) + 1 >= held) {
        m_multi.reset();
        m_multiCursor = -1;
    } else {
        ++m_multiCursor;
    }
}

void XlBinaryReader::ReadFormulaCell(XlCell* cell, const XlHeader& header) {
    auto formula = std::make_unique<XlFormula>(header);
    auto info = std::make_unique<XlFormulaInfo>();
    formula->Accept(*m_parser);
    if (formula->HoldsNumber()) {
        cell->SetNumber(formula->NumberValue());
    } else {
        switch (formula->ValueType()) {
            case 1: cell->SetBoolean(formula->ValueByte2() != 0 ? 1 : 0); break;
            case 2: cell->SetError(formula->ValueByte2()); break;
            case 3: cell->SetBlank(); break;
            default: break;  // a text result comes in the String record
        }
    }
    cell->row = formula->row;
    cell->column = formula->column;
    cell->xf = formula->xf;
    info->alwaysCalc = formula->alwaysCalc;
    info->shared = formula->shared;
    info->clearErrors = formula->clearErrors;
    info->calcOnOpen = m_documentProperties.excel9 ? formula->calcOnOpen : 1;
    if (!formula->formula.Bytes() || formula->formula.Size() == 0) return;
    const uint8_t firstToken = formula->formula.Bytes()[0];
    if (firstToken == kTokenExp) info->state = XlFormulaState::SharedOrArray;
    else if (firstToken == kTokenTbl) info->state = XlFormulaState::DataTable;

    XlHeader next;
    if (m_stream->Remaining() >= 4) {
        m_parser->PeekHeader(next, m_globalsVersion);
        if (next.recordNumber == Rec::ShrFmla) {
            m_parser->SkipHeader();
            info->SetSharedFormula(ReadHere<XlShrFmla>(next).release());
        } else if (next.recordNumber == Rec::Table) {
            m_parser->SkipHeader();
            info->SetTable(ReadHere<XlTable>(next).release());
        } else if (next.recordNumber == Rec::Array) {
            m_parser->SkipHeader();
            info->SetArray(ReadHere<XlArray>(next).release());
        }
        if (next.recordNumber == Rec::ShrFmla || next.recordNumber == Rec::Table || next.recordNumber == Rec::Array) {
            next = XlHeader();
            if (m_stream->Remaining() >= 4) m_parser->PeekHeader(next, m_globalsVersion);
        }
    }
    const uint16_t tokens = formula->formula.TokenLength();
    const uint32_t size = formula->formula.Size();
    info->SetBytes(formula->formula.DetachBytes(), size, tokens);
    cell->SetFormulaInfo(info.release());
    if (next.recordNumber == Rec::String) {
        m_parser->SkipHeader();
        auto text = ReadHere<XlFmlaString>(next);
        XlString* s = text->DetachString();
        cell->SetString(s ? s : new XlString());
    }
}

void XlBinaryReader::ReadCellsToNextRow(XlHeader& header) {
    for (;;) {
        const uint16_t n = header.recordNumber;
        if (IsCellRecord(n)) {
            m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
            auto cell = std::make_unique<XlCell>();
            ReadCell(cell.get());
            m_pendingCells.push_back(std::move(cell));
            while (m_multi) {
                auto more = std::make_unique<XlCell>();
                NextMultiCell(more.get());
                m_pendingCells.push_back(std::move(more));
            }
            m_parser->ReadHeader(header, m_globalsVersion);
            continue;
        }
        if (n == Rec::Row) {
            MarkRowBlock();
            return;
        }
        if (n == Rec::MsoDrawing || n == Rec::Eof) return;
        m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
    }
}

void XlBinaryReader::MarkRowBlock() {
    m_rowBlockPosition = int32_t(m_stream->Tell()) - int32_t(m_parser->HeaderSize());
    m_stream->SetDecryptionRange(0, 0, 0);
}

void XlBinaryReader::ReadRow(XlRowProperties* properties) {
    if (!properties) throw CsException(CsError::MissingObject);
    properties->defined = 0;
    XlHeader header;
    m_parser->ReadHeader(header, m_globalsVersion);
    if (header.recordNumber != Rec::Row) return;
    auto row = ReadHere<XlRow>(header);
    properties->row = row->GetRow();
    properties->height = row->GetHeight();
    properties->xf = row->GetXf();
    properties->defaultHeight = row->GetDefaultHeight();
    properties->outlineLevel = row->GetOutlineLevel();
    properties->collapsed = row->GetCollapsed();
    properties->hidden = row->GetZeroHeight();
    properties->customHeight = row->GetUnsynced();
    properties->formatted = row->GetFormatted();
    properties->reservedBit = row->GetOptionBit8();
    properties->thickTop = row->GetThickTop();
    properties->thickBottom = row->GetThickBottom();
    properties->phonetic = row->GetPhonetic();
    properties->defined = 1;
}

void XlBinaryReader::MovePendingCells(XlRowBlock* block, bool createRow) {
    if (!block) throw CsException(CsError::MissingObject);
    if (m_pendingCells.empty()) return;
    if (block->RowCount()) {
        const uint16_t first = block->FirstRow();
        const uint16_t last = block->LastRow();
        std::vector<std::unique_ptr<XlCell>> left;
        for (auto& cell : m_pendingCells) {
            if (cell->row >= first && cell->row <= last) {
                if (block->AddCell(cell.get())) cell.release();
                cell.reset();
            } else {
                left.push_back(std::move(cell));
            }
        }
        m_pendingCells = std::move(left);
    }
    if (!createRow || m_pendingCells.empty()) return;
    // Cells no Row record stands for keep their own rows: each row index gets a
    // row of default height, so no cell moves and none is lost to another row's
    // cell in the same column.
    std::map<uint16_t, std::unique_ptr<XlCellRow>> rows;
    for (auto& cell : m_pendingCells) {
        std::unique_ptr<XlCellRow>& row = rows[cell->row];
        if (!row) {
            row = std::make_unique<XlCellRow>();
            row->CreateProperties();
            row->Properties()->row = cell->row;
            row->Properties()->height = 255;
            row->Properties()->defined = 1;
        }
        row->AddCell(cell.release());
    }
    m_pendingCells.clear();
    for (auto& entry : rows) block->AddRow(entry.second.release());
}

void XlBinaryReader::ClearPendingCells() { m_pendingCells.clear(); }

// --- row blocks, rows and single cells ----------------------------------------------------

namespace {
constexpr uint16_t kDbCell = 0x00D7;
constexpr int32_t kRowsPerBlock = 32;

// The records that follow a Formula and belong to it; met on their own after a
// formula that was passed over, they are passed over too.
bool IsFormulaCompanion(uint16_t n) {
    return n == Rec::String || n == Rec::ShrFmla || n == Rec::Array || n == Rec::Table;
}
}  // namespace

uint16_t XlBinaryReader::PeekRowIndex(const XlHeader& header) {
    const uint32_t here = m_stream->Tell();
    m_stream->SetDecryptionRange(here, here + uint32_t(header.length), 0);
    const uint16_t row = m_stream->ReadUInt16();
    m_stream->SetDecryptionRange(0, 0, 0);
    m_stream->Seek(-2, 1);
    return row;
}

void XlBinaryReader::ReadRowBlock(XlRowBlock* block) {
    if (!block) throw CsException(CsError::MissingObject);
    block->Clear();
    if (m_selected < 0) SelectSubstream(0);
    if (m_rowBlockPosition == -1) return;
    m_stream->Seek(m_rowBlockPosition, 0);
    m_rowBlockPosition = -1;
    XlHeader header;
    m_parser->ReadHeader(header, m_globalsVersion);
    int32_t firstRow = -1, lastRow = -1;
    while (header.recordNumber == Rec::Row) {
        const int32_t r = PeekRowIndex(header);
        if (block->RowCount() && (r <= lastRow || r - firstRow >= kRowsPerBlock)) {
            m_rowBlockPosition = int32_t(m_stream->Tell()) - int32_t(m_parser->HeaderSize());
            break;
        }
        if (!block->RowCount()) firstRow = r;
        auto row = std::make_unique<XlCellRow>();
        row->CreateProperties();
        m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
        ReadRow(row->Properties());
        block->AddRow(row.release());
        m_parser->ReadHeader(header, m_globalsVersion);
        lastRow = r;
    }
    if (!block->RowCount()) {
        // Cells ahead of any Row record each keep their own row.
        if (IsCellRecord(header.recordNumber)) {
            ReadCellsToNextRow(header);
            MovePendingCells(block, true);
        }
        return;
    }
    for (;;) {
        const uint16_t n = header.recordNumber;
        if (!IsCellRecord(n) && n != Rec::Row && n != kDbCell) break;
        const int32_t r = PeekRowIndex(header);
        if (n == kDbCell) {
            if (m_rowBlockPosition == -1) ReadCellsToNextRow(header);
            break;
        }
        if (n == Rec::Row) {
            if (r > lastRow && r - firstRow < kRowsPerBlock) {
                auto row = std::make_unique<XlCellRow>();
                row->CreateProperties();
                m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
                ReadRow(row->Properties());
                block->AddRow(row.release());
                lastRow = r;
                m_parser->ReadHeader(header, m_globalsVersion);
            } else {
                if (m_rowBlockPosition == -1) MarkRowBlock();
                m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
            }
            continue;
        }
        if (r < firstRow) {
            ReadCellsToNextRow(header);
            continue;
        }
        if (r > lastRow) {
            if (m_rowBlockPosition == -1) ReadCellsToNextRow(header);
            break;
        }
        m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
        AddCellsTo(block);
        m_parser->ReadHeader(header, m_globalsVersion);
    }
    if (!m_pendingCells.empty()) MovePendingCells(block, m_rowBlockPosition == -1);
}

void XlBinaryReader::AddCellsTo(XlRowBlock* block) {
    // The block takes a cell only when AddCell answers true; one it refuses, or
    // one met while it throws, is still ours to delete.
    // A column past the sheet's last (a damaged record) is dropped: the row's
    // ordering of cells counts on columns within the sheet.
    auto cell = std::make_unique<XlCell>();
    ReadCell(cell.get());
    if (cell->column <= kLastColumn && block->AddCell(cell.get())) cell.release();
    while (m_multi) {
        auto more = std::make_unique<XlCell>();
        NextMultiCell(more.get());
        if (more->column <= kLastColumn && block->AddCell(more.get())) more.release();
    }
}

void XlBinaryReader::ReadNextRowProperties(XlRowProperties* properties) {
    if (!properties) throw CsException(CsError::MissingObject);
    if (m_rowBlockPosition == -1) return;
    m_stream->Seek(m_rowBlockPosition, 0);
    ReadRow(properties);
    if (!properties->defined) m_rowBlockPosition = -1;
}

void XlBinaryReader::ReadNextCellRow(XlCellRow* row) {
    if (!row) throw CsException(CsError::MissingObject);
    row->Clear();
    if (m_selected < 0) SelectSubstream(0);
    if (m_rowBlockPosition == -1) return;
    if (!row->Properties()) row->CreateProperties();
    ReadNextRowProperties(row->Properties());
    m_rowBlockPosition = -1;
    if (!row->Properties()->defined) return;
    const int32_t index = row->Properties()->row;
    XlHeader header;
    m_parser->ReadHeader(header, m_globalsVersion);
    for (;;) {
        const uint16_t n = header.recordNumber;
        if (n == kDbCell || IsFormulaCompanion(n)) {
            m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
            continue;
        }
        if (n == Rec::Row) {
            if (m_rowBlockPosition == -1)
                m_rowBlockPosition = int32_t(m_stream->Tell()) - int32_t(m_parser->HeaderSize());
            m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
            continue;
        }
        if (!IsCellRecord(n)) return;
        const int32_t r = PeekRowIndex(header);
        if (r < index) {
            m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
            continue;
        }
        if (r > index) {
            if (m_rowBlockPosition != -1) return;
            // Look on for the next Row record over cells and DBCell records.
            while (IsCellRecord(header.recordNumber) || header.recordNumber == kDbCell ||
                   IsFormulaCompanion(header.recordNumber))
                m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
            if (header.recordNumber == Rec::Row)
                m_rowBlockPosition = int32_t(m_stream->Tell()) - int32_t(m_parser->HeaderSize());
            return;
        }
        m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
        auto cell = std::make_unique<XlCell>();
        ReadCell(cell.get());
        row->AddCell(cell.release());
        while (m_multi) {
            auto more = std::make_unique<XlCell>();
            NextMultiCell(more.get());
            row->AddCell(more.release());
        }
        m_parser->ReadHeader(header, m_globalsVersion);
    }
}

void XlBinaryReader::ReadNextCell(XlCell* cell) {
    if (!cell) throw CsException(CsError::MissingObject);
    cell->Reset();
    if (m_selected < 0) SelectSubstream(0);
    if (m_multi) {
        NextMultiCell(cell);
        return;
    }
    if (m_firstRowPosition == -1) return;
    m_stream->Seek(m_firstRowPosition, 0);
    m_firstRowPosition = -1;
    XlHeader header;
    m_parser->ReadHeader(header, m_globalsVersion);
    while (header.recordNumber == kDbCell || header.recordNumber == Rec::Row)
        m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
    if (!IsCellRecord(header.recordNumber)) return;
    m_stream->Seek(-int32_t(m_parser->HeaderSize()), 1);
    ReadCell(cell);
    m_parser->ReadHeader(header, m_globalsVersion);
    while (header.recordNumber == kDbCell || header.recordNumber == Rec::Row)
        m_parser->SkipRecordAndReadHeader(header, m_globalsVersion);
    if (IsCellRecord(header.recordNumber))
        m_firstRowPosition = int32_t(m_stream->Tell()) - int32_t(m_parser->HeaderSize());
}
