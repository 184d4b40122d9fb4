// Saving through temporary files that replace their targets only once every one is complete.
#include "export/SafeSave.h"

#include "track/FileName.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace ridgel {

namespace {

    constexpr int MAX_LINK_HOPS = 40; // the kernel's own limit
    constexpr long PROC_FILESYSTEM_MAGIC = 0x9fa0;
    constexpr int TEMPORARY_ATTEMPTS = 100;
    constexpr int TEMPORARY_RANDOM_LETTERS = 6;
    // ".NAME.ridgel-XXXXXX" must fit in a folder entry even when NAME nearly fills one.
    constexpr qsizetype TEMPORARY_EXTRA_BYTES
        = 1 + qsizetype(sizeof ".ridgel-") - 1 + TEMPORARY_RANDOM_LETTERS;

    QByteArray folderOf(const QByteArray& path)
    {
        const qsizetype slash = path.lastIndexOf('/');
        if (slash < 0)
            return QByteArrayLiteral(".");
        return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
    }

    QByteArray lastComponentOf(const QByteArray& path)
    {
        return path.mid(path.lastIndexOf('/') + 1);
    }

    // The kernel refuses to follow a link in a sticky world-writable folder (/tmp) unless
    // the follower or the folder's owner owns the link; a link resolved here, in user
    // space, gets the same rule, whatever the system's setting.
    bool mayFollow(const struct stat& link, const struct stat& folder)
    {
        const bool stickyAndWorldWritable
            = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
        return !stickyAndWorldWritable || link.st_uid == ::geteuid()
            || link.st_uid == folder.st_uid;
    }

    bool onProcFilesystem(const QByteArray& folder)
    {
        struct statfs info { };
        return ::statfs(folder.constData(), &info) == 0 && info.f_type == PROC_FILESYSTEM_MAGIC;
    }

    // Where an output path leads once its links are followed.
    struct Target {
        QByteArray folder;
        QByteArray name;
        bool exists = false;
        bool throughProc = false; // /dev/stdout and friends: only the kernel can follow them
        struct stat info { };
        int error = 0;
    };

    Target resolveOutput(const QByteArray& path)
    {
        Target target;
        QByteArray current = path;
        for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
            target.folder = folderOf(current);
            target.name = lastComponentOf(current);
            if (::lstat(current.constData(), &target.info) != 0) {
                if (errno != ENOENT)
                    target.error = errno;
                return target;
            }
            target.exists = true;
            if (!S_ISLNK(target.info.st_mode))
                return target;

            struct stat folder { };
            if (::stat(target.folder.constData(), &folder) != 0) {
                target.error = errno;
                return target;
            }
            if (!mayFollow(target.info, folder)) {
                target.error = EACCES;
                return target;
            }
            if (onProcFilesystem(target.folder)) {
                target.throughProc = true;
                if (::stat(current.constData(), &target.info) != 0)
                    target.error = errno;
                return target;
            }

            QByteArray link(static_cast<qsizetype>(target.info.st_size) + 1, '\0');
            const ssize_t length = ::readlink(
                current.constData(), link.data(), static_cast<std::size_t>(link.size()));
            if (length < 0 || length >= link.size()) {
                // Gone or changed since the lstat above.
                target.error = length < 0 ? errno : EAGAIN;
                return target;
            }
            link.truncate(length);
            current = link.startsWith('/') ? link : target.folder + '/' + link;
            target.exists = false;
        }
        target.error = ELOOP;
        return target;
    }

    // An unbuffered device over a descriptor that accounts for every byte: a short write
    // goes on with the rest, and the first failed write stops with the system's reason.
    class DescriptorDevice : public QIODevice {
    public:
        explicit DescriptorDevice(int fd)
            : m_fd(fd)
        {
            open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        }

        bool isSequential() const override { return true; }
        qint64 bytesWritten() const { return m_written; }
        int systemError() const { return m_error; }

    protected:
        qint64 readData(char*, qint64) override { return -1; }

        qint64 writeData(const char* data, qint64 size) override
        {
            if (m_error != 0)
                return -1;
            qint64 done = 0;
            while (done < size) {
                const ssize_t n = ::write(m_fd, data + done, static_cast<std::size_t>(size - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    // A write that takes nothing at all would otherwise loop for ever.
                    m_error = n < 0 ? errno : ENOSPC;
                    setErrorString(systemErrorText(m_error));
                    return -1;
                }
                done += n;
                m_written += n;
            }
            return done;
        }

    private:
        int m_fd;
        qint64 m_written = 0;
        int m_error = 0;
    };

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

    QByteArray randomLetters()
    {
        static constexpr char LETTERS[]
            = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        unsigned char random[TEMPORARY_RANDOM_LETTERS] {};
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            // No entropy to be had: the address and the clock still differ between attempts.
            const auto seed = static_cast<unsigned long>(::getpid())
                ^ reinterpret_cast<std::uintptr_t>(&random) ^ static_cast<unsigned long>(::clock());
            for (int i = 0; i < TEMPORARY_RANDOM_LETTERS; ++i)
                random[i] = static_cast<unsigned char>(seed >> (i * 5));
        }
        QByteArray letters;
        for (const unsigned char r : random)
            letters += LETTERS[r % (sizeof LETTERS - 1)];
        return letters;
    }

    // ".NAME.ridgel-XXXXXX", NAME cut short (never inside a UTF-8 character) when the whole
    // would not fit in a folder entry.
    QByteArray temporaryNameFor(const QByteArray& name, qsizetype nameMax)
    {
        qsizetype keep = std::min(name.size(), nameMax - TEMPORARY_EXTRA_BYTES);
        while (keep > 0 && keep < name.size()
            && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
        return '.' + name.left(keep) + ".ridgel-" + randomLetters();
    }

    qsizetype nameMaxOf(int folderFd)
    {
        const long max = ::fpathconf(folderFd, _PC_NAME_MAX);
        return max > 0 ? max : NAME_MAX;
    }

    // The replaced file's owner and permissions pass to its successor where this user may
    // set them; a group or owner that cannot be given is not a failed save.
    void keepOwnerAndMode(int fd, const struct stat& old)
    {
        struct stat now { };
        if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0)
                (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        (void)::fchmod(fd, old.st_mode & 07777);
    }

} // namespace

struct SaveSet::Pending {
    QString shownPath;
    QByteArray name;
    QByteArray temporaryName; // empty when written in place, or once renamed
    int folderFd = -1;
    int fd = -1;

    ~Pending()
    {
        if (fd >= 0)
            ::close(fd);
        if (!temporaryName.isEmpty())
            ::unlinkat(folderFd, temporaryName.constData(), 0);
        if (folderFd >= 0)
            ::close(folderFd);
    }
};

SaveSet::SaveSet() = default;
SaveSet::~SaveSet() = default;

std::optional<SaveError> SaveSet::write(
    const QString& path, const DeviceWriter& write, const DeviceWrapper& wrap)
{
    auto pending = std::make_unique<Pending>();
    pending->shownPath = displayFileName(absoluteFileName(path));
    const auto createError = [&pending](int error) {
        return SaveError { SaveError::Stage::Create, pending->shownPath, systemErrorText(error) };
    };
    const auto writeError = [&pending](const QString& reason) {
        return SaveError { SaveError::Stage::Write, pending->shownPath, reason };
    };

    const Target target = resolveOutput(encodeFileName(path));
    if (target.error != 0)
        return createError(target.error);
    if (target.name.isEmpty() || (target.exists && S_ISDIR(target.info.st_mode)))
        return createError(EISDIR);
    pending->name = target.name;

    pending->folderFd = ::open(target.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pending->folderFd < 0)
        return createError(errno);
    if (target.name.size() > nameMaxOf(pending->folderFd))
        return createError(ENAMETOOLONG);

    // A device or a FIFO is written as it is: replacing /dev/null with a file is never what
    // anyone meant. O_NONBLOCK lets a FIFO without a reader refuse at once instead of hanging.
    const bool inPlace = target.exists && (target.throughProc || !S_ISREG(target.info.st_mode));
    if (inPlace) {
        const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK
            | (S_ISREG(target.info.st_mode) ? O_TRUNC : 0);
        pending->fd = ::openat(pending->folderFd, target.name.constData(), flags);
        if (pending->fd < 0)
            return createError(errno);
        ::fcntl(pending->fd, F_SETFL, ::fcntl(pending->fd, F_GETFL) & ~O_NONBLOCK);
    } else {
        // A replacement starts private and takes the old file's mode at the end; a new file
        // gets the usual mode through the umask.
        const mode_t mode = target.exists ? 0600 : 0666;
        const qsizetype nameMax = nameMaxOf(pending->folderFd);
        for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS && pending->fd < 0; ++attempt) {
            const QByteArray name = temporaryNameFor(target.name, nameMax);
            pending->fd = ::openat(pending->folderFd, name.constData(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (pending->fd >= 0)
                pending->temporaryName = name;
            else if (errno != EEXIST)
                return createError(errno);
        }
        if (pending->fd < 0)
            return createError(EEXIST);
    }

    DescriptorDevice device(pending->fd);
    const bool written = writeThrough(device, write, wrap);
    if (device.systemError() != 0)
        return writeError(systemErrorText(device.systemError()));
    if (!written)
        return writeError(QStringLiteral("書き込みが途中で止まりました"));

    if (!inPlace) {
        // Every byte must be on the disk before the old file goes: a full disk or a quota
        // may only show up here.
        if (::fsync(pending->fd) != 0)
            return writeError(systemErrorText(errno));
        struct stat onDisk { };
        if (::fstat(pending->fd, &onDisk) != 0)
            return writeError(systemErrorText(errno));
        if (onDisk.st_size != device.bytesWritten())
            return writeError(QStringLiteral("%1 バイトのはずが %2 バイトです")
                                  .arg(device.bytesWritten())
                                  .arg(static_cast<qint64>(onDisk.st_size)));
        if (target.exists)
            keepOwnerAndMode(pending->fd, target.info);
    }
    const int fd = pending->fd;
    pending->fd = -1;
    if (::close(fd) != 0)
        return writeError(systemErrorText(errno));

    m_pending.push_back(std::move(pending));
    return std::nullopt;
}

std::optional<SaveError> SaveSet::commit()
{
    for (const std::unique_ptr<Pending>& pending : m_pending) {
        if (pending->temporaryName.isEmpty())
            continue;
        if (::renameat(pending->folderFd, pending->temporaryName.constData(), pending->folderFd,
                pending->name.constData())
            != 0)
            return SaveError { SaveError::Stage::Write, pending->shownPath,
                systemErrorText(errno) };
        pending->temporaryName.clear();
        // The new name reaches the disk too; a folder that cannot be synced (some network
        // file systems) still holds the complete file.
        (void)::fsync(pending->folderFd);
    }
    m_pending.clear();
    return std::nullopt;
}

QString SaveError::windowMessage() const
{
    return stage == Stage::Create ? createErrorMessage(path, reason) : writeErrorMessage();
}

QString SaveError::detailedMessage() const
{
    if (stage == Stage::Create)
        return createErrorMessage(path, reason);
    return QStringLiteral("ファイル \"%1\" に書き込めません。%2").arg(path, reason);
}

std::optional<QString> saveFile(const QString& path, const DeviceWriter& write)
{
    return saveFile(path, write, DeviceWrapper());
}

std::optional<QString> saveFile(
    const QString& path, const DeviceWriter& write, const DeviceWrapper& wrap)
{
    SaveSet save;
    std::optional<SaveError> error = save.write(path, write, wrap);
    if (!error)
        error = save.commit();
    if (error)
        return error->windowMessage();
    return std::nullopt;
}

std::optional<FileIdentity> outputIdentity(const QString& path)
{
    const Target target = resolveOutput(encodeFileName(path));
    if (target.error != 0)
        return std::nullopt;
    struct stat info = target.info;
    if (target.exists)
        return FileIdentity { info.st_dev, info.st_ino, QByteArray() };
    if (::stat(target.folder.constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity { info.st_dev, info.st_ino, target.name };
}

std::optional<FileIdentity> inputIdentity(const QString& path)
{
    struct stat info { };
    if (::stat(encodeFileName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity { info.st_dev, info.st_ino, QByteArray() };
}

QString createErrorMessage(const QString& path, const QString& reason)
{
    return QStringLiteral("ファイル \"%1\" を作成できません。%2").arg(path, reason);
}

QString writeErrorMessage() { return QStringLiteral("ストリームへの書き込みエラー"); }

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
