// The desktop's analytics file: one valid JSON object a line, the parameter text kept as the
// game sent it, whatever bytes it holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <fstream>

#include <rapidjson/document.h>

#include "DesktopFixture.h"
#include "app/desktop/AnalyticsLog.h"
#include "engine/Director.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"
#include "game/screens/HomeScene.h"

namespace fs = std::filesystem;
using app::desktop::analyticsLine;
using app::desktop::toValidUtf8;

namespace {

// Sends events to the desktop analytics log through button presses, PCTrackEvent and direct track
// calls, and reads the file back through readEvents, which turns each good line into an Event. Two
// tests skip the file and check the line builder and the UTF-8 repair on their own. The failure
// tests open extra logs on paths that refuse writing and look for the reason in the captured log
// lines. The line listener is static, shared by separate log objects, so the test that sets it
// must also clear it.
struct Event {
    std::string event;
    std::string params;
    // Stays false when "time" is missing or is not a 64-bit integer, so readEvents accepts such a
    // line and the caller decides whether that is an error.
    bool timeIsANumber = false;
};

/// Every line of the file, parsed; a line that is not a JSON object fails the test.
std::vector<Event> readEvents(const fs::path& path) {
    std::vector<Event> events;
    // A file that does not exist yet gives no lines, so the result is empty and no failure is
    // added here; callers catch it through the event count.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        rapidjson::Document doc;
        doc.Parse(line.c_str(), line.size());
        EXPECT_FALSE(doc.HasParseError()) << line;
        // A bad line is reported and skipped while reading goes on, so the returned count covers
        // only usable events.
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("event") || !doc.HasMember("params")) {
            ADD_FAILURE() << "not an event: " << line;
            continue;
        }
        // Built from pointer and length because a decoded JSON string may hold a NUL, where a
        // plain C string would end early.
        events.push_back({{doc["event"].GetString(), doc["event"].GetStringLength()},
                          {doc["params"].GetString(), doc["params"].GetStringLength()},
                          doc.HasMember("time") && doc["time"].IsInt64()});
    }
    return events;
}

class DesktopAnalyticsTest : public desktoptest::DesktopFixture {
protected:
    fs::path file() const { return fs::path(dataDir()) / "analytics.jsonl"; }
};

TEST_F(DesktopAnalyticsTest, TheSoundSwitchAndTheRateButtonWriteTheirEvents) {
    GameManager::getInstance()->loadScene(HomeScene::createScene(), false);
    stepFrame();

    ASSERT_TRUE(press("settings"));
    runSeconds(kEntrance);
    ASSERT_TRUE(press("sound"));
    ASSERT_TRUE(press("close"));
    runSeconds(kExit);
    ASSERT_TRUE(press("rate_app"));  // home's button opens the popup...
    runSeconds(kEntrance);
    ASSERT_TRUE(press("rate_app"));  // ...whose own button, on top, rates

    const std::vector<Event> events = readEvents(file());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, "sound_off");
    // No parameters means an empty string, not an empty JSON object.
    EXPECT_EQ(events[0].params, "");
    EXPECT_EQ(events[1].event, "rate_app");
    // The parameters are JSON text carried inside a JSON string, so this compares text: another
    // key order or an added space would fail.
    EXPECT_EQ(events[1].params, R"({"triggered_by":"home_scene"})");
    for (const Event& e : events) EXPECT_TRUE(e.timeIsANumber) << e.event;
    EXPECT_EQ(urls, std::vector<std::string>{app::desktop::ratePageUrl()}) << "rating opens the store page";
}

TEST_F(DesktopAnalyticsTest, EveryLineIsValidJsonWhateverTheTextHolds) {
    struct Case {
        const char* name;
        std::string event;
        std::string params;
        std::string expectedParams;
    };
    // The NUL case gives its length, 3, because the literal alone would end after "a". In the
    // broken case the lone FF and the final C3, which has no continuation byte, each become the
    // three bytes EF BF BD.
    const Case cases[] = {
        {"quotes and backslashes", "e", R"({"a":"b\"c"} \ )", R"({"a":"b\"c"} \ )"},
        {"a line break", "e", "one\ntwo\r\n", "one\ntwo\r\n"},
        {"a NUL byte", "e", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"non-ASCII", "caf\xC3\xA9", "\xF0\x9F\x98\x80 \xE2\x80\xA6", "\xF0\x9F\x98\x80 \xE2\x80\xA6"},
        {"broken UTF-8", "e", "ok\xFFok\xC3", "ok\xEF\xBF\xBDok\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The time is too large for 32 bits, so reading the same number back below also shows that
        // it was not narrowed on the way.
        const std::string line = analyticsLine(c.event, c.params, 1700000000123);
        // A line break in the parameters must be escaped, since a raw one would split the event in
        // two for readEvents. The builder adds no line end of its own either.
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one event, one line";
        rapidjson::Document doc;
        doc.Parse(line.c_str(), line.size());
        ASSERT_FALSE(doc.HasParseError()) << line;
        EXPECT_EQ(std::string(doc["event"].GetString(), doc["event"].GetStringLength()), c.event);
        EXPECT_EQ(std::string(doc["params"].GetString(), doc["params"].GetStringLength()), c.expectedParams);
        EXPECT_EQ(doc["time"].GetInt64(), 1700000000123);
    }
}

TEST_F(DesktopAnalyticsTest, OnlyWellFormedUtf8PassesUnchanged) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // U+FFFD, the replacement character, in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    // Each rejected byte gets its own replacement, not each broken sequence: the surrogate ED A0
    // 80 gives three, and E2 82 cut off before its last byte gives two.
    const Case cases[] = {
        {"plain", "abc", "abc"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"overlong slash", "\xC0\xAF", r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"cut short at the end", "a\xE2\x82", "a" + r + r},
        {"stray continuation", "\x80z", r + "z"},
    };
    for (const Case& c : cases) {
        bool changed = false;
        EXPECT_EQ(toValidUtf8(c.in, &changed), c.out) << c.name;
        // The flag must be set exactly when the text differs, so valid input has to leave it
        // false.
        EXPECT_EQ(changed, c.in != c.out) << c.name;
    }
}

TEST_F(DesktopAnalyticsTest, EventsAreAppendedAsTheyHappen) {
    desktop->analytics().track("first", "");
    // Reading between the two events shows that the first has reached the file without waiting for
    // a later write or for the log to close.
    EXPECT_EQ(readEvents(file()).size(), 1u) << "written before the next event";
    PCTrackEvent("second", "{}");
    const auto events = readEvents(file());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].event, "second");
    EXPECT_EQ(events[1].params, "{}");
}

TEST_F(DesktopAnalyticsTest, AFileThatCannotBeWrittenLosesOnlyThatEvent) {
    // The parent folder does not exist and the log is not expected to create it, so opening the
    // file fails.
    app::desktop::AnalyticsLog log((fs::path(dataDir()) / "missing-folder" / "analytics.jsonl").string());
    log.track("lost", "");
    bool reported = false;
    // rfind with position 0 matches only at the start of the line, so this is a prefix test.
    for (const std::string& line : logLines()) reported |= line.rfind("[desktop] cannot write the analytics event 'lost'", 0) == 0;
    EXPECT_TRUE(reported);
    desktop->analytics().track("kept", "");
    EXPECT_EQ(readEvents(file()).size(), 1u);
}

// Something planted where the file goes: the event is lost with a line saying why, at once. A
// FIFO nobody reads would otherwise hold the game still at its first event.
TEST_F(DesktopAnalyticsTest, OnlyAPlainFileIsWrittenAndNothingElseHoldsTheGame) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;
        bool reader;  // a FIFO with someone reading it
        const char* why;
    };
    // A failed ASSERT returns from this lambda only, not from the test that calls it.
    const auto fifo = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
    const Case cases[] = {
        {"a FIFO nobody reads", fifo, false, "it is not a regular file"},
        {"a FIFO being read", fifo, true, "it is not a regular file"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, false, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path planted = fs::path(dataDir()) / "planted.jsonl";
        c.plant(planted);
        // O_NONBLOCK lets the read end open without waiting for a writer. With a reader present a
        // writer could open the FIFO at once, so this case shows that the file type itself is
        // checked.
        const int reader = c.reader ? ::open(planted.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        // Every case uses the same path, so a message left from the previous case could otherwise
        // pass for this one.
        headless().clearLogLines();

        std::atomic<bool> done{false};
        // The event is written on its own thread so that a blocked open shows up as a failure
        // instead of hanging the test.
        std::thread writer([&] {
            app::desktop::AnalyticsLog(planted.string()).track("held", "");
            done = true;
        });
        // Waits at most 500 times 10 ms, about five seconds, and stops as soon as the writer is
        // done.
        for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        int release = -1;
        if (!done) {
            ADD_FAILURE() << "the event is still waiting on the file";
            release = ::open(planted.c_str(), O_RDONLY | O_NONBLOCK);  // a reader lets the writer go
        }
        writer.join();
        if (release >= 0) ::close(release);
        if (reader >= 0) {
            char byte;
            // With no data, read gives 0 once no writer is left, or -1; a result of 1 would mean
            // that a byte got through.
            EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing is written into it";
            ::close(reader);
        }
        bool reported = false;
        for (const std::string& line : logLines())
            reported |= line.find("cannot write the analytics event 'held' to '" + planted.string() +
                                  "': " + c.why) != std::string::npos;
        EXPECT_TRUE(reported);
        // The next case plants at the same path, and mkfifo fails on a name that is taken.
        // remove_all handles the folder as well as the FIFOs.
        fs::remove_all(planted);
    }
}

TEST_F(DesktopAnalyticsTest, TheListenerHearsEveryLineAsWrittenEvenOneTheFileLost) {
    std::vector<std::string> heard;
    app::desktop::AnalyticsLog::setLineListener([&heard](const std::string& line) { heard.push_back(line); });
    PCTrackEvent("kept", R"({"a":1})");
    app::desktop::AnalyticsLog((fs::path(dataDir()) / "missing-folder" / "analytics.jsonl").string()).track("lost", "");
    // The listener holds a reference to the local vector, so it must be gone before the test
    // returns.
    app::desktop::AnalyticsLog::setLineListener({});
    PCTrackEvent("after", "");

    std::ifstream in(file());
    std::string written;
    std::getline(in, written);
    ASSERT_EQ(heard.size(), 2u) << "nothing heard once the listener is gone";
    // getline drops the line end, so equality also shows that the listener gets the line without
    // one.
    EXPECT_EQ(heard[0], written);
    EXPECT_NE(heard[1].find(R"("event":"lost")"), std::string::npos) << heard[1];
}

}  // namespace
