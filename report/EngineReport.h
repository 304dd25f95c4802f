// Everything the engine's facade knows, as one ordered document.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "vulkan/VulkanInventory.h"

class Pelicor;

namespace report {

using Json = nlohmann::ordered_json;

struct Options {
    bool measureCpuSpeed = true;  // takes one second
};

// Builds the report from an initialised (or at least created) engine.
Json buildEngineReport(Pelicor& engine, const Options& options);

// The "vulkan" object of the report.
Json vulkanJson(const Pelicornm::VulkanInventory& inv);

// The document as indented JSON and a line end; bytes of its texts that are
// not UTF-8 become U+FFFD (never an exception).
std::string formatJson(const Json& doc);

// "key: value" lines; nested objects and arrays give dotted keys
// ("gpus[0].name: ...").
std::string formatKeyValue(const Json& doc);

}  // namespace report
