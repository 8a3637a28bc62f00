// Readers of the plug-in's configuration file "FaxPropscfg.xml", which lies
// in "<driver directory>\3" and is shared by every fax queue of the machine.
// Each reader loads the file when it is made; a missing or broken file leaves
// an empty document in which every lookup finds nothing.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/records.h"

inline constexpr char16_t kFaxConfigFileName[] = u"FaxPropscfg.xml";

class CPaperValue;
class CResolutionValue;

// While one is alive on a thread, every reader made on that thread shares one
// parse of the file: an entry point opens one per call, so a call that builds
// defaults, features and validations many times still reads the file once.
// Scopes nest; the outermost one owns the parse.
class CfgParseScope {
public:
    CfgParseScope();
    ~CfgParseScope();
    CfgParseScope(const CfgParseScope&) = delete;
    CfgParseScope& operator=(const CfgParseScope&) = delete;

    // One parse of the file at a path; empty when it could not be read or is not well-formed.
    struct Parsed {
        std::u16string path;
        bool loaded = false;
        pugi::xml_document document;
    };

private:
    CfgParseScope* outer_;
    std::shared_ptr<const Parsed> parsed_;
    friend class CCfgFile;
};

// Parses of the configuration file this process has made.
std::uint64_t CfgParseCount();

class CCfgFile {
public:
    explicit CCfgFile(std::u16string driverName);
    virtual ~CCfgFile();
    CCfgFile(const CCfgFile&) = delete;
    CCfgFile& operator=(const CCfgFile&) = delete;

    void LoadCfgFile();

    pugi::xml_node GetDriverNode();
    pugi::xml_node GetPaperNode();
    pugi::xml_node GetResolutionNode();
    pugi::xml_node GetOrientationNode();
    pugi::xml_node GetHelpIdMapNode();

private:
    pugi::xml_node GetFeatureNode(const char* name);

    std::shared_ptr<const CfgParseScope::Parsed> document_;
    std::u16string logName_;
    pugi::xml_node driverNode_;
    std::u16string driverName_;
};

// Defaults of the fax device mode.
class CDevmodeCfg : public CCfgFile {
public:
    using CCfgFile::CCfgFile;
    // "defIndex" of the orientation list, taken as the orientation itself; 0 when missing.
    SHORT GetDefOrientation();
    // Width and height of the resolution entry at the list's "defIndex";
    // 200 x 200 when there is no such entry.
    SIZE GetDefResolution();
};

// Paper and resolution lists, one record per entry in file order.
class CPrinterFeaturesCfg : public CCfgFile {
public:
    using CCfgFile::CCfgFile;
    BOOL LoadPaperList(CPaperValue& papers);
    BOOL LoadResolutionList(CResolutionValue& resolutions);
};

// One {control id, help topic} pair of the help map.
struct UIHELPID {
    LONG ctrlID;
    LONG helpID;
};

// The map from dialog controls to help topics.
class CUserInterfaceCfg : public CCfgFile {
public:
    using CCfgFile::CCfgFile;
    // Appends one pair per help entry; TRUE when at least one was appended.
    BOOL GetCtrlIdsMap(std::vector<UIHELPID>& helpIdsMap);
};
