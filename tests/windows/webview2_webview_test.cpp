// The shell's webview over WebView2, against fakes of the runtime's objects: requests to our scheme
// hosts, answers and script evaluations from worker threads, and closing.
#include "platform/windows/webview2/webview2_webview.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/webview2/webview_creation.hpp"
#include "runtime_standin/standin_requests.hpp"
#include "support/com_fakes.hpp"

namespace velomarch::webview2 {
namespace {

using standin::RequestArgs;
using standin::Response;

class FakeEnvironment final : public fakes::Counted<fakes::NotImplementedEnvironment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override {
    *response = new Response(content, status, reason ? reason : L"", headers ? headers : L"");
    return S_OK;
  }

 protected:
  bool offers(REFIID riid) const override { return IsEqualIID(riid, ICoreWebView2Environment::iid); }
};

// Records what the webview layer asks, and on which thread.
class FakeWebview final : public fakes::Counted<fakes::NotImplementedWebview> {
 public:
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) override {
    scripts.push_back(script);
    script_threads.push_back(GetCurrentThreadId());
    if (done) done->Invoke(S_OK, L"42");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    filters.push_back(uri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override {
    source_kind_filters.emplace_back(uri, kinds);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                     EventRegistrationToken*) override {
    resource_handlers.push_back(ComPtr<ICoreWebView2WebResourceRequestedEventHandler>::retain(handler));
    return S_OK;
  }

  // What the runtime does when the page requests `uri`.
  void request(ComPtr<RequestArgs> args) {
    for (const auto& handler : resource_handlers) handler->Invoke(this, args.get());
    args->handler_returned();
  }

  // Document scripts complete when the test says so, one at a time, in order.
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
    added_scripts.push_back(script);
    script_completions.push_back(
        ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::retain(done));
    return S_OK;
  }
  void complete_next_script(HRESULT result) {
    auto done = script_completions.front();
    script_completions.erase(script_completions.begin());
    done->Invoke(result, L"id");
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    navigations.push_back(uri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    ++reloads;
    if (in_failure_handler) ++reloads_in_handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              EventRegistrationToken*) override {
    failure_handlers.push_back(ComPtr<ICoreWebView2ProcessFailedEventHandler>::retain(handler));
    return S_OK;
  }
  void fail(COREWEBVIEW2_PROCESS_FAILED_KIND kind);

  std::vector<std::wstring> scripts;
  std::vector<DWORD> script_threads;
  std::vector<std::wstring> filters;
  std::vector<std::pair<std::wstring, unsigned>> source_kind_filters;
  std::vector<ComPtr<ICoreWebView2WebResourceRequestedEventHandler>> resource_handlers;
  bool offers_22 = false;  // a runtime with the request-source filter
  std::vector<std::wstring> added_scripts;
  std::vector<ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>> script_completions;
  std::vector<std::wstring> navigations;
  int reloads = 0;
  int reloads_in_handler = 0;
  bool in_failure_handler = false;
  std::vector<ComPtr<ICoreWebView2ProcessFailedEventHandler>> failure_handlers;

 protected:
  bool offers(REFIID riid) const override {
    return IsEqualIID(riid, ICoreWebView2::iid) || (offers_22 && IsEqualIID(riid, ICoreWebView2_22::iid));
  }
};

class FakeFailureArgs final : public fakes::Counted<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit FakeFailureArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
    *kind = kind_;
    return S_OK;
  }

 protected:
  bool offers(REFIID riid) const override { return IsEqualIID(riid, ICoreWebView2ProcessFailedEventArgs::iid); }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

void FakeWebview::fail(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  auto args = ComPtr<FakeFailureArgs>::adopt(new FakeFailureArgs(kind));
  in_failure_handler = true;
  for (const auto& handler : failure_handlers) handler->Invoke(this, args.get());
  in_failure_handler = false;
}

class FakeController final : public fakes::Counted<fakes::NotImplementedController> {
 public:
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override {
    *webview = ComPtr<ICoreWebView2>::retain(core.get()).detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    ++closes;
    close_thread = GetCurrentThreadId();
    return S_OK;
  }

  ComPtr<FakeWebview> core = ComPtr<FakeWebview>::adopt(new FakeWebview);
  int closes = 0;
  DWORD close_thread = 0;

 protected:
  bool offers(REFIID riid) const override { return IsEqualIID(riid, ICoreWebView2Controller::iid); }
};

struct Completed {
  bool done = false;
  bool on_loop = false;
  std::string response;  // Response::describe(), or "<none>"
};

class WebView2WebviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_ = std::make_shared<const ComPtr<ICoreWebView2Environment>>(
        ComPtr<ICoreWebView2Environment>::adopt(new FakeEnvironment));
    webview_ = WebView2Webview::create("main", "main", loop_, environment_,
                                       ComPtr<ICoreWebView2Controller>::retain(controller_.get()), false);
  }

  // A page request whose completion is recorded in `into`.
  ComPtr<RequestArgs> request(std::wstring uri, Completed& into) {
    return ComPtr<RequestArgs>::adopt(new RequestArgs(
        L"POST", std::move(uri), {{L"Content-Type", L"text/plain"}, {L"Origin", L"https://app.velomarch.com"}}, "hello",
        [this, &into](Response* response) {
          into.done = true;
          into.on_loop = loop_.is_loop_thread();
          into.response = response ? response->describe() : "<none>";
        }));
  }

  windows::Win32EventLoop loop_;
  SharedEnvironment environment_;
  ComPtr<FakeController> controller_ = ComPtr<FakeController>::adopt(new FakeController);
  std::shared_ptr<WebView2Webview> webview_;
};

TEST_F(WebView2WebviewTest, SchemeHostsAreFilteredAtTheirPlainHttpLocalhostOrigins) {
  webview_->register_scheme("shell", [](shell::SchemeRequest, shell::SchemeResponder) {});
  webview_->register_scheme("ipc", [](shell::SchemeRequest, shell::SchemeResponder) {});
  EXPECT_EQ(controller_->core->filters,
            (std::vector<std::wstring>{L"http://shell.localhost/*", L"http://ipc.localhost/*"}));
  EXPECT_EQ(controller_->core->resource_handlers.size(), 1u) << "one runtime handler serves every scheme";
}

TEST_F(WebView2WebviewTest, RuntimesWithRequestSourceFiltersHaveEverySourceFiltered) {
  controller_->core->offers_22 = true;
  webview_->register_scheme("ipc", [](shell::SchemeRequest, shell::SchemeResponder) {});
  EXPECT_TRUE(controller_->core->filters.empty()) << "the plain filter misses frames of other origins";
  EXPECT_EQ(controller_->core->source_kind_filters,
            (std::vector<std::pair<std::wstring, unsigned>>{{L"http://ipc.localhost/*", 0xFFFFFFFFu}}));
}

TEST_F(WebView2WebviewTest, AnAnswerFromAWorkerThreadCompletesTheRequestOnTheLoop) {
  shell::SchemeRequest seen;
  std::thread worker;
  webview_->register_scheme("ipc", [&](shell::SchemeRequest request, shell::SchemeResponder respond) {
    seen = std::move(request);
    worker = std::thread([this, respond = std::move(respond)]() mutable {
      shell::SchemeResponse response;
      response.headers.emplace("Content-Type", "text/plain");
      response.body = wire::RawBytes{'h', 'i'};
      std::move(respond)(std::move(response));
      // Tasks run in order: the answer is carried out before the loop ends.
      loop_.post_to_loop([this] { loop_.request_exit(0); });
    });
  });
  Completed completed;
  controller_->core->request(request(L"http://ipc.localhost/greet", completed));
  EXPECT_FALSE(completed.done) << "held open by a deferral until the answer comes";
  loop_.run();
  worker.join();

  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.url, "http://ipc.localhost/greet");
  EXPECT_EQ(seen.headers.at("origin"), "https://app.velomarch.com");
  EXPECT_EQ(std::string(seen.body.begin(), seen.body.end()), "hello");
  EXPECT_TRUE(completed.on_loop);
  EXPECT_EQ(completed.response, "status=200 reason=OK headers=Content-Type: text/plain;  body=hi");
}

TEST_F(WebView2WebviewTest, RequestsForOtherHostsAreLeftToTheRuntime) {
  bool called = false;
  webview_->register_scheme("ipc", [&](shell::SchemeRequest, shell::SchemeResponder) { called = true; });
  Completed completed;
  controller_->core->request(request(L"https://app.velomarch.com/index.html", completed));
  EXPECT_FALSE(called);
  EXPECT_TRUE(completed.done);
  EXPECT_EQ(completed.response, "<none>");
}

// Completed without a response, the request would go on to the network with the invoke key.
constexpr std::string_view kRefused = "status=500 reason=Internal Server Error headers= body=";

TEST_F(WebView2WebviewTest, AnAnswerAfterTheWebviewIsGoneIsAnErrorResponse) {
  shell::SchemeResponder kept;
  webview_->register_scheme("ipc",
                            [&](shell::SchemeRequest, shell::SchemeResponder respond) { kept = std::move(respond); });
  Completed completed;
  controller_->core->request(request(L"http://ipc.localhost/greet", completed));
  webview_.reset();
  EXPECT_EQ(controller_->closes, 1) << "a webview that goes away closes its controller";
  std::move(kept)(shell::SchemeResponse{});
  EXPECT_TRUE(completed.done);
  EXPECT_EQ(completed.response, kRefused);
}

TEST_F(WebView2WebviewTest, RequestsRaisedAfterCloseOrUnreadableAreRefusedNotLetOut) {
  bool called = false;
  webview_->register_scheme("ipc", [&](shell::SchemeRequest, shell::SchemeResponder) { called = true; });
  Completed unparsable;
  controller_->core->request(request(L"http://ipc.localhost/%zz[", unparsable));
  EXPECT_TRUE(unparsable.done);
  EXPECT_EQ(unparsable.response, kRefused);
  webview_->close();
  Completed late;
  controller_->core->request(request(L"http://ipc.localhost/greet", late));
  EXPECT_FALSE(called);
  EXPECT_TRUE(late.done);
  EXPECT_EQ(late.response, kRefused);
}

TEST_F(WebView2WebviewTest, TheLastReferenceDroppedOnAWorkerIsTornDownOnTheLoopThread) {
  std::thread worker([this, last = std::move(webview_)]() mutable {
    last.reset();
    loop_.post_to_loop([this] { loop_.request_exit(0); });
  });
  worker.join();
  EXPECT_EQ(controller_->closes, 0) << "nothing of the webview is released on the worker";
  loop_.run();
  EXPECT_EQ(controller_->closes, 1);
  EXPECT_EQ(controller_->close_thread, GetCurrentThreadId());
}

TEST_F(WebView2WebviewTest, ScriptsFromWorkerThreadsAreEvaluatedOnTheLoopThread) {
  std::vector<std::string> results;
  std::thread worker([&] {
    webview_->evaluate_script("first()");
    webview_->evaluate_script("second()", [&](Result<std::string> result) {
      results.push_back(result ? result.value() : "error: " + result.error());
      loop_.request_exit(0);
    });
  });
  loop_.run();
  worker.join();
  EXPECT_EQ(controller_->core->scripts, (std::vector<std::wstring>{L"first()", L"second()"}));
  for (DWORD thread : controller_->core->script_threads) EXPECT_EQ(thread, GetCurrentThreadId());
  EXPECT_EQ(results, std::vector<std::string>{"42"});
}

TEST_F(WebView2WebviewTest, ScriptsForAClosedWebviewFailTheirCallback) {
  webview_->close();
  std::vector<std::string> errors;
  webview_->evaluate_script("late()", [&](Result<std::string> result) {
    if (!result) errors.push_back(result.error());
  });
  EXPECT_TRUE(controller_->core->scripts.empty());
  EXPECT_EQ(errors, std::vector<std::string>{"the webview is gone"});
}

// Runs what is posted to the loop so far.
void run_posted(windows::Win32EventLoop& loop) {
  bool done = false;
  loop.post_to_loop([&] { done = true; });
  ASSERT_TRUE(wait_dispatching([&] { return done; }));
}

const Url kFirstAddress = *Url::parse("https://app.velomarch.com/");

TEST_F(WebView2WebviewTest, TheNavigationWaitsForEveryDocumentScriptsCompletion) {
  webview_->add_document_script("first()");
  webview_->add_document_script("second()");
  webview_->navigate(kFirstAddress);
  auto& core = *controller_->core.get();
  EXPECT_TRUE(core.navigations.empty()) << "a document made now would lack the scripts";
  core.complete_next_script(S_OK);
  EXPECT_TRUE(core.navigations.empty());
  EXPECT_FALSE(webview_->scripts_settled());
  core.complete_next_script(S_OK);
  EXPECT_TRUE(webview_->scripts_settled());
  EXPECT_EQ(core.navigations, std::vector<std::wstring>{L"https://app.velomarch.com/"});
  EXPECT_FALSE(webview_->script_failure());
}

TEST_F(WebView2WebviewTest, AFailedScriptCompletionKeepsThePageFromLoading) {
  webview_->add_document_script("first()");
  webview_->add_document_script("second()");
  webview_->navigate(kFirstAddress);
  controller_->core->complete_next_script(E_FAIL);
  controller_->core->complete_next_script(S_OK);
  EXPECT_TRUE(webview_->scripts_settled());
  EXPECT_TRUE(controller_->core->navigations.empty());
  ASSERT_TRUE(webview_->script_failure());
  EXPECT_EQ(webview_->script_failure()->rfind("AddScriptToExecuteOnDocumentCreated failed: 0x80004005", 0), 0u)
      << *webview_->script_failure();
}

struct WebviewFailureCase {
  std::string name;
  COREWEBVIEW2_PROCESS_FAILED_KIND kind;
  std::vector<shell::DocumentNumber> notices;  // what the bridge hears: listeners of those documents are gone
  int reloads;
  int closes;
  std::vector<int> recreations;  // the exits count handed to each
};

class ProcessFailure : public WebView2WebviewTest, public ::testing::WithParamInterface<WebviewFailureCase> {};

TEST_P(ProcessFailure, IsAnsweredAsItsKindNeeds) {
  const auto& c = GetParam();
  std::vector<shell::DocumentNumber> notices;
  webview_->on_document_created([&](shell::DocumentNumber n) { notices.push_back(n); });
  std::vector<int> recreations;
  webview_->on_browser_exited([&](std::weak_ptr<WebView2Webview>, int exits) { recreations.push_back(exits); });
  controller_->core->fail(c.kind);
  EXPECT_EQ(notices, c.notices) << "at once, so the next close request finds no listener";
  EXPECT_EQ(controller_->core->reloads_in_handler, 0);
  run_posted(loop_);
  EXPECT_EQ(controller_->core->reloads, c.reloads);
  EXPECT_EQ(controller_->closes, c.closes);
  EXPECT_EQ(recreations, c.recreations);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ProcessFailure,
    ::testing::Values(
        WebviewFailureCase{
            "RenderProcessExited", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, {1}, 1, 0, {}},
        WebviewFailureCase{
            "RenderProcessUnresponsive", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE, {0}, 0, 0, {}},
        WebviewFailureCase{
            "BrowserProcessExited", COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, {1}, 0, 1, {1}},
        WebviewFailureCase{
            "FrameRenderProcessExited", COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED, {}, 0, 0, {}},
        WebviewFailureCase{"GpuProcessExited", COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED, {}, 0, 0, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(WebView2WebviewTest, AFreshControllerAfterTheBrowserExitedGetsScriptsHostsAndTheFirstAddressAgain) {
  webview_->add_document_script("first()");
  webview_->register_scheme("ipc", [](shell::SchemeRequest, shell::SchemeResponder) {});
  webview_->navigate(kFirstAddress);
  controller_->core->complete_next_script(S_OK);
  std::vector<int> recreations;
  webview_->on_browser_exited([&](std::weak_ptr<WebView2Webview>, int exits) { recreations.push_back(exits); });
  controller_->core->fail(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  run_posted(loop_);
  ASSERT_EQ(recreations, std::vector<int>{1});

  auto fresh = ComPtr<FakeController>::adopt(new FakeController);
  webview_->adopt(environment_, ComPtr<ICoreWebView2Controller>::retain(fresh.get()));
  auto& core = *fresh->core.get();
  EXPECT_EQ(core.added_scripts, controller_->core->added_scripts);
  EXPECT_EQ(core.filters, std::vector<std::wstring>{L"http://ipc.localhost/*"});
  EXPECT_EQ(core.resource_handlers.size(), 1u);
  EXPECT_EQ(core.failure_handlers.size(), 1u);
  EXPECT_TRUE(core.navigations.empty());
  core.complete_next_script(S_OK);
  EXPECT_EQ(core.navigations, std::vector<std::wstring>{L"https://app.velomarch.com/"});

  // A second exit before any document was shown counts on.
  core.fail(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  run_posted(loop_);
  EXPECT_EQ(recreations, (std::vector<int>{1, 2}));
  EXPECT_EQ(fresh->closes, 1);
  EXPECT_EQ(controller_->closes, 1) << "the old controller was closed once, not again";
}

TEST_F(WebView2WebviewTest, AControllerClosedAtTheWindowsDestructionIsNotClosedAgain) {
  webview_->close();
  webview_.reset();
  EXPECT_EQ(controller_->closes, 1);
}

TEST(WaitDispatching, RunsPostedWorkUntilDone) {
  windows::Win32EventLoop loop;
  bool done = false;
  loop.post_to_loop([&] { done = true; });
  EXPECT_TRUE(wait_dispatching([&] { return done; }));
}

TEST(WaitDispatching, AQuitMessageEndsTheWaitAndIsKeptForTheLoop) {
  PostQuitMessage(3);
  EXPECT_FALSE(wait_dispatching([] { return false; }));
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
}  // namespace velomarch::webview2
