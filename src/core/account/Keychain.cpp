/*
 * Keeps each secret as a QtKeychain entry under one fixed service name, with the account as its
 * key. Each operation builds a fresh job, starts it and suspends the coroutine until the job
 * reports its end; for read() and save() the job's error then decides the result.
 */
#include "Keychain.h"

#include "platform/DeleteLater.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

template <typename Job> std::unique_ptr<Job, DeleteLater> makeJob(const QString& account)
{
    std::unique_ptr<Job, DeleteLater> job(new Job(Keychain::service));
    // An auto-deleted job could be gone before the coroutine reads its error and text, so the
    // unique_ptr owns it instead.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

template <typename Job> QCoro::Task<void> run(Job* job)
{
    // The wait is set up before start(), so that the signal cannot come unheard.
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

} // namespace

QCoro::Task<std::optional<QString>> Keychain::read(QString account)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(account);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        co_return std::nullopt;
    co_return job->textData();
}

QCoro::Task<Result<void, SecretStoreError>> Keychain::save(QString value, QString account)
{
    // remove() reports no outcome, so a missing old entry does not keep the write from being
    // tried.
    co_await remove(account);
    auto job = makeJob<QKeychain::WritePasswordJob>(account);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        co_return SecretStoreError{static_cast<int>(job->error())};
    co_return Result<void, SecretStoreError>();
}

QCoro::Task<void> Keychain::remove(QString account)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(account);
    co_await run(job.get());
}
