#include "cover/cover_language.h"

#include <iterator>

#include "platform/format.h"

namespace {

struct LabelRow {
    std::u16string_view fax, to, from, date, subject, note;
};

// Index = cover language number - 1.
constexpr LabelRow kLabels[kCoverLanguageCount] = {
    {u"传真", u"收件人:", u"发件人:", u"日期:", u"主题:", u"备注:"},
    {u"傳真", u"收件者:", u"寄件者:", u"日期:", u"主題:", u"備註:"},
    {u"Faxen", u"Empfänger:", u"Sender:", u"Datum:", u"Betreff:", u"Hinweis:"},
    {u"Faksla", u"Alıcı:", u"Gönderen:", u"Tarih:", u"Konu:", u"Not:"},
    {u"Fax", u"To:", u"From:", u"Date:", u"Subject:", u"Note:"},
    {u"Факс", u"Получатель:", u"Отправитель:", u"Дата:", u"Тема:", u"Примечание:"},
    {u"Fax", u"Destinataire:", u"Expéditeur:", u"Date:", u"Objet:", u"Note:"},
    {u"Fax", u"Destinatario:", u"Mittente:", u"Data:", u"Oggetto:", u"Nota:"},
    {u"Fax", u"Destinatario:", u"Remitente:", u"Fecha:", u"Asunto:", u"Nota:"},
    {u"ファックス", u"受信者:", u"送信者:", u"日付:", u"件名:", u"注記:"},
    {u"Faks", u"Addressee:", u"Nadawcy:", u"Data:", u"Motyw:", u"Uwaga:"},
    {u"פקס", u"נמען:", u"סנדר:", u"תאריך:", u"נושא:", u"הערה:"},
    {u"الفاكس", u"المرسل اليه:", u"المرسل:", u"تاريخ:", u"الموضوع:", u"الملاحظة:"},
    {u"Fax", u"Para:", u"De:", u"Data:", u"Assunto:", u"Nota:"},
};

struct WordRow {
    std::u16string_view word;
    int language;
};

constexpr WordRow kWords[] = {
    {u"Simplified_Chinese", 1}, {u"Traditional_Chinese", 2}, {u"German", 3},   {u"Turkish", 4},
    {u"English", 5},            {u"Russian", 6},             {u"French", 7},   {u"Italian", 8},
    {u"Spanish", 9},            {u"Japanese", 10},           {u"Polish", 11},  {u"Hebrew", 12},
    {u"Arabic", 13},            {u"Portuguese", 14},
};

// Japanese has its own entry, so choosing a style never swaps its labels.
constexpr CoverLanguageEntry kEntries[] = {
    {1, 180, u"yyyy/MM/dd"},  {2, 181, u"yyyy/MM/dd"},  {3, 182, u"dd.MM.yyyy"},  {4, 183, u"dd.MM.yyyy"},
    {5, 184, u"MM/dd/yyyy"},  {6, 185, u"dd.MM.yyyy"},  {7, 186, u"dd/MM/yyyy"},  {8, 187, u"dd/MM/yyyy"},
    {9, 188, u"dd/MM/yyyy"},  {10, 189, u"yyyy/MM/dd"}, {11, 190, u"yyyy/MM/dd"}, {12, 191, u"dd/MM/yyyy"},
    {13, 192, u"dd/MM/yyyy"}, {14, 193, u"dd/MM/yyyy"},
};

bool IsCoverLanguage(int language) { return language >= 1 && language <= kCoverLanguageCount; }

} // namespace

std::u16string_view CoverLabel(int language, CoverLine line) {
    if (!IsCoverLanguage(language))
        return {};
    const LabelRow& row = kLabels[language - 1];
    switch (line) {
    case CoverLine::Title: return row.fax;
    case CoverLine::To: return row.to;
    case CoverLine::From: return row.from;
    case CoverLine::Subject: return row.subject;
    case CoverLine::Date: return row.date;
    case CoverLine::Note: return row.note;
    }
    return {};
}

bool IsRightToLeftCover(int language) { return language == 12 || language == 13; }

int CoverLanguageFromWord(std::u16string_view word) {
    for (const WordRow& row : kWords)
        if (row.word == word)
            return row.language;
    return kCoverEnglish;
}

std::optional<std::u16string> FormatCoverDate(int language, const SYSTEMTIME& date) {
    int year = date.wYear, month = date.wMonth, day = date.wDay;
    switch (language) {
    case 1: case 2: case 10: case 11:
        return platform::Format(u"%04d/%02d/%02d", year, month, day);
    case 3: case 4: case 6:
        return platform::Format(u"%02d.%02d.%04d", day, month, year);
    case 5:
        return platform::Format(u"%02d/%02d/%04d", month, day, year);
    case 7: case 8: case 9: case 12: case 13: case 14:
        return platform::Format(u"%02d/%02d/%04d", day, month, year);
    default:
        return std::nullopt;
    }
}

std::span<const CoverLanguageEntry> CoverLanguageEntries() { return kEntries; }

int CoverLanguageEntryIndex(int language) {
    for (std::size_t i = 0; i < std::size(kEntries); ++i)
        if (kEntries[i].language == language)
            return static_cast<int>(i);
    return 0;
}
