// A capability query of the fax plug-in, as the spooler and print dialogs ask
// it dozens of times: bind the printer's data, build the default device mode,
// bring the features up to date and take the paper names, reading the
// configuration file once for the call. Goal: under 1 ms per call. Two floors
// are timed in the same run: one bare parse of the same file, and one read of
// the queue's PRINTER_INFO_2 (the spooler's price, which the call pays a few
// times over: printer name, driver name, language library).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>

#include "cfg_file.h"
#include "fax_devmode.h"
#include "faxcomn/fax_log.h"
#include "faxcomn/os_interface.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/temp_machine.h"
#include "ui_data.h"

namespace {

constexpr char16_t kDriver[] = u"ZE-RUV Fax";
const std::u16string kConfig = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\FaxPropscfg.xml";

struct FaxQueue {
    platform_testing::TempMachine machine;
    HANDLE printer = nullptr;
    std::array<std::uint8_t, kFaxDevmodeSize> defaults{};

    FaxQueue() {
        platform_testing::InstallProgram("FaxPropscfg.xml", kConfig);
        for (const char* file : {"FaxRender.dll", "FaxRender.gpd", "FaxProps.dll"}) {
            auto host = platform::HostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\" + platform::ToUtf16(file));
            std::ofstream(host, std::ios::binary) << "x";
        }
        platform_testing::AddLevel3Driver(kDriver, u"Windows x64", u"FaxRender.dll", u"FaxRender.gpd",
                                          u"FaxProps.dll", {});
        std::u16string name = u"ZE-RUV Fax", driver = kDriver, port = u"LPT1:", processor = u"winprint";
        PRINTER_INFO_2W info{};
        info.pPrinterName = name.data();
        info.pDriverName = driver.data();
        info.pPortName = port.data();
        info.pPrintProcessor = processor.data();
        printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        // The queue keeps the fax defaults as its own device mode, as the
        // plug-in's printer initialisation stores them.
        if (printer != nullptr && CDevmode(kDriver).GetDefDevmode(defaults)) {
            PRINTER_INFO_8W stored{reinterpret_cast<DEVMODEW*>(defaults.data())};
            SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&stored), 0);
        }
    }
    ~FaxQueue() {
        if (printer)
            ClosePrinter(printer);
        UninitFaxLog();
    }
};

std::size_t PaperNamesCall(HANDLE printer) {
    CfgParseScope call;
    CUIData data;
    data.Init(printer);
    std::array<std::uint8_t, kFaxDevmodeSize> defaults{};
    data.GetDevmode()->GetDefDevmode(defaults);
    if (!data.UpdatePrinterFeatures())
        return 0;
    CPaperValue names;
    names.CopyFrom(data.GetPrinterFeatures()->GetPaper()->value);
    names.LoadPaperNames(data.GetResourceModule());
    return names.GetCount();
}

void BM_PaperNamesCall(benchmark::State& state) {
    FaxQueue queue;
    if (queue.printer == nullptr) {
        state.SkipWithError("the fax queue could not be added");
        return;
    }
    std::ifstream in(platform::HostPath(kConfig), std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), {});
    double work = 0, floor = 0, spooler = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (PaperNamesCall(queue.printer) != 3) {
            state.SkipWithError("unexpected paper count");
            break;
        }
        auto t1 = std::chrono::steady_clock::now();
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(file.data(), file.size()));
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(GetPrinterInfo2(queue.printer));
        auto t3 = std::chrono::steady_clock::now();
        work += std::chrono::duration<double, std::micro>(t1 - t0).count();
        floor += std::chrono::duration<double, std::micro>(t2 - t1).count();
        spooler += std::chrono::duration<double, std::micro>(t3 - t2).count();
    }
    if (state.iterations() > 0) {
        state.counters["call_us"] = work / static_cast<double>(state.iterations());
        state.counters["parse_us"] = floor / static_cast<double>(state.iterations());
        state.counters["printer_read_us"] = spooler / static_cast<double>(state.iterations());
        state.counters["call_per_printer_read"] = work / spooler;
        state.counters["goal_met"] = work / static_cast<double>(state.iterations()) < 1000.0 ? 1 : 0;
    }
}

} // namespace

BENCHMARK(BM_PaperNamesCall)->Unit(benchmark::kMicrosecond);
