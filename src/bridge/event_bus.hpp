#pragma once
// The native side of events: which webview listens to which event name under which id and target,
// and delivery by evaluating the dispatch script in each webview with matching listeners.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/listener_target.hpp"
#include "core/result.hpp"
#include "core/thread_affinity.hpp"
#include "shell/labelled_set.hpp"
#include "shell/webview.hpp"
#include "shell/window.hpp"

namespace velomarch::bridge {

using EventId = std::uint32_t;

inline constexpr std::string_view kCloseRequestedEvent = "shell://close-requested";

// "(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && fn(...) })()"
// `event` must already satisfy the event-name rule: it is written between single quotes.
std::string event_delivery_script(std::string_view event, std::string_view payload_json,
                                  const std::vector<EventId>& ids);

class EventBus : public std::enable_shared_from_this<EventBus> {
 public:
  explicit EventBus(shell::LabelledSet<shell::Webview>& webviews) : webviews_(webviews) {}

  // How the bus closes a window whose page left the user's close request unanswered: `schedule`
  // runs a task on the event loop after a delay, `close_window` closes the window at once.
  using CloseScheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> task)>;
  using WindowCloser = std::function<void(const std::string& window_label)>;
  VELOMARCH_LOOP_THREAD void set_close_enforcement(CloseScheduler schedule, WindowCloser close_window);

  VELOMARCH_ANY_THREAD EventId next_event_id() { return next_id_.fetch_add(1, std::memory_order_relaxed); }
  // Records a listener of `document`; a document already replaced records nothing.
  VELOMARCH_ANY_THREAD void record(std::string_view webview_label, std::string_view window_label, std::string event,
                                   EventId id, ListenerTarget target, shell::DocumentNumber document = 0);
  VELOMARCH_ANY_THREAD void remove(std::string_view webview_label, std::string_view event, EventId id);
  VELOMARCH_ANY_THREAD void forget_webview(std::string_view webview_label);
  // The webview shows a new document: the listeners of the ones before it are gone, and so is a
  // pending close request of its window, which those documents were asked.
  VELOMARCH_ANY_THREAD void document_created(std::string_view webview_label, std::string_view window_label,
                                             shell::DocumentNumber document);

  // Native emits; a name that breaks the rule fails with
  // "only alphanumeric, '-', '/', ':', '_' permitted for event names: {}".
  VELOMARCH_ANY_THREAD Status emit(std::string_view event, const json::value& payload);
  VELOMARCH_ANY_THREAD Status emit_to(const ListenerTarget& target, std::string_view event, const json::value& payload);
  // To the listeners that any of `targets` reaches, each of them once.
  VELOMARCH_ANY_THREAD Status emit_to(const std::vector<ListenerTarget>& targets, std::string_view event,
                                      const json::value& payload);
  // For names already checked.
  VELOMARCH_ANY_THREAD void deliver(const ListenerTarget& target, std::string_view event,
                                    std::string_view payload_json);
  VELOMARCH_ANY_THREAD void deliver(const std::vector<ListenerTarget>& targets, std::string_view event,
                                    std::string_view payload_json);

  // A window whose pages listen for "shell://close-requested" (with a target the window's emit
  // reaches) is closed by its page, not by the user's request.
  VELOMARCH_ANY_THREAD bool prevents_close(std::string_view window_label) const;
  // Decides, then emits the event to the window; for the window layer's close-requested hook. A
  // request made while the previous one is still unanswered closes the window.
  VELOMARCH_LOOP_THREAD shell::CloseDecision on_close_requested(std::string_view window_label);
  // True once for each close request that a page held open; the page's answer may then close it.
  VELOMARCH_ANY_THREAD bool take_pending_close(std::string_view window_label);
  // The page prevented the pending request: the window stays open, without a deadline, and the
  // page may still close it later. False when nothing is pending.
  VELOMARCH_ANY_THREAD bool prevent_pending_close(std::string_view window_label);
  // A close request of the window waits for the page's answer (neither answered nor prevented).
  VELOMARCH_ANY_THREAD bool awaits_close_answer(std::string_view window_label) const;
  // The deadline of request number `request` has passed: closes the window if that request is
  // still pending and unanswered.
  VELOMARCH_LOOP_THREAD void close_unanswered(const std::string& window_label, std::uint64_t request);

 private:
  struct Listener {
    EventId id;
    ListenerTarget target;
  };
  struct WebviewListeners {
    std::string window_label;
    shell::DocumentNumber document = 0;
    std::map<std::string, std::vector<Listener>, std::less<>> by_event;
  };

  shell::LabelledSet<shell::Webview>& webviews_;
  std::atomic<EventId> next_id_{0};
  mutable std::mutex mutex_;  // guards records_, and is held while delivery scripts are handed out
  std::map<std::string, WebviewListeners, std::less<>> records_;
  struct PendingClose {
    std::uint64_t request = 0;
    bool prevented = false;
  };
  std::map<std::string, PendingClose, std::less<>> pending_close_;  // by window label
  std::uint64_t close_requests_ = 0;
  CloseScheduler schedule_close_;
  WindowCloser close_window_;
};

}  // namespace velomarch::bridge
