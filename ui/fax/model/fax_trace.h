// Trace lines of the plug-in's units: each unit names its source as the
// log has always shown it.
#pragma once

#include "faxcomn/fax_log.h"

#define FAX_INFO(...) FaxLogInfo(GetFaxLog(), __VA_ARGS__)
#define FAX_WARNING(source, ...) FaxLogWarning(GetFaxLog(), source, __LINE__, __VA_ARGS__)
#define FAX_ERROR(source, ...) FaxLogError(GetFaxLog(), source, __LINE__, __VA_ARGS__)

inline constexpr char kCfgFileSource[] = ".\\CfgFile.cpp";
inline constexpr char kUiXmlSource[] = ".\\UIXml.cpp";
inline constexpr char kDevmodeSource[] = ".\\Devmode.cpp";
inline constexpr char kPrinterFeaturesSource[] = ".\\PrinterFeatures.cpp";
inline constexpr char kPaperValueSource[] = ".\\PaperValue.cpp";
inline constexpr char kUiDataSource[] = ".\\UIData.cpp";
