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

!define EXE_NAME "velomarch.exe"
!define UNINSTALLER_NAME "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
!define WEBVIEW2_CLIENT "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
; Exit codes of a silent run besides 0: 2 the program is running (nothing was changed), 3 installed
; but no WebView2 runtime could be provided (the program will show its missing-runtime dialog).
!define EXIT_RUNNING 2
!define EXIT_NO_RUNTIME 3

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

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE_NAME}"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; A running velomarch.exe cannot be replaced or deleted, so opening it for writing fails while it
; runs. Asks the user to close it; a silent run (or Cancel) ends with EXIT_RUNNING, changing nothing.
!macro ENSURE_NOT_RUNNING un
Function ${un}EnsureNotRunning
  retry:
  ${If} ${FileExists} "$INSTDIR\${EXE_NAME}"
    ClearErrors
    FileOpen $0 "$INSTDIR\${EXE_NAME}" a
    ${If} ${Errors}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${PRODUCT_NAME} is running.$\r$\n$\r$\nClose it, then click Retry to continue." /SD IDCANCEL IDRETRY retry
      SetErrorLevel ${EXIT_RUNNING}
      Quit
    ${EndIf}
    FileClose $0
  ${EndIf}
FunctionEnd
!macroend
!insertmacro ENSURE_NOT_RUNNING ""
!insertmacro ENSURE_NOT_RUNNING "un."

Function .onInit
  Call EnsureNotRunning
FunctionEnd

Function DirectoryLeave
  Call EnsureNotRunning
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

; Checks the Authenticode signature of the file in $R1 (WinVerifyTrust with the generic verify
; action: chain to a trusted root, code-signing use, image digest) and that its signer is
; BOOTSTRAPPER_SIGNER. Leaves "" in $R2 when it passes, else the reason.
Function VerifyBootstrapper
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  ; WINTRUST_FILE_INFO and WINTRUST_DATA, laid out for x64 by hand: System does not pad members.
  System::Call "*(&w1024 R1)p.r1"
  System::Call "*(i 32, i 0, p r1, p 0, p 0)p.r2"
  ; cbStruct, policy data, SIP data, WTD_UI_NONE, WTD_REVOKE_NONE, WTD_CHOICE_FILE, file,
  ; WTD_STATEACTION_VERIFY, state, URL reference, WTD_REVOCATION_CHECK_NONE, UI context, settings
  System::Call "*(i 88, i 0, p 0, p 0, i 2, i 0, i 1, i 0, p r2, i 1, i 0, p 0, p 0, i 0x10, i 0, p 0)p.r3"
  System::Call "wintrust::WinVerifyTrust(p -1, g '{00AAC56B-CD44-11D0-8CC2-00C04FC295EE}', p r3) i.r0"
  ${If} $0 != 0
    IntFmt $R2 "the signature check failed (0x%08X)" $0
  ${Else}
    System::Call "*$3(i, i, p, p, i, i, i, i, p, i, i, p .r4)"
    System::Call "wintrust::WTHelperProvDataFromStateData(p r4) p.r0"
    System::Call "wintrust::WTHelperGetProvSignerFromChain(p r0, i 0, i 0, i 0) p.r0"
    ${If} $0 P<> 0
      System::Call "wintrust::WTHelperGetProvCertFromChain(p r0, i 0) p.r0"
    ${EndIf}
    StrCpy $4 ""
    ${If} $0 P<> 0
      System::Call "*$0(i, i, p .r0)"
      ; CERT_NAME_SIMPLE_DISPLAY_TYPE: the subject's common name
      System::Call "crypt32::CertGetNameStringW(p r0, i 4, i 0, p 0, w .r4, i ${NSIS_MAX_STRLEN})"
    ${EndIf}
    ${If} $4 S== "${BOOTSTRAPPER_SIGNER}"
      StrCpy $R2 ""
    ${Else}
      StrCpy $R2 "it is signed by $\"$4$\", not by $\"${BOOTSTRAPPER_SIGNER}$\""
    ${EndIf}
    ; WTD_STATEACTION_CLOSE frees the state the verification kept for us.
    System::Call "*$3(i 88, i 0, p 0, p 0, i 2, i 0, i 1, i 0, p r2, i 2)"
    System::Call "wintrust::WinVerifyTrust(p -1, g '{00AAC56B-CD44-11D0-8CC2-00C04FC295EE}', p r3) i.r0"
  ${EndIf}
  System::Free $3
  System::Free $2
  System::Free $1
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Fetches Microsoft's Evergreen bootstrapper over HTTPS (Windows' own URLDownloadToFileW: certificate
; checked, no HTTPS-to-HTTP redirect), checks its signature and runs it silently. Leaves "" in $R2
; when a runtime is registered afterwards, else what went wrong.
Function InstallRuntime
  StrCpy $R1 "$PLUGINSDIR\MicrosoftEdgeWebview2Setup.exe"
  DetailPrint "Downloading the WebView2 runtime installer..."
  System::Call "urlmon::URLDownloadToFileW(p 0, w '${BOOTSTRAPPER_URL}', w R1, i 0, p 0) i.r0"
  ${If} $0 != 0
    IntFmt $R2 "the download failed (0x%08X)" $0
    Return
  ${EndIf}
  Call VerifyBootstrapper
  ${If} $R2 != ""
    Delete $R1
    Return
  ${EndIf}
  DetailPrint "Installing the WebView2 runtime..."
  ExecWait '"$R1" /silent /install' $0
  Delete $R1
  Call FindRuntime
  ${If} $R0 == ""
    StrCpy $R2 "the runtime installer ended with code $0 and no runtime is registered"
  ${EndIf}
FunctionEnd

Section "-${PRODUCT_NAME}"
  SetOutPath "$INSTDIR"
  File "/oname=${EXE_NAME}" "${EXE}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER_NAME}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT_NAME}.lnk" "$INSTDIR\${EXE_NAME}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE_NAME},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER_NAME}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER_NAME}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  Call FindRuntime
  ${If} $R0 != ""
    DetailPrint "WebView2 runtime $R0 found."
  ${Else}
    InitPluginsDir
    Call InstallRuntime
    ${If} $R2 != ""
      DetailPrint "The WebView2 runtime could not be installed: $R2."
      MessageBox MB_OK|MB_ICONEXCLAMATION \
        "${PRODUCT_NAME} was installed, but the Microsoft Edge WebView2 runtime it needs could not be installed: $R2.$\r$\n$\r$\nInstall the WebView2 runtime from Microsoft, then start ${PRODUCT_NAME}." /SD IDOK
      SetErrorLevel ${EXIT_NO_RUNTIME}
    ${EndIf}
  ${EndIf}
SectionEnd

Function un.onInit
  Call un.EnsureNotRunning
FunctionEnd

Section "-un.${PRODUCT_NAME}"
  ; Only our own files: the folder may have been chosen by the user and hold other things.
  Delete "$INSTDIR\${EXE_NAME}"
  Delete "$INSTDIR\${UNINSTALLER_NAME}"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Off unless ticked, so a silent uninstall keeps the user's data.
Section /o "un.Remove my ${PRODUCT_NAME} data (sign-in, settings, cache)" UN_DATA
  RMDir /r "$LOCALAPPDATA\${IDENTIFIER}"
SectionEnd
