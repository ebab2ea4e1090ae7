#pragma once

#include "environment/AppServices.h"
#include "kit/Sheet.h"

#include "account/Branding.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointer>

#include <QCoroTask>

#include <optional>

class AccentSwatch;
class BrandingPreview;
class ColorWell;
class ErrorLine;
class LogoBox;
class MoodSwatch;
class QLabel;
class QPushButton;
class SubmitButton;

// The sheet where the workshop chooses its logo, its accent colour and its background mood. Every choice goes at
// once into the shared branding, so the sheet, its preview and the window behind show the new look; "Annuler"
// puts back the branding as it was when the sheet appeared. "Enregistrer" keeps the choices: in the local mode in
// the library's branding cache, signed in on the account server first and then in the cache.
//
// A save to the server goes on when the sheet is closed meanwhile; while it runs, the sheet can be neither cancelled
// nor reset.
class BrandingSettingsDialog : public Sheet {
    Q_OBJECT

public:
    struct Preset {
        QString label;
        QString value;
    };

    static constexpr QSize sheetSize{860, 640};
    static inline const QString sessionExpiredMessage = QStringLiteral("Session expirée, reconnectez-vous.");

    // The accent presets, in the order the sheet shows them.
    static const QList<Preset>& presets();
    // Whether a preset is the accent in use (none means the product accent; the case of the digits does not count).
    static bool isSelected(const Preset& preset, const std::optional<QString>& accentHex);

    explicit BrandingSettingsDialog(const AppServices& environment, QWidget* parent = nullptr);
    ~BrandingSettingsDialog() override;

    // The branding as it was when the sheet was shown; none before.
    const std::optional<Branding::Snapshot>& original() const { return m_original; }
    // The PNG of a logo chosen here and not saved yet.
    const std::optional<QByteArray>& newLogoPNG() const { return m_newLogoPNG; }
    // The user asked to go back to the product logo.
    bool removeLogo() const { return m_removeLogo; }
    bool dropTargeted() const;
    bool isSaving() const { return m_saving; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    // Makes the picture file the logo in use; a file that gives no logo says why in the footer and changes nothing.
    void loadLogo(const QString& path);
    // Asks for a picture file and loads it.
    QCoro::Task<void> pickLogo();
    QCoro::Task<void> save();

    // The free colour: the accent in use; a colour written here is kept as "#" and six upper-case digits.
    QColor accent() const;
    void setAccent(const QColor& colour);

    void choosePreset(const Preset& preset);
    void chooseMood(BackgroundMood mood);
    // Back to the product's look, in memory only.
    void resetToProduct();
    // Back to the product logo.
    void removeCustomLogo();

    // Puts the branding back as it was when the sheet was shown and closes; refused while a save runs.
    void reject() override;

    BrandingPreview* preview() const { return m_preview; }
    LogoBox* logoBox() const { return m_logoBox; }
    QList<AccentSwatch*> accentSwatches() const { return m_swatches; }
    ColorWell* accentWell() const { return m_well; }
    QList<MoodSwatch*> moodSwatches() const { return m_moods; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* removeLogoButton() const { return m_removeLogoButton; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* cancelButton() const { return m_cancel; }
    SubmitButton* saveButton() const { return m_save; }
    QLabel* errorLabel() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool isLocal() const;
    QWidget* logoSection();
    QWidget* accentSection();
    QWidget* backgroundSection();
    QWidget* footer();
    void refresh();
    void setError(const std::optional<QString>& message);
    void setSaving(bool saving);

    AppServices m_environment;
    std::optional<Branding::Snapshot> m_original;
    std::optional<QByteArray> m_newLogoPNG;
    bool m_removeLogo = false;
    bool m_saving = false;
    std::optional<QString> m_errorMessage;

    BrandingPreview* m_preview = nullptr;
    LogoBox* m_logoBox = nullptr;
    QList<AccentSwatch*> m_swatches;
    ColorWell* m_well = nullptr;
    QList<MoodSwatch*> m_moods;
    QPushButton* m_choose = nullptr;
    QPushButton* m_removeLogoButton = nullptr;
    QPushButton* m_reset = nullptr;
    ErrorLine* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    SubmitButton* m_save = nullptr;
};
