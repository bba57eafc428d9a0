// The window's one busy flag: while a tree or save operation runs, PM may paint but no second one starts.
#pragma once

#include <QtGlobal>

namespace vantrel {

class WindowBusy final
{
public:
    WindowBusy() = default;

    bool isBusy() const { return m_depth > 0; }

    // Marks the window busy for its lifetime; scopes nest, and an exception still clears the mark.
    class Scope final
    {
    public:
        explicit Scope(WindowBusy &busy) : m_busy(busy) { ++m_busy.m_depth; }
        ~Scope() { --m_busy.m_depth; }

    private:
        Q_DISABLE_COPY_MOVE(Scope)
        WindowBusy &m_busy;
    };

private:
    Q_DISABLE_COPY_MOVE(WindowBusy)
    int m_depth = 0;
};

} // namespace vantrel
