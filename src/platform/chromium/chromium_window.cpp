#include "platform/chromium/chromium_window.hpp"

namespace velomarch::chromium {

ChromiumWindow::ChromiumWindow(std::shared_ptr<ChromiumPage> page, std::string label)
    : page_(std::move(page)), label_(std::move(label)) {}

double ChromiumWindow::scale_factor() const {
  const Evaluation e = page_->evaluate_blocking("window.devicePixelRatio");
  return e.ok ? json::parse(e.json).to_number<double>() : 1.0;
}

shell::PhysicalSize ChromiumWindow::inner_size() const {
  const Evaluation e = page_->evaluate_blocking(
      "[Math.round(innerWidth * devicePixelRatio), Math.round(innerHeight * devicePixelRatio)]");
  if (!e.ok) return {};
  const auto v = json::parse(e.json);
  return {v.at(0).to_number<std::uint32_t>(), v.at(1).to_number<std::uint32_t>()};
}

json::object ChromiumWindow::bounds() const {
  const CommandReply window =
      page_->command_blocking("Browser.getWindowForTarget", {{"targetId", page_->target_id()}}, false);
  if (!window.ok()) return {};
  const auto* b = window.result.if_contains("bounds");
  return b && b->is_object() ? b->as_object() : json::object{};
}

shell::PhysicalPosition ChromiumWindow::outer_position() const {
  const json::object b = bounds();
  const auto number = [&](std::string_view key) {
    const auto* v = b.if_contains(key);
    return v ? v->to_number<std::int32_t>() : 0;
  };
  return {number("left"), number("top")};
}

bool ChromiumWindow::is_maximized() const {
  const json::object b = bounds();
  const auto* state = b.if_contains("windowState");
  return state && state->is_string() && state->as_string() == "maximized";
}

void ChromiumWindow::toggle_maximize() {
  const CommandReply window =
      page_->command_blocking("Browser.getWindowForTarget", {{"targetId", page_->target_id()}}, false);
  if (!window.ok()) return;
  const auto* b = window.result.if_contains("bounds");
  const bool maximized =
      b && b->is_object() && b->as_object().contains("windowState") && b->as_object().at("windowState") == "maximized";
  page_->command_blocking("Browser.setWindowBounds",
                          {{"windowId", window.result.at("windowId")},
                           {"bounds", json::object{{"windowState", maximized ? "normal" : "maximized"}}}},
                          false);
}

}  // namespace velomarch::chromium
