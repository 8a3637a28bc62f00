/* The code PrintProps runs while a print queue is set up (the spooler's
   printer event and the driver default it asks for meanwhile, the library's
   start), put in front of the rest of its code: see zeruv_setup_path_first.
   The list comes from an instruction profile of an install. */
SECTIONS
{
  .text.setup :
  {
    *crtbeginS.o(.text)
    *(.text._ZN12_GLOBAL__N_110ChosenWordEv) /* (anonymous namespace)::ChosenWord() */
    *(.text._ZN12_GLOBAL__N_18Defaults5ResetEv) /* (anonymous namespace)::Defaults::Reset() */
    *(.text._ZN12_GLOBAL__N_113StoreDefaultsEPvRKNSt7__cxx1112basic_stringIDsSt11char_traitsIDsESaIDsEEE) /* (anonymous namespace)::StoreDefaults(void*, std::u16string const&) */
    *(.text._ZN12_GLOBAL__N_15TableEv) /* (anonymous namespace)::Table() */
    *(.text._Z15AimDevmodePartsR10UI_CONTEXT) /* AimDevmodeParts(UI_CONTEXT&) */
    *(.text._Z22BuildPrivateFieldTableR14SettingsAccess) /* BuildPrivateFieldTable(SettingsAccess&) */
    *(.text._Z17ChosenLibraryNameB5cxx11v) /* ChosenLibraryName[abi:cxx11]() */
    *(.text._Z15CreateUiContextPvPK8DEVMODEW) /* CreateUiContext(void*, DEVMODEW const*) */
    *(.text._Z11CutFileNamePDs) /* CutFileName(char16_t*) */
    *(.text._Z11CutFileNameB5cxx11St17basic_string_viewIDsSt11char_traitsIDsEE) /* CutFileName[abi:cxx11](std::u16string_view) */
    *(.text._Z18DefaultSystemCallsv) /* DefaultSystemCalls() */
    *(.text.DllMain) /* DllMain */
    *(.text._Z10DriverNameB5cxx11v) /* DriverName[abi:cxx11]() */
    *(.text.DrvConvertDevMode) /* DrvConvertDevMode */
    *(.text.DrvPrinterEvent) /* DrvPrinterEvent */
    *(.text._Z13FreeUiContextP10UI_CONTEXT) /* FreeUiContext(UI_CONTEXT*) */
    *(.text._Z15GetLanguageNameRNSt7__cxx1112basic_stringIDsSt11char_traitsIDsESaIDsEEE) /* GetLanguageName(std::u16string&) */
    *(.text._Z20GetPrinterDriverInfoPvj) /* GetPrinterDriverInfo(void*, unsigned int) */
    *(.text._Z21GetSystemLanguageNameB5cxx11v) /* GetSystemLanguageName[abi:cxx11]() */
    *(.text._Z18InitDefaultDevmodeSt4spanIhLm18446744073709551615EESt8optionalISt17basic_string_viewIDsSt11char_traitsIDsEEE) /* InitDefaultDevmode(...) */
    *(.text._Z18InitPrivateDevmodeSt4spanIhLm18446744073709551615EE) /* InitPrivateDevmode(std::span<BYTE>) */
    *(.text._Z17InitPublicDevmodeSt4spanIhLm18446744073709551615EESt8optionalISt17basic_string_viewIDsSt11char_traitsIDsEEE) /* InitPublicDevmode(...) */
    *(.text._Z18InstallPluginSeamsv) /* InstallPluginSeams() */
    *(.text._Z15IsMetricCountryj) /* IsMetricCountry(unsigned int) */
    *(.text._Z14IsMetricLocalev) /* IsMetricLocale() */
    *(.text._ZN19LanguageLookupScope7CurrentEv) /* LanguageLookupScope::Current() */
    *(.text._ZNK19LanguageLookupScope11FindDefaultERKNS_10DefaultKeyE) /* LanguageLookupScope::FindDefault(...) const */
    *(.text._ZN19LanguageLookupScope11KeepDefaultENS_10DefaultKeyESt6vectorIhSaIhEE) /* LanguageLookupScope::KeepDefault(...) */
    *(.text._ZN19LanguageLookupScopeC[0125]Ev) /* LanguageLookupScope::LanguageLookupScope() */
    *(.text._ZN19LanguageLookupScopeD[0125]Ev) /* LanguageLookupScope::~LanguageLookupScope() */
    *(.text._Z13LanguageRowOfSt17basic_string_viewIDsSt11char_traitsIDsEE) /* LanguageRowOf(std::u16string_view) */
    *(.text._Z14LanguageWordOft) /* LanguageWordOf(unsigned short) */
    *(.text._Z19LoadLanguageLibraryRP11HINSTANCE__) /* LoadLanguageLibrary(HINSTANCE__*&) */
    *(.text._Z13LoadResStringP11HINSTANCE__jPDsi) /* LoadResString(HINSTANCE__*, unsigned int, char16_t*, int) */
    *(.text._Z11LoadResTextB5cxx11P11HINSTANCE__ji) /* LoadResText[abi:cxx11](HINSTANCE__*, unsigned int, int) */
    *(.text._Z17NoWatermarkRecordP11HINSTANCE__) /* NoWatermarkRecord(HINSTANCE__*) */
    *(.text._Z12PluginFolderB5cxx11v) /* PluginFolder[abi:cxx11]() */
    *(.text._Z12PluginModulev) /* PluginModule() */
    *(.text._Z16ReadPrinterInfo2Pv) /* ReadPrinterInfo2(void*) */
    *(.text._ZN21ScopedLanguageLibraryC[0125]Ev) /* ScopedLanguageLibrary::ScopedLanguageLibrary() */
    *(.text._ZN21ScopedLanguageLibraryD[0125]Ev) /* ScopedLanguageLibrary::~ScopedLanguageLibrary() */
    *(.text._Z20SetCustomPaperLookupPFiiPhE) /* SetCustomPaperLookup(int (*)(int, unsigned char*)) */
    *(.text._Z13SetDriverNameSt17basic_string_viewIDsSt11char_traitsIDsEE) /* SetDriverName(std::u16string_view) */
    *(.text._Z15SetPluginModuleP11HINSTANCE__) /* SetPluginModule(HINSTANCE__*) */
    *(.text._Z11SystemCallsv) /* SystemCalls() */
    *(.text._Z14UserNameSuffixB5cxx11v) /* UserNameSuffix[abi:cxx11]() */
    *(.text*._GLOBAL__sub_I_custom_paper_list.cpp) /* _GLOBAL__sub_I_custom_paper_list.cpp */
    *(.text*._GLOBAL__sub_I_system_calls.cpp) /* _GLOBAL__sub_I_system_calls.cpp */
    *(.text*._GLOBAL__sub_I_ui_context.cpp) /* _GLOBAL__sub_I_ui_context.cpp */
    *(.text._ZN7devmode22CustomPaperDefaultNameB5cxx11Em) /* devmode::CustomPaperDefaultName[abi:cxx11](unsigned long) */
    *(.text._ZN7devmode3GetESt4spanIKhLm18446744073709551615EENS_8I16FieldE) /* devmode::Get(std::span<const BYTE>, devmode::I16Field) */
    *(.text._ZN7devmode3GetESt4spanIhLm18446744073709551615EENS_10BlockFieldE) /* devmode::Get(std::span<BYTE>, devmode::BlockField) */
    *(.text._ZN7devmode3SetESt4spanIhLm18446744073709551615EENS_8I16FieldEs) /* devmode::Set(std::span<BYTE>, devmode::I16Field, short) */
    *(.text._ZN7devmode3SetESt4spanIhLm18446744073709551615EENS_8I32FieldEi) /* devmode::Set(std::span<BYTE>, devmode::I32Field, int) */
    *(.text._ZN7devmode3SetESt4spanIhLm18446744073709551615EENS_8U32FieldEj) /* devmode::Set(std::span<BYTE>, devmode::U32Field, unsigned int) */
    *(.text._ZN7devmode3SetESt4spanIhLm18446744073709551615EENS_13WideTextFieldESt17basic_string_viewIDsSt11char_traitsIDsEE) /* devmode::Set(...) */
    *(.text._ZN7devmode23WriteDefaultPrivatePartESt4spanIhLm18446744073709551615EESt17basic_string_viewIDsSt11char_traitsIDsEES5_) /* devmode::WriteDefaultPrivatePart(...) */
    *(.text._ZN7devmode21WriteDefaultWatermarkESt4spanIhLm18446744073709551615EESt17basic_string_viewIDsSt11char_traitsIDsEE) /* devmode::WriteDefaultWatermark(std::span<BYTE>, std::u16string_view) */
    *(.text._ZNSt7__cxx1112basic_stringIDsSt11char_traitsIDsESaIDsEE10_M_replaceEmmPKDsm) /* std::u16string::_M_replace(...) */
  }
}
INSERT BEFORE .text;
