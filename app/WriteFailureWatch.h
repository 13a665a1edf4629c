#pragma once
// The first of the game's own writes that failed (a save, a screenshot, the trace), so a run
// that lost something does not end as if all went well.
#include <string>

namespace app {

class WriteFailureWatch {
public:
    /// Listens from now until destroyed; one watch at a time.
    WriteFailureWatch();
    ~WriteFailureWatch();
    WriteFailureWatch(const WriteFailureWatch&) = delete;
    WriteFailureWatch& operator=(const WriteFailureWatch&) = delete;

    /// The first failure since the last take, or empty; forgets it.
    std::string take();

private:
    std::string first_;
};

}  // namespace app
