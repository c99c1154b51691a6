#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <memory>

// A paged paint device that records what is drawn on it: every text with its page, position and font, and every
// rectangle. Its page is the paint area of A4 inside 15 mm margins at 300 dpi unless given another size.
class RecordingDevice : public QPaintDevice
{
public:
    struct Text
    {
        int page;
        QPointF position;
        QString text;
        QFont font;
    };
    struct Rect
    {
        int page;
        QRectF rect;
    };

    explicit RecordingDevice(QSizeF sizeMm = QSizeF(180, 267), int dpi = 300);
    ~RecordingDevice() override;

    bool newPage()
    {
        ++page;
        return true;
    }

    QPaintEngine *paintEngine() const override;
    int metric(PaintDeviceMetric metric) const override;

    int page = 0;
    QVector<Text> texts;
    QVector<Rect> rects;

    // The texts of one page, top to bottom and left to right.
    QVector<Text> textsOn(int page) const;
    int pageCount() const { return page + 1; }

private:
    QSizeF m_sizeMm;
    int m_dpi;
    std::unique_ptr<QPaintEngine> m_engine;
};
