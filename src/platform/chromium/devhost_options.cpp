#include "platform/chromium/devhost_options.hpp"

#include <charconv>

namespace velomarch::chromium {

const char* const kDevhostUsage =
    "usage: velomarch-devhost [--serve DIR] [--headless] [--screenshot FILE] [--quit-after SECONDS] [--dark]\n"
    "  --serve DIR           serve DIR at the service's address instead of the (unreachable) service\n"
    "  --headless            no window, even when a display is there (always so without DISPLAY)\n"
    "  --screenshot FILE     save a PNG of the page when quitting after --quit-after, else after the first load\n"
    "  --quit-after SECONDS  end with exit code 0 that long after the page has loaded\n"
    "  --dark                the page prefers a dark colour scheme\n";

ParsedCommandLine parse_devhost_command_line(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  auto& o = parsed.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        parsed.error = arg + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (arg == "--serve") {
      const std::string* v = value();
      if (!v) return parsed;
      o.serve_dir = *v;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--screenshot") {
      const std::string* v = value();
      if (!v) return parsed;
      o.screenshot = *v;
    } else if (arg == "--quit-after") {
      const std::string* v = value();
      if (!v) return parsed;
      double seconds = 0;
      const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), seconds);
      if (ec != std::errc() || end != v->data() + v->size() || seconds < 0) {
        parsed.error = "--quit-after needs a number of seconds, not " + *v;
        return parsed;
      }
      o.quit_after_seconds = seconds;
    } else if (arg == "--dark") {
      o.dark = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else {
      parsed.error = "unknown option " + arg;
      return parsed;
    }
  }
  if (o.serve_dir && !std::filesystem::is_directory(*o.serve_dir))
    parsed.error = "not a folder: " + o.serve_dir->string();
  return parsed;
}

}  // namespace velomarch::chromium
