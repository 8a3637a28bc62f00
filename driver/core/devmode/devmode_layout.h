// Layout of the printer device mode: the public DEVMODEW (220 bytes)
// followed by the private part PRIVDEVMODE (4,844 bytes, signature "PRIV").
// The private part is stored in printer data, favourites and jobs, so every
// offset below is part of the format. Private offsets count from the start of
// the private part; watermark and custom paper offsets from their record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "record_fields.h"

namespace devmode {

inline constexpr std::size_t kPublicSize = 220;
inline constexpr std::size_t kPrivateSize = 4844;
inline constexpr std::size_t kDevmodeSize = kPublicSize + kPrivateSize; // 5,064
inline constexpr std::size_t kWatermarkSize = 816;
inline constexpr std::size_t kCustomPaperSize = 72;
inline constexpr std::size_t kCustomPaperCount = 20;

inline constexpr std::uint32_t kPrivSignature = 0x56495250; // "PRIV"
inline constexpr std::uint16_t kSpecVersion = 0x401;
inline constexpr std::uint16_t kDriverVersion = 0x600;

// Public DEVMODEW fields, offsets in the whole device mode.
namespace pub {
inline constexpr WideTextField dmDeviceName{0, 32};
inline constexpr I16Field dmSpecVersion{64};
inline constexpr I16Field dmDriverVersion{66};
inline constexpr I16Field dmSize{68};
inline constexpr I16Field dmDriverExtra{70};
inline constexpr U32Field dmFields{72};
inline constexpr I16Field dmOrientation{76};
inline constexpr I16Field dmPaperSize{78};
inline constexpr I16Field dmPaperLength{80};
inline constexpr I16Field dmPaperWidth{82};
inline constexpr I16Field dmScale{84};
inline constexpr I16Field dmCopies{86};
inline constexpr I16Field dmDefaultSource{88};
inline constexpr I16Field dmPrintQuality{90};
inline constexpr I16Field dmColor{92};
inline constexpr I16Field dmDuplex{94};
inline constexpr I16Field dmYResolution{96};
inline constexpr I16Field dmTTOption{98};
inline constexpr I16Field dmCollate{100};
inline constexpr WideTextField dmFormName{102, 32};
inline constexpr I16Field dmLogPixels{166};
inline constexpr U32Field dmBitsPerPel{168};
inline constexpr U32Field dmPelsWidth{172};
inline constexpr U32Field dmPelsHeight{176};
inline constexpr U32Field dmNup{180};
inline constexpr U32Field dmDisplayFrequency{184};
inline constexpr U32Field dmICMMethod{188};
inline constexpr U32Field dmICMIntent{192};
inline constexpr U32Field dmMediaType{196};
inline constexpr U32Field dmDitherType{200};
inline constexpr U32Field dmReserved1{204};
inline constexpr U32Field dmReserved2{208};
inline constexpr U32Field dmPanningWidth{212};
inline constexpr U32Field dmPanningHeight{216};
// dmSize and dmDriverExtra are readable once this many bytes are present.
inline constexpr std::size_t kHeaderSize = 72;
} // namespace pub

// PRIVDEVMODE fields.
namespace priv {
inline constexpr U32Field Signature{0};
inline constexpr I16Field ColorMode{4};
inline constexpr I16Field Duplex{6};
inline constexpr I16Field DuplexIndex{8};
inline constexpr I16Field Opposite{10};
inline constexpr BlockField Reserved1{12, 256};
inline constexpr I32Field OutputSize{268};
inline constexpr I32Field ScaleFlag{272};
inline constexpr I32Field ScaleRadio{276};
inline constexpr I16Field MultipleUp{280};
inline constexpr I16Field PageOrder{282};
inline constexpr I16Field PageBorder{284};
inline constexpr I16Field MixedOrient{286};
inline constexpr I16Field WatermarkLock{288};
inline constexpr I16Field PosterPrint{290};
inline constexpr I16Field PosterType{292};
inline constexpr I16Field CropMarks{294};
inline constexpr I16Field SourceTray{296};
inline constexpr I16Field Rotate{298};
inline constexpr I16Field FeedOrient{300};
inline constexpr I16Field ManualDuplex{302};
inline constexpr I16Field Mismatch{304};
inline constexpr I16Field BookletPrint{306};
inline constexpr I16Field BookletBinding{308};
inline constexpr I16Field BookletSubsets{310};
inline constexpr I16Field BookletSheets{312};
inline constexpr I16Field BookletGutter{314};
inline constexpr I16Field BookletAutoFit{316};
inline constexpr I16Field BoookletMargins{318};
inline constexpr I16Field ImageShift{320};
inline constexpr I16Field MarginsAutoFit{322};
inline constexpr I16Field Side{324};
inline constexpr I16Field Side2{326};
inline constexpr I16Field PrintPosition{328};
inline constexpr I16Field AdjustPrintPosition{330};
inline constexpr I16Field LeftRight{332};
inline constexpr I16Field UpDown{334};
inline constexpr WideTextField FavoriteName{336, 256};
inline constexpr I16Field FavoriteIndex{848};
inline constexpr I16Field ImageAdjustMode{850};
inline constexpr I16ArrayField ImageType{852, 2};
inline constexpr I16Field ApplyElements{856};
inline constexpr I16Field DocumentElement{858};
inline constexpr I16ArrayField Brightness{860, 4};
inline constexpr I16ArrayField Constrast{868, 4};
inline constexpr I16ArrayField Saturation{876, 4};
inline constexpr I16Field AdjustBalance{884};
inline constexpr I16Field TargetColor{886};
inline constexpr I16ArrayField Highlights{888, 4};
inline constexpr I16ArrayField Midtones{896, 4};
inline constexpr I16ArrayField Shadows{904, 4};
inline constexpr I16Field Profile{912};
inline constexpr I16Field ColorTemperature{914};
inline constexpr I16Field GammaCorrection{916};
inline constexpr I16Field ImageInputIndex{918};
inline constexpr WideTextField Monitor{920, 256};
inline constexpr WideTextField InputImage{1432, 256};
inline constexpr I16Field ScreenType{1944};
inline constexpr I16Field TonerSavingMode{1946};
inline constexpr I16Field Rotate180{1948};
inline constexpr I16Field Mirror{1950};
inline constexpr I16Field Thickness{1952};
inline constexpr I16Field Negative{1954};
// Zoom percent, kept equal to the public dmScale by the settings model.
inline constexpr I16Field Zoom{1956};
inline constexpr I16Field FirstPageOnly{1958};
inline constexpr BlockField WatermarkData{1960, kWatermarkSize};
// Read by the text watermark dialog when it opens a record for editing.
inline constexpr I32Field WatermarkEditValue{2776};
inline constexpr I16Field OverlayFlag{2780};
inline constexpr WideTextField OverlayFileName{2782, 260};
inline constexpr WideTextField HeaderFontName{3302, 32};
inline constexpr I16Field HeaderFontSize{3366};
inline constexpr I16Field HeaderBold{3368};
inline constexpr I16Field HeaderItalic{3370};
inline constexpr U32Field HeaderColor{3372};
inline constexpr I16Field HeaderColorIndex{3376};
// Six items of (on/off flag, position).
inline constexpr I16ArrayField PrintItems{3378, 12};
inline constexpr BlockField Reserved2{3402, 2};
inline constexpr BlockField CustomPaperSize{3404, kCustomPaperCount * kCustomPaperSize};

// Entry i (0..19) of the CustomPaperSize table.
constexpr BlockField CustomPaperEntry(std::size_t i) {
    return BlockField{CustomPaperSize.offset + i * kCustomPaperSize, kCustomPaperSize};
}
} // namespace priv

// WatermarkData, 816 bytes.
namespace wm {
inline constexpr I16Field Id{0};
inline constexpr I16Field Kind{2}; // 0 none, 1 text, 2 bitmap
// 32 characters and the terminator at 68.
inline constexpr WideTextField Name{4, 33};
// 64 characters and the terminator at 198.
inline constexpr WideTextField Text{70, 65};
inline constexpr WideTextField FontFace{200, 32};
inline constexpr WideTextField BitmapPath{264, 260};
inline constexpr I16Field FontSize{784};
inline constexpr I16Field Bold{786};
inline constexpr I16Field Italic{788};
inline constexpr I16Field Blend{790};
inline constexpr I16Field Border{792}; // 0 none, 1 circle, 2 box
inline constexpr I16Field Angle{794};
inline constexpr I16Field BitmapScale{796};
inline constexpr I16Field Position{798}; // 1..9 grid cell (5 centre), 10 custom
inline constexpr I16Field Tile{800};
inline constexpr I16Field FontChanged{802};
inline constexpr U32Field TextColor{804};
inline constexpr I16Field Field808{808};
inline constexpr I16Field XPercent{810};
inline constexpr I16Field YPercent{812};
inline constexpr I16Field DarknessIndex{814};

inline constexpr int kKindNone = 0;
inline constexpr int kKindText = 1;
inline constexpr int kKindBitmap = 2;
inline constexpr int kPositionCentre = 5;
} // namespace wm

// Custom paper record, 72 bytes.
namespace cpaper {
inline constexpr I16Field Width{0};  // pixels at 600 dpi
inline constexpr I16Field Length{2}; // pixels at 600 dpi
inline constexpr WideTextField Name{4, 26};
inline constexpr I32Field PaperId{56}; // 288 and above
inline constexpr I32Field Unit{60};    // 1 millimetres, 2 inches
inline constexpr F32Field WidthF{64};
inline constexpr F32Field LengthF{68};

// Custom papers take the ids 288 to 351; every part of the package that asks
// whether an id is a custom paper asks IsCustomPaperId.
inline constexpr std::int32_t kFirstPaperId = 288;
inline constexpr std::int32_t kLastPaperId = 351;
inline constexpr std::size_t kMaxNameChars = 24;

constexpr bool IsCustomPaperId(std::int32_t id) { return id >= kFirstPaperId && id <= kLastPaperId; }

// The custom sizes a device mode may carry (dmPaperWidth and dmPaperLength,
// tenths of a millimetre): the plug-in's merge keeps them and the renderer
// prints them. The custom paper dialog's limits convert to sizes a tenth
// outside (2.95 inches is 749 tenths), so its sizes are rounded into it.
inline constexpr std::int16_t kMinWidthTenths = 750;
inline constexpr std::int16_t kMaxWidthTenths = 2160;
inline constexpr std::int16_t kMinLengthTenths = 1480;
inline constexpr std::int16_t kMaxLengthTenths = 3560;

constexpr bool IsWidthInWindow(int tenths) { return tenths >= kMinWidthTenths && tenths <= kMaxWidthTenths; }
constexpr bool IsLengthInWindow(int tenths) { return tenths >= kMinLengthTenths && tenths <= kMaxLengthTenths; }
constexpr std::int16_t WidthIntoWindow(int tenths) {
    return static_cast<std::int16_t>(tenths < kMinWidthTenths ? kMinWidthTenths
                                     : tenths > kMaxWidthTenths ? kMaxWidthTenths
                                                                : tenths);
}
constexpr std::int16_t LengthIntoWindow(int tenths) {
    return static_cast<std::int16_t>(tenths < kMinLengthTenths ? kMinLengthTenths
                                     : tenths > kMaxLengthTenths ? kMaxLengthTenths
                                                                 : tenths);
}
} // namespace cpaper

} // namespace devmode
