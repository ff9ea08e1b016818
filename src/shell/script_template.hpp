#pragma once
// Page scripts are files with named placeholders:
//   __TEMPLATE_<name>__  becomes JSON.parse('<the value as JSON, backslashes and single quotes escaped>')
//   __RAW_<name>__       becomes the given text unchanged
// A placeholder whose name has no value is left as it is.
#include <map>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace velomarch::shell {

class TemplateValues {
 public:
  TemplateValues& json(std::string name, json::value value);
  TemplateValues& raw(std::string name, std::string text);

  const std::string* find_json(std::string_view name) const;  // the rendered JSON.parse(...) form
  const std::string* find_raw(std::string_view name) const;

 private:
  std::map<std::string, std::string, std::less<>> json_;
  std::map<std::string, std::string, std::less<>> raw_;
};

std::string render_script(std::string_view script_template, const TemplateValues& values);

// "JSON.parse('…')" around `json_text`, escaped for the single-quoted literal.
std::string json_parse_expression(std::string_view json_text);

}  // namespace velomarch::shell
