// Saving files so that a failed save never destroys the file it would have replaced.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ridgel {

// Writes one file's bytes; returns false as soon as one of its writes fails (a wrapped
// device cannot tell the file about its own errors).
using DeviceWriter = std::function<bool(QIODevice& device)>;

// Tests wrap the device here to make writes fail after a number of bytes. The wrapper's
// device is opened for writing if it comes back closed; a null wrapper counts as a failed
// write.
using DeviceWrapper = std::function<std::unique_ptr<QIODevice>(QIODevice& target)>;

// Why a save failed, and where.
struct SaveError {
    enum class Stage {
        Create, // the file (or its temporary) could not be made: nothing was written
        Write, // writing, syncing or renaming failed: the old file is as it was
    };
    Stage stage = Stage::Create;
    QString path; // as the user should see it: absolute, odd bytes shown as \xHH
    QString reason; // the system's reason

    // The window's texts: "ファイル "%s" を作成できません。%s", or "ストリームへの書き込みエラー"
    // for a failed write, as the window has always said.
    QString windowMessage() const;
    // The batch command names the file and the reason for a failed write too.
    QString detailedMessage() const;
};

// Several outputs saved as one: each is written completely (to a temporary file beside it,
// flushed, synced and its size checked) before any of them replaces its file, so a failure
// anywhere changes no file. An output that exists and is not a regular file (a device, a
// FIFO) is written in place and never replaced. Temporaries are named ".NAME.ridgel-XXXXXX"
// and are removed on every way out, committed or not.
class SaveSet {
public:
    SaveSet();
    ~SaveSet();
    SaveSet(const SaveSet&) = delete;
    SaveSet& operator=(const SaveSet&) = delete;

    std::optional<SaveError> write(
        const QString& path, const DeviceWriter& write, const DeviceWrapper& wrap = {});
    // Renames every temporary into place, in the order written.
    std::optional<SaveError> commit();

private:
    struct Pending;
    std::vector<std::unique_ptr<Pending>> m_pending;
};

// One file through a SaveSet; the window's message on failure.
std::optional<QString> saveFile(const QString& path, const DeviceWriter& write);
std::optional<QString> saveFile(
    const QString& path, const DeviceWriter& write, const DeviceWrapper& wrap);

// What an output path will write to, once symbolic links are followed as the save follows
// them: the same identity means the same file. Compared with an input's identity it tells
// when an output would overwrite the log it is made from.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    QByteArray name; // for a file that does not exist yet: its name in that folder

    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> outputIdentity(const QString& path);
std::optional<FileIdentity> inputIdentity(const QString& path);

QString createErrorMessage(const QString& path, const QString& reason);
QString writeErrorMessage();

// Writes all of `bytes`, going on after short writes; false as soon as a write fails.
bool writeAll(QIODevice& device, const char* data, qint64 size);
bool writeAll(QIODevice& device, const QByteArray& bytes);

} // namespace ridgel
