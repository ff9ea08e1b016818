/*
 * Checks the ApplicationContext built from an empty PageAssetTable: identity and version, package
 * details, the build and bundle sections, the single main window, the security settings, and the
 * embedded icon, assets and scripts. SetUpTestSuite builds the context once and keeps it on the
 * heap. Every test in the suite reads the same object through ctx(), and TearDownTestSuite deletes
 * it.
 */
#include "config/application_context.hpp"

#include <gtest/gtest.h>

#include "embedded/window_icon_rgba.hpp"

namespace velomarch {
namespace {

class ContextTest : public ::testing::Test {
 protected:
  // ctx_ stays null until this runs, so ctx() may only be used inside the suite's tests.
  static void SetUpTestSuite() { ctx_ = new ApplicationContext(build_application_context(PageAssetTable{})); }
  static void TearDownTestSuite() { delete ctx_; }
  static const ApplicationContext& ctx() { return *ctx_; }
  static ApplicationContext* ctx_;
};
ApplicationContext* ContextTest::ctx_ = nullptr;

TEST_F(ContextTest, IdentityAndVersion) {
  const auto& c = ctx().config;
  EXPECT_EQ(c.product_name, "VELOMARCH");
  EXPECT_EQ(c.version, "0.1.2");
  EXPECT_EQ(c.identifier, "velomarch.com.app-windows");
  EXPECT_TRUE(c.identifier.ends_with(".app-windows"));
  EXPECT_TRUE(c.extensions.empty());
  // With no extension config, a lookup by name gives a null JSON value rather than failing.
  EXPECT_TRUE(c.extension_config("opener").is_null());
}

TEST_F(ContextTest, PackageDetails) {
  const auto& p = ctx().package;
  EXPECT_EQ(p.name, "VELOMARCH");
  // The version compares as the parsed triple 0.1.2 with both trailing text parts empty, and it
  // prints back as "0.1.2".
  EXPECT_EQ(p.version, (SemanticVersion{0, 1, 2, "", ""}));
  EXPECT_EQ(p.version.to_string(), "0.1.2");
  EXPECT_EQ(p.authors, "you");
  EXPECT_FALSE(p.description.empty());
}

TEST_F(ContextTest, BuildAndPackagingSections) {
  const auto& c = ctx().config;
  ASSERT_TRUE(c.build.frontend_address);
  EXPECT_EQ(c.build.frontend_address->text(), "https://app.velomarch.com/");
  EXPECT_EQ(c.build.frontend_address->scheme(), "https");
  EXPECT_EQ(c.build.frontend_address->path(), "/");
  // Only rules out FixedRuntime; the test does not pin which other install mode is set.
  EXPECT_NE(c.bundle.webview_install_mode, WebviewInstallMode::FixedRuntime);
}

TEST_F(ContextTest, ApplicationSection) {
  const auto& app = ctx().config.app;
  ASSERT_EQ(app.windows.size(), 1u);
  EXPECT_EQ(app.windows[0].label, "main");
}

TEST_F(ContextTest, SecuritySettingsOfThisBuild) {
  const auto& s = ctx().config.app.security;
  EXPECT_FALSE(s.freeze_prototype);
  EXPECT_STREQ(pattern_name(s.pattern), "brownfield");
  EXPECT_TRUE(s.capabilities.empty());
  EXPECT_FALSE(s.headers);
}

TEST_F(ContextTest, IconAssetsAndScripts) {
  ASSERT_TRUE(ctx().default_window_icon);
  // The size is the byte length of the embedded RGBA icon data.
  EXPECT_EQ(ctx().default_window_icon->size(), 4096u);
  // Referenced in place, not copied.
  EXPECT_EQ(ctx().default_window_icon->data(), embedded::window_icon_rgba.data());
  EXPECT_TRUE(ctx().assets.assets.empty());
  ASSERT_TRUE(ctx().global_scripts);
  // Two global scripts; the webview tests expect them to be injected after the extension scripts.
  EXPECT_EQ(ctx().global_scripts->size(), 2u);
  ASSERT_TRUE(ctx().access);
}

}  // namespace
}  // namespace velomarch
