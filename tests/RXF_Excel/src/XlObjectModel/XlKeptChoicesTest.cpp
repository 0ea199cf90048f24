// The print choices of a sheet's page setup and the envelope, link-update and
// list-border choices of a workbook, held in the settings objects that carry them
// from a file read to the file written: copied with the rest, cleared by Reset.
#include <gtest/gtest.h>

#include "RXF_Excel/src/XlObjectModel/XlPageSetup.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookGlobals.h"

TEST(XlPageProperties, PrintChoicesAreCopiedAndReset) {
    XlPageProperties p;
    EXPECT_EQ(p.endNotes, 0);
    EXPECT_EQ(p.printErrors, 0);
    EXPECT_EQ(p.otherHighSetupFlags, 0);
    p.endNotes = 1;
    p.printErrors = 3;
    p.otherHighSetupFlags = 0x10;
    XlPageProperties q;
    q.Assign(p);
    EXPECT_EQ(q.endNotes, 1);
    EXPECT_EQ(q.printErrors, 3);
    EXPECT_EQ(q.otherHighSetupFlags, 0x10);
    q.Reset();
    EXPECT_EQ(q.endNotes, 0);
    EXPECT_EQ(q.printErrors, 0);
    EXPECT_EQ(q.otherHighSetupFlags, 0);
}

TEST(XlDocumentProperties, WorkbookChoicesAreCopiedAndReset) {
    XlDocumentProperties p;
    EXPECT_FALSE(p.envelopeInitDone);
    EXPECT_EQ(p.updateLinks, 0);
    EXPECT_FALSE(p.hideBorderUnselectedLists);
    p.envelopeInitDone = true;
    p.updateLinks = 2;
    p.hideBorderUnselectedLists = true;
    XlDocumentProperties q(p);
    EXPECT_TRUE(q.envelopeInitDone);
    EXPECT_EQ(q.updateLinks, 2);
    EXPECT_TRUE(q.hideBorderUnselectedLists);
    q.Reset();
    EXPECT_FALSE(q.envelopeInitDone);
    EXPECT_EQ(q.updateLinks, 0);
    EXPECT_FALSE(q.hideBorderUnselectedLists);
}
