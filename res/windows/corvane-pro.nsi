; The Windows installer, built by scripts/windows-paquet with Debian's NSIS:
;   makensis -INPUTCHARSET UTF8 -DVERSION=... -DSOURCE=<the portable folder>
;            -DLISTE=<its list of files> -DICONE=<.ico> -DSORTIE=<setup.exe> [-DSIGNER=<script>]
; For the current user, without administrator rights; /S installs and uninstalls silently.
;
; It removes nothing it did not put there: an update and the uninstaller delete the files of
; the list the earlier install left (corvane-pro.files), then its folders when they are empty.
; It installs only into an empty folder or an earlier install's. The user's settings and
; drafts are in %LOCALAPPDATA%\corvane-pro, which it never touches.
Unicode true
; A 32-bit installer installs nothing under a 64-bit-only system, and still exits 0.
Target amd64-unicode
SetCompressor /SOLID lzma

!define NOM "Corvane.me Pro"
!define EDITEUR "Corvane.me"
!define CLE "Software\Microsoft\Windows\CurrentVersion\Uninstall\me.corvane.pro"
!define EXE "corvane-pro.exe"
!define LISTE_INSTALLEE "corvane-pro.files"
; The program's own: src/shell/instance_win32.cpp.
!define MUTEX "Local\me.corvane.pro"
!define APPID "me.corvane.pro"

!ifdef SIGNER
!finalize '"${SIGNER}" "%1"'
!uninstfinalize '"${SIGNER}" "%1"'
!endif

Name "${NOM}"
OutFile "${SORTIE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${NOM}"
InstallDirRegKey HKCU "${CLE}" "InstallLocation"
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "Win\COM.nsh"
!include "Win\Propkey.nsh"
!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\${EXE}"
!define MUI_FINISHPAGE_LINK "$(LICENCES)"
!define MUI_FINISHPAGE_LINK_LOCATION "$INSTDIR\share\licenses"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE QuitterDossier
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The program's languages; NSIS picks the system's when it is one of them.
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "Turkish"
!insertmacro MUI_LANGUAGE "Arabic"

LangString OUVERT ${LANG_FRENCH} "${NOM} est ouvert. Fermez-le, puis choisissez Réessayer."
LangString OUVERT ${LANG_ENGLISH} "${NOM} is open. Close it, then choose Retry."
LangString OUVERT ${LANG_SPANISH} "${NOM} está abierto. Ciérrelo y elija Reintentar."
LangString OUVERT ${LANG_TURKISH} "${NOM} açık. Kapatın, ardından Yeniden Dene’yi seçin."
LangString OUVERT ${LANG_ARABIC} "${NOM} مفتوح. أغلقه ثم اختر إعادة المحاولة."
LangString OCCUPE ${LANG_FRENCH} "Ce dossier contient déjà d’autres fichiers. Choisissez un dossier vide ou un nouveau dossier."
LangString OCCUPE ${LANG_ENGLISH} "This folder already holds other files. Choose an empty folder or a new one."
LangString OCCUPE ${LANG_SPANISH} "Esta carpeta ya contiene otros archivos. Elija una carpeta vacía o una nueva."
LangString OCCUPE ${LANG_TURKISH} "Bu klasörde başka dosyalar var. Boş ya da yeni bir klasör seçin."
LangString OCCUPE ${LANG_ARABIC} "يحتوي هذا المجلد على ملفات أخرى. اختر مجلدًا فارغًا أو مجلدًا جديدًا."
LangString LICENCES ${LANG_FRENCH} "Les licences des bibliothèques incluses"
LangString LICENCES ${LANG_ENGLISH} "The licences of the bundled libraries"
LangString LICENCES ${LANG_SPANISH} "Las licencias de las bibliotecas incluidas"
LangString LICENCES ${LANG_TURKISH} "Dahil edilen kitaplıkların lisansları"
LangString LICENCES ${LANG_ARABIC} "تراخيص المكتبات المضمّنة"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductName" "${NOM}"
VIAddVersionKey /LANG=${LANG_FRENCH} "CompanyName" "${EDITEUR}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileDescription" "${NOM} ${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "LegalCopyright" "© ${EDITEUR}"

; Until the running copy is closed (Retry) or the user gives up (Cancel, and always when
; silent): exit code 2, nothing changed.
!macro OUVERT un
Function ${un}AttendreFermeture
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${MUTEX}") p .r0'
    ${If} $0 == 0
      Return
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(OUVERT)" /SD IDCANCEL IDRETRY encore
    SetErrorLevel 2
    Quit
    encore:
  ${Loop}
FunctionEnd
!macroend
!insertmacro OUVERT ""
!insertmacro OUVERT "un."

; Deletes what the list names under $INSTDIR (folders, ending in \, only when empty), then the
; list.
!macro RETIRER un
Function ${un}Retirer
  ClearErrors
  FileOpen $0 "$INSTDIR\${LISTE_INSTALLEE}" r
  ${If} ${Errors}
    Return
  ${EndIf}
  ${Do}
    ; RMDir of a folder still holding the user's files sets the error flag too.
    ClearErrors
    FileRead $0 $1
    ${If} ${Errors}
      ${ExitDo}
    ${EndIf}
    ${Do}
      StrCpy $2 $1 1 -1
      ${If} $2 == "$\r"
      ${OrIf} $2 == "$\n"
        StrCpy $1 $1 -1
      ${Else}
        ${ExitDo}
      ${EndIf}
    ${Loop}
    ${If} $1 == ""
      ${Continue}
    ${EndIf}
    StrCpy $2 $1 1 -1
    ${If} $2 == "\"
      RMDir "$INSTDIR\$1"
    ${Else}
      Delete "$INSTDIR\$1"
    ${EndIf}
  ${Loop}
  FileClose $0
  Delete "$INSTDIR\${LISTE_INSTALLEE}"
FunctionEnd
!macroend
!insertmacro RETIRER ""
!insertmacro RETIRER "un."

; $0 is 1 when $INSTDIR may be installed into: absent, empty, or an earlier install's.
Function DossierConvient
  StrCpy $0 1
  ${If} ${FileExists} "$INSTDIR\${LISTE_INSTALLEE}"
  ${OrIf} ${FileExists} "$INSTDIR\bin\${EXE}"
    Return
  ${EndIf}
  ClearErrors
  FindFirst $1 $2 "$INSTDIR\*"
  ${DoUntil} ${Errors}
    ${If} $2 != "."
    ${AndIf} $2 != ".."
    ${AndIf} $2 != ""
      StrCpy $0 0
      ${ExitDo}
    ${EndIf}
    FindNext $1 $2
  ${Loop}
  FindClose $1
FunctionEnd

Function QuitterDossier
  Call DossierConvient
  ${If} $0 != 1
    MessageBox MB_OK|MB_ICONSTOP "$(OCCUPE)"
    Abort
  ${EndIf}
FunctionEnd

; The Start menu's shortcut, with the program's AppUserModelID (the one its notifications and
; taskbar button carry), written through IShellLinkW, IPropertyStore and IPersistFile.
Function Raccourci
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r0 ""
  ${If} $0 P<> 0
    ${IShellLink::SetPath} $0 '("$INSTDIR\bin\${EXE}")'
    ${IShellLink::SetWorkingDirectory} $0 '("$INSTDIR\bin")'
    ${IShellLink::SetIconLocation} $0 '("$INSTDIR\bin\${EXE}",0)'
    ${IUnknown::QueryInterface} $0 '("${IID_IPropertyStore}",.r1)'
    ${If} $1 P<> 0
      System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.r2'
      ; A VT_LPWSTR the store copies: the string's buffer is System's own.
      System::Call '*(&w${NSIS_MAX_STRLEN} "${APPID}")p.r4'
      System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,p r4)p.r3'
      ${IPropertyStore::SetValue} $1 '($2,$3)'
      ${IPropertyStore::Commit} $1 ""
      System::Free $2
      System::Free $3
      System::Free $4
      ${IUnknown::Release} $1 ""
    ${EndIf}
    ${IUnknown::QueryInterface} $0 '("${IID_IPersistFile}",.r1)'
    ${If} $1 P<> 0
      ${IPersistFile::Save} $1 '("$SMPROGRAMS\${NOM}.lnk",1)'
      ${IUnknown::Release} $1 ""
    ${EndIf}
    ${IUnknown::Release} $0 ""
  ${EndIf}
  ; Without COM, a shortcut all the same.
  ${IfNot} ${FileExists} "$SMPROGRAMS\${NOM}.lnk"
    CreateShortcut "$SMPROGRAMS\${NOM}.lnk" "$INSTDIR\bin\${EXE}" "" "$INSTDIR\bin\${EXE}" 0
  ${EndIf}
FunctionEnd

Function .onInit
  SetShellVarContext current
  Call AttendreFermeture
  ; A silent install has no folder page: /D is checked here.
  ${If} ${Silent}
    Call DossierConvient
    ${If} $0 != 1
      MessageBox MB_OK|MB_ICONSTOP "$(OCCUPE)" /SD IDOK
      SetErrorLevel 3
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext current
  Call un.AttendreFermeture
FunctionEnd

Section "Install"
  Call AttendreFermeture
  ; An update: the earlier version's files go, so that none of its DLLs stays behind.
  Call Retirer
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}/*"
  File "/oname=${LISTE_INSTALLEE}" "${LISTE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  Call Raccourci

  WriteRegStr HKCU "${CLE}" "DisplayName" "${NOM}"
  WriteRegStr HKCU "${CLE}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${CLE}" "Publisher" "${EDITEUR}"
  WriteRegStr HKCU "${CLE}" "DisplayIcon" "$INSTDIR\bin\${EXE},0"
  WriteRegStr HKCU "${CLE}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CLE}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${CLE}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${CLE}" "NoModify" 1
  WriteRegDWORD HKCU "${CLE}" "NoRepair" 1
  WriteRegDWORD HKCU "${CLE}" "EstimatedSize" ${TAILLE_KO}
SectionEnd

Section "Uninstall"
  Call un.Retirer
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NOM}.lnk"
  DeleteRegKey HKCU "${CLE}"
SectionEnd
