// Numbers of the BIFF8 records that the reader, the group readers and the
// copying routines look for by number while they walk a workbook stream.
#pragma once

#include <cstdint>

namespace XlRecordNumber {
constexpr uint16_t OldLabel = 0x0004;
constexpr uint16_t Formula = 0x0006;
constexpr uint16_t Eof = 0x000A;
constexpr uint16_t Precision = 0x000E;
constexpr uint16_t Protect = 0x0012;
constexpr uint16_t Password = 0x0013;
constexpr uint16_t Lbl = 0x0018;
constexpr uint16_t WinProtect = 0x0019;
constexpr uint16_t Note = 0x001C;
constexpr uint16_t OldFormat = 0x001E;
constexpr uint16_t Date1904 = 0x0022;
constexpr uint16_t FilePass = 0x002F;
constexpr uint16_t Font = 0x0031;
constexpr uint16_t Continue = 0x003C;
constexpr uint16_t Window1 = 0x003D;
constexpr uint16_t CodePage = 0x0042;
constexpr uint16_t DCon = 0x0050;
constexpr uint16_t DConRef = 0x0051;
constexpr uint16_t DConName = 0x0052;
constexpr uint16_t Xct = 0x0059;
constexpr uint16_t Crn = 0x005A;
constexpr uint16_t FileSharing = 0x005B;
constexpr uint16_t WriteAccess = 0x005C;
constexpr uint16_t Obj = 0x005D;
constexpr uint16_t ImData = 0x007F;
constexpr uint16_t BoundSheet = 0x0085;
constexpr uint16_t WriteProtect = 0x0086;
constexpr uint16_t Country = 0x008C;
constexpr uint16_t HideObj = 0x008D;
constexpr uint16_t Palette = 0x0092;
constexpr uint16_t FilterMode = 0x009B;
constexpr uint16_t AutoFilterInfo = 0x009D;
constexpr uint16_t AutoFilter = 0x009E;
constexpr uint16_t ScenMan = 0x00AE;
constexpr uint16_t Scenario = 0x00AF;
constexpr uint16_t SxView = 0x00B0;
constexpr uint16_t SxLi = 0x00B5;
constexpr uint16_t DocRoute = 0x00B8;
constexpr uint16_t RecipName = 0x00B9;
constexpr uint16_t MulRk = 0x00BD;
constexpr uint16_t MulBlank = 0x00BE;
constexpr uint16_t ObProj = 0x00D3;
constexpr uint16_t SxStreamId = 0x00D5;
constexpr uint16_t RString = 0x00D6;
constexpr uint16_t BookBool = 0x00DA;
constexpr uint16_t Xf = 0x00E0;
constexpr uint16_t InterfaceHdr = 0x00E1;
constexpr uint16_t InterfaceEnd = 0x00E2;
constexpr uint16_t BkHim = 0x00E9;
constexpr uint16_t MsoDrawingGroup = 0x00EB;
constexpr uint16_t MsoDrawing = 0x00EC;
constexpr uint16_t MsoDrawingSelection = 0x00ED;
constexpr uint16_t Rubi = 0x00EF;
constexpr uint16_t Sst = 0x00FC;
constexpr uint16_t LabelSst = 0x00FD;
constexpr uint16_t ExtSst = 0x00FF;
constexpr uint16_t RrTabId = 0x013D;
constexpr uint16_t UsesElfs = 0x0160;
constexpr uint16_t UserBView = 0x01A9;
constexpr uint16_t UserSViewBegin = 0x01AA;
constexpr uint16_t UserSViewEnd = 0x01AB;
constexpr uint16_t SupBook = 0x01AE;
constexpr uint16_t Prot4Rev = 0x01AF;
constexpr uint16_t DVal = 0x01B2;
constexpr uint16_t DConBin = 0x01B5;
constexpr uint16_t Txo = 0x01B6;
constexpr uint16_t RefreshAll = 0x01B7;
constexpr uint16_t HLink = 0x01B8;
constexpr uint16_t CodeName = 0x01BA;
constexpr uint16_t Prot4RevPass = 0x01BC;
constexpr uint16_t Dv = 0x01BE;
constexpr uint16_t Excel9File = 0x01C0;
constexpr uint16_t RecalcId = 0x01C1;
constexpr uint16_t Blank = 0x0201;
constexpr uint16_t Number = 0x0203;
constexpr uint16_t Label = 0x0204;
constexpr uint16_t BoolErr = 0x0205;
constexpr uint16_t Formula3 = 0x0206;
constexpr uint16_t String = 0x0207;
constexpr uint16_t Row = 0x0208;
constexpr uint16_t Index = 0x020B;
constexpr uint16_t OldLbl = 0x0218;
constexpr uint16_t Array = 0x0221;
constexpr uint16_t Table = 0x0236;
constexpr uint16_t Window2 = 0x023E;
constexpr uint16_t Rk = 0x027E;
constexpr uint16_t Style = 0x0293;
constexpr uint16_t Formula4 = 0x0406;
constexpr uint16_t Format = 0x041E;
constexpr uint16_t OldXf = 0x0443;
constexpr uint16_t ShrFmla = 0x04BC;
constexpr uint16_t HLinkToolTip = 0x0800;
constexpr uint16_t Bof = 0x0809;
constexpr uint16_t HfPicture = 0x0866;
constexpr uint16_t Feat = 0x0868;
constexpr uint16_t Feature11 = 0x0872;
constexpr uint16_t GelFrame = 0x1066;

// The records of one or more cells of the cell table.
constexpr bool IsCellRecord(uint16_t n) {
    switch (n) {
        case Rk: case Blank: case Number: case Label: case OldLabel: case RString:
        case LabelSst: case BoolErr: case Formula: case Formula3: case Formula4:
        case MulRk: case MulBlank:
            return true;
        default:
            return false;
    }
}
}  // namespace XlRecordNumber
