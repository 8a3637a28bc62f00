// The wizard's language: the list of languages whose library lies beside
// the installer, the choice among them, their libraries, display names and
// file suffix.
#include <string_view>

#include "platform/files.h"
#include "platform/format.h"
#include "platform/libraries.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/message_box.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/system_checks.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/wizard_languages.h"

namespace {

struct NamePair {
    std::u16string_view languageName;
    std::u16string_view value;
};

constexpr NamePair kDisplayNames[] = {
    {u"Arabic", u"العربية"},
    {u"Simplified_Chinese", u"中文（简体）"},
    {u"Traditional_Chinese", u"中文（繁體）"},
    {u"English", u"English"},
    {u"French", u"Français"},
    {u"Italian", u"Italliano"},
    {u"Japanese", u"日本語"},
    {u"Russian", u"pусский"}, // the first letter is a Latin p, as shipped
    {u"Spanish", u"Español"},
    {u"Hebrew", u"עברית"},
    {u"German", u"deutsch"},
    {u"Turkish", u"Türkçe"},
    {u"Polish", u"Polski"},
    {u"Swedish", u"Svenska"},
    {u"Norwegian", u"Norsk"},
    {u"Portuguese", u"Português"},
};

constexpr NamePair kSuffixes[] = {
    {u"Simplified_Chinese", u"zhcn"}, {u"Arabic", u"ar"},   {u"French", u"fr"},     {u"German", u"de"},
    {u"Italian", u"it"},              {u"Japanese", u"ja"}, {u"Norwegian", u"no"},  {u"Russian", u"ru"},
    {u"Spanish", u"esmx"},            {u"Swedish", u"sv"},  {u"Traditional_Chinese", u"zhtw"},
    {u"Turkish", u"tr"},              {u"Hebrew", u"he"},
};

bool FileExists(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool HasLanguage(const std::vector<LanguageEntry>& list, std::u16string_view name) {
    for (const LanguageEntry& entry : list)
        if (entry.languageName == name)
            return true;
    return false;
}

} // namespace

std::u16string_view LanguageDisplayName(std::u16string_view languageName) {
    for (const NamePair& pair : kDisplayNames)
        if (pair.languageName == languageName)
            return pair.value;
    return {};
}

std::u16string_view SuffixOfLanguage(std::u16string_view languageName) {
    for (const NamePair& pair : kSuffixes)
        if (pair.languageName == languageName)
            return pair.value;
    return u"enus";
}

bool CDlg_MainManage::IsRightToLeftLanguage() const { return RightToLeftStyle(m_context.languageName) != 0; }

void CDlg_MainManage::BuildLanguageList() {
    m_languages.clear();
    ConfigEntryList entries;
    XmlSelectList(u"/SERTUP_INFO/DLL_SETUP/source_dll", "ID", entries);
    for (const ConfigEntry& entry : entries) {
        std::u16string relative = entry.text;
        ReplaceSystembit(relative);
        if (FileExists(InstallerFolder() + relative))
            m_languages.push_back({entry.attribute, entry.attribute});
    }
}

void CDlg_MainManage::ChooseLanguage(const std::u16string& commandLineLanguage) {
    WCHAR* chosen = m_context.languageName;
    if (!commandLineLanguage.empty()) {
        platform::CopyTruncated(commandLineLanguage, chosen, std::size(m_context.languageName));
        return;
    }
    WCHAR installed[kLanguageNameChars] = {};
    if (ReadInstalledLanguage(installed) == 0 && installed[0]) {
        platform::CopyTruncated(installed, chosen, std::size(m_context.languageName));
        m_installedBefore = 1;
        return;
    }
    WCHAR uiLanguage[kLanguageNameChars] = {};
    GetUILanguageName(uiLanguage);
    std::u16string_view pick;
    if (HasLanguage(m_languages, uiLanguage))
        pick = uiLanguage;
    else if (HasLanguage(m_languages, u"English") || m_languages.empty())
        pick = u"English";
    else
        pick = m_languages.front().languageName;
    platform::CopyTruncated(pick, chosen, std::size(m_context.languageName));
    if (IsModelDriverInstalled())
        m_installedBefore = 1;
}

int CDlg_MainManage::LoadLanguageLibrary() {
    const std::u16string path = GetSetupLangDllPath(m_context.languageName);
    FreeLibraries();
    if (!LoadBitmapLibrary())
        return 0;
    m_hLangDll = LoadLibraryW(path.c_str());
    if (!m_hLangDll)
        return 0;
    SetLangResourceModule(m_hLangDll);
    return 1;
}

int CDlg_MainManage::LoadBitmapLibrary() {
    // Mirrored languages keep their pictures in the language library.
    if (IsRightToLeftLanguage()) {
        m_bitmapFlag = 0;
        return 1;
    }
    m_bitmapFlag = 1;
    const std::u16string path = InstallerFolder() + std::u16string(BitmapLibraryName());
    m_hBmpDll = LoadLibraryW(path.c_str());
    return m_hBmpDll ? 1 : 0;
}

void CDlg_MainManage::SetLanguageDisplayNames() {
    for (LanguageEntry& entry : m_languages)
        if (std::u16string_view display = LanguageDisplayName(entry.languageName); !display.empty())
            entry.displayName = display;
}

void CDlg_MainManage::ResolveSuffix() {
    WCHAR suffix[kConfigTextChars] = {};
    XmlGetTextByAttr(u"/SERTUP_INFO/SUFFIX/suffixName", m_context.languageName, suffix);
    std::u16string_view chosen = suffix[0] ? std::u16string_view(suffix) : SuffixOfLanguage(m_context.languageName);
    platform::CopyTruncated(chosen, m_context.suffix, std::size(m_context.suffix));
}

BitmapModuleScope::BitmapModuleScope(const CDlg_MainManage& frame)
    : BitmapModuleScope(frame.m_hBmpDll, frame.m_bitmapFlag) {}

BitmapModuleScope::BitmapModuleScope(HMODULE bitmapLibrary, DWORD bitmapFlag) : m_previous(LangResourceModule()) {
    // Only a library that is loaded may become the resource module.
    if (bitmapFlag == 1 && bitmapLibrary)
        SetLangResourceModule(bitmapLibrary);
}

BitmapModuleScope::~BitmapModuleScope() { SetLangResourceModule(m_previous); }
