#include "LiveText.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace {

struct LiveBox
{
    struct State
    {
        QPointer<QObject> box;
        QString last;
    };
    std::shared_ptr<State> state;
};

} // namespace

Q_DECLARE_METATYPE(LiveBox)

namespace basPrintTv {

QVariant LiveText(QObject *box)
{
    LiveBox live { std::make_shared<LiveBox::State>() };
    live.state->box = box;
    if (box)
        live.state->last = box->property("text").toString();
    return QVariant::fromValue(live);
}

QVariant Resolve(const QVariant &item)
{
    if (item.metaType() != QMetaType::fromType<LiveBox>())
        return item;
    const LiveBox live = item.value<LiveBox>();
    if (live.state->box)
        live.state->last = live.state->box->property("text").toString();
    return live.state->last;
}

} // namespace basPrintTv
