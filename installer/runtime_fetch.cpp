// The setup program's helper for the WebView2 runtime: downloads Microsoft's Evergreen bootstrapper
// over HTTPS within a total time and a stall limit, accepts it only when its Authenticode signer has
// the expected full subject and its chain ends in one of the pinned roots, and runs it silently
// within a time limit. The setup packs it and runs it hidden:
//
//   runtime_fetch.exe URL FILE TOTAL_SECONDS STALL_SECONDS WAIT_SECONDS SUBJECT ROOT_THUMBPRINTS
//
// SUBJECT is the signer's subject as CertNameToStrW writes it (X.500, most specific part first),
// ROOT_THUMBPRINTS the SHA-1 thumbprints of the accepted roots in hex, separated by ';'.
// Prints one line saying what happened and exits with one of the codes of exit_codes.hpp.
#include <windows.h>
// The other SDK headers need the types windows.h declares.
#include <softpub.h>
#include <wincrypt.h>
#include <winhttp.h>
#include <wintrust.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "exit_codes.hpp"

namespace {

// The exit codes: installer/exit_codes.hpp.
using namespace velomarch::installer;

// Far above the bootstrapper's size (under 2 MB); a server sending more is not Microsoft's.
constexpr unsigned long long kMaxDownloadBytes = 64ull << 20;

int report(int code, const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
  return code;
}

std::wstring hex32(DWORD value) {
  wchar_t text[16];
  std::swprintf(text, std::size(text), L"0x%08lX", static_cast<unsigned long>(value));
  return text;
}

// A handle closed on every way out.
struct Handle {
  HANDLE value = nullptr;
  ~Handle() {
    if (value != nullptr && value != INVALID_HANDLE_VALUE) CloseHandle(value);
  }
};
struct Internet {
  HINTERNET value = nullptr;
  ~Internet() {
    if (value != nullptr) WinHttpCloseHandle(value);
  }
};

// --- download -------------------------------------------------------------------------------

// Ends the process when the download runs past its total time or receives nothing for the stall
// time. WinHTTP's own timeouts bound each wait, but not every implementation applies them to every
// wait, and none bounds a steady trickle; ending the process bounds everything, and the setup
// removes what was left in its temporary folder.
class Watchdog {
 public:
  Watchdog(DWORD total_s, DWORD stall_s)
      : start_(GetTickCount64()), total_ms_(total_s * 1000ull), stall_ms_(stall_s * 1000ull), last_(start_) {
    done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &Watchdog::run, this, 0, nullptr);
  }
  ~Watchdog() {
    SetEvent(done_);
    if (thread_ != nullptr) {
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
    }
    CloseHandle(done_);
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  bool started() const { return done_ != nullptr && thread_ != nullptr; }
  void progress() { InterlockedExchange64(&last_, static_cast<LONG64>(GetTickCount64())); }

 private:
  static DWORD WINAPI run(void* self) {
    auto* watchdog = static_cast<Watchdog*>(self);
    for (;;) {
      const ULONGLONG last = static_cast<ULONGLONG>(InterlockedCompareExchange64(&watchdog->last_, 0, 0));
      const ULONGLONG total_end = watchdog->start_ + watchdog->total_ms_;
      const ULONGLONG stall_end = last + watchdog->stall_ms_;
      const ULONGLONG now = GetTickCount64();
      // Terminated rather than exited: the blocked thread may hold locks that detaching would need.
      if (now >= total_end) {
        TerminateProcess(GetCurrentProcess(), report(kFetchDownloadTimedOut, L"the download did not finish in time"));
      }
      if (now >= stall_end) {
        TerminateProcess(GetCurrentProcess(),
                         report(kFetchDownloadStalled, L"the download received nothing for " +
                                                           std::to_wstring(watchdog->stall_ms_ / 1000) + L" seconds"));
      }
      const ULONGLONG wait = (total_end < stall_end ? total_end : stall_end) - now;
      if (WaitForSingleObject(watchdog->done_, static_cast<DWORD>(wait)) == WAIT_OBJECT_0) return 0;
    }
  }

  ULONGLONG start_, total_ms_, stall_ms_;
  LONG64 last_;
  HANDLE done_ = nullptr;
  HANDLE thread_ = nullptr;
};

int failed_step(const wchar_t* step) {
  const DWORD error = GetLastError();
  if (error == ERROR_WINHTTP_TIMEOUT) return report(kFetchDownloadStalled, L"the download stopped receiving data");
  return report(kFetchDownloadFailed,
                std::wstring(L"the download failed (") + step + L", error " + std::to_wstring(error) + L")");
}

int download(const std::wstring& url, const std::wstring& path, DWORD total_s, DWORD stall_s) {
  Watchdog watchdog(total_s, stall_s);
  if (!watchdog.started()) return report(kFetchDownloadFailed, L"the download could not be timed");
  // WinHTTP's own timeouts only back the watchdog up. Equal to the stall limit they raced it, and a
  // receive timing out under Wine reports WSAETIMEDOUT, which read as a failed download, not a stall.
  const int backstop_ms = static_cast<int>(stall_s * 2000);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return report(kFetchUsage, L"the bootstrapper address is not an https:// address");
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  const std::wstring object = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

  // WinHTTP checks the server's certificate and, by default, refuses a redirect from HTTPS to HTTP.
  Internet session{WinHttpOpen(L"VELOMARCH Setup", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0)};
  if (session.value == nullptr) return failed_step(L"session");
  Internet connection{WinHttpConnect(session.value, host.c_str(), parts.nPort, 0)};
  if (connection.value == nullptr) return failed_step(L"connection");
  Internet request{WinHttpOpenRequest(connection.value, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE)};
  if (request.value == nullptr) return failed_step(L"request");
  WinHttpSetTimeouts(request.value, backstop_ms, backstop_ms, backstop_ms, backstop_ms);
  if (!WinHttpSendRequest(request.value, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
    return failed_step(L"sending the request");
  }
  if (!WinHttpReceiveResponse(request.value, nullptr)) return failed_step(L"the response");
  DWORD status = 0;
  DWORD status_size = sizeof(status);
  if (!WinHttpQueryHeaders(request.value, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX)) {
    return failed_step(L"the response status");
  }
  watchdog.progress();
  if (status != 200) return report(kFetchDownloadFailed, L"the server answered with status " + std::to_wstring(status));

  Handle file{CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.value == INVALID_HANDLE_VALUE) {
    return report(kFetchDownloadFailed,
                  L"the download could not be saved (error " + std::to_wstring(GetLastError()) + L")");
  }
  std::vector<char> buffer(64 * 1024);
  unsigned long long received = 0;
  for (;;) {
    // Waits for whatever has arrived, then reads only that, so a trickle is seen as it comes.
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request.value, &available)) return failed_step(L"receiving");
    if (available == 0) break;
    DWORD read = 0;
    const DWORD want = available < buffer.size() ? available : static_cast<DWORD>(buffer.size());
    if (!WinHttpReadData(request.value, buffer.data(), want, &read)) {
      return failed_step(L"receiving");
    }
    if (read == 0) break;
    watchdog.progress();
    received += read;
    if (received > kMaxDownloadBytes)
      return report(kFetchDownloadFailed, L"the server sent far more than a bootstrapper");
    DWORD written = 0;
    if (!WriteFile(file.value, buffer.data(), read, &written, nullptr) || written != read) {
      return report(kFetchDownloadFailed,
                    L"the download could not be saved (error " + std::to_wstring(GetLastError()) + L")");
    }
  }
  if (!FlushFileBuffers(file.value)) {
    return report(kFetchDownloadFailed,
                  L"the download could not be saved (error " + std::to_wstring(GetLastError()) + L")");
  }
  return kFetchRan;
}

// --- signature -------------------------------------------------------------------------------

std::wstring thumbprint(PCCERT_CONTEXT cert) {
  BYTE hash[20];
  DWORD size = sizeof(hash);
  if (!CertGetCertificateContextProperty(cert, CERT_SHA1_HASH_PROP_ID, hash, &size) || size != sizeof(hash)) {
    return L"";
  }
  std::wstring text;
  for (BYTE b : hash) {
    wchar_t two[3];
    std::swprintf(two, std::size(two), L"%02X", b);
    text += two;
  }
  return text;
}

bool pinned(const std::wstring& thumb, const std::wstring& list) {
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t end = list.find(L';', begin);
    if (end == std::wstring::npos) end = list.size();
    std::wstring item = list.substr(begin, end - begin);
    std::wstring upper;
    for (wchar_t c : item) {
      if (c != L' ' && c != L':') upper += static_cast<wchar_t>(c >= L'a' && c <= L'f' ? c - 32 : c);
    }
    if (!thumb.empty() && upper == thumb) return true;
    begin = end + 1;
  }
  return false;
}

std::wstring subject_of(PCCERT_CONTEXT cert) {
  const DWORD flags = CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG;
  DWORD size = CertNameToStrW(X509_ASN_ENCODING, &cert->pCertInfo->Subject, flags, nullptr, 0);
  if (size <= 1) return L"";
  std::wstring text(size, L'\0');
  CertNameToStrW(X509_ASN_ENCODING, &cert->pCertInfo->Subject, flags, text.data(), size);
  text.resize(size - 1);
  return text;
}

// Checks the signature of the file open in `file` (read through that handle, not by its name).
int verify(HANDLE file, const std::wstring& path, const std::wstring& subject, const std::wstring& roots) {
  WINTRUST_FILE_INFO file_info{};
  file_info.cbStruct = sizeof(file_info);
  file_info.pcwszFilePath = path.c_str();
  file_info.hFile = file;
  WINTRUST_DATA data{};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file_info;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  data.dwProvFlags = WTD_REVOCATION_CHECK_NONE;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG trust = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

  int code = kFetchRan;
  std::wstring text;
  if (trust != ERROR_SUCCESS) {
    code = kFetchRejected;
    text = L"its signature is not valid (" + hex32(static_cast<DWORD>(trust)) + L")";
  } else {
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData);
    CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* leaf = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    if (leaf == nullptr || leaf->pCert == nullptr) {
      code = kFetchRejected;
      text = L"its signer could not be read";
    } else if (subject_of(leaf->pCert) != subject) {
      code = kFetchRejected;
      text = L"it is signed by \"" + subject_of(leaf->pCert) + L"\", not by \"" + subject + L"\"";
    } else {
      // The chain again, from the signer with the signature's own certificates, to see its root.
      CERT_CHAIN_PARA para{};
      para.cbSize = sizeof(para);
      PCCERT_CHAIN_CONTEXT chain = nullptr;
      if (!CertGetCertificateChain(nullptr, leaf->pCert, nullptr, leaf->pCert->hCertStore, &para, 0, nullptr, &chain) ||
          chain->cChain == 0 || chain->TrustStatus.dwErrorStatus != CERT_TRUST_NO_ERROR) {
        code = kFetchRejected;
        text = L"its certificate chain is not trusted";
      } else {
        const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
        PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
        if (!pinned(thumbprint(root), roots)) {
          code = kFetchRejected;
          text = L"its certificate chain ends in a root that is not accepted (" + thumbprint(root) + L")";
        }
      }
      if (chain != nullptr) CertFreeCertificateChain(chain);
    }
  }
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return code == kFetchRan ? kFetchRan : report(code, L"the downloaded runtime installer was refused: " + text);
}

// --- running ---------------------------------------------------------------------------------

int run_bootstrapper(const std::wstring& path, DWORD wait_s) {
  std::wstring command = L"\"" + path + L"\" /silent /install";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return report(kFetchStartFailed,
                  L"the runtime installer could not be started (error " + std::to_wstring(GetLastError()) + L")");
  }
  Handle process_handle{process.hProcess};
  Handle thread_handle{process.hThread};
  if (WaitForSingleObject(process.hProcess, wait_s * 1000) != WAIT_OBJECT_0) {
    // A setup that ends leaves nothing of its own running behind.
    TerminateProcess(process.hProcess, ERROR_TIMEOUT);
    return report(kFetchWaitTimedOut,
                  L"the runtime installer did not finish within " + std::to_wstring(wait_s) + L" seconds");
  }
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  if (exit_code != 0) {
    return report(kFetchBootstrapperFailed, L"the runtime installer ended with code " + std::to_wstring(exit_code) +
                                                L" (" + hex32(exit_code) + L")");
  }
  return report(kFetchRan, L"the runtime installer finished");
}

bool seconds(const wchar_t* text, DWORD& value) {
  wchar_t* end = nullptr;
  const unsigned long parsed = std::wcstoul(text, &end, 10);
  if (end == text || *end != L'\0' || parsed == 0 || parsed > 24ul * 3600) return false;
  value = static_cast<DWORD>(parsed);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  DWORD total_s = 0, stall_s = 0, wait_s = 0;
  if (argc != 8 || !seconds(argv[3], total_s) || !seconds(argv[4], stall_s) || !seconds(argv[5], wait_s)) {
    return report(kFetchUsage, L"usage: runtime_fetch URL FILE TOTAL_SECONDS STALL_SECONDS WAIT_SECONDS SUBJECT ROOTS");
  }
  const std::wstring url = argv[1], path = argv[2], subject = argv[6], roots = argv[7];
  if (int code = download(url, path, total_s, stall_s); code != kFetchRan) {
    DeleteFileW(path.c_str());
    return code;
  }
  int code = kFetchRan;
  {
    // Held from the check until the bootstrapper has ended: no one can write, rename or delete it
    // in between, and the process is started from the same file.
    Handle file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)};
    if (file.value == INVALID_HANDLE_VALUE) {
      code = report(kFetchDownloadFailed,
                    L"the download could not be opened (error " + std::to_wstring(GetLastError()) + L")");
    } else {
      code = verify(file.value, path, subject, roots);
      if (code == kFetchRan) code = run_bootstrapper(path, wait_s);
    }
  }
  DeleteFileW(path.c_str());
  return code;
}
