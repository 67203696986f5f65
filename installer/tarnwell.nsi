; The Windows installer of Tarnwell, built on Linux with makensis:
;   makensis -DPROGRAM_DIR=<folder of TARNWL.EXE and TARNWL.HLP> -DOUTFILE=<installer>
;            -DVERSION=<version text> -DICON=<res/tarnwell.ico> tarnwell.nsi
; Per user, without administrator rights: the program goes in
; %LOCALAPPDATA%\Programs\Tarnwell, the diary in Documents\Tarnwell.

; 64-bit stub: a 32-bit installer would not run under a 64-bit-only Wine.
Target amd64-unicode
Unicode true

!ifndef PROGRAM_DIR | OUTFILE | VERSION | ICON
  !error "define PROGRAM_DIR, OUTFILE, VERSION and ICON"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwell"

Name "Tarnwell"
Caption "Tarnwell ${VERSION} Setup"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Tarnwell"
SetCompressor /SOLID lzma
Icon "${ICON}"
UninstallIcon "${ICON}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Tarnwell"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${PROGRAM_DIR}/TARNWL.EXE"
    File "${PROGRAM_DIR}/TARNWL.HLP"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; The program opens its diary files by bare name in its working folder, so
    ; the shortcut starts it in the diary folder (the current out path).
    CreateDirectory "$DOCUMENTS\Tarnwell"
    SetOutPath "$DOCUMENTS\Tarnwell"
    CreateShortcut "$SMPROGRAMS\Tarnwell.lnk" "$INSTDIR\TARNWL.EXE" "" "$INSTDIR\TARNWL.EXE" 0 \
        SW_SHOWNORMAL "" "Tarnwell, a personal diary"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tarnwell"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\TARNWL.EXE"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes the program and the shortcut. The diary folder and its files are the
; user's and stay, whatever they hold.
Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\Tarnwell.lnk"
    Delete "$INSTDIR\TARNWL.EXE"
    Delete "$INSTDIR\TARNWL.HLP"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
