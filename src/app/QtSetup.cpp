// Qt's Japanese texts, the private runtime folder and the settings folder of one run.
#include "app/QtSetup.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include <cstdlib>
#include <unistd.h>

namespace ridgel {

bool QtJapaneseTexts::loadFromQt()
{
    // qtbase holds the dialogs, message boxes and the edit menus of the text fields.
    return load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString QtJapaneseTexts::translate(
    const char* context, const char* sourceText, const char* disambiguation, int n) const
{
    const QString text = QTranslator::translate(context, sourceText, disambiguation, n);
    if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
        return QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
    return text;
}

void useJapaneseLocale() { QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan)); }

QString providePrivateRuntimeDir()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return {};
    // mkdtemp makes the folder with mode 0700, which is what Qt checks for.
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/ridgel-runtime-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    if (!qputenv("XDG_RUNTIME_DIR", pattern)) {
        ::rmdir(pattern.constData());
        return {};
    }
    return QFile::decodeName(pattern);
}

void keepQtSettingsIn(const QString& folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

} // namespace ridgel
