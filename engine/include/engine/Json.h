#pragma once
// The JSON writer the engine's describe() and the driver's outputs use.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace engine {
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;
}
