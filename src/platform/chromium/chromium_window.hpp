#pragma once
// The bridge's window over the Chromium page's browser window. Headless, the window is virtual but
// keeps its size; a visible one is a real window of the desktop. Geometry and state come from
// Chromium (the window's bounds over the DevTools protocol, the screen as the page sees it); what
// a browser window has no notion of (title, frame settings) comes from the window's record, as
// the product's window shows it.
#include <memory>
#include <string>

#include "config/window_record.hpp"
#include "platform/chromium/chromium_page.hpp"
#include "shell/window.hpp"

namespace velomarch::chromium {

class ChromiumWindow : public shell::Window {
 public:
  ChromiumWindow(std::shared_ptr<ChromiumPage> page, WindowRecord record);

  VELOMARCH_ANY_THREAD const std::string& label() const override { return record_.label; }

  VELOMARCH_LOOP_THREAD double scale_factor() const override;
  VELOMARCH_LOOP_THREAD shell::PhysicalPosition inner_position() const override;
  VELOMARCH_LOOP_THREAD shell::PhysicalPosition outer_position() const override;
  VELOMARCH_LOOP_THREAD shell::PhysicalSize inner_size() const override;
  VELOMARCH_LOOP_THREAD shell::PhysicalSize outer_size() const override;
  VELOMARCH_LOOP_THREAD bool is_fullscreen() const override;
  VELOMARCH_LOOP_THREAD bool is_minimized() const override;
  VELOMARCH_LOOP_THREAD bool is_maximized() const override;
  VELOMARCH_LOOP_THREAD bool is_focused() const override;
  VELOMARCH_LOOP_THREAD bool is_decorated() const override { return record_.decorations; }
  VELOMARCH_LOOP_THREAD bool is_resizable() const override { return record_.resizable; }
  VELOMARCH_LOOP_THREAD bool is_maximizable() const override { return record_.maximizable; }
  VELOMARCH_LOOP_THREAD bool is_minimizable() const override { return record_.minimizable; }
  VELOMARCH_LOOP_THREAD bool is_closable() const override { return record_.closable; }
  VELOMARCH_LOOP_THREAD bool is_visible() const override;
  VELOMARCH_LOOP_THREAD bool is_enabled() const override { return true; }
  VELOMARCH_LOOP_THREAD bool is_always_on_top() const override { return record_.always_on_top; }
  // The product's window keeps its record's title whatever the document is called.
  VELOMARCH_LOOP_THREAD std::string title() const override { return record_.title; }
  VELOMARCH_LOOP_THREAD Theme theme() const override;
  VELOMARCH_LOOP_THREAD std::optional<shell::Monitor> current_monitor() const override;
  VELOMARCH_LOOP_THREAD std::optional<shell::Monitor> primary_monitor() const override;
  VELOMARCH_LOOP_THREAD std::vector<shell::Monitor> available_monitors() const override;
  VELOMARCH_LOOP_THREAD std::optional<shell::Monitor> monitor_from_point(double x, double y) const override;
  VELOMARCH_LOOP_THREAD shell::PhysicalPosition cursor_position() const override;
  // Maximised and normal are window states the browser keeps itself, headless too.
  VELOMARCH_LOOP_THREAD void toggle_maximize() override;
  // Chromium closes its own window without asking anyone; request_close() stands for the user.
  VELOMARCH_LOOP_THREAD void on_close_requested(shell::CloseRequestedHook hook) override {
    close_hook_ = std::move(hook);
  }
  VELOMARCH_LOOP_THREAD void destroy() override { page_->close(); }
  // What the product's window does when the user asks it to close: the hook decides.
  VELOMARCH_LOOP_THREAD void request_close();

 private:
  struct Bounds {
    std::int64_t window_id = -1;  // -1: the window could not be found
    shell::PhysicalRect rect;     // CSS pixels of the screen, as Chromium reports them
    std::string state;            // "normal", "minimized", "maximized", "fullscreen"
  };
  Bounds bounds() const;
  json::value evaluate(const std::string& expression) const;
  std::optional<shell::Monitor> screen() const;

  std::shared_ptr<ChromiumPage> page_;
  WindowRecord record_;
  shell::CloseRequestedHook close_hook_;
};

}  // namespace velomarch::chromium
