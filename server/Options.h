#pragma once
// The program's options (CLI11).
#include "server/Api.h"
#include "server/HttpServer.h"

#include <string>
#include <vector>

namespace scores {

struct Options {
    std::string db = "scores.sqlite";
    std::string listen = "127.0.0.1:8080";
    int threads = 4;
    std::string fontsDir;  // empty: beside the program, else the source tree's
    int testClockRate = 1;  // tests only: service time runs this many times wall time
    ApiConfig api;
    HttpLimits http;
};

/// Parses the command line; exits with CLI11's message and code on --help or an error.
Options parseOptions(int argc, char** argv);

/// "127.0.0.1:8080" → address and port; false when it is not one.
bool splitListen(const std::string& listen, std::string& address, unsigned short& port);

} // namespace scores
