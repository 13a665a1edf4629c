/*
 * Checks and decodes what a client sends: a JSON body or a query string. jsonBody tests the
 * content type, then the syntax, then that the value is an object, and answers with the first
 * refusal that applies. wellEncoded tests the escapes of a whole query, while queryValue decodes
 * one value and gives nothing for a bad escape in it.
 */
#include "server/RequestBody.h"

#include "server/ApiReplies.h"

#include <rapidjson/error/en.h>

#include <cctype>

namespace scores {

bool isJsonContentType(std::string_view contentType) {
    // With no semicolon, find gives npos and substr then takes the whole text.
    const std::string_view type = contentType.substr(0, contentType.find(';'));
    std::string lower;
    for (char c : type)
        if (c != ' ' && c != '\t') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "application/json";
}

std::variant<rapidjson::Document, ApiResponse> jsonBody(const ApiRequest& request) {
    if (!isJsonContentType(request.contentType)) return refusal(415, "the body must be application/json");
    rapidjson::Document doc;
    // Nesting is bounded by the body's size limit; RapidJSON's iterative parser keeps deep
    // nesting off the stack.
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(request.body.data(), request.body.size());
    if (doc.HasParseError())
        return refusal(400, std::string("the body is not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) +
                                " at byte " + std::to_string(doc.GetErrorOffset()));
    if (!doc.IsObject()) return refusal(400, "the body is not a JSON object");
    return doc;
}

bool wellEncoded(std::string_view query) {
    // An escape needs two characters after the %, so a query ending in "%4" fails.
    for (size_t i = 0; i < query.size(); ++i)
        if (query[i] == '%' && (i + 2 >= query.size() || !std::isxdigit(static_cast<unsigned char>(query[i + 1])) ||
                                !std::isxdigit(static_cast<unsigned char>(query[i + 2]))))
            return false;
    return true;
}

// The first pair with the name decides, and names are compared undecoded. "a=1&b=x%20y" gives "x
// y" for b; a bare "b" without an equals sign gives an empty string, not nothing.
std::optional<std::string> queryValue(std::string_view query, std::string_view name) {
    size_t start = 0;
    // Equality lets an empty last pair be looked at; start = end + 1 then passes the size and ends
    // the loop.
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string_view pair = query.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (pair.substr(0, eq) == name) {
            const std::string_view raw = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
            std::string value;
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '+') value += ' ';
                else if (raw[i] != '%') value += raw[i];
                else {
                    if (i + 2 >= raw.size() || !std::isxdigit(static_cast<unsigned char>(raw[i + 1])) ||
                        !std::isxdigit(static_cast<unsigned char>(raw[i + 2])))
                        return std::nullopt;
                    value += static_cast<char>(std::stoi(std::string(raw.substr(i + 1, 2)), nullptr, 16));
                    i += 2;
                }
            }
            return value;
        }
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace scores
