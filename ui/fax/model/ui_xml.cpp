// Lookups in the configuration document and the readers' lists.
#include <string>
#include <vector>

#include "cfg_file.h"
#include "fax_trace.h"
#include "paper_value.h"
#include "platform/text.h"

namespace {

// Returned by GetDefResolution when the resolution list is missing or its defIndex names no entry.
constexpr SIZE kFallbackResolution{200, 200};

// Entries are the element children of a list, whatever their names; text
// between them is not an entry.
std::vector<pugi::xml_node> Entries(pugi::xml_node list) {
    std::vector<pugi::xml_node> entries;
    for (pugi::xml_node child : list.children())
        if (child.type() == pugi::node_element)
            entries.push_back(child);
    return entries;
}

} // namespace

pugi::xml_node CCfgFile::GetDriverNode() {
    // Only a found node is cached; a missing one is searched for, and logged, again on every call.
    if (driverNode_)
        return driverNode_;
    pugi::xml_node ui = document_->document.first_element_by_path("/TAGUS_QUENLO/PRINTER_DRIVER/UI", '/');
    // The driver node is the first element under UI, whatever its name.
    if (auto children = Entries(ui); !children.empty())
        driverNode_ = children.front();
    if (!driverNode_)
        FAX_ERROR(kUiXmlSource, u"Can't find driver node --- %s", logName_);
    return driverNode_;
}

// Only the first element of each name is looked at, at every level.
pugi::xml_node CCfgFile::GetFeatureNode(const char* name) {
    // A pugixml child of an empty node is itself empty, so a missing level yields an empty node
    // with no error.
    return GetDriverNode().child("PrinterFeatures").child("FeatureList").child(name);
}

pugi::xml_node CCfgFile::GetPaperNode() { return GetFeatureNode("Paper"); }
pugi::xml_node CCfgFile::GetResolutionNode() { return GetFeatureNode("Resolution"); }
pugi::xml_node CCfgFile::GetOrientationNode() { return GetFeatureNode("Orientation"); }

pugi::xml_node CCfgFile::GetHelpIdMapNode() { return GetDriverNode().child("RC").child("HELP_ID_MAP"); }

SHORT CDevmodeCfg::GetDefOrientation() {
    // A missing list or attribute gives 0.
    return static_cast<SHORT>(GetOrientationNode().attribute("defIndex").as_int());
}

SIZE CDevmodeCfg::GetDefResolution() {
    pugi::xml_node list = GetResolutionNode();
    if (!list)
        return kFallbackResolution;
    int wanted = list.attribute("defIndex").as_int();
    auto entries = Entries(list);
    // defIndex counts element entries from 0: with two entries, a defIndex of 2 falls back to 200
    // by 200.
    if (wanted < 0 || static_cast<std::size_t>(wanted) >= entries.size())
        return kFallbackResolution;
    pugi::xml_node entry = entries[static_cast<std::size_t>(wanted)];
    return SIZE{entry.attribute("width").as_int(), entry.attribute("height").as_int()};
}

BOOL CPrinterFeaturesCfg::LoadPaperList(CPaperValue& papers) {
    // An absent list adds nothing. An entry missing an attribute gets 0 for that value, or an
    // empty name.
    for (pugi::xml_node entry : Entries(GetPaperNode())) {
        std::u16string name = platform::ToUtf16(entry.attribute("name").as_string());
        papers.AddPaper(name, entry.attribute("width").as_int(), entry.attribute("height").as_int(),
                        entry.attribute("unit").as_int(), entry.attribute("paperNum").as_int());
    }
    return TRUE;
}

// Each entry gives x from width and y from height; a missing one becomes 0.
BOOL CPrinterFeaturesCfg::LoadResolutionList(CResolutionValue& resolutions) {
    for (pugi::xml_node entry : Entries(GetResolutionNode()))
        resolutions.Add(SIZE{entry.attribute("width").as_int(), entry.attribute("height").as_int()});
    return TRUE;
}

BOOL CUserInterfaceCfg::GetCtrlIdsMap(std::vector<UIHELPID>& helpIdsMap) {
    std::size_t before = helpIdsMap.size();
    for (pugi::xml_node entry : Entries(GetHelpIdMapNode()))
        helpIdsMap.push_back(UIHELPID{entry.attribute("ctrlID").as_int(), entry.attribute("helpID").as_int()});
    // TRUE only when at least one pair was appended; entries already in the vector are kept.
    return helpIdsMap.size() > before ? TRUE : FALSE;
}
