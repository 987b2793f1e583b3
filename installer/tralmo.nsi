; The Tralmo installer. On 64-bit Windows it puts each COM server's x64 DLL
; into the 64-bit Program Files folder and its x86 DLL into the 32-bit one,
; each registered by the regsvr32 of its own architecture; on 32-bit Windows,
; the x86 DLLs alone. Per machine; the uninstall entry goes into the 64-bit
; registry view where there is one.
;
; installer/CMakeLists.txt runs makensis with these definitions:
;   VERSION (major.minor.patch), COMPANY, PRODUCT, OUTFILE, SERVERS, a
;   generated file whose TRALMO_FOR_EACH_SERVER macro calls a macro with each
;   DLL's file name, its x64 build and its x86 build, and LICENSES, a
;   generated file with the licence page's file, TRALMO_LICENSE_PAGE, and a
;   TRALMO_FOR_EACH_LICENSE macro that calls a macro with each licence's
;   folder below the install folder, its name and its file; SETTINGS_X64 and
;   SETTINGS_X86, the settings program's two builds (one serves both DLLs:
;   the system's own is installed), ICON, COPYRIGHT (the licence's
;   copyright line), FINISH_PICTURE and HEADER_PICTURE (the project's
;   pictures for the finish page and the other pages' headers).
Unicode true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestSupportedOS all

!include LogicLib.nsh
!include MUI2.nsh
!include x64.nsh
!include "${SERVERS}"
!include "${LICENSES}"

!define FOLDER "Tralmo"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tralmo"
!define SETTINGS_PROGRAM "tralmo_settings.exe"
!define SETTINGS_SHORTCUT "$SMPROGRAMS\Tralmo Settings.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; In place of the installer maker's own line at the foot of every page.
BrandingText "${PRODUCT} ${VERSION}"
InstallDir "$PROGRAMFILES\${FOLDER}"
ShowInstDetails show
ShowUninstDetails show
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${HEADER_PICTURE}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${FINISH_PICTURE}"
; Our licence, which names the other licences the DLLs come under.
!insertmacro MUI_PAGE_LICENSE "${TRALMO_LICENSE_PAGE}"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open Tralmo Settings"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_FINISHPAGE_RUN_FUNCTION OpenSettings
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The DLLs' version resource data, in the same language block (US English,
; Unicode).
!pragma warning disable 9100
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}.0"
VIAddVersionKey /LANG=1033 "InternalName" "tralmo-setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "tralmo-setup-${VERSION}.exe"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
; After the version keys: loaded before them, the language's code page (1252)
; would replace the Unicode one (040904B0) that the DLLs' block has.
!insertmacro MUI_LANGUAGE "English"

; The DLLs that failed to register, for the failure message.
Var FailedServers

; Each macro below takes a DLL's file name, its x64 build and its x86 build.
; The 64-bit ones run with file-system redirection off, so that
; $WINDIR\System32 is the 64-bit system folder.
!macro TRALMO_COPY_X64 NAME X64_FILE X86_FILE
    SetOutPath "$PROGRAMFILES64\${FOLDER}"
    File "/oname=${NAME}" "${X64_FILE}"
!macroend
!macro TRALMO_COPY_X86 NAME X64_FILE X86_FILE
    SetOutPath "$PROGRAMFILES32\${FOLDER}"
    File "/oname=${NAME}" "${X86_FILE}"
!macroend
!macro TRALMO_REGISTER REGSVR32 FILE
    StrCpy $0 "not started"
    ClearErrors
    ExecWait '"${REGSVR32}" /s "${FILE}"' $0
    ${If} $0 != 0
        DetailPrint "regsvr32 could not register ${FILE} ($0)"
        StrCpy $FailedServers "$FailedServers$\r$\n${FILE}"
    ${EndIf}
!macroend
!macro TRALMO_REGISTER_X64 NAME X64_FILE X86_FILE
    !insertmacro TRALMO_REGISTER "$WINDIR\System32\regsvr32.exe" "$PROGRAMFILES64\${FOLDER}\${NAME}"
!macroend
!macro TRALMO_REGISTER_X86 NAME X64_FILE X86_FILE
    !insertmacro TRALMO_REGISTER "$SYSDIR\regsvr32.exe" "$PROGRAMFILES32\${FOLDER}\${NAME}"
!macroend
; Unregistration's result is ignored on purpose: the files go either way.
!macro TRALMO_UNREGISTER REGSVR32 FILE
    ${If} ${FileExists} "${FILE}"
        ExecWait '"${REGSVR32}" /s /u "${FILE}"'
    ${EndIf}
!macroend
!macro TRALMO_UNREGISTER_X64 NAME X64_FILE X86_FILE
    !insertmacro TRALMO_UNREGISTER "$WINDIR\System32\regsvr32.exe" "$PROGRAMFILES64\${FOLDER}\${NAME}"
!macroend
!macro TRALMO_UNREGISTER_X86 NAME X64_FILE X86_FILE
    !insertmacro TRALMO_UNREGISTER "$SYSDIR\regsvr32.exe" "$PROGRAMFILES32\${FOLDER}\${NAME}"
!macroend
!macro TRALMO_DELETE_X64 NAME X64_FILE X86_FILE
    Delete "$PROGRAMFILES64\${FOLDER}\${NAME}"
!macroend
!macro TRALMO_DELETE_X86 NAME X64_FILE X86_FILE
    Delete "$PROGRAMFILES32\${FOLDER}\${NAME}"
!macroend
; These two take a licence's folder below the install folder ("\name", or
; empty for the install folder itself), its name and its file.
!macro TRALMO_COPY_LICENSE SUBFOLDER NAME FILE
    SetOutPath "$INSTDIR${SUBFOLDER}"
    File "/oname=${NAME}" "${FILE}"
!macroend
!macro TRALMO_DELETE_LICENSE SUBFOLDER NAME FILE
    Delete "$INSTDIR${SUBFOLDER}\${NAME}"
    !if "${SUBFOLDER}" != ""
        RMDir "$INSTDIR${SUBFOLDER}" ; fails while other licences are in it
    !endif
!macroend

; Installing and uninstalling both need it, and say why they stop without it.
!macro TRALMO_REQUIRE_ADMINISTRATOR
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        MessageBox MB_ICONSTOP "${PRODUCT} is installed for every user of this computer: \
            run this program as an administrator." /SD IDOK
        SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
        Quit
    ${EndIf}
!macroend

; Unregisters and removes every DLL, the uninstaller and the uninstall entry:
; for the uninstaller, for an install that fails, and before an install over
; an earlier one. The user's settings are not ours to remove.
!macro TRALMO_DEFINE_REMOVE_EVERYTHING PREFIX
Function ${PREFIX}RemoveEverything
    ; Out of the folders to remove: a process cannot remove its current folder.
    SetOutPath "$TEMP"
    ${If} ${RunningX64}
        ${DisableX64FSRedirection}
        !insertmacro TRALMO_FOR_EACH_SERVER TRALMO_UNREGISTER_X64
        ${EnableX64FSRedirection}
        !insertmacro TRALMO_FOR_EACH_SERVER TRALMO_DELETE_X64
        SetRegView 64
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    SetRegView 32
    Delete "${SETTINGS_SHORTCUT}"
    ${If} ${RunningX64}
        Delete "$PROGRAMFILES64\${FOLDER}\${SETTINGS_PROGRAM}"
    ${EndIf}
    Delete "$PROGRAMFILES32\${FOLDER}\${SETTINGS_PROGRAM}"
    !insertmacro TRALMO_FOR_EACH_SERVER TRALMO_UNREGISTER_X86
    !insertmacro TRALMO_FOR_EACH_SERVER TRALMO_DELETE_X86
    !insertmacro TRALMO_FOR_EACH_LICENSE TRALMO_DELETE_LICENSE
    ; Fails while it is the uninstaller that runs (started with _?=).
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$PROGRAMFILES32\${FOLDER}"
    ${If} ${RunningX64}
        RMDir "$PROGRAMFILES64\${FOLDER}"
    ${EndIf}
FunctionEnd
!macroend
!insertmacro TRALMO_DEFINE_REMOVE_EVERYTHING ""
!insertmacro TRALMO_DEFINE_REMOVE_EVERYTHING "un."

; The folder that holds the uninstaller: the 64-bit one where there is one.
!macro TRALMO_MAIN_FOLDER
    ${If} ${RunningX64}
        StrCpy $INSTDIR "$PROGRAMFILES64\${FOLDER}"
    ${Else}
        StrCpy $INSTDIR "$PROGRAMFILES32\${FOLDER}"
    ${EndIf}
!macroend

Function .onInit
    SetShellVarContext all
    !insertmacro TRALMO_REQUIRE_ADMINISTRATOR
    !insertmacro TRALMO_MAIN_FOLDER
FunctionEnd

Section "-${PRODUCT}" SectionServers
    ; An earlier install's DLLs go first, whatever they registered.
    Call RemoveEverything

    StrCpy $FailedServers ""
    ${If} ${RunningX64}
        !insertmacro TRALMO_FOR_EACH_SERVER TRALMO_COPY_X64
    ${EndIf}
    !insertmacro TRALMO_FOR_EACH_SERVER TRALMO_COPY_X86
    ${If} ${RunningX64}
        ${DisableX64FSRedirection}
        !insertmacro TRALMO_FOR_EACH_SERVER TRALMO_REGISTER_X64
        ${EnableX64FSRedirection}
    ${EndIf}
    !insertmacro TRALMO_FOR_EACH_SERVER TRALMO_REGISTER_X86
    ${If} $FailedServers != ""
        Call RemoveEverything
        MessageBox MB_ICONSTOP "${PRODUCT} is not installed: regsvr32 could not register$FailedServers" /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}

    !insertmacro TRALMO_FOR_EACH_LICENSE TRALMO_COPY_LICENSE

    ; The settings program beside the uninstaller, in the system's own
    ; architecture, and its Start-menu entry.
    SetOutPath "$INSTDIR"
    ${If} ${RunningX64}
        File "/oname=${SETTINGS_PROGRAM}" "${SETTINGS_X64}"
    ${Else}
        File "/oname=${SETTINGS_PROGRAM}" "${SETTINGS_X86}"
    ${EndIf}
    CreateShortcut "${SETTINGS_SHORTCUT}" "$INSTDIR\${SETTINGS_PROGRAM}" "" "$INSTDIR\${SETTINGS_PROGRAM}" 0 \
        SW_SHOWNORMAL "" "Change how the Tralmo Source Filter plays modules"

    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    SectionGetSize ${SectionServers} $1
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    SetRegView 32
SectionEnd

; The settings are the user's own (HKEY_CURRENT_USER): the program runs as
; the user who is logged on, through Explorer, not as the elevated installer.
Function OpenSettings
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\${SETTINGS_PROGRAM}"'
FunctionEnd

Function un.onInit
    SetShellVarContext all
    !insertmacro TRALMO_REQUIRE_ADMINISTRATOR
FunctionEnd

Section "Uninstall"
    Call un.RemoveEverything
SectionEnd
