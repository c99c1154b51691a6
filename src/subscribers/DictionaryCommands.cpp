#include "DictionaryCommands.h"

#include "DictionaryWindow.h"
#include "fSFLX.h"

#include "desktop/Commands.h"

#include <QPointer>

namespace {

template<typename Window> bool openOnce()
{
    static QPointer<Window> open;
    if (!open) {
        auto *w = new Window;
        if (!w->Form_Load()) {
            delete w;
            return false;
        }
        open = w;
    }
    Commands::showChild(open);
    return true;
}

} // namespace

void installDictionaryCommands()
{
    Commands::set(QStringLiteral("fQiYi"), [] { return openOnce<fQiYi>(); });
    Commands::set(QStringLiteral("fYHLX"), [] { return openOnce<fYHLX>(); });
    Commands::set(QStringLiteral("fAZRY"), [] { return openOnce<fAZRY>(); });
    Commands::set(QStringLiteral("fSFLX"), [] { return openOnce<fSFLX>(); });
}
