#pragma once

#include <QImage>
#include <QList>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>

// The texts a widget paints, each where its line starts, in the widget's coordinates: what a person reads on it.
// Drawn glyphs of the icon font (private use characters) and punctuation alone are no text.
namespace PaintedTexts {

struct Painted {
    QPointF at;
    QString text;
};

// Paints nothing; keeps each text with where it starts on the device.
class Recorder final : public QPaintEngine {
public:
    Recorder() : QPaintEngine(QPaintEngine::AllFeatures) { }

    Type type() const override { return QPaintEngine::User; }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        painted.append({state->transform().map(at), item.text()});
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPath(const QPainterPath&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }

    QList<Painted> painted;
};

// An image of the size whose painting records the texts instead of drawing them.
class Device final : public QImage {
public:
    explicit Device(QSize size) : QImage(size, QImage::Format_ARGB32_Premultiplied) { }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QList<Painted> painted() const { return m_engine.painted; }

private:
    mutable Recorder m_engine;
};

// Without the icon font's glyphs, the ellipsis of a cut text and the spaces around.
inline QStringList wordsOf(const QString& text)
{
    QString kept;
    for (QChar c : text)
        kept.append(c.category() == QChar::Other_PrivateUse ? QChar(u' ') : c);
    QStringList parts;
    for (const QString& part : kept.split(u'\u2026')) {
        const QString trimmed = part.trimmed();
        if (std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            parts.append(trimmed);
    }
    return parts;
}

// The texts the widget and its visible children paint.
inline QList<Painted> of(QWidget* widget)
{
    Device device(widget->size().expandedTo(QSize(1, 1)));
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    QList<Painted> texts;
    for (const Painted& painted : device.painted())
        if (!wordsOf(painted.text).isEmpty())
            texts.append(painted);
    return texts;
}

// An avatar's initials, which the name they stand for reads: capitals that begin words of the name, in order.
inline bool initialsIn(const QString& name, const QString& painted)
{
    if (painted.size() > 3 || painted != painted.toUpper())
        return false;
    QString initials;
    for (const QString& word : name.split(u' ', Qt::SkipEmptyParts))
        initials.append(word.front().toUpper());
    return initials.contains(painted);
}

// The part of a painted text that a name leaves out; empty when the name holds all of it. Case aside: a badge may
// be painted in capitals.
inline QString leftOut(const QString& name, const QString& painted)
{
    if (initialsIn(name, painted.trimmed()))
        return {};
    for (const QString& words : wordsOf(painted))
        if (!name.contains(words, Qt::CaseInsensitive))
            return words;
    return {};
}

} // namespace PaintedTexts
