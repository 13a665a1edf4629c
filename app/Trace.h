#pragma once
// What the game asked of the outside world during a run: platform calls, web addresses and
// sounds. The driver's `calls` reads it; --trace appends each entry to a file as it happens.
#include <string>
#include <vector>

#include "engine/Platform.h"

namespace app {

class CallLog {
public:
    CallLog() = default;
    ~CallLog();
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    /// Appends to the file from now on; false (and *error) when it cannot be opened or is not
    /// a regular file (a FIFO, a device, a folder). A line that cannot be written stops the
    /// trace and is told to the write-failure listener (engine/FileWrite.h).
    bool openTrace(const std::string& path, std::string* error);

    /// Whether entries are also kept for `calls`. Only a script can ask for them, so a long
    /// windowed session without one keeps nothing and does not grow.
    void setKeepInMemory(bool keep) { keep_ = keep; }

    /// Hooks the platform and audio observers to this log; detach() (or the destructor) unhooks.
    void attach();
    void detach();

    void recordPlatformCall(const engine::PlatformCall& call);
    void recordUrl(const std::string& url);
    void recordSound(const std::string& path);

    const std::vector<engine::PlatformCall>& platformCalls() const { return calls_; }
    const std::vector<std::string>& urls() const { return urls_; }
    const std::vector<std::string>& sounds() const { return sounds_; }

    /// {"platform": [{"method", "signature", "args"}...], "sounds": [...], "urls": [...]}
    std::string toJson() const;

private:
    void writeTraceLine(const std::string& json);

    std::vector<engine::PlatformCall> calls_;
    std::vector<std::string> urls_;
    std::vector<std::string> sounds_;
    int trace_ = -1;
    std::string tracePath_;
    bool attached_ = false;
    bool keep_ = true;
};

}  // namespace app
