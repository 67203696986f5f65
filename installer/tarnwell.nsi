; The Windows installer of Tarnwell, built on Linux with makensis:
;   makensis -DPROGRAM_DIR=<folder of TARNWL.EXE, TWTOOL.EXE and TARNWL.HLP> -DOUTFILE=<installer>
;            -DVERSION=<version text> -DPUBLISHER=<publisher> -DICON=<res/tarnwell.ico> tarnwell.nsi
; Per user, without administrator rights: the programs go in
; %LOCALAPPDATA%\Programs\Tarnwell (which goes on the user's PATH, for
; TWTOOL.EXE), the diary in Documents\Tarnwell.

; 64-bit stub: a 32-bit installer would not run under a 64-bit-only Wine.
Target amd64-unicode
Unicode true

!ifndef PROGRAM_DIR | OUTFILE | VERSION | PUBLISHER | ICON
  !error "define PROGRAM_DIR, OUTFILE, VERSION, PUBLISHER and ICON"
!endif

!include "MUI2.nsh"
!include "WinMessages.nsh"
!include "WordFunc.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwell"
!define ENVIRONMENT_KEY "Environment"

Name "Tarnwell"
Caption "Tarnwell ${VERSION} Setup"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Tarnwell"
SetCompressor /SOLID lzma

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The last page: where the diary lives, how to keep a copy of it, and a start.
!define MUI_FINISHPAGE_TITLE "Tarnwell is installed"
!define MUI_FINISHPAGE_TEXT "Your diary lives in $DOCUMENTS\Tarnwell.$\r$\n$\r$\nTo back it up, close Tarnwell and copy TARNWLE.DAT, TARNWLI.DAT and TARNWL.CFG from there to a safe place, all three together; copy them back to restore.$\r$\n$\r$\nThe Start menu's $\"Tarnwell command line$\" opens a console there for TWTOOL.EXE."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run Tarnwell"
!define MUI_FINISHPAGE_RUN_FUNCTION RunTarnwell
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowFinishPage
!insertmacro MUI_PAGE_FINISH

; The uninstaller's page says what stays: the diary is the user's.
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Tarnwell will be removed from the folder below. Your diary folder, Documents\Tarnwell, and the files in it are kept."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; MUI2 gives the text only 40 dialog units when the page offers "Run Tarnwell",
; which cuts it after the first paragraphs: the text takes the page down to
; the foot, where the box goes. In dialog units of the page, as MUI2 places them.
!macro PlaceInDialogUnits control left top right bottom
    System::Call "*(i ${left}, i ${top}, i ${right}, i ${bottom}) p.r0"
    System::Call "user32::MapDialogRect(p $mui.FinishPage, p r0)"
    System::Call "*$0(i .r1, i .r2, i .r3, i .r4)"
    System::Free $0
    IntOp $3 $3 - $1
    IntOp $4 $4 - $2
    System::Call "user32::SetWindowPos(p ${control}, p 0, i r1, i r2, i r3, i r4, i 0x14)"
!macroend

Function ShowFinishPage
    !insertmacro PlaceInDialogUnits $mui.FinishPage.Text 120 45 315 160
    !insertmacro PlaceInDialogUnits $mui.FinishPage.Run 120 165 315 175
FunctionEnd

; The program opens its files by bare name in its working folder: the diary's.
Function RunTarnwell
    SetOutPath "$DOCUMENTS\Tarnwell"
    Exec '"$INSTDIR\TARNWL.EXE"'
FunctionEnd

; Tells running programs (Explorer above all) that the user's PATH changed.
!macro AnnounceEnvironment
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

; Sets $R9 to 1 when HKCU\Environment holds a value named Path, whatever its
; length (ReadRegStr answers nothing for one too long to read).
!macro PathValueExists un
Function ${un}PathValueExists
    Push $R8
    Push $R7
    StrCpy $R9 0
    StrCpy $R8 0
    loop:
        ClearErrors
        EnumRegValue $R7 HKCU "${ENVIRONMENT_KEY}" $R8
        IfErrors done
        StrCmp $R7 "" done
        StrCmp $R7 "Path" 0 +3
            StrCpy $R9 1
            Goto done
        IntOp $R8 $R8 + 1
        Goto loop
    done:
    Pop $R7
    Pop $R8
FunctionEnd
!macroend
!insertmacro PathValueExists ""
!insertmacro PathValueExists "un."

; Adds the install folder to the user's PATH once. A PATH too long to read
; whole is left as it is: writing back part of it would lose the rest.
Function AddToPath
    ClearErrors
    ReadRegStr $0 HKCU "${ENVIRONMENT_KEY}" "Path"
    ${If} ${Errors}
        Call PathValueExists
        ${If} $R9 == 1
            DetailPrint "Your PATH is too long to change here: add $INSTDIR to it yourself."
            Return
        ${EndIf}
        StrCpy $0 ""
    ${EndIf}
    ${WordReplace} ";$0;" ";$INSTDIR;" ";" "+" $1
    ${If} $1 != ";$0;"
        Return
    ${EndIf}
    ${If} $0 == ""
        StrCpy $1 "$INSTDIR"
    ${Else}
        StrCpy $1 "$0;$INSTDIR"
    ${EndIf}
    StrLen $2 $1
    ${If} $2 >= ${NSIS_MAX_STRLEN}
        DetailPrint "Your PATH is too long to change here: add $INSTDIR to it yourself."
        Return
    ${EndIf}
    WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" "$1"
    !insertmacro AnnounceEnvironment
FunctionEnd

; Takes the install folder out of the user's PATH, every other part kept.
Function un.RemoveFromPath
    ClearErrors
    ReadRegStr $0 HKCU "${ENVIRONMENT_KEY}" "Path"
    ${If} ${Errors}
        Call un.PathValueExists
        ${If} $R9 == 1
            DetailPrint "Your PATH is too long to change here: take $INSTDIR out of it yourself."
        ${EndIf}
        Return
    ${EndIf}
    ${un.WordReplace} ";$0;" ";$INSTDIR;" ";" "+" $1
    ${If} $1 == ";$0;"
        Return
    ${EndIf}
    ; Drop the separators added around it above.
    StrCpy $1 $1 -1 1
    ${If} $1 == ""
        DeleteRegValue HKCU "${ENVIRONMENT_KEY}" "Path"
    ${Else}
        WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" "$1"
    ${EndIf}
    !insertmacro AnnounceEnvironment
FunctionEnd

Section "Tarnwell"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${PROGRAM_DIR}/TARNWL.EXE"
    File "${PROGRAM_DIR}/TWTOOL.EXE"
    File "${PROGRAM_DIR}/TARNWL.HLP"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    Call AddToPath

    ; The program opens its diary files by bare name in its working folder, so
    ; the shortcuts start in the diary folder (the current out path).
    CreateDirectory "$DOCUMENTS\Tarnwell"
    SetOutPath "$DOCUMENTS\Tarnwell"
    CreateShortcut "$SMPROGRAMS\Tarnwell.lnk" "$INSTDIR\TARNWL.EXE" "" "$INSTDIR\TARNWL.EXE" 0 \
        SW_SHOWNORMAL "" "Tarnwell, a personal diary"
    ; A console that starts by showing what the tool can do.
    CreateShortcut "$SMPROGRAMS\Tarnwell command line.lnk" "$SYSDIR\cmd.exe" \
        '/k ""$INSTDIR\TWTOOL.EXE" --help"' "$INSTDIR\TWTOOL.EXE" 0 SW_SHOWNORMAL "" \
        "A console in the diary folder, for TWTOOL.EXE"

    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tarnwell"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\TARNWL.EXE,0"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes the programs, the shortcuts and the PATH entry. The diary folder and
; its files are the user's and stay, whatever they hold.
Section "Uninstall"
    SetShellVarContext current
    Call un.RemoveFromPath
    Delete "$SMPROGRAMS\Tarnwell.lnk"
    Delete "$SMPROGRAMS\Tarnwell command line.lnk"
    Delete "$INSTDIR\TARNWL.EXE"
    Delete "$INSTDIR\TWTOOL.EXE"
    Delete "$INSTDIR\TARNWL.HLP"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
