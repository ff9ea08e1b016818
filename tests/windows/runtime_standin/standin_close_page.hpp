#pragma once
// The close-request scene the played page acts when VELOMARCH_STANDIN_CLOSE is set: it listens for
// "shell://close-requested" on its window, and when the program delivers the event it answers as
// the page API does: with "plugin:window|destroy" for its window ("answer"), or, for a handler that
// prevents the close, not at all the first time and with the answer the second time
// ("prevent-once").
#include <optional>
#include <string>

namespace velomarch::standin {

class ClosePage {
 public:
  static std::optional<ClosePage> from_environment();

  // Posted after the greetings.
  std::wstring listen_message(const std::wstring& key) const;
  // What the page posts back when the program evaluates `script` in it, if anything.
  std::optional<std::wstring> on_script(const std::wstring& script, const std::wstring& key);

 private:
  explicit ClosePage(bool prevent_once) : prevent_once_(prevent_once) {}
  bool prevent_once_;
  int requests_ = 0;
};

}  // namespace velomarch::standin
