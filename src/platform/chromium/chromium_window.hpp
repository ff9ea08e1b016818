#pragma once
// The bridge's window over the Chromium page's browser window. Headless, the window is virtual but
// keeps its size; a visible one is a real window of the desktop.
#include <memory>
#include <string>

#include "platform/chromium/chromium_page.hpp"
#include "shell/window.hpp"

namespace velomarch::chromium {

class ChromiumWindow : public shell::Window {
 public:
  ChromiumWindow(std::shared_ptr<ChromiumPage> page, std::string label);

  VELOMARCH_ANY_THREAD const std::string& label() const override { return label_; }

  VELOMARCH_LOOP_THREAD double scale_factor() const override;
  VELOMARCH_LOOP_THREAD shell::PhysicalSize inner_size() const override;
  VELOMARCH_LOOP_THREAD shell::PhysicalPosition outer_position() const override;
  VELOMARCH_LOOP_THREAD bool is_maximized() const override;
  VELOMARCH_LOOP_THREAD void toggle_maximize() override;
  // Chromium closes its window without asking anyone, so the hook is kept but never consulted.
  VELOMARCH_LOOP_THREAD void on_close_requested(shell::CloseRequestedHook hook) override {
    close_hook_ = std::move(hook);
  }

 private:
  json::object bounds() const;

  std::shared_ptr<ChromiumPage> page_;
  std::string label_;
  shell::CloseRequestedHook close_hook_;
};

}  // namespace velomarch::chromium
