; The setup program: installs VELOMARCH for the current user (no administrator rights), makes sure a
; WebView2 runtime is there, and registers an uninstaller that keeps the user's data unless asked.
;
; Built by the build (installer/CMakeLists.txt) as
;   makensis -DSETTINGS=<build>/installer/setup_settings.nsh velomarch.nsi
; Every value in the settings file can be overridden with -DNAME=value before it.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef SETTINGS
  !error "pass -DSETTINGS=<the generated setup_settings.nsh>"
!endif
!include "${SETTINGS}"

; The bootstrapper is code we run on the user's machine: only ever fetch it over HTTPS.
!searchparse /noerrors /ignorecase "${BOOTSTRAPPER_URL}" "https://" BOOTSTRAPPER_URL_REST
!ifndef BOOTSTRAPPER_URL_REST
  !error "BOOTSTRAPPER_URL must be an https:// address: ${BOOTSTRAPPER_URL}"
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include Win\COM.nsh
!include Win\Propkey.nsh

!define EXE_NAME "velomarch.exe"
!define UNINSTALLER_NAME "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
!define WEBVIEW2_CLIENT "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
; Where the program's own missing-runtime dialog sends the user too.
!define RUNTIME_PAGE "https://developer.microsoft.com/en-us/microsoft-edge/webview2/#download-section"
; Exit codes (EXIT_*) and the runtime helper's (FETCH_*): exit_codes.hpp, written out by the build.
!include "${EXIT_CODES}"
; The runtime helper ends by its own limits; this only catches a helper that hangs past them all.
!define /math FETCH_LIMIT_SUM ${DOWNLOAD_SECONDS} + ${INSTALL_SECONDS}
!define /math FETCH_LIMIT_S ${FETCH_LIMIT_SUM} + 60
!define /math FETCH_LIMIT_MS ${FETCH_LIMIT_S} * 1000

Name "${PRODUCT_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT_NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT_NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT_NAME} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright ${PUBLISHER}"

Var OldDir        ; the registered install folder when setup started, "" if none
Var NoRuntime     ; 1 when the program was installed without a runtime
Var Canon         ; in and out of CanonicalPath
Var Probe         ; in: a file; out of ProbeFile: "", "running" or why it cannot be replaced
Var Lnk           ; in: a shortcut file; out of ShortcutTarget: its target path or ""

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE_NAME}"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

!macro SHARED_FUNCTIONS un
; One spelling per folder or file, so two spellings of it compare equal (LogicLib's == ignores
; case): the full path, long names where it exists, no trailing backslash.
Function ${un}CanonicalPath
  Push $0
  Push $1
  Push $2
  StrCpy $1 $Canon
  System::Call 'kernel32::GetFullPathNameW(w r1, i ${NSIS_MAX_STRLEN}, w .r2, p 0) i .r0'
  ${If} $0 > 0
  ${AndIf} $0 < ${NSIS_MAX_STRLEN}
    StrCpy $Canon $2
  ${EndIf}
  StrCpy $1 $Canon
  System::Call 'kernel32::GetLongPathNameW(w r1, w .r2, i ${NSIS_MAX_STRLEN}) i .r0'
  ${If} $0 > 0
  ${AndIf} $0 < ${NSIS_MAX_STRLEN}
    StrCpy $Canon $2
  ${EndIf}
  StrCpy $1 $Canon 1 -1
  StrLen $0 $Canon
  ${If} $1 == "\"
  ${AndIf} $0 > 3
    StrCpy $Canon $Canon -1
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; A running program's exe cannot be opened for writing (its image is mapped), whatever the
; attribute says; a read-only attribute alone makes that open fail too, so it is lifted for the
; probe and put back. Only the first is "running"; any other refusal is named as what it is.
Function ${un}ProbeFile
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $1 $Probe
  StrCpy $Probe ""
  ${If} ${FileExists} $1
    System::Call 'kernel32::GetFileAttributesW(w r1) i .r2'
    IntOp $3 $2 & 1
    ${If} $3 <> 0
      IntOp $0 $2 ^ 1
      System::Call 'kernel32::SetFileAttributesW(w r1, i r0)'
    ${EndIf}
    ; GENERIC_WRITE, sharing everything (only a mapped image or a holder's own sharing refuses)
    System::Call 'kernel32::CreateFileW(w r1, i 0x40000000, i 7, p 0, i 3, i 0, p 0) p .r0 ?e'
    Pop $4
    ${If} $0 P<> -1
      System::Call 'kernel32::CloseHandle(p r0)'
    ${ElseIf} $4 = 32
      StrCpy $Probe "running"
    ${ElseIf} $4 = 5
      StrCpy $Probe "$1 cannot be replaced: access to it is denied"
    ${Else}
      StrCpy $Probe "$1 cannot be replaced (Windows error $4)"
    ${EndIf}
    ${If} $3 <> 0
      System::Call 'kernel32::SetFileAttributesW(w r1, i r2)'
    ${EndIf}
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Asks the user to close the program or fix the file; a silent run (or Cancel) ends with
; EXIT_RUNNING or EXIT_NOT_REPLACEABLE, having changed nothing.
Function ${un}EnsureReplaceable
  Exch $R9
  retry:
  StrCpy $Probe $R9
  Call ${un}ProbeFile
  ${If} $Probe == "running"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${PRODUCT_NAME} is running.$\r$\n$\r$\nClose it, then click Retry to continue." /SD IDCANCEL IDRETRY retry
    SetErrorLevel ${EXIT_RUNNING}
    Quit
  ${ElseIf} $Probe != ""
    MessageBox MB_RETRYCANCEL|MB_ICONSTOP \
      "$Probe.$\r$\n$\r$\nNothing was changed. Click Retry once the file can be changed." /SD IDCANCEL IDRETRY retry
    SetErrorLevel ${EXIT_NOT_REPLACEABLE}
    Quit
  ${EndIf}
  Pop $R9
FunctionEnd
!macroend
!insertmacro SHARED_FUNCTIONS ""
!insertmacro SHARED_FUNCTIONS "un."

; Both the folder being installed to and the registered one, if elsewhere (it is moved).
Function CheckTargets
  Push "$INSTDIR\${EXE_NAME}"
  Call EnsureReplaceable
  ${If} $OldDir != ""
    Push "$OldDir\${EXE_NAME}"
    Call EnsureReplaceable
  ${EndIf}
FunctionEnd

Function .onInit
  ReadRegStr $OldDir HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $OldDir != ""
    StrCpy $Canon $OldDir
    Call CanonicalPath
    StrCpy $OldDir $Canon
  ${EndIf}
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 != ""
    ${VersionCompare} $0 "${VERSION}" $1
    ${If} $1 = 1
      ${GetParameters} $2
      ClearErrors
      ${GetOptions} $2 "/ALLOWDOWNGRADE" $3
      ${If} ${Errors}
        MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
          "${PRODUCT_NAME} $0 is installed, which is newer than this setup's ${VERSION}.$\r$\n$\r$\nReplace it with the older version?" \
          /SD IDNO IDYES downgrade
        SetErrorLevel ${EXIT_NEWER_INSTALLED}
        Quit
        downgrade:
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Call CheckTargets
FunctionEnd

Function DirectoryLeave
  Call CheckTargets
FunctionEnd

Function FinishShow
  ${If} $NoRuntime == 1
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
FunctionEnd

; Microsoft's documented check: the EdgeUpdate client registration of the Evergreen runtime, per
; machine or per user, with a version other than empty or 0.0.0.0. Leaves the version in $R0.
Function FindRuntime
  ReadRegStr $R0 HKLM "SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${If} $R0 == ""
  ${OrIf} $R0 == "0.0.0.0"
    ReadRegStr $R0 HKCU "Software\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $R0 == "0.0.0.0"
    StrCpy $R0 ""
  ${EndIf}
FunctionEnd

; The helper fetches Microsoft's Evergreen bootstrapper over HTTPS within the time limits, accepts
; it only from the expected signer under a pinned root, and runs it while holding the checked file.
; Leaves "" in $R2 when a runtime is registered afterwards, else what went wrong.
Function InstallRuntime
  InitPluginsDir
  File "/oname=$PLUGINSDIR\runtime_fetch.exe" "${RUNTIME_FETCH}"
  DetailPrint "Downloading and installing the WebView2 runtime..."
  nsExec::ExecToStack /TIMEOUT=${FETCH_LIMIT_MS} '"$PLUGINSDIR\runtime_fetch.exe" "${BOOTSTRAPPER_URL}" \
    "$PLUGINSDIR\MicrosoftEdgeWebview2Setup.exe" ${DOWNLOAD_SECONDS} ${STALL_SECONDS} ${INSTALL_SECONDS} \
    "${BOOTSTRAPPER_SIGNER}" "${BOOTSTRAPPER_ROOTS}"'
  Pop $0
  Pop $R2
  Call FindRuntime
  ${If} $R0 != ""
    StrCpy $R2 ""
  ${ElseIf} $0 == "timeout"
    StrCpy $R2 "the runtime installer did not finish in time"
  ${ElseIf} $0 == "error"
    StrCpy $R2 "the runtime installer could not be fetched"
  ${ElseIf} $0 = ${FETCH_RAN}
    StrCpy $R2 "the runtime installer finished, but no runtime is registered"
  ${ElseIf} $R2 == ""
    StrCpy $R2 "the runtime installer could not be fetched (code $0)"
  ${EndIf}
FunctionEnd

; Gives the Start-menu shortcut the program's AppUserModelID (the application identifier, which
; the program sets on itself too), so the taskbar groups its windows under the shortcut.
Function SetShortcutAppId
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r0 ""
  ${If} $0 P<> 0
    ${IUnknown::QueryInterface} $0 '("${IID_IPersistFile}",.r1)'
    ${If} $1 P<> 0
      ${IPersistFile::Load} $1 '("${SHORTCUT}",${STGM_READWRITE}).r2'
      ${IUnknown::QueryInterface} $0 '("${IID_IPropertyStore}",.r3)'
      ${If} $2 = 0
      ${AndIf} $3 P<> 0
        System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.r4'
        System::Call '*(&w${NSIS_MAX_STRLEN} "${IDENTIFIER}")p.r6'
        System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,p r6)p.r5'
        ${IPropertyStore::SetValue} $3 '(r4,r5).r2'
        ${If} $2 = 0
          ${IPropertyStore::Commit} $3 '().r2'
        ${EndIf}
        ${If} $2 = 0
          ${IPersistFile::Save} $1 '("${SHORTCUT}",1).r2'
        ${EndIf}
        ${If} $2 <> 0
          DetailPrint "The shortcut's application id could not be set (error $2)."
        ${EndIf}
        System::Free $5
        System::Free $6
        System::Free $4
      ${EndIf}
      ${If} $3 P<> 0
        ${IUnknown::Release} $3 ""
      ${EndIf}
      ${IUnknown::Release} $1 ""
    ${EndIf}
    ${IUnknown::Release} $0 ""
  ${EndIf}
FunctionEnd

Section "-${PRODUCT_NAME}"
  SetOutPath "$INSTDIR"
  ; An earlier copy may be read-only (copied from read-only media, say): it is still ours to replace.
  SetFileAttributes "$INSTDIR\${EXE_NAME}" NORMAL
  SetFileAttributes "$INSTDIR\${UNINSTALLER_NAME}" NORMAL
  File "/oname=${EXE_NAME}" "${EXE}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER_NAME}"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE_NAME}"
  Call SetShortcutAppId

  ; Run in place (_?=) and waited for, so a caller gets the uninstall's own exit code.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${ABOUT_URL}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "${ABOUT_URL}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE_NAME},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER_NAME}" _?=$INSTDIR'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER_NAME}" /S _?=$INSTDIR'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; Installed somewhere else before: that copy is moved here, so only our two files go from there.
  ${If} $OldDir != ""
    StrCpy $Canon $INSTDIR
    Call CanonicalPath
    ${If} $Canon != $OldDir
    ${AndIf} ${FileExists} "$OldDir\${EXE_NAME}"
      DetailPrint "Removing the earlier copy in $OldDir."
      Delete "$OldDir\${EXE_NAME}"
      Delete "$OldDir\${UNINSTALLER_NAME}"
      RMDir "$OldDir"
    ${EndIf}
  ${EndIf}

  Call FindRuntime
  ${If} $R0 != ""
    DetailPrint "WebView2 runtime $R0 found."
  ${Else}
    Call InstallRuntime
    ${If} $R2 != ""
      StrCpy $NoRuntime 1
      DetailPrint "The WebView2 runtime could not be installed: $R2."
      MessageBox MB_YESNO|MB_ICONEXCLAMATION \
        "${PRODUCT_NAME} was installed, but the Microsoft Edge WebView2 Runtime it needs could not be installed: $R2.$\r$\n$\r$\nTo use ${PRODUCT_NAME}, download the WebView2 Runtime's Evergreen Bootstrapper or Evergreen Standalone Installer from Microsoft's page ${RUNTIME_PAGE}, run it, then start ${PRODUCT_NAME}.$\r$\n$\r$\nOpen that page now?" \
        /SD IDNO IDNO +2
      ExecShell "open" "${RUNTIME_PAGE}"
      SetErrorLevel ${EXIT_NO_RUNTIME}
    ${EndIf}
  ${EndIf}
SectionEnd

; Leaves in $Lnk the target of the shortcut file named in $Lnk, or "" when it cannot be read.
Function un.ShortcutTarget
  Push $0
  Push $1
  Push $2
  Push $3
  StrCpy $3 $Lnk
  StrCpy $Lnk ""
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r0 ""
  ${If} $0 P<> 0
    ${IUnknown::QueryInterface} $0 '("${IID_IPersistFile}",.r1)'
    ${If} $1 P<> 0
      ${IPersistFile::Load} $1 '(r3,${STGM_READ}).r2'
      ${If} $2 = 0
        ${IShellLink::GetPath} $0 '(.r3,${NSIS_MAX_STRLEN},0,0).r2'
        ${If} $2 = 0
          StrCpy $Lnk $3
        ${EndIf}
      ${EndIf}
      ${IUnknown::Release} $1 ""
    ${EndIf}
    ${IUnknown::Release} $0 ""
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; The copy started by an uninstall run in place: waits (a bounded time) until that uninstaller has
; ended and its file can go, then removes the folder if nothing else is left in it.
Function un.Cleanup
  ${For} $0 1 300
    Delete "$INSTDIR\${UNINSTALLER_NAME}"
    ${IfNot} ${FileExists} "$INSTDIR\${UNINSTALLER_NAME}"
      ${Break}
    ${EndIf}
    Sleep 200
  ${Next}
  RMDir "$INSTDIR"
  Quit
FunctionEnd

; Only the registered install is removed: a copy of this uninstaller anywhere else must not
; unregister it. With nothing registered, a folder that holds the program may still be cleaned up.
Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/CLEANUP" $1
  ${IfNot} ${Errors}
    Call un.Cleanup
  ${EndIf}
  StrCpy $Canon $INSTDIR
  Call un.CanonicalPath
  StrCpy $INSTDIR $Canon
  ReadRegStr $OldDir HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $OldDir != ""
    StrCpy $Canon $OldDir
    Call un.CanonicalPath
    ${If} $Canon != $INSTDIR
      MessageBox MB_OK|MB_ICONSTOP \
        "This uninstaller is in $INSTDIR, but ${PRODUCT_NAME} is installed in $OldDir.$\r$\n$\r$\nNothing was removed. Uninstall ${PRODUCT_NAME} from Settings > Apps, or with the uninstaller in its folder." \
        /SD IDOK
      SetErrorLevel ${EXIT_NOT_REGISTERED}
      Quit
    ${EndIf}
  ${ElseIfNot} ${FileExists} "$INSTDIR\${EXE_NAME}"
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT_NAME} is not installed in $INSTDIR. Nothing was removed." /SD IDOK
    SetErrorLevel ${EXIT_NOT_REGISTERED}
    Quit
  ${EndIf}
  Push "$INSTDIR\${EXE_NAME}"
  Call un.EnsureReplaceable
FunctionEnd

Section "-un.${PRODUCT_NAME}"
  ; The shortcut and the key only when they are this install's.
  StrCpy $Lnk "${SHORTCUT}"
  Call un.ShortcutTarget
  ${If} $Lnk != ""
    StrCpy $Canon $Lnk
    Call un.CanonicalPath
    ${If} $Canon == "$INSTDIR\${EXE_NAME}"
      Delete "${SHORTCUT}"
    ${EndIf}
  ${EndIf}
  ${If} $OldDir != ""
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
  ; Only our own files: the folder may have been chosen by the user and hold other things.
  Delete "$INSTDIR\${EXE_NAME}"
  StrCpy $Canon $EXEDIR
  Call un.CanonicalPath
  ${If} $Canon == $INSTDIR
    ; Run in place, as registered, so that the caller waits for the result: the running uninstaller
    ; cannot delete itself, so a copy in the temporary folder removes it and the folder once this
    ; process has ended.
    System::Call 'kernel32::GetCurrentProcessId() i .r0'
    StrCpy $1 "$TEMP\${IDENTIFIER}-uninstall-$0.exe"
    CopyFiles /SILENT "$EXEPATH" "$1"
    Exec '"$1" /S /CLEANUP _?=$INSTDIR'
  ${Else}
    Delete "$INSTDIR\${UNINSTALLER_NAME}"
  ${EndIf}
  RMDir "$INSTDIR"
SectionEnd

; Off unless ticked, so a silent uninstall keeps the user's data.
Section /o "un.Remove my ${PRODUCT_NAME} data (sign-in, settings, cache)" UN_DATA
  RMDir /r "$LOCALAPPDATA\${IDENTIFIER}"
SectionEnd
