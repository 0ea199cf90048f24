// Drawings of Word, Excel and PowerPoint files written by other programs, read by
// our record tree and written back by it into a copy of the file (same streams,
// same places, the copy written by the compound-file writer); LibreOffice then
// opens the original and the copy and must show the same shapes in the same
// places. Skipped without soffice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EshTestStream.h"
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "RXF_officecommon/src/officeart/EshRecordTree.h"
#include "base/cfb/SsrwOO.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"
#include "tests/support/CompoundFileCopy.h"
#include "tests/support/OfficePeer.h"
#include "tests/support/TempFolder.h"

namespace {

using cfbcopy::Bytes;
using cfbcopy::File;
using cfbcopy::ReadWholeStream;
using cfbcopy::Streams;

void UseDefaultFileOps() {
    if (!VRN::LMInstalledFileOperations())
        VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
}

// Every stream of the file, by path; storages walked with a stack of their own.
Streams ReadAllStreams(const std::string& path) {
    Streams out;
    File in(path, "rb");
    if (!in.h) return out;
    SsrwOORootStorage root;
    root.Open(in.h, SSRW_READ);
    std::vector<std::unique_ptr<SsrwOOStorage>> opened;
    std::vector<std::pair<SsrwOOStorage*, std::string>> pending = {{&root, ""}};
    while (!pending.empty()) {
        auto [storage, prefix] = pending.back();
        pending.pop_back();
        int32_t count = 0;
        std::unique_ptr<SsrwOOStatInfo[]> children(storage->Enumerate(count));
        for (int32_t i = 0; i < count; ++i) {
            SsrwOOStatInfo& child = children[i];
            const std::string name = prefix + child.GetName();
            if (child.IsStream()) {
                out[name] = ReadWholeStream(*storage, child);
            } else {
                opened.emplace_back(storage->OpenStorage(child.GetNameUtf16()));
                pending.emplace_back(opened.back().get(), name + "/");
            }
        }
    }
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->Close(false);
    root.Close(false);
    return out;
}

// Where one drawing lies: pieces of one stream whose bytes, one after another,
// are the drawing's top-level record (in Excel the bodies of the records that
// carry it, in Word and PowerPoint one piece).
struct Piece {
    uint32_t at, size;
};
struct Place {
    std::string stream;
    std::vector<Piece> pieces;
    std::string what;
    // PowerPoint: where the headers of the records around the drawing are, so
    // that a drawing written to another length can be carried.
    std::vector<uint32_t> around;
    bool resizable = false;
};

Bytes Gather(const Bytes& stream, const Place& place) {
    Bytes out;
    for (const Piece& p : place.pieces) out.insert(out.end(), stream.begin() + p.at, stream.begin() + p.at + p.size);
    return out;
}

void Scatter(Bytes& stream, const Place& place, const Bytes& bytes) {
    size_t from = 0;
    for (const Piece& p : place.pieces) {
        std::copy(bytes.begin() + from, bytes.begin() + from + p.size, stream.begin() + p.at);
        from += p.size;
    }
}

bool IsDrawingContainer(uint16_t type, uint8_t version) { return version == 0xF && type >= 0xF000 && type <= 0xF122; }

// The complete top-level drawing records one after another in a run of pieces
// of the stream (stray bytes skipped: a Word drawing's one-byte label).
void SplitRecords(const Bytes& data, const std::string& stream, const std::vector<Piece>& run, const std::string& what,
                  std::vector<Place>& out) {
    Bytes joined;
    std::vector<uint32_t> origin;
    for (const Piece& p : run) {
        joined.insert(joined.end(), data.begin() + p.at, data.begin() + p.at + p.size);
        for (uint32_t k = 0; k < p.size; ++k) origin.push_back(p.at + k);
    }
    size_t pos = 0;
    while (pos + 8 <= joined.size()) {
        const uint16_t vi = Get16(joined, pos), type = Get16(joined, pos + 2);
        const uint32_t length = Get32(joined, pos + 4);
        if (IsDrawingContainer(type, vi & 0xF) && length <= joined.size() - pos - 8) {
            Place place{stream, {}, what, {}, false};
            for (size_t k = pos; k < pos + 8 + length; ++k) {
                if (!place.pieces.empty() && place.pieces.back().at + place.pieces.back().size == origin[k])
                    ++place.pieces.back().size;
                else
                    place.pieces.push_back({origin[k], 1});
            }
            out.push_back(place);
            pos += 8 + length;
        } else {
            ++pos;
        }
    }
}

// The places in the Data stream that Word's character runs give for their
// pictures (the location property of each run's properties, form-field data
// left out), each once.
std::vector<uint32_t> WordPictureLocations(const Bytes& fib, const Bytes& table) {
    std::vector<uint32_t> out;
    const uint32_t fc = Get32(fib, 0xFA), lcb = Get32(fib, 0xFE);
    if (lcb < 4 || static_cast<uint64_t>(fc) + lcb > table.size()) return out;
    const uint32_t pages = (lcb - 4) / 8;
    for (uint32_t i = 0; i < pages; ++i) {
        const uint64_t page = static_cast<uint64_t>(Get32(table, fc + 4 * (pages + 1) + 4 * i)) * 512;
        if (page + 512 > fib.size()) continue;
        const uint32_t runs = fib[page + 511];
        for (uint32_t run = 0; run < runs && 4 * (runs + 1) + run < 511; ++run) {
            const uint32_t at = fib[page + 4 * (runs + 1) + run] * 2;
            if (at == 0 || at >= 511) continue;
            const uint32_t end = std::min<uint32_t>(511, at + 1 + fib[page + at]);
            uint32_t p = at + 1;
            bool formData = false, found = false;
            uint32_t location = 0;
            while (p + 2 <= end) {
                const uint16_t sprm = Get16(fib, page + p);
                p += 2;
                // Operand sizes by the property's size code; 6: a length byte first.
                static const uint8_t kOperand[8] = {1, 1, 2, 4, 2, 2, 0, 3};
                const uint32_t operand = (sprm >> 13) != 6 ? kOperand[sprm >> 13] : p < end ? 1u + fib[page + p] : 1u;
                if (p + operand > end) break;
                if (sprm == 0x6A03) location = Get32(fib, page + p), found = true;
                if (sprm == 0x0806) formData = fib[page + p] != 0;
                p += operand;
            }
            if (found && !formData && std::find(out.begin(), out.end(), location) == out.end())
                out.push_back(location);
        }
    }
    return out;
}

// Word: the drawing group and drawings in the table stream's range that the file
// information block gives for them, and the shape of each picture in the Data
// stream, after the picture's fixed header (and the name of a linked one).
std::vector<Place> WordDrawings(const Streams& streams) {
    std::vector<Place> out;
    const Bytes& fib = streams.at("WordDocument");
    if (fib.size() < 0x232) return out;
    const std::string table = (Get16(fib, 0x0A) & 0x0200) ? "1Table" : "0Table";
    const uint32_t fc = Get32(fib, 0x22A), lcb = Get32(fib, 0x22E);
    const Bytes& data = streams.at(table);
    if (static_cast<uint64_t>(fc) + lcb > data.size()) return out;
    SplitRecords(data, table, {{fc, lcb}}, "table stream", out);
    auto pictures = streams.find("Data");
    if (pictures == streams.end()) return out;
    const Bytes& d = pictures->second;
    for (uint32_t at : WordPictureLocations(fib, data)) {
        if (static_cast<uint64_t>(at) + 0x44 + 8 > d.size()) continue;
        const uint32_t size = Get32(d, at);
        const uint16_t header = Get16(d, at + 4), mode = Get16(d, at + 6);
        if (header != 0x44 || size > d.size() - at) continue;
        uint32_t shape = at + header;
        if (mode == 0x66) shape += 1 + d[shape];  // the linked picture's name
        if (shape + 8 > at + size) continue;
        const uint16_t vi = Get16(d, shape), type = Get16(d, shape + 2);
        const uint32_t length = Get32(d, shape + 4);
        if (type == 0xF004 && (vi & 0xF) == 0xF && length <= at + size - shape - 8)
            out.push_back({"Data", {{shape, 8 + length}}, "picture shape", {}, false});
    }
    return out;
}

// Excel: the drawing group in MSODRAWINGGROUP and its CONTINUE records, each
// sheet's drawing in its MSODRAWING records (and their CONTINUE records).
std::vector<Place> ExcelDrawings(const Streams& streams) {
    std::vector<Place> out;
    const Bytes& data = streams.at("Workbook");
    std::vector<Piece> group;
    std::vector<std::vector<Piece>> sheets, open;
    uint16_t last = 0;
    size_t pos = 0;
    while (pos + 4 <= data.size()) {
        const uint16_t type = Get16(data, pos), length = Get16(data, pos + 2);
        if (pos + 4 + length > data.size()) break;
        const Piece body{static_cast<uint32_t>(pos + 4), length};
        if (type == 0x0809) {
            open.emplace_back();
        } else if (type == 0x000A && !open.empty()) {
            sheets.push_back(open.back());
            open.pop_back();
        } else if (type == 0x00EB || (type == 0x003C && last == 0x00EB)) {
            group.push_back(body);
        } else if ((type == 0x00EC || (type == 0x003C && last == 0x00EC)) && !open.empty()) {
            open.back().push_back(body);
        }
        if (type != 0x003C) last = type;
        pos += 4 + length;
    }
    SplitRecords(data, "Workbook", group, "drawing group", out);
    for (size_t s = 0; s < sheets.size(); ++s) SplitRecords(data, "Workbook", sheets[s], "sheet drawing", out);
    return out;
}

// PowerPoint: drawing records anywhere in the record tree of the document stream.
std::vector<Place> PowerPointDrawings(const Streams& streams) {
    std::vector<Place> out;
    const std::string name = "PowerPoint Document";
    const Bytes& data = streams.at(name);
    struct Open {
        size_t next, end;
        uint32_t header;
    };
    std::vector<Open> stack = {{0, data.size(), 0}};
    while (!stack.empty()) {
        Open& top = stack.back();
        if (top.next + 8 > top.end) {
            stack.pop_back();
            continue;
        }
        const size_t pos = top.next;
        const uint16_t vi = Get16(data, pos), type = Get16(data, pos + 2);
        const uint32_t length = Get32(data, pos + 4);
        if (length > top.end - pos - 8) {
            stack.pop_back();
            continue;
        }
        top.next = pos + 8 + length;
        if (IsDrawingContainer(type, vi & 0xF)) {
            Place place{name, {{static_cast<uint32_t>(pos), 8 + length}}, "document stream", {}, true};
            for (size_t k = 1; k < stack.size(); ++k) place.around.push_back(stack[k].header);
            out.push_back(place);
        } else if ((vi & 0xF) == 0xF) {
            stack.push_back({pos + 8, pos + 8 + length, static_cast<uint32_t>(pos)});
        }
    }
    return out;
}

std::vector<Place> Drawings(const Streams& streams) {
    if (streams.count("WordDocument")) return WordDrawings(streams);
    if (streams.count("Workbook")) return ExcelDrawings(streams);
    if (streams.count("PowerPoint Document")) return PowerPointDrawings(streams);
    return {};
}

// The drawing read by our record tree and written back by it.
Bytes Rewrite(const Bytes& bytes) {
    EshTestStream in(bytes);
    EshObjectFactory factory;
    factory.SetCreateGenericAtoms(true);
    EshRecordTree tree;
    tree.Read(*in, factory);
    EshTestStream out(static_cast<uint32_t>(bytes.size() * 2 + 4096));
    tree.Write(*out);
    return out.Bytes(out->Tell());
}

// What the rewriting did, for the test's record.
struct Rewritten {
    Streams streams;  // the changed streams
    size_t drawings = 0, written = 0, changed = 0, resized = 0;
    std::string skipped;  // the drawings left as they were, and why
};

void Add32(Bytes& b, size_t at, int64_t delta) {
    const uint32_t v = static_cast<uint32_t>(Get32(b, at) + delta);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Puts a PowerPoint drawing written to another length in its place: the records
// around it grow with it, and every stream offset past it moves (the persist
// directories, the edit records' links, the current user's last edit).
void ResizePowerPoint(Streams& streams, const Streams& original, const Place& place, const Bytes& now) {
    const Piece old = place.pieces.front();
    const int64_t delta = static_cast<int64_t>(now.size()) - old.size;
    Bytes& data = streams.at(place.stream);
    for (uint32_t header : place.around) Add32(data, header + 4, delta);
    data.erase(data.begin() + old.at, data.begin() + old.at + old.size);
    data.insert(data.begin() + old.at, now.begin(), now.end());
    auto moved = [&](Bytes& b, size_t at) {
        if (at + 4 <= b.size() && Get32(b, at) > old.at) Add32(b, at, delta);
    };
    size_t pos = 0;
    while (pos + 8 <= data.size()) {
        const uint16_t type = Get16(data, pos + 2);
        const uint32_t length = Get32(data, pos + 4);
        const size_t body = pos + 8, end = std::min(data.size(), body + length);
        if (type == 0x1772) {  // persist directory: runs of (id and count, offsets)
            size_t at = body;
            while (at + 4 <= end) {
                const uint32_t count = Get32(data, at) >> 20;
                at += 4;
                for (uint32_t k = 0; k < count && at + 4 <= end; ++k, at += 4) moved(data, at);
            }
        } else if (type == 0x0FF5 && length >= 16) {  // edit: the previous edit, its directory
            moved(data, body + 8);
            moved(data, body + 12);
        }
        pos = body + length;
    }
    auto user = streams.find("Current User");
    if (user == streams.end() && original.count("Current User"))
        user = streams.emplace("Current User", original.at("Current User")).first;
    if (user != streams.end()) moved(user->second, 16);
}

// Writes back every drawing. One that our writer's normalised property tables
// make longer or shorter is carried in PowerPoint (ResizePowerPoint) and left as
// it was in Word and Excel, where its length is also held by the records that
// carry it (the file information block and the offsets after it in the table
// stream; the carrying records, their split at each shape and the offsets of
// the sheets and cell index after them in Excel). The fixtures' Word and Excel
// drawings all write to their own length.
Rewritten RewriteDrawings(const Streams& original) {
    Rewritten r;
    const std::vector<Place> places = Drawings(original);
    r.drawings = places.size();
    // Last first: moving what follows a drawing leaves the places before it.
    for (size_t i = places.size(); i-- > 0;) {
        const Place& place = places[i];
        Bytes& stream = r.streams.count(place.stream) ? r.streams[place.stream]
                                                      : (r.streams[place.stream] = original.at(place.stream));
        const Bytes was = Gather(stream, place);
        const Bytes now = Rewrite(was);
        if (now.size() != was.size() && place.resizable) {
            ResizePowerPoint(r.streams, original, place, now);
            ++r.written;
            ++r.resized;
            ++r.changed;
            continue;
        }
        if (now.size() != was.size()) {
            r.skipped += "drawing " + std::to_string(i) + " (" + place.what + ", " + std::to_string(was.size()) +
                         " bytes) writes " + std::to_string(now.size()) + " bytes; ";
            continue;
        }
        Scatter(stream, place, now);
        ++r.written;
        r.changed += now != was;
    }
    return r;
}

// The shapes of a flat ODF document, one line each: the element and its place
// and size; for a custom shape's outline, its kind, frame, adjust values and path.
std::vector<std::string> Shapes(const std::string& xml) {
    static const char* const kShapes[] = {"custom-shape", "rect", "ellipse", "circle", "line", "polyline",
                                          "polygon", "path", "frame", "g", "connector", "caption", "measure",
                                          "control", "regular-polygon", "page-thumbnail", "enhanced-geometry"};
    static const char* const kGeometry[] = {"svg:x", "svg:y", "svg:width", "svg:height", "svg:x1", "svg:y1",
                                            "svg:x2", "svg:y2", "draw:type", "svg:viewBox", "draw:modifiers",
                                            "draw:enhanced-path"};
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = xml.find("<draw:", at)) != std::string::npos) {
        at += 6;
        const size_t nameEnd = xml.find_first_of(" \t\r\n/>", at);
        if (nameEnd == std::string::npos) break;
        const std::string name = xml.substr(at, nameEnd - at);
        if (std::find_if(std::begin(kShapes), std::end(kShapes), [&](const char* s) { return name == s; }) ==
            std::end(kShapes))
            continue;
        const size_t tagEnd = xml.find('>', nameEnd);
        const std::string tag = xml.substr(nameEnd, tagEnd == std::string::npos ? std::string::npos : tagEnd - nameEnd);
        std::string shape = name;
        for (const char* g : kGeometry) {
            const std::string key = std::string(" ") + g + "=\"";
            const size_t v = tag.find(key);
            if (v == std::string::npos) continue;
            const size_t from = v + key.size();
            shape += std::string(" ") + g + "=" + tag.substr(from, tag.find('"', from) - from);
        }
        out.push_back(shape);
    }
    return out;
}

struct Case {
    const char* fixture;
    const char* format;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.fixture; }
};

class EshDrawingOfficePeer : public ::testing::TestWithParam<Case> {};

TEST_P(EshDrawingOfficePeer, RewrittenDrawingsShowTheSameShapes) {
    if (!officepeer::Available()) GTEST_SKIP() << "LibreOffice (soffice) not installed";
    UseDefaultFileOps();
    const Case& c = GetParam();
    const std::string original = std::string("fixtures/") + c.fixture;
    const Streams streams = ReadAllStreams(original);
    ASSERT_FALSE(streams.empty());
    const Rewritten r = RewriteDrawings(streams);
    RecordProperty("drawings", std::to_string(r.drawings));
    RecordProperty("written", std::to_string(r.written));
    RecordProperty("changed", std::to_string(r.changed));
    RecordProperty("resized", std::to_string(r.resized));
    if (!r.skipped.empty()) RecordProperty("skipped", r.skipped);
    std::printf("%s: %zu drawings, %zu written back (%zu with other bytes, %zu with another length); left: %s\n",
                c.fixture, r.drawings, r.written, r.changed, r.resized, r.skipped.empty() ? "none" : r.skipped.c_str());
    ASSERT_GT(r.written, 0u) << r.skipped;

    TempFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string name = c.fixture;
    const std::string copy = scratch / name.substr(name.rfind('/') + 1);
    size_t used = 0;
    ASSERT_NO_THROW(used = cfbcopy::CopyCompoundFile(original, copy, r.streams));
    EXPECT_EQ(used, r.streams.size());
    if (HasFatalFailure()) return;

    // The copy holds what was written, where it was put.
    const Streams reread = ReadAllStreams(copy);
    for (const auto& [path, bytes] : r.streams) EXPECT_EQ(reread.at(path), bytes) << path;
    EXPECT_EQ(reread.size(), streams.size());

    TempFolder before, after;
    const auto expected = officepeer::Convert(original, c.format, before);
    ASSERT_TRUE(expected.produced) << expected.log;
    const auto got = officepeer::Convert(copy, c.format, after);
    ASSERT_TRUE(got.produced) << got.log;
    const std::vector<std::string> shown = Shapes(officepeer::ReadWhole(expected.outputPath));
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(Shapes(officepeer::ReadWhole(got.outputPath)), shown);
}

INSTANTIATE_TEST_SUITE_P(Documents, EshDrawingOfficePeer,
                         ::testing::Values(Case{"word/word_drawing.doc", "fodt"},
                                           Case{"sheet/sheet_charts_images.xls", "fods"},
                                           Case{"slides/slides_deck.ppt", "fodp"}),
                         [](const auto& info) {
                             std::string n = info.param.fixture;
                             n = n.substr(n.rfind('/') + 1);
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
