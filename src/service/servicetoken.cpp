/*
 * Checks, loads and creates the token that a service's requests must carry. Loading opens the file
 * once, tests that open descriptor's type, mode and owner, and only then reads it and puts the
 * text through the same character check.
 */
#include "service/servicetoken.h"

#include <QFile>
#include <QRandomGenerator>

#include <array>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString ServiceTokenProblem(const QByteArray& token)
{
    if (token.isEmpty())
        return QStringLiteral("the token is empty");
    for (const char c : token) {
        // Bytes from 0x80 up fail whether char is signed (negative, so below the space) or
        // unsigned (above '~').
        if (c <= ' ' || c > '~')
            return QStringLiteral("the token may hold only printable ASCII characters without spaces");
    }
    return {};
}

std::optional<QByteArray> ReadServiceTokenFile(const QString& path, QString* error)
{
    // Writes through error unconditionally, so callers must pass a valid pointer.
    const auto fail = [error, &path](const QString& why) -> std::optional<QByteArray> {
        *error = QStringLiteral("token file %1: %2").arg(path, why);
        return std::nullopt;
    };
    // The checks are made on the opened file itself, so it cannot be swapped between
    // the check and the read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    QFile file;
    // Once this succeeds, QFile owns fd and closes it on every later return.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // O_NONBLOCK lets a FIFO without a writer open at once and be refused here instead of hanging
    // the open.
    if (!S_ISREG(status.st_mode))
        return fail(QStringLiteral("not a regular file"));
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return fail(QStringLiteral("its group or other users may use it (mode %1); make it owner-only: chmod 600")
                        .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0')));
    }
    if (status.st_uid != ::geteuid() && status.st_uid != 0)
        return fail(QStringLiteral("it belongs to another user"));
    // One byte past the limit: 4096 characters and a newline trim to 4096 and pass, while 4097
    // characters are refused.
    const QByteArray token = file.read(4097).trimmed();
    if (token.size() > 4096)
        return fail(QStringLiteral("longer than 4096 characters"));
    if (const QString problem = ServiceTokenProblem(token); !problem.isEmpty())
        return fail(problem);
    return token;
}

QByteArray NewServiceToken()
{
    // Eight 32-bit words make 32 bytes, hence 64 hex digits.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toHex();
}
