// Qt's own texts in the user's language.
//
// The file dialogs, the standard buttons of message boxes and the context
// menus of text fields are drawn by Qt; their texts come from Qt's catalogs,
// not from this program. The window's own texts are never translated.
#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>
#include <memory>

namespace orrinwick {

// Qt's catalog for the first of the locale's interface languages that Qt has
// one for, read from `folder`; nullptr when there is none (the C or POSIX
// locale, a language Qt is not translated to, no catalogs installed).
std::unique_ptr<QTranslator> LoadQtTranslation(const QLocale& locale, const QString& folder);

// The same for the user's languages (QLocale::system()) from Qt's own
// translations folder, installed into the application. Call after the
// QApplication is made and before any window: a widget takes its texts when
// it is built. The returned translator must outlive every window; nullptr
// when nothing was installed.
std::unique_ptr<QTranslator> InstallQtTranslation();

}  // namespace orrinwick
