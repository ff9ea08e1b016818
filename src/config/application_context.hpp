#pragma once
// Everything the executable knows about itself, compiled in and built once at start-up.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "access/access_table.hpp"
#include "config/page_assets.hpp"
#include "config/security_settings.hpp"
#include "config/window_record.hpp"
#include "core/json.hpp"
#include "core/semver.hpp"
#include "core/url.hpp"

namespace velomarch {

struct ApplicationSection {
  std::vector<WindowRecord> windows;
  SecuritySettings security;
  bool has_tray_icon = false;
  bool with_global_page_api = true;  // its effect: the context carries the global page-API scripts
  bool macos_private_api = false;    // nothing reads these two
  bool enable_gtk_app_id = false;
};

struct BuildSettings {
  std::optional<Url> frontend_address;
  std::optional<Url> dev_address;
};

enum class WebviewInstallMode { DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller, FixedRuntime, Skip };

struct PackagingSettings {
  std::vector<std::string> icons;
  WebviewInstallMode webview_install_mode = WebviewInstallMode::DownloadBootstrapper;
  bool silent_bootstrapper = true;
  std::optional<std::string> fixed_runtime_path;  // only with FixedRuntime
};

struct ConfigurationRecord {
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;
  ApplicationSection app;
  BuildSettings build;
  PackagingSettings bundle;
  std::map<std::string, json::value, std::less<>> extensions;

  // The value an extension is initialised with: its entry, or JSON null.
  json::value extension_config(std::string_view name) const;
};

struct PackageDetails {
  std::string name;
  SemanticVersion version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
};

inline constexpr std::size_t kWindowIconSide = 32;
using WindowIconBytes = std::span<const std::uint8_t, kWindowIconSide * kWindowIconSide * 4>;

struct ApplicationContext {
  ConfigurationRecord config;
  PackageDetails package;
  std::optional<std::span<const std::uint8_t>> app_icon;  // absent in this build
  std::optional<WindowIconBytes> default_window_icon;
  std::shared_ptr<const access::AccessTable> access;
  PageAssetTable assets;
  std::optional<std::vector<std::string_view>> global_scripts;
};

// The one context builder: called once per process, on the context-creation thread.
ApplicationContext build_application_context(PageAssetTable assets);

}  // namespace velomarch
