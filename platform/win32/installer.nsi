; The per-user installer: no administrator rights, the program in the
; user's own programs folder, a Start-menu entry, and an uninstaller listed
; among the installed apps. Uninstalling keeps the player's best score and
; settings unless asked to remove them too (or /REMOVEKEPT when silent).
; makensis -DVERSION=... -DPROGRAM=... -DLICENSE=... -DREADME=... -DICON=... -DOUTPUT=...
; The program is 64-bit, and so is its installer (which Wine without its
; 32-bit half also runs).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define NAME "Yuletrain"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Yuletrain"

Name "${NAME}"
OutFile "${OUTPUT}"
InstallDir "$LOCALAPPDATA\Programs\Yuletrain"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "FileDescription" "${NAME} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 The Yuletrain developers"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\yuletrain.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Yuletrain"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=yuletrain.exe" "${PROGRAM}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Yuletrain.lnk" "$INSTDIR\yuletrain.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Yuletrain developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\yuletrain.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallDate" "$2$1$0"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.Yuletrain" SecProgram
  SectionIn RO
  SetShellVarContext current
  Delete "$SMPROGRAMS\Yuletrain.lnk"
  Delete "$INSTDIR\yuletrain.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Best score, settings" SecKept
  SetShellVarContext current
  RMDir /r "$APPDATA\Yuletrain"
SectionEnd

; A running game is neither replaced nor removed: the player is asked to
; close it; a silent run ends with exit code 2 instead (the uninstaller's
; copy of itself, which does the work, ends so; the first one has returned).
!macro WaitForTheGameToClose
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Local\Yuletrain.running") p .r9'
    ${If} $9 == 0
      ${Break}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r9)'
    IfSilent 0 +3
      SetErrorLevel 2
      Quit
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Yuletrain is running. Close the game, then choose Retry." IDRETRY +2
    Quit
  ${Loop}
!macroend

Function .onInit
  !insertmacro WaitForTheGameToClose
FunctionEnd

Function un.onInit
  !insertmacro WaitForTheGameToClose
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEKEPT" $1
  IfErrors +2
  SectionSetFlags ${SecKept} ${SF_SELECTED}
FunctionEnd
