#pragma once
// Views that stand in for the drive windows of later issues in the routing
// tests: real widgets hosted by real frames, which write down every call the
// main frame makes on them.
#include "app/shell/ChildView.h"
#include "app/shell/ViewRegistry.h"
#include "app/shell/WindowKind.h"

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
    bool ClosesForRemovedDrive(std::uint8_t slave) const override { return m_slave < 0 || m_slave == slave; }
    void DetachDrive() override { Log(QStringLiteral("detach")); }
    void Refresh(std::uint8_t slave) override { Log(QStringLiteral("refresh %1").arg(slave)); }
    void Relay(std::uint32_t code, std::uintptr_t first, std::uintptr_t second) override
    {
        Log(QStringLiteral("relay %1 %2 %3").arg(code - 0x400).arg(first).arg(second));
    }
    void StopRepeatTest() override { Log(QStringLiteral("stop")); }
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
    auto add = [](const QString& name, WindowKind kind) {
        RegisterViewClass(name, [name, kind] { return new CJournalView(name, kind, ++instance); });
    };
    add(QStringLiteral("CViewParamList"), WindowKind::ParamList);
    add(QStringLiteral("CViewRepeat"), WindowKind::Repeat);
    add(QStringLiteral("CViewIOMonitor"), WindowKind::IOMonitor);
    add(QStringLiteral("CViewIOSetting"), WindowKind::IOSetting);
    add(QStringLiteral("CViewPosTable"), WindowKind::PosTable);
    for (std::uint8_t code : {1, 3, 10, 20, 30, 31, 35, 40, 50, 60}) {
        add(ViewClassFor(WindowKind::Motion, code), WindowKind::Motion);
        add(ViewClassFor(WindowKind::AxisParam, code), WindowKind::AxisParam);
    }
}

} // namespace tavo::test
