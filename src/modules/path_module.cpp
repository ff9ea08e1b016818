/*
 * Provides the page's `path` commands: path text operations handed to windows_path, and
 * base-directory lookup that joins the platform's folders with the application's identifier. Each
 * command reads its arguments from the call, answers with the first argument failure, and
 * otherwise replies with a JSON string or boolean. set_up copies the identifier from the
 * application's config, so resolve_directory sees an empty identifier until that has run.
 */
#include "modules/path_module.hpp"

#include "core/windows_path.hpp"
#include "modules/module_command.hpp"
#include "modules/resource_path.hpp"
#include "shell/application.hpp"

namespace velomarch::modules {
namespace {

constexpr std::string_view kUnknownPath = "unknown path";

// The platform folder an application folder lives in, and whether it is the log folder.
struct AppFolder {
  BaseDirectory base;
  bool logs;
};

// Maps each App* directory to the platform folder it sits under; AppLog shares LocalData and adds
// a logs folder. Any other directory returns nothing and is looked up as itself.
std::optional<AppFolder> app_folder(BaseDirectory directory) {
  switch (directory) {
    case BaseDirectory::AppConfig:
      return AppFolder{BaseDirectory::Config, false};
    case BaseDirectory::AppData:
      return AppFolder{BaseDirectory::Data, false};
    case BaseDirectory::AppLocalData:
      return AppFolder{BaseDirectory::LocalData, false};
    case BaseDirectory::AppCache:
      return AppFolder{BaseDirectory::Cache, false};
    case BaseDirectory::AppLog:
      return AppFolder{BaseDirectory::LocalData, true};
    default:
      return std::nullopt;
  }
}

struct DirectoryConverter {
  Result<BaseDirectory> operator()(const json::value& v) const {
    auto number = ArgConverter<std::uint16_t>{}(v);
    if (!number) return Error{number.error()};
    // Numbers outside 1..23 are refused after the uint16 conversion, so 0 or 24 never reach the
    // enum cast.
    if (*number < kFirstBaseDirectory || *number > kLastBaseDirectory)
      return Error{invalid_value(describe_unexpected(v), "a base directory number from 1 to 23")};
    return static_cast<BaseDirectory>(*number);
  }
};

// The overload is chosen by the operation's result type: text replies as a JSON string, a bool as
// a JSON boolean.
json::value path_json(const std::string& text) { return json::string(text); }
json::value path_json(bool flag) { return flag; }

class PathModule final : public shell::CommandExtension {
 public:
  PathModule(std::optional<std::string> script, std::shared_ptr<const PathPlatform> platform)
      : CommandExtension("path", std::move(script)),
        platform_(platform ? std::move(platform) : folderless_path_platform()) {
    add_command("resolve_directory", [this](shell::Invocation&& call) { directory(call); });
    add_command("resolve", [this](shell::Invocation&& call) {
      // resolve captures the module so that it asks the platform for the current directory on
      // every call, and relative paths follow that directory.
      with_paths(call,
                 [this](const auto& paths) { return windows_path::resolve(paths, platform_->current_directory()); });
    });
    add_command("join", [](shell::Invocation&& call) { with_paths(call, windows_path::join); });
    add_command("normalize", [](shell::Invocation&& call) { with_path(call, windows_path::normalize); });
    add_command("dirname", [](shell::Invocation&& call) { with_path(call, windows_path::dirname); });
    add_command("extname", [](shell::Invocation&& call) { with_path(call, windows_path::extname); });
    add_command("is_absolute", [](shell::Invocation&& call) { with_path(call, windows_path::is_absolute); });
    add_command("basename", [](shell::Invocation&& call) {
      auto path = arg<std::string>(call, "path");
      if (failed(call, path)) return;
      // ext is optional; an absent key arrives as an empty optional and is passed to basename as
      // such.
      auto ext = arg<std::optional<std::string>>(call, "ext");
      if (failed(call, ext)) return;
      reply_value(call, path_json(windows_path::basename(*path, *ext)));
    });
  }

 protected:
  Status set_up(shell::Application& app, const json::value&) override {
    identifier_ = app.context().config.identifier;
    return {};
  }

 private:
  template <class Operation>
  static void with_path(shell::Invocation& call, Operation operation) {
    auto path = arg<std::string>(call, "path");
    if (failed(call, path)) return;
    reply_value(call, path_json(operation(*path)));
  }

  template <class Operation>
  static void with_paths(shell::Invocation& call, Operation operation) {
    auto paths = arg<std::vector<std::string>>(call, "paths");
    if (failed(call, paths)) return;
    reply_value(call, path_json(operation(*paths)));
  }

  void directory(shell::Invocation& call) {
    // directory goes through DirectoryConverter for its range check; path is optional and is only
    // used under Resource.
    auto directory = extract_arg<BaseDirectory>(call.call.body, call.command, "directory", DirectoryConverter{});
    if (failed(call, directory)) return;
    auto path = arg<std::optional<std::string>>(call, "path");
    if (failed(call, path)) return;
    auto folder = resolve_directory(*platform_, identifier_, *directory, *path);
    // Failure text, such as "unknown path" or a refused resource component, goes to the page
    // unchanged.
    if (!folder) return std::move(call.reply).fail(folder.error());
    reply_value(call, path_json(folder.value()));
  }

  std::shared_ptr<const PathPlatform> platform_;
  std::string identifier_;
};

}  // namespace

Result<std::string> resolve_directory(const PathPlatform& platform, std::string_view identifier,
                                      BaseDirectory directory, std::optional<std::string_view> path) {
  // Windows has no folder for these; the development host answers as Windows does.
  if (directory == BaseDirectory::Executable || directory == BaseDirectory::Font || directory == BaseDirectory::Runtime)
    return Error{std::string(kUnknownPath)};
  // Example: AppLog with a LocalData folder "D:\local", separator '\' and identifier "notes"
  // resolves to "D:\local\notes\logs".
  const char sep = platform.separator();
  const auto app = app_folder(directory);
  auto folder = platform.folder(app ? app->base : directory);
  // A missing or empty folder counts as unknown, so no App* path is ever built on an empty base.
  if (!folder || folder->empty()) return Error{std::string(kUnknownPath)};
  if (app) {
    folder->append(1, sep).append(identifier);
    if (app->logs) folder->append(1, sep).append("logs");
  }
  // Only Resource uses `path`; for every other directory the path is ignored and the folder alone
  // is returned.
  if (directory != BaseDirectory::Resource || !path) return *std::move(folder);

  // Each piece comes from resource_components, so "img/../a.png" appends img, _up_ and a.png and
  // cannot climb out of the resource folder.
  auto components = resource_components(*path);
  if (!components) return Error{components.error()};
  for (const auto& component : components.value()) folder->append(1, sep).append(component);
  return *std::move(folder);
}

std::unique_ptr<shell::Extension> make_path_module(std::optional<std::string> page_script,
                                                   std::shared_ptr<const PathPlatform> platform) {
  return std::make_unique<PathModule>(std::move(page_script), std::move(platform));
}

}  // namespace velomarch::modules
