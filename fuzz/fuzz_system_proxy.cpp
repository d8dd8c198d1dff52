// A system proxy setting as the environment or /etc/environment gives it -> the server
// and port boxes' texts.
#include "settings/systemproxy.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    const QString reduced = ReduceProxyAddress(text);
    const ServerAndPort split = SplitSystemProxy(reduced);
    if (split.port.size() > 20 || split.server.contains(u':'))
        __builtin_trap();

    // The same bytes as a machine-wide environment file: parsed on every input, read
    // from a real file now and then (writing one per input would cost most of the run).
    const QString machine = SystemProxyFromEnvironmentFile(bytes);
    if (SplitSystemProxy(machine).port.size() > 20)
        __builtin_trap();
    static unsigned inputs = 0;
    if (++inputs % 1024 != 1)
        return 0;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("environment"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
        file.close();
        if (MachineSystemProxy(path) != machine)
            __builtin_trap();
    }
    return 0;
}
