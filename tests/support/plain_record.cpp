// A whole game of the plain model, as its record on stdout: the browser tests' way of making a
// second player's game for the scores service (tests/web/leaderboard.test.mjs).
//   plain_record MODE SEED [POLICY]    MODE 1 endless, 2 moves, 3 timed
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "game/model/PlainPlayer.h"
#include "game/model/Record.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: plain_record MODE SEED [POLICY]\n";
        return 2;
    }
    char* end = nullptr;
    const long mode = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || mode < 1 || mode > 3) {
        std::cerr << "plain_record: MODE is 1, 2 or 3\n";
        return 2;
    }
    const unsigned long long seed = std::strtoull(argv[2], &end, 10);
    if (*end != '\0' || seed > 0xffffffffULL) {
        std::cerr << "plain_record: SEED is a 32-bit unsigned number\n";
        return 2;
    }
    const unsigned long long policy = argc == 4 ? std::strtoull(argv[3], &end, 10) : 1;
    if (*end != '\0' || policy > 0xffffffffULL) {
        std::cerr << "plain_record: POLICY is a 32-bit unsigned number\n";
        return 2;
    }
    std::cout << model::writeRecord(model::playGame(static_cast<int>(mode), static_cast<uint32_t>(seed),
                                                    static_cast<uint32_t>(policy)));
    return std::cout.good() ? 0 : 1;
}
