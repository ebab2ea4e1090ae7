#pragma once

#include "environment/AppServices.h"
#include "files/HexDiffView.h"
#include "library/CompareSummary.h"
#include "library/FileStore.h"
#include "model/FileOwner.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class WrappedText;
class ModelContext;
class QLabel;
class QPushButton;

// The byte comparison of an owner's latest stock read with its latest tuned file, in one line: waiting while the
// comparison runs on a worker thread, then whether the sizes differ, the files are identical or how much was
// changed, with the button that opens the byte comparison window on the zones found. Hidden unless the owner holds
// both kinds. A comparison runs again only when the two digests change; the outcome of a run overtaken by another
// pair is dropped. The outcome always arrives from the event loop, so a caller that connects right after making the
// bar never misses it.
class CompareBar : public QWidget {
    Q_OBJECT

public:
    // The byte comparison of two stored copies, the stock read first.
    using Comparison = std::function<QCoro::Task<std::optional<FileStore::DiffResult>>(QString, QString)>;

    CompareBar(const AppServices& environment, ModelContext* context, FileOwner owner, QWidget* parent = nullptr,
        Comparison compare = FileStore::diff);

    const FileOwner& owner() const { return m_owner; }
    // The outcome of the comparison of the current pair; none while it runs or when a file cannot be read.
    const std::optional<FileStore::DiffResult>& result() const { return m_result; }
    CompareSummary::Summary summary() const;
    QColor color() const;
    QString namesText() const;

    // Opens the byte comparison window on the current result.
    void showDiff();
    HexDiffView* diffView() const { return m_diffView; }

signals:
    // A comparison of the current pair ended (its result may be none).
    void resultChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void showSummary();
    QCoro::Task<void> run(QString key, QString pathA, QString pathB);

    QPointer<ModelContext> m_context;
    FileOwner m_owner;
    Comparison m_compare;
    QString m_key; // the digests of the pair compared, empty while hidden
    QString m_originalName;
    QString m_modifiedName;
    std::optional<FileStore::DiffResult> m_result;
    QLabel* m_symbol;
    QLabel* m_message;
    WrappedText* m_names;
    QPushButton* m_button;
    QPointer<HexDiffView> m_diffView;
};
