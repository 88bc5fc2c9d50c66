/*
 * Shows the fault journal as a table of entries filtered by slave and an optional time range. For
 * the selected entry it also shows lamps for its axis status bits and a table of its recorded
 * commands. Every filter change goes through ShowEntries, which reads the journal again, rebuilds
 * the table and reselects the previously selected entry by id. m_filling mutes the filter and
 * selection handlers while the view sets controls itself. A change watch on the journal's latest
 * id calls Reload when entries are added. The CSV export writes the entries currently listed.
 */
#include "app/views/journal/ViewFaultJournal.h"

#include "app/kit/WindowKind.h"
#include "app/widgets/ChangeWatch.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/Lamp.h"
#include "app/widgets/ModalRuns.h"
#include "models/ModelCatalogue.h"
#include "platform/AtomicFile.h"
#include "platform/NetLine.h"
#include "ui_ViewFaultJournal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidgetItem>

namespace tavo {

namespace {

enum EntryColumn {
    kColTime,
    kColPort,
    kColSlave,
    kColModel,
    kColEvent,
    kColCommandPos,
    kColActualPos,
    kColVelocity,
    kColPosError,
    kColFlags
};
enum CommandColumn { kCmdTime, kCmdResult, kCmdCommand };
constexpr int kLampRows = 8;

QString LocalTime(std::int64_t ms)
{
    // Milliseconds since the epoch, shown in local time to the millisecond.
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// The drive's own flag names, as the motion test shows them.
QString FlagName(const char* name)
{
    // Translated in the motion view's context, so a flag reads the same in both windows.
    return QCoreApplication::translate("tavo::CViewMotion", name);
}

QString FlagNames(const std::string& names)
{
    QStringList shown;
    // Splits a ", "-separated list, drops empty parts, translates each name and joins them again.
    for (const QString& name : QString::fromStdString(names).split(QStringLiteral(", "), Qt::SkipEmptyParts))
        shown << FlagName(name.toUtf8().constData());
    return shown.join(QStringLiteral(", "));
}

// An entry's drive kind from its model's name; a model this program does not
// know is shown with the SERVO names.
DriveKind KindOfModel(const std::string& model)
{
    // Matched by display name; any catalogue kind other than Step is shown with the SERVO names.
    for (const XModelInfo& info : GetModelCatalogue())
        if (model == info.displayName)
            return info.kind == DriveKind::Step ? DriveKind::Step : DriveKind::Servo;
    return DriveKind::Servo;
}

QTableWidgetItem* Cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    return item;
}

QTableWidgetItem* NumberCell(std::int64_t n)
{
    return Cell(QString::number(n), Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

CViewFaultJournal::CViewFaultJournal(QWidget* parent)
    : CChildView(parent),
      ui(std::make_unique<Ui::CViewFaultJournal>())
{
    ui->setupUi(this);
    ui->cmbDrive->addItem(tr("All drives"));
    // Slaves 0 to 15 carry their number as item data; "All drives" carries none, which DriveFilter
    // reads as no filter.
    for (unsigned slave = 0; slave < 16; ++slave)
        ui->cmbDrive->addItem(tr("Slave %1").arg(slave), slave);
    const QDateTime now = QDateTime::currentDateTime();
    ui->editSince->setDateTime(now.addDays(-1));
    ui->editUntil->setDateTime(now);
    ui->tableEntries->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->tableEntries->horizontalHeader()->setStretchLastSection(true);
    ui->tableCommands->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->tableCommands->horizontalHeader()->setStretchLastSection(true);

    // The selected entry's id is passed on so that it stays selected after the table is refilled;
    // an id not found selects the first row.
    const auto refilter = [this] {
        if (!m_filling)
            ShowEntries(SelectedEntry() ? SelectedEntry()->id : 0);
    };
    connect(ui->cmbDrive, &QComboBox::currentIndexChanged, this, refilter);
    connect(ui->chkSince, &QCheckBox::toggled, ui->editSince, &QWidget::setEnabled);
    connect(ui->chkUntil, &QCheckBox::toggled, ui->editUntil, &QWidget::setEnabled);
    connect(ui->chkSince, &QCheckBox::toggled, this, refilter);
    connect(ui->chkUntil, &QCheckBox::toggled, this, refilter);
    connect(ui->editSince, &QDateTimeEdit::dateTimeChanged, this, refilter);
    connect(ui->editUntil, &QDateTimeEdit::dateTimeChanged, this, refilter);
    connect(ui->tableEntries, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!m_filling)
            ShowSelected();
    });
    connect(ui->btnExportCsv, &QPushButton::clicked, this, &CViewFaultJournal::OnExportCsv);
    connect(ui->btnClose, &QPushButton::clicked, this, [this] { CloseFrame(); });

    // On failure the message stays, because ShowEntries writes the count only while the journal is
    // open.
    if (!m_journal.Open(CFaultJournal::DefaultPath()))
        ui->lblState->setText(
            tr("The fault journal cannot be opened: %1").arg(QString::fromStdString(m_journal.LastError())));
    // Whoever adds an entry (the status worker, tavoctl), the window follows.
    auto* watch = new CChangeWatch([this] { return static_cast<quint64>(m_journal.LatestId()); }, this);
    connect(watch, &CChangeWatch::Changed, this, &CViewFaultJournal::Reload);
    // Lamps are built before the first fill, so an empty table still shows the SERVO flags.
    BuildLamps(DriveKind::Servo);
    ShowEntries(0);
}

CViewFaultJournal::~CViewFaultJournal() = default;

void CViewFaultJournal::OpenDrive(std::uint32_t portSlave)
{
    // portSlave 0 clears the filter; anything else filters on the slave SlaveOfPair takes from it.
    SetDriveFilter(portSlave == 0 ? std::nullopt : std::optional<unsigned>(SlaveOfPair(portSlave)));
}

bool CViewFaultJournal::CloseForSlave(std::uint8_t)
{
    return false;
}

std::optional<unsigned> CViewFaultJournal::DriveFilter() const
{
    const QVariant slave = ui->cmbDrive->currentData();
    return slave.isValid() ? std::optional<unsigned>(slave.toUInt()) : std::nullopt;
}

void CViewFaultJournal::SetDriveFilter(std::optional<unsigned> slave)
{
    // Changing the index refilters through the combo's signal; an unchanged index or an unknown
    // slave reloads directly. Either way the journal is read once.
    const int index = slave ? ui->cmbDrive->findData(*slave) : 0;
    if (index >= 0 && index != ui->cmbDrive->currentIndex())
        ui->cmbDrive->setCurrentIndex(index); // refilters
    else
        Reload();
}

void CViewFaultJournal::SetTimeFilter(std::optional<std::int64_t> sinceMs, std::optional<std::int64_t> untilMs)
{
    // The checkboxes and edits each signal a refilter; muting them lets the four changes end in
    // one Reload. The toggled-to-setEnabled links are not muted, so the edits still follow their
    // checkboxes.
    m_filling = true;
    if (sinceMs)
        ui->editSince->setDateTime(QDateTime::fromMSecsSinceEpoch(*sinceMs));
    if (untilMs)
        ui->editUntil->setDateTime(QDateTime::fromMSecsSinceEpoch(*untilMs));
    ui->chkSince->setChecked(sinceMs.has_value());
    ui->chkUntil->setChecked(untilMs.has_value());
    m_filling = false;
    Reload();
}

XJournalFilter CViewFaultJournal::Filter() const
{
    XJournalFilter filter;
    filter.slave = DriveFilter();
    if (ui->chkSince->isChecked())
        filter.sinceMs = ui->editSince->dateTime().toMSecsSinceEpoch();
    if (ui->chkUntil->isChecked())
        filter.untilMs = ui->editUntil->dateTime().toMSecsSinceEpoch();
    return filter;
}

void CViewFaultJournal::Reload()
{
    const XJournalEntry* selected = SelectedEntry();
    ShowEntries(selected ? selected->id : 0);
}

void CViewFaultJournal::ShowEntries(std::int64_t keepId)
{
    m_entries = m_journal.Read(Filter());
    m_filling = true;
    QTableWidget* table = ui->tableEntries;
    // Clearing to zero rows first drops every old item before the table is resized.
    table->setRowCount(0);
    table->setRowCount(static_cast<int>(m_entries.size()));
    int keepRow = m_entries.empty() ? -1 : 0;
    for (int row = 0; row < static_cast<int>(m_entries.size()); ++row) {
        const XJournalEntry& e = m_entries[static_cast<std::size_t>(row)];
        if (e.id == keepId)
            keepRow = row;
        table->setItem(row, kColTime, Cell(LocalTime(e.timeMs)));
        table->setItem(row, kColPort, Cell(QString::fromStdString(LineNameOf(e.port))));
        table->setItem(row, kColSlave, NumberCell(e.slave));
        table->setItem(row, kColModel, Cell(QString::fromStdString(e.model)));
        auto* event = Cell(e.raised ? tr("raised") : tr("cleared"));
        if (e.raised)
            event->setForeground(QColor(0xc0, 0x10, 0x10));
        table->setItem(row, kColEvent, event);
        table->setItem(row, kColCommandPos, NumberCell(e.commandPos));
        table->setItem(row, kColActualPos, NumberCell(e.actualPos));
        table->setItem(row, kColVelocity, NumberCell(e.velocity));
        table->setItem(row, kColPosError, NumberCell(e.posError));
        table->setItem(row, kColFlags, Cell(FlagNames(e.flags)));
    }
    // Selecting under m_filling keeps itemSelectionChanged from drawing the details; ShowSelected
    // runs once below.
    if (keepRow >= 0)
        table->selectRow(keepRow);
    m_filling = false;
    if (m_journal.IsOpen())
        ui->lblState->setText(tr("Entries: %1").arg(m_entries.size()));
    ShowSelected();
}

const XJournalEntry* CViewFaultJournal::SelectedEntry() const
{
    const QList<QTableWidgetItem*> items = ui->tableEntries->selectedItems();
    if (items.isEmpty())
        return nullptr;
    // The row of the first selected item. The pointer into m_entries is valid only until the next
    // ShowEntries.
    const int row = items.front()->row();
    return row >= 0 && row < static_cast<int>(m_entries.size()) ? &m_entries[static_cast<std::size_t>(row)] : nullptr;
}

bool CViewFaultJournal::SelectEntry(std::int64_t id)
{
    for (int row = 0; row < static_cast<int>(m_entries.size()); ++row)
        if (m_entries[static_cast<std::size_t>(row)].id == id) {
            ui->tableEntries->selectRow(row);
            return true;
        }
    return false;
}

void CViewFaultJournal::BuildLamps(DriveKind kind)
{
    // The lamps are rebuilt only when the drive kind changes; each rebuild deletes the old widgets
    // with their layout items.
    if (m_lampKind == kind)
        return;
    m_lampKind = kind;
    QGridLayout* grid = ui->gridFlags;
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_lamps.clear();
    // The drive's named bits, column by column; the reserved ones have no lamp.
    int shown = 0;
    for (unsigned bit = 0; bit < 32; ++bit) {
        const char* name = GetAxisStatusName(kind, bit);
        if (!name || std::string_view(name) == "Reserved")
            continue;
        auto* lamp = new CLamp(ui->groupFlags);
        lamp->setObjectName(QStringLiteral("lampFlag%1").arg(bit));
        auto* label = new QLabel(FlagName(name), ui->groupFlags);
        // Eight lamps per column pair: the 10th shown bit goes to row 2, with its lamp in column 2
        // and its label in column 3.
        const int row = shown % kLampRows;
        const int column = 2 * (shown / kLampRows);
        grid->addWidget(lamp, row, column);
        grid->addWidget(label, row, column + 1);
        m_lamps.append({bit, lamp});
        ++shown;
    }
}

void CViewFaultJournal::ShowSelected()
{
    const XJournalEntry* e = SelectedEntry();
    // With nothing selected, the lamps keep their current kind and are all dark.
    BuildLamps(e ? KindOfModel(e->model) : m_lampKind.value_or(DriveKind::Servo));
    for (const auto& [bit, lamp] : m_lamps)
        lamp->SetLit(e && (e->axisStatus & (1u << bit)) != 0);
    QTableWidget* table = ui->tableCommands;
    table->setRowCount(0);
    if (!e)
        return;
    // Newest first, as the entries.
    table->setRowCount(static_cast<int>(e->commands.size()));
    int row = 0;
    for (auto c = e->commands.rbegin(); c != e->commands.rend(); ++c, ++row) {
        table->setItem(row, kCmdTime, Cell(LocalTime(c->timeMs)));
        QString result = QString::fromStdString(SentResultText(c->result));
        // A repeated command shows its count, e.g. "×3".
        if (c->count > 1)
            result += QStringLiteral(" ×%1").arg(c->count);
        auto* resultCell = Cell(result);
        // Any non-zero send result is drawn red, like a raised fault.
        if (c->result != 0)
            resultCell->setForeground(QColor(0xc0, 0x10, 0x10));
        table->setItem(row, kCmdResult, resultCell);
        table->setItem(row, kCmdCommand, Cell(QString::fromStdString(c->command)));
    }
}

bool CViewFaultJournal::SaveCsv(const QString& path, QString* error) const
{
    std::string why;
    // The file is written atomically; the reason is passed back only when the caller asks for it.
    if (WriteFileAtomically(QFile::encodeName(path).toStdString(), FormatJournalCsv(m_entries), &why))
        return true;
    if (error)
        *error = QString::fromStdString(why);
    return false;
}

void CViewFaultJournal::OnExportCsv()
{
    const QString path = AskFileToSave(this, tr("CSV files (*.csv)"), QStringLiteral("csv"));
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveCsv(path, &error))
        TellUser(this, QMessageBox::Warning, tr("Export CSV"), tr("The file could not be written.\n%1").arg(error));
}

} // namespace tavo
