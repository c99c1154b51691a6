#include "RecordingDevice.h"

#include <QTextItem>
#include <algorithm>

namespace {

class RecordingEngine : public QPaintEngine
{
public:
    explicit RecordingEngine(RecordingDevice *device) : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) { }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPath(const QPainterPath &) override { }
    void drawLines(const QLineF *, int) override { }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_device->rects.push_back({ m_device->page, painter()->transform().mapRect(rects[i]) });
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        m_device->texts.push_back({ m_device->page, painter()->transform().map(p), item.text(), item.font() });
    }
    Type type() const override { return QPaintEngine::User; }

private:
    RecordingDevice *m_device;
};

} // namespace

RecordingDevice::RecordingDevice(QSizeF sizeMm, int dpi)
    : m_sizeMm(sizeMm), m_dpi(dpi), m_engine(std::make_unique<RecordingEngine>(this))
{
}

RecordingDevice::~RecordingDevice() = default;

QPaintEngine *RecordingDevice::paintEngine() const
{
    return m_engine.get();
}

int RecordingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return qRound(m_sizeMm.width() / 25.4 * m_dpi);
    case PdmHeight:
        return qRound(m_sizeMm.height() / 25.4 * m_dpi);
    case PdmWidthMM:
        return qRound(m_sizeMm.width());
    case PdmHeightMM:
        return qRound(m_sizeMm.height());
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}

QVector<RecordingDevice::Text> RecordingDevice::textsOn(int p) const
{
    QVector<Text> out;
    for (const Text &t : texts)
        if (t.page == p)
            out << t;
    std::stable_sort(out.begin(), out.end(), [](const Text &a, const Text &b) {
        if (qAbs(a.position.y() - b.position.y()) > 1)
            return a.position.y() < b.position.y();
        return a.position.x() < b.position.x();
    });
    return out;
}
