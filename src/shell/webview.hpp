#pragma once
// A webview as the bridge sees it. The Windows layer implements it over WebView2, the Linux
// development host over Chromium's DevTools protocol, the tests with a fake.
#include <cstdint>
#include <functional>
#include <string>

#include "core/result.hpp"
#include "core/thread_affinity.hpp"
#include "core/unique_function.hpp"
#include "core/url.hpp"
#include "shell/geometry.hpp"
#include "wire/page_call.hpp"

namespace velomarch::shell {

// One request to a custom-scheme host such as "http://ipc.localhost/".
struct SchemeRequest {
  std::string method;
  std::string url;
  wire::HeaderMap headers;
  wire::RawBytes body;
};

struct SchemeResponse {
  int status = 200;
  wire::HeaderMap headers;
  wire::RawBytes body;
};

// Answers one request. May be called from any thread; the webview carries the answer out on the
// event-loop thread.
using SchemeResponder = UniqueFunction<void(SchemeResponse)>;
// Called on the event-loop thread for every request to the scheme's host.
using SchemeHandler = std::function<void(SchemeRequest, SchemeResponder)>;
// Called on the event-loop thread for every text the page posts, with the sending document's URL.
using MessageHandler = std::function<void(std::string message, Url sender)>;
// The evaluation's result as JSON text, or the error that stopped it; run on the event-loop thread.
using EvaluationDone = UniqueFunction<void(Result<std::string>)>;
// The top-level document a webview shows: a number that rises with every new document (navigation,
// reload). Replies and listener records are tied to the document that made the call.
using DocumentNumber = std::uint64_t;
// Called on the event-loop thread once a new top-level document exists, before its page runs.
using DocumentCreatedHandler = std::function<void(DocumentNumber)>;
// Makes a script when it is about to run: making one may park data that only that page can fetch.
using ScriptMaker = UniqueFunction<std::string()>;

class Webview {
 public:
  virtual ~Webview() = default;

  // Labels never change, so they may be read anywhere.
  VELOMARCH_ANY_THREAD virtual const std::string& label() const = 0;
  VELOMARCH_ANY_THREAD virtual const std::string& window_label() const = 0;

  // Runs `script` in the top-level document at every document creation, before the page's own
  // scripts, in the order the scripts were added.
  VELOMARCH_LOOP_THREAD virtual void add_document_script(std::string script) = 0;
  // Serves "http://<name>.localhost/" (or https, per the window's setting) with `handler`.
  VELOMARCH_LOOP_THREAD virtual void register_scheme(std::string name, SchemeHandler handler) = 0;
  VELOMARCH_LOOP_THREAD virtual void on_message(MessageHandler handler) = 0;
  VELOMARCH_LOOP_THREAD virtual void navigate(const Url& url) = 0;
  VELOMARCH_LOOP_THREAD virtual Url url() const = 0;
  // The webview's rectangle inside its window's client area.
  VELOMARCH_LOOP_THREAD virtual PhysicalRect bounds() const = 0;

  // Implementations marshal both to the event-loop thread; a script sent to a webview that is
  // gone is lost (and `done`, if given, receives an error).
  VELOMARCH_ANY_THREAD virtual void evaluate_script(std::string script) = 0;
  VELOMARCH_ANY_THREAD virtual void evaluate_script(std::string script, EvaluationDone done) = 0;

  // A webview that cannot tell its documents apart reports one document for its whole life.
  VELOMARCH_LOOP_THREAD virtual DocumentNumber document() const { return 0; }
  VELOMARCH_LOOP_THREAD virtual void on_document_created(DocumentCreatedHandler) {}
  // Makes and evaluates a script only if `document` is still the one shown when it would run;
  // otherwise nothing is made, so nothing meant for a document reaches the one that replaced it.
  VELOMARCH_ANY_THREAD virtual void evaluate_script_in(DocumentNumber document, ScriptMaker make) {
    (void)document;
    evaluate_script(make());
  }
};

}  // namespace velomarch::shell
