/* The code FaxProps runs while a fax queue is set up (the spooler's printer
   event and the driver default it asks for meanwhile, the library's start),
   put in front of the rest of its code: see zeruv_setup_path_first. The
   list comes from an instruction profile of an install. */
SECTIONS
{
  .text.setup :
  {
    *crtbeginS.o(.text)
    *(.text._ZN12_GLOBAL__N_112CFaxPropsApp12InitInstanceEv) /* (anonymous namespace)::CFaxPropsApp::InitInstance() */
    *(.text._ZN12_GLOBAL__N_110ConfigPathEv) /* (anonymous namespace)::ConfigPath() */
    *(.text._ZN12_GLOBAL__N_17EntriesEN4pugi8xml_nodeE) /* (anonymous namespace)::Entries(pugi::xml_node) */
    *(.text._ZN12_GLOBAL__N_114ReadMarkerPathEv) /* (anonymous namespace)::ReadMarkerPath() */
    *(.text._ZN12_GLOBAL__N_116ReadPrinterLevelEPvjRKNS_10LevelTextsE) /* (...) */
    *(.text._ZN12_GLOBAL__N_119StoreDefaultDevmodeEPv) /* (anonymous namespace)::StoreDefaultDevmode(void*) */
    *(.text._Z15AfxModuleAttachP11HINSTANCE__) /* AfxModuleAttach(HINSTANCE__*) */
    *(.text._ZN8CCfgFileC[0125]ENSt7__cxx1112basic_stringIDsSt11char_traitsIDsESaIDsEEE) /* CCfgFile::CCfgFile(std::u16string) */
    *(.text._ZN8CCfgFile13GetDriverNodeEv) /* CCfgFile::GetDriverNode() */
    *(.text._ZN8CCfgFile14GetFeatureNodeEPKc) /* CCfgFile::GetFeatureNode(char const*) */
    *(.text._ZN8CCfgFile18GetOrientationNodeEv) /* CCfgFile::GetOrientationNode() */
    *(.text._ZN8CCfgFile12GetPaperNodeEv) /* CCfgFile::GetPaperNode() */
    *(.text._ZN8CCfgFile17GetResolutionNodeEv) /* CCfgFile::GetResolutionNode() */
    *(.text._ZN8CCfgFile11LoadCfgFileEv) /* CCfgFile::LoadCfgFile() */
    *(.text._ZN8CCfgFileD[0125]Ev) /* CCfgFile::~CCfgFile() */
    *(.text._ZNK8CDevmode17ConvertDevmodeOutEP8DEVMODEW) /* CDevmode::ConvertDevmodeOut(DEVMODEW*) const */
    *(.text._ZN8CDevmode16DevmodeOperationER22DOCUMENTPROPERTYHEADER) /* CDevmode::DevmodeOperation(DOCUMENTPROPERTYHEADER&) */
    *(.text._ZNK8CDevmode13GetDefDevmodeESt4spanIhLm18446744073709551615EE) /* CDevmode::GetDefDevmode(std::span<BYTE>) const */
    *(.text._ZN8CDevmode11InitDevmodeEPv) /* CDevmode::InitDevmode(void*) */
    *(.text._ZN11CDevmodeCfg17GetDefOrientationEv) /* CDevmodeCfg::GetDefOrientation() */
    *(.text._ZN11CDevmodeCfg16GetDefResolutionEv) /* CDevmodeCfg::GetDefResolution() */
    *(.text._ZN12COrientationD[0125]Ev) /* COrientation::~COrientation() */
    *(.text._ZNK6CPaper9FindPaperEi) /* CPaper::FindPaper(int) const */
    *(.text._ZN6CPaperD[0125]Ev) /* CPaper::~CPaper() */
    *(.text._ZN16CPrinterFeatures17DevmodeToFeaturesEv) /* CPrinterFeatures::DevmodeToFeatures() */
    *(.text._ZN16CPrinterFeatures12InitFeaturesERKNSt7__cxx1112basic_stringIDsSt11char_traitsIDsESaIDsEEE) /* CPrinterFeatures::InitFeatures(std::u16string const&) */
    *(.text._ZN16CPrinterFeatures15ReleaseFeaturesEv) /* CPrinterFeatures::ReleaseFeatures() */
    *(.text._ZN19CPrinterFeaturesCfg13LoadPaperListER11CPaperValue) /* CPrinterFeaturesCfg::LoadPaperList(CPaperValue&) */
    *(.text._ZN19CPrinterFeaturesCfg18LoadResolutionListER16CResolutionValue) /* CPrinterFeaturesCfg::LoadResolutionList(CResolutionValue&) */
    *(.text._ZN19CPrinterFeaturesCfgD[0125]Ev) /* CPrinterFeaturesCfg::~CPrinterFeaturesCfg() */
    *(.text._ZN11CResolutionD[0125]Ev) /* CResolution::~CResolution() */
    *(.text._ZN6CUIAppC[0125]Ev) /* CUIApp::CUIApp() */
    *(.text._ZN6CUIApp9GetUIDataEPv) /* CUIApp::GetUIData(void*) */
    *(.text._ZN6CUIAppD[0125]Ev) /* CUIApp::~CUIApp() */
    *(.text._ZNK7CUIData13GetDriverNameB5cxx11Ev) /* CUIData::GetDriverName[abi:cxx11]() const */
    *(.text._ZN7CUIData4InitEPv) /* CUIData::Init(void*) */
    *(.text._ZN7CUIData7ReleaseEv) /* CUIData::Release() */
    *(.text._ZN7CWinAppC[0125]Ev) /* CWinApp::CWinApp() */
    *(.text._ZN7CWinApp12InitInstanceEv) /* CWinApp::InitInstance() */
    *(.text._ZN13CfgParseScopeC[0125]Ev) /* CfgParseScope::CfgParseScope() */
    *(.text._ZN13CfgParseScopeD[0125]Ev) /* CfgParseScope::~CfgParseScope() */
    *(.text._Z13DevmodeExtentSt4spanIKhLm18446744073709551615EE) /* DevmodeExtent(std::span<const BYTE>) */
    *(.text.DllMain) /* DllMain */
    *(.text.DrvConvertDevMode) /* DrvConvertDevMode */
    *(.text.DrvPrinterEvent) /* DrvPrinterEvent */
    *(.text._Z11FaxFormNamei) /* FaxFormName(int) */
    *(.text._Z13FaxLogVersionv) /* FaxLogVersion() */
    *(.text._Z9GetFaxLogv) /* GetFaxLog() */
    *(.text._Z15GetPrinterInfo1Pv) /* GetPrinterInfo1(void*) */
    *(.text._Z15GetPrinterInfo2Pv) /* GetPrinterInfo2(void*) */
    *(.text._Z10InitFaxLogSt17basic_string_viewIDsSt11char_traitsIDsEE) /* InitFaxLog(std::u16string_view) */
    *(.text._Z14IsMetricLocalei) /* IsMetricLocale(int) */
    *(.text._Z19SetFaxPropsInstanceP11HINSTANCE__) /* SetFaxPropsInstance(HINSTANCE__*) */
    *(.text._Z19UserCountryIsMetricv) /* UserCountryIsMetric() */
    *(.text*._GLOBAL__sub_I_dll_entry.cpp) /* _GLOBAL__sub_I_dll_entry.cpp */
    *(.text*._GLOBAL__sub_I_ui_app.cpp) /* _GLOBAL__sub_I_ui_app.cpp */
    *(.text._ZN7devmode3GetESt4spanIKhLm18446744073709551615EENS_8I16FieldE) /* devmode::Get(std::span<const BYTE>, devmode::I16Field) */
    *(.text._ZN7devmode3GetESt4spanIKhLm18446744073709551615EENS_8U32FieldE) /* devmode::Get(std::span<const BYTE>, devmode::U32Field) */
    *(.text._ZN7devmode17ReadPublicDevmodeESt4spanIKhLm18446744073709551615EE) /* devmode::ReadPublicDevmode(std::span<const BYTE>) */
    *(.text._ZN7devmode3SetESt4spanIhLm18446744073709551615EENS_8I16FieldEs) /* devmode::Set(std::span<BYTE>, devmode::I16Field, short) */
    *(.text._ZN7devmode3SetESt4spanIhLm18446744073709551615EENS_8U32FieldEj) /* devmode::Set(std::span<BYTE>, devmode::U32Field, unsigned int) */
    *(.text._ZN7devmode18WritePublicDevmodeERK8DEVMODEWSt4spanIhLm18446744073709551615EE) /* devmode::WritePublicDevmode(DEVMODEW const&, std::span<BYTE>) */
    *(.text._ZN9faxtables13FaxPaperIndexEs) /* faxtables::FaxPaperIndex(short) */
    *(.text._ZNSt23_Sp_counted_ptr_inplaceIN13CfgParseScope6ParsedESaIvELN9__gnu_cxx12_Lock_policyE2EE10_M_destroyEv) /* std::_Sp_counted_ptr_inplace<CfgParseScope::Parsed, std::allocator... */
    *(.text._ZNSt23_Sp_counted_ptr_inplaceIN13CfgParseScope6ParsedESaIvELN9__gnu_cxx12_Lock_policyE2EE10_M_disposeEv) /* std::_Sp_counted_ptr_inplace<CfgParseScope::Parsed, std::allocator... */
    *(.text._Z8FaxLogAtIJA8_DsS0_EEvP6FaxLog10FaxLogKindPKciSt17basic_string_viewIDsSt11char_traitsIDsEEDpRKT_) /* void FaxLogAt<char16_t [8], char16_t [8]>(...) */
    *(.text._Z8FaxLogAtIJA8_DsEEvP6FaxLog10FaxLogKindPKciSt17basic_string_viewIDsSt11char_traitsIDsEEDpRKT_) /* void FaxLogAt<char16_t [8]>(...) */
    *(.text._Z8FaxLogAtIJttttsssssEEvP6FaxLog10FaxLogKindPKciSt17basic_string_viewIDsSt11char_traitsIDsEEDpRKT_) /* void FaxLogAt<unsigned short, unsigned short, unsigned short, unsi... */
  }
}
INSERT BEFORE .text;
