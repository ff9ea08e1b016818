/*
 * Builds the ApplicationContext from compiled-in build settings, the embedded page scripts and
 * window icon, and the given asset table. A compiled-in address or version that does not parse
 * throws std::runtime_error, so such a build fails while the context is being made.
 */
#include "config/application_context.hpp"

#include <stdexcept>

#include "access/permission_set.hpp"
#include "config/build_settings.hpp"
#include "embedded/page_global_page_api.hpp"
#include "embedded/page_opener_page_api.hpp"
#include "embedded/window_icon_rgba.hpp"

namespace velomarch {

// An unknown extension name yields JSON null rather than an error.
json::value ConfigurationRecord::extension_config(std::string_view name) const {
  auto it = extensions.find(name);
  return it == extensions.end() ? json::value(nullptr) : it->second;
}

namespace {
Url parse_compiled_in_url(std::string_view text) {
  auto url = Url::parse(text);
  // The message carries the offending text, so a broken build setting shows itself.
  if (!url) throw std::runtime_error("compiled-in service address is not a URL: " + std::string(text));
  return *url;
}
}  // namespace

ApplicationContext build_application_context(PageAssetTable assets) {
  ApplicationContext ctx;
  ConfigurationRecord& c = ctx.config;
  c.product_name = std::string(build_settings::kProductName);
  c.version = std::string(build_settings::kVersionText);
  c.identifier = std::string(build_settings::kIdentifier);
  c.app.windows = {main_window_record()};

  c.build.dev_address = parse_compiled_in_url(build_settings::kFrontendUrl);
  c.build.frontend_address = parse_compiled_in_url(build_settings::kFrontendUrl);
  c.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                    "icons/icon.ico"};

  ctx.assets = std::move(assets);

  auto version = SemanticVersion::parse(build_settings::kVersionText);
  // The version text must parse as a semantic version, or start-up stops here.
  if (!version) throw std::runtime_error("compiled-in version is not a semantic version");
  // product_name was set a few lines above, so dereferencing it here is valid.
  ctx.package = PackageDetails{*c.product_name, *version, "you", "The VELOMARCH desktop client", "velomarch-windows"};

  ctx.access = access::build_access_table();

  // WindowIconBytes is a fixed-extent span of 32 × 32 × 4 = 4096 bytes, so the embedded icon must
  // have exactly that size to convert.
  ctx.default_window_icon = WindowIconBytes(embedded::window_icon_rgba);
  ctx.global_scripts = std::vector<std::string_view>{embedded::page_global_page_api, embedded::page_opener_page_api};
  return ctx;
}

}  // namespace velomarch
