// The scores service's benchmark tool: fills a store, puts a bounded load on running services,
// and checks that every game they answered 200 for is stored. bench/scores/run.sh drives it.
//   scores_bench fill --db DB [--games N] [--players N]
//   scores_bench load --kind top|around|submit --target 127.0.0.1:PORT [--target ...] [--clients C]
//                     [--seconds S] [--players N] [--acked FILE]
//   scores_bench check --db DB --acked FILE
#include "FillStore.h"
#include "LoadGenerator.h"

#include "server/Options.h"
#include "server/SqlStore.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>

using namespace scores;
using namespace scores::bench;

// Parses one subcommand and runs it. The exit code is 0 on success, 2 for a target that can't be
// split into host and port, and 1 when check finds a lost game; parse errors return from within
// CLI11_PARSE.
int main(int argc, char** argv) {
    CLI::App app{"scores_bench"};
    app.require_subcommand(1);
    // The subcommands bind their options to the same variables, which can't clash because exactly
    // one subcommand runs.
    std::string db, acked, kind = "top";
    long games = 1'000'000, players = 100'000;
    std::vector<std::string> targets;
    LoadOptions load;

    auto* fill = app.add_subcommand("fill", "fill an empty store");
    fill->add_option("--db", db)->required();
    fill->add_option("--games", games);
    fill->add_option("--players", players);

    auto* run = app.add_subcommand("load", "a bounded load on running services");
    run->add_option("--kind", kind)->check(CLI::IsMember({"top", "around", "submit"}));
    run->add_option("--target", targets)->required();
    run->add_option("--clients", load.clients)->check(CLI::Range(1, 256));
    run->add_option("--seconds", load.seconds)->check(CLI::Range(0.1, 600.0));
    run->add_option("--players", load.players);
    run->add_option("--acked", acked, "submit: where to write the games answered 200");

    auto* check = app.add_subcommand("check", "every acknowledged game is stored with its score");
    check->add_option("--db", db)->required();
    check->add_option("--acked", acked)->required();
    CLI11_PARSE(app, argc, argv);

    if (*fill) {
        const auto start = std::chrono::steady_clock::now();
        // Wall-clock time, because the stored games are dated back from it; the steady clock above
        // just measures how long the fill takes.
        const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count();
        fillStore(db, games, players, now);
        std::printf("filled %ld games of %ld players in %.1f s\n", games, players,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return 0;
    }
    if (*run) {
        for (const auto& t : targets) {
            std::string host;
            unsigned short port = 0;
            if (!splitListen(t, host, port)) return 2;
            load.targets.emplace_back(host, port);
        }
        // The option's IsMember check admits three words, so what is left here is submit.
        load.kind = kind == "top" ? LoadKind::Top : kind == "around" ? LoadKind::Around : LoadKind::Submit;
        const LoadResult r = runLoad(load);
        // The rate divides by the measured time, not the requested one: 5000 ok in 10.4 s prints
        // as 481 a second.
        std::printf("%s: %ld ok, %ld failed in %.1f s: %.0f a second; p50 %.2f ms, p99 %.2f ms\n", kind.c_str(), r.ok,
                    r.failed, r.seconds, r.ok / r.seconds, r.p50Ms, r.p99Ms);
        if (!acked.empty()) {
            // Appends, so several load runs can collect their games in one file for a single
            // check. Each line is an id and a score, as the check below reads them; top and around
            // runs add no lines.
            std::ofstream out(acked, std::ios::app);
            for (const auto& [id, score] : r.acknowledged) out << id << ' ' << score << '\n';
        }
        return 0;
    }
    // With fill and load already returned, the subcommand here must be check.
    auto store = openStore(db, 1);
    std::ifstream in(acked);
    std::string id;
    int score = 0;
    long seen = 0, lost = 0;
    while (in >> id >> score) {
        ++seen;
        const auto g = store->game(id);
        // A game counts as lost if its row is absent, if it has no score yet, or if the score
        // differs from the one answered: 1200 stored against 1250 acknowledged is lost.
        if (!g || !g->score || *g->score != score) {
            ++lost;
            std::printf("lost: %s (answered %d)\n", id.c_str(), score);
        }
    }
    std::printf("check: %ld games answered 200, %ld of them not stored with that score\n", seen, lost);
    // A nonzero exit lets a calling script stop on a lost game.
    return lost == 0 ? 0 : 1;
}
