// Tests of the record stream writer's object records: a text box written from
// its object description (Obj, the empty client text box, TxO with its text and
// runs in CONTINUE records), pictures continued past one record, a sheet's
// drawing selection; read back through the parser visitor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "RXF_officecommon/src/officeart/EshObject.h"
#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "RXF_officecommon/src/officeart/EshRecordTypes.h"
#include "sheet/xls/XlBinaryWriter.h"
#include "tests/sheet/xls/XlWriterTestSupport.h"
#include "tests/support/TempFolder.h"

using xlstest::RawRecord;
using xlstest::RawRecords;

namespace {

const bool kFileOps = (xlstest::InstallDefaultFileOps(), true);

size_t IndexOf(const std::vector<RawRecord>& records, uint16_t number, size_t from = 0) {
    for (size_t i = from; i < records.size(); ++i)
        if (records[i].number == number) return i;
    return records.size();
}

XlGraphicsInfo::XlObjData* Sub(int32_t type, const std::vector<uint8_t>& bytes) {
    auto* d = new XlGraphicsInfo::XlObjData();
    d->type = type;
    d->size = uint16_t(bytes.size());
    d->dataLength = uint16_t(bytes.size());
    if (!bytes.empty()) {
        d->data = new uint8_t[bytes.size()];
        std::memcpy(d->data, bytes.data(), bytes.size());
    }
    return d;
}

// The record the parser makes of the one at a header position.
template <class R>
std::unique_ptr<R> ParseAt(XlBinaryReader& reader, uint32_t position) {
    reader.Stream()->Seek(int32_t(position), 0);
    XlHeader header;
    reader.Parser()->ReadHeader(header, XlVersion::Biff8);
    auto record = std::make_unique<R>(header);
    record->Accept(*reader.Parser());
    return record;
}

}  // namespace

TEST(XlBinaryWriterDrawing, TextBoxGoesOutAsObjClientTextboxAndTxo) {
    TempFolder dir;
    const std::string path = dir / "textbox.xls";
    const std::u16string text = u"Hello w\u00F6rld \u20AC " + std::u16string(9000, u'\u4E2D');
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlSheetInfo info;
        writer.WriteSheetInfo(&info);
        XlGraphicsInfo box;
        box.objectType = 6;
        box.objectId = 3;
        box.textHorizontal = 2;
        box.textVertical = 1;
        box.AppendObjData(Sub(0x15, {6, 0, 3, 0, 0x11, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        box.AppendObjData(Sub(0x00, {}));
        XlString* s = xlstest::Wide(text);
        s->AddRun(0, 0);
        s->AddRun(5, 6);
        box.SetText(s);
        writer.WriteGraphicsObject(&box);
        // An object without an Obj record writes nothing.
        XlGraphicsInfo none;
        writer.WriteGraphicsObject(&none);
        writer.Close();
    }
    const auto records = RawRecords(path);
    const size_t obj = IndexOf(records, 0x005D);
    ASSERT_LT(obj + 5, records.size());
    EXPECT_EQ(records[obj].payload.size(), 22u + 4);
    EXPECT_EQ(records[obj + 1].number, 0x00EC);
    EXPECT_EQ(records[obj + 1].payload, (std::vector<uint8_t>{0, 0, 0x0D, 0xF0, 0, 0, 0, 0}));
    EXPECT_EQ(records[obj + 2].number, 0x01B6);
    EXPECT_EQ(records[obj + 2].payload.size(), 18u);
    // The text (9014 characters of two bytes): three CONTINUE records, each
    // starting with the flags byte and holding whole characters; then the runs
    // with the closing run added.
    ASSERT_LT(obj + 6, records.size());
    size_t characters = 0;
    for (size_t i = obj + 3; i <= obj + 5; ++i) {
        EXPECT_EQ(records[i].number, 0x003C);
        EXPECT_EQ(records[i].payload[0], 1);
        EXPECT_EQ(records[i].payload.size() % 2, 1u);
        characters += records[i].payload.size() / 2;
    }
    EXPECT_EQ(characters, text.size());
    EXPECT_EQ(records[obj + 6].number, 0x003C);
    EXPECT_EQ(records[obj + 6].payload.size(), 24u);
    for (const RawRecord& r : records) EXPECT_LE(r.payload.size(), 8224u);
    EXPECT_EQ(IndexOf(records, 0x005D, obj + 1), records.size());

    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    auto parsed = ParseAt<XlObjBiff8>(reader, records[obj].position);
    EXPECT_EQ(parsed->objectType, 6);
    EXPECT_EQ(parsed->objectId, 3);
    auto txo = ParseAt<XlTxo>(reader, records[obj + 2].position);
    EXPECT_EQ(txo->horizontal, 2);
    EXPECT_EQ(txo->vertical, 1);
    ASSERT_NE(txo->Text(), nullptr);
    XlString* expected = xlstest::Wide(text);
    EXPECT_EQ(xlstest::Utf8(*txo->Text()), xlstest::Utf8(*expected));
    delete expected;
    ASSERT_EQ(txo->Text()->RunCount(), 3u);
    EXPECT_EQ(txo->Text()->Run(1).font, 6);
    EXPECT_EQ(txo->Text()->Run(2).firstChar, text.size());
}

TEST(XlBinaryWriterDrawing, PicturesAndTheDrawingSelectionAreWritten) {
    TempFolder dir;
    const std::string path = dir / "picture.xls";
    std::vector<uint8_t> picture(20000);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 13);
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlSheetInfo info;
        writer.WriteSheetInfo(&info);
        XlImData background(XlHeader(0x00E9, 0, XlVersion::Biff8));
        background.format = 9;
        auto* bytes = new uint8_t[picture.size()];
        std::memcpy(bytes, picture.data(), picture.size());
        background.SetData(bytes, uint32_t(picture.size()));
        writer.WriteImageData(&background);
        XlSheetPresentationTable windows;
        windows.Reset();
        auto* selection = new XlMsoDrawingSelection();
        auto* data = new uint8_t[10]{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        selection->SetData(data, 10);
        windows.SetDrawingSelection(selection);
        writer.WriteSheetPresentation(&windows);
        writer.Close();
    }
    const auto records = RawRecords(path);
    const size_t image = IndexOf(records, 0x00E9);
    ASSERT_LT(image + 2, records.size());
    EXPECT_EQ(records[image].payload.size(), 8224u);
    EXPECT_EQ(xlstest::U32(records[image].payload, 4), picture.size());
    EXPECT_EQ(records[image + 1].number, 0x003C);
    EXPECT_EQ(records[image + 1].payload.size(), 8224u);
    EXPECT_EQ(records[image + 2].number, 0x003C);
    EXPECT_EQ(records[image + 2].payload.size(), 20000u - 8216 - 8224);
    std::vector<uint8_t> joined(records[image].payload.begin() + 8, records[image].payload.end());
    for (size_t i = image + 1; i <= image + 2; ++i)
        joined.insert(joined.end(), records[i].payload.begin(), records[i].payload.end());
    EXPECT_EQ(joined, picture);

    // The drawing selection goes ahead of the sheet's window.
    const size_t selection = IndexOf(records, 0x00ED);
    ASSERT_LT(selection + 1, records.size());
    EXPECT_EQ(records[selection].payload, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(records[selection + 1].number, 0x023E);
}

// A sheet drawing longer than one record: the drawing writer opens the
// continuation, and the record writer sizes the last piece by what it holds.
TEST(XlBinaryWriterDrawing, DrawingObjectsAcrossAContinueRecordAreSizedByWhatTheyHold) {
    TempFolder dir;
    const std::string path = dir / "drawing.xls";
    std::vector<uint8_t> fill(8224 - 8 - 8 - 4, 0xAB);
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlSheetInfo info;
        writer.WriteSheetInfo(&info);
        XlWorksheetProperties properties;
        writer.WriteWorksheetProperties(&properties);
        writer.BeginDrawingRecord(XlDrawingKind::Drawing, uint32_t(8 + 8 + fill.size() + 4 + 8 + 8 + 10));
        EshContainer dg(EshRecordType::DgContainer);
        dg.AddChildHeader(EshHeader());
        dg.AddChildHeader(EshHeader());
        writer.WriteDrawingObject(&dg);
        EshRawAtom filler(0xF11E, 0);
        filler.GetData().Assign(fill.data(), uint32_t(fill.size()));
        writer.WriteDrawingObject(&filler);
        EshContainer spgr(EshRecordType::SpgrContainer);
        spgr.AddChildHeader(EshHeader());
        writer.WriteDrawingObject(&spgr);
        EshRawAtom child(0xF11E, 0);
        const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        child.GetData().Assign(ten, 10);
        writer.WriteDrawingObject(&child);
        EXPECT_EQ(writer.DrawingWriter().GetOpenContainerCount(), 0u);
        writer.Close();
    }
    // The walk of the raw records would fail on a length running past its data.
    const auto records = RawRecords(path);
    const size_t drawing = IndexOf(records, 0x00EC);
    ASSERT_LT(drawing + 2, records.size());
    EXPECT_EQ(records[drawing].payload.size(), 8224u);
    EXPECT_EQ(records[drawing + 1].number, 0x003C);
    EXPECT_EQ(records[drawing + 1].payload.size(), 4u + 18);
    // The drawing container's length counts everything inside it.
    EXPECT_EQ(xlstest::U32(records[drawing].payload, 4), 8u + 8204 + 8 + 18);
    EXPECT_EQ(records[drawing + 2].number, 0x0014) << "the page setup that follows";
}
