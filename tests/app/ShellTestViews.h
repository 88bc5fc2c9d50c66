#pragma once
// Views that stand in for the drive windows of later issues in the routing
// tests: real widgets hosted by real frames, which write down every call the
// main frame makes on them.
#include "app/kit/ChildView.h"
#include "app/kit/ViewRegistry.h"
#include "app/kit/ViewVariants.h"
#include "app/kit/WindowKind.h"
#include "protocol/MainWindowLink.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <map>
#include <string>
#include <vector>

namespace tavo::test {

// One line per call, "<view class>#<instance> <call> <arguments>".
inline QStringList& Journal()
{
    static QStringList journal;
    return journal;
}

// Model code of each slave, as a drive would report it to its view.
inline std::map<std::uint8_t, std::uint8_t>& SlaveModels()
{
    static std::map<std::uint8_t, std::uint8_t> models;
    return models;
}

class CJournalView : public CChildView {
public:
    CJournalView(QString viewClass, WindowKind kind, int instance)
        : m_class(std::move(viewClass)), m_kind(kind), m_name(QStringLiteral("%1#%2").arg(m_class).arg(instance))
    {
        setObjectName(m_name);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(m_class, this));
        setMinimumSize(220, 120);
    }

    QString ViewClass() const override { return m_class; }
    QString Name() const { return m_name; }
    int Slave() const { return m_slave; }
    int Port() const { return m_port; }

    void OpenDrive(std::uint32_t pair) override
    {
        m_port = PortOfPair(pair);
        m_slave = pair == 0 ? -1 : SlaveOfPair(pair);
        Log(QStringLiteral("open %1/%2").arg(PortOfPair(pair)).arg(SlaveOfPair(pair)));
    }
    void AttachDrive(std::uint8_t port, std::uint8_t slave) override
    {
        m_port = port;
        m_slave = slave;
        Log(QStringLiteral("attach %1/%2").arg(port).arg(slave));
        // The drive's model decides the variant, as the real views do.
        auto it = SlaveModels().find(slave);
        const std::uint8_t model = it == SlaveModels().end() ? 1 : it->second;
        if (ViewClassFor(m_kind, model) != m_class)
            PostViewSelect(MakePortSlave(port, slave), model);
    }
    bool CloseForSlave(std::uint8_t slave) override
    {
        if (m_slave >= 0 && m_slave != slave)
            return false;
        CloseFrame();
        return true;
    }
    void DetachDrive() override { Log(QStringLiteral("detach")); }
    void OnRefresh(std::uint8_t slave) override { Log(QStringLiteral("refresh %1").arg(slave)); }
    // Relays as "relay <code - 0x400> <first> <second>".
    void OnParameterChanged(std::uint8_t slave, std::uint32_t parameter) override
    {
        LogRelay(kNotifyParameterChanged, slave, parameter);
    }
    void OnIOMapChanged(std::uint8_t slave, std::uint32_t pin) override { LogRelay(kNotifyIOMapChanged, slave, pin); }
    void OnIOLogicChanged(std::uint8_t slave, std::uint32_t value) override
    {
        LogRelay(kNotifyIOLogicChanged, slave, value);
    }
    void OnItemWritten(std::uint8_t slave, std::uint32_t item) override { LogRelay(kNotifyItemWritten, slave, item); }
    void OnServoState(std::uint8_t slave) override { LogRelay(kNotifyServoState, slave, 0); }
    void OnFollowItem(std::uint32_t portSlave, std::uint32_t item) override
    {
        LogRelay(kNotifyFollowItem, portSlave, item);
    }
    void StopRunningTest() override { Log(QStringLiteral("stop")); }
    // A view that stays open when its window is asked to close.
    void SetRefusesClose(bool refuses) { m_refusesClose = refuses; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (m_refusesClose)
            event->ignore();
        else
            CChildView::closeEvent(event);
    }

private:
    void Log(const QString& what) { Journal() << m_name + QLatin1Char(' ') + what; }
    void LogRelay(std::uint32_t code, std::uint32_t first, std::uint32_t second)
    {
        Log(QStringLiteral("relay %1 %2 %3").arg(code - 0x400).arg(first).arg(second));
    }

    QString m_class;
    WindowKind m_kind;
    QString m_name;
    int m_port = 0;
    int m_slave = -1;
    bool m_refusesClose = false;
};

// Registers a journal view for every class of the drive windows (the board
// list registers itself).
inline void RegisterJournalViews()
{
    static int instance = 0;
    for (const XWindowKindInfo& info : WindowKinds()) {
        const WindowKind kind = info.kind;
        if (kind == WindowKind::BoardList)
            continue;
        if (info.hasVariants) {
            RegisterVariantViews(kind, [kind](const XViewVariant& v) {
                return new CJournalView(ViewClassOf(kind, v), kind, ++instance);
            });
        } else {
            const QString name = QString::fromLatin1(info.baseView);
            RegisterViewClass(name, [name, kind] { return new CJournalView(name, kind, ++instance); });
        }
    }
}

} // namespace tavo::test
