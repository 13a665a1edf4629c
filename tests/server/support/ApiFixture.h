#pragma once
// The API over a fresh store of either kind, a clock that moves when told, and a verifier that the
// test scripts (the flow is tested here; the game's replay in Replay_test).
#include "server/Api.h"
#include "server/SqlStore.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>

namespace scores::testing {

/// A new, empty store: "sqlite" (a file in a temporary folder) or "postgresql" (a fresh database
/// on the test program's server).
std::unique_ptr<SqlStore> freshStore(const std::string& kind, int connections = 2);
/// The --db of a new, empty store of that kind.
std::string freshLocation(const std::string& kind);

/// Reads "mode", "seed", "end": {"score"} and "hints" off the record as if it had replayed; a
/// record with "broken": "why" does not replay.
class ScriptedVerifier final : public RecordVerifier {
public:
    Verdict verify(std::string_view record) const override;
};

/// A record the scripted verifier takes.
std::string scriptedRecord(const std::string& mode, uint32_t seed, int score, int hints = 0);

struct Reply {
    int status = 0;
    rapidjson::Document json;
    ApiResponse raw;
    std::string header(const std::string& name) const;
    std::string error() const { return json.IsObject() && json.HasMember("error") ? json["error"].GetString() : ""; }
};

struct Ticket {
    std::string id;
    uint32_t seed = 0;
    std::string secret;
    std::string player;
};

class ApiFixture : public ::testing::TestWithParam<std::string> {
protected:
    static constexpr int64_t kStart = 1'798'761'600'000;  // 2027-01-01T00:00:00Z, a Friday

    void SetUp() override;
    virtual ApiConfig config() const;
    /// The scripted verifier; the replay tests give the game's own.
    virtual const RecordVerifier& recordVerifier() const { return verifier; }

    Reply call(const std::string& method, const std::string& target, const std::string& body = "",
               const std::string& secret = "", const std::string& contentType = "application/json",
               const std::string& remote = "127.0.0.1");
    Reply get(const std::string& target) { return call("GET", target); }
    /// A ticket for a new player (or for `secret`'s).
    Ticket ticket(const std::string& mode, const std::string& secret = "", bool daily = false);
    /// Tickets and submits a game scoring `score`; the ticket.
    Ticket play(const std::string& mode, int score, const std::string& secret = "", int hints = 0);

    std::unique_ptr<SqlStore> store;
    ManualClock clock{kStart};
    ScriptedVerifier verifier;
    std::unique_ptr<NameRules> names;
    std::unique_ptr<Api> api;
};

/// The name each parametrised case shows: the store's kind.
std::string storeName(const ::testing::TestParamInfo<std::string>& info);

} // namespace scores::testing
