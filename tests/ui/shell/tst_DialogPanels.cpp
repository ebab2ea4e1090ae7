#include "shell/DialogPanels.h"

#include <QCoroTask>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <optional>

Q_DECLARE_METATYPE(QList<Panels::FileType>)

namespace {

// Reads the open panel's filters and suffix, then cancels it.
struct PanelSeen {
    QStringList filters;
    QString suffix;
};

void cancelWhenShown(QWidget& window, PanelSeen& seen)
{
    QTimer::singleShot(0, &window, [&window, &seen] {
        auto* panel = window.findChild<QFileDialog*>(DialogPanels::panelObjectName);
        QVERIFY(panel);
        seen.filters = panel->nameFilters();
        seen.suffix = panel->defaultSuffix();
        panel->reject();
    });
}

} // namespace

class TestDialogPanels : public QObject {
    Q_OBJECT

private slots:
    void typedPanels_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QList<Panels::FileType>>("types");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("suffix");

        using T = Panels::FileType;
        QTest::newRow("save PDF") << true << QList<T>{T::pdf} << QStringList{"PDF (*.pdf)"} << "pdf";
        QTest::newRow("save ZIP") << true << QList<T>{T::zip} << QStringList{"ZIP (*.zip)"} << "zip";
        QTest::newRow("open XML") << false << QList<T>{T::xml} << QStringList{"XML (*.xml)"} << "";
        QTest::newRow("open receipts") << false << QList<T>{T::pdf, T::images, T::xml}
                                       << QStringList{"Fichiers pris en charge (*.pdf *.jpg *.jpeg *.png *.gif *.bmp "
                                                      "*.webp *.tif *.tiff *.heic *.heif *.xml)",
                                              "PDF (*.pdf)",
                                              "Images (*.jpg *.jpeg *.png *.gif *.bmp *.webp *.tif *.tiff *.heic "
                                              "*.heif)",
                                              "XML (*.xml)"}
                                       << "";
    }

    void typedPanels()
    {
        QFETCH(bool, save);
        QFETCH(QList<Panels::FileType>, types);
        QFETCH(QStringList, filters);
        QFETCH(QString, suffix);

        QWidget window;
        window.show();
        DialogPanels panels(&window);
        PanelSeen seen;
        cancelWhenShown(window, seen);
        if (save) {
            Panels::SaveRequest request;
            request.suggestedName = "a";
            request.confirmLabel = "Exporter";
            request.fileTypes = types;
            const std::optional<QString> chosen = QCoro::waitFor(panels.save(request));
            QVERIFY(!chosen);
        } else {
            Panels::OpenRequest request;
            request.confirmLabel = "Ajouter";
            request.allowsMultiple = true;
            request.fileTypes = types;
            const QStringList chosen = QCoro::waitFor(panels.open(request));
            QVERIFY(chosen.isEmpty());
        }
        QCOMPARE(seen.filters, filters);
        QCOMPARE(seen.suffix, suffix);
    }

    void typesMatchExtensionsAsideCase()
    {
        QVERIFY(Panels::matches(Panels::FileType::images, "/tmp/Photo.JPG"));
        QVERIFY(Panels::matches(Panels::FileType::pdf, "facture.pdf"));
        QVERIFY(!Panels::matches(Panels::FileType::pdf, "facture.pdf.xml"));
        QVERIFY(!Panels::matches(Panels::FileType::zip, "archive"));
    }
};

QTEST_MAIN(TestDialogPanels)
#include "tst_DialogPanels.moc"
