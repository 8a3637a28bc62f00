#include "windows/system_texts.h"

#include <array>

#include "platform/machine_settings.h"

namespace platform::windows {
namespace {

constexpr std::size_t kTexts = static_cast<std::size_t>(SystemText::count);

struct LanguageWords {
    LANGID language; // the primary language; Chinese with its script's sublanguage
    std::array<const char16_t*, kTexts> words; // in the order of SystemText
    const char16_t* properties;                // "%s" stands for what they are of
};

constexpr LANGID kSimplifiedChinese = 0x0804;
constexpr LANGID kTraditionalChinese = 0x0404;

// The languages the package ships in. English first: it stands for the rest.
constexpr LanguageWords kLanguages[] = {
    {0x09,
     {u"OK", u"Cancel", u"&Apply", u"Help", u"Close", u"Abort", u"Retry", u"Ignore", u"Yes", u"No", u"Try Again",
      u"Continue", u"Error", u"Move"},
     u"%s Properties"},
    {kSimplifiedChinese,
     {u"确定", u"取消", u"应用(&A)", u"帮助", u"关闭", u"中止", u"重试", u"忽略", u"是", u"否", u"重试", u"继续",
      u"错误", u"移动"},
     u"%s 属性"},
    {kTraditionalChinese,
     {u"確定", u"取消", u"套用(&A)", u"說明", u"關閉", u"中止", u"重試", u"略過", u"是", u"否", u"重試", u"繼續",
      u"錯誤", u"移動"},
     u"%s 內容"},
    {0x19,
     {u"ОК", u"Отмена", u"&Применить", u"Справка", u"Закрыть", u"Прервать", u"Повтор", u"Пропустить", u"Да", u"Нет",
      u"Повторить", u"Продолжить", u"Ошибка", u"Переместить"},
     u"Свойства: %s"},
    {0x11,
     {u"OK", u"キャンセル", u"適用(&A)", u"ヘルプ", u"閉じる", u"中止", u"再試行", u"無視", u"はい", u"いいえ",
      u"再実行", u"続行", u"エラー", u"移動"},
     u"%sのプロパティ"},
    {0x01,
     {u"موافق", u"إلغاء الأمر", u"&تطبيق", u"تعليمات", u"إغلاق", u"إحباط", u"إعادة المحاولة", u"تجاهل", u"نعم",
      u"لا", u"إعادة المحاولة", u"متابعة", u"خطأ", u"نقل"},
     u"خصائص %s"},
    {0x0C,
     {u"OK", u"Annuler", u"&Appliquer", u"Aide", u"Fermer", u"Abandonner", u"Réessayer", u"Ignorer", u"Oui", u"Non",
      u"Réessayer", u"Continuer", u"Erreur", u"Déplacer"},
     u"Propriétés de %s"},
    {0x10,
     {u"OK", u"Annulla", u"&Applica", u"Guida", u"Chiudi", u"Interrompi", u"Riprova", u"Ignora", u"Sì", u"No",
      u"Riprova", u"Continua", u"Errore", u"Sposta"},
     u"Proprietà - %s"},
    {0x0A,
     {u"Aceptar", u"Cancelar", u"&Aplicar", u"Ayuda", u"Cerrar", u"Anular", u"Reintentar", u"Omitir", u"Sí", u"No",
      u"Reintentar", u"Continuar", u"Error", u"Mover"},
     u"Propiedades de %s"},
    {0x1D,
     {u"OK", u"Avbryt", u"&Verkställ", u"Hjälp", u"Stäng", u"Avbryt", u"Försök igen", u"Ignorera", u"Ja", u"Nej",
      u"Försök igen", u"Fortsätt", u"Fel", u"Flytta"},
     u"Egenskaper för %s"},
    {0x14,
     {u"OK", u"Avbryt", u"&Bruk", u"Hjelp", u"Lukk", u"Avbryt", u"Prøv på nytt", u"Ignorer", u"Ja", u"Nei",
      u"Prøv på nytt", u"Fortsett", u"Feil", u"Flytt"},
     u"Egenskaper for %s"},
    {0x0D,
     {u"אישור", u"ביטול", u"&החל", u"עזרה", u"סגור", u"בטל", u"נסה שוב", u"התעלם", u"כן", u"לא", u"נסה שוב",
      u"המשך", u"שגיאה", u"העבר"},
     u"מאפיינים של %s"},
    {0x07,
     {u"OK", u"Abbrechen", u"&Übernehmen", u"Hilfe", u"Schließen", u"Abbrechen", u"Wiederholen", u"Ignorieren", u"Ja",
      u"Nein", u"Wiederholen", u"Weiter", u"Fehler", u"Verschieben"},
     u"Eigenschaften von %s"},
    {0x1F,
     {u"Tamam", u"İptal", u"&Uygula", u"Yardım", u"Kapat", u"Durdur", u"Yeniden Dene", u"Yoksay", u"Evet", u"Hayır",
      u"Yeniden Dene", u"Devam", u"Hata", u"Taşı"},
     u"%s Özellikleri"},
};

const LanguageWords& WordsOfMachine() {
    const LANGID ui = GetUserDefaultUILanguage();
    LANGID language = PRIMARYLANGID(ui);
    // Taiwan, Hong Kong and Macao write Chinese in traditional characters.
    if (language == 0x04) {
        const WORD sub = SUBLANGID(ui);
        language = sub == 0x01 || sub == 0x03 || sub == 0x05 ? kTraditionalChinese : kSimplifiedChinese;
    }
    for (const LanguageWords& row : kLanguages)
        if (row.language == language)
            return row;
    return kLanguages[0];
}

} // namespace

const char16_t* SystemTextOf(SystemText text) {
    return WordsOfMachine().words[static_cast<std::size_t>(text)];
}

std::u16string PropertiesTitle(std::u16string_view name) {
    std::u16string title = WordsOfMachine().properties;
    title.replace(title.find(u"%s"), 2, name);
    return title;
}

} // namespace platform::windows
