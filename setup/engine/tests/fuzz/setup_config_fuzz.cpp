// libFuzzer target: any bytes as the configuration document, then every
// reader over paths of each kind the installer uses.
#include <cstdint>
#include <cstdlib>

#include "platform/text.h"
#include "setup_engine/setup_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!LoadSetupConfigBytes(data, size))
        return 0;
    ReadHeadingText();
    ReadMultiFuncType();
    static const char16_t* const paths[] = {u"/SERTUP_INFO/CreateFolder/Folder/Dir", u"SERTUP_INFO/INF/Infinpackage",
                                            u"/SERTUP_INFO/Program/Dst/x64", u"//*", u"/SERTUP_INFO//@*", u"/"};
    for (const char16_t* path : paths) {
        WCHAR text[kConfigTextChars];
        XmlGetText(path, text);
        XmlGetTextByAttr(path, u"PRINTER", text);
        ConfigEntryList list;
        XmlGetElementList(path, "ID", list);
        XmlSelectList(path, "ID", list);
        XmlSelectTexts(path, u"ID", list);
        for (const ConfigEntry& e : list)
            if (platform::WideLength(e.text, kConfigTextChars) == kConfigTextChars)
                std::abort(); // every entry stays terminated
    }
    GetSetupLangDllPath(u"English");
    return 0;
}
