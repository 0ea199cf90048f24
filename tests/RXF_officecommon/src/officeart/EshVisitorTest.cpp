// Double dispatch: which visit each visitor family reaches for atoms, containers
// and record classes, the fall-back chain, and a visit's result passed through.
#include <gtest/gtest.h>

#include <string>

#include "RXF_officecommon/src/officeart/EshOpt.h"
#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "RXF_officecommon/src/officeart/EshRecords.h"
#include "RXF_officecommon/src/officeart/EshVisitor.h"

namespace {

class PlainRecorder : public EshVisitor {
public:
    std::string seen;
    bool VisitAtom(EshAtom& a) override {
        seen = "atom";
        return EshVisitor::VisitAtom(a);
    }
    bool VisitContainer(EshContainer& c) override {
        seen = "container";
        return true;
    }
    bool VisitObject(EshObject&) override {
        if (seen.empty()) seen = "object";
        return true;
    }
};

class SpOnly : public EshDataModelVisitor {
public:
    std::string seen;
    bool result = true;
    bool Visit(EshSp&) override {
        seen = "sp";
        return result;
    }
    bool Visit(EshRectAtom&) override {
        seen = "rect";
        return true;
    }
    bool VisitAtom(EshAtom&) override {
        seen = "atom";
        return true;
    }
    bool VisitObject(EshObject&) override {
        seen = "object";
        return true;
    }
};

class Nothing : public EshDataModelVisitor {};

class ClientVisitor : public EshClientDataModelVisitor {
public:
    std::string seen;
    bool Visit(EshOpt&) override {
        seen = "opt";
        return true;
    }
};

// A client record class of a format, dispatched through the format's visitor.
class TestClientVisitor;
class TestClientAnchor : public EshAtom {
public:
    TestClientAnchor() : EshAtom(0xF010, 0) {}
    bool Accept(EshVisitor& v) override;
};
class TestClientVisitor : public EshClientDataModelVisitor {
public:
    std::string seen;
    virtual bool Visit(TestClientAnchor&) {
        seen = "client anchor";
        return true;
    }
    using EshDataModelVisitor::Visit;
};
bool TestClientAnchor::Accept(EshVisitor& v) {
    return MaybeClientSpecificVisitor<TestClientVisitor>::visitObject<TestClientAnchor>(*this, v);
}

}  // namespace

TEST(EshVisitor, PlainVisitorSeesAtomsContainersObjects) {
    PlainRecorder p;
    EshSp sp;
    EXPECT_TRUE(sp.Accept(p));
    EXPECT_EQ(p.seen, "atom");
    p.seen.clear();
    EshContainer c(0xF004);
    c.Accept(p);
    EXPECT_EQ(p.seen, "container");
    p.seen.clear();
    EshObject shape(EshObjectKind::Shape);
    shape.Accept(p);
    EXPECT_EQ(p.seen, "object");
    p.seen.clear();
    EshOpt opt;
    opt.Accept(p);
    EXPECT_EQ(p.seen, "atom");
}

TEST(EshVisitor, DataModelVisitorReachesRecordVisit) {
    SpOnly v;
    EshSp sp;
    EXPECT_TRUE(sp.Accept(v));
    EXPECT_EQ(v.seen, "sp");
    EshChildAnchor anchor;
    anchor.Accept(v);
    EXPECT_EQ(v.seen, "rect");
    EshSpgr spgr;
    v.seen.clear();
    spgr.Accept(v);
    EXPECT_EQ(v.seen, "rect");
    EshRawAtom raw(0xF015, 0);
    raw.Accept(v);
    EXPECT_EQ(v.seen, "atom");  // not overridden: falls back to VisitAtom
    EshAtom plain(0xF00C, 0);
    v.seen.clear();
    plain.Accept(v);
    EXPECT_EQ(v.seen, "atom");
    EshObject shape(EshObjectKind::Shape);
    shape.Accept(v);
    EXPECT_EQ(v.seen, "object");
}

TEST(EshVisitor, FalseStopsAccept) {
    SpOnly v;
    v.result = false;
    EshSp sp;
    EXPECT_FALSE(sp.Accept(v));
}

TEST(EshVisitor, VisitorThatOverridesNothingReturnsTrue) {
    Nothing v;
    EshSp sp;
    EshDgg dgg;
    EshContainer c(0xF000);
    EshBSE bse;
    EshMetafileBlip emf;
    EXPECT_TRUE(sp.Accept(v));
    EXPECT_TRUE(dgg.Accept(v));
    EXPECT_TRUE(c.Accept(v));
    EXPECT_TRUE(bse.Accept(v));
    EXPECT_TRUE(emf.Accept(v));
}

TEST(EshVisitor, ClientVisitorReachesSharedVisits) {
    ClientVisitor v;
    EshOpt opt;
    opt.Accept(v);
    EXPECT_EQ(v.seen, "opt");
}

TEST(EshVisitor, ClientRecordsReachOnlyTheirFormatsVisitor) {
    TestClientAnchor anchor;
    TestClientVisitor client;
    anchor.Accept(client);
    EXPECT_EQ(client.seen, "client anchor");
    SpOnly dataModel;
    anchor.Accept(dataModel);
    EXPECT_EQ(dataModel.seen, "atom");
    PlainRecorder plain;
    anchor.Accept(plain);
    EXPECT_EQ(plain.seen, "atom");
}
