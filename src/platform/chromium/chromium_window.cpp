#include "platform/chromium/chromium_window.hpp"

#include <cmath>

namespace velomarch::chromium {
namespace {
std::int32_t to_int(const json::value* v) {
  return v && v->is_number() ? static_cast<std::int32_t>(std::lround(v->to_number<double>())) : 0;
}
std::uint32_t to_size(const json::value* v) {
  const std::int32_t n = to_int(v);
  return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}
std::int32_t scaled(std::int32_t css, double scale) { return static_cast<std::int32_t>(std::lround(css * scale)); }
std::uint32_t scaled(std::uint32_t css, double scale) { return static_cast<std::uint32_t>(std::lround(css * scale)); }
shell::PhysicalRect scaled(const shell::PhysicalRect& r, double scale) {
  return {{scaled(r.position.x, scale), scaled(r.position.y, scale)},
          {scaled(r.size.width, scale), scaled(r.size.height, scale)}};
}

// One screen, as the page sees it; Chromium offers no list of displays without asking the user.
constexpr char kScreenQuery[] =
    "[devicePixelRatio, screen.left || 0, screen.top || 0, screen.width, screen.height,"
    " screen.availLeft || 0, screen.availTop || 0, screen.availWidth, screen.availHeight]";
}  // namespace

ChromiumWindow::ChromiumWindow(std::shared_ptr<ChromiumPage> page, WindowRecord record)
    : page_(std::move(page)), record_(std::move(record)) {}

json::value ChromiumWindow::evaluate(const std::string& expression) const {
  const Evaluation e = page_->evaluate_blocking(expression);
  if (!e.ok) return nullptr;
  json::error_code ec;
  json::value v = json::parse(e.json, ec);
  return ec ? json::value(nullptr) : v;
}

ChromiumWindow::Bounds ChromiumWindow::bounds() const {
  const CommandReply window =
      page_->command_blocking("Browser.getWindowForTarget", {{"targetId", page_->target_id()}}, false);
  Bounds out;
  if (!window.ok()) return out;
  if (const auto* id = window.result.if_contains("windowId"); id && id->is_int64()) out.window_id = id->as_int64();
  const auto* b = window.result.if_contains("bounds");
  if (!b || !b->is_object()) return out;
  const json::object& o = b->as_object();
  out.rect = {{to_int(o.if_contains("left")), to_int(o.if_contains("top"))},
              {to_size(o.if_contains("width")), to_size(o.if_contains("height"))}};
  if (const auto* state = o.if_contains("windowState"); state && state->is_string())
    out.state = std::string(state->as_string());
  return out;
}

double ChromiumWindow::scale_factor() const {
  const json::value v = evaluate("devicePixelRatio");
  return v.is_number() && v.to_number<double>() > 0 ? v.to_number<double>() : 1.0;
}

shell::PhysicalSize ChromiumWindow::inner_size() const { return page_->viewport_size(); }

shell::PhysicalPosition ChromiumWindow::inner_position() const {
  // The frame's sides are equal and its extra height sits on top, as with a title bar.
  const json::value v = evaluate(
      "(() => { const side = (outerWidth - innerWidth) / 2, r = devicePixelRatio;"
      " return [Math.round((screenX + side) * r), Math.round((screenY + outerHeight - innerHeight - side) * r)]; })()");
  if (!v.is_array() || v.as_array().size() != 2) return {};
  return {to_int(&v.as_array()[0]), to_int(&v.as_array()[1])};
}

shell::PhysicalPosition ChromiumWindow::outer_position() const {
  return scaled(bounds().rect, scale_factor()).position;
}

shell::PhysicalSize ChromiumWindow::outer_size() const { return scaled(bounds().rect, scale_factor()).size; }

bool ChromiumWindow::is_fullscreen() const { return bounds().state == "fullscreen"; }
bool ChromiumWindow::is_minimized() const { return bounds().state == "minimized"; }
bool ChromiumWindow::is_maximized() const { return bounds().state == "maximized"; }
bool ChromiumWindow::is_focused() const { return evaluate("document.hasFocus()") == json::value(true); }
bool ChromiumWindow::is_visible() const { return record_.visible && bounds().state != "minimized"; }

Theme ChromiumWindow::theme() const {
  return evaluate("matchMedia('(prefers-color-scheme: dark)').matches") == json::value(true) ? Theme::Dark
                                                                                             : Theme::Light;
}

std::optional<shell::Monitor> ChromiumWindow::screen() const {
  const json::value v = evaluate(kScreenQuery);
  if (!v.is_array() || v.as_array().size() != 9) return std::nullopt;
  const json::array& a = v.as_array();
  shell::Monitor m;
  m.name = "Chromium screen";
  m.scale_factor = a[0].is_number() && a[0].to_number<double>() > 0 ? a[0].to_number<double>() : 1.0;
  m.area =
      scaled(shell::PhysicalRect{{to_int(&a[1]), to_int(&a[2])}, {to_size(&a[3]), to_size(&a[4])}}, m.scale_factor);
  m.work_area =
      scaled(shell::PhysicalRect{{to_int(&a[5]), to_int(&a[6])}, {to_size(&a[7]), to_size(&a[8])}}, m.scale_factor);
  return m;
}

std::optional<shell::Monitor> ChromiumWindow::current_monitor() const { return screen(); }
std::optional<shell::Monitor> ChromiumWindow::primary_monitor() const { return screen(); }

std::vector<shell::Monitor> ChromiumWindow::available_monitors() const {
  std::vector<shell::Monitor> out;
  if (auto m = screen()) out.push_back(std::move(*m));
  return out;
}

std::optional<shell::Monitor> ChromiumWindow::monitor_from_point(double x, double y) const {
  auto m = screen();
  if (!m) return std::nullopt;
  const auto& [p, s] = m->area;
  const bool inside =
      x >= p.x && y >= p.y && x < static_cast<double>(p.x) + s.width && y < static_cast<double>(p.y) + s.height;
  return inside ? m : std::nullopt;
}

shell::PhysicalPosition ChromiumWindow::cursor_position() const { return page_->cursor_position(); }

void ChromiumWindow::toggle_maximize() {
  const Bounds b = bounds();
  if (b.window_id < 0) return;
  const char* next = b.state == "maximized" ? "normal" : "maximized";
  page_->command_blocking("Browser.setWindowBounds",
                          {{"windowId", b.window_id}, {"bounds", json::object{{"windowState", next}}}}, false);
}

void ChromiumWindow::request_close() {
  const shell::CloseDecision decision = close_hook_ ? close_hook_() : shell::CloseDecision::Close;
  if (decision == shell::CloseDecision::Close) destroy();
}

}  // namespace velomarch::chromium
