/*
 * Shows every parameter of the current drive, one grid row per parameter number, with an in-place
 * editor over the Value column and buttons for defaults, ROM, files, comparison, and line-wide
 * backup and restore. BuildGrid lays out the fixed columns from the drive's item info; ShowValue
 * fills Value and Comment, and ShowMarks tints unsaved and off-default rows. The filter only hides
 * rows, so row and parameter numbers stay the same. The editor is one CValueEdit moved over the
 * chosen cell: CloseEditor commits or reverts it, and keys and focus changes reach it through
 * eventFilter. Line-wide operations wrap the progress window in CLineProgress and report per
 * drive.
 */
#include "app/views/param_list/ViewParamList.h"

#include "app/kit/ProgressDlg.h"
#include "app/views/param_list/DlgLineCheck.h"
#include "app/views/param_list/DlgParamCompare.h"
#include "app/widgets/AppIcons.h"
#include "app/widgets/ChangeWatch.h"
#include "app/widgets/DefinitionText.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/ModalRuns.h"
#include "app/widgets/ValueEdit.h"
#include "master/CommPort.h"
#include "master/LineBackup.h"
#include "models/BoardInterface.h"
#include "models/ModelFileHeader.h"
#include "platform/Profile.h"

#include "ui_ViewParamList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace tavo {

namespace {

// Column widths are in twips, 1440 to an inch, and are scaled by the screen's logical DPI, e.g.
// 600 twips at 96 DPI is 40 pixels.
constexpr int kTwipsPerInch = 1440;
constexpr int kEditorChars = 21;
constexpr std::int32_t kWideLimit = 134217727;
// Tints light enough for dark text in either language.
const QColor kUnsavedTint(0xff, 0xe8, 0xb0);
const QColor kOffDefaultTint(0xe2, 0xee, 0xff);

// header is an untranslated key for tr, twips is the column's width, and right right-aligns the
// column's cells.
struct XColumn {
    const char* header;
    int twips;
    bool right;
};

// Indexed by the Column enum, so its order must match it.
constexpr XColumn kColumns[CViewParamList::ColumnCount] = {
    {QT_TRANSLATE_NOOP("tavo::CViewParamList", "No."), 600, false},
    {QT_TRANSLATE_NOOP("tavo::CViewParamList", "Name"), 2800, false},
    {QT_TRANSLATE_NOOP("tavo::CViewParamList", "Unit"), 900, false},
    {QT_TRANSLATE_NOOP("tavo::CViewParamList", "Field"), 1400, true},
    {QT_TRANSLATE_NOOP("tavo::CViewParamList", "Default"), 1200, true},
    {QT_TRANSLATE_NOOP("tavo::CViewParamList", "Value"), 1200, true},
    {QT_TRANSLATE_NOOP("tavo::CViewParamList", "Comment"), 1200, false},
};

// A null text from the drive gives an empty string, and callers then leave the Comment cell as it
// was.
QString ValueText(CBoardInterface& drive, std::uint32_t parameter, std::int32_t value)
{
    // The value texts are the program's, unlike the parameter names of the definition files.
    const char* text = drive.GetParameterValueText(parameter, value);
    return text ? CViewParamList::tr(text) : QString();
}

} // namespace

CViewParamList::CViewParamList(QWidget* parent)
    : CDriveView(WindowKind::ParamList, parent), ui(std::make_unique<Ui::CViewParamList>())
{
    ui->setupUi(this);
    QTableWidget* grid = ui->gridParams;
    MarkDefinitionText(grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The viewport's filter catches wheel events, and the grid's catches its keys; the editor's
    // filter below catches its keys and focus loss.
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);

    // The in-place editor lives over the grid's cells.
    m_editor = new CValueEdit(grid->viewport());
    m_editor->setObjectName(QStringLiteral("editValue"));
    m_editor->SetMaxChars(kEditorChars);
    m_editor->setFrame(false);
    m_editor->hide();
    m_editor->installEventFilter(this);
    connect(m_editor, &CValueEdit::ValueAccepted, this, &CViewParamList::OnValueAccepted);

    connect(grid, &QTableWidget::cellClicked, this, &CViewParamList::OnCellClicked);
    // Scrolling would leave the editor over the wrong cell, so it closes and commits what was
    // typed.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &CViewParamList::HideEditor);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &CViewParamList::HideEditor);
    connect(ui->btnDefault, &QPushButton::clicked, this, &CViewParamList::OnSetDefault);
    connect(ui->btnLoadRom, &QPushButton::clicked, this, &CViewParamList::OnLoadRom);
    connect(ui->btnSaveRom, &QPushButton::clicked, this, &CViewParamList::OnSaveRom);
    connect(ui->btnLoadFile, &QPushButton::clicked, this, &CViewParamList::OnLoadFile);
    connect(ui->btnSaveFile, &QPushButton::clicked, this, &CViewParamList::OnSaveFile);
    connect(ui->btnCompare, &QPushButton::clicked, this, &CViewParamList::OnCompare);
    connect(ui->btnBackup, &QPushButton::clicked, this, &CViewParamList::OnBackup);
    connect(ui->btnRestore, &QPushButton::clicked, this, &CViewParamList::OnRestore);
    // The comparison dialog may write to the drives, so the parameters are read from the drive
    // again afterwards.
    connect(ui->btnCompareBackup, &QPushButton::clicked, this, [this] {
        if (Port() && Drive())
            CompareLineWithBackup(this, Port()->GetPortNo());
        if (Drive())
            ReloadFromDrive(DriveCache::Parameters);
    });
    connect(ui->editFilter, &QLineEdit::textChanged, this, &CViewParamList::ApplyFilter);
    // A store to ROM from another window announces nothing.
    auto* watch = new CChangeWatch(
        [this] { return Drive() ? quint64(Drive()->GetUnsavedGeneration()) + (quint64(Drive()->GetSlaveNo()) << 32) : 0; },
        this);
    connect(watch, &CChangeWatch::Changed, this, &CViewParamList::ShowAllMarks);

    // With no drive yet, this lays out only the headers and widths.
    BuildGrid();
    UseKit(ui->slaveSelector, ui->btnClose);
}

CViewParamList::~CViewParamList() = default;

QTableWidget* CViewParamList::Grid() const
{
    return ui->gridParams;
}

QLineEdit* CViewParamList::FilterBox() const
{
    return ui->editFilter;
}

// A filter that parses as an integer matches the row with that number. The text is also sought,
// ignoring case, in the name and the trimmed unit, e.g. "12" shows row 12 and every row whose name
// contains "12". A blank filter shows all rows.
bool CViewParamList::RowMatches(int number, const QString& name, const QString& unit, const QString& filter)
{
    const QString wanted = filter.trimmed();
    if (wanted.isEmpty())
        return true;
    bool isNumber = false;
    const int asNumber = wanted.toInt(&isNumber);
    if (isNumber && asNumber == number)
        return true;
    return name.contains(wanted, Qt::CaseInsensitive) || unit.trimmed().contains(wanted, Qt::CaseInsensitive);
}

// The editor closes first, committing its text, because its row may become hidden. The row index
// is passed as the number, as BuildGrid puts parameter p in row p.
void CViewParamList::ApplyFilter()
{
    CloseEditor(true);
    QTableWidget* grid = ui->gridParams;
    const QString filter = ui->editFilter->text();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QTableWidgetItem* name = grid->item(row, ColName);
        const QTableWidgetItem* unit = grid->item(row, ColUnit);
        grid->setRowHidden(row, !RowMatches(row, name ? name->text() : QString(), unit ? unit->text() : QString(), filter));
    }
}

// Row equals parameter number. Rows without cells or item info are skipped. The No. cell gets the
// unsaved icon, tip and tint; the Value cell is bold and tinted while the drive's value differs
// from the default.
void CViewParamList::ShowMarks(std::uint32_t parameter)
{
    CBoardInterface* drive = Drive();
    QTableWidget* grid = ui->gridParams;
    const int row = static_cast<int>(parameter);
    QTableWidgetItem* number = grid->item(row, ColNo);
    QTableWidgetItem* value = grid->item(row, ColValue);
    const CParamItemInfo* info = drive ? drive->GetParamItemInfo(parameter) : nullptr;
    if (!drive || !number || !value || !info)
        return;
    const bool unsaved = drive->IsParameterUnsaved(parameter);
    number->setIcon(unsaved ? QIcon(UnsavedMarkPixmap()) : QIcon());
    number->setToolTip(unsaved ? tr("Written to the drive, not saved to ROM") : QString());
    number->setBackground(unsaved ? QBrush(kUnsavedTint) : QBrush());
    const bool offDefault = drive->GetParameter(parameter) != info->GetDefault();
    QFont font = value->font();
    font.setBold(offDefault);
    value->setFont(font);
    value->setBackground(offDefault ? QBrush(kOffDefaultTint) : QBrush());
    value->setToolTip(offDefault ? tr("Differs from the default value") : QString());
}

// Used when the change watch fires and after a ROM save, since the unsaved state of every
// parameter may change at once.
void CViewParamList::ShowAllMarks()
{
    if (!Drive())
        return;
    const std::uint32_t count = Drive()->GetParameterCount();
    for (std::uint32_t p = 0; p < count; ++p)
        ShowMarks(p);
}

// The full symmetric range is shown as the bound with ±. Any other range is written min~max, e.g.
// 0 and 500 give "0~500".
QString CViewParamList::FieldText(std::int32_t minimum, std::int32_t maximum)
{
    if (minimum == -kWideLimit && maximum == kWideLimit)
        return QStringLiteral("\u00B1%1").arg(kWideLimit);
    return QStringLiteral("%1~%2").arg(minimum).arg(maximum);
}

// clearContents deletes the items but keeps the row count, and SetCell then makes new ones. Rows
// without item info stay empty but still count, so the later rows keep their numbers. Value and
// Comment are left for ShowValue.
void CViewParamList::BuildGrid()
{
    QTableWidget* grid = ui->gridParams;
    grid->clearContents();
    grid->setColumnCount(ColumnCount);
    const int dpi = logicalDpiX();
    QStringList headers;
    for (int c = 0; c < ColumnCount; ++c) {
        headers << tr(kColumns[c].header);
        grid->setColumnWidth(c, kColumns[c].twips * dpi / kTwipsPerInch);
    }
    grid->setHorizontalHeaderLabels(headers);
    CBoardInterface* drive = Drive();
    const int count = drive ? drive->GetParameterCount() : 0;
    grid->setRowCount(count);
    for (int p = 0; p < count; ++p) {
        const CParamItemInfo* info = drive->GetParamItemInfo(static_cast<std::uint32_t>(p));
        if (!info)
            continue;
        SetCell(p, ColNo, QString::number(p));
        SetCell(p, ColName, QString::fromLocal8Bit(info->GetName().c_str()));
        SetCell(p, ColUnit, QString::fromLocal8Bit(info->GetUnit().c_str()));
        SetCell(p, ColField, FieldText(info->GetMin(), info->GetMax()));
        SetCell(p, ColDefault, QString::number(info->GetDefault()));
    }
}

// An existing item is reused, so its font, tint and icon stay; a new item takes its alignment from
// the column table.
void CViewParamList::SetCell(int row, int column, const QString& text)
{
    QTableWidget* grid = ui->gridParams;
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        if (kColumns[column].right)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(row, column, item);
    }
    item->setText(text);
}

// The whole grid is rebuilt and every value filled, and the filter is applied again so that it
// holds for the new rows.
void CViewParamList::ShowDrive()
{
    // Another drive or a reload: what was typed belongs to neither.
    CloseEditor(false);
    BuildGrid();
    const std::uint32_t count = Drive()->GetParameterCount();
    for (std::uint32_t p = 0; p < count; ++p)
        ShowValue(p);
    ApplyFilter();
}

// A number at or beyond the drive's count has no row and is ignored.
void CViewParamList::ShowParameter(std::uint32_t parameter)
{
    if (parameter < Drive()->GetParameterCount())
        ShowValue(parameter);
}

// Both cells change before the marks are redrawn, as either mark may depend on the new value.
void CViewParamList::ShowValue(std::uint32_t parameter)
{
    CBoardInterface& drive = *Drive();
    const std::int32_t value = drive.GetParameter(parameter);
    const int row = static_cast<int>(parameter);
    SetCell(row, ColValue, QString::number(value));
    if (const QString text = ValueText(drive, parameter, value); !text.isEmpty())
        SetCell(row, ColComment, text);
    ShowMarks(parameter);
    // An open editor nobody typed in shows the drive's value too.
    if (m_editor->isVisible() && m_editor->Parameter() == parameter && !m_editor->IsModified())
        m_editor->ShowValue(value);
}

void CViewParamList::OnCellClicked(int row, int)
{
    OpenEditor(row, QString());
}

// With typed empty, the drive's value is selected for overwriting; a typed character replaces it,
// which is how GridKey starts an edit by typing. The previous row is committed before m_editedRow
// moves on, and the editor is bound to the row before it shows the value.
void CViewParamList::OpenEditor(int row, const QString& typed)
{
    if (!Drive() || row < 0 || row >= ui->gridParams->rowCount())
        return;
    QTableWidget* grid = ui->gridParams;
    // What was typed in another row goes to its own parameter first.
    CloseEditor(true);
    m_editedRow = row;
    grid->setCurrentCell(row, ColValue);
    {
        // The drive's value: checked, not written back.
        CUpdating updating(*this);
        m_editor->Bind(this, static_cast<std::uint32_t>(row));
        m_editor->ShowValue(Drive()->GetParameter(static_cast<std::uint32_t>(row)));
    }
    // visualRect is in viewport coordinates, which suits the editor because it is a child of the
    // viewport.
    m_editor->setGeometry(grid->visualRect(grid->model()->index(row, ColValue)));
    if (typed.isEmpty())
        m_editor->selectAll();
    else
        m_editor->setText(typed);
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus();
}

// m_editedRow is still set while CloseEditor commits, so a commit on close also updates the row;
// it turns -1 only once the editor is hidden.
void CViewParamList::OnValueAccepted(std::int32_t value)
{
    if (IsUpdating() || !Drive() || m_editedRow < 0)
        return;
    // The editor has written it to its own parameter; the grid shows it.
    const std::uint32_t parameter = m_editor->Parameter();
    const int row = static_cast<int>(parameter);
    SetCell(row, ColValue, QString::number(value));
    if (const QString text = ValueText(*Drive(), parameter, value); !text.isEmpty())
        SetCell(row, ColComment, text);
    ShowMarks(parameter);
}

void CViewParamList::HideEditor()
{
    CloseEditor(true);
}

void CViewParamList::CloseEditor(bool commit)
{
    if (!m_editor->isVisible() || m_closingEditor)
        return;
    // The flag stops reentry. Moving focus to the grid sends the editor a FocusOut, and
    // eventFilter would turn that into a second CloseEditor(true) that commits again. Focus
    // returns to the grid only if the editor had it.
    m_closingEditor = true;
    if (commit)
        m_editor->Commit();
    else
        m_editor->Revert();
    if (m_editor->hasFocus())
        ui->gridParams->setFocus();
    m_editedRow = -1;
    m_editor->hide();
    m_closingEditor = false;
}

// Each navigation key first commits a modified text, and a refused text swallows the key and keeps
// the editor open. Otherwise the editor closes without committing again. Return and Enter stop
// there; Tab and Backtab open the next or previous visible row; arrows and page keys go on to the
// grid. Returning true consumes the key.
bool CViewParamList::EditorKey(QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A refused text stays, red, in its own row.
        if (m_editor->IsModified() && !m_editor->Commit())
            return true;
        const int row = m_editedRow;
        CloseEditor(false);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            NextRow(row, key->key() == Qt::Key_Tab ? 1 : -1);
            return true;
        }
        // A fresh event is sent, since the original is still being filtered. The grid then moves
        // its current cell as for any arrow or page key.
        QKeyEvent copy(key->type(), key->key(), key->modifiers());
        QApplication::sendEvent(ui->gridParams, &copy);
        return true;
    }
    // Escape always goes on to the editor; when nothing was typed, the editor is also closed.
    case Qt::Key_Escape:
        if (m_editor->IsModified())
            return false; // the edit puts back the drive's value
        CloseEditor(false);
        return false;
    default:
        return false;
    }
}

// Rows the filter hid are skipped, e.g. Tab on row 5 with row 6 hidden opens row 7. When no
// visible row remains in that direction, the current cell stays on the row just left.
void CViewParamList::NextRow(int row, int step)
{
    QTableWidget* grid = ui->gridParams;
    for (int r = row + step; r >= 0 && r < grid->rowCount(); r += step) {
        if (!grid->isRowHidden(r)) {
            OpenEditor(r, QString());
            return;
        }
    }
    grid->setCurrentCell(row, ColValue);
}

// F2, Return and Enter open the editor on the current row. A single digit, minus or plus without
// Ctrl or Alt opens it with that character. All other keys go to the grid.
bool CViewParamList::GridKey(QKeyEvent* key)
{
    const int row = ui->gridParams->currentRow();
    if (row < 0)
        return false;
    if (key->key() == Qt::Key_F2 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        OpenEditor(row, QString());
        return true;
    }
    const QString text = key->text();
    if (text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Typing over a row starts its value afresh.
        OpenEditor(row, text);
        return true;
    }
    return false;
}

// FocusOut is not consumed: the editor closes with a commit, and the event still reaches it.
bool CViewParamList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        if (EditorKey(static_cast<QKeyEvent*>(event)))
            return true;
    } else if (watched == m_editor && event->type() == QEvent::FocusOut) {
        CloseEditor(true);
    } else if (watched == ui->gridParams && event->type() == QEvent::KeyPress) {
        if (GridKey(static_cast<QKeyEvent*>(event)))
            return true;
    } else if (watched == ui->gridParams->viewport() && event->type() == QEvent::Wheel) {
        // One line per notch, whatever the desktop's setting.
        const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0) {
            QScrollBar* bar = ui->gridParams->verticalScrollBar();
            bar->setValue(bar->value() - notches);
        }
        return true;
    }
    return CDriveView::eventFilter(watched, event);
}

// Defaults are written one parameter at a time. Writing stops at the first one the drive refuses,
// and the earlier ones stay written.
void CViewParamList::OnSetDefault()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    const QString caption = tr("Set to default value");
    if (!AskYesNo(this, caption, tr("Do you really want to set parameters to default value?")))
        return;
    const std::uint32_t count = drive->GetParameterCount();
    for (std::uint32_t p = 0; p < count; ++p) {
        const CParamItemInfo* info = drive->GetParamItemInfo(p);
        if (info && !drive->SetParameter(p, info->GetDefault())) {
            TellUser(this, QMessageBox::Warning, caption, tr("Failed to set parameters to default value."));
            break;
        }
    }
    // Read back what the drive took.
    ReloadFromDrive(DriveCache::Parameters);
}

// Reload runs after a failed load as well, so the grid shows what the drive now holds.
void CViewParamList::OnLoadRom()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    const QString caption = tr("Load Parameters from ROM");
    if (!AskYesNo(this, caption, tr("Do you really want to load saved data?")))
        return;
    bool loaded = false;
    {
        CProgressDlg progress(CProgressDlg::kCaptionLoadingParameters);
        progress.Open(this);
        loaded = drive->LoadParametersFromROM(&progress);
    }
    if (!loaded)
        TellUser(this, QMessageBox::Warning, caption, tr("Failed to load data."));
    Reload();
}

// ShowAllMarks runs before either message, so the marks follow the drive's unsaved state whatever
// the result.
void CViewParamList::OnSaveRom()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    const QString caption = tr("Save Parameters to ROM");
    if (!AskYesNo(this, caption, tr("Do you really want to save it?")))
        return;
    const bool saved = drive->SaveAllParameters();
    ShowAllMarks();
    if (saved)
        TellUser(this, QMessageBox::Information, caption, tr("Saving is done."));
    else
        TellUser(this, QMessageBox::Warning, caption, tr("Failed to save data."));
}

// Describes the parameter file kind for LoadFromFile and SaveToFile: its filter, suffix and
// captions, and the calls that load into a drive and write from it.
CDriveView::XFileFlow CViewParamList::FileFlow() const
{
    XFileFlow flow;
    flow.filter = QStringLiteral("Parameter File(*.fpt)");
    flow.suffix = QStringLiteral("fpt");
    flow.loadCaption = tr("Load Parameters from file");
    flow.saveCaption = tr("Save parameters to file");
    flow.notThisKind = tr("It is NOT a paramerer file or not a supported one.\nPlease check it again.");
    flow.progressCaption = CProgressDlg::kCaptionLoadingParameters;
    flow.load = [](CBoardInterface& d, const std::string& path, CProgInterface* progress) {
        return d.LoadParametersFromFile(path, progress);
    };
    flow.write = [](const CBoardInterface& d, CProfile& p) { d.WriteParametersTo(p); };
    return flow;
}

void CViewParamList::OnLoadFile()
{
    if (LoadFromFile(FileFlow()) != FileLoad::NothingSent)
        Reload();
}

void CViewParamList::OnSaveFile()
{
    SaveToFile(FileFlow());
}

} // namespace tavo

namespace tavo {

namespace {

// A line-wide backup or restore names only the slave it is at, and its bar
// restarts per drive: this says which drive of how many it is.
class CLineProgress final : public CProgInterface {
public:
    CLineProgress(CProgInterface& window, std::vector<std::uint8_t> slaves)
        : m_window(window),
          m_slaves(std::move(slaves))
    {}
    bool Open(void* owner) override { return m_window.Open(owner); }
    bool IsCancelled() override { return m_window.IsCancelled(); }
    // A text "Slave N" for a listed N becomes the drive's place in the list, e.g. slaves {1, 4, 7}
    // and "Slave 4" give "Drive 2 of 3: slave 4". Other texts pass on unchanged.
    void SetText(const std::string& text) override
    {
        for (std::size_t i = 0; i < m_slaves.size(); ++i)
            if (text == "Slave " + std::to_string(m_slaves[i])) {
                const QString shown =
                    CViewParamList::tr("Drive %1 of %2: slave %3").arg(i + 1).arg(m_slaves.size()).arg(m_slaves[i]);
                m_window.SetText(shown.toLocal8Bit().toStdString());
                return;
            }
        m_window.SetText(text);
    }
    void SetBarRange(int lower, int upper) override { m_window.SetBarRange(lower, upper); }
    void SetBarStep(int step) override { m_window.SetBarStep(step); }
    int SetBarPosition(int position) override { return m_window.SetBarPosition(position); }
    int AdvanceBy(int amount) override { return m_window.AdvanceBy(amount); }
    int Advance() override { return m_window.Advance(); }

private:
    // The window must outlive this object; both callers declare it just before it, in the same
    // block.
    CProgInterface& m_window;
    std::vector<std::uint8_t> m_slaves;
};

// The words of a restore's per-drive account, in the user's language.
constexpr const char* kRestoreWords[] = {
    QT_TRANSLATE_NOOP("tavo::CViewParamList", "nothing written (refused)"),
    QT_TRANSLATE_NOOP("tavo::CViewParamList", "nothing written (not reached)"),
    QT_TRANSLATE_NOOP("tavo::CViewParamList", "saved to ROM"),
    QT_TRANSLATE_NOOP("tavo::CViewParamList", "written"),
    QT_TRANSLATE_NOOP("tavo::CViewParamList", "partly written"),
    QT_TRANSLATE_NOOP("tavo::CViewParamList", "not written"),
    QT_TRANSLATE_NOOP("tavo::CViewParamList", "parameters"),
    QT_TRANSLATE_NOOP("tavo::CViewParamList", "I/O map"),
    QT_TRANSLATE_NOOP("tavo::CViewParamList", "position table"),
};

// Only the words in kRestoreWords are translated; QT_TRANSLATE_NOOP makes them known to the
// translators under this class. Anything else is shown as it came.
QString RestoreWord(const std::string& english)
{
    for (const char* known : kRestoreWords)
        if (english == known)
            return CViewParamList::tr(known);
    return QString::fromLocal8Bit(english.c_str());
}

// "slave 1: written: parameters; not written: position table", word by word.
QStringList RestoreProgressLines(const std::vector<XBackupDrive>& drives, const std::vector<XRestoreOutcome>& outcomes)
{
    QStringList lines;
    for (const std::string& line : DescribeRestoreProgress(drives, outcomes)) {
        const QString text = QString::fromLocal8Bit(line.c_str());
        const qsizetype colon = text.indexOf(QStringLiteral(": "));
        // Lines not of the form "slave N: ..." pass through whole.
        if (!text.startsWith(QStringLiteral("slave ")) || colon < 0) {
            lines << text;
            continue;
        }
        QStringList sections;
        // Each section is either a single word or "word: part, part", and each side is translated
        // word by word, e.g. "written: parameters, I/O map" becomes tr("%1: %2") with the
        // translated "written" and "parameters, I/O map".
        for (const QString& section : text.mid(colon + 2).split(QStringLiteral("; "))) {
            const qsizetype split = section.indexOf(QStringLiteral(": "));
            if (split < 0) {
                sections << RestoreWord(section.toStdString());
                continue;
            }
            QStringList parts;
            for (const QString& part : section.mid(split + 2).split(QStringLiteral(", ")))
                parts << RestoreWord(part.toStdString());
            sections << CViewParamList::tr("%1: %2").arg(RestoreWord(section.left(split).toStdString()),
                                                         parts.join(QStringLiteral(", ")));
        }
        // mid(6, colon - 6) is the slave number between "slave " and the first colon, e.g. "slave
        // 12: written" gives "12".
        lines << CViewParamList::tr("Slave %1: %2").arg(text.mid(6, colon - 6), sections.join(QStringLiteral("; ")));
    }
    return lines;
}

// Comma-separated numbers, e.g. {1, 3} gives "1, 3"; no slaves give an empty string.
QString SlaveList(const std::vector<std::uint8_t>& slaves)
{
    QStringList list;
    for (std::uint8_t s : slaves)
        list << QString::number(s);
    return list.join(QStringLiteral(", "));
}

} // namespace

// The dialog may write into the drive, so the view reloads afterwards whatever was done.
void CViewParamList::OnCompare()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    CDlgParamCompare dialog(*Port(), drive->GetSlaveNo(), this);
    CModalRuns::Exec(dialog);
    Reload();
}

// The progress text numbers every drive present before the backup starts. The success message
// names the drives the backup reports instead.
void CViewParamList::OnBackup()
{
    if (!Port() || !Drive())
        return;
    const QString dir = AskFolder(this, tr("Backup..."));
    if (dir.isEmpty() || !Port())
        return;
    const QString caption = tr("Backup of the line");
    std::string problem;
    bool saved = false;
    std::vector<XBackupDrive> drives;
    {
        std::vector<std::uint8_t> slaves;
        for (std::uint8_t s = 0; s < CCommPort::kMaxDrives; ++s)
            if (Port()->GetDrive(s))
                slaves.push_back(s);
        CProgressDlg window(CProgressDlg::kCaptionLoading);
        CLineProgress progress(window, std::move(slaves));
        progress.Open(this);
        saved = BackupLine(*Port(), dir.toLocal8Bit().toStdString(), &progress, problem, &drives);
    }
    if (saved) {
        std::vector<std::uint8_t> slaves;
        for (const XBackupDrive& d : drives)
            slaves.push_back(d.slave);
        TellUser(this, QMessageBox::Information, caption, tr("Saving to file is done."),
                 tr("Saved the drives on slaves %1 into the folder %2.")
                     .arg(SlaveList(slaves), QDir::toNativeSeparators(dir)));
    } else
        TellUser(this, QMessageBox::Warning, caption, tr("Failed to save data to file."),
                 QString::fromLocal8Bit(problem.c_str()));
}

void CViewParamList::OnRestore()
{
    if (!Port() || !Drive())
        return;
    const QString dir = AskFolder(this, tr("Restore..."));
    if (dir.isEmpty() || !Port())
        return;
    RestoreFrom(dir);
}

// Runs in three stages: the backup is read, PlanLineRestore gives each drive a verdict and the
// plan is shown, and the restore runs only after Yes. With no ready drive the box offers only Ok,
// which is not Yes, so nothing runs.
void CViewParamList::RestoreFrom(const QString& dir)
{
    const QString caption = tr("Restore of the line");
    std::vector<XBackupDrive> drives;
    std::string problem;
    if (!ReadLineBackup(dir.toLocal8Bit().toStdString(), drives, problem)) {
        TellUser(this, QMessageBox::Warning, caption, tr("Failed to read file."),
                 QString::fromLocal8Bit(problem.c_str()));
        return;
    }
    if (!Port())
        return;
    // Every file is judged before anything is sent.
    PlanLineRestore(*Port(), drives);
    QStringList plan;
    int ready = 0;
    for (const XBackupDrive& d : drives) {
        const QString model = QString::fromLocal8Bit(d.model.c_str());
        if (d.verdict == RestoreVerdict::Ready) {
            ++ready;
            plan << tr("Slave %1 (%2): will be restored").arg(d.slave).arg(model);
        } else {
            plan << tr("Slave %1 (%2): refused: %3").arg(d.slave).arg(model, QString::fromLocal8Bit(d.problem.c_str()));
        }
    }
    QMessageBox ask(QMessageBox::Warning, caption,
                    ready > 0 ? tr("Do you really want to restore the drives listed?")
                              : tr("No drive of the backup can be restored."),
                    ready > 0 ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, this);
    ask.setObjectName(QStringLiteral("restorePlanBox"));
    ask.setInformativeText(plan.join(QLatin1Char('\n')));
    if (CModalRuns::Exec(ask) != QMessageBox::Yes || !Port())
        return;
    std::vector<XRestoreOutcome> outcomes;
    {
        std::vector<std::uint8_t> slaves;
        // Only drives judged Ready are numbered in the progress text.
        for (const XBackupDrive& d : drives)
            if (d.verdict == RestoreVerdict::Ready)
                slaves.push_back(d.slave);
        CProgressDlg window(CProgressDlg::kCaptionLoading);
        CLineProgress progress(window, std::move(slaves));
        progress.Open(this);
        outcomes = RunLineRestore(*Port(), drives, false, &progress);
    }
    // Failures and cancels are gathered per slave. Any of them skips the ROM question and shows
    // what each drive now holds instead.
    QStringList failures;
    for (const XRestoreOutcome& o : outcomes) {
        for (const std::string& f : o.report.failures)
            failures << tr("Slave %1: %2").arg(o.slave).arg(QString::fromLocal8Bit(f.c_str()));
        if (o.report.cancelled)
            failures << tr("Slave %1: cancelled").arg(o.slave);
    }
    if (!failures.isEmpty()) {
        // What each drive of the backup now holds, so that the user knows where to go on.
        const QStringList progress = RestoreProgressLines(drives, outcomes);
        TellUser(this, QMessageBox::Warning, caption, tr("Some values did not take on the drive."),
                 failures.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + progress.join(QLatin1Char('\n')));
    } else if (AskYesNo(this, caption, tr("Every value was written and read back.\nDo you want to save it to ROM?"))) {
        // Each outcome's drive has its parameters saved, and its position table too when it has
        // one. stored comes last in the chain, so a failure on one drive does not skip the saves
        // of the rest.
        bool stored = true;
        for (const XRestoreOutcome& o : outcomes)
            if (CBoardInterface* d = Port() ? Port()->GetDrive(o.slave) : nullptr)
                stored = d->SaveAllParameters() && (d->GetPosTableCount() == 0 || d->PosTableWriteROM()) && stored;
        TellUser(this, stored ? QMessageBox::Information : QMessageBox::Warning, caption,
                 stored ? tr("Saving is done.") : tr("Failed to save data."));
    }
    // Only this view's parameters are read back, whichever drives were restored.
    if (Drive())
        ReloadFromDrive(DriveCache::Parameters);
}

} // namespace tavo
