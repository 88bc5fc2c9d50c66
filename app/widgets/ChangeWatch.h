#pragma once
#include <QObject>
#include <QTimer>

#include <functional>

namespace tavo {

// Says when a value read from the drive objects moves. Some of what a window
// shows changes on other threads or in calls that announce nothing (a store
// to ROM from another window); a short poll of a cheap probe catches it.
class CChangeWatch : public QObject {
    Q_OBJECT
public:
    using Probe = std::function<quint64()>;
    static constexpr int kPeriodMs = 250;

    CChangeWatch(Probe probe, QObject* parent);
    // Probes now; emits Changed when the value moved since the last probe.
    void Check();

signals:
    void Changed();

private:
    Probe m_probe;
    quint64 m_last = 0;
    QTimer m_timer;
};

} // namespace tavo
