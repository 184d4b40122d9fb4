// File names as the system holds them: bytes, carried losslessly through QString.
#pragma once

#include <QByteArray>
#include <QString>

namespace ridgel {

// On Linux a file name is any run of bytes without NUL; most are UTF-8, but a name copied
// from an old disk or an archive may not be. A byte that is not part of valid UTF-8 is kept
// in the QString as the lone surrogate U+DC00 + byte, so that the exact bytes come back
// when the name reaches a system call. Valid UTF-8 decodes as usual.
QString decodeFileName(const QByteArray& bytes);
QByteArray encodeFileName(const QString& name);

// The name for a message: every byte kept as a lone surrogate is shown as "\xHH".
QString displayFileName(const QString& name);

// True when `name` names anything at all (a dangling symbolic link does not count).
bool fileExists(const QString& name);

// The name made absolute against the working folder, without resolving links; the bytes
// are kept.
QString absoluteFileName(const QString& name);

// Absolute and clean ("out/./a.png" and "out/../out/a.png" become one), links not resolved:
// two spellings of one path compare equal.
QString comparableFileName(const QString& name);

// The system's description of an errno value, in the locale's language.
QString systemErrorText(int error);

} // namespace ridgel
