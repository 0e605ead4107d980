// ObjectWrapper: carries the component into events and timers of the GUI thread during teardown.
#pragma once

#include <QtCore/QObject>

class CompIMPInitialise;

// Lives on the GUI thread (moved there when made elsewhere); deletes itself after its job.
class ObjectWrapper : public QObject
{
    Q_OBJECT

public:
    explicit ObjectWrapper(CompIMPInitialise *component);
    CompIMPInitialise *component() const { return m_component; }

    // Marshalled callback: lets pending non-input events run, re-runs the teardown, then
    // schedules the wrapper's deletion. A null target (wrapper gone) does nothing.
    static void rerunTeardown(QObject *target);

public slots:
    // Deletes the component, wakes its waiters, gives back the framework use.
    void doDiposeSelfAndFramework();

private:
    CompIMPInitialise *m_component;
};
