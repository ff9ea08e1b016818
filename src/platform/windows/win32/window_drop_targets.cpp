/*
 * Shares one FileDropTarget among a frame, its webview host and the windows inside the host,
 * registering the target with OLE on each. register_frame must succeed first, because
 * claim_children and revoke both do nothing while target_ is null. windows_ records every window
 * other than the frame that holds the target, so claims are never repeated and revoke knows what
 * to undo.
 */
#include "platform/windows/win32/window_drop_targets.hpp"

#include <algorithm>
#include <utility>

#include "platform/windows/hresult.hpp"

namespace velomarch::windows {

bool WindowDropTargets::register_frame(HWND frame, HWND host, DropEventSink sink) {
  // This object holds the target's reference: it is released here on failure and in revoke
  // otherwise.
  auto* target = new FileDropTarget(frame, std::move(sink));
  if (check_hr(RegisterDragDrop(frame, target), "RegisterDragDrop")) {
    target->Release();
    return false;
  }
  target_ = target;
  frame_ = frame;
  // A drop over the webview's area lands on the host, not on the frame.
  if (!check_hr(RegisterDragDrop(host, target), "RegisterDragDrop")) windows_.push_back(host);
  return true;
}

void WindowDropTargets::claim_children(HWND host) {
  if (!target_ || !host) return;
  EnumChildWindows(
      host,
      [](HWND child, LPARAM self_pointer) -> BOOL {
        auto* self = reinterpret_cast<WindowDropTargets*>(self_pointer);
        // Windows that already hold the target are skipped, so calling this again after the
        // webview adds windows registers only the new ones.
        if (std::find(self->windows_.begin(), self->windows_.end(), child) != self->windows_.end()) return TRUE;
        RevokeDragDrop(child);  // the webview's own target, which refuses external drops
        if (!check_hr(RegisterDragDrop(child, self->target_), "RegisterDragDrop")) self->windows_.push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(this));
}

void WindowDropTargets::revoke() {
  if (!target_) return;
  for (HWND window : windows_) RevokeDragDrop(window);
  windows_.clear();
  RevokeDragDrop(frame_);
  std::exchange(target_, nullptr)->Release();
  frame_ = nullptr;
}

}  // namespace velomarch::windows
