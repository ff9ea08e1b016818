#include "host/devhost/devhost_options.hpp"

#include <charconv>

#include "platform/chromium/dev_server_proxy.hpp"

namespace velomarch::chromium {

const char* const kDevhostUsage =
    "usage: velomarch-devhost [--serve DIR [--no-reload] | --dev-url URL] [--devtools] [--headless]\n"
    "                         [--screenshot FILE] [--quit-after SECONDS] [--dark] [--list-commands]\n"
    "  --serve DIR           serve DIR at the service's address instead of the (unreachable) service\n"
    "  --no-reload           with --serve: do not reload the page when a file in DIR changes\n"
    "  --dev-url URL         show the service's address with its files from the dev server running at\n"
    "                        URL (e.g. http://localhost:5173), hot-reload WebSocket included\n"
    "  --devtools            open Chromium's developer tools beside the page (with a window)\n"
    "  --headless            no window, even when a display is there (always so without DISPLAY)\n"
    "  --screenshot FILE     save a PNG of the page when quitting after --quit-after, else after the first load\n"
    "  --quit-after SECONDS  end with exit code 0 that long after the page has loaded\n"
    "  --dark                the page prefers a dark colour scheme\n"
    "  --list-commands       print every command key the native side registers, one a line, and end\n";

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
    } else if (arg == "--dev-url") {
      const std::string* v = value();
      if (!v) return parsed;
      auto server = parse_dev_server_url(*v);
      if (auto* why = std::get_if<std::string>(&server)) {
        parsed.error = *why;
        return parsed;
      }
      o.dev_server = std::get<Origin>(server);
    } else if (arg == "--no-reload") {
      o.reload_on_change = false;
    } else if (arg == "--devtools") {
      o.devtools = true;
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
    } else if (arg == "--list-commands") {
      o.list_commands = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else {
      parsed.error = "unknown option " + arg;
      return parsed;
    }
  }
  if (o.serve_dir && o.dev_server)
    parsed.error = "--serve and --dev-url both name where the page comes from; give one";
  else if (o.serve_dir && !std::filesystem::is_directory(*o.serve_dir))
    parsed.error = "not a folder: " + o.serve_dir->string();
  return parsed;
}

}  // namespace velomarch::chromium
