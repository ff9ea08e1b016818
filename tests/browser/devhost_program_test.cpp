// The development host's own pieces that need no browser: its command line and the folder it
// serves with --serve.
#include <gtest/gtest.h>

#include <fstream>

#include "case_name.hpp"
#include "host/devhost/devhost_options.hpp"
#include "platform/chromium/folder_server.hpp"

namespace velomarch::chromium {
namespace {

// One row of the parameterised table: the argument list and the exact error text the parser must
// give for it. An empty error means the line must be accepted.
struct CommandLineCase {
  std::vector<std::string> args;
  std::string error;  // empty when understood
};

class DevhostCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

// Only the error string is compared, so a refused line passes only when its message matches word
// for word. The parsed values are checked in KeepsTheValues and KeepsTheDevServerOrigin instead.
TEST_P(DevhostCommandLineTest, IsUnderstoodOrRefusedWithAReason) {
  EXPECT_EQ(parse_devhost_command_line(GetParam().args).error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DevhostCommandLineTest,
    ::testing::Values(CommandLineCase{{}, ""}, CommandLineCase{{"--headless", "--dark", "--quit-after", "2.5"}, ""},
                      CommandLineCase{{"--serve", "/"}, ""},
                      CommandLineCase{{"--serve", "/no/such/folder"}, "not a folder: /no/such/folder"},
                      CommandLineCase{{"--screenshot"}, "--screenshot needs a value"},
                      CommandLineCase{{"--quit-after", "soon"}, "--quit-after needs a number of seconds, not soon"},
                      CommandLineCase{{"--quit-after", "-1"}, "--quit-after needs a number of seconds, not -1"},
                      CommandLineCase{{"--verbose"}, "unknown option --verbose"},
                      CommandLineCase{{"--serve", "/", "--no-reload", "--devtools"}, ""},
                      CommandLineCase{{"--dev-url", "http://localhost:5173"}, ""},
                      CommandLineCase{{"--dev-url", "http://127.0.0.1:5173/"}, ""},
                      CommandLineCase{{"--dev-url", "https://localhost:5173"},
                                      "--dev-url needs the dev server's http address, like http://localhost:5173, "
                                      "not https://localhost:5173"},
                      CommandLineCase{{"--dev-url", "localhost:5173"},
                                      "--dev-url needs the dev server's http address, like http://localhost:5173, "
                                      "not localhost:5173"},
                      CommandLineCase{{"--dev-url", "http://localhost:5173/app/"},
                                      "--dev-url takes the dev server's address without a path "
                                      "(http://localhost:5173/app/): the page keeps the service's paths"},
                      CommandLineCase{{"--serve", "/", "--dev-url", "http://localhost:5173"},
                                      "--serve and --dev-url both name where the page comes from; give one"},
                      CommandLineCase{{"--list-commands"}, ""}),
    case_names::by([](const CommandLineCase& c) {
      // Builds the text case_names::by makes each case's name from: the arguments joined with a
      // space after each, so {"--screenshot"} gives "--screenshot ". An empty list would give
      // empty text, so it becomes "no_arguments".
      std::string line = c.args.empty() ? "no_arguments" : "";
      for (const auto& arg : c.args) line += arg + " ";
      return line;
    }));

// A line mixing all value options: "3" must come out as 3.0 seconds, and --dark, which is absent,
// must leave dark false.
TEST(DevhostCommandLine, KeepsTheValues) {
  const auto parsed =
      parse_devhost_command_line({"--serve", "/", "--screenshot", "a.png", "--quit-after", "3", "--headless"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.serve_dir, std::filesystem::path("/"));
  EXPECT_EQ(parsed.options.screenshot, std::filesystem::path("a.png"));
  EXPECT_EQ(parsed.options.quit_after_seconds, 3.0);
  EXPECT_TRUE(parsed.options.headless);
  EXPECT_FALSE(parsed.options.dark);
}

// The accepted address is kept split into scheme, host and port. With no --no-reload on the line,
// reload_on_change is expected to be true.
TEST(DevhostCommandLine, KeepsTheDevServerOrigin) {
  const auto parsed = parse_devhost_command_line({"--dev-url", "http://localhost:5173"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.dev_server, (Origin{"http", "localhost", 5173}));
  EXPECT_TRUE(parsed.options.reload_on_change);
}

// Builds a scratch tree: site/ is the folder being served and secret.txt sits one level above it.
// A reply carrying "outside" would mean a request escaped the folder.
class FolderServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time from sharing or
    // deleting each other's tree.
    root_ = std::filesystem::temp_directory_path() / ("velomarch-serve-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "site" / "sub");
    write(root_ / "site" / "index.html", "home");
    write(root_ / "site" / "sub" / "index.html", "sub home");
    write(root_ / "site" / "app.js", "code");
    write(root_ / "site" / "a b.css", "style");
    write(root_ / "site" / "100%.txt", "all");
    // The two percent-sign names check that the path is decoded exactly once: "%2541.txt" must
    // reach this file, not one named "A.txt".
    write(root_ / "site" / "%41.txt", "literal");
    write(root_ / "secret.txt", "outside");
  }
  // remove_all takes the whole tree, including secret.txt outside site/, so nothing is left behind
  // between tests.
  void TearDown() override { std::filesystem::remove_all(root_); }
  static void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

  std::filesystem::path root_;
};

TEST_F(FolderServer, ServesFilesInsideTheFolderOnly) {
  struct Case {
    const char* url;
    int status;
    const char* body;
    const char* content_type;
  };
  // Each URL is traced from request to reply. "/sub" without a slash still serves sub/index.html.
  // The query and fragment of "app.js?v=1#x" are dropped, and "%20" becomes a space. "%252e%252e"
  // decodes once to the literal name "%2e%2e", which is missing, so it gets a 404 naming that
  // path. "%2e%2e" decodes to ".." and is refused, even two levels deep.
  const Case cases[] = {
      {"https://app.velomarch.com/", 200, "home", "text/html; charset=utf-8"},
      {"https://app.velomarch.com/sub/", 200, "sub home", "text/html; charset=utf-8"},
      {"https://app.velomarch.com/sub", 200, "sub home", "text/html; charset=utf-8"},
      {"https://app.velomarch.com/app.js?v=1#x", 200, "code", "text/javascript; charset=utf-8"},
      {"https://app.velomarch.com/a%20b.css", 200, "style", "text/css; charset=utf-8"},
      // Decoded once: an escaped percent sign names a file with a percent sign in its name.
      {"https://app.velomarch.com/100%25.txt", 200, "all", "text/plain; charset=utf-8"},
      {"https://app.velomarch.com/%2541.txt", 200, "literal", "text/plain; charset=utf-8"},
      {"https://app.velomarch.com/%252e%252e/secret.txt", 404, "not found: /%2e%2e/secret.txt",
       "text/plain; charset=utf-8"},
      {"https://app.velomarch.com/missing.png", 404, "not found: /missing.png", "text/plain; charset=utf-8"},
      {"https://app.velomarch.com/../secret.txt", 404, nullptr, "text/plain; charset=utf-8"},
      {"https://app.velomarch.com/%2e%2e/secret.txt", 404, "not found: /../secret.txt", "text/plain; charset=utf-8"},
      {"https://app.velomarch.com/sub/%2E%2E/%2e%2e/secret.txt", 404, "not found: /sub/../../secret.txt",
       "text/plain; charset=utf-8"},
  };
  for (const Case& c : cases) {
    const InterceptedResponse response = serve_from_folder(root_ / "site", c.url);
    EXPECT_EQ(response.status, c.status) << c.url;
    EXPECT_EQ(response.headers.at("Content-Type"), c.content_type) << c.url;
    // A null body skips the exact-body check. The raw "../" case uses it, since its reported path
    // is not pinned here.
    if (c.body) {
      EXPECT_EQ(std::string(response.body.begin(), response.body.end()), c.body) << c.url;
    }
    // Every non-200 reply is also checked never to contain the text of secret.txt.
    if (c.status != 200) {
      EXPECT_EQ(std::string(response.body.begin(), response.body.end()).find("outside"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace velomarch::chromium
