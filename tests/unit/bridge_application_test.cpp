// Building the application: the extension list after start-up, initialisation once per extension,
// failures, the default command handler, and what a prepared webview is given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/webview_setup.hpp"
#include "bridge_test_app.hpp"
#include "modules/build_application.hpp"

namespace velomarch::bridge {
namespace {
using testing::body_text;
using testing::FakeLoop;
using testing::FakeWebview;

// Stands in for the opener: counts its set-ups and keeps what it was given.
class StandInOpener final : public shell::Extension {
 public:
  // The name "opener" and page script "opener-script;" let later tests find this extension in the
  // name list and among the injected scripts; fail makes set_up return an error.
  explicit StandInOpener(int* set_ups, bool fail = false)
      : Extension("opener", "opener-script;"), set_ups_(set_ups), fail_(fail) {}
  // Claims no invocation, so commands never reach it.
  bool handle(shell::Invocation&&) override { return false; }
  std::vector<shell::ExtensionScheme> schemes() const override { return scheme_list; }
  // Public so that a test can set the schemes it reports, duplicates included.
  std::vector<shell::ExtensionScheme> scheme_list;

 protected:
  // Counts each call and expects a null config, because the context holds no "opener" entry. On
  // success it manages an int 42 in the app state, which the first test reads back to show that
  // set_up ran against the built app.
  Status set_up(shell::Application& app, const json::value& config) override {
    ++*set_ups_;
    EXPECT_TRUE(config.is_null());
    if (fail_) return Error{"opener could not start"};
    app.state().manage(std::make_shared<int>(42));
    return {};
  }

 private:
  int* set_ups_;
  bool fail_;
};

// The registered extension comes first, the built-ins follow, and the channel extension is last.
TEST(BuildApplication, ListsTheOpenerTheBuiltInsThenTheChannelExtension) {
  int set_ups = 0;
  shell::ApplicationBuilder builder;
  builder.register_extension(std::make_unique<StandInOpener>(&set_ups));
  FakeLoop loop;
  auto app = modules::build_application(std::move(builder), build_application_context(PageAssetTable{}), loop);
  ASSERT_TRUE(app.ok()) << app.error();
  EXPECT_EQ(app.value()->extensions().names(),
            (std::vector<std::string>{"opener", "path", "event", "window", "webview", "app", "resources", "image",
                                      "menu", "__SHELL_CHANNEL__"}));
  for (const auto& extension : app.value()->extensions()) EXPECT_TRUE(extension->initialized()) << extension->name();
  EXPECT_EQ(set_ups, 1);
  EXPECT_EQ(*app.value()->state().get<int>(), 42);
}

TEST(BuildApplication, AnInitialisationErrorFailsTheBuild) {
  int set_ups = 0;
  shell::ApplicationBuilder builder;
  builder.register_extension(std::make_unique<StandInOpener>(&set_ups, true));
  FakeLoop loop;
  auto app = modules::build_application(std::move(builder), build_application_context(PageAssetTable{}), loop);
  ASSERT_FALSE(app.ok());
  EXPECT_EQ(app.error(), "opener could not start");
}

// The builder takes its random-byte source as a function; its error fails the build with a
// prefixed message.
TEST(BuildApplication, ARandomGeneratorFailureFailsTheBuild) {
  shell::ApplicationBuilder builder([](std::span<std::uint8_t>) -> Status { return Error{"no entropy"}; },
                                    shell::embedded_invoke_script_source());
  FakeLoop loop;
  auto app = modules::build_application(std::move(builder), build_application_context(PageAssetTable{}), loop);
  ASSERT_FALSE(app.ok());
  EXPECT_EQ(app.error(), "unable to generate random bytes from the operating system: no entropy");
}

// With only the built-ins, an ipc POST for "greet" that carries a valid invoke key, origin, and
// callback and error ids gets the default handler's answer: a JSON string saying that the command
// was not found.
TEST(BuildApplication, TheDefaultCommandHandlerHandlesNothing) {
  shell::ApplicationBuilder builder;
  FakeLoop loop;
  auto built = modules::build_application(std::move(builder), build_application_context(PageAssetTable{}), loop);
  ASSERT_TRUE(built.ok());
  auto& app = *built.value();
  auto webview = std::make_shared<FakeWebview>();
  prepare_webview(app, app.services(), webview);
  shell::SchemeRequest r{"POST", "http://ipc.localhost/greet", {}, {}};
  r.headers = {{"Content-Type", "application/json"},
               {"Shell-Invoke-Key", app.invoke_key()},
               {"Origin", "https://app.velomarch.com"},
               {"Shell-Callback", "1"},
               {"Shell-Error", "2"}};
  auto answers = webview->request("ipc", std::move(r));
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_EQ(body_text(answers->front()), R"("Command greet not found")");
}

TEST(PrepareWebview, SchemesComeInOrderEachOnceAndTheOriginRulesKnowThem) {
  int set_ups = 0;
  auto opener = std::make_unique<StandInOpener>(&set_ups);
  // "asset" is listed twice, but the webview registers it once in first-seen order, then adds
  // "shell" after the extension schemes; the origin rules list the same three.
  opener->scheme_list = {{"asset", {}}, {"ipc", {}}, {"asset", {}}};
  shell::ApplicationBuilder builder;
  builder.register_extension(std::move(opener));
  FakeLoop loop;
  auto built = modules::build_application(std::move(builder), build_application_context(PageAssetTable{}), loop);
  ASSERT_TRUE(built.ok());
  auto webview = std::make_shared<FakeWebview>();
  prepare_webview(*built.value(), built.value()->services(), webview);
  EXPECT_EQ(webview->scheme_order, (std::vector<std::string>{"asset", "ipc", "shell"}));
  EXPECT_EQ(built.value()->services().bridge->origin_rules().custom_protocols,
            (std::vector<std::string>{"asset", "ipc", "shell"}));
}

TEST(PrepareWebview, WithoutExtensionSchemesTheOrderIsShellThenIpc) {
  testing::TestApp t;
  // With no extension schemes, shell comes first and ipc second; in the test above ipc took its
  // place from the extension's list, ahead of shell.
  EXPECT_EQ(t.webview->scheme_order, (std::vector<std::string>{"shell", "ipc"}));
  EXPECT_EQ(t.bridge->origin_rules().custom_protocols, (std::vector<std::string>{"shell", "ipc"}));
  EXPECT_EQ(t.bridge->origin_rules().frontend->text(), "https://app.velomarch.com/");
}

TEST(PrepareWebview, InjectsTheBridgeScriptsExtensionScriptsAndPageApiInOrder) {
  int set_ups = 0;
  shell::ApplicationBuilder builder;
  builder.register_extension(std::make_unique<StandInOpener>(&set_ups));
  FakeLoop loop;
  auto built = modules::build_application(std::move(builder), build_application_context(PageAssetTable{}), loop);
  ASSERT_TRUE(built.ok());
  auto webview = std::make_shared<FakeWebview>();
  // A script passed through webview_scripts is injected last, after everything else.
  prepare_webview(*built.value(), built.value()->services(), webview, {.webview_scripts = {"own;"}});
  const auto& scripts = webview->document_scripts;
  const auto& context = built.value()->context();
  // Four bridge scripts, four extension scripts (opener, path, event, window), two page APIs, its own.
  ASSERT_EQ(scripts.size(), 11u);
  // Indices 0 to 3 are the bridge scripts: index 1 is the invoke script and index 2 carries the
  // window label "main" as parsed JSON.
  EXPECT_EQ(scripts[1], built.value()->invoke_script());
  EXPECT_NE(scripts[2].find(R"(JSON.parse('"main"'))"), std::string::npos);
  EXPECT_EQ(scripts[4], "opener-script;");
  const auto* path = built.value()->extensions().find("path");
  const auto* event = built.value()->extensions().find("event");
  const auto* window = built.value()->extensions().find("window");
  // Indices 4 to 7 hold the page scripts of the extensions that have one, in extension order;
  // indices 8 and 9 hold the context's two global scripts.
  EXPECT_EQ(scripts[5], *path->page_script());
  EXPECT_EQ(scripts[6], *event->page_script());
  EXPECT_EQ(scripts[7], *window->page_script());
  EXPECT_EQ(scripts[8], (*context.global_scripts)[0]);
  EXPECT_EQ(scripts[9], (*context.global_scripts)[1]);
  EXPECT_EQ(scripts.back(), "own;");
}

// The test app's asset table is empty, so every shell request gets 500 with text/plain. The query
// is dropped, a trailing slash goes, and %20 becomes a space in the name it looked for.
TEST(AppContent, EveryRequestIsAnsweredAsNotFound) {
  testing::TestApp t;
  for (auto [url, body] : {std::pair{"http://shell.localhost/", "asset not found: index.html"},
                           std::pair{"http://shell.localhost/app.js", "asset not found: app.js"},
                           std::pair{"http://shell.localhost/a%20b/?q=1", "asset not found: a b"}}) {
    auto answers = t.webview->request("shell", {"GET", url, {}, {}});
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_EQ(answers->front().status, 500);
    EXPECT_EQ(answers->front().headers.at("Content-Type"), "text/plain");
    EXPECT_EQ(body_text(answers->front()), body);
  }
}

}  // namespace
}  // namespace velomarch::bridge
