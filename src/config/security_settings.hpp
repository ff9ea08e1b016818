#pragma once
// What the shell adds to pages and to the content it serves itself.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velomarch {

// Either one policy text or directive name -> sources.
using ContentPolicy = std::variant<std::string, std::map<std::string, std::vector<std::string>>>;

struct FileProtocolSettings {
  std::vector<std::string> scope;
  bool enable = false;
};

// Only the plain pattern exists in this program; the page sees it as "brownfield".
enum class CallPattern { Brownfield };
inline constexpr const char* pattern_name(CallPattern) { return "brownfield"; }

struct ResponseHeaders {
  std::map<std::string, std::string> values;
};

struct SecuritySettings {
  std::optional<ContentPolicy> content_policy;
  std::optional<ContentPolicy> dev_content_policy;
  bool freeze_prototype = false;
  std::variant<bool, std::vector<std::string>> policy_modification = false;
  FileProtocolSettings file_protocol;
  CallPattern pattern = CallPattern::Brownfield;
  std::vector<std::string> capabilities;
  std::optional<ResponseHeaders> headers;
};

}  // namespace velomarch
