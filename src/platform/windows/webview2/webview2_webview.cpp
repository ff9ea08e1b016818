/*
 * Implements the shell webview on a WebView2 controller, with every runtime call made on the
 * event-loop thread and calls from other threads posted there. Document scripts, scheme hosts and
 * the message handler are recorded as they are added, so adopt() can replay them onto a fresh
 * controller after the browser process exits. Navigation waits until every added script has its
 * completion, and script_added releases a deferred navigation once the count reaches zero without
 * a failure. Requests to registered hosts become a SchemeRequest for the scheme's handler and are
 * answered later through a deferral. The shared alive_ flag makes callbacks from a closed or
 * replaced controller do nothing.
 */
#include "platform/windows/webview2/webview2_webview.hpp"

#include <shlwapi.h>

#include "bridge/injected_scripts.hpp"
#include "core/ascii.hpp"
#include "platform/windows/webview2/com_handler.hpp"
#include "platform/windows/webview2/hresult.hpp"
#include "platform/windows/wide_text.hpp"
#include "wire/wire_names.hpp"

namespace velomarch::webview2 {
namespace {

using ExecuteScriptDone = ICoreWebView2ExecuteScriptCompletedHandler;
using ScriptAdded = ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;
using ResourceRequested = ICoreWebView2WebResourceRequestedEventHandler;
using MessageReceived = ICoreWebView2WebMessageReceivedEventHandler;
using ProcessFailed = ICoreWebView2ProcessFailedEventHandler;

// Takes ownership of a string WebView2 allocated with CoTaskMemAlloc.
std::string take_string(LPWSTR text) {
  if (!text) return {};
  std::string out = windows::narrow(text);
  // Freed only after narrowing, since narrow reads from it.
  CoTaskMemFree(text);
  return out;
}

wire::RawBytes read_stream(IStream* stream) {
  wire::RawBytes out;
  if (!stream) return out;
  std::uint8_t buffer[16384];
  ULONG got = 0;
  // Reads the body in 16 KiB chunks and stops at the first failed Read or zero-byte read, so a
  // failing stream yields whatever was read up to that point.
  while (!check_hr(stream->Read(buffer, sizeof(buffer), &got), "Read") && got > 0)
    out.insert(out.end(), buffer, buffer + got);
  return out;
}

wire::HeaderMap read_headers(ICoreWebView2HttpRequestHeaders* headers) {
  wire::HeaderMap out;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> it;
  // No headers, a failed GetIterator or a null iterator gives an empty map.
  if (!headers || check_hr(headers->GetIterator(it.put()), "GetIterator") || !it) return out;
  BOOL has = FALSE;
  while (!check_hr(it->get_HasCurrentHeader(&has), "get_HasCurrentHeader") && has) {
    LPWSTR name = nullptr, value = nullptr;
    // A header whose read fails is skipped, but iteration goes on to the next one.
    if (!check_hr(it->GetCurrentHeader(&name, &value), "GetCurrentHeader"))
      out.emplace(take_string(name), take_string(value));
    BOOL next = FALSE;
    // Ends at the last header or when MoveNext fails.
    if (check_hr(it->MoveNext(&next), "MoveNext") || !next) break;
  }
  return out;
}

// A URI that does not parse gives an empty host, which matches no registered scheme.
std::string host_of(const std::string& uri) {
  const auto url = Url::parse(uri);
  return url ? url->host() : std::string{};
}

// Requests for our hosts carry the invoke key: completing one without a response would send it on to
// the network. A failure is answered instead, with an empty 500 the page's fetch reads as an error.
// A request whose response cannot even be made stays open rather than go out.
void answer_failure(const SharedEnvironment& environment, ICoreWebView2WebResourceRequestedEventArgs* args,
                    ICoreWebView2Deferral* deferral = nullptr) {
  if (!args || !environment || !*environment) return;
  // The empty memory stream is the 500's body.
  auto empty = ComPtr<IStream>::adopt(SHCreateMemStream(nullptr, 0));
  ComPtr<ICoreWebView2WebResourceResponse> out;
  if (check_hr((*environment)->CreateWebResourceResponse(empty.get(), 500, L"Internal Server Error", L"", out.put()),
               "CreateWebResourceResponse") ||
      check_hr(args->put_Response(out.get()), "put_Response"))
    return;
  // Completed only after the response is set. Called from the event handler without a deferral,
  // the response is taken when the handler returns.
  if (deferral) deferral->Complete();
}

// Frames of other origins and workers are raised only by the newer filter; runtimes without it get
// the plain one.
void add_resource_filter(ICoreWebView2* webview, LPCWSTR filter) {
  // A runtime without the interface that takes request source kinds gives a null pointer here.
  auto webview22 = ComPtr<ICoreWebView2>::retain(webview).query<ICoreWebView2_22>();
  if (webview22 &&
      !check_hr(webview22->AddWebResourceRequestedFilterWithRequestSourceKinds(
                    filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL),
                "AddWebResourceRequestedFilterWithRequestSourceKinds"))
    return;
  // Reached when the newer interface is missing or its call failed; this call's result is not
  // checked.
  webview->AddWebResourceRequestedFilter(filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
}

// Reason phrases for the statuses the scheme handlers are expected to give; any other status gets
// an empty phrase, which is still passed to the runtime.
const char* reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 500:
      return "Internal Server Error";
    default:
      return "";
  }
}
}  // namespace

// Private: create() wraps each instance in a shared_ptr whose deleter runs on the loop thread.
WebView2Webview::WebView2Webview(std::string label, std::string window_label, windows::Win32EventLoop& loop,
                                 SharedEnvironment environment, ComPtr<ICoreWebView2Controller> controller,
                                 bool use_https_scheme)
    : label_(std::move(label)),
      window_label_(std::move(window_label)),
      loop_(loop),
      environment_(std::move(environment)),
      controller_(std::move(controller)),
      use_https_scheme_(use_https_scheme) {
  // If the controller gives no webview, every method that checks webview_ does nothing.
  controller_->get_CoreWebView2(webview_.put());
  // Registered at once, before any script, scheme or navigation is added.
  add_process_failed_handler();
}

std::shared_ptr<WebView2Webview> WebView2Webview::create(std::string label, std::string window_label,
                                                         windows::Win32EventLoop& loop, SharedEnvironment environment,
                                                         ComPtr<ICoreWebView2Controller> controller,
                                                         bool use_https_scheme) {
  // The destructor asserts the loop thread and closes COM objects. A last release on the loop
  // thread deletes directly, and any other thread posts the deletion.
  auto destroy_on_loop = [&loop](WebView2Webview* webview) {
    if (loop.is_loop_thread()) {
      delete webview;
      return;
    }
    // Owned by the task, so a loop that ends first still destroys it (on its own thread).
    loop.post_to_loop([owned = std::unique_ptr<WebView2Webview>(webview)]() mutable { owned.reset(); });
  };
  return std::shared_ptr<WebView2Webview>(
      new WebView2Webview(std::move(label), std::move(window_label), loop, std::move(environment),
                          std::move(controller), use_https_scheme),
      destroy_on_loop);
}

// The runtime keeps its browser process for a controller until it is closed explicitly.
WebView2Webview::~WebView2Webview() {
  // Turning the flag off first makes every registered runtime handler ignore later events rather
  // than call into a destroyed object.
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  *alive_ = false;
  if (controller_) controller_->Close();
}

void WebView2Webview::close() {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  *alive_ = false;
  if (controller_) controller_->Close();
  // Releasing both pointers makes later calls that check them no-ops, and leaves the destructor no
  // controller to close again.
  webview_ = nullptr;
  controller_ = nullptr;
}

// Runs inline on the loop thread and posts otherwise. Callers capture a weak pointer, so a posted
// task tolerates a webview that is gone by then.
void WebView2Webview::run_on_loop(shell::LoopTask task) {
  if (loop_.is_loop_thread()) {
    task();
    return;
  }
  loop_.post_to_loop(std::move(task));
}

void WebView2Webview::add_document_script(std::string script) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  if (!webview_) return;
  // The transformed, widened text is kept in scripts_ so adopt() can replay it onto a replacement
  // controller.
  scripts_.push_back(windows::widen(bridge::top_level_only(script)));
  add_script_now(scripts_.back());
}

// The runtime applies a script only to documents created after its completion has arrived.
void WebView2Webview::add_script_now(const std::wstring& text) {
  // Raised before the call, so a completion that arrives during it, or the failure path below,
  // lowers a count that is already raised.
  ++scripts_pending_;
  const HRESULT hr = webview_->AddScriptToExecuteOnDocumentCreated(
      text.c_str(), make_handler<ScriptAdded>([self = weak_from_this(), alive = alive_](HRESULT result, LPCWSTR) {
                      if (auto webview = self.lock(); webview && *alive) webview->script_added(result);
                      return S_OK;
                    }).get());
  // A failed call brings no completion, so script_added is called directly; it records the failure
  // and balances the count.
  if (check_hr(hr, "AddScriptToExecuteOnDocumentCreated")) script_added(hr);
}

void WebView2Webview::script_added(HRESULT result) {
  --scripts_pending_;
  // Only the first failure text is kept.
  if (auto e = check_hr(result, "AddScriptToExecuteOnDocumentCreated"); e && !script_failure_)
    script_failure_ = e->text;
  // The deferred navigation goes out only when nothing is pending, nothing failed and the webview
  // exists. E.g. with two scripts where the second fails, the count goes 2 to 1 to 0, but
  // script_failure_ is set, so Navigate is never called.
  if (scripts_pending_ > 0 || script_failure_ || !deferred_navigation_ || !webview_) return;
  webview_->Navigate(deferred_navigation_->c_str());
  deferred_navigation_.reset();
}

void WebView2Webview::register_scheme(std::string name, shell::SchemeHandler handler) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  if (!webview_) return;
  // Scheme "ipc" is served at host "ipc.localhost". Registering the same name again replaces its
  // handler and adds its filter once more.
  const std::string host = name + ".localhost";
  add_filter(host);
  schemes_[host] = std::move(handler);
  // One resource handler serves every host, however many schemes are registered.
  add_resource_handler();
}

void WebView2Webview::add_filter(const std::string& host) {
  const std::wstring filter = windows::widen((use_https_scheme_ ? "https://" : "http://") + host + "/*");
  add_resource_filter(webview_.get(), filter.c_str());
}

void WebView2Webview::add_resource_handler() {
  // adopt() clears this flag so a new controller gets its own registration.
  if (resource_handler_added_) return;
  resource_handler_added_ = true;
  EventRegistrationToken token{};
  // Only our hosts' requests are raised (the filters above); the handler answers every one of them.
  webview_->add_WebResourceRequested(
      make_handler<ResourceRequested>([this, alive = alive_, environment = environment_](
                                          ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        // A request raised after close or replacement is still answered with a 500, through the
        // environment captured by value, so it never reaches the network.
        if (*alive)
          on_resource_requested(args);
        else if (args)
          answer_failure(environment, args);
        return S_OK;
      }).get(),
      &token);
}

void WebView2Webview::on_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* raw_args) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  // Retained so the args can outlive this event call inside the responder.
  auto args = ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::retain(raw_args);
  ComPtr<ICoreWebView2WebResourceRequest> request;
  // A request that cannot be read is refused with a 500.
  if (!args || check_hr(args->get_Request(request.put()), "get_Request") || !request)
    return answer_failure(environment_, args.get());
  LPWSTR uri = nullptr, method = nullptr;
  // A failed read leaves the pointer null, which take_string turns into an empty string.
  request->get_Uri(&uri);
  request->get_Method(&method);
  shell::SchemeRequest req;
  req.url = take_string(uri);
  req.method = take_string(method);
  // Looked up by host: another host, or a URL that does not parse, finds no handler.
  auto it = schemes_.find(host_of(req.url));
  if (it == schemes_.end()) {
    // Not ours: the runtime carries on as usual. One our filter caught that does not parse still
    // carries what the page gave it for us: it is refused, never let out.
    if (caught_by_our_filters(req.url)) answer_failure(environment_, args.get());
    return;
  }
  ComPtr<ICoreWebView2HttpRequestHeaders> headers;
  // Headers and body are best effort: a failed read leaves them empty, and the request still goes
  // to the handler.
  if (!check_hr(request->get_Headers(headers.put()), "get_Headers")) req.headers = read_headers(headers.get());
  ComPtr<IStream> content;
  if (!check_hr(request->get_Content(content.put()), "get_Content")) req.body = read_stream(content.get());

  // The answer may come later and from another thread: hold the request open with a deferral.
  ComPtr<ICoreWebView2Deferral> deferral;
  // With the deferral taken, the runtime waits for it to be completed instead of using the
  // response when this handler returns; answer or answer_failure completes it after setting one.
  args->GetDeferral(deferral.put());
  // Weak, so a response still outstanding does not keep the webview alive.
  auto self = weak_from_this();
  // Called once, perhaps on a worker: the COM references move on to the loop and are let go there.
  shell::SchemeResponder responder = [self, args, deferral, environment = environment_,
                                      &loop = loop_](shell::SchemeResponse response) mutable {
    // Everything is moved into the task, so the COM references are released on the loop thread,
    // whichever thread called the responder.
    auto deliver = [self, args = std::move(args), deferral = std::move(deferral), environment = std::move(environment),
                    response = std::move(response)]() mutable {
      // A webview that is gone, or whose controller was replaced, still answers with a 500 through
      // the captured environment.
      if (auto webview = self.lock(); webview && *webview->alive_)
        webview->answer(std::move(args), std::move(deferral), std::move(response));
      else
        answer_failure(environment, args.get(), deferral.get());
    };
    if (loop.is_loop_thread())
      deliver();
    else
      loop.post_to_loop(std::move(deliver));
  };
  // The handler owns the responder and may call it at once, later, or from another thread.
  it->second(std::move(req), std::move(responder));
}

bool WebView2Webview::caught_by_our_filters(std::string_view uri) const {
  const std::string address = ascii::to_lower(uri);
  for (const auto& [host, handler] : schemes_)
    if (address.starts_with((use_https_scheme_ ? "https://" : "http://") + host + "/")) return true;
  return false;
}

void WebView2Webview::answer(ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
                             ComPtr<ICoreWebView2Deferral> deferral, shell::SchemeResponse response) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  // The memory stream takes its own copy of the body, so the response's vector need not outlive
  // it.
  ComPtr<IStream> stream =
      ComPtr<IStream>::adopt(SHCreateMemStream(response.body.data(), static_cast<UINT>(response.body.size())));
  std::string header_text;
  // Joined as "name: value" lines ended by CRLF, the header text CreateWebResourceResponse takes.
  for (const auto& [name, value] : response.headers) header_text += name + ": " + value + "\r\n";
  const std::wstring headers = windows::widen(header_text);
  const std::wstring reason = windows::widen(reason_phrase(response.status));
  ComPtr<ICoreWebView2WebResourceResponse> out;
  // Needs a live environment, a created response and a successful put_Response before the deferral
  // is completed; any failure falls through to a 500.
  if (environment_ && *environment_ &&
      !check_hr(
          (*environment_)
              ->CreateWebResourceResponse(stream.get(), response.status, reason.c_str(), headers.c_str(), out.put()),
          "CreateWebResourceResponse") &&
      !check_hr(args->put_Response(out.get()), "put_Response")) {
    if (deferral) deferral->Complete();
    return;
  }
  answer_failure(environment_, args.get(), deferral.get());
}

void WebView2Webview::on_message(shell::MessageHandler handler) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  message_handler_ = std::move(handler);
  // Replacing the handler keeps the one runtime registration, which reads message_handler_ on each
  // message.
  add_message_handler();
}

void WebView2Webview::add_message_handler() {
  // Without a webview nothing is registered and the flag stays false, so adopt() can register
  // later.
  if (message_handler_added_ || !webview_) return;
  message_handler_added_ = true;
  EventRegistrationToken token{};
  webview_->add_WebMessageReceived(
      make_handler<MessageReceived>([this, alive = alive_](ICoreWebView2*,
                                                           ICoreWebView2WebMessageReceivedEventArgs* args) {
        // Messages that arrive while no handler is set are dropped.
        if (!*alive || !message_handler_) return S_OK;
        LPWSTR source = nullptr, text = nullptr;
        args->get_Source(&source);
        if (check_hr(args->TryGetWebMessageAsString(&text), "TryGetWebMessageAsString"))
          return S_OK;  // only texts are calls
        auto sender = Url::parse(take_string(source));
        std::string message = take_string(text);
        // The document-created notice is used up here and never reaches message_handler_. It
        // resets the browser-exit count, since a document has loaded since the last exit, and
        // raises the document number.
        if (message == wire::kDocumentCreatedMessage) {
          browser_exits_ = 0;
          ++document_;
          if (document_handler_) document_handler_(document_);
          return S_OK;
        }
        // A source that does not parse is passed on as an empty Url.
        message_handler_(std::move(message), sender ? *sender : Url{});
        return S_OK;
      }).get(),
      &token);
}

void WebView2Webview::navigate(const Url& url) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  const std::wstring address = windows::widen(url.text());
  // Remembered even before a webview exists, so adopt() can open it again after a browser exit.
  if (first_address_.empty()) first_address_ = address;
  if (!webview_) return;
  // While scripts are pending or one has failed, the latest address replaces any earlier deferred
  // one.
  if (scripts_pending_ > 0 || script_failure_) {
    deferred_navigation_ = address;
    return;
  }
  webview_->Navigate(address.c_str());
}

void WebView2Webview::add_process_failed_handler() {
  if (!webview_) return;
  EventRegistrationToken token{};
  webview_->add_ProcessFailed(
      make_handler<ProcessFailed>([this, alive = alive_](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
        if (*alive && args && !check_hr(args->get_ProcessFailedKind(&kind), "get_ProcessFailedKind"))
          on_process_failed(kind);
        return S_OK;
      }).get(),
      &token);
}

// The page that held its window open, and every listener it had, are gone with the failed
// process, or cannot answer: the user's next close request closes the window.
void WebView2Webview::drop_document_records(bool document_gone) {
  // A new document number makes evaluate_script_in drop scripts made for the old document.
  if (document_gone) ++document_;
  // The handler is told even when the number is unchanged.
  if (document_handler_) document_handler_(document_);
}

void WebView2Webview::on_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      drop_document_records(true);
      // Not from inside the runtime's handler.
      loop_.post_to_loop([self = weak_from_this(), alive = alive_] {
        // Reloads only if the webview still exists and the same controller is live.
        if (auto webview = self.lock(); webview && *alive && webview->webview_) webview->webview_->Reload();
      });
      break;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      // The document may still come back, so its replies stay deliverable.
      drop_document_records(false);
      break;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED: {
      drop_document_records(true);
      // Counted until the next document-created notice resets it; recreate gives up when the count
      // grows too high.
      ++browser_exits_;
      // The runtime has closed this controller; its handlers are of no more use.
      *alive_ = false;
      // Closing and recreating are posted, so they do not run inside the runtime's event handler.
      loop_.post_to_loop([self = weak_from_this()] {
        auto webview = self.lock();
        if (!webview || !webview->controller_) return;  // closed meanwhile
        webview->controller_->Close();
        webview->webview_ = nullptr;
        webview->controller_ = nullptr;
        // recreate_ receives a weak pointer and the exit count; it may make a controller and pass
        // it to adopt().
        if (webview->recreate_) webview->recreate_(webview, webview->browser_exits_);
      });
      break;
    }
    default:
      // Frame, GPU and helper processes: the runtime restarts them and the document stays.
      break;
  }
}

void WebView2Webview::adopt(SharedEnvironment environment, ComPtr<ICoreWebView2Controller> controller) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  *alive_ = false;
  alive_ = std::make_shared<bool>(true);
  if (controller_) controller_->Close();
  environment_ = std::move(environment);
  controller_ = std::move(controller);
  webview_ = nullptr;
  // If the new controller gives no webview, nothing is replayed.
  controller_->get_CoreWebView2(webview_.put());
  if (!webview_) return;
  add_process_failed_handler();
  // Counts restart because completions from the old controller are now ignored through its dead
  // flag.
  scripts_pending_ = 0;
  script_failure_.reset();
  for (const auto& script : scripts_) add_script_now(script);
  // Filters for every registered host go on the new webview before its handler.
  for (const auto& entry : schemes_) add_filter(entry.first);
  // Cleared because the earlier registrations belonged to the old webview.
  resource_handler_added_ = false;
  if (!schemes_.empty()) add_resource_handler();
  message_handler_added_ = false;
  if (message_handler_) add_message_handler();
  if (first_address_.empty()) return;
  // Goes back to the first address, not the last one shown, and waits like navigate() while
  // scripts are pending.
  deferred_navigation_ = first_address_;
  if (scripts_pending_ > 0 || script_failure_) return;
  webview_->Navigate(deferred_navigation_->c_str());
  deferred_navigation_.reset();
}

Url WebView2Webview::url() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  LPWSTR source = nullptr;
  // No webview, a failed read or a source that does not parse gives an empty Url.
  if (!webview_ || check_hr(webview_->get_Source(&source), "get_Source")) return Url{};
  auto url = Url::parse(take_string(source));
  return url ? *url : Url{};
}

// The form with no completion.
void WebView2Webview::evaluate_script(std::string script) { evaluate_script(std::move(script), nullptr); }

void WebView2Webview::evaluate_script(std::string script, shell::EvaluationDone done) {
  // Callable from any thread; the work runs on the loop thread.
  run_on_loop([self = weak_from_this(), script = std::move(script), done = std::move(done)]() mutable {
    auto webview = self.lock();
    // The callback is still told, with an error, so callers waiting on it are not left hanging.
    if (!webview || !*webview->alive_ || !webview->webview_) {
      if (done) done(Error{"the webview is gone"});
      return;
    }
    // Shared so both the completion handler and the failure path below can reach the callback.
    auto shared_done = std::make_shared<shell::EvaluationDone>(std::move(done));
    const HRESULT hr = webview->webview_->ExecuteScript(
        windows::widen(script).c_str(), make_handler<ExecuteScriptDone>([shared_done](HRESULT result, LPCWSTR json) {
                                          if (!*shared_done) return S_OK;
                                          if (check_hr(result, "ExecuteScript"))
                                            (*shared_done)(Error{describe_hresult(result)});
                                          else
                                            (*shared_done)(json ? windows::narrow(json) : std::string("null"));
                                          return S_OK;
                                        }).get());
    if (check_hr(hr, "ExecuteScript") && *shared_done) (*shared_done)(Error{describe_hresult(hr)});
  });
}

void WebView2Webview::evaluate_script_in(shell::DocumentNumber document, shell::ScriptMaker make) {
  run_on_loop([self = weak_from_this(), document, make = std::move(make)]() mutable {
    auto webview = self.lock();
    // The script is made only if the document number still matches, so code meant for a document
    // that was replaced or crashed is never built or run.
    if (webview && webview->document_ == document) webview->evaluate_script(make());
  });
}

void WebView2Webview::set_bounds(RECT bounds) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  // Ignored after close.
  if (controller_) controller_->put_Bounds(bounds);
}

void WebView2Webview::set_visible(bool visible) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  if (controller_) controller_->put_IsVisible(visible ? TRUE : FALSE);
}

void WebView2Webview::frame_moved() {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void WebView2Webview::take_focus() {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

shell::PhysicalRect WebView2Webview::bounds() const {
  // The controller's bounds are in the host window's client coordinates, which fills the
  // window's client area from its origin.
  RECT r{};
  if (!controller_ || check_hr(controller_->get_Bounds(&r), "get_Bounds")) return {};
  // Width and height stop at zero: left 10 and right 4 gives width 0 rather than a wrapped
  // unsigned value.
  return {{r.left, r.top},
          {static_cast<std::uint32_t>(r.right > r.left ? r.right - r.left : 0),
           static_cast<std::uint32_t>(r.bottom > r.top ? r.bottom - r.top : 0)}};
}

}  // namespace velomarch::webview2
