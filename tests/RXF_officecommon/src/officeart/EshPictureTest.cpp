// Drawing-group and picture-store records in memory: construction defaults,
// blip types by record type and by instance, ownership and the DIB palette.
#include <gtest/gtest.h>

#include "RXF_officecommon/src/officeart/EshRecords.h"
#include "base/core/CsException.h"

TEST(EshBSE, Defaults) {
    EshBSE bse;
    EXPECT_EQ(bse.GetType(), 0xF007);
    EXPECT_EQ(bse.GetVersion(), 2);
    EXPECT_EQ(bse.GetWin32BlipType(), 1);
    EXPECT_EQ(bse.GetMacBlipType(), 1);
    EXPECT_EQ(bse.GetRefCount(), 0u);
    EXPECT_EQ(bse.GetDelayOffset(), 0);
    EXPECT_EQ(bse.GetBlip(), nullptr);
    EXPECT_EQ(bse.GetName(), nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bse.GetUid()[i], 0);
}

TEST(EshBSE, OwnsItsBlipAndName) {
    EshBSE bse;
    bse.SetBlip(new EshBitmapBlip(EshRecordType::BlipJpeg));
    bse.SetBlip(new EshMetafileBlip(EshRecordType::BlipWmf));  // the first is deleted (LeakSanitizer)
    ASSERT_NE(bse.GetBlip(), nullptr);
    EXPECT_EQ(bse.GetBlip()->GetBlipType(), EshBlipType::Wmf);
    bse.SetName(new char16_t[3]{u'a', u'b', 0});
    bse.SetName(new char16_t[2]{u'c', 0});
    EXPECT_EQ(bse.GetName()[0], u'c');
    bse.SetInstance(EshBlipType::Png);
    EXPECT_EQ(bse.GetBlipType(), EshBlipType::Png);
}

TEST(EshBlip, TypesByRecordAndInstance) {
    struct Case {
        uint16_t instance;
        uint8_t type;
    } cases[] = {{0x216, 3}, {0x217, 3}, {0x3D4, 2}, {0x3D5, 2}, {0x46A, 5}, {0x542, 4},
                 {0x6E0, 6}, {0x7A8, 7}, {0xFFE, 1}, {0x6E2, 0}, {0x000, 0}};
    for (const Case& c : cases) EXPECT_EQ(EshBlipTypeOfInstance(c.instance), c.type) << std::hex << c.instance;
    EshMetafileBlip emf(EshRecordType::BlipEmf);
    EXPECT_EQ(emf.GetBlipType(), EshBlipType::Emf);
    EXPECT_EQ(emf.info.compression, 0xFE);
    EXPECT_EQ(emf.info.filter, 0xFE);
    emf.SetInstance(0x3D5);
    EXPECT_EQ(emf.GetInfo().GetBlipType(), EshBlipType::Emf);
    EXPECT_TRUE(emf.GetInfo().HasSecondUid());
    EshBitmapBlip png;
    EXPECT_EQ(png.GetBlipType(), EshBlipType::Png);
    EXPECT_EQ(png.info.tag, 0xFF);
    EshDibBlip dib;
    EXPECT_EQ(dib.GetBlipType(), EshBlipType::Dib);
}

TEST(EshDibBlipInfo, PaletteStaysWithinItsRoom) {
    EshDibBlip dib;
    dib.info.DibPaletteReserve(2);
    dib.info.DibPaletteAppend(1, 2, 3, 0);
    dib.info.DibPaletteAppend(4, 5, 6, 0);
    EXPECT_EQ(dib.info.paletteCount, 2u);
    EXPECT_EQ(dib.info.palette[1].green, 5);
    EXPECT_THROW(dib.info.DibPaletteAppend(7, 8, 9, 0), CsException);
    dib.info.DibPaletteReserve(0);
    EXPECT_EQ(dib.info.paletteCount, 0u);
    EXPECT_EQ(dib.info.palette, nullptr);
}

TEST(EshDrawingGroupRecords, Defaults) {
    EshDgg dgg;
    EXPECT_EQ(dgg.GetType(), 0xF006);
    EXPECT_EQ(dgg.GetVersion(), 0);
    EXPECT_EQ(dgg.spidMax, 0u);
    EXPECT_EQ(dgg.clusters.GetBlockSize(), 10u);
    EshColorMRU mru;
    EXPECT_EQ(mru.GetType(), 0xF11A);
    EXPECT_EQ(mru.colors.GetCount(), 0u);
    EshSplitMenuColors split;
    EXPECT_EQ(split.GetType(), 0xF11E);
    EshConnectorRule rule;
    EXPECT_EQ(rule.GetVersion(), 1);
    EshSpgr spgr;
    EXPECT_EQ(spgr.GetVersion(), 1);
    EXPECT_EQ(spgr.rect.right(), 0);
}

TEST(EshSp, FlagsWord) {
    EshSp sp;
    sp.SetFlagsWord(0xFFFFFA05);  // bits 12-31 are dropped
    EXPECT_EQ(sp.fGroup, 1);
    EXPECT_EQ(sp.fPatriarch, 1);
    EXPECT_EQ(sp.fHaveAnchor, 1);
    EXPECT_EQ(sp.fHaveSpt, 1);
    EXPECT_EQ(sp.fChild, 0);
    EXPECT_EQ(sp.GetFlagsWord(), 0xA05u);
}
