#include "bridge/close_request.hpp"

namespace velomarch::bridge {

bool is_close_answer(const PageCall& call, std::string_view window_label) {
  if (call.cmd != kCloseAnswerCommand) return false;
  const auto* args = std::get_if<json::value>(&call.body);
  if (!args || !args->is_object()) return false;
  const auto* label = args->as_object().if_contains("label");
  return label && label->is_string() && std::string_view(label->get_string()) == window_label;
}

}  // namespace velomarch::bridge
