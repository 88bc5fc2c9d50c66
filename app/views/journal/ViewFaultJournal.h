#pragma once
#include "app/kit/ChildView.h"
#include "master/FaultJournal.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class CViewFaultJournal;
}

namespace tavo {

class CLamp;

// The fault journal: the alarms every watching program recorded, newest
// first, filtered by drive and time; the selected entry's status flags as
// lamps and the commands sent to its drive before it. It reads the store
// itself, so it shows what tavoctl recorded too, and follows new entries.
class CViewFaultJournal : public CChildView {
    Q_OBJECT
public:
    explicit CViewFaultJournal(QWidget* parent = nullptr);
    ~CViewFaultJournal() override;

    QString ViewClass() const override { return QStringLiteral("CViewFaultJournal"); }
    // Shows the entries of the request's slave (a pair of 0: of every drive).
    void OpenDrive(std::uint32_t portSlave) override;
    // The journal does not depend on the drive being there.
    bool CloseForSlave(std::uint8_t slave) override;

    // Reads the entries that pass the filter again, keeping the selected one.
    void Reload();
    // The slave the entries are filtered by; nullopt for every drive.
    std::optional<unsigned> DriveFilter() const;
    void SetDriveFilter(std::optional<unsigned> slave);
    // Only entries at or after / at or before these times (ms since the epoch).
    void SetTimeFilter(std::optional<std::int64_t> sinceMs, std::optional<std::int64_t> untilMs);
    const std::vector<XJournalEntry>& Entries() const { return m_entries; }
    // The selected entry; nullptr for none.
    const XJournalEntry* SelectedEntry() const;
    bool SelectEntry(std::int64_t id);
    // Writes the shown entries as CSV, atomically; false with the reason.
    bool SaveCsv(const QString& path, QString* error) const;

private:
    void ShowEntries(std::int64_t keepId);
    void ShowSelected();
    void BuildLamps(DriveKind kind);
    void OnExportCsv();
    XJournalFilter Filter() const;

    std::unique_ptr<Ui::CViewFaultJournal> ui;
    CFaultJournal m_journal;
    std::vector<XJournalEntry> m_entries;
    std::optional<DriveKind> m_lampKind;
    QList<std::pair<unsigned, CLamp*>> m_lamps;
    bool m_filling = false;
};

} // namespace tavo
