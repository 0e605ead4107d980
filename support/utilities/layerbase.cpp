// layerBase: the layer set name every layered window carries.
#include "utilities/layerbase.h"

layerBase::layerBase(const QString &layerSetName)
    : m_layerSetName(layerSetName)
{
}

layerBase::~layerBase() = default;
