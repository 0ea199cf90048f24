// Drawing-carrying records: defaults, owned buffers, and the factory's classes
// for the drawing record numbers.
#include <gtest/gtest.h>

#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecordFactory.h"

TEST(XlDrawingRecords, DefaultsBuffersAndFactory) {
    XlHdrFooterDrawing picture;
    EXPECT_EQ(picture.Length(), 14);
    EXPECT_EQ(picture.flags, 0);
    XlMsoDrawing drawing;
    EXPECT_EQ(drawing.Length(), 0);
    EXPECT_FALSE(drawing.deferred);
    drawing.SetData(new uint8_t[8](), 8);
    drawing.SetData(new uint8_t[4](), 4);
    EXPECT_EQ(drawing.DataLength(), 4u);
    for (uint16_t number : {uint16_t(0x00EB), uint16_t(0x00EC), uint16_t(0x00ED), uint16_t(0x0866)}) {
        std::unique_ptr<XlRecord> r(createRecordForHeader(XlHeader(number, 100, 9)));
        auto* d = dynamic_cast<XlDrawingDataRecord*>(r.get());
        ASSERT_NE(d, nullptr) << number;
        EXPECT_EQ(d->RecordNumber(), number);
    }
}
