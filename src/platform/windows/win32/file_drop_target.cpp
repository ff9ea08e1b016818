/*
 * Implements an OLE drop target for a window, which turns file drags into named events for a sink.
 * The object counts its own references, starting at 1 for whoever creates it, and deletes itself
 * on the last Release. DragEnter reads the CF_HDROP paths and remembers whether there were any.
 * DragOver and DragLeave report only while that flag is set. Drop reads the paths again and clears
 * the flag. Every event's position is converted from screen coordinates to the window's client
 * coordinates.
 */
#include "platform/windows/win32/file_drop_target.hpp"

#include <shellapi.h>

#include "platform/windows/hresult.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/win32/system_error.hpp"

namespace velomarch::windows {

FileDropTarget::FileDropTarget(HWND window, DropEventSink sink) : window_(window), sink_(std::move(sink)) {}

// Only IUnknown and IDropTarget are offered, and each successful query adds a reference.
HRESULT FileDropTarget::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
    *out = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG FileDropTarget::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG FileDropTarget::Release() {
  const LONG left = InterlockedDecrement(&refs_);
  // The object frees itself when its count reaches zero, so it must have been created with new.
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

std::vector<std::string> FileDropTarget::file_paths(IDataObject* data) {
  std::vector<std::string> paths;
  // Asks for a file-drop list in global memory, covering the whole item (index -1, content
  // aspect).
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  // A missing data object, or one without a file list, gives an empty list; the medium was never
  // filled, so nothing is released.
  if (!data || check_hr(data->GetData(&format, &medium), "GetData")) return paths;
  if (auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
    // An index of 0xFFFFFFFF makes DragQueryFileW return the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      // The size query returns the length without the terminator, so one character is added. For
      // "C:\a", the length 4 gives a 5-character buffer, and the copy's return of 4 trims it back.
      std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
      path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
      paths.push_back(narrow(path));
    }
    GlobalUnlock(medium.hGlobal);
  }
  // The medium is released whether or not the lock succeeded.
  ReleaseStgMedium(&medium);
  return paths;
}

json::value FileDropTarget::position(POINTL screen) const {
  POINT p{screen.x, screen.y};
  // Positions are client coordinates of this window, in physical pixels.
  ScreenToClient(window_, &p);
  return {{"x", p.x}, {"y", p.y}};
}

HRESULT FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL at, DWORD* effect) {
  const auto paths = file_paths(data);
  // This flag decides what DragOver and DragLeave do for the rest of the drag.
  has_files_ = !paths.empty();
  // Only a drag that carries files gets the copy cursor.
  if (effect) *effect = has_files_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  if (has_files_) {
    json::array list(paths.begin(), paths.end());
    sink_("shell://drag-enter", {{"paths", std::move(list)}, {"position", position(at)}});
  }
  return S_OK;
}

HRESULT FileDropTarget::DragOver(DWORD, POINTL at, DWORD* effect) {
  if (effect) *effect = has_files_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  if (has_files_) sink_("shell://drag-over", {{"position", position(at)}});
  return S_OK;
}

HRESULT FileDropTarget::DragLeave() {
  // A leave is reported only for a drag whose enter was reported.
  if (has_files_) sink_("shell://drag-leave", nullptr);
  has_files_ = false;
  return S_OK;
}

HRESULT FileDropTarget::Drop(IDataObject* data, DWORD, POINTL at, DWORD* effect) {
  const auto paths = file_paths(data);
  // Drop decides from the dropped data itself, not from the flag.
  if (effect) *effect = paths.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
  if (!paths.empty()) {
    json::array list(paths.begin(), paths.end());
    sink_("shell://drag-drop", {{"paths", std::move(list)}, {"position", position(at)}});
  }
  has_files_ = false;
  return S_OK;
}

}  // namespace velomarch::windows
