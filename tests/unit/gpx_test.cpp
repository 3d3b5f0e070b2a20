// GPX for both logs: the autolog store saved and loaded as a track, the notebook as waypoints,
// the points a store takes from a file, the files refused, and the dates written times get.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "logs/autolog_gpx.h"
#include "logs/autolog_sampling.h"
#include "logs/autolog_save_load.h"
#include "logs/gpx_format.h"
#include "logs/gpx_reader.h"
#include "logs/gpx_times.h"
#include "logs/manual_log_gpx.h"
#include "logs/manual_log_text.h"
#include "platform/frontend.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/log_store.h"
#include "tests/unit/scratch_files.h"

namespace {

// Checks how points pass between GPX text and the two logs. The autolog lives in appState as
// parallel latitude, longitude and time arrays of which the first logCount entries count; tests
// fill it, save it or read GPX into it, then compare a snapshot of it and the message boxes the
// fake front end recorded. Those tests share a fixture that starts the program state afresh and
// gives them a scratch folder. The notebook tests work on character buffers of their own, and the
// date test hands its clock in, so neither needs the fixture.
std::vector<Sample> Stored() {
    std::vector<Sample> samples;
    for (int32_t i = 0; i < appState.logCount; ++i) {
        samples.push_back({appState.logLatitude[i], appState.logLongitude[i], appState.logTime[i]});
    }
    return samples;
}

// Bit for bit, so that -0 and 0 differ and nothing is let off by a rounding.
bool Same(const std::vector<Sample>& a, const std::vector<Sample>& b) {
    // Sizes are compared first so that memcmp never runs past the shorter vector. An empty vector
    // may have a null data pointer, which memcmp must not be given even for zero bytes.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Sample)) == 0);
}

// Nine significant digits tell any two different floats apart, so a mismatch found by Same is
// visible in the failure text.
std::string Show(const std::vector<Sample>& samples) {
    std::string text;
    for (const Sample& s : samples) {
        char line[96];
        std::snprintf(line, sizeof line, "(%.9g, %.9g, %.9g) ", static_cast<double>(s.lat),
                      static_cast<double>(s.lon), static_cast<double>(s.time));
        text += line;
    }
    return text;
}

// Supplies the declaration and a GPX 1.1 root, so that a case built on it differs from a good file
// only in its body.
std::string Gpx(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
           "xmlns=\"http://www.topografix.com/GPX/1/1\">" +
           body + "</gpx>\n";
}

std::string Repeated(const std::string& text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

// A track point inside `depth` elements in all, <gpx> among them.
std::string PointAtDepth(size_t depth) {
    // The elements gpx, trk, trkseg and trkpt make up four levels, so a depth of 64 adds 60 nested
    // x elements. A depth below 4 would wrap the unsigned subtraction.
    return Gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"2\">" + Repeated("<x>", depth - 4) +
               Repeated("</x>", depth - 4) + "</trkpt></trkseg></trk>");
}

class GpxFiles : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    // The fake front end and the state are reset before the main window is set up on them. The
    // boxes are cleared afterwards because tests compare the whole list of box texts, where a
    // leftover would count as a difference.
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        frontEnd.boxes.clear();     // the driving warning
        appState.journalSlot = -1;  // these tests look at the files they name, not the journal
        MakeFolder("gpx");
    }
    // Runs before the fixture's members are destroyed, so the platform is reset while frontEnd
    // still exists.
    void TearDown() override {
        platform::ResetPlatform();
        RemoveFolder();
    }

    testing_support::FakeFrontEnd frontEnd;
};

// Every float the store can hold from a fix, and the edges GPX allows, come back as they were.
TEST_F(GpxFiles, AStoreSavedAsGpxLoadsBackExactly) {
    // Times are hours, minutes and seconds run together as one number: 123529.3 is 12:35:29.3, and
    // 59.5 is just under a minute past midnight. The positions include both poles, both ends of
    // the longitude range, values close to zero and a negative zero, which Same tells from zero.
    const std::vector<Sample> store = {
        {12.980398f, 80.220582f, 123519.0f},
        {12.9810f, 80.2210f, 123529.3f},
        {-33.856784f, 151.215297f, 235959.99f},
        {90.0f, -180.0f, 0.0f},
        {-90.0f, 180.0f, 59.5f},
        {1e-7f, -3.4e-5f, 120000.001f},
        {-0.0f, 0.0f, 45.25f},
        {51.477928f, -0.001545f, 1.0f},
    };
    Store(store);
    // The capitals in the extension matter to the test: the name must still lead to GPX on saving
    // and on loading.
    ASSERT_TRUE(SaveAutolog(appState.mainWindow, Path("track.GPX").c_str()));
    EXPECT_TRUE(frontEnd.boxes.empty());
    const std::string written = ReadBytes("track.GPX");
    // A reverse search from position 0 can match only at the start, so this asks whether the file
    // begins with the text.
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\"", 0),
              0u);
    // 12.9810f is not exactly 12.981; its nine-digit form is 12.9809999, and such a form reads
    // back as the same float. Fewer digits could land on a neighbour.
    EXPECT_NE(written.find("<trkpt lat=\"12.9809999\" lon=\"80.2210007\"><time>"),
              std::string::npos);
    // The date depends on the day the test runs, so only the part from the T onward is compared.
    EXPECT_NE(written.find("T12:35:29.3Z</time>"), std::string::npos);

    // Empties the store so that the load cannot pass on samples left from the save. The journal
    // setting made in SetUp is then made again.
    ResetAppState();
    appState.journalSlot = -1;
    ASSERT_TRUE(LoadAutolog(appState.mainWindow, Path("track.GPX").c_str()));
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"points read: 8"});
    EXPECT_TRUE(Same(Stored(), store)) << Show(Stored());
}

TEST_F(GpxFiles, WhichPointsAStoreTakes) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Sample> store;
    };
    // Waypoint and route stand ahead of the tracks in the first case, so their place in the file
    // cannot be what decides. One kind is taken alone: tracks if there are some, else routes, else
    // waypoints.
    const std::string waypoint = "<wpt lat=\"1\" lon=\"2\"/>";
    const std::string route = "<rte><rtept lat=\"3\" lon=\"4\"/><rtept lat=\"5\" lon=\"6\"/></rte>";
    // Offsets are taken off to reach UTC: 14:03:22.5+02:00 becomes 12:03:22.5, stored as 120322.5,
    // and 23:30:00-01:00 passes midnight to 00:30:00, stored as 3000. A missing or unreadable time
    // gives 0 without losing the point. Signs and surrounding spaces in coordinates are accepted,
    // and so is a root without a namespace, but a trkpt from a foreign namespace is not a point.
    const Case cases[] = {
        {"TracksBeforeRoutesAndWaypointsAllSegmentsInOrder",
         Gpx(waypoint + route +
             "<trk><trkseg><trkpt lat=\"7\" lon=\"8\"/></trkseg><trkseg><trkpt lat=\"9\" "
             "lon=\"10\"/></trkseg></trk><trk><trkseg><trkpt lat=\"11\" "
             "lon=\"12\"/></trkseg></trk>"),
         {{7, 8, 0}, {9, 10, 0}, {11, 12, 0}}},
        {"RoutePointsWithoutATrack", Gpx(waypoint + route), {{3, 4, 0}, {5, 6, 0}}},
        {"WaypointsAlone", Gpx(waypoint + waypoint), {{1, 2, 0}, {1, 2, 0}}},
        {"Gpx10",
         "<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\"><wpt lat=\"-1.5\" "
         "lon=\"+2.25\"/></gpx>",
         {{-1.5f, 2.25f, 0}}},
        {"NoNamespace", "<gpx><wpt lat=\" 1.5 \" lon=\"2\"/></gpx>", {{1.5f, 2, 0}}},
        {"TimesBecomeUtcTimesOfDay",
         Gpx("<wpt lat=\"0\" lon=\"0\"><time>2024-05-01T14:03:22.5+02:00</time></wpt>"
             "<wpt lat=\"0\" lon=\"0\"><time>2024-05-01T23:30:00-01:00</time></wpt>"
             "<wpt lat=\"0\" lon=\"0\"><time>2024-05-01T07:08:09Z</time></wpt>"
             "<wpt lat=\"0\" lon=\"0\"><time>yesterday</time></wpt>"),
         {{0, 0, 120322.5f}, {0, 0, 3000.0f}, {0, 0, 70809.0f}, {0, 0, 0}}},
        {"PointsInsideForeignElementsAreNotPoints",
         "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:x=\"urn:x\"><trk><trkseg><trkpt "
         "lat=\"1\" lon=\"1\"><extensions><x:trkpt lat=\"2\" lon=\"2\"/></extensions></trkpt>"
         "<x:trkpt lat=\"3\" lon=\"3\"/></trkseg></trk></gpx>",
         {{1, 1, 0}}},
        {"ElementsNested64Deep", PointAtDepth(64), {{1, 2, 0}}},
        {"ACommentAndATagOfNearly1MiB",
         Gpx("<!--" + std::string(1000000, 'c') + "--><wpt lat=\"1\" lon=\"2\" x=\"" +
             std::string(1000000, 'v') + "\"/>"),
         {{1, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One sample is in the store beforehand, so a reader that appended instead of replacing
        // would fail the comparison.
        Store({{13, 80, 1}});
        frontEnd.boxes.clear();
        EXPECT_TRUE(ReadAutologGpx(appState.mainWindow, c.text.data(),
                                   static_cast<int32_t>(c.text.size())));
        EXPECT_TRUE(Same(Stored(), c.store)) << Show(Stored());
        EXPECT_EQ(frontEnd.BoxTexts(),
                  std::vector<std::string>{"points read: " + std::to_string(c.store.size())});
        EXPECT_EQ(appState.logLatitude[c.store.size()], 0.0f);  // the rest of the store emptied
    }
}

TEST_F(GpxFiles, BadGpxIsRefusedAndTheStoreStays) {
    // Fully expanded, the entity is only 8 times 16, or 128, characters and the waypoint is valid,
    // so size is no ground for refusing this text; the document type is.
    const std::string bomb =
        "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]><gpx><wpt lat=\"1\" lon=\"1\"><desc>&b;</desc></wpt></gpx>";
    struct Case {
        const char* name;
        std::string text;
    };
    // Limits are met from the far side here: 1 << 20 characters plus their markup exceed 1 MiB,
    // where the 1000000 of the accepted case stay below 1048576. In the last case each tag is
    // within the limit, but the 600000-character namespace belongs to the names of both p:a and
    // p:b, open together, making 1200000. CutShort ends inside the root's opening tag, which
    // closes only at character 98.
    const Case cases[] = {
        {"NotXml", "12:3,4,5,"},
        {"Empty", ""},
        {"CutShort", Gpx("<wpt lat=\"1\" lon=\"1\"/>").substr(0, 90)},
        {"ADocumentType", bomb},
        {"AnotherRoot", "<kml><wpt lat=\"1\" lon=\"1\"/></kml>"},
        {"NoPoints", Gpx("<metadata><desc>nothing</desc></metadata>")},
        {"LatitudeBeyond90", Gpx("<wpt lat=\"90.0001\" lon=\"1\"/>")},
        {"LongitudeBeyond180",
         Gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"-180.5\"/></trkseg></trk>")},
        {"NoLatitude", Gpx("<wpt lon=\"1\"/>")},
        {"ALatitudeThatIsNoNumber", Gpx("<wpt lat=\"north\" lon=\"1\"/>")},
        {"NotANumber", Gpx("<wpt lat=\"nan\" lon=\"1\"/>")},
        {"BeyondAFloat", Gpx("<wpt lat=\"1e400\" lon=\"1\"/>")},
        {"TrailingText", Gpx("<wpt lat=\"1x\" lon=\"1\"/>")},
        {"AGoodPointThenABadOne", Gpx("<wpt lat=\"1\" lon=\"1\"/><wpt lat=\"100\" lon=\"1\"/>")},
        // What expat would hold for them is refused, not only ignored.
        {"ElementsNested65Deep", PointAtDepth(65)},
        {"AMillionNestedElements",
         Gpx("<wpt lat=\"1\" lon=\"1\"/>" + Repeated("<x>", 1000000) + Repeated("</x>", 1000000))},
        {"ACommentOver1MiB",
         Gpx("<!--" + std::string(1 << 20, 'c') + "--><wpt lat=\"1\" lon=\"1\"/>")},
        {"ATagOver1MiB", Gpx("<wpt lat=\"1\" lon=\"1\" x=\"" + std::string(1 << 20, 'v') + "\"/>")},
        {"OpenNamesOver1MiB", Gpx("<p:a xmlns:p=\"" + std::string(600000, 'u') +
                                  "\"><p:b/></p:a><wpt lat=\"1\" lon=\"1\"/>")},
    };
    // Refusal is all or nothing: even when a good point comes before the bad one, both of these
    // samples must survive with their count, bit for bit.
    const std::vector<Sample> before = {{13, 80, 1}, {13.5f, 80.5f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("bad.gpx", c.text);
        Store(before);
        frontEnd.boxes.clear();
        EXPECT_FALSE(LoadAutolog(appState.mainWindow, Path("bad.gpx").c_str()));
        // The error must be the only box, so no count of points may be announced first.
        EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"Error: can't read autolog file"});
        EXPECT_TRUE(Same(Stored(), before)) << Show(Stored());
    }
}

// A file past the limit is refused before it is read: a sparse one costs no disk.
TEST_F(GpxFiles, AHugeFileIsRefusedUnread) {
    // The start is a valid file, as a file of its own it would load; truncate then stretches it
    // with zero bytes to one byte past the limit.
    WriteBytes("huge.gpx", Gpx("<wpt lat=\"1\" lon=\"1\"/>"));
    ASSERT_EQ(truncate((folder + "/huge.gpx").c_str(), kLargestGpxFile + 1), 0);
    Store({{13, 80, 1}});
    EXPECT_FALSE(LoadAutolog(appState.mainWindow, Path("huge.gpx").c_str()));
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"Error: can't read autolog file"});
    EXPECT_EQ(appState.logCount, 1);
}

TEST_F(GpxFiles, TheFirst5000PointsFillTheStore) {
    std::string points;
    // Three points more than fit. The remainder and quotient by 90 give each index its own
    // position within GPX's range: the last one kept, index 4999, lies at latitude 49, longitude
    // 55.
    for (int32_t i = 0; i < kLogSlots + 3; ++i) {
        points += "<trkpt lat=\"" + std::to_string(i % 90) + "\" lon=\"" + std::to_string(i / 90) +
                  "\"/>";
    }
    const std::string text = Gpx("<trk><trkseg>" + points + "</trkseg></trk>");
    EXPECT_TRUE(
        ReadAutologGpx(appState.mainWindow, text.data(), static_cast<int32_t>(text.size())));
    EXPECT_EQ(appState.logCount, kLogSlots);
    EXPECT_EQ(appState.logLatitude[kLogSlots - 1], static_cast<float>((kLogSlots - 1) % 90));
    EXPECT_EQ(appState.logLongitude[kLogSlots - 1], static_cast<float>((kLogSlots - 1) / 90));
    // The surplus points are dropped without an error, and the box counts those stored, not those
    // in the file.
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"points read: 5000"});
}

// Samples loaded from a foreign autolog file may lie anywhere; GPX holds only real positions.
TEST_F(GpxFiles, SamplesGpxCannotHoldAreLeftOut) {
    // Latitude 95 and longitude 181 each cost their sample its place. The time -5 costs only the
    // time, because the position beside it is real.
    Store({{13, 80, 123519}, {95, 80, 123529}, {13, 181, 123539}, {-13, -80, -5}});
    // The buffer is sized from the number of samples before writing; the length returned is what
    // the reader must be given, not the size of the buffer.
    std::vector<char> text(static_cast<size_t>(AutologGpxBudget(appState.logCount)));
    const int32_t length = WriteAutologGpx(text.data(), static_cast<int32_t>(text.size()));
    ASSERT_GT(length, 0);
    EXPECT_TRUE(ReadAutologGpx(appState.mainWindow, text.data(), length));
    // A time that is no time of day is written without one and comes back as 0.
    EXPECT_TRUE(Same(Stored(), {{13, 80, 123519}, {-13, -80, 0}})) << Show(Stored());
}

TEST(GpxDates, EachPointTakesTheDayOfTheClockOrTheDayBefore) {
    struct Case {
        const char* name;
        std::vector<float> times;
        float now;
        std::vector<int64_t> days;  // relative to today
    };
    // Days are settled from the last point backwards. A last time later than now belongs to
    // yesterday, and a time later than that of its successor to the day before it. For 233000,
    // 1000, 233000, 500 at noon: 00:05 is today, 23:30 is yesterday, 00:10 is yesterday too, and
    // the first 23:30 is two days back. Numbers that are no time of day, such as -1, copy the day
    // of the point after them.
    const Case cases[] = {
        {"AllEarlierToday", {100000, 110000, 120000}, 130000, {0, 0, 0}},
        {"TheLastStillToComeIsYesterdays", {100000, 140000}, 130000, {-1, -1}},
        {"EachStepBackOverMidnightIsADayEarlier",
         {233000, 1000, 233000, 500},
         120000,
         {-2, -1, -1, 0}},
        {"NoTimeOfDayTakesTheDayOfTheNextPoint",
         {233000, -1, 9999999, 1000},
         120000,
         {-1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int64_t> days(c.times.size());
        // Day numbers count from 1970-01-01. 20000 is an arbitrary today, subtracted again below
        // so that the results read as offsets.
        AssignDays(c.times.data(), static_cast<int32_t>(c.times.size()), GpxClock{20000, c.now},
                   days.data());
        for (int64_t& day : days) day -= 20000;
        EXPECT_EQ(days, c.days);
    }
    // AppendGpxTime returns the position after its last character, and the test writes the
    // terminator there itself.
    char text[kLongestGpxTime];
    *AppendGpxTime(text, 123519.5f, 20811) = 0;  // 2026-12-24
    EXPECT_STREQ(text, "<time>2026-12-24T12:35:19.5Z</time>");
}

// The notebook, with text before its first entry, an entry without a fix inside another's
// remarks, line breaks, and characters the text file cannot keep.
const std::u16string kNotebook =
    u"trip to the coast\r\n"
    u"1) 12h35m19s, 12deg58.8239min N, 80deg13.2349min E. caf\u00e9 & <b> \"ok\"\r\n"
    u"2) no fix 3) 06h00m09s, 33deg51.4070min S, 151deg12.9178min W. \u0141\u00f3d\u017a\t";

TEST(ManualLogGpx, ANotebookSavedAsGpxReadsBackTheSame) {
    const int32_t length = static_cast<int32_t>(kNotebook.size());
    // Budget and lengths are in different units: the notebook is measured in 16-bit characters,
    // the GPX text in bytes.
    std::vector<char> text(static_cast<size_t>(ManualLogGpxBudget(length)));
    const int32_t written =
        WriteManualLogGpx(kNotebook.data(), length, text.data(), static_cast<int32_t>(text.size()));
    ASSERT_GT(written, 0);
    const std::string gpx(text.data(), static_cast<size_t>(written));
    // XML parsers turn a bare carriage return and line feed into a line feed alone. Writing the
    // return as a character reference is what lets the notebook's line breaks come back.
    EXPECT_NE(gpx.find("<metadata><desc>trip to the coast&#13;\n</desc></metadata>"),
              std::string::npos);
    // 12 + 58.8239 / 60 is 12.9803983 and 80 + 13.2349 / 60 is 80.2205817.
    EXPECT_NE(gpx.find("<wpt lat=\"12.9803983\" lon=\"80.2205817\"><time>"), std::string::npos);
    EXPECT_NE(gpx.find("T12:35:19Z</time><name>1</name><desc>1) 12h35m19s"), std::string::npos);
    // Entry 2 has no position and so cannot be a waypoint; its text stays in the description of
    // entry 1.
    EXPECT_NE(gpx.find("caf\xc3\xa9 &amp; &lt;b&gt; &quot;ok&quot;&#13;\n2) no fix </desc>"),
              std::string::npos);
    // S and W become minus signs: 33 + 51.4070 / 60 is 33.8567833, written negative.
    EXPECT_NE(gpx.find("<wpt lat=\"-33.8567833\" lon=\"-151.2152967\">"), std::string::npos);

    std::vector<WCHAR> notebook(kManualLogCapacity, 0);
    ASSERT_TRUE(AppendManualLogGpx(notebook.data(), kManualLogCapacity, text.data(), written));
    EXPECT_EQ(std::u16string(notebook.data()), kNotebook);
}

TEST(ManualLogGpx, ForeignWaypointsBecomeEntries) {
    const std::string text =
        Gpx("<metadata><desc>Exported </desc></metadata>"
            "<wpt lat=\"-33.5\" lon=\"151.25\"><time>2024-05-01T14:03:22Z</time><name>Camp</name>"
            "<desc>by the lake</desc></wpt><wpt lat=\"0.0000001\" lon=\"-0.999999999\"/>"
            "<trk><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg></trk>");
    std::vector<WCHAR> notebook(kManualLogCapacity, 0);
    // Only the characters are copied; the zeros the buffer was filled with end the text.
    const std::u16string before = u"1) no fix ";
    std::copy(before.begin(), before.end(), notebook.begin());
    ASSERT_TRUE(AppendManualLogGpx(notebook.data(), kManualLogCapacity, text.data(),
                                   static_cast<int32_t>(text.size())));
    // The name takes the place of the number, and the nameless waypoint is numbered 2. Times and
    // remarks appear only where the file has them, and the track point adds nothing. For
    // -0.999999999 the minutes are 59.99999994, which round to 60.0000 and are carried into
    // 1deg00.0000min.
    EXPECT_EQ(std::u16string(notebook.data()),
              u"1) no fix Exported Camp) 14h03m22s, 33deg30.0000min S, 151deg15.0000min E. by "
              u"the lake 2) 0deg00.0000min N, 1deg00.0000min W. ");
}

TEST(ManualLogGpx, AFileThatFindsNoRoomOrNothingToAddIsRefused) {
    const std::string one = Gpx("<wpt lat=\"1\" lon=\"1\"><name>a</name></wpt>");
    // Filled with x up to the terminator set next, so a partial write would show as a longer text.
    std::vector<WCHAR> notebook(kManualLogCapacity, u'x');
    notebook[kManualLogCapacity - 10] = 0;  // room for 9 more characters: the entry needs more
    EXPECT_FALSE(AppendManualLogGpx(notebook.data(), kManualLogCapacity, one.data(),
                                    static_cast<int32_t>(one.size())));
    // An entry that does not fit is not added in part: the old length stands.
    EXPECT_EQ(ManualLogLength(notebook.data(), kManualLogCapacity), kManualLogCapacity - 10);

    notebook[0] = 0;
    // The file is sound and has a track point, but the notebook takes only waypoints and the
    // metadata description, so there is nothing to add.
    const std::string empty = Gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg></trk>");
    EXPECT_FALSE(AppendManualLogGpx(notebook.data(), kManualLogCapacity, empty.data(),
                                    static_cast<int32_t>(empty.size())));
    EXPECT_EQ(notebook[0], 0);
}

}  // namespace
