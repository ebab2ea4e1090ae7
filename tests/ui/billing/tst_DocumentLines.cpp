#include "../kit/AmountTyping.h"
#include "EditorHarness.h"
#include "ScreenReader.h"

#include "billing/DocumentLineRow.h"
#include "billing/DocumentLineRules.h"
#include "billing/DocumentLinesModel.h"
#include "billing/DocumentLinesSection.h"
#include "billing/DocumentLinesView.h"
#include "billing/DocumentTotalsCard.h"
#include "kit/AppStyle.h"
#include "kit/DecimalField.h"
#include "kit/EuroField.h"
#include "kit/FieldNote.h"
#include "kit/Fonts.h"
#include "kit/QuantityField.h"
#include "kit/Theme.h"
#include "model/DocumentTotals.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>

namespace {

using Cell = DocumentLinesView::Cell;

QList<DocumentLine> manyLines(int count)
{
    QList<DocumentLine> lines;
    for (int index = 0; index < count; ++index) {
        DocumentLine line = BillingFixture::line(1000 + index, index % 2 ? 21 : 6, 1 + index % 3);
        line.description = QStringLiteral("Ligne %1").arg(index + 1);
        lines.append(line);
    }
    return lines;
}

void focus(QWidget* widget)
{
    widget->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(widget->hasFocus());
}

// How much of the row's left edge, inside its rounded corners, is drawn in the accent colour, from 0 to 1.
double accentEdge(const QImage& painted, const QRect& row)
{
    const QColor accent = Theme::accent();
    int marked = 0;
    int seen = 0;
    for (int y = row.top() + 8; y <= row.bottom() - 8; ++y, ++seen) {
        const QColor pixel = painted.pixelColor(row.left() + 1, y);
        marked += std::abs(pixel.red() - accent.red()) < 40 && std::abs(pixel.green() - accent.green()) < 40
            && std::abs(pixel.blue() - accent.blue()) < 40;
    }
    return seen ? double(marked) / seen : 0;
}

// The rows the model reported as changed, in order.
QList<int> changedRows(const QSignalSpy& spy)
{
    QList<int> rows;
    for (const QList<QVariant>& signal : spy) {
        const auto first = signal.at(0).value<QModelIndex>().row();
        const auto last = signal.at(1).value<QModelIndex>().row();
        for (int row = first; row <= last; ++row)
            rows.append(row);
    }
    return rows;
}

} // namespace

class TestDocumentLines : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // A long draft is painted: entry fields exist once, over the line being edited.
    void aLongDraftHasTheFieldsOfOneLine()
    {
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, manyLines(200), h.f->client());
        DocumentDetailView& view = h.open(draft);
        DocumentLinesSection* lines = view.linesSection();
        QCOMPARE(lines->lineCount(), 200);
        QCOMPARE(lines->findChildren<QPlainTextEdit*>().size(), 1);
        QCOMPARE(lines->findChildren<QComboBox*>().size(), 1);
        QCOMPARE(lines->findChildren<QuantityField*>().size(), 2);
        QCOMPARE(lines->findChildren<EuroField*>().size(), 1);
        QVERIFY(lines->editor()->isVisible());
        QCOMPARE(lines->editor()->lineId(), draft->lines().first().id);
        QCOMPARE(lines->rowTexts(150), QStringList({"Ligne 151", "1", "11,50", "0", "6 %", Money::format(1150)}));

        // The list is as tall as its rows, each under the previous one.
        DocumentLinesView* list = lines->view();
        QCOMPARE(list->visualRect(list->model()->index(1, 0)).top(),
            list->visualRect(list->model()->index(0, 0)).bottom() + 1);
        QCOMPARE(list->height(), list->visualRect(list->model()->index(199, 0)).bottom() + 1);
        QCOMPARE(lines->editor()->geometry(), list->visualRect(list->model()->index(0, 0)));
    }

    // A keystroke in one line formats that line and the totals again; the other rows stay as they were.
    void typingRefreshesItsLineAndTheTotals()
    {
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, manyLines(200), h.f->client());
        DocumentDetailView& view = h.open(draft);
        DocumentLinesSection* lines = view.linesSection();
        lines->view()->editRow(10, Cell::quantity);
        DocumentLineRow* editor = lines->editor();
        QLineEdit* quantity = editor->quantity()->lineEdit();
        QVERIFY(quantity->hasFocus());
        const QString before = view.totalsCard()->shown().upper.first().amount;
        QSignalSpy changed(lines->view()->linesModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(lines->view()->linesModel(), &QAbstractItemModel::modelReset);

        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("4"));
        QCOMPARE(draft->lines().at(10).quantity, 4.0);
        QCOMPARE(changedRows(changed), QList<int>({10}));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(editor->total()->text(), Money::format(4 * 1010));
        QCOMPARE(lines->rowTexts(10).at(5), Money::format(4 * 1010));
        const qint64 net = DocumentTotals(draft->lines(), draft->vatMode()).netCents;
        QCOMPARE(view.totalsCard()->shown().upper.first().amount, Money::format(net));
        QVERIFY(view.totalsCard()->shown().upper.first().amount != before);
        const auto amounts = view.totalsCard()->findChildren<QLabel*>(QStringLiteral("totalAmount"));
        QVERIFY(std::any_of(amounts.begin(), amounts.end(),
            [&](const QLabel* label) { return label->isVisible() && label->text() == Money::format(net); }));
    }

    // A pulled change reaches the other rows and the edited line's other fields; the field being typed in keeps what
    // the user typed.
    void aPulledChangeKeepsTheTyping()
    {
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, manyLines(5), h.f->client());
        DocumentDetailView& view = h.open(draft);
        DocumentLinesSection* lines = view.linesSection();
        lines->view()->editRow(2, Cell::description);
        DocumentLineRow* editor = lines->editor();
        QPlainTextEdit* description = editor->description();
        QVERIFY(description->hasFocus());
        description->moveCursor(QTextCursor::End);
        QTest::keyClicks(description, QStringLiteral(" bis"));
        QSignalSpy changed(lines->view()->linesModel(), &QAbstractItemModel::dataChanged);

        QList<DocumentLine> pulled = draft->lines();
        pulled[0].unitCents = 37190;
        pulled[2].description = QStringLiteral("Écrit ailleurs");
        pulled[2].quantity = 2;
        draft->setLines(pulled);

        QCOMPARE(changedRows(changed), QList<int>({0, 2}));
        QCOMPARE(lines->rowTexts(0).at(2), QStringLiteral("371,90"));
        QCOMPARE(lines->rowTexts(0).at(5), Money::format(37190));
        QCOMPARE(description->toPlainText(), QStringLiteral("Ligne 3 bis"));
        QVERIFY(description->hasFocus());
        QCOMPARE(editor->quantity()->lineEdit()->text(), QStringLiteral("2"));
        QCOMPARE(editor->total()->text(), Money::format(2 * 1002));
        QCOMPARE(lines->editor(), editor);
        QCOMPARE(editor->lineId(), draft->lines().at(2).id);

        // Lines added elsewhere above the edited one: the fields stay on their line.
        pulled = draft->lines();
        pulled.prepend(BillingFixture::line(500));
        draft->setLines(pulled);
        QCOMPARE(lines->view()->editedRow(), 3);
        QCOMPARE(editor->lineId(), pulled.at(3).id);
        QCOMPARE(lines->editor()->geometry(), lines->view()->visualRect(lines->view()->model()->index(3, 0)));
    }

    // A painted row shows its unit price as the entry field shows it once no one types in it; typing is left as typed.
    void paintedPricesShowAsTheirField()
    {
        EditorHarness h;
        auto draft = h.f->draft(
            DocumentKind::invoice, {BillingFixture::line(37190), BillingFixture::line(4550)}, h.f->client());
        DocumentDetailView& view = h.open(draft);
        DocumentLinesSection* lines = view.linesSection();
        QLineEdit* price = lines->editor()->unitPrice()->lineEdit();
        QCOMPARE(price->text(), QStringLiteral("371,90"));
        QCOMPARE(lines->rowTexts(1).at(2), QStringLiteral("45,50"));
        focus(price);
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("12,50"));
        QCOMPARE(price->text(), QStringLiteral("12,50"));
        QCOMPARE(draft->lines().at(0).unitCents, qint64(1250));
        lines->view()->editRow(1);
        QCOMPARE(price->text(), QStringLiteral("45,50"));
        QCOMPARE(lines->rowTexts(0).at(2), QStringLiteral("12,50"));
    }

    // The unit price reads what is typed as every amount field does, up to the largest unit price a line takes.
    void typedUnitPrices_data() { AmountTyping::rows(DocumentLineRules::maxUnitCents, 0); }
    void typedUnitPrices()
    {
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, {BillingFixture::line(AmountTyping::startCents)}, h.f->client());
        DocumentLineRow* editor = h.open(draft).linesSection()->editor();
        AmountTyping::typeAndLeave(editor->unitPrice(), editor->quantity()->lineEdit(),
            [&draft]() -> std::optional<qint64> { return draft->lines().at(0).unitCents; });
    }

    // The quantity and the discount read what is typed as a quantity field does, up to what a line takes; a refused
    // text leaves the line as it was and tells why, naming the field.
    void typedQuantitiesAndDiscounts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refusal");
        const QString none;
        QTest::newRow("quantity, point groups") << "quantity"
                                                << "1.234,5" << 1234.5 << "1234,5" << none;
        QTest::newRow("quantity, largest") << "quantity"
                                           << "1000000" << 1'000'000.0 << "1000000" << none;
        QTest::newRow("quantity, one digit too many")
            << "quantity"
            << "10000000" << 3.0 << "3" << QStringLiteral("Quantité refusée : plus de 1\u202F000\u202F000.");
        QTest::newRow("quantity, minus") << "quantity"
                                         << "-2" << 3.0 << "3"
                                         << QStringLiteral("Quantité refusée : pas de nombre négatif ici.");
        QTest::newRow("quantity, two decimal marks")
            << "quantity"
            << "1,5,2" << 3.0 << "3" << QStringLiteral("Quantité refusée : illisible (ex. 2,5).");
        QTest::newRow("discount, decimal") << "discount"
                                           << "12,5" << 12.5 << "12,5" << none;
        QTest::newRow("discount, whole") << "discount"
                                         << "100" << 100.0 << "100" << none;
        QTest::newRow("discount, over a hundred")
            << "discount"
            << "150" << 10.0 << "10" << QStringLiteral("Remise refusée : plus de 100.");
        QTest::newRow("discount, minus") << "discount"
                                         << "-5" << 10.0 << "10"
                                         << QStringLiteral("Remise refusée : pas de nombre négatif ici.");
    }

    void typedQuantitiesAndDiscounts()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        EditorHarness h;
        DocumentLine line = BillingFixture::line(700, 21, 3);
        line.discountPercent = 10;
        auto draft = h.f->draft(DocumentKind::invoice, {line}, h.f->client());
        DocumentLineRow* editor = h.open(draft).linesSection()->editor();
        const bool quantity = field == QStringLiteral("quantity");
        QuantityField* typedInto = quantity ? editor->quantity() : editor->discount();
        const auto value
            = [&] { return quantity ? draft->lines().at(0).quantity : draft->lines().at(0).discountPercent; };
        QLineEdit* text = typedInto->lineEdit();
        focus(text);
        text->selectAll();
        QTest::keyClick(text, Qt::Key_Backspace);
        QTest::keyClicks(text, typed);
        QCOMPARE(value(), stored);
        QCOMPARE(text->text(), typed);
        QCOMPARE(typedInto->note()->isVisible(), !refusal.isEmpty());
        QCOMPARE(typedInto->note()->label()->text(), refusal);
        focus(editor->unitPrice()->lineEdit());
        QCOMPARE(text->text(), shown);
        QCOMPARE(value(), stored);
    }

    // A discount typed over while the field keeps the keyboard: the refusal leaves the discount taken before it, and
    // the line's total with it.
    void aRefusedDiscountKeepsTheOneTakenBefore()
    {
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, {BillingFixture::line(1000, 21, 1)}, h.f->client());
        DocumentLineRow* editor = h.open(draft).linesSection()->editor();
        QLineEdit* quantity = editor->quantity()->lineEdit();
        QLineEdit* discount = editor->discount()->lineEdit();
        focus(quantity);
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("1,5"));
        focus(discount);
        discount->selectAll();
        QTest::keyClicks(discount, QStringLiteral("10"));
        QCOMPARE(draft->lines().at(0).discountPercent, 10.0);
        QCOMPARE(editor->total()->text(), Money::format(1350));

        discount->selectAll();
        QTest::keyClicks(discount, QStringLiteral("150"));
        QCOMPARE(editor->discount()->note()->label()->text(), QStringLiteral("Remise refusée : plus de 100."));
        QCOMPARE(draft->lines().at(0).discountPercent, 10.0);
        QCOMPARE(editor->total()->text(), Money::format(1350));
        focus(editor->unitPrice()->lineEdit());
        QCOMPARE(discount->text(), QStringLiteral("10"));
        QCOMPARE(draft->lines().at(0).discountPercent, 10.0);
    }

    // The entry columns are narrow: a field's note stands whole under the description, and the row grows for it
    // while it tells something.
    void aRefusalIsToldAcrossTheRow_data()
    {
        QTest::addColumn<QString>("field");
        for (const char* field : {"quantity", "unitPrice", "discount"})
            QTest::newRow(field) << QString::fromLatin1(field);
    }

    void aRefusalIsToldAcrossTheRow()
    {
        QFETCH(QString, field);
        EditorHarness h;
        auto draft
            = h.f->draft(DocumentKind::invoice, {BillingFixture::line(700), BillingFixture::line(700)}, h.f->client());
        DocumentLinesSection* lines = h.open(draft).linesSection();
        DocumentLineRow* editor = lines->editor();
        auto* typedInto = editor->findChild<DecimalField*>(field);
        QVERIFY(typedInto);
        const auto value = [&] {
            const DocumentLine& line = draft->lines().at(0);
            if (typedInto == editor->quantity())
                return line.quantity;
            return typedInto == editor->unitPrice() ? double(line.unitCents) / 100 : line.discountPercent;
        };
        const double before = value();
        const int height = editor->height();
        QLineEdit* text = typedInto->lineEdit();
        focus(text);
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("-5"));
        FieldNote* note = typedInto->note();
        QVERIFY(note->isVisible());
        QTRY_VERIFY(editor->height() > height);
        QVERIFY(editor->rect().contains(QRect(note->mapTo(editor, QPoint()), note->size())));
        QVERIFY(note->width() > typedInto->width());
        QVERIFY(note->height() >= note->heightForWidth(note->width()));
        QTest::keyClick(text, Qt::Key_Home);
        QTest::keyClick(text, Qt::Key_Delete);
        QCOMPARE(value(), 5.0);
        QVERIFY(!note->isVisible());
        QTRY_COMPARE(editor->height(), height);

        // Refused again, the text leaves the value the line had before the typing began; told of one line, the note
        // is not left under another line of the same values.
        QTest::keyClicks(text, QStringLiteral("-"));
        QVERIFY(note->isVisible());
        QCOMPARE(value(), before);
        lines->view()->editRow(1);
        QVERIFY(!note->isVisible());
    }

    // Two fields refused at once: both notes stand whole under the description, one under the other.
    void twoNotesStandTogether()
    {
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, {BillingFixture::line(700)}, h.f->client());
        DocumentLineRow* editor = h.open(draft).linesSection()->editor();
        for (DecimalField* field :
            {static_cast<DecimalField*>(editor->quantity()), static_cast<DecimalField*>(editor->unitPrice())}) {
            focus(field->lineEdit());
            field->lineEdit()->selectAll();
            QTest::keyClicks(field->lineEdit(), QStringLiteral("-1"));
        }
        const FieldNote* first = editor->quantity()->note();
        const FieldNote* second = editor->unitPrice()->note();
        QVERIFY(first->isVisible() && second->isVisible());
        QTRY_VERIFY(editor->rect().contains(QRect(second->mapTo(editor, QPoint()), second->size())));
        QVERIFY(editor->rect().contains(QRect(first->mapTo(editor, QPoint()), first->size())));
        QVERIFY(first->geometry().bottom() < second->geometry().top());
        for (const FieldNote* note : {first, second})
            QVERIFY(note->height() >= note->heightForWidth(note->width()));
    }

    // The painted rows are kept between paints: a line changed elsewhere is painted anew, the others as they were.
    void aChangedLineIsPaintedAgain()
    {
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, manyLines(5), h.f->client());
        DocumentDetailView& view = h.open(draft);
        DocumentLinesView* list = view.linesSection()->view();
        const QRect changedRow = list->visualRect(list->model()->index(2, 0));
        const QRect otherRow = list->visualRect(list->model()->index(3, 0));
        const QImage before = list->viewport()->grab().toImage();
        QList<DocumentLine> lines = draft->lines();
        lines[2].quantity = 7;
        draft->setLines(lines);
        QTRY_COMPARE(view.linesSection()->rowTexts(2).at(1), QStringLiteral("7"));
        const QImage after = list->viewport()->grab().toImage();
        QVERIFY(before.copy(changedRow) != after.copy(changedRow));
        QCOMPARE(after.copy(otherRow), before.copy(otherRow));
    }

    // The painted rows are the view's own: painting them takes no room in the application's pixmap cache, so what
    // it holds stays there, and the rows of a closed document do not.
    void paintedRowsStayOutOfTheSharedCache()
    {
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, manyLines(5), h.f->client());
        DocumentDetailView& view = h.open(draft);
        draft->setNumber(QStringLiteral("F2026-0010"));
        DocumentLinesView* list = view.linesSection()->view();
        const QSize row = list->visualRect(list->model()->index(0, 0)).size();
        QVERIFY(!row.isEmpty());

        // A shared cache with room for one pixmap of a row's size and half another: one more row put in it would push
        // out the pixmap it holds.
        const int limit = QPixmapCache::cacheLimit();
        const int rowKilobytes = row.width() * row.height() * 4 / 1024;
        QVERIFY(rowKilobytes > 0);
        QPixmapCache::clear();
        QPixmapCache::setCacheLimit(rowKilobytes * 3 / 2);
        QPixmap held(row);
        held.fill(Qt::red);
        QVERIFY(QPixmapCache::insert(QStringLiteral("held"), held));
        const QImage painted = list->viewport()->grab().toImage();
        QPixmap found;
        const bool stays = QPixmapCache::find(QStringLiteral("held"), &found);
        QPixmapCache::setCacheLimit(limit);
        QVERIFY(stays);
        // The rows were painted all the same: the first one shows its texts over the background.
        const QImage first = painted.copy(list->visualRect(list->model()->index(0, 0)));
        bool drawn = false;
        for (int y = 0; y < first.height() && !drawn; ++y)
            for (int x = 0; x < first.width() && !drawn; ++x)
                drawn = first.pixel(x, y) != first.pixel(0, 0);
        QVERIFY(drawn);
    }

    // Every field of every line, its bin last, is reached by the keyboard and by the mouse.
    void keyboardAndMouseReachEveryLine()
    {
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, manyLines(3), h.f->client());
        DocumentDetailView& view = h.open(draft);
        DocumentLinesSection* lines = view.linesSection();
        DocumentLinesView* list = lines->view();
        DocumentLineRow* editor = lines->editor();

        focus(editor->description());
        QStringList visited;
        for (int step = 0; step < 12; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(
                QStringLiteral("%1:%2").arg(list->editedRow()).arg(QApplication::focusWidget()->objectName()));
        }
        QCOMPARE(visited,
            QStringList({"0:text", "0:text", "0:text", "0:vatRate", "0:deleteLine", "1:description", "1:text", "1:text",
                "1:text", "1:vatRate", "1:deleteLine", "2:description"}));
        QCOMPARE(QApplication::focusWidget(), editor->description());
        QTest::keyClick(editor->description(), Qt::Key_Backtab);
        QCOMPARE(list->editedRow(), 1);
        QCOMPARE(QApplication::focusWidget(), editor->deleteButton());

        // A click on a painted row's cell edits that line, in that cell.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(2, Cell::discount).center());
        QCOMPARE(list->editedRow(), 2);
        QCOMPARE(QApplication::focusWidget(), editor->discount()->lineEdit());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(0, Cell::unitPrice).center());
        QCOMPARE(list->editedRow(), 0);
        QCOMPARE(QApplication::focusWidget(), editor->unitPrice()->lineEdit());
        QCOMPARE(editor->unitPrice()->lineEdit()->text(), QStringLiteral("10,00"));
    }

    // "Ajouter une ligne" puts the keyboard in the new line's description, heard there: what is typed next goes into
    // the line, a space included, and presses the button no more.
    void anAddedLineTakesTheKeyboard()
    {
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::quote, manyLines(2), h.f->client());
        DocumentDetailView& view = h.open(draft);
        DocumentLinesSection* lines = view.linesSection();
        auto* add = view.findChild<QPushButton*>(QStringLiteral("addLine"));
        QVERIFY(add);
        focus(add);

        QTest::keyClick(add, Qt::Key_Space);
        QCOMPARE(lines->lineCount(), 3);
        QCOMPARE(lines->view()->editedRow(), 2);
        QCOMPARE(QApplication::focusWidget(), lines->editor()->description());
        const ScreenReader::Read read = ScreenReader::read(QApplication::focusWidget());
        QCOMPARE(read.role, QAccessible::EditableText);
        QCOMPARE(read.name, QStringLiteral("Description"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Banc de puissance"));
        QCOMPARE(lines->lineCount(), 3);
        QTRY_COMPARE(draft->lines().at(2).description, QStringLiteral("Banc de puissance"));
        QCOMPARE(draft->lines().at(0).description, QStringLiteral("Ligne 1"));
    }

    // Tab stops on the list of lines as a whole, on the line being edited; the arrows choose the line, heard as they
    // go, and Tab goes on into the chosen line's fields.
    void theLinesAreOneStop()
    {
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, manyLines(3), h.f->client());
        DocumentDetailView& view = h.open(draft);
        DocumentLinesView* list = view.linesSection()->view();
        DocumentLineRow* editor = view.linesSection()->editor();
        auto* add = view.findChild<QPushButton*>(QStringLiteral("addLine"));
        focus(add);

        QTest::keyClick(add, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(read->role(), QAccessible::List);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Lignes"));
        QCOMPARE(list->currentIndex().row(), 0);
        for (const int row : {1, 2}) {
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->editedRow(), row);
            QVERIFY(read->focusChild());
            QCOMPARE(read->focusChild()->role(), QAccessible::ListItem);
            const QString name = read->focusChild()->text(QAccessible::Name);
            QVERIFY2(name.startsWith(QStringLiteral("Ligne %1, ").arg(row + 1)), qPrintable(name));
        }
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->editedRow(), 1);
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), editor->description());
        QCOMPARE(editor->description()->toPlainText(), QStringLiteral("Ligne 2"));
        // Back to the list from the first line's first field, on the line left.
        list->editRow(0, Cell::description);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentIndex().row(), 0);
        // Going through the lines changed none of them.
        QStringList descriptions;
        for (const DocumentLine& line : draft->lines())
            descriptions << line.description;
        QCOMPARE(descriptions, QStringList({"Ligne 1", "Ligne 2", "Ligne 3"}));
    }

    // The list with the keyboard shows it: the line the arrows choose is outlined in the accent, and only while the
    // keyboard is on the list, in a draft and in a numbered document.
    void theListWithTheKeyboardIsMarked_data()
    {
        QTest::addColumn<bool>("numbered");
        QTest::newRow("draft") << false;
        QTest::newRow("numbered") << true;
    }
    void theListWithTheKeyboardIsMarked()
    {
        QFETCH(bool, numbered);
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, manyLines(3), h.f->client());
        DocumentDetailView& view = h.open(draft);
        if (numbered)
            draft->setNumber(QStringLiteral("F2026-0011"));
        DocumentLinesView* list = view.linesSection()->view();
        const auto row = [list](int index) { return list->visualRect(list->model()->index(index, 0)); };
        QTRY_VERIFY(!row(0).isEmpty());

        focus(list);
        QCOMPARE(list->currentIndex().row(), 0);
        QImage painted = list->viewport()->grab().toImage();
        QVERIFY(accentEdge(painted, row(0)) > 0.8);
        QVERIFY(accentEdge(painted, row(1)) < 0.2);
        QTest::keyClick(list, Qt::Key_Down);
        painted = list->viewport()->grab().toImage();
        QVERIFY(accentEdge(painted, row(0)) < 0.2);
        QVERIFY(accentEdge(painted, row(1)) > 0.8);

        list->clearFocus();
        QTRY_VERIFY(!list->hasFocus());
        QVERIFY(accentEdge(list->viewport()->grab().toImage(), row(1)) < 0.2);
    }

    // Each column's title stands over its cells, whole, in a wide editor and in one as narrow as beside the billing
    // list of a small laptop's screen, while the lines are edited and once the document is numbered.
    void titlesStandOverTheirCells_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("numbered");
        for (const int width : {1100, 580}) {
            QTest::addRow("%d, draft", width) << width << false;
            QTest::addRow("%d, numbered", width) << width << true;
        }
    }

    void titlesStandOverTheirCells()
    {
        QFETCH(int, width);
        QFETCH(bool, numbered);
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, manyLines(2), h.f->client());
        DocumentDetailView& view = h.open(draft);
        if (numbered)
            draft->setNumber(QStringLiteral("F2026-0009"));
        view.resize(width, 1400);
        QCOMPARE(view.width(), width);
        DocumentLinesSection* lines = view.linesSection();
        DocumentLinesView* list = lines->view();
        const auto title = [lines](const QString& text) -> QLabel* {
            for (QLabel* label : lines->findChildren<QLabel*>()) {
                if (label->text() == text)
                    return label;
            }
            return nullptr;
        };
        const struct {
            const char* title;
            Cell cell;
        } columns[] = {{"DESCRIPTION", Cell::description}, {"QTÉ", Cell::quantity}, {"PU HTVA", Cell::unitPrice},
            {"REMISE", Cell::discount}, {"TVA", Cell::vat}, {"TOTAL HTVA", Cell::total}};
        QStringList misplaced;
        // The layouts settle once the resize is handled.
        QTRY_VERIFY2(([&] {
            misplaced.clear();
            for (const auto& column : columns) {
                QLabel* label = title(QString::fromUtf8(column.title));
                if (!label) {
                    misplaced.append(QString::fromUtf8(column.title) + QStringLiteral(" missing"));
                    continue;
                }
                const QRect over(label->mapTo(lines, QPoint()), label->size());
                const QRect cell = list->cellRect(1, column.cell).translated(list->viewport()->mapTo(lines, QPoint()));
                const bool leading = column.cell == Cell::description;
                if ((leading ? over.left() != cell.left() : over.right() != cell.right())
                    || label->width() < label->fontMetrics().horizontalAdvance(label->text()))
                    misplaced.append(QStringLiteral("%1 over %2..%3, cell %4..%5")
                                         .arg(label->text())
                                         .arg(over.left())
                                         .arg(over.right())
                                         .arg(cell.left())
                                         .arg(cell.right()));
            }
            return misplaced.isEmpty();
        }()),
            qPrintable(misplaced.join(QStringLiteral("; "))));
        QVERIFY(list->cellRect(1, Cell::description).width() >= DocumentLineRow::narrowestDescription);
    }

    // Numbered, the rows are plain texts and no entry field is left.
    void numberedRowsArePlainTexts()
    {
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, manyLines(3), h.f->client());
        DocumentDetailView& view = h.open(draft);
        DocumentLinesSection* lines = view.linesSection();
        QVERIFY(lines->editor());
        QCOMPARE(lines->rowTexts(2).at(2), QStringLiteral("10,02"));

        draft->setNumber(QStringLiteral("F2026-0009"));
        QVERIFY(!lines->editor());
        QVERIFY(!lines->findChild<DocumentLineRow*>()->isVisible());
        QCOMPARE(
            lines->rowTexts(2), QStringList({"Ligne 3", "3", Money::format(1002), "—", "6 %", Money::format(3006)}));
        QVERIFY(lines->view()->cellRect(2, Cell::remove).isNull());
        // A click on a read-only row changes nothing.
        QTest::mouseClick(
            lines->view()->viewport(), Qt::LeftButton, {}, lines->view()->cellRect(1, Cell::quantity).center());
        QCOMPARE(draft->lines().size(), 3);
    }
};

QTEST_MAIN(TestDocumentLines)
#include "tst_DocumentLines.moc"
