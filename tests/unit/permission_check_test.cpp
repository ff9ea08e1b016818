// check_call against the application's own table: who may call what, and where it goes.
#include "access/permission_check.hpp"

#include <gtest/gtest.h>

#include "access/permission_set.hpp"
#include "case_name.hpp"

namespace velomarch::access {
namespace {

// The frontend address placed in rules_. Pages at this scheme, host and port are classified as
// local.
constexpr const char* kService = "https://app.velomarch.com/";

// Describes the expected outcome of one call. extension and command are checked only for Extension
// dispatches. grants is the expected size of the dispatch's grant list, and -1 means the dispatch
// must carry no list at all.
struct Expect {
  enum Kind { Refused, Extension, Application } kind;
  const char* extension = "";
  const char* command = "";
  int grants = -1;  // -1: no access result
};

// With the defaults, an extension dispatch carries one grant and an application dispatch carries
// no grant list.
Expect refused() { return {Expect::Refused}; }
Expect extension(const char* ext, const char* cmd, int grants = 1) { return {Expect::Extension, ext, cmd, grants}; }
Expect application(int grants = -1) { return {Expect::Application, "", "", grants}; }

// The defaults describe a call from the service page in window and webview "main" that is expected
// to be refused. A case that names only a command therefore asserts refusal from the best-placed
// caller.
struct CheckCase {
  const char* command;
  const char* page = kService;
  const char* window = "main";
  const char* webview = "main";
  Expect expect = refused();
};

// Lets gtest print the case when an assertion fails.
std::ostream& operator<<(std::ostream& os, const CheckCase& c) {
  return os << c.command << " from " << c.page << " in " << c.window << "/" << c.webview;
}

// One authority, built from build_access_table, is shared by every case. SetUpTestSuite creates it
// once and TearDownTestSuite deletes it. rules_ lists "ipc" and "shell" as custom protocols, so
// pages on those .localhost hosts also count as local.
class CheckCall : public ::testing::TestWithParam<CheckCase> {
 protected:
  static void SetUpTestSuite() { authority_ = new PermissionAuthority(build_access_table()); }
  static void TearDownTestSuite() { delete authority_; }
  static PermissionAuthority* authority_;
  const OriginRules rules_{Url::parse(kService), {"ipc", "shell"}};
};
PermissionAuthority* CheckCall::authority_ = nullptr;

// Each case goes through check_call. A refusal must carry the exact ACL message naming the command
// as given. A dispatch is checked for its target, the extension and command split from
// "plugin:ext|cmd", and whether a grant list is present and how long it is.
TEST_P(CheckCall, DispatchesOrRefuses) {
  const CheckCase& c = GetParam();
  const auto page = Url::parse(c.page);
  ASSERT_TRUE(page) << c.page;
  const auto result = check_call(*authority_, rules_, CheckRequest{c.command, *page, c.window, c.webview});

  if (c.expect.kind == Expect::Refused) {
    ASSERT_TRUE(std::holds_alternative<Refusal>(result));
    EXPECT_EQ(std::get<Refusal>(result).message, "Command " + std::string(c.command) + " not allowed by ACL");
    return;
  }
  ASSERT_TRUE(std::holds_alternative<Dispatch>(result)) << std::get<Refusal>(result).message;
  const Dispatch& d = std::get<Dispatch>(result);
  if (c.expect.kind == Expect::Extension) {
    EXPECT_EQ(d.target, Dispatch::Target::Extension);
    EXPECT_EQ(d.extension, c.expect.extension);
    EXPECT_EQ(d.extension_command, c.expect.command);
  } else {
    EXPECT_EQ(d.target, Dispatch::Target::Application);
  }
  // Application dispatches here, and the __SHELL_CHANNEL__ fetch path, come back without any grant
  // list. An empty list would not pass this check.
  if (c.expect.grants < 0) {
    EXPECT_FALSE(d.grants);
  } else {
    ASSERT_TRUE(d.grants);
    EXPECT_EQ(d.grants->size(), static_cast<std::size_t>(c.expect.grants));
  }
}

// The command, and where it comes from when that is not the service's main window.
std::string check_case_name(const CheckCase& c) {
  std::string name = c.command;
  if (std::string_view(c.page) != kService) name.append(" at ").append(c.page);
  if (std::string_view(c.window) != "main" || std::string_view(c.webview) != "main")
    name.append(" in ").append(c.window).append(" ").append(c.webview);
  return name;
}

// Each call comes from the service page's main window and reaches its extension with exactly one
// grant. The text between "plugin:" and "|" becomes extension and the rest becomes
// extension_command.
INSTANTIATE_TEST_SUITE_P(
    GrantedFromMain, CheckCall,
    ::testing::Values(CheckCase{"plugin:window|title", kService, "main", "main", extension("window", "title")},
                      CheckCase{"plugin:opener|open_url", kService, "main", "main", extension("opener", "open_url")},
                      CheckCase{"plugin:window|internal_toggle_maximize", kService, "main", "main",
                                extension("window", "internal_toggle_maximize")},
                      CheckCase{"plugin:webview|internal_toggle_devtools", kService, "main", "main",
                                extension("webview", "internal_toggle_devtools")},
                      CheckCase{"plugin:app|shell_version", kService, "main", "main",
                                extension("app", "shell_version")},
                      // No tray extension exists; the bridge reports the bare command as not found.
                      CheckCase{"plugin:tray|new", kService, "main", "main", extension("tray", "new")},
                      CheckCase{"plugin:tray|set_icon", kService, "main", "main", extension("tray", "set_icon")},
                      // The webview label plays no part when the window pattern matches.
                      CheckCase{"plugin:path|join", kService, "main", "other-webview", extension("path", "join")}),
    case_names::by(check_case_name));

// These are called from the best-placed caller, yet are still refused. Some are plain commands
// with no grant. Others are malformed plugin forms: no "|", an empty name, an empty extension, a
// second "|", a trailing space, or a capitalised extension name. The shell channel accepts only
// "fetch" exactly; "fetch2" and an extra "|x" are refused.
INSTANTIATE_TEST_SUITE_P(NotGranted, CheckCall,
                         ::testing::Values(CheckCase{"plugin:window|set_title"}, CheckCase{"plugin:opener|open_path"},
                                           CheckCase{"plugin:window|start_dragging"}, CheckCase{"plugin:window|close"},
                                           CheckCase{"plugin:webview|create_webview_window"},
                                           CheckCase{"plugin:app|app_hide"}, CheckCase{"plugin:nosuch|thing"},
                                           CheckCase{"plugin:window"}, CheckCase{"plugin:"}, CheckCase{"plugin:|title"},
                                           CheckCase{"plugin:window|title|extra"}, CheckCase{"plugin:window|title "},
                                           CheckCase{"plugin:Window|title"},
                                           CheckCase{"plugin:__SHELL_CHANNEL__|fetch2"},
                                           CheckCase{"plugin:__SHELL_CHANNEL__|fetch|x"}),
                         case_names::by(check_case_name));

// Anything that does not start with exactly "plugin:" goes to the application with no grant list,
// from any window of a local page. This includes "Plugin:", "plugin" without the colon, and the
// empty string. Path, query, fragment, userinfo and an explicit default port 443 leave the page
// local.
INSTANTIATE_TEST_SUITE_P(
    ApplicationCommands, CheckCall,
    ::testing::Values(CheckCase{"greet", kService, "main", "main", application()},
                      // Application commands pass for local pages from any window.
                      CheckCase{"greet", kService, "other", "other", application()},
                      CheckCase{"Plugin:window|title", kService, "main", "main", application()},
                      CheckCase{"Greet", kService, "main", "main", application()},
                      CheckCase{"greet ", kService, "main", "main", application()},
                      CheckCase{"", kService, "main", "main", application()},
                      CheckCase{"plugin", kService, "main", "main", application()},
                      CheckCase{"greet", "https://app.velomarch.com/deep/path?q=1#frag", "main", "main", application()},
                      CheckCase{"greet", "https://user:pw@app.velomarch.com/x", "main", "main", application()},
                      CheckCase{"greet", "https://app.velomarch.com:443/", "main", "main", application()}),
    case_names::by(check_case_name));

// For extension commands the window label must equal "main" exactly, so case, prefixes, extensions
// and the empty label are all refused. The shell channel's fetch dispatches without grants
// whatever the window label is.
INSTANTIATE_TEST_SUITE_P(OtherWindows, CheckCall,
                         ::testing::Values(CheckCase{"plugin:window|title", kService, "Main", "main"},
                                           CheckCase{"plugin:window|title", kService, "main2", "main"},
                                           CheckCase{"plugin:window|title", kService, "mai", "main"},
                                           CheckCase{"plugin:window|title", kService, "", ""},
                                           CheckCase{"plugin:__SHELL_CHANNEL__|fetch", kService, "Main", "main",
                                                     extension("__SHELL_CHANNEL__", "fetch", -1)},
                                           CheckCase{"plugin:__SHELL_CHANNEL__|fetch", kService, "main", "main",
                                                     extension("__SHELL_CHANNEL__", "fetch", -1)}),
                         case_names::by(check_case_name));

// Remote pages are refused for extension and application commands alike. This covers a scheme
// change to http, a non-default port, the service host as a prefix of another host or inside a
// path, unlisted or suffixed .localhost names, ftp, about:blank and file. Only the shell channel's
// fetch still dispatches, with no grants, from any window.
INSTANTIATE_TEST_SUITE_P(
    RemotePages, CheckCall,
    ::testing::Values(
        CheckCase{"plugin:window|title", "https://example.com/"}, CheckCase{"greet", "https://example.com/"},
        CheckCase{"nosuch", "https://example.com/"}, CheckCase{"plugin:tray|new", "https://example.com/"},
        CheckCase{"greet", "http://app.velomarch.com/"}, CheckCase{"plugin:window|title", "http://app.velomarch.com/"},
        CheckCase{"greet", "https://app.velomarch.com:8443/"},
        CheckCase{"greet", "https://app.velomarch.com.evil.example/"},
        CheckCase{"greet", "https://evil.example/app.velomarch.com/"}, CheckCase{"greet", "http://foo.localhost/"},
        CheckCase{"greet", "http://ipc.localhost.example/"}, CheckCase{"greet", "ftp://shell.localhost/"},
        CheckCase{"greet", "about:blank"}, CheckCase{"greet", "file:///C:/page.html"},
        CheckCase{"plugin:__SHELL_CHANNEL__|fetch", "https://example.com/", "main", "main",
                  extension("__SHELL_CHANNEL__", "fetch", -1)},
        CheckCase{"plugin:__SHELL_CHANNEL__|fetch", "https://app.velomarch.com:8443/", "x", "x",
                  extension("__SHELL_CHANNEL__", "fetch", -1)}),
    case_names::by(check_case_name));

// ipc.localhost and shell.localhost over http or https are local, so they get the same grants and
// dispatch as the service page. A missing trailing slash does not matter.
INSTANTIATE_TEST_SUITE_P(LocalHosts, CheckCall,
                         ::testing::Values(CheckCase{"plugin:window|title", "http://ipc.localhost/", "main", "main",
                                                     extension("window", "title")},
                                           CheckCase{"plugin:window|title", "http://shell.localhost/x", "main", "main",
                                                     extension("window", "title")},
                                           CheckCase{"plugin:window|title", "https://shell.localhost", "main", "main",
                                                     extension("window", "title")},
                                           CheckCase{"greet", "https://ipc.localhost/", "main", "main", application()}),
                         case_names::by(check_case_name));

// A listener on another port of the shell's own hosts is not the shell: it gets no local grant.
INSTANTIATE_TEST_SUITE_P(OtherPortsOfLocalHosts, CheckCall,
                         ::testing::Values(CheckCase{"greet", "http://shell.localhost:8080/"},
                                           CheckCase{"plugin:window|title", "http://ipc.localhost:8080/"},
                                           CheckCase{"plugin:window|title", "https://shell.localhost:8443/"},
                                           CheckCase{"plugin:__SHELL_CHANNEL__|fetch", "http://ipc.localhost:8080/",
                                                     "main", "main", extension("__SHELL_CHANNEL__", "fetch", -1)}),
                         case_names::by(check_case_name));

// The message repeats the command exactly as given, including its case and separators.
TEST(NotFound, NamesTheGivenCommand) {
  EXPECT_EQ(not_found_message("new"), "Command new not found");
  EXPECT_EQ(not_found_message("Plugin:window|title"), "Command Plugin:window|title not found");
}

}  // namespace
}  // namespace velomarch::access
