// The call log behind `calls` and --trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Trace.h"
#include "support/HeadlessFixture.h"

namespace {

class CallLogTest : public testsupport::HeadlessFixture {};

engine::PlatformCall someCall() { return {"games/corvalune/tallowbrine/JNIHelper", "rateApp", "()V", {}}; }

TEST_F(CallLogTest, WithoutAScriptNothingIsKeptButTheTraceStillGetsEveryEntry) {
    const std::string path = dataDir() + "/trace.jsonl";
    app::CallLog log;
    std::string why;
    ASSERT_TRUE(log.openTrace(path, &why)) << why;
    // Set after the trace is opened and before the first record, so the in-memory lists must stay
    // empty while the file still gets each entry.
    log.setKeepInMemory(false);
    for (int i = 0; i < 100; ++i) {
        log.recordPlatformCall(someCall());
        log.recordSound("soundFiles/click.mp3");
        log.recordUrl("https://example.org");
    }
    EXPECT_TRUE(log.platformCalls().empty());
    EXPECT_TRUE(log.sounds().empty());
    EXPECT_TRUE(log.urls().empty());

    // The log is still open here, so the count holds only if entries reach the file without
    // waiting for its destructor; 100 rounds of three records give 300 lines.
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, 300);
}

TEST_F(CallLogTest, AScriptedRunKeepsEntriesForCalls) {
    // Neither setKeepInMemory nor openTrace is called, so this pins keeping entries as the
    // default.
    app::CallLog log;
    log.recordPlatformCall(someCall());
    log.recordSound("soundFiles/click.mp3");
    // Asserted rather than expected, since the next line indexes the first entry.
    ASSERT_EQ(log.platformCalls().size(), 1u);
    EXPECT_EQ(log.platformCalls()[0].method, "rateApp");
    ASSERT_EQ(log.sounds().size(), 1u);
}

}  // namespace
