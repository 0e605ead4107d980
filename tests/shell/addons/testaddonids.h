// The interface identifier the test add-ons answer in GP_queryInterface.
#pragma once

#include <QtCore/QUuid>

inline const QUuid kTestAddOnProbeInterface{QStringLiteral("{3B0E6E56-5A0C-4C43-9D1E-0A1F2E7C9B11}")};
