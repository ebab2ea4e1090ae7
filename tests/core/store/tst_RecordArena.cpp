#include "model/Client.h"
#include "model/Record.h"
#include "model/TuneFile.h"
#include "store/RecordArena.h"

#include <QTest>
#include <QtConcurrent>

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Whether the page holding the address is still mapped.
bool mapped(const void* address)
{
    const auto page = reinterpret_cast<std::uintptr_t>(address) & ~std::uintptr_t(4095);
    errno = 0;
    return msync(reinterpret_cast<void*>(page), 4096, MS_ASYNC) == 0 || errno != ENOMEM;
}

// Whether the page holding the address has memory of its own now.
bool resident(const void* address)
{
    const auto page = reinterpret_cast<std::uintptr_t>(address) & ~std::uintptr_t(4095);
    unsigned char state = 0;
    return mincore(reinterpret_cast<void*>(page), 4096, &state) == 0 && (state & 1) != 0;
}

} // namespace

class TestRecordArena : public QObject {
    Q_OBJECT

private slots:
    // Pieces of any size and alignment, across the end of a block and larger than a block, are each usable whole
    // and never overlap.
    void piecesAreAlignedAndApart()
    {
        RecordArenas arenas;
        RecordArena* arena = arenas.borrow();
        struct Piece {
            char* at;
            std::size_t size;
        };
        QList<Piece> pieces;
        const std::size_t sizes[] = {1, 24, 336, 1232, std::size_t(3) << 20, 7, std::size_t(70) << 20, 40};
        const std::size_t alignments[] = {8, 16, 64, 4096};
        for (int round = 0; round < 24; ++round) {
            const std::size_t size = sizes[size_t(round) % std::size(sizes)];
            const std::size_t alignment = alignments[size_t(round) % std::size(alignments)];
            auto* at = static_cast<char*>(arena->take(size, alignment));
            QCOMPARE(reinterpret_cast<std::uintptr_t>(at) % alignment, std::uintptr_t(0));
            at[0] = char(round);
            at[size - 1] = char(round);
            pieces.append({at, size});
        }
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            QCOMPARE(pieces[i].at[0], char(i));
            QCOMPARE(pieces[i].at[pieces[i].size - 1], char(i));
            for (qsizetype k = i + 1; k < pieces.size(); ++k)
                QVERIFY(pieces[k].at >= pieces[i].at + pieces[i].size || pieces[i].at >= pieces[k].at + pieces[k].size);
        }
        for (qsizetype i = 0; i < pieces.size(); ++i)
            arena->release();
        arenas.giveBack(arena);
    }

    // The memory goes back to the system once the arena is closed and its last record is gone, on whatever thread
    // that record goes: not before.
    void memoryLivesAsLongAsItsRecords()
    {
        std::shared_ptr<Record> first;
        std::shared_ptr<Record> last;
        {
            RecordArenas arenas;
            RecordArena* arena = arenas.borrow();
            first = Record::makeRow(RecordType::client, arena);
            for (int i = 0; i < 20000; ++i)
                last = Record::makeRow(RecordType::tuneFile, arena);
            arenas.giveBack(arena);
        }
        static_cast<Client&>(*first).setLastName(QStringLiteral("Durand"));
        static_cast<TuneFile&>(*last).setStoredPath(QStringLiteral("A1/ori.bin"));
        QCOMPARE(static_cast<Client&>(*first).lastName(), QStringLiteral("Durand"));
        QCOMPARE(static_cast<TuneFile&>(*last).storedPath(), QStringLiteral("A1/ori.bin"));
        std::weak_ptr<Record> watched = last;
        const void* firstAddress = first.get();
        const void* lastAddress = last.get();

        last.reset();
        QVERIFY(watched.expired());
        watched.reset(); // a weak reference holds the record's memory too
        QVERIFY(mapped(firstAddress));
        QVERIFY(mapped(lastAddress));
        QtConcurrent::run([held = std::move(first)]() mutable { held.reset(); }).waitForFinished();
        QVERIFY(!mapped(firstAddress));
        QVERIFY(!mapped(lastAddress));
    }

    // Closing the arena gives back the memory it never handed out, the rest of a huge page included, and keeps every
    // byte of the records made in it.
    void closingKeepsTheRecordsAndGivesBackTheRest()
    {
        std::vector<std::shared_ptr<Record>> files;
        const char* end = nullptr;
        {
            RecordArenas arenas;
            RecordArena* arena = arenas.borrow();
            for (int i = 0; i < 3000; ++i) {
                files.push_back(Record::makeRow(RecordType::tuneFile, arena));
                static_cast<TuneFile&>(*files.back()).setSize(i + 1);
            }
            end = reinterpret_cast<const char*>(files.back().get()) + sizeof(TuneFile);
            arenas.giveBack(arena);
        }
        for (size_t i = 0; i < files.size(); ++i)
            QCOMPARE(static_cast<TuneFile&>(*files[i]).size(), qint64(i + 1));
        QVERIFY(resident(end - 1));
        QVERIFY(!resident(end + 4096));
        QVERIFY(!resident(end + (std::size_t(1) << 20)));
    }
};

QTEST_GUILESS_MAIN(TestRecordArena)
#include "tst_RecordArena.moc"
