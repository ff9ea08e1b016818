#pragma once
// The exit codes of the setup program, its uninstaller and its runtime helper, written once. The
// build turns each `kName = N` below into the NSIS define NAME (kExitRunning: EXIT_RUNNING) in
// <build>/installer/exit_codes.nsh, which velomarch.nsi includes and the installer tier reads.

namespace velomarch::installer {

// The setup program and the uninstaller, besides 0 (done) and NSIS's own 1 (cancelled by the user);
// the README lists them.
enum SetupExit : int {
  kExitRunning = 2,         // the program is running: nothing was changed
  kExitNoRuntime = 3,       // installed, but no WebView2 runtime could be provided
  kExitNewerInstalled = 4,  // a newer version is installed and /ALLOWDOWNGRADE was not given
  kExitNotReplaceable = 5,  // the program file cannot be replaced or removed: nothing was changed
  kExitNotRegistered = 6,   // this uninstaller is not the installed copy's: nothing was removed
};

// The runtime helper (runtime_fetch.exe), which the setup runs.
enum FetchExit : int {
  kFetchRan = 0,  // the bootstrapper ran and ended with 0
  kFetchUsage = 1,
  kFetchDownloadFailed = 10,
  kFetchDownloadTimedOut = 11,
  kFetchDownloadStalled = 12,
  kFetchRejected = 13,
  kFetchStartFailed = 14,
  kFetchWaitTimedOut = 15,
  kFetchBootstrapperFailed = 16,
};

}  // namespace velomarch::installer
