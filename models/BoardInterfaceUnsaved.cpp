// Marks of what the drive holds only in RAM. Writers set them after the drive
// took a value; a store to ROM or a load from ROM clears them.
#include "models/BoardInterface.h"

namespace tavo {

bool CBoardInterface::IsParameterUnsaved(std::uint32_t param) const
{
    return param < m_paramCacheSize && m_paramUnsaved[param].load();
}

void CBoardInterface::MarkParameterUnsaved(std::uint32_t param, bool unsaved)
{
    if (param >= m_paramCacheSize)
        return;
    if (m_paramUnsaved[param].exchange(unsaved) == unsaved)
        return;
    if (unsaved)
        ++m_unsavedParams;
    else
        --m_unsavedParams;
    ++m_unsavedGeneration;
}

bool CBoardInterface::RestoreParameter(std::uint32_t param, std::int32_t value, bool savedInRom)
{
    if (!SetParameter(param, value))
        return false;
    if (savedInRom)
        MarkParameterUnsaved(param, false);
    return true;
}

void CBoardInterface::ClearUnsavedParameters()
{
    ++m_romEpoch;
    for (std::uint32_t p = 0; p < m_paramCacheSize; ++p)
        MarkParameterUnsaved(p, false);
}

void CBoardInterface::MarkIOMapUnsaved(bool unsaved)
{
    if (m_ioMapUnsaved.exchange(unsaved) != unsaved)
        ++m_unsavedGeneration;
}

void CBoardInterface::MarkPosTableUnsaved(bool unsaved)
{
    if (m_tableUnsaved.exchange(unsaved) != unsaved)
        ++m_unsavedGeneration;
}

void CBoardInterface::ReadLinkedParameter(std::uint32_t param)
{
    if (ReadParameter(param))
        MarkParameterUnsaved(param, true);
}

} // namespace tavo
