/*
 * Polls the probe every 250 ms from a timer and emits Changed only when its value differs from the
 * previous probe.
 */
#include "app/widgets/ChangeWatch.h"

namespace tavo {

CChangeWatch::CChangeWatch(Probe probe, QObject* parent) : QObject(parent), m_probe(std::move(probe))
{
    // Seeding with the first probe keeps construction from counting as a change.
    m_last = m_probe();
    m_timer.setInterval(kPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &CChangeWatch::Check);
    m_timer.start();
}

void CChangeWatch::Check()
{
    const quint64 now = m_probe();
    if (now == m_last)
        return;
    m_last = now;
    emit Changed();
}

} // namespace tavo
