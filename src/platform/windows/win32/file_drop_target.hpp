#pragma once
// The shell's own handling of files dragged onto a window: an OLE drop target that reports the
// drag to the page as events instead of letting the page's drop handling see it.
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace velomarch::windows {

// Payloads: "shell://drag-enter" / "shell://drag-drop" {paths, position}, "shell://drag-over"
// {position}, "shell://drag-leave" null; positions are physical pixels in the window's client area.
using DropEventSink = std::function<void(std::string_view event, json::value payload)>;

class FileDropTarget final : public IDropTarget {
 public:
  FileDropTarget(HWND window, DropEventSink sink);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDropTarget
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;

  // The paths of a CF_HDROP data object, in order; empty for anything else.
  static std::vector<std::string> file_paths(IDataObject* data);

 private:
  json::value position(POINTL screen) const;
  HWND window_;
  DropEventSink sink_;
  LONG refs_ = 1;
  bool has_files_ = false;
};

}  // namespace velomarch::windows
