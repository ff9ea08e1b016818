#pragma once
// One JSON reading policy for everything the page sends.
#include <string_view>

#include "core/json.hpp"
#include "shell/result.hpp"

namespace velomarch::bridge {

// Nesting the page may send; deeper input fails like any other parse error.
inline constexpr std::size_t kMaxJsonDepth = 128;

// The value, or the parser's message.
shell::Result<json::value> read_json(std::string_view text);

}  // namespace velomarch::bridge
