#pragma once

#include <QString>

// What long work on files shows the operator: a copy with the share done and a way to stop it, or only that the
// program is busy. The work reports through a display its caller hands it; the desktop's shows a window over the
// window that asked, and the hourglass. Work handed no display runs unseen and is never stopped by anybody.
class ProgressDisplay
{
public:
    virtual ~ProgressDisplay() = default;

    // A copy begins: the title of the window and the name of the file copied.
    virtual void begin(const QString &title, const QString &item) = 0;
    // The share done, 0 to 100; false once the operator asked to stop.
    virtual bool advance(int percent) = 0;
    // The copy is over, whatever its end.
    virtual void end() = 0;
    // Work that cannot tell how far it is begins (true) or ends (false).
    virtual void busy(bool on) = 0;

    // The display shows the program busy for as long as this lives, or until end().
    class Busy
    {
    public:
        explicit Busy(ProgressDisplay *display) : m_display(display)
        {
            if (m_display)
                m_display->busy(true);
        }
        ~Busy() { end(); }
        void end()
        {
            if (m_display)
                m_display->busy(false);
            m_display = nullptr;
        }
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        ProgressDisplay *m_display;
    };
};
