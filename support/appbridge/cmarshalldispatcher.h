// CMarshallDispatcher: the one object on the GUI thread that runs marshalled calls.
#pragma once

#include "appbridge/qtzpxserver_global.h"

#include <QtCore/QObject>

// Created once by CAppServer; lives on the GUI thread. It runs every TMarshallEvent posted to
// it and swallows every other event.
class KALO_QTZPXSERVER_EXPORT CMarshallDispatcher : public QObject
{
    Q_OBJECT

public:
    explicit CMarshallDispatcher(QObject *parent = nullptr);

    bool event(QEvent *e) override;
};
