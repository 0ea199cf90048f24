// Commands: the smallest undoable changes of a workbook (one pool entry, one
// cell, one stretch of rows or columns), kept by an operation only when their Do
// changed something, then undone and redone by the transaction that owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/CsString.h"
#include "base/core/SmartPtr.h"
#include "sheet/engine/CellFormat.h"
#include "sheet/engine/CellFormula.h"
#include "sheet/engine/CellRef.h"
#include "sheet/engine/RowOrColumnRangeInfo.h"

namespace VRN::TL_Engine {

class CWorkbook;

class TL_Command : public VRN::RefCount {
public:
    virtual ~TL_Command() = default;
    // True when the workbook changed.
    virtual bool Do(CWorkbook& workbook) = 0;
    virtual void Undo(CWorkbook& workbook) = 0;
    virtual void Redo(CWorkbook& workbook) = 0;
};

class TL_CompoundCommand : public TL_Command {
public:
    TL_CompoundCommand() { m_commands.reserve(1); }
    ~TL_CompoundCommand() override;
    TL_CompoundCommand(const TL_CompoundCommand&) = delete;
    TL_CompoundCommand& operator=(const TL_CompoundCommand&) = delete;

    // Takes ownership.
    void Add(TL_Command* command);
    size_t GetCount() const { return m_commands.size(); }
    TL_Command* At(size_t i) const { return m_commands.at(i); }
    bool IsEmpty() const { return m_commands.empty(); }

    bool Do(CWorkbook& workbook) override;
    void Undo(CWorkbook& workbook) override;
    void Redo(CWorkbook& workbook) override;

private:
    std::vector<TL_Command*> m_commands;
};

class TL_Command_AddCellFont : public TL_Command {
public:
    explicit TL_Command_AddCellFont(const TCellFont& font) : m_font(font) {}
    bool Do(CWorkbook& workbook) override;
    void Undo(CWorkbook&) override { m_nIndex = -1; }
    void Redo(CWorkbook& workbook) override { Do(workbook); }
    int32_t GetIndex() const { return m_nIndex; }

private:
    TCellFont m_font;
    int32_t m_nIndex = -1;
};

class TL_Command_AddCellFormat : public TL_Command {
public:
    explicit TL_Command_AddCellFormat(const TCellFormat& format) : m_format(format) {}
    bool Do(CWorkbook& workbook) override;
    void Undo(CWorkbook&) override { m_nIndex = -1; }
    void Redo(CWorkbook& workbook) override { Do(workbook); }
    int32_t GetIndex() const { return m_nIndex; }

private:
    TCellFormat m_format;
    int32_t m_nIndex = -1;
};

class TL_Command_AddContentFormat : public TL_Command {
public:
    explicit TL_Command_AddContentFormat(const CsString& code) : m_code(code) {}
    bool Do(CWorkbook& workbook) override;
    void Undo(CWorkbook&) override { m_nIndex = -1; }
    void Redo(CWorkbook& workbook) override { Do(workbook); }
    int32_t GetIndex() const { return m_nIndex; }

private:
    CsString m_code;
    int32_t m_nIndex = -1;
};

class TL_Command_AddColor : public TL_Command {
public:
    explicit TL_Command_AddColor(uint32_t rgb) : m_rgb(rgb) {}
    bool Do(CWorkbook& workbook) override;
    void Undo(CWorkbook&) override {}
    void Redo(CWorkbook&) override {}
    int32_t GetIndex() const { return m_nIndex; }

private:
    uint32_t m_rgb;
    int32_t m_nIndex = -1;
};

class TL_Command_AddFormula : public TL_Command {
public:
    // Takes over the formula.
    explicit TL_Command_AddFormula(TCellFormula* formula) : m_pFormula(formula) {}
    ~TL_Command_AddFormula() override { delete m_pFormula; }
    bool Do(CWorkbook& workbook) override;
    void Undo(CWorkbook&) override {}
    void Redo(CWorkbook&) override {}
    int32_t GetIndex() const { return m_nIndex; }

private:
    TCellFormula* m_pFormula;
    int32_t m_nIndex = -1;
};

class TL_Command_AddString : public TL_Command {
public:
    explicit TL_Command_AddString(const CsString& text) : m_text(text) {}
    // True only for a new string.
    bool Do(CWorkbook& workbook) override;
    void Undo(CWorkbook&) override {}
    void Redo(CWorkbook&) override {}
    int32_t GetIndex() const { return m_nIndex; }

private:
    CsString m_text;
    int32_t m_nIndex = -1;
};

class TL_Command_InsRowOrColumn : public TL_Command {
public:
    TL_Command_InsRowOrColumn(int sheet, int position, const RunInfo& info, bool row)
        : m_nSheet(sheet), m_nPosition(position), m_bRow(row), m_info(info) {}
    bool Do(CWorkbook& workbook) override;
    void Undo(CWorkbook& workbook) override;
    void Redo(CWorkbook& workbook) override { Do(workbook); }

private:
    int m_nSheet;
    int m_nPosition;
    bool m_bRow;
    RunInfo m_info;
};

class TL_Command_DelRowOrColumn : public TL_Command {
public:
    TL_Command_DelRowOrColumn(int sheet, int position, bool row) : m_nSheet(sheet), m_nPosition(position), m_bRow(row) {}
    bool Do(CWorkbook& workbook) override;
    void Undo(CWorkbook& workbook) override;
    void Redo(CWorkbook& workbook) override { Do(workbook); }

private:
    int m_nSheet;
    int m_nPosition;
    bool m_bRow;
    RunInfo m_saved;
    bool m_bSaved = false;
};

class TL_Command_SetRowOrColumnRangeInfo : public TL_Command {
public:
    TL_Command_SetRowOrColumnRangeInfo(int sheet, int first, int last, const RunInfo& info, bool row)
        : m_nSheet(sheet), m_nFirst(first), m_nLast(last), m_new(info), m_bRow(row) {}
    bool Do(CWorkbook& workbook) override;
    void Undo(CWorkbook& workbook) override;
    void Redo(CWorkbook& workbook) override { Do(workbook); }

private:
    int m_nSheet;
    int m_nFirst;
    int m_nLast;
    RunInfo m_new;
    RunInfo m_old;
    bool m_bOldFound = false;
    bool m_bRow;
};

class TL_Command_SetCell : public TL_Command {
public:
    TL_Command_SetCell(int sheet, const TCellData& cell) : m_nSheet(sheet), m_cell(cell) {}
    bool Do(CWorkbook& workbook) override { return Swap(workbook); }
    void Undo(CWorkbook& workbook) override { Swap(workbook); }
    void Redo(CWorkbook& workbook) override { Swap(workbook); }
    const TCellData& GetCell() const { return m_cell; }

private:
    bool Swap(CWorkbook& workbook);
    int m_nSheet;
    TCellData m_cell;
};

class TL_Command_SetCellFormat : public TL_Command {
public:
    TL_Command_SetCellFormat(int sheet, int row, int column, int format)
        : m_nSheet(sheet), m_nRow(row), m_nCol(column), m_nFormat(format) {}
    bool Do(CWorkbook& workbook) override { return Swap(workbook); }
    void Undo(CWorkbook& workbook) override { Swap(workbook); }
    void Redo(CWorkbook& workbook) override { Swap(workbook); }

private:
    bool Swap(CWorkbook& workbook);
    int m_nSheet;
    int m_nRow;
    int m_nCol;
    int m_nFormat;
};

// Find-or-add through a command: runs Do, records the command in commands when
// it changed the workbook (else deletes it), and returns the pool index.
int32_t addCellFont(CWorkbook& workbook, TL_CompoundCommand& commands, const TCellFont& font);
int32_t addCellFormat(CWorkbook& workbook, TL_CompoundCommand& commands, const TCellFormat& format);
int32_t addContentFormat(CWorkbook& workbook, TL_CompoundCommand& commands, const CsString& code);
int32_t addColor(CWorkbook& workbook, TL_CompoundCommand& commands, uint32_t rgb);
int32_t addString(CWorkbook& workbook, TL_CompoundCommand& commands, const CsString& text);
int32_t addFormula(CWorkbook& workbook, TL_CompoundCommand& commands, TCellFormula* formula);

// Runs a command's Do: recorded in commands when it changed something, deleted
// otherwise; deleted too when Do or the recording throws.
bool ExecuteCommand(CWorkbook& workbook, TL_CompoundCommand& commands, TL_Command* command);

// First custom number-format id of a pool.
constexpr int32_t kFirstCustomNumberFormatId = 164;

}  // namespace VRN::TL_Engine
