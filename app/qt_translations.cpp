#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace orrinwick {

std::unique_ptr<QTranslator> LoadQtTranslation(const QLocale& locale, const QString& folder) {
  // "qt" names the catalog of every Qt module in a language (Debian's
  // qt6-translations-l10n); QTranslator tries each of the locale's interface
  // languages in turn, "ja-JP" as qt_ja_JP.qm, then qt_ja.qm.
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder)) return nullptr;
  return translator;
}

std::unique_ptr<QTranslator> InstallQtTranslation() {
  std::unique_ptr<QTranslator> translator =
      LoadQtTranslation(QLocale::system(), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (translator && !QCoreApplication::installTranslator(translator.get())) return nullptr;
  return translator;
}

}  // namespace orrinwick
