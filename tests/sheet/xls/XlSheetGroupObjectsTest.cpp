// The sheet group readers make the aggregates they fill (a sheet window with its
// settings, a conditional format, a custom view) through the reader's object
// factory when the reader has one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlObjectFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "sheet/xls/XlBinaryReader.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

class MarkedPresentation : public XlSheetPresentation {};

// Records each type it is asked for, and makes sheet windows of its own class.
class RecordingFactory : public XlObjectFactory {
public:
    XlObject* CreateObject(uint32_t type) override {
        asked.push_back(type);
        if (type == 49) return new MarkedPresentation();
        return XlObjectFactory::CreateObject(type);
    }
    bool Asked(uint32_t type) const { return std::find(asked.begin(), asked.end(), type) != asked.end(); }
    std::vector<uint32_t> asked;
};

TEST(XlSheetGroupObjects, MadeThroughTheReadersObjectFactory) {
    Bytes viewBegin;
    for (int i = 0; i < 16; ++i) viewBegin.u8(uint8_t(i + 1));
    viewBegin.u32(1).u32(100).u32(64).u32(3).u32(0).u16(0).u16(0).u16(0).u16(0).u32(0).u32(0).u32(0).u32(0).u16(0).u16(0);
    Bytes sheet;
    sheet.record(0x01B0, Bytes().u16(1).u16(1).u16(0).u16(4).u16(1).u16(1).u16(1).u16(0).u16(4).u16(1).u16(1));
    sheet.record(0x01B1, Bytes().u8(2).u8(0).u16(1).u16(0).u32(0).u16(0).u8(0x1D));
    sheet.record(0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0));
    sheet.record(0x01AA, viewBegin);
    sheet.record(0x01AB, Bytes().u16(1));
    TempFolder tmp;
    const std::string path = tmp / "objects.xls";
    WriteCompoundFile(path, OneSheetWorkbook(sheet));
    InstallDefaultFileOps();

    RecordingFactory factory;
    XlBinaryReader reader(&factory);
    ASSERT_EQ(reader.Open(path.c_str(), u""), 0);
    reader.SelectSubstream(0);
    factory.asked.clear();

    XlSheetPresentationTable windows;
    reader.ReadSheetPresentations(&windows);
    ASSERT_EQ(windows.PresentationCount(), 1u);
    EXPECT_NE(dynamic_cast<MarkedPresentation*>(windows.GetPresentation(0)), nullptr);
    EXPECT_NE(windows.GetPresentation(0)->Window2(), nullptr);

    XlConditionalFormatTable formats;
    reader.ReadConditionalFormats(&formats);
    ASSERT_EQ(formats.FormatCount(), 1u);
    EXPECT_EQ(formats.GetFormat(0)->Count(), 1u);
    EXPECT_TRUE(factory.Asked(10));

    XlCustomViewTable views;
    reader.ReadCustomViews(&views);
    ASSERT_EQ(views.ViewCount(), 1u);
    EXPECT_EQ(views.GetView(0)->Count(), 2u);
    EXPECT_TRUE(factory.Asked(15));
    EXPECT_TRUE(factory.Asked(49));

    // Without a factory the same groups are read into objects of their own classes.
    XlBinaryReader plain;
    ASSERT_EQ(plain.Open(path.c_str(), u""), 0);
    plain.SelectSubstream(0);
    plain.ReadSheetPresentations(&windows);
    ASSERT_EQ(windows.PresentationCount(), 1u);
    EXPECT_EQ(dynamic_cast<MarkedPresentation*>(windows.GetPresentation(0)), nullptr);
    plain.ReadConditionalFormats(&formats);
    EXPECT_EQ(formats.FormatCount(), 1u);
    plain.ReadCustomViews(&views);
    EXPECT_EQ(views.ViewCount(), 1u);
}

}  // namespace
