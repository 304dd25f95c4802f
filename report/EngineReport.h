// Everything the engine's facade knows, as one ordered document.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

class Pelicor;

namespace report {

using Json = nlohmann::ordered_json;

struct Options {
    bool measureCpuSpeed = true;  // takes one second
};

// Builds the report from an initialised (or at least created) engine.
Json buildEngineReport(Pelicor& engine, const Options& options);

// "key: value" lines; nested objects and arrays give dotted keys
// ("gpus[0].name: ...").
std::string formatKeyValue(const Json& doc);

}  // namespace report
