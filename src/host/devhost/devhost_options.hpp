#pragma once
// The development host's own command line (the product itself reads none).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/url.hpp"

namespace velomarch::chromium {

struct DevhostCommandLine {
  std::optional<std::filesystem::path> serve_dir;
  std::optional<Origin> dev_server;  // --dev-url
  bool reload_on_change = true;      // --serve only; --no-reload turns it off
  bool devtools = false;
  bool headless = false;  // also forced when there is no display
  std::optional<std::filesystem::path> screenshot;
  std::optional<double> quit_after_seconds;
  bool dark = false;
  bool help = false;
  bool list_commands = false;
};

struct ParsedCommandLine {
  DevhostCommandLine options;
  std::string error;  // empty when the line was understood
};

ParsedCommandLine parse_devhost_command_line(const std::vector<std::string>& args);
extern const char* const kDevhostUsage;

}  // namespace velomarch::chromium
