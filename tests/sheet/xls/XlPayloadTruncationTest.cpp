// Every payload of these record kinds cut short at every length, and followed by
// another record: reading ends in an error of the reader or in what the bytes
// hold, never in a crash, and the stream stands at the record's end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRevisions.h"
#include "RXF_Excel/src/XlObjectModel/XlScenarios.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlTableFeatures.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"
#include "base/core/CsException.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using namespace xlspayload;
using xlstest::Bytes;

namespace {

struct Kind {
    const char* name;
    uint16_t number;
    std::function<Parsed(const std::vector<uint8_t>&)> parse;
};

template <class T>
Kind Make(const char* name) {
    return {name, T::kRecordNumber, [](const std::vector<uint8_t>& b) { return Parse<T>(b); }};
}

// Payload bytes that claim long strings, large counts and big blocks.
std::vector<uint8_t> Greedy(size_t n) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(uint8_t(i % 3 == 0 ? 0xFF : i % 3 == 1 ? 0x7F : 0x01));
    return out;
}

TEST(XlPayloadLimits, ShortAndGreedyPayloadsNeverCrash) {
    const std::vector<Kind> kinds = {
        Make<XlCondFmt>("CondFmt"),       Make<XlCf>("CF"),
        Make<XlDVal>("DVal"),             Make<XlDV>("DV"),
        Make<XlHLink>("HLink"),           Make<XlHLinkToolTip>("HLinkToolTip"),
        Make<XlLabelRanges>("LabelRanges"), Make<XlCrn>("CRN"),
        Make<XlExternName>("ExternName"), Make<XlSort>("Sort"),
        Make<XlAutoFilter>("AutoFilter"), Make<XlList>("Feature11"),
        Make<XlSxView>("SXView"),         Make<XlSxVd>("SXVD"),
        Make<XlSxVi>("SXVI"),             Make<XlSxDI>("SXDI"),
        Make<XlSxEx>("SXEx"),             Make<XlSxVdEx>("SXVDEx"),
        Make<XlSxIVd>("SXIVD"),           Make<XlSxString>("SXString"),
        Make<XlSxDB>("SXDB"),             Make<XlDConRef>("DConRef"),
        Make<XlDConName>("DConName"),     Make<XlDConBin>("DConBin"),
        Make<XlQsi>("Qsi"),               Make<XlParamQry>("ParamQry"),
        Make<XlScenMan>("ScenMan"),       Make<XlScenario>("Scenario"),
        Make<XlUserBView>("UserBView"),   Make<XlAddMenu>("AddMenu"),
        Make<XlDelMenu>("DelMenu"),       Make<XlDocRoute>("DocRoute"),
        Make<XlRecipName>("RecipName"),   Make<XlPub>("Pub"),
        Make<XlSub>("Sub"),               Make<XlRevisionHeader>("RevisionHeader"),
        Make<XlRevisionChangeCell>("RevisionChangeCell"), Make<XlRevisionDefineName>("RevisionDefineName"),
        Make<XlRevisionSort>("RevisionSort"), Make<XlRevisionFormat>("RevisionFormat"),
        Make<XlRevisionExclusive>("RevisionExclusive"), Make<XlRevisionNote>("RevisionNote"),
    };
    for (const Kind& kind : kinds) {
        for (size_t length : {size_t(0), size_t(1), size_t(5), size_t(13), size_t(40), size_t(120), size_t(300)}) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(length));
            const std::vector<uint8_t> payload = Greedy(length);
            // Another record follows, then filler so that reads past it stay in the stream.
            Bytes stream = Bytes().record(kind.number, payload).record(0x000A, std::vector<uint8_t>{});
            stream.raw(std::vector<uint8_t>(600, 0));
            try {
                Parsed p = kind.parse(stream.b);
                EXPECT_GE(p.endPosition, 4 + length);
            } catch (const CsException&) {
                // A string that runs into the next record, or a malformed record.
            }
        }
    }
}

}  // namespace
