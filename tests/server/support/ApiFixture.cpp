/*
 * Builds a whole API for each test and drives it in process, handing requests straight to the
 * handler without a socket. call() is the base on which ticket() and play() stand, and each step
 * keeps the id, seed and secret that the next one needs. scriptedRecord() and ScriptedVerifier are
 * two halves of one format, so a field renamed in one must be renamed in the other.
 */
#include "support/ApiFixture.h"

#include "support/PostgresServer.h"

#include "server/Log.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <unistd.h>

namespace scores::testing {
namespace fs = std::filesystem;

std::unique_ptr<SqlStore> freshStore(const std::string& kind, int connections) {
    return openStore(freshLocation(kind), connections);
}

// Any kind other than "postgresql" gets a SQLite file. The process id in the folder and the
// counter in the file name keep parallel test programs and successive tests apart.
std::string freshLocation(const std::string& kind) {
    if (kind == "postgresql") {
        auto& server = PostgresServer::instance();
        // The server object keeps its start-up error instead of throwing it; raised here, the
        // reason shows up in the test that needed the server.
        if (!server.running()) throw std::runtime_error("PostgreSQL: " + server.error());
        return server.freshDatabase();
    }
    static int count = 0;
    const fs::path folder = fs::temp_directory_path() / ("tallowbrine-scores-test-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / ("store" + std::to_string(++count) + ".sqlite");
    // Process ids get reused, so an old run may have left files of this name. SQLite could apply a
    // leftover -wal file to the new database, hence the side files go too.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
    return file.string();
}

Verdict ScriptedVerifier::verify(std::string_view record) const {
    rapidjson::Document doc;
    doc.Parse(record.data(), record.size());
    Verdict v;
    if (!doc.IsObject()) return v;
    // Checked before the other members, so a broken record needs no mode, seed or end.
    if (doc.HasMember("broken")) {
        v.error = doc["broken"].GetString();
        return v;
    }
    v.consistent = true;
    v.mode = doc["mode"].GetString();
    v.seed = doc["seed"].GetUint();
    // Mode, seed and end are read without a check, so a record that is not broken must have them;
    // only hints may be absent and then counts as 0.
    v.score = doc["end"]["score"].GetInt();
    v.hintsUsed = doc.HasMember("hints") ? doc["hints"].GetInt() : 0;
    return v;
}

// The mode is pasted in without escaping, so it must hold no quotes or backslashes.
std::string scriptedRecord(const std::string& mode, uint32_t seed, int score, int hints) {
    return "{\"version\":\"0.1\",\"mode\":\"" + mode + "\",\"seed\":" + std::to_string(seed) +
           ",\"events\":[],\"hints\":" + std::to_string(hints) + ",\"end\":{\"score\":" + std::to_string(score) +
           ",\"reason\":\"stuck\",\"board\":[]}}";
}

std::string Reply::header(const std::string& name) const {
    for (const auto& [n, v] : raw.headers)
        if (n == name) return v;
    return "";
}

std::string storeName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

ApiConfig ApiFixture::config() const {
    ApiConfig c;
    c.boardSize = 5;
    c.aroundCount = 2;
    c.corsOrigins = {"https://play.example"};
    c.perAddressPerMinute = 0;
    c.perPlayerPerMinute = 0;
    return c;
}

void ApiFixture::SetUp() {
    setLogQuiet(true);
    store = freshStore(GetParam());
    names = std::make_unique<NameRules>(NameRules::fromFonts(
        {TALLOWBRINE_SOURCE_DIR "/assets/fonts/NunitoSans-Bold.ttf", TALLOWBRINE_SOURCE_DIR "/assets/fonts/NunitoSans-Regular.ttf"}));
    // Comes last because it uses the store and the names made above. Members are destroyed in
    // reverse order of declaration, so the API goes before both. The verifier and config are
    // virtual calls, which lets a derived fixture replace them.
    api = std::make_unique<Api>(*store, recordVerifier(), clock, *names, config());
}

Reply ApiFixture::call(const std::string& method, const std::string& target, const std::string& body,
                       const std::string& secret, const std::string& contentType, const std::string& remote) {
    ApiRequest r;
    r.method = method;
    r.target = target;
    r.body = body;
    r.contentType = body.empty() && method == "GET" ? "" : contentType;
    if (!secret.empty()) r.authorization = "Bearer " + secret;
    r.remote = remote;
    Reply reply;
    reply.raw = api->handle(r);
    reply.status = reply.raw.status;
    // With an empty body the document stays null, so error() returns an empty string.
    if (!reply.raw.body.empty()) reply.json.Parse(reply.raw.body.c_str());
    return reply;
}

Ticket ApiFixture::ticket(const std::string& mode, const std::string& secret, bool daily) {
    const std::string body = "{\"mode\":\"" + mode + "\"" + (daily ? ",\"daily\":true" : "") + "}";
    const Reply r = call("POST", "/v1/games", body, secret);
    EXPECT_TRUE(r.status == 201 || r.status == 200) << r.raw.body;
    Ticket t;
    // EXPECT does not stop the test, so a failed request gives back an empty ticket instead of
    // reading members that are not there.
    if (!r.json.IsObject() || !r.json.HasMember("id")) return t;
    t.id = r.json["id"].GetString();
    t.seed = r.json["seed"].GetUint();
    // Only a new player's reply brings a secret; a known player's ticket keeps the one passed in.
    t.secret = secret.empty() && r.json.HasMember("secret") ? r.json["secret"].GetString() : secret;
    if (r.json.HasMember("player")) t.player = r.json["player"].GetString();
    return t;
}

Ticket ApiFixture::play(const std::string& mode, int score, const std::string& secret, int hints) {
    Ticket t = ticket(mode, secret);
    // A timed record is refused until 150 s after its ticket. The clock stays moved for the rest
    // of the test.
    if (mode == "timed") clock.advanceMs(150'000);
    const Reply r = call("POST", "/v1/games/" + t.id, scriptedRecord(mode, t.seed, score, hints), t.secret);
    EXPECT_EQ(r.status, 200) << r.raw.body;
    return t;
}

} // namespace scores::testing
