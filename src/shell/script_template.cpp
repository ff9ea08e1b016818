#include "shell/script_template.hpp"

#include "core/text.hpp"

namespace velomarch::shell {
namespace {
constexpr std::string_view kJsonPrefix = "__TEMPLATE_";
constexpr std::string_view kRawPrefix = "__RAW_";
constexpr std::string_view kEnd = "__";
}  // namespace

std::string json_parse_expression(std::string_view json_text) {
  return "JSON.parse('" + escape_single_quoted(json_text) + "')";
}

TemplateValues& TemplateValues::json(std::string name, json::value value) {
  json_[std::move(name)] = json_parse_expression(json::serialize(value));
  return *this;
}

TemplateValues& TemplateValues::raw(std::string name, std::string text) {
  raw_[std::move(name)] = std::move(text);
  return *this;
}

const std::string* TemplateValues::find_json(std::string_view name) const {
  auto it = json_.find(name);
  return it == json_.end() ? nullptr : &it->second;
}

const std::string* TemplateValues::find_raw(std::string_view name) const {
  auto it = raw_.find(name);
  return it == raw_.end() ? nullptr : &it->second;
}

std::string render_script(std::string_view text, const TemplateValues& values) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t at = text.find("__"); at != std::string_view::npos; at = text.find("__", at + 1)) {
    const std::string* replacement = nullptr;
    std::size_t end = std::string_view::npos;
    for (auto [prefix, is_json] : {std::pair{kJsonPrefix, true}, std::pair{kRawPrefix, false}}) {
      if (text.substr(at, prefix.size()) != prefix) continue;
      const std::size_t name_at = at + prefix.size();
      end = text.find(kEnd, name_at);
      if (end == std::string_view::npos) break;
      const std::string_view name = text.substr(name_at, end - name_at);
      replacement = is_json ? values.find_json(name) : values.find_raw(name);
      break;
    }
    if (!replacement) continue;
    out.append(text.substr(copied, at - copied));
    out.append(*replacement);
    copied = end + kEnd.size();
    at = copied - 1;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace velomarch::shell
