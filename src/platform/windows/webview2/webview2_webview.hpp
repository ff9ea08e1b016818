#pragma once
// The shell's Webview over a WebView2 controller: document scripts, the custom-scheme hosts served
// through resource-request interception, the message channel and script evaluation. Everything
// touching WebView2 runs on the event-loop thread; the any-thread calls post there first.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/win32/win32_event_loop.hpp"
#include "platform/windows/webview2/com_ptr.hpp"
#include "platform/windows/webview2/webview2.hpp"
#include "shell/webview.hpp"

namespace velomarch::webview2 {

// An environment shared by the webviews of one data folder; it is released with the last of them.
using SharedEnvironment = std::shared_ptr<const ComPtr<ICoreWebView2Environment>>;

class WebView2Webview final : public shell::Webview, public std::enable_shared_from_this<WebView2Webview> {
 public:
  // Channels, replies and event deliveries on worker threads hold references too, so the last one
  // may go anywhere; the webview is then destroyed on the loop thread, which owns its COM objects.
  static std::shared_ptr<WebView2Webview> create(std::string label, std::string window_label,
                                                 windows::Win32EventLoop& loop, SharedEnvironment environment,
                                                 ComPtr<ICoreWebView2Controller> controller, bool use_https_scheme);
  ~WebView2Webview() override;

  const std::string& label() const override { return label_; }
  const std::string& window_label() const override { return window_label_; }

  void add_document_script(std::string script) override;
  void register_scheme(std::string name, shell::SchemeHandler handler) override;
  void on_message(shell::MessageHandler handler) override;
  void navigate(const Url& url) override;
  Url url() const override;
  shell::PhysicalRect bounds() const override;

  void evaluate_script(std::string script) override;
  void evaluate_script(std::string script, shell::EvaluationDone done) override;
  // Documents are counted by the notice the webview layer's first script posts in each of them.
  shell::DocumentNumber document() const override { return document_; }
  void on_document_created(shell::DocumentCreatedHandler handler) override { document_handler_ = std::move(handler); }
  void evaluate_script_in(shell::DocumentNumber document, shell::ScriptMaker make) override;

  // Keeps the webview filling its host window.
  VELOMARCH_LOOP_THREAD void set_bounds(RECT bounds);
  // What the frame tells the webview: hidden while minimised (the page is throttled), moved (pop-ups
  // and accessibility follow), focused (the keyboard goes on into the page).
  VELOMARCH_LOOP_THREAD void set_visible(bool visible);
  VELOMARCH_LOOP_THREAD void frame_moved();
  VELOMARCH_LOOP_THREAD void take_focus();
  // Closes the controller; later calls and the destructor do nothing more. Called while the host
  // window and the browser's windows in it still exist.
  VELOMARCH_LOOP_THREAD void close();

  // Every document script added so far has its completion; navigations wait for that.
  VELOMARCH_LOOP_THREAD bool scripts_settled() const { return scripts_pending_ == 0; }
  // The first document script whose addition failed, as "<call> failed: <reason>".
  VELOMARCH_LOOP_THREAD const std::optional<std::string>& script_failure() const { return script_failure_; }

  // After the browser process exited: makes a fresh controller for the window and hands it to
  // adopt(), or ends the process. `exits` counts the exits since the last document was shown.
  using Recreate = std::function<void(std::weak_ptr<WebView2Webview> webview, int exits)>;
  VELOMARCH_LOOP_THREAD void on_browser_exited(Recreate recreate) { recreate_ = std::move(recreate); }
  // Takes over a fresh controller: the document scripts, hosts and handlers again, then the first
  // address once the scripts have their completions.
  VELOMARCH_LOOP_THREAD void adopt(SharedEnvironment environment, ComPtr<ICoreWebView2Controller> controller);

 private:
  WebView2Webview(std::string label, std::string window_label, windows::Win32EventLoop& loop,
                  SharedEnvironment environment, ComPtr<ICoreWebView2Controller> controller, bool use_https_scheme);
  void run_on_loop(shell::LoopTask task);
  void add_script_now(const std::wstring& text);
  void script_added(HRESULT result);
  void add_filter(const std::string& host);
  void add_resource_handler();
  void add_message_handler();
  void add_process_failed_handler();
  void on_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  void drop_document_records(bool document_gone);
  void on_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args);
  bool caught_by_our_filters(std::string_view uri) const;
  void answer(ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args, ComPtr<ICoreWebView2Deferral> deferral,
              shell::SchemeResponse response);

  std::string label_;
  std::string window_label_;
  windows::Win32EventLoop& loop_;
  SharedEnvironment environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  bool use_https_scheme_;
  std::map<std::string, shell::SchemeHandler, std::less<>> schemes_;  // by host, "ipc.localhost"
  bool resource_handler_added_ = false;
  bool message_handler_added_ = false;
  // Kept to be given again to a controller made after the browser process exited.
  std::vector<std::wstring> scripts_;
  std::wstring first_address_;
  int scripts_pending_ = 0;
  std::optional<std::string> script_failure_;
  std::optional<std::wstring> deferred_navigation_;
  Recreate recreate_;
  int browser_exits_ = 0;
  shell::MessageHandler message_handler_;
  shell::DocumentCreatedHandler document_handler_;
  shell::DocumentNumber document_ = 0;
  // Shared with the runtime's handlers so a closed webview, or a controller replaced after its
  // browser exited, ignores them; loop thread only.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velomarch::webview2
