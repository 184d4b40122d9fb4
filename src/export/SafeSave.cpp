// Saving through a temporary file that replaces the target only once it is complete.
#include "export/SafeSave.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace ridgel {

namespace {

QString shownPath(const QString& path)
{
    return QDir::isAbsolutePath(path) ? path : QFileInfo(path).absoluteFilePath();
}

bool writeThrough(QIODevice& file, const DeviceWriter& write, const DeviceWrapper& wrap)
{
    if (!wrap)
        return write(file);
    const std::unique_ptr<QIODevice> device = wrap(file);
    if (!device)
        return false;
    if (!device->isOpen() && !device->open(QIODevice::WriteOnly))
        return false;
    return write(*device);
}

} // namespace

std::optional<QString> saveFile(const QString& path, const DeviceWriter& write)
{
    return saveFile(path, write, DeviceWrapper());
}

std::optional<QString> saveFile(const QString& path, const DeviceWriter& write,
                                const DeviceWrapper& wrap)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return createErrorMessage(shownPath(path), file.errorString());

    // A writer may ignore a failed write's result; the file still remembers the error.
    if (!writeThrough(file, write, wrap) || file.error() != QFileDevice::NoError) {
        // Dropping the temporary file here keeps the old file as it was.
        file.cancelWriting();
        return writeErrorMessage();
    }
    // The data may still sit in buffers: a full disk can show up only now. The temporary
    // file is removed when the commit fails.
    if (!file.commit())
        return writeErrorMessage();
    return std::nullopt;
}

QString createErrorMessage(const QString& path, const QString& reason)
{
    return QStringLiteral("ファイル \"%1\" を作成できません。%2").arg(path, reason);
}

QString writeErrorMessage()
{
    return QStringLiteral("ストリームへの書き込みエラー");
}

bool writeAll(QIODevice& device, const char* data, qint64 size)
{
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool writeAll(QIODevice& device, const QByteArray& bytes)
{
    return writeAll(device, bytes.constData(), bytes.size());
}

} // namespace ridgel
