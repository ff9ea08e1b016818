// The whole bridge, as the page reaches it: the real application (compiled-in context, permission
// table, built-in extensions, greet) with a fake webview. The first byte picks the transport:
//   even: a custom-scheme request, written "METHOD\nPATH\nName: value\n...\n\nbody";
//   odd:  a posted message, the rest of the input.
// "KEY" anywhere stands for the process's invoke key. Every call that carries the right key is
// answered exactly once; nothing else is answered more than once; nothing crashes.
#include <chrono>
#include <thread>

#include "bridge/call_message.hpp"
#include "bridge_test_app.hpp"
#include "fuzz_check.hpp"

using namespace velomarch;

namespace {

testing::TestApp& app() {
  static testing::TestApp* instance = new testing::TestApp();  // lives as long as the fuzzer
  return *instance;
}

std::string with_key(std::string_view text) {
  std::string out(text);
  for (std::size_t at = out.find("KEY"); at != std::string::npos; at = out.find("KEY", at + 1))
    out.replace(at, 3, app().key());
  return out;
}

// Waits a little for asynchronous commands, which answer from worker threads, when an answer is
// due; otherwise only runs what the call posted to the loop.
template <class Count>
std::size_t settle(bool answer_due, Count count) {
  app().loop.run_posted();
  for (int i = 0; answer_due && i < 200 && count() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    app().loop.run_posted();
  }
  return count();
}

void scheme_call(std::string_view input) {
  shell::SchemeRequest request;
  auto [method, rest] = fuzz_split(input);
  auto [path, after_path] = fuzz_split(rest);
  request.method = std::string(method);
  request.url = "http://ipc.localhost/" + std::string(path);
  std::string_view headers = after_path;
  const auto blank = after_path.find("\n\n");
  if (blank != std::string_view::npos) {
    headers = after_path.substr(0, blank);
    const std::string_view body = after_path.substr(blank + 2);
    request.body.assign(body.begin(), body.end());
  }
  while (!headers.empty()) {
    auto [line, next] = fuzz_split(headers);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      if (value.starts_with(' ')) value.remove_prefix(1);
      request.headers.emplace(std::string(line.substr(0, colon)), with_key(value));
    }
    if (next.data() == nullptr) break;
    headers = next;
  }
  const auto key = request.headers.find("Shell-Invoke-Key");
  const bool right_key = key != request.headers.end() && key->second == app().key();
  const bool post = request.method == "POST";
  app().webview->clear_evaluated();
  auto answers = app().webview->request("ipc", std::move(request));
  const bool due = right_key || !post;
  const std::size_t n = settle(due, [&] { return answers->size(); });
  FUZZ_CHECK(n <= 1);
  if (due) FUZZ_CHECK(n == 1);
}

void message_call(std::string_view input) {
  const std::string text = with_key(input);
  const auto parsed = bridge::parse_call_message(text);
  auto& webview = *app().webview;
  webview.clear_evaluated();
  webview.post_message(text, *Url::parse("https://app.velomarch.com/"));
  if (!parsed) {
    const auto scripts = webview.evaluated();
    FUZZ_CHECK(scripts.size() == 1 && scripts[0].starts_with("console.error("));
    return;
  }
  const auto& m = parsed.value();
  const std::string on_success = "runCallback(" + std::to_string(m.callback) + ", ";
  const std::string on_error = "runCallback(" + std::to_string(m.error) + ", ";
  const auto replies = [&] {
    std::size_t n = 0;
    for (const auto& s : webview.evaluated())
      n += s.find(on_success) != std::string::npos || s.find(on_error) != std::string::npos;
    return n;
  };
  const bool due = m.invoke_key == app().key();
  FUZZ_CHECK(settle(due, replies) == (due ? 1u : 0u));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input = fuzz_text(data + 1, size - 1);
  if (data[0] % 2 == 0)
    scheme_call(input);
  else
    message_call(input);
  return 0;
}
