// The web developer's loop through the development host: a page from a running dev server under the
// service's address (with its live-reload socket), --serve reloading on a change, a page's service
// worker that intercepts every fetch, and the bridge answering through all of it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <mutex>

#include "host/devhost/dev_host.hpp"
#include "support/browser_environment.hpp"
#include "support/dev_server.hpp"

namespace velomarch::browser_test {
namespace {

constexpr char kService[] = "https://app.velomarch.com";

// A page the way a dev build ships one: a script that opens a hot-reload socket on the page's own
// host (as Vite's client does) and reloads when the server says so.
constexpr char kDevIndex[] = "<!doctype html><title>dev page</title><p>dev page</p><script src=\"/app.js\"></script>";
constexpr char kDevScript[] =
    "window.hotReload = new Promise((opened, failed) => {\n"
    "  const socket = new WebSocket(`wss://${location.host}/hmr?token=abc`);\n"
    "  socket.onopen = () => opened(true);\n"
    "  socket.onerror = () => failed(new Error('hot-reload socket failed'));\n"
    "  socket.onmessage = (e) => { if (e.data === 'reload') location.reload(); };\n"
    "});\n";

// A Workbox-style worker: takes over at once and answers every fetch by fetching it itself.
constexpr char kCatchAllWorker[] =
    "self.addEventListener('install', () => self.skipWaiting());\n"
    "self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));\n"
    "self.addEventListener('fetch', (e) => e.respondWith(fetch(e.request)));\n";
constexpr char kWorkerPage[] =
    "<!doctype html><title>worker page</title><script>\n"
    "window.controlled = navigator.serviceWorker.register('/sw.js').then(() => navigator.serviceWorker.ready)\n"
    "  .then(() => navigator.serviceWorker.controller ? true : new Promise((done) =>\n"
    "    navigator.serviceWorker.addEventListener('controllerchange', () => done(true))));\n"
    "</script>";
// The same under a policy that keeps fetch off the custom scheme: calls go over messages.
constexpr char kStrictWorkerPage[] =
    "<!doctype html><meta http-equiv=\"Content-Security-Policy\" content=\"connect-src 'self'\">"
    "<title>strict page</title><script>window.controlled = navigator.serviceWorker.ready.then(() => true);</script>";

constexpr char kGreet[] = "window.__SHELL_INTERNALS__.invoke('greet', { name: 'web developer' })";
constexpr char kGreeting[] = "Hello, web developer! You've been greeted from the native side!";

class Folder {
 public:
  Folder() {
    static int count = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("velomarch-devloop-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
    std::filesystem::create_directories(root_);
  }
  ~Folder() { std::filesystem::remove_all(root_); }
  void write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories((root_ / name).parent_path());
    std::ofstream(root_ / name) << text;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// A loopback port that nothing listens on (it was free a moment ago).
int closed_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// The development host on a browser of its own: it may reach the dev server (the tests' shared
// browser reaches nothing), and the workers it registers go with its profile instead of taking the
// service's pages of later tests.
class DevHostRun {
 public:
  DevHostRun(chromium::DevHostOptions options, std::optional<Origin> reachable = std::nullopt) {
    chromium::LaunchOptions launch;
    if (reachable) launch.reachable_origins.push_back(*reachable);
    browser_ = std::make_unique<chromium::ChromiumBrowser>(launch, test_loop());
    options.worker_threads = 2;
    options.notice = [this](const std::string& text) {
      std::lock_guard lock(mutex_);
      notices_.push_back(text);
    };
    options.console = [this](const chromium::ConsoleEntry& entry) {
      console.push_back(entry.level + ": " + entry.text);
    };
    host_ = std::make_unique<chromium::DevHost>(*browser_, std::move(options));
    page().on_load([this] { ++loads_; });
    page().observe_requests([this](const chromium::InterceptedRequest& r) {
      if (r.from_service_worker && r.url.starts_with("http://ipc.localhost/")) ++bridge_calls_through_worker;
    });
  }
  ~DevHostRun() {
    page().close();
    wait_for([&] { return page().closed(); });
    host_.reset();
    browser_.reset();
  }

  chromium::ChromiumPage& page() { return host_->page(); }
  int loads() const { return loads_; }
  void open(const std::string& url = "") {
    const int before = loads_;
    if (url.empty()) {
      host_->start();
    } else {
      page().navigate(url);
    }
    ASSERT_TRUE(wait_for([&] { return loads_ > before; })) << "the page never loaded";
  }
  json::value eval(const std::string& expression) {
    const auto result = page().evaluate_and_wait(expression);
    EXPECT_TRUE(result.ok) << expression << "\n threw: " << result.error;
    return result.ok ? json::parse(result.json) : json::value();
  }
  std::vector<std::string> notices() {
    std::lock_guard lock(mutex_);
    return notices_;
  }

  std::vector<std::string> console;
  int bridge_calls_through_worker = 0;

 private:
  std::unique_ptr<chromium::ChromiumBrowser> browser_;
  std::unique_ptr<chromium::DevHost> host_;
  int loads_ = 0;
  std::mutex mutex_;
  std::vector<std::string> notices_;
};

Origin loopback(int port) { return Origin{"http", "127.0.0.1", static_cast<std::uint16_t>(port)}; }

TEST(DevServerPage, KeepsTheServiceOriginGreetsAndReloadsWhenTheServerPushes) {
  Folder site;
  site.write("index.html", kDevIndex);
  site.write("app.js", kDevScript);
  TestDevServer server(site.root());
  ASSERT_NE(server.port(), 0);
  chromium::DevHostOptions options;
  options.dev_server = loopback(server.port());
  DevHostRun run(options, options.dev_server);
  run.open();

  EXPECT_EQ(run.eval("location.origin"), kService);
  EXPECT_EQ(run.eval("document.querySelector('p').textContent"), "dev page");
  EXPECT_EQ(run.eval(kGreet), kGreeting);
  // The page's socket to its own host reached the dev server, still as the service's page.
  EXPECT_EQ(run.eval("window.hotReload"), true);
  // The server prints the socket after its handshake, so the page may hear of it first.
  EXPECT_TRUE(wait_for([&] { return server.printed("websocket /hmr?token=abc origin=https://app.velomarch.com"); }));
  EXPECT_TRUE(server.printed("http GET /app.js host=127.0.0.1:" + std::to_string(server.port())))
      << ::testing::PrintToString(server.lines());

  const auto document = run.page().document();
  const int loads = run.loads();
  server.push("reload");
  ASSERT_TRUE(wait_for([&] { return run.page().document() > document && run.loads() > loads; }))
      << "the page did not reload when the server pushed";
  EXPECT_EQ(run.eval(kGreet), kGreeting);
  EXPECT_TRUE(run.notices().empty());
}

TEST(DevServerPage, ADevServerThatIsNotRunningIsNamedOnThePageAndToTheDeveloper) {
  const int port = closed_port();
  chromium::DevHostOptions options;
  options.dev_server = loopback(port);
  DevHostRun run(options, options.dev_server);
  run.open();

  const std::string server = "http://127.0.0.1:" + std::to_string(port);
  const auto text = run.eval("document.body.innerText");
  ASSERT_TRUE(text.is_string());
  EXPECT_NE(std::string(text.as_string()).find("The dev server is not answering"), std::string::npos) << text;
  EXPECT_NE(std::string(text.as_string()).find(server + "/"), std::string::npos) << text;
  const auto notices = run.notices();
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.front(), "the dev server at " + server + " did not answer " + server + "/: connection refused");
}

TEST(ServedFolder, ReloadsThePageWhenAFileChanges) {
  Folder site;
  site.write("index.html", "<!doctype html><title>served</title><script src=\"app.js\"></script>");
  site.write("app.js", "window.version = 1;");
  chromium::DevHostOptions options;
  options.serve_dir = site.root();
  options.reload_on_change = true;
  DevHostRun run(options);
  run.open();
  ASSERT_EQ(run.eval("window.version"), 1);

  const auto document = run.page().document();
  const int loads = run.loads();
  site.write("app.js", "window.version = 2;");
  ASSERT_TRUE(wait_for([&] { return run.page().document() > document && run.loads() > loads; }))
      << "no reload after the change";
  EXPECT_EQ(run.eval("window.version"), 2);
  // A file in a folder made after the start counts too.
  const auto second = run.page().document();
  site.write("assets/late.css", "p {}");
  ASSERT_TRUE(wait_for([&] { return run.page().document() > second; })) << "no reload after a new folder's file";
}

// Where the page's files come from: the served folder, or a dev server serving the same folder.
enum class Source { Folder, DevServer };

class ServiceWorkerPage : public ::testing::TestWithParam<Source> {};

TEST_P(ServiceWorkerPage, RegistersACatchAllWorkerAndTheBridgeAnswersOverBothTransports) {
  Folder site;
  site.write("index.html", kWorkerPage);
  site.write("strict.html", kStrictWorkerPage);
  site.write("sw.js", kCatchAllWorker);
  std::unique_ptr<TestDevServer> server;
  chromium::DevHostOptions options;
  std::optional<Origin> reachable;
  if (GetParam() == Source::Folder) {
    options.serve_dir = site.root();
  } else {
    server = std::make_unique<TestDevServer>(site.root());
    ASSERT_NE(server->port(), 0);
    options.dev_server = reachable = loopback(server->port());
  }
  DevHostRun run(options, reachable);
  run.open();
  ASSERT_EQ(run.eval("window.controlled"), true) << "the worker did not take the page";
  EXPECT_EQ(run.eval("navigator.serviceWorker.controller.scriptURL"), (std::string(kService) + "/sw.js").c_str());

  // Custom scheme: the page's fetch to the bridge goes through the worker's own fetch.
  EXPECT_EQ(run.eval(kGreet), kGreeting);
  EXPECT_GE(run.bridge_calls_through_worker, 1);
  // A page file the worker fetches for the page.
  EXPECT_EQ(run.eval("fetch('/sw.js').then((r) => r.text())"), kCatchAllWorker);

  // Message transport: the policy refuses the custom scheme, the page falls back.
  run.open(std::string(kService) + "/strict.html");
  ASSERT_EQ(run.eval("window.controlled"), true);
  const int through_worker = run.bridge_calls_through_worker;
  EXPECT_EQ(run.eval(kGreet), kGreeting);
  EXPECT_EQ(run.bridge_calls_through_worker, through_worker);
  EXPECT_TRUE(run.notices().empty());
}

INSTANTIATE_TEST_SUITE_P(Sources, ServiceWorkerPage, ::testing::Values(Source::Folder, Source::DevServer),
                         [](const auto& info) { return info.param == Source::Folder ? "serve" : "dev_url"; });

}  // namespace
}  // namespace velomarch::browser_test
