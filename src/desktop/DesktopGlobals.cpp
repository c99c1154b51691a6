/*
 * Sets the status panel's text; without a living panel, nothing happens.
 */
#include "DesktopGlobals.h"

void SetStatusText(const QString &text)
{
    if (pStatusPanel)
        pStatusPanel->setText(text);
}
