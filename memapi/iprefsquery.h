// IPrefsQuery: the editor's numbered preferences as the memory API and the console library read them.
#pragma once

#include "memapi/memapi_global.h"
#include "utilities/hresult.h"

#include <QtCore/QUuid>
#include <QtCore/QVariant>

class IMPClientInfo;
class QDataStream;
class QSettings;

// Implemented by the shell. getProperty answers the stored value or the default (never fails);
// ids the memory API reads: 0 the console's MIDI device number, 1 and 2 channel-select transfer,
// 10 window control from the console, 14 and 15 compressed transfer, 18-21 plug-in cards.
class KALO_MEMAPI_EXPORT IPrefsQuery
{
public:
    virtual QVariant getProperty(int id) const = 0;
    virtual QUuid getGUID(bool output) const = 0;
    virtual HRes setProperty(int id, const QVariant &value) = 0;
    virtual HRes getClientInfo(IMPClientInfo **info) = 0;
    virtual HRes writeToStream(QDataStream &stream) = 0;
    virtual HRes readFromStream(QDataStream &stream) = 0;
    virtual HRes getDefaultPreferences(QSettings &settings) = 0;
    virtual HRes setDefaultPreferences(QSettings &settings) = 0;
    virtual void setClient(bool second) = 0;

protected:
    virtual ~IPrefsQuery() = default;
};
