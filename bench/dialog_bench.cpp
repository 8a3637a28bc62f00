// A dialog of 40 controls built from its template (DLGTEMPLATEEX in memory),
// initialised and painted to its picture; goal under 5 ms. The floor is a
// plain fill of a picture of the same size with GDI, timed in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/bytes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/window_picture.h"

namespace {

void Text(platform::ByteWriter& w, std::u16string_view text) {
    w.u16string(text);
    w.u16le(0);
}

void Align(platform::ByteWriter& w) {
    while (w.size() % 4)
        w.u8(0);
}

// Ten rows of a label, an edit, a check box and a combo box.
std::vector<std::uint8_t> FortyControlTemplate() {
    std::vector<std::uint8_t> bytes;
    platform::ByteWriter w(bytes);
    w.u16le(1);
    w.u16le(0xFFFF);
    w.u32le(0); // help id
    w.u32le(0); // extended style
    w.u32le(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    w.u16le(40);
    w.i16le(0);
    w.i16le(0);
    w.i16le(260);
    w.i16le(200);
    w.u16le(0); // menu
    w.u16le(0); // class
    Text(w, u"Forty controls");
    w.u16le(8);
    w.u16le(400);
    w.u8(0);
    w.u8(1);
    Text(w, u"MS Shell Dlg");
    for (int row = 0; row < 10; ++row) {
        struct Item {
            WORD classNumber;
            DWORD style;
            SHORT x, cx;
            const char16_t* text;
        } items[] = {{0x82, SS_LEFT, 5, 40, u"Setting:"},
                     {0x81, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 60, u"Value"},
                     {0x80, BS_AUTOCHECKBOX | WS_TABSTOP, 115, 60, u"Enabled"},
                     {0x85, CBS_DROPDOWNLIST | WS_TABSTOP, 180, 70, u""}};
        for (auto& item : items) {
            Align(w);
            w.u32le(0);
            w.u32le(0);
            w.u32le(WS_CHILD | WS_VISIBLE | item.style);
            w.i16le(item.x);
            w.i16le(static_cast<SHORT>(5 + row * 19));
            w.i16le(item.cx);
            w.i16le(12);
            w.u32le(static_cast<DWORD>(1000 + row * 4 + (&item - items)));
            w.u16le(0xFFFF);
            w.u16le(item.classNumber);
            Text(w, item.text);
            w.u16le(0); // no creation data
        }
    }
    return bytes;
}

INT_PTR Initialise(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG)
        return FALSE;
    for (int row = 0; row < 10; ++row) {
        CheckDlgButton(dialog, 1000 + row * 4 + 2, row % 2 ? BST_CHECKED : BST_UNCHECKED);
        HWND combo = GetDlgItem(dialog, 1000 + row * 4 + 3);
        for (const char16_t* text : {u"A4", u"Letter", u"Legal"})
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(row % 3), 0);
    }
    return TRUE;
}

void BM_FortyControlDialog(benchmark::State& state) {
    auto bytes = FortyControlTemplate();
    platform::Picture picture;
    for (auto _ : state) {
        HWND dialog = CreateDialogIndirectParamW(nullptr, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr,
                                                 Initialise, 0);
        if (!dialog || !platform::PictureOfWindow(dialog, picture)) {
            state.SkipWithError("the dialog was not made");
            break;
        }
        DestroyWindow(dialog);
    }
}
BENCHMARK(BM_FortyControlDialog)->Unit(benchmark::kMillisecond);

// The floor: one GDI fill of a picture the dialog's size.
void BM_FillPictureFloor(benchmark::State& state) {
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 400, -330, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC hdc = CreateCompatibleDC(nullptr);
    SelectObject(hdc, bitmap);
    RECT all{0, 0, 400, 330};
    HBRUSH brush = CreateSolidBrush(RGB(212, 208, 200));
    for (auto _ : state)
        benchmark::DoNotOptimize(FillRect(hdc, &all, brush));
    DeleteObject(brush);
    DeleteDC(hdc);
    DeleteObject(bitmap);
}
BENCHMARK(BM_FillPictureFloor)->Unit(benchmark::kMillisecond);

} // namespace
