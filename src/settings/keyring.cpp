#include "settings/keyring.h"

#include "core/errors.h"
#include "core/modalwait.h"

#include <QCoreApplication>

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("tramlex");
const QString kMarkerPrefix = QStringLiteral("keyring:tramlex/");
int g_timeoutMs = 60000;

// Runs one job to its end, modally. Returns false when the deadline passed; the job
// then deletes itself whenever the keyring answers.
bool RunJob(QKeychain::Job& job)
{
    ModalWait wait;
    QObject::connect(&job, &QKeychain::Job::finished, &wait, &ModalWait::quit);
    job.start();
    return wait.exec(g_timeoutMs);
}

template <typename JobType> JobType* NewJob(const QString& entry)
{
    auto* job = new JobType(kService);
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never a file in clear instead of the keyring
    job->setKey(entry);
    return job;
}

// Deletes a finished job now; one still running deletes itself once it finishes.
void Dispose(QKeychain::Job* job, bool finished)
{
    if (finished)
        delete job;
    else
        job->setAutoDelete(true);
}

QString TimeoutText()
{
    return QCoreApplication::translate("Keyring", "the keyring did not answer within %1 seconds")
        .arg((g_timeoutMs + 999) / 1000);
}

} // namespace

namespace Keyring {

void Store(const QString& entry, const QString& secret)
{
    auto* job = NewJob<QKeychain::WritePasswordJob>(entry);
    job->setTextData(secret);
    const bool finished = RunJob(*job);
    const bool failed = !finished || job->error() != QKeychain::NoError;
    const QString why = !finished ? TimeoutText() : job->errorString();
    Dispose(job, finished);
    if (failed) {
        throw TramlexError(QCoreApplication::translate(
                               "Keyring", "The password could not be stored securely in the desktop's keyring (%1). "
                                          "Nothing was saved.")
                               .arg(why));
    }
}

void Remove(const QString& entry)
{
    auto* job = NewJob<QKeychain::DeletePasswordJob>(entry);
    const bool finished = RunJob(*job);
    const bool failed = !finished || (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound);
    const QString why = !finished ? TimeoutText() : job->errorString();
    Dispose(job, finished);
    if (failed) {
        throw TramlexError(
            QCoreApplication::translate("Keyring", "The password could not be removed from the desktop's keyring (%1).")
                .arg(why));
    }
}

std::optional<QString> Read(const QString& entry)
{
    PendingSecretRead read(entry);
    read.waitForFinished();
    if (!read.isFinished() || read.secret().isNull())
        return std::nullopt;
    return read.secret();
}

void StoreInBackground(const QString& entry, const QString& secret, QObject* context,
                       std::function<void(bool stored)> done)
{
    auto* job = NewJob<QKeychain::WritePasswordJob>(entry);
    job->setAutoDelete(true);
    job->setTextData(secret);
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* finished) {
        done(finished->error() == QKeychain::NoError);
    });
    job->start();
}

void RemoveInBackground(const QString& entry)
{
    auto* job = NewJob<QKeychain::DeletePasswordJob>(entry);
    job->setAutoDelete(true);
    job->start();
}

void SetTimeoutMs(int timeoutMs)
{
    g_timeoutMs = timeoutMs;
}

int TimeoutMs()
{
    return g_timeoutMs;
}

} // namespace Keyring

QString KeyringMarker(const QString& entry)
{
    return kMarkerPrefix + entry;
}

std::optional<QString> KeyringEntryOf(const QString& value)
{
    if (!value.startsWith(kMarkerPrefix) || value.size() == kMarkerPrefix.size())
        return std::nullopt;
    return value.mid(kMarkerPrefix.size());
}

PendingSecretRead::PendingSecretRead(const QString& entry, QObject* parent)
    : QObject(parent), m_job(NewJob<QKeychain::ReadPasswordJob>(entry))
{
    connect(m_job, &QKeychain::Job::finished, this, &PendingSecretRead::onJobFinished);
    m_job->start();
}

PendingSecretRead::~PendingSecretRead()
{
    if (m_job) {
        m_job->disconnect(this);
        Dispose(m_job, m_finished);
    }
}

void PendingSecretRead::waitForFinished()
{
    if (m_finished)
        return;
    ModalWait wait;
    connect(this, &PendingSecretRead::finished, &wait, &ModalWait::quit);
    wait.exec(Keyring::TimeoutMs());
}

void PendingSecretRead::onJobFinished()
{
    m_finished = true;
    // A missing entry or a keyring that cannot be read leaves the secret null.
    if (m_job->error() == QKeychain::NoError)
        m_secret = m_job->textData().isNull() ? QStringLiteral("") : m_job->textData();
    Q_EMIT finished();
}
