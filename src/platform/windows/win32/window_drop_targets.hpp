#pragma once
// The windows of one frame that hand files dropped on them to the page: the frame, its webview
// host and, once claimed, the windows the webview made inside the host, all sharing one
// FileDropTarget. Needs OLE on the thread; without it the frame simply takes no file drops.
//
// Event-loop thread only.
#include <windows.h>

#include <vector>

#include "platform/windows/win32/file_drop_target.hpp"

namespace velomarch::windows {

class WindowDropTargets {
 public:
  WindowDropTargets() = default;
  WindowDropTargets(const WindowDropTargets&) = delete;
  WindowDropTargets& operator=(const WindowDropTargets&) = delete;
  ~WindowDropTargets() = default;

  // Registers the frame and its host; false when the frame cannot take drops.
  bool register_frame(HWND frame, HWND host, DropEventSink sink);
  // The windows below `host` not yet registered get the frame's target in place of their own.
  void claim_children(HWND host);
  // Every registration undone and the target released, as the frame is destroyed; again a no-op.
  void revoke();

 private:
  FileDropTarget* target_ = nullptr;
  HWND frame_ = nullptr;
  std::vector<HWND> windows_;  // besides the frame, the windows that hand drops to target_
};

}  // namespace velomarch::windows
