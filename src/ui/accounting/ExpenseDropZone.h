#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class SymbolView;

// The zone of the expenses tab where supplier invoices are dropped from the file manager: the drop symbol and its
// invitation inside a dashed outline, in the accent colour while files hover over it. Only local files are taken.
class ExpenseDropZone : public QWidget {
    Q_OBJECT

public:
    static inline const QString invitation = QStringLiteral(
        "Glissez ici les factures de vos fournisseurs (PDF, photo) : une dépense est créée pour chacune, il ne reste "
        "qu\u2019à compléter les montants.");

    explicit ExpenseDropZone(QWidget* parent = nullptr);

    // Files are being dragged over the zone.
    bool isTargeted() const { return m_targeted; }

signals:
    void filesDropped(const QStringList& paths);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setTargeted(bool targeted);
    QColor ink() const;

    bool m_targeted = false;
    QLabel* m_text;
};
